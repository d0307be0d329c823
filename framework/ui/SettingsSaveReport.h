// SPDX-License-Identifier: GPL-3.0-or-later
// A failed save of the program's settings, told to the user once per run.
#pragma once

#include <string>

class QWidget;

/**
 * GUI thread. When saved is false and no failed save was shown yet in this run, shows "Error saving settings to
 * <iniPath>" and errorText in an error box owned by owner; later failures are not shown again (a full disk would
 * otherwise bring one box per history). Returns saved.
 */
bool ReportSettingsSave(bool saved, const std::string& iniPath, const std::string& errorText, QWidget* owner);

/**
 * From now on the failure is written to stderr instead of a box: the program ends on a signal or with the desktop
 * session, and no one may be there to answer a box.
 */
void ReportSettingsSaveOnStderr();

/** For tests: each test's window starts a new run, whose first failed save is shown again. */
void ResetSettingsSaveReportForTests();
