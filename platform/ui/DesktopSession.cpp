// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/DesktopSession.h"

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace tessarin::ui {
namespace {

// Explains to the user why no window can be shown. MissingDesktopSessionText checks the
// environment alone, while DesktopSessionGuard swaps in a Qt message handler that turns a fatal
// message into a short text and exit code 1. The replaced handler sits in one global, so guards
// must not overlap.
bool IsSet(const char* name)
{
    // A variable set to nothing counts as unset.
    const char* value = std::getenv(name);
    return value && *value;
}

QtMessageHandler g_previousHandler = nullptr;

void ExitOnFatal(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        // "Could not load the Qt platform plugin ... even though it was found" reads like a broken install.
        if (context.category && std::strcmp(context.category, "qt.qpa.plugin") == 0)
            return;
        // Still null for a message that arrives before the constructor has stored the replaced
        // handler; such a message is dropped.
        if (g_previousHandler)
            g_previousHandler(type, context, message);
        return;
    }
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    std::fprintf(stderr,
                 "tessarin: cannot open a window on this desktop session (DISPLAY=%s, WAYLAND_DISPLAY=%s).\n"
                 "Check that the session is running and that this user may use it.\n",
                 display ? display : "", wayland ? wayland : "");
    std::fflush(stderr);
    // Qt aborts once a handler returns from a fatal message, so the process must end here. _exit
    // also skips exit handlers and static destructors, and does not flush stdio, hence the flush
    // before it.
    _exit(1);
}

} // namespace

std::string MissingDesktopSessionText()
{
    if (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM"))
        return {};
    return "tessarin: no desktop session to show the window in: neither DISPLAY (X11) nor WAYLAND_DISPLAY "
           "(Wayland) is set.\nStart Tessarin from a graphical desktop session (or from a terminal inside one).";
}

DesktopSessionGuard::DesktopSessionGuard()
{
    g_previousHandler = qInstallMessageHandler(ExitOnFatal);
}

DesktopSessionGuard::~DesktopSessionGuard()
{
    qInstallMessageHandler(g_previousHandler);
    g_previousHandler = nullptr;
}

} // namespace tessarin::ui
