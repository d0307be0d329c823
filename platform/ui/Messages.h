// SPDX-License-Identifier: GPL-3.0-or-later
// Command ids, notification codes and notification records that windows hand to their dialog handler.
#pragma once

#include <QPoint>
#include <Qt>

#include <cstdint>
#include <string>

class QWidget;

namespace tessarin::ui {

// Dialog end results and message-box answers.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Command codes (the code argument of a command handler).
inline constexpr int BN_CLICKED = 0;        // button clicked, check box or radio toggled by the user
inline constexpr int CBN_SELCHANGE = 1;     // the user picked another combo item
inline constexpr int CBN_EDITCHANGE = 5;    // the user changed the text of a combo's edit field
inline constexpr int EN_CHANGE = 0x0300;    // an edit's text changed (by the user or the program)
inline constexpr int EN_SETFOCUS = 0x0100;  // an edit gained the focus
inline constexpr int EN_KILLFOCUS = 0x0200; // an edit lost the focus

// Notification codes (the code field of NotifyHeader).
inline constexpr int NM_CLICK = -2;
inline constexpr int NM_DBLCLK = -3;
inline constexpr int NM_RCLICK = -5;
inline constexpr int LVN_ITEMCHANGED = -101;
inline constexpr int LVN_KEYDOWN = -155;
inline constexpr int HDN_ITEMCLICK = -322;
inline constexpr int TCN_SELCHANGE = -551;
inline constexpr int kLinkClick = -1000; // a link of a Link control was clicked (LinkNotify)

// Item states of list rows (ListNotify::oldState and newState).
inline constexpr unsigned LVIS_FOCUSED = 0x0001;
inline constexpr unsigned LVIS_SELECTED = 0x0002;
inline constexpr unsigned LVIS_UNCHECKED = 0x1000; // state image 1
inline constexpr unsigned LVIS_CHECKED = 0x2000;   // state image 2
inline constexpr unsigned LVIS_STATEIMAGEMASK = 0xF000;

// Private window messages (the message argument of OnMessage).
inline constexpr unsigned WM_CLOSE = 0x0010;
inline constexpr unsigned WM_USER = 0x0400;
inline constexpr unsigned WM_APP = 0x8000;
/** Raises (wParam 0) or lowers (any other wParam) the busy count of the receiving dialog. */
inline constexpr unsigned WM_DIALOG_BUSY = 0xA465;

// Size types of a size handler (as WM_SIZE's wParam).
inline constexpr int SIZE_RESTORED = 0;
inline constexpr int SIZE_MINIMIZED = 1;
inline constexpr int SIZE_MAXIMIZED = 2;

/** The common head of every notification. */
struct NotifyHeader
{
    QWidget* from = nullptr; // the control that notifies
    int idFrom = 0;          // its control id
    int code = 0;            // NM_CLICK, LVN_ITEMCHANGED, ...
};

/** List notifications: clicks, item changes, keys and header clicks. */
struct ListNotify : NotifyHeader
{
    int row = -1;          // -1 when no row was hit
    int column = -1;       // sub-item, or the header column for HDN_ITEMCLICK
    bool onIcon = false;   // the click hit the row's check box or icon
    QPoint point;          // click point in list coordinates
    unsigned oldState = 0; // LVN_ITEMCHANGED
    unsigned newState = 0; // LVN_ITEMCHANGED
    int key = 0;           // LVN_KEYDOWN: a Qt::Key
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

/** A click on a link of a Link control. */
struct LinkNotify : NotifyHeader
{
    std::string url; // the href of the link, or its text when it has none
};

} // namespace tessarin::ui
