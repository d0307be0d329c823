// SPDX-License-Identifier: GPL-3.0-or-later
// Base of every dialog and tab page: one virtual handler per event, closing that a busy dialog refuses,
// typed message boxes and the shared error-box and clipboard functions.
#pragma once

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/DialogWindow.h"
#include "platform/ui/Dispatcher.h"
#include "platform/ui/IDialogHandler.h"
#include "platform/ui/Messages.h"

#include <QIcon>
#include <QPoint>
#include <QPointer>
#include <QSize>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

/** The caption and buttons of a typed message box; any value outside 1 to 7 counts as 0. */
enum MessageBoxKind : int
{
    MessageKindError = 0,               // "Error", OK
    MessageKindErrorYesNo = 1,          // "Error", Yes and No
    MessageKindWarning = 2,             // "Warning", OK
    MessageKindWarningYesNo = 3,        // "Warning", Yes and No
    MessageKindInformation = 4,         // "Information", OK
    MessageKindInformationYesNo = 5,    // "Information", Yes and No
    MessageKindQuestion = 6,            // "Question", Yes and No
    MessageKindQuestionYesNoCancel = 7, // "Question", Yes, No and Cancel
};

/** No time limit for the waits of CDialogBase. */
inline constexpr unsigned kInfinite = 0xFFFFFFFFu;

/**
 * A dialog built from a template, modal (its own event loop) or modeless (a page or a free window). Handlers
 * run on the GUI thread. The busy count, the wait cursor, PostClose, the message boxes and the Dlg item
 * helpers may be used from any thread: they go through the dispatcher.
 */
class CDialogBase : protected tessarin::ui::IDialogHandler
{
public:
    CDialogBase();
    CDialogBase(const CDialogBase&) = delete;
    CDialogBase& operator=(const CDialogBase&) = delete;

    virtual bool InitDialog();
    /** Busy: flashes the window and refuses; otherwise OnClose decides. */
    virtual bool QueryClose();
    /** Closes the other top-level dialogs and message boxes of the program. */
    virtual bool CloseOtherDialogs();
    virtual ~CDialogBase();

    virtual bool OnInitDialog();
    virtual bool OnClose();
    /** The base closes with end result IDCANCEL when id is IDCANCEL (Escape, a Cancel button). */
    virtual void OnCommand(int id, int code);
    virtual std::intptr_t OnNotify(int id, const tessarin::ui::NotifyHeader& header);
    virtual void OnDropFiles(const std::vector<std::string>& paths, QPoint pos);
    virtual void OnLButtonDown(Qt::MouseButtons buttons, QPoint pos);
    /** Also called when the window loses the focus. */
    virtual void OnLButtonUp(Qt::MouseButtons buttons, QPoint pos);
    virtual void OnMouseMove(Qt::MouseButtons buttons, QPoint pos);
    virtual void OnSize(int type, QSize size);
    /** The user resizes the window: enlarge proposed to keep a minimum size. */
    virtual void OnSizing(QSize& proposed);
    virtual void OnActivate(bool active);
    /** Private messages; a non-zero result for WM_CLOSE keeps the dialog open. */
    virtual std::intptr_t OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

    /** Creates the dialog modeless (a page when the template has dialogstyle::Child); null when it fails. */
    virtual QWidget* CreateModeless(QWidget* parent, int templateId, int iconId);
    virtual QWidget* CreateModelessIndirect(QWidget* parent, const tessarin::ui::DialogTemplate& dialogTemplate,
                                            int iconId);
    /** Runs the dialog modal on the GUI thread (a worker waits for it) and returns its end result; -1 fails. */
    virtual int ShowModal(QWidget* parent, int templateId, int iconId);
    virtual int ShowModalIndirect(QWidget* parent, const tessarin::ui::DialogTemplate& dialogTemplate, int iconId);

    /** True when closed or nothing to close; false when refused (busy, QueryClose). */
    virtual bool Close(int result);
    virtual bool CloseDefault();
    virtual bool CloseEx(int result, bool closeOthers);
    /** From any thread: asks the GUI thread to close the dialog; with wait, waits up to timeoutMs for it. */
    virtual bool PostClose(bool closeOthers, bool wait, unsigned timeoutMs);
    /** Waits while the dialog runs (polling every 100 ms); false when the time-out ran out first. */
    virtual bool WaitWhileRunning(unsigned timeoutMs);
    /** Windows all live on the GUI thread: false on it, else WaitWhileRunning. */
    virtual bool WaitForDialogThread(unsigned timeoutMs);

    virtual int ShowMessage(const std::string& text, MessageBoxKind kind);
    /** caption null takes the kind's caption. A modeless dialog counts itself busy while the box is open. */
    virtual int ShowMessageBox(const std::string& text, const char* caption, MessageBoxKind kind);
    virtual int ShowError(const std::string& text);

    // Child-control creators; positions and sizes in pixels of the dialog's client area.
    virtual QPushButton* CreatePushButton(int x, int y, int width, int height, int id, const std::string& text);
    virtual QPushButton* CreateFlatIconButton(int x, int y, int width, int height, int id, int iconId, int iconWidth,
                                              int iconHeight);
    virtual QPushButton* CreateIconButton(int x, int y, int width, int height, int id, const QIcon& icon);
    virtual QPushButton* CreateSplitButton(int x, int y, int width, int height, int id, const std::string& text);
    virtual QLabel* CreateLabel(int x, int y, int width, int height, int id, const std::string& text);
    virtual QLabel* CreateCenteredLabel(int x, int y, int width, int height, int id, const std::string& text);
    virtual QLineEdit* CreateEdit(int x, int y, int width, int height, int id, const std::string& text);
    virtual QPlainTextEdit* CreateMultiLineEdit(int x, int y, int width, int height, int id, const std::string& text);

    /** The dialog's window, null while it has none. */
    tessarin::ui::DialogWindow* GetWindow() const { return m_window; }
    QWidget* GetParent() const { return m_parent; }
    /** A control of the dialog by id, or null. */
    QWidget* GetDlgItem(int id) const;
    template <class T>
    T* GetDlgItemAs(int id) const
    {
        return qobject_cast<T*>(GetDlgItem(id));
    }

    // Control helpers (any thread).
    std::string GetDlgItemText(int id) const;
    void SetDlgItemText(int id, const std::string& text);
    /** As above; a read-only multi-line box keeps the text itself, without a copy. */
    void SetDlgItemText(int id, std::string&& text);
    bool IsDlgButtonChecked(int id) const;
    void CheckDlgButton(int id, bool checked);
    void EnableDlgItem(int id, bool enable);
    void ShowDlgItem(int id, bool show);

    /** Accepting dropped files; asked before the window exists, it is turned on at initialisation. */
    bool EnableDropFiles(bool accept);
    /** Shows the wait cursor over the dialog while on (any thread). */
    void SetWaitCursor(bool on);
    void SetDialogIcons(int iconId);
    /** Centres the dialog on reference (the screen when null); the result may lie partly off screen. */
    void CenterOnWindow(QWidget* reference);
    void FlashDialogWindow();
    /**
     * Moves first and its following controls (template order) up to the next one that starts a group, by the
     * offset that puts first's top-left corner on target (client coordinates). False for a null first.
     */
    bool MoveControlGroup(QPoint target, QWidget* first);
    /** Sets an icon on a button; the icon, null when it does not load (the button stays as it was). */
    QIcon SetButtonIcon(int id, int iconId, int width, int height);

    /** WM_DIALOG_BUSY: raise (true) or lower the busy count; any thread. */
    void ChangeBusyCount(bool raise);
    int GetBusyCount() const { return m_busy.load(); }
    bool IsBusy() const { return m_busy.load() > 0; }
    bool IsRunning() const { return m_running.load(); }
    bool IsModal() const { return m_modal; }
    bool IsInitialised() const { return m_initialised; }
    int GetIconId() const { return m_iconId; }
    /** How often the window was flashed (a close refused while busy). */
    int GetFlashCount() const { return m_flashCount.load(); }

    /** Queues a message for OnMessage on the GUI thread (any thread). */
    void PostMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
    /** Delivers a message as the window's message handling would, and returns its result (any thread). */
    std::intptr_t SendMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

    /** The object's life, for calls queued to it (Dispatcher::Post and InvokeOnGui skip them once it ended). */
    tessarin::ui::LifeToken GetLifeToken() const { return m_life.Token(); }

protected:
    /** Ends the object's life early: the most derived destructor whose members queued calls touch calls it. */
    void EndLife() { m_life.End(); }

    // IDialogHandler
    bool HandleInitDialog() override;
    void HandleCommand(int id, int code) override;
    std::intptr_t HandleNotify(const tessarin::ui::NotifyHeader& header) override;
    void HandleDropFiles(const std::vector<std::string>& paths, QPoint pos) override;
    void HandleMouse(tessarin::ui::MouseEvent event, Qt::MouseButtons buttons, QPoint pos) override;
    void HandleSize(int type, QSize size) override;
    void HandleSizing(QSize& proposed) override;
    void HandleActivate(bool active) override;
    void HandleCloseRequest() override;
    std::intptr_t HandleMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override;
    void HandleDestroyed() override;

private:
    tessarin::ui::DialogWindow* Build(QWidget* parent, const tessarin::ui::DialogTemplate& dialogTemplate, int iconId,
                                      bool modal);
    bool CloseOnGui(int result, bool closeOthers);

    QPointer<tessarin::ui::DialogWindow> m_window;
    QPointer<QWidget> m_parent;
    std::atomic<bool> m_running{false};
    int m_iconId = 0;
    std::atomic<bool> m_waitCursorOn{false};
    bool m_dropFilesPending = false;
    bool m_dropFilesAccepted = false;
    bool m_initialised = false;
    bool m_modal = true;
    std::atomic<int> m_busy{0};
    std::atomic<int> m_flashCount{0};
    std::mutex m_closeLock;
    /** Calls queued for this object are skipped once it has ended. */
    tessarin::ui::Lifetime m_life;
};

/** An error box ("Error", error icon, OK) owned by owner (may be null); any thread. */
int ShowErrorMessage(QWidget* owner, const std::string& text);

/** The buffer size FormatWin32Error callers use. */
inline constexpr std::size_t kErrorTextSize = 512;
/**
 * Writes "text\r\n" and the system's text for errno value code into buffer (size bytes, always terminated,
 * never overrun whatever the length of text). Without a system text for the code it writes
 * "text Error 0x%08X" and returns 0; otherwise 1.
 */
int FormatWin32Error(char* buffer, std::size_t size, const char* text, int code);
/** The same text as a string. */
std::string FormatWin32Error(const char* text, int code);
/** An error box with text and the system's text of errno. */
int ShowLastError(const char* text, QWidget* owner);
int ShowUtf8ConversionError(int code, QWidget* owner);

// Clipboard formats for CopyToClipboard: text is UTF-8 on this platform in both text formats.
inline constexpr unsigned CF_TEXT = 1;
inline constexpr unsigned CF_UNICODETEXT = 13;
/** "Rich Text Format" gives the RTF format; other names a private format of their own; 0 for an empty name. */
unsigned RegisterClipboardFormat(const char* name);
/**
 * Puts size bytes of data on the clipboard in format (text formats: UTF-8, a terminating zero counted in size
 * and dropped). 0 with no message for null data; 1 on success.
 */
int CopyToClipboard(QWidget* owner, const void* data, unsigned format, std::size_t size);

/** Sends WM_DIALOG_BUSY to the dialog of window (raise or lower); nothing when it has none. Any thread. */
void SendDialogBusy(QWidget* window, bool raise);
/** The top-level window of widget (GA_ROOT) and the last owner up its chain of owners (GA_ROOTOWNER). */
QWidget* GetRootWindow(QWidget* widget);
QWidget* GetRootOwner(QWidget* widget);
