// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/MessageBoxes.h"

#include "platform/ui/Dispatcher.h"
#include "platform/ui/Messages.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <mutex>

namespace tessarin::ui {

namespace {
// Shows a message box on the GUI thread and returns the button as an ID value. ShowMessageBox may
// be called on a worker, which then waits; Dispatcher::Invoke runs ShowOnGui, which records the
// call and returns a queued answer if there is one, else runs a QMessageBox. The answers and the
// record are shared between threads under g_lock.
std::mutex g_lock;
std::deque<int> g_answers;
std::vector<MessageBoxSeam::Shown> g_record;

// "a\r\nb" becomes "a\nb", so that a line end counts once.
QString DisplayText(const std::string& text)
{
    QString s = QString::fromStdString(text);
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return s;
}

int ShowOnGui(QWidget* owner, const std::string& text, const std::string& caption, MessageIcon icon,
              MessageButtons buttons)
{
    {
        // The lock ends with this block: box.exec() runs an event loop, and a second box opened
        // from it would wait for the mutex on the thread that holds it.
        std::lock_guard lock(g_lock);
        g_record.push_back({text, caption, icon, buttons, Dispatcher::IsGuiThread()});
        if (!g_answers.empty()) {
            int answer = g_answers.front();
            g_answers.pop_front();
            return answer;
        }
    }
    QMessageBox box(owner ? owner->window() : nullptr);
    box.setWindowTitle(QString::fromStdString(caption));
    box.setText(DisplayText(text));
    // Keeps Qt from reading a text with tags in it as rich text.
    box.setTextFormat(Qt::PlainText);
    switch (icon) {
    case MessageIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MessageIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case MessageIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    // The escape button is also the answer to closing the window: for YesNo that is No, so IDNO.
    switch (buttons) {
    case MessageButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        break;
    case MessageButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        break;
    case MessageButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case MessageButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    }
    box.exec();
    // Without a clicked button no case matches, and the switch below chooses by the button set.
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Cancel:
        return IDCANCEL;
    default:
        break;
    }
    // Closed another way (another thread closed the dialogs): the escape answer.
    switch (buttons) {
    case MessageButtons::Ok:
        return IDOK;
    case MessageButtons::YesNo:
        return IDNO;
    default:
        return IDCANCEL;
    }
}
} // namespace

int ShowMessageBox(QWidget* owner, const std::string& text, const std::string& caption, MessageIcon icon,
                   MessageButtons buttons)
{
    // The answer when there is no GUI to ask; keep it the same as the escape answers in ShowOnGui.
    // A YesNo question then returns IDNO, just as if the user had declined.
    const int fallback = buttons == MessageButtons::YesNo ? IDNO : buttons == MessageButtons::Ok ? IDOK : IDCANCEL;
    return Dispatcher::Invoke([&] { return ShowOnGui(owner, text, caption, icon, buttons); }, fallback);
}

void MessageBoxSeam::SetNextAnswer(int answer)
{
    std::lock_guard lock(g_lock);
    // Returned as it is, without a check that the box has such a button.
    g_answers.push_back(answer);
}

void MessageBoxSeam::Reset()
{
    std::lock_guard lock(g_lock);
    g_answers.clear();
    g_record.clear();
}

std::vector<MessageBoxSeam::Shown> MessageBoxSeam::Record()
{
    std::lock_guard lock(g_lock);
    // A copy made under the lock, so later boxes do not change it.
    return g_record;
}

} // namespace tessarin::ui
