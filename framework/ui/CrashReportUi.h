// SPDX-License-Identifier: GPL-3.0-or-later
// Offering the crash report of an earlier run: the question, saving the report, the bug-report mail.
#pragma once

#include "platform/sys/CrashHook.h"

#include <string>

struct CrashReportOffer
{
    std::string executablePath; // proposes the report's file name and names the program in the mail
    std::string shortVersion;   // "1.0.0"
    std::string mailAddress;    // empty: no mail is prepared
    std::string signature;      // the line that ends the mail's body
};

/**
 * Asks once per process ("Exception"); on Yes saves the report where the user chooses (cancel saves none) and
 * opens the prepared mail in the default mail program, showing "Error launching default mail client" when
 * that fails. Any other answer makes every later call do nothing. GUI thread.
 */
void ReportCrash(const tessarin::sys::CrashReport& report, const CrashReportOffer& offer);

/** Clears the "asked already" state (tests). */
void ResetCrashReportQuestion();
