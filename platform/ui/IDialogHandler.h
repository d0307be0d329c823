// SPDX-License-Identifier: GPL-3.0-or-later
// What a DialogWindow calls for the events of its window and controls (always on the GUI thread).
#pragma once

#include "platform/ui/Messages.h"

#include <QPoint>
#include <QSize>

#include <cstdint>
#include <string>
#include <vector>

namespace tessarin::ui {

enum class MouseEvent
{
    LeftButtonDown,
    LeftButtonUp,
    Move,
    FocusLost, // the window lost the keyboard focus (the left-button-up handler also receives it)
};

class IDialogHandler
{
public:
    virtual ~IDialogHandler() = default;

    /** Once, after the window and its controls exist; the result is the init handler's. */
    virtual bool HandleInitDialog() = 0;
    virtual void HandleCommand(int id, int code) = 0;
    virtual std::intptr_t HandleNotify(const NotifyHeader& header) = 0;
    /** Files dropped onto the window, at pos in window coordinates. */
    virtual void HandleDropFiles(const std::vector<std::string>& paths, QPoint pos) = 0;
    virtual void HandleMouse(MouseEvent event, Qt::MouseButtons buttons, QPoint pos) = 0;
    /** The window's client area now has this size (type SIZE_RESTORED, SIZE_MINIMIZED, SIZE_MAXIMIZED). */
    virtual void HandleSize(int type, QSize size) = 0;
    /** The user resizes the window; the handler may enlarge the proposed size. */
    virtual void HandleSizing(QSize& proposed) = 0;
    virtual void HandleActivate(bool active) = 0;
    /** The title bar's close button (WM_CLOSE); the window stays open unless the handler closes it. */
    virtual void HandleCloseRequest() = 0;
    /** Any private message (WM_DIALOG_BUSY, WM_USER + n, ...). */
    virtual std::intptr_t HandleMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
    /** The window is about to be destroyed; the handler must forget it. */
    virtual void HandleDestroyed() = 0;
};

} // namespace tessarin::ui
