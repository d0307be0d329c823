// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/ui/CDialogBase.h"

#include "platform/sys/TextCodec.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Dispatcher.h"
#include "platform/ui/Icons.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/TextView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>

using tessarin::ui::ControlKind;
using tessarin::ui::ControlTemplate;
using tessarin::ui::DialogTemplate;
using tessarin::ui::DialogWindow;
using tessarin::ui::Dispatcher;
namespace style = tessarin::ui::style;

namespace {

// Gives dialogs their life cycle, closing rules, control helpers and message boxes, and adds free
// functions for error texts and the clipboard. The modal and the modeless path both go through
// Build, which makes this object the window's handler; window events then enter at the Handle
// methods and pass on to the overridable On methods. Closing ends in CloseOnGui, which a raised
// busy count or OnClose can refuse. Work handed to the GUI thread carries the object's life token,
// so it is skipped once the object has ended. m_window is null whenever no window is attached, and
// m_running is what waiting threads poll.
struct KindStyle
{
    const char* caption;
    tessarin::ui::MessageIcon icon;
    tessarin::ui::MessageButtons buttons;
};

KindStyle GetMessageBoxStyle(MessageBoxKind kind)
{
    using tessarin::ui::MessageButtons;
    using tessarin::ui::MessageIcon;
    switch (kind) {
    case MessageKindErrorYesNo:
        return {"Error", MessageIcon::Error, MessageButtons::YesNo};
    case MessageKindWarning:
        return {"Warning", MessageIcon::Warning, MessageButtons::Ok};
    case MessageKindWarningYesNo:
        return {"Warning", MessageIcon::Warning, MessageButtons::YesNo};
    case MessageKindInformation:
        return {"Information", MessageIcon::Information, MessageButtons::Ok};
    case MessageKindInformationYesNo:
        return {"Information", MessageIcon::Information, MessageButtons::YesNo};
    case MessageKindQuestion:
        return {"Question", MessageIcon::Question, MessageButtons::YesNo};
    case MessageKindQuestionYesNoCancel:
        return {"Question", MessageIcon::Question, MessageButtons::YesNoCancel};
    // MessageKindError has no case of its own: 0 lands here together with out-of-range values such
    // as 9.
    default:
        return {"Error", MessageIcon::Error, MessageButtons::Ok};
    }
}

} // namespace

CDialogBase::CDialogBase() = default;

CDialogBase::~CDialogBase()
{
    // Must come first: from here on, calls already queued with this object's token are skipped
    // instead of running on a half-destroyed object.
    EndLife();
    // The window goes with its object, busy or not: nothing may call into a destroyed object, and waiting here
    // for a busy dialog would hang the thread that destroys it.
    auto destroy = [this] {
        if (DialogWindow* w = m_window.data()) {
            w->Detach();
            m_window = nullptr;
            if (w->InModalLoop())
                w->EndDialog(0);
            else
                delete w;
        }
    };
    // destroy is passed without the life token, because the life has just ended and a call
    // carrying the token would be skipped. Without an application object there is no event loop to
    // hand it to, so it runs in place.
    if (Dispatcher::IsGuiThread() || !QCoreApplication::instance())
        destroy();
    else
        Dispatcher::InvokeOnGui(destroy);
    // Cleared before the lock is taken: a PostClose that waits holds m_closeLock while it polls
    // m_running, so the other order would leave both threads waiting for each other.
    m_running = false;
    // A PostClose still running on another thread finishes first.
    std::lock_guard lock(m_closeLock);
}

bool CDialogBase::InitDialog()
{
    return OnInitDialog();
}

bool CDialogBase::QueryClose()
{
    // A derived class that replaces QueryClose loses this check here, though CloseOnGui still
    // makes its own before calling it.
    if (IsBusy()) {
        FlashDialogWindow();
        return false;
    }
    return OnClose();
}

bool CDialogBase::CloseOtherDialogs()
{
    return Dispatcher::Invoke(
        m_life.Token(),
        [this] {
            // For a page this is the top-level window that hosts it, so a page does not close its
            // own host. Without a window the reference is null and every visible top-level dialog
            // is asked to close.
            QWidget* reference = m_window ? m_window->window() : nullptr;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QDialog*>(w);
                if (dialog && dialog != reference && dialog->isVisible())
                    dialog->close();
            }
            return true;
        },
        false);
}

bool CDialogBase::OnInitDialog()
{
    return true;
}

bool CDialogBase::OnClose()
{
    return true;
}

void CDialogBase::OnCommand(int id, int)
{
    // An override that does not pass IDCANCEL on to this version loses the closing by Escape or a
    // Cancel button.
    if (id == tessarin::ui::IDCANCEL)
        Close(tessarin::ui::IDCANCEL);
}

std::intptr_t CDialogBase::OnNotify(int, const tessarin::ui::NotifyHeader&)
{
    return 0;
}

void CDialogBase::OnDropFiles(const std::vector<std::string>&, QPoint) {}
void CDialogBase::OnLButtonDown(Qt::MouseButtons, QPoint) {}
void CDialogBase::OnLButtonUp(Qt::MouseButtons, QPoint) {}
void CDialogBase::OnMouseMove(Qt::MouseButtons, QPoint) {}
void CDialogBase::OnSize(int, QSize) {}
void CDialogBase::OnSizing(QSize&) {}
void CDialogBase::OnActivate(bool) {}

std::intptr_t CDialogBase::OnMessage(unsigned, std::uintptr_t, std::intptr_t)
{
    // Zero means "not handled"; for WM_CLOSE it lets HandleCloseRequest go on and close the
    // dialog.
    return 0;
}

DialogWindow* CDialogBase::Build(QWidget* parent, const DialogTemplate& dialogTemplate, int iconId, bool modal)
{
    m_parent = parent;
    m_iconId = iconId;
    m_modal = modal;
    // Set before the window exists, so a close during initialisation can clear it again and the
    // value is not overwritten afterwards.
    m_running = true;
    m_initialised = false;
    auto* window = new DialogWindow(dialogTemplate, parent, this);
    // Stored before Initialise, because HandleInitDialog and the item helpers reach the window and
    // its controls through m_window.
    m_window = window;
    if (modal)
        window->SetModalRun();
    // The dialog may already close in here; callers check m_window or a guarded pointer before
    // they rely on the returned window.
    window->Initialise();
    return window;
}

QWidget* CDialogBase::CreateModeless(QWidget* parent, int templateId, int iconId)
{
    const DialogTemplate* dialogTemplate = tessarin::ui::FindDialogTemplate(templateId);
    // An unknown template id gives null without building anything; ShowModal answers the same case
    // with -1.
    return dialogTemplate ? CreateModelessIndirect(parent, *dialogTemplate, iconId) : nullptr;
}

QWidget* CDialogBase::CreateModelessIndirect(QWidget* parent, const DialogTemplate& dialogTemplate, int iconId)
{
    // The lambda captures by reference, which holds because Invoke returns only when the result is
    // there.
    return Dispatcher::Invoke(
        m_life.Token(),
        [&]() -> QWidget* {
            DialogWindow* window = Build(parent, dialogTemplate, iconId, false);
            // A page is shown by its host; a free window at once, unless its init closed it.
            if (m_window && !window->IsChild())
                window->show();
            // Returns m_window rather than the local pointer: when initialisation closed the
            // dialog, m_window is null and the caller gets null instead of a window that has
            // ended.
            return m_window.data();
        },
        static_cast<QWidget*>(nullptr));
}

int CDialogBase::ShowModal(QWidget* parent, int templateId, int iconId)
{
    const DialogTemplate* dialogTemplate = tessarin::ui::FindDialogTemplate(templateId);
    return dialogTemplate ? ShowModalIndirect(parent, *dialogTemplate, iconId) : -1;
}

int CDialogBase::ShowModalIndirect(QWidget* parent, const DialogTemplate& dialogTemplate, int iconId)
{
    // A worker's dialog runs on the GUI thread while the worker waits for its answer.
    return Dispatcher::Invoke(
        m_life.Token(),
        [&] {
            DialogWindow* window = Build(parent, dialogTemplate, iconId, true);
            // Tracks the window separately from m_window, which CloseOnGui clears while the window
            // itself still has to be deleted here. It turns null by itself if the window is
            // destroyed during the loop, for example along with its parent.
            QPointer<DialogWindow> guard(window);
            const int result = window->RunModal();
            // Cleared only after the modal loop has returned; CloseOnGui leaves the flag alone for
            // modal dialogs, so threads in WaitWhileRunning stay until then.
            m_running = false;
            if (guard) {
                // Detached before deletion so that the dying window no longer calls this object.
                // After a normal close CloseOnGui has done this already; the call here covers a
                // loop that ended some other way.
                guard->Detach();
                delete guard.data();
            }
            m_window = nullptr;
            return result;
        },
        -1);
}

// Shared end of Close and CloseEx, run on the GUI thread. The steps go from refusable to final:
// nothing of this dialog is torn down until QueryClose has agreed.
bool CDialogBase::CloseOnGui(int result, bool closeOthers)
{
    DialogWindow* window = m_window.data();
    if (!window)
        return true;
    // QueryClose tests this again, but the check has to come before CloseOtherDialogs, or a busy
    // dialog would close all the others and then refuse to close itself.
    if (IsBusy()) {
        FlashDialogWindow();
        return false;
    }
    // Happens before this dialog's own OnClose is asked, so the others are closed even if OnClose
    // then refuses.
    if (closeOthers)
        CloseOtherDialogs();
    if (!QueryClose())
        return false;
    // Must run while m_window is still set; without a window EnableDropFiles would only record a
    // request for the next initialisation.
    if (m_dropFilesAccepted)
        EnableDropFiles(false);
    // Detaching and clearing m_window before EndDialog means events raised while the window ends
    // no longer reach the handlers, and a second Close finds no window and returns true.
    window->Detach();
    m_window = nullptr;
    window->EndDialog(result);
    // A modal dialog is still inside RunModal here, so ShowModalIndirect clears the flag once that
    // returns.
    if (!m_modal)
        m_running = false;
    return true;
}

bool CDialogBase::Close(int result)
{
    return Dispatcher::Invoke(
        m_life.Token(), [&] { return CloseOnGui(result, false); }, false);
}

bool CDialogBase::CloseDefault()
{
    return Close(0);
}

bool CDialogBase::CloseEx(int result, bool closeOthers)
{
    return Dispatcher::Invoke(
        m_life.Token(), [&] { return CloseOnGui(result, closeOthers); }, false);
}

bool CDialogBase::PostClose(bool closeOthers, bool wait, unsigned timeoutMs)
{
    // Refuses at once on the caller's thread, so nothing is queued for a busy dialog.
    if (IsBusy()) {
        FlashDialogWindow();
        return false;
    }
    // Lets one PostClose run at a time and makes the destructor wait for it. It stays locked
    // during the wait below, so a second caller is held up for as long as the first one waits.
    std::lock_guard lock(m_closeLock);
    QPointer<DialogWindow> window;
    // m_window is a QPointer that the GUI thread changes, so it is read there and copied out.
    Dispatcher::InvokeOnGui(m_life.Token(), [&] { window = m_window; });
    if (!window)
        return true;
    // The GUI thread runs the close as it would for the title bar's close button.
    Dispatcher::Post(m_life.Token(), [this, closeOthers] {
        // Captured by value, since this runs after PostClose may have returned.
        if (closeOthers)
            CloseOtherDialogs();
        // Tested again because the window may have gone between queuing and running, or while the
        // other dialogs closed. HandleCloseRequest lets OnMessage keep the dialog open; otherwise
        // it closes with result 0.
        if (m_window)
            HandleCloseRequest();
    });
    // Without wait, true only says that the request was queued: OnClose may still refuse it. With
    // wait, a refused close shows up as false after the time-out, and with kInfinite the wait goes
    // on until the dialog ends some other way.
    return wait ? WaitWhileRunning(timeoutMs) : true;
}

bool CDialogBase::WaitWhileRunning(unsigned timeoutMs)
{
    // Time is counted in slices of 100 ms, so a limit is in effect rounded up. With 250, the rest
    // goes 250, 150, 50, and the third slice ends in false after about 300 ms; a limit of 0 still
    // waits one slice.
    unsigned remaining = timeoutMs;
    const bool onGui = Dispatcher::IsGuiThread();
    while (m_running) {
        if (onGui) {
            // The GUI thread keeps serving its events while it waits, so the dialog can close.
            QElapsedTimer timer;
            timer.start();
            // One slice of about 100 ms, split into short turns so the wait ends soon after the
            // dialog does. Handlers of any window can run inside processEvents, so callers on the
            // GUI thread must expect their state to change during the wait.
            while (m_running && timer.elapsed() < 100) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                QThread::msleep(1);
            }
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // A dialog that ended during the last slice counts as closed, not as timed out.
        if (!m_running)
            break;
        if (timeoutMs != kInfinite) {
            if (remaining <= 100)
                return false;
            remaining -= 100;
        }
    }
    return true;
}

bool CDialogBase::WaitForDialogThread(unsigned timeoutMs)
{
    // Also false when the dialog is not running, so false does not by itself mean that the time
    // ran out.
    if (Dispatcher::IsGuiThread() || !m_running)
        return false;
    return WaitWhileRunning(timeoutMs);
}

int CDialogBase::ShowMessage(const std::string& text, MessageBoxKind kind)
{
    return ShowMessageBox(text, nullptr, kind);
}

int CDialogBase::ShowMessageBox(const std::string& text, const char* caption, MessageBoxKind kind)
{
    const KindStyle s = GetMessageBoxStyle(kind);
    const std::string title = caption ? caption : s.caption;
    // A page refuses to close while one of its boxes is open; the modal window does not count its own.
    const bool countBusy = !m_modal;
    // The choice is kept in countBusy so that raising and lowering stay paired even if m_modal
    // changes while the box is open.
    if (countBusy)
        ChangeBusyCount(true);
    // The last argument is the answer when the call is skipped because the object has ended: OK
    // for a box with only that button, otherwise Cancel. A Yes/No caller can therefore get
    // IDCANCEL and should test for the answer it needs.
    const int result = Dispatcher::Invoke(
        m_life.Token(), [&] { return tessarin::ui::ShowMessageBox(m_window.data(), text, title, s.icon, s.buttons); },
        s.buttons == tessarin::ui::MessageButtons::Ok ? tessarin::ui::IDOK : tessarin::ui::IDCANCEL);
    if (countBusy)
        ChangeBusyCount(false);
    return result;
}

int CDialogBase::ShowError(const std::string& text)
{
    return ShowMessage(text, MessageKindError);
}

namespace {
// Common path of the creators below. It goes straight to the window without the dispatcher, so
// unlike the item helpers the creators belong on the GUI thread; without a window they return
// null.
QWidget* MakeControl(DialogWindow* window, ControlKind kind, int x, int y, int width, int height, int id,
                     const std::string& text, std::uint32_t styleFlags)
{
    if (!window)
        return nullptr;
    // The template only borrows the characters of text, which outlive the call. The position goes
    // separately as a QRect in pixels.
    const ControlTemplate control{kind, id, text.c_str(), 0, 0, 0, 0, styleFlags};
    return window->CreateControlAt(control, QRect(x, y, width, height));
}
} // namespace

QPushButton* CDialogBase::CreatePushButton(int x, int y, int width, int height, int id, const std::string& text)
{
    return qobject_cast<QPushButton*>(
        MakeControl(m_window, ControlKind::PushButton, x, y, width, height, id, text, style::TabStop));
}

QPushButton* CDialogBase::CreateFlatIconButton(int x, int y, int width, int height, int id, int iconId, int iconWidth,
                                               int iconHeight)
{
    auto* b = qobject_cast<QPushButton*>(MakeControl(m_window, ControlKind::PushButton, x, y, width, height, id, "",
                                                     style::TabStop | style::Flat | style::IconButton));
    const QIcon icon = tessarin::ui::LoadIconById(iconId);
    // If the icon does not load, the button is still created and returned, just without a picture.
    if (b && !icon.isNull()) {
        b->setIcon(icon);
        b->setIconSize(QSize(iconWidth, iconHeight));
    }
    return b;
}

QPushButton* CDialogBase::CreateIconButton(int x, int y, int width, int height, int id, const QIcon& icon)
{
    // Here the caller supplies the icon itself, and the icon size stays at the style's default.
    auto* b = qobject_cast<QPushButton*>(MakeControl(m_window, ControlKind::PushButton, x, y, width, height, id, "",
                                                     style::TabStop | style::IconButton));
    if (b)
        b->setIcon(icon);
    return b;
}

QPushButton* CDialogBase::CreateSplitButton(int x, int y, int width, int height, int id, const std::string& text)
{
    return CreatePushButton(x, y, width, height, id, text);
}

QLabel* CDialogBase::CreateLabel(int x, int y, int width, int height, int id, const std::string& text)
{
    return qobject_cast<QLabel*>(MakeControl(m_window, ControlKind::Label, x, y, width, height, id, text, 0));
}

QLabel* CDialogBase::CreateCenteredLabel(int x, int y, int width, int height, int id, const std::string& text)
{
    return qobject_cast<QLabel*>(
        MakeControl(m_window, ControlKind::Label, x, y, width, height, id, text, style::Center));
}

QLineEdit* CDialogBase::CreateEdit(int x, int y, int width, int height, int id, const std::string& text)
{
    return qobject_cast<QLineEdit*>(
        MakeControl(m_window, ControlKind::Edit, x, y, width, height, id, text, style::TabStop | style::AutoHScroll));
}

QPlainTextEdit* CDialogBase::CreateMultiLineEdit(int x, int y, int width, int height, int id, const std::string& text)
{
    // WantReturn is given so that Enter can start a new line in the box.
    return qobject_cast<QPlainTextEdit*>(MakeControl(m_window, ControlKind::MultiLineEdit, x, y, width, height, id,
                                                     text, style::TabStop | style::WantReturn));
}

QWidget* CDialogBase::GetDlgItem(int id) const
{
    return m_window ? m_window->Control(id) : nullptr;
}

std::string CDialogBase::GetDlgItemText(int id) const
{
    return Dispatcher::Invoke(
        m_life.Token(),
        [&]() -> std::string {
            // Each control class keeps its text under a different property, so the class is tested
            // one by one. An unknown id or another kind of control gives an empty string, the same
            // as an empty control.
            QWidget* w = GetDlgItem(id);
            if (auto* e = qobject_cast<QLineEdit*>(w))
                return e->text().toStdString();
            if (auto* v = qobject_cast<tessarin::ui::TextView*>(w))
                return v->Text();
            if (auto* m = qobject_cast<QPlainTextEdit*>(w))
                return m->toPlainText().toStdString();
            if (auto* c = qobject_cast<QComboBox*>(w))
                return c->currentText().toStdString();
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                return b->text().toStdString();
            if (auto* l = qobject_cast<QLabel*>(w))
                return l->text().toStdString();
            if (auto* g = qobject_cast<QGroupBox*>(w))
                return g->title().toStdString();
            return {};
        },
        std::string());
}

void CDialogBase::SetDlgItemText(int id, const std::string& text)
{
    // The explicit copy selects the overload that takes a temporary and leaves the caller's string
    // intact; passing text itself would call this same function again without end.
    SetDlgItemText(id, std::string(text));
}

void CDialogBase::SetDlgItemText(int id, std::string&& text)
{
    // The call waits for the GUI thread, so capturing the caller's string by reference is fine.
    Dispatcher::InvokeOnGui(m_life.Token(), [&] {
        QWidget* w = GetDlgItem(id);
        // Tested before the conversion below, so a large text is moved into the view without a
        // copy. The caller's string is given up only in this branch.
        if (auto* v = qobject_cast<tessarin::ui::TextView*>(w)) {
            v->SetText(std::move(text));
            return;
        }
        // The other controls need a QString. A widget of none of the listed classes gets the text
        // as its window title, which GetDlgItemText does not read back.
        const QString t = QString::fromStdString(text);
        if (auto* m = qobject_cast<QPlainTextEdit*>(w))
            m->setPlainText(t);
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setText(t);
        else if (auto* c = qobject_cast<QComboBox*>(w)) {
            if (c->isEditable()) {
                // The selection is dropped first, because changing the index also rewrites the
                // edit field; in the other order the new text would be lost.
                c->setCurrentIndex(-1);
                c->setEditText(t);
            } else {
                // A fixed list can only show its own entries. With the entries "A" and "B", "B"
                // selects index 1, while "C" is not found, gives -1 and clears the selection.
                c->setCurrentIndex(c->findText(t));
            }
        } else if (auto* b = qobject_cast<QAbstractButton*>(w))
            b->setText(t);
        else if (auto* l = qobject_cast<QLabel*>(w))
            l->setText(t);
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            g->setTitle(t);
        else if (w)
            w->setWindowTitle(t);
    });
}

bool CDialogBase::IsDlgButtonChecked(int id) const
{
    return Dispatcher::Invoke(
        m_life.Token(),
        [&] {
            auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(id));
            // False stands for an unchecked button as well as for an id that is missing or is no
            // button.
            return b && b->isChecked();
        },
        false);
}

void CDialogBase::CheckDlgButton(int id, bool checked)
{
    Dispatcher::InvokeOnGui(m_life.Token(), [&] {
        if (auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(id)))
            b->setChecked(checked);
    });
}

void CDialogBase::EnableDlgItem(int id, bool enable)
{
    // Captures by value because a worker's call runs later, when the arguments of this function
    // are gone.
    auto apply = [this, id, enable] {
        if (QWidget* w = GetDlgItem(id))
            w->setEnabled(enable);
    };
    // Queued from a worker: it does not wait for its buttons, and they change in the order it asked.
    Dispatcher::RunOrPost(m_life.Token(), apply);
}

void CDialogBase::ShowDlgItem(int id, bool show)
{
    Dispatcher::InvokeOnGui(m_life.Token(), [&] {
        if (QWidget* w = GetDlgItem(id))
            w->setVisible(show);
    });
}

bool CDialogBase::EnableDropFiles(bool accept)
{
    return Dispatcher::Invoke(
        m_life.Token(),
        [&] {
            if (!m_window) {
                // Only remembered here; HandleInitDialog applies it once the window is there.
                m_dropFilesPending = accept;
                return true;
            }
            m_window->SetAcceptFiles(accept);
            m_dropFilesAccepted = accept;
            return true;
        },
        false);
}

void CDialogBase::SetWaitCursor(bool on)
{
    // The state is stored at once and read only when apply runs. If a worker switches on and off
    // before the GUI thread gets to it, both queued calls see off, so the cursor ends in the last
    // state asked for.
    m_waitCursorOn = on;
    auto apply = [this] {
        if (!m_window)
            return;
        if (m_waitCursorOn)
            m_window->setCursor(Qt::WaitCursor);
        else
            m_window->unsetCursor();
    };
    Dispatcher::RunOrPost(m_life.Token(), apply);
}

void CDialogBase::SetDialogIcons(int iconId)
{
    if (!m_window)
        return;
    const QIcon icon = tessarin::ui::LoadIconById(iconId);
    // A page has no title bar of its own to carry an icon, and an icon that does not load leaves
    // the present one in place.
    if (!icon.isNull() && !m_window->IsChild())
        m_window->setWindowIcon(icon);
}

void CDialogBase::CenterOnWindow(QWidget* reference)
{
    if (!m_window)
        return;
    // Stays empty at 0,0 if there is neither a reference nor a screen; the dialog is then centred
    // on that point.
    QRect ref;
    if (reference && reference->isWindow())
        ref = reference->frameGeometry();
    else if (reference) // a page inside the main window: its place on the screen, not in its parent
        ref = QRect(reference->mapToGlobal(QPoint(0, 0)), reference->size());
    else if (QScreen* screen = m_window->screen())
        ref = screen->geometry();
    const QRect own = m_window->frameGeometry();
    // Works with frame sizes, borders included. With a reference at left 100 and 800 wide, a
    // dialog 300 wide goes to 100 + 500 / 2 = 350; one 1000 wide goes to 100 - 200 / 2 = 0,
    // sticking out equally on both sides.
    m_window->move(ref.left() + (ref.width() - own.width()) / 2, ref.top() + (ref.height() - own.height()) / 2);
}

void CDialogBase::FlashDialogWindow()
{
    // Counted at once on the calling thread, while the flashing itself is queued; GetFlashCount
    // can therefore be ahead of what the screen shows.
    ++m_flashCount;
    Dispatcher::Post(m_life.Token(), [this] {
        if (m_window)
            QApplication::alert(m_window->window(), 0);
    });
}

bool CDialogBase::MoveControlGroup(QPoint target, QWidget* first)
{
    if (!first || !m_window)
        return false;
    const auto& order = m_window->ControlsInOrder();
    // A widget that is not one of this dialog's controls is refused before anything moves.
    auto it = std::find(order.begin(), order.end(), first);
    if (it == order.end())
        return false;
    // Worked out before first moves and then used for the whole group. With first at (10, 20) and
    // target (50, 20) the offset is (40, 0), so a follower at (10, 45) goes to (50, 45) and the
    // layout within the group is kept.
    const QPoint offset = target - first->pos();
    first->move(first->pos() + offset);
    for (++it; it != order.end() && !m_window->StartsGroup(*it); ++it)
        (*it)->move((*it)->pos() + offset);
    first->update();
    return true;
}

QIcon CDialogBase::SetButtonIcon(int id, int iconId, int width, int height)
{
    const QIcon icon = tessarin::ui::LoadIconById(iconId);
    auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(id));
    if (icon.isNull() || !b)
        return {};
    b->setIcon(icon);
    b->setIconSize(QSize(width, height));
    return icon;
}

void CDialogBase::ChangeBusyCount(bool raise)
{
    // Every raise needs exactly one lower, and raises nest: two need two lowers before the dialog
    // may close. An extra lower at 0 gives -1, and the next raise then only reaches 0, which
    // IsBusy takes as idle.
    if (raise)
        ++m_busy;
    else
        --m_busy;
}

void CDialogBase::PostMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    // Goes through HandleMessage, so WM_DIALOG_BUSY and WM_CLOSE have their usual effect when
    // posted and do not go directly to OnMessage.
    Dispatcher::Post(m_life.Token(), [this, message, wParam, lParam] { HandleMessage(message, wParam, lParam); });
}

std::intptr_t CDialogBase::SendMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    return Dispatcher::Invoke(
        m_life.Token(), [&] { return HandleMessage(message, wParam, lParam); }, std::intptr_t(0));
}

bool CDialogBase::HandleInitDialog()
{
    // Icon and file dropping are set before InitDialog, so a derived class can still change both
    // in its own initialisation.
    SetDialogIcons(m_iconId);
    if (m_dropFilesPending)
        EnableDropFiles(true);
    const bool result = InitDialog();
    // Set whatever InitDialog returned: it says that initialisation has run, not that it
    // succeeded.
    m_initialised = true;
    return result;
}

void CDialogBase::HandleCommand(int id, int code)
{
    OnCommand(id, code);
}

std::intptr_t CDialogBase::HandleNotify(const tessarin::ui::NotifyHeader& header)
{
    return OnNotify(header.idFrom, header);
}

void CDialogBase::HandleDropFiles(const std::vector<std::string>& paths, QPoint pos)
{
    OnDropFiles(paths, pos);
}

void CDialogBase::HandleMouse(tessarin::ui::MouseEvent event, Qt::MouseButtons buttons, QPoint pos)
{
    switch (event) {
    case tessarin::ui::MouseEvent::LeftButtonDown:
        OnLButtonDown(buttons, pos);
        break;
    case tessarin::ui::MouseEvent::LeftButtonUp:
    // Losing the focus counts as a release, so a drag does not stay open when the real release
    // goes to another window. An OnLButtonUp override must cope with a release that had no press
    // before it.
    case tessarin::ui::MouseEvent::FocusLost:
        OnLButtonUp(buttons, pos);
        break;
    case tessarin::ui::MouseEvent::Move:
        OnMouseMove(buttons, pos);
        break;
    }
}

void CDialogBase::HandleSize(int type, QSize size)
{
    OnSize(type, size);
}

void CDialogBase::HandleSizing(QSize& proposed)
{
    OnSizing(proposed);
}

void CDialogBase::HandleActivate(bool active)
{
    OnActivate(active);
}

void CDialogBase::HandleCloseRequest()
{
    // CloseDefault still goes through the busy check and QueryClose, so a zero from OnMessage
    // allows the close but does not force it.
    if (OnMessage(tessarin::ui::WM_CLOSE, 0, 0) == 0)
        CloseDefault();
}

std::intptr_t CDialogBase::HandleMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    if (message == tessarin::ui::WM_DIALOG_BUSY) {
        // wParam 0 raises the count and any other value lowers it; SendDialogBusy sends 0 and 1 to
        // match.
        ChangeBusyCount(wParam == 0);
        return 1;
    }
    // Answered here so that a sent or posted WM_CLOSE takes the same way as the close button;
    // OnMessage is asked once, from inside HandleCloseRequest. The result 1 means handled, not
    // closed.
    if (message == tessarin::ui::WM_CLOSE) {
        HandleCloseRequest();
        return 1;
    }
    return OnMessage(message, wParam, lParam);
}

void CDialogBase::HandleDestroyed()
{
    // The window went with its parent: the object forgets it.
    m_window = nullptr;
    // Releases threads in WaitWhileRunning, which would otherwise wait for a window that no longer
    // exists.
    m_running = false;
}

int ShowErrorMessage(QWidget* owner, const std::string& text)
{
    // Unlike CDialogBase::ShowMessageBox this touches no busy count, so it does not keep a page
    // from closing.
    return tessarin::ui::ShowMessageBox(owner, text, "Error", tessarin::ui::MessageIcon::Error,
                                        tessarin::ui::MessageButtons::Ok);
}

int FormatWin32Error(char* buffer, std::size_t size, const char* text, int code)
{
    if (!buffer || size == 0)
        return 0;
    if (!text)
        text = "";
    // snprintf never writes past size bytes, however long the caller's text is.
    const char* system = strerrordesc_np(code);
    int result = 1;
    // For the text "Open failed", code 2 gives "Open failed", a line break and "No such file or
    // directory". 9999 is no errno value, so it has no system text and gives "Open failed Error
    // 0x0000270F" with result 0.
    if (system) {
        std::snprintf(buffer, size, "%s\r\n%s", text, system);
    } else {
        std::snprintf(buffer, size, "%s Error 0x%08X", text, static_cast<unsigned>(code));
        result = 0;
    }
    // snprintf may have cut the text inside a character: back to the last whole one.
    buffer[tessarin::sys::Utf8CutLength(buffer, std::strlen(buffer))] = '\0';
    return result;
}

std::string FormatWin32Error(const char* text, int code)
{
    // Leaves kErrorTextSize bytes beyond the text itself for the separator, the system text and
    // the terminating zero, so a long text is not cut here as it can be in a fixed buffer.
    std::string buffer(kErrorTextSize + std::strlen(text ? text : ""), '\0');
    FormatWin32Error(buffer.data(), buffer.size(), text, code);
    // Drops the unused zero bytes behind the text, which would otherwise count in the string's
    // length.
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

int ShowLastError(const char* text, QWidget* owner)
{
    // Read before anything else, because later calls may change errno.
    const int code = errno;
    char buffer[kErrorTextSize];
    FormatWin32Error(buffer, sizeof buffer, text, code);
    return ShowErrorMessage(owner, buffer);
}

int ShowUtf8ConversionError(int code, QWidget* owner)
{
    char buffer[kErrorTextSize];
    // The code is looked up as an errno value, as in ShowLastError.
    FormatWin32Error(buffer, sizeof buffer, "utf8 conversion error", code);
    return ShowErrorMessage(owner, buffer);
}

namespace {
constexpr unsigned kFirstRegisteredFormat = 0xC000;
std::mutex g_formatLock;
// Callers hold g_formatLock while they use the returned map; the function does not lock by itself.
std::map<std::string, unsigned>& RegisteredFormats()
{
    // Starts with the RTF name, so it has the id 0xC000 even if nobody registers it.
    static std::map<std::string, unsigned> formats{{"Rich Text Format", kFirstRegisteredFormat}};
    return formats;
}

std::string MimeOfFormat(unsigned format)
{
    // Both text formats share one type, since the text is UTF-8 either way; they need no lock
    // because they are not in the map.
    if (format == CF_TEXT || format == CF_UNICODETEXT)
        return tessarin::ui::kMimePlainText;
    std::lock_guard lock(g_formatLock);
    for (const auto& [name, id] : RegisteredFormats())
        if (id == format)
            return name == "Rich Text Format" ? tessarin::ui::kMimeRichText : "application/x-tessarin-" + name;
    return {};
}
} // namespace

unsigned RegisterClipboardFormat(const char* name)
{
    if (!name || !*name)
        return 0;
    std::lock_guard lock(g_formatLock);
    auto& formats = RegisteredFormats();
    auto it = formats.find(name);
    // Registering a name again returns its first id. Names are compared exactly, so a different
    // letter case makes a new format.
    if (it != formats.end())
        return it->second;
    // Entries are never removed, so the map's size gives an unused id each time: with RTF at
    // 0xC000 the first new name gets 0xC001.
    const unsigned id = kFirstRegisteredFormat + static_cast<unsigned>(formats.size());
    formats.emplace(name, id);
    return id;
}

int CopyToClipboard(QWidget*, const void* data, unsigned format, std::size_t size)
{
    if (!data)
        return 0;
    const std::string mime = MimeOfFormat(format);
    if (mime.empty()) {
        ShowErrorMessage(nullptr, FormatWin32Error("Error copying data to clipboard", EINVAL));
        return 0;
    }
    // Built with an explicit size, so zero bytes inside private data survive. Only the two text
    // types are trimmed below: "abc" passed with size 4 becomes 3 bytes, while a private format
    // keeps its trailing zeros.
    std::string bytes(static_cast<const char*>(data), size);
    // Text arrives with its terminating zero counted in size; the clipboard wants the text alone.
    while (!bytes.empty() && bytes.back() == '\0' &&
           (mime == tessarin::ui::kMimePlainText || mime == tessarin::ui::kMimeRichText))
        bytes.pop_back();
    if (!tessarin::ui::SetClipboardData(mime, bytes)) {
        ShowErrorMessage(nullptr, "Error copying data to clipboard");
        return 0;
    }
    return 1;
}

void SendDialogBusy(QWidget* window, bool raise)
{
    // There is no life token here, as only the widget is known; the dialog is looked up on the GUI
    // thread, just before the message is delivered.
    Dispatcher::InvokeOnGui([&] {
        if (DialogWindow* dialog = DialogWindow::Of(window))
            dialog->SendMessageToHandler(tessarin::ui::WM_DIALOG_BUSY, raise ? 0 : 1, 0);
    });
}

QWidget* GetRootWindow(QWidget* widget)
{
    return widget ? widget->window() : nullptr;
}

QWidget* GetRootOwner(QWidget* widget)
{
    QWidget* root = GetRootWindow(widget);
    // Climbs from each top-level window to the window of its parent. For a message box owned by a
    // dialog that the main window owns, it ends at the main window; a null widget gives null.
    while (root && root->parentWidget())
        root = root->parentWidget()->window();
    return root;
}
