// SPDX-License-Identifier: GPL-3.0-or-later
// The program needs a desktop session to show its window. Without one, Qt ends the process with an abort and a
// message that suggests reinstalling; we say what is missing instead and end with exit code 1.
#pragma once

#include <string>

namespace tessarin::ui {

/**
 * Empty when a window may be shown: DISPLAY (X11) or WAYLAND_DISPLAY is set, or QT_QPA_PLATFORM names a
 * platform. Otherwise the text that tells the user what is missing.
 */
std::string MissingDesktopSessionText();

/**
 * While alive, a session that Qt cannot open (DISPLAY set but no server there, say) ends the program with our
 * text and exit code 1 instead of Qt's abort. Hold it only around the creation of the QApplication.
 */
class DesktopSessionGuard
{
public:
    DesktopSessionGuard();
    ~DesktopSessionGuard();
    DesktopSessionGuard(const DesktopSessionGuard&) = delete;
    DesktopSessionGuard& operator=(const DesktopSessionGuard&) = delete;
};

} // namespace tessarin::ui
