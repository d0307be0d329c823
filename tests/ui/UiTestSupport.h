// SPDX-License-Identifier: GPL-3.0-or-later
// Shared pieces of the widget tests: a recording dialog, the demonstration template, event-loop helpers.
#pragma once

#include "framework/ui/CDialogBase.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Dispatcher.h"
#include "platform/ui/MessageBoxes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <functional>
#include <vector>

namespace tessarin::test {

using namespace tessarin::ui;

// The demonstration window: one control of each kind, laid out as a resource would be.
enum DemoId : int
{
    // Ids must stay distinct, since handlers tell the controls apart by them. The radio buttons do
    // not form one run: the first pair has 1006 and 1007, the second 1015 and 1016, so a range
    // from the first to the last would also take in the notes, list and tabs.
    kDemoName = 1001,
    kDemoMode = 1002,
    kDemoHistory = 1003,
    kDemoIcons = 1004,
    kDemoRecurse = 1005,
    kDemoRadioA = 1006,
    kDemoRadioB = 1007,
    kDemoNotes = 1008,
    kDemoList = 1009,
    kDemoProgress = 1010,
    kDemoLink = 1011,
    kDemoTabs = 1012,
    kDemoBrowse = 1013,
    kDemoPushLike = 1014,
    kDemoRadioC = 1015,
    kDemoRadioD = 1016,
};

// Each row gives kind, id, text, x, y, width, height and styles. Order matters as well as
// position: style::Group on "Text" and again on "Upper" splits the four radio buttons into two
// independent pairs, so moving a row or dropping a flag changes which buttons exclude each other.
inline constexpr ControlTemplate kDemoControls[] = {
    {ControlKind::GroupBox, kStaticId, "Input", 7, 7, 306, 62, style::None},
    {ControlKind::Label, kStaticId, "&Name:", 14, 20, 40, 8, style::None},
    {ControlKind::Edit, kDemoName, "report.txt", 56, 18, 190, 14, style::TabStop | style::Group},
    {ControlKind::PushButton, kDemoBrowse, "...", 250, 18, 20, 14, style::TabStop},
    {ControlKind::CheckBox, kDemoPushLike, "Sub", 274, 18, 32, 14, style::TabStop | style::PushLike},
    {ControlKind::Label, kStaticId, "Mode:", 14, 38, 40, 8, style::None},
    {ControlKind::ComboBox, kDemoMode, nullptr, 56, 36, 90, 60, style::TabStop},
    {ControlKind::ComboBoxEdit, kDemoHistory, nullptr, 150, 36, 96, 60, style::TabStop},
    {ControlKind::ComboBoxIcons, kDemoIcons, nullptr, 250, 36, 56, 60, style::TabStop},
    {ControlKind::CheckBox, kDemoRecurse, "Include &Subdirectories", 14, 54, 110, 10, style::TabStop},
    {ControlKind::RadioButton, kDemoRadioA, "Text", 130, 54, 40, 10, style::TabStop | style::Group},
    {ControlKind::RadioButton, kDemoRadioB, "Hex", 172, 54, 40, 10, style::None},
    {ControlKind::RadioButton, kDemoRadioC, "Upper", 214, 54, 44, 10, style::TabStop | style::Group},
    {ControlKind::RadioButton, kDemoRadioD, "Lower", 260, 54, 44, 10, style::None},
    {ControlKind::TabControl, kDemoTabs, nullptr, 7, 74, 306, 140, style::TabStop},
    {ControlKind::MultiLineEdit, kDemoNotes, "Notes\r\nsecond line", 14, 218, 140, 28, style::TabStop | style::VScroll},
    {ControlKind::Link, kDemoLink, "<a href=\"https://example.org/\">Home page</a>", 160, 218, 80, 10, style::TabStop},
    {ControlKind::ProgressBar, kDemoProgress, nullptr, 160, 232, 96, 10, style::None},
    {ControlKind::DefPushButton, IDOK, "OK", 208, 252, 50, 14, style::TabStop | style::Group},
    {ControlKind::PushButton, IDCANCEL, "Cancel", 262, 252, 50, 14, style::TabStop},
};

// The size leaves a margin of 7 on the right: the group box and tabs start at 7 and are 306 wide,
// ending at 313 of 320.
inline constexpr DialogTemplate kDemoTemplate{"Demonstration", 320, 272, dialogstyle::SystemMenu | dialogstyle::Center,
                                              kDemoControls};

// A page with a list, for the tab host and the list tests.
inline constexpr ControlTemplate kPageControls[] = {
    {ControlKind::ListView, kDemoList, nullptr, 4, 4, 280, 110, style::TabStop},
};
// At 288 by 118 the page fits inside the 306 by 140 tab control, and its list keeps a margin of 4
// on all sides (4 + 280 + 4 and 4 + 110 + 4).
inline constexpr DialogTemplate kPageTemplate{"", 288, 118, dialogstyle::Child, kPageControls};

/** A dialog that records what reaches its handlers. */
class RecordingDialog : public CDialogBase
{
public:
    std::vector<std::pair<int, int>> commands;
    std::vector<int> notifyCodes;
    std::vector<std::vector<std::string>> drops;
    // Answer given to WM_CLOSE by OnMessage, separate from closeAllowed, which OnClose returns; a
    // test can set either one alone.
    std::intptr_t closeMessageResult = 0;
    bool closeAllowed = true;
    int closeCalls = 0;
    std::function<bool()> onInit;
    std::function<std::intptr_t(const NotifyHeader&)> onNotify;

    bool OnInitDialog() override { return onInit ? onInit() : true; }
    bool OnClose() override
    {
        // Counted before the answer, so refused attempts are included.
        ++closeCalls;
        return closeAllowed;
    }
    void OnCommand(int id, int code) override
    {
        commands.emplace_back(id, code);
        // The base handler still runs, so recording a command does not replace its default
        // treatment.
        CDialogBase::OnCommand(id, code);
    }
    std::intptr_t OnNotify(int, const NotifyHeader& header) override
    {
        // Stored before the callback runs, so onNotify already finds its own code at the end of
        // the list. The control id is not kept.
        notifyCodes.push_back(header.code);
        return onNotify ? onNotify(header) : 0;
    }
    void OnDropFiles(const std::vector<std::string>& paths, QPoint) override { drops.push_back(paths); }
    std::intptr_t OnMessage(unsigned message, std::uintptr_t, std::intptr_t) override
    {
        return message == WM_CLOSE ? closeMessageResult : 0;
    }
};

/** Serves the GUI's events until done() or the time-out; true when done() came true. */
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        // The limit is checked only between passes, so a slow handler can overrun it. Because
        // done() is tested first, a condition met during the last pass still counts as success,
        // and one already true returns without serving any events.
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

/** Lets deferred deletions and queued calls run. */
inline void Settle()
{
    // Repeated because a destructor or queued call may post more work, which the next pass picks
    // up; a chain longer than three passes can remain pending.
    for (int i = 0; i < 3; ++i) {
        // Deferred deletions are sent explicitly because processEvents() alone does not carry them
        // out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

} // namespace tessarin::test
