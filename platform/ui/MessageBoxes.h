// SPDX-License-Identifier: GPL-3.0-or-later
// Message boxes from any thread, with a "next answer" seam for tests.
#pragma once

#include <string>
#include <vector>

class QWidget;

namespace tessarin::ui {

enum class MessageIcon
{
    None,
    Error,
    Warning,
    Information,
    Question,
};

enum class MessageButtons
{
    Ok,
    YesNo,
    YesNoCancel,
    OkCancel,
};

/**
 * Shows a modal message box owned by owner's window (may be null) and returns IDOK, IDYES, IDNO or IDCANCEL.
 * Callable from any thread: a worker's box is shown on the GUI thread while the worker waits.
 * Closing the box without a button gives IDCANCEL (IDNO for a Yes/No box, IDOK for an OK box).
 */
int ShowMessageBox(QWidget* owner, const std::string& text, const std::string& caption, MessageIcon icon,
                   MessageButtons buttons);

/** The test seam: queued answers are returned instead of showing a box; every box is recorded. */
class MessageBoxSeam
{
public:
    struct Shown
    {
        std::string text;
        std::string caption;
        MessageIcon icon;
        MessageButtons buttons;
        bool onGuiThread; // the box ran on the GUI thread (always true: workers go through the dispatcher)
    };

    /** The next box answers this at once (IDOK, IDYES, ...); several calls queue several answers. */
    static void SetNextAnswer(int answer);
    /** Drops queued answers and the record. */
    static void Reset();
    static std::vector<Shown> Record();
};

} // namespace tessarin::ui
