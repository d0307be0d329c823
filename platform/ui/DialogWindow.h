// SPDX-License-Identifier: GPL-3.0-or-later
// A window built from a dialog template: its controls kept by id, its events turned into handler calls.
#pragma once

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Dispatcher.h"
#include "platform/ui/IDialogHandler.h"

#include <QButtonGroup>
#include <QDialog>
#include <QPointer>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace tessarin::ui {

/**
 * Where the client area of a top-level window may lie on the screen it is on: the screen's work area (panels left
 * out) less the window's frame, or before the window manager framed it, less a title bar's height.
 */
QRect AvailableClientArea(const QWidget* window);

/** geometry unchanged when it fits area; else cut to area (but no smaller than minimum) and moved into it. */
QRect FitIntoArea(const QRect& geometry, const QRect& area, QSize minimum);

/**
 * A dialog window (top-level) or a page (child, style dialogstyle::Child) built from a template.
 * Controls are placed in pixels converted from dialog units with the dialog font's average character width and
 * height (x * width / 4, y * height / 8). Each control gets the object name "id_<id>" so tests can find it.
 * Lives on the GUI thread only.
 */
class DialogWindow : public QDialog
{
    Q_OBJECT

public:
    DialogWindow(const DialogTemplate& dialogTemplate, QWidget* parent, IDialogHandler* handler);
    ~DialogWindow() override;

    /** Creates the controls, sizes the window and calls the init handler; returns its result. */
    bool Initialise();

    QWidget* Control(int id) const;
    template <class T>
    T* ControlAs(int id) const
    {
        return qobject_cast<T*>(Control(id));
    }
    /** The id of a control of this window, or kStaticId. */
    int ControlId(const QWidget* control) const;
    /** Every control in template (creation) order. */
    const std::vector<QWidget*>& ControlsInOrder() const { return m_order; }
    bool StartsGroup(const QWidget* control) const;

    /** Creates one control as a template line would, after the window exists; returns it. */
    QWidget* CreateControl(const ControlTemplate& control);
    /** The same at a rectangle in pixels (the template's position is not used). */
    QWidget* CreateControlAt(const ControlTemplate& control, const QRect& pixels);

    /** Dialog units to pixels of this window's font. */
    QRect MapDialogRect(int x, int y, int cx, int cy) const;
    QSize BaseUnits() const { return QSize(m_baseX, m_baseY); }

    IDialogHandler* Handler() const { return m_handler; }
    /** Detaches the handler: no further event reaches it. */
    void Detach() { m_handler = nullptr; }

    bool IsChild() const { return m_child; }
    void SetAcceptFiles(bool accept);
    bool AcceptsFiles() const { return m_acceptFiles; }
    /** Hands dropped files to the handler (pos in window coordinates). */
    void DeliverDrop(const std::vector<std::string>& paths, QPoint pos);

    /** Runs the window's modal loop; returns the result given to EndDialog. */
    int RunModal();
    /** Marks the window as one that RunModal will run (set before Initialise). */
    void SetModalRun() { m_modalRun = true; }
    bool InModalLoop() const { return m_inModalLoop; }
    /** Ends the window: a modal loop returns result, a modeless window is hidden and deleted later. */
    void EndDialog(int result);

    /** Calls the handler's message handler now (GUI thread) and returns its result (1 when detached). */
    std::intptr_t SendMessageToHandler(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
    /** Queues the message for the handler; safe from any thread. */
    void PostMessageToHandler(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

    /** The DialogWindow that widget belongs to (itself or its nearest ancestor), or null. */
    static DialogWindow* Of(QWidget* widget);

    /** Notifies the handler (used by the controls; GUI thread). */
    std::intptr_t Notify(const NotifyHeader& header);
    void Command(int id, int code);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void accept() override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void ConnectControl(QWidget* widget, const ControlTemplate& control);
    void ComputeBaseUnits();
    /** Gives the template's edits and combo boxes the names of their labels, for screen readers. */
    void NameControlsAfterLabels();

    const DialogTemplate& m_template;
    IDialogHandler* m_handler;
    bool m_child;
    bool m_initialised = false;
    bool m_ending = false;
    bool m_inModalLoop = false;
    Lifetime m_life; // messages posted to the handler are dropped with the window
    bool m_modalRun = false;
    bool m_acceptFiles = false;
    int m_baseX = 6;
    int m_baseY = 13;
    std::unordered_map<int, QWidget*> m_byId;
    std::unordered_map<const QWidget*, int> m_idOf;
    std::vector<QWidget*> m_order;
    std::vector<const QWidget*> m_groupStarts;
    QWidget* m_pendingBuddyLabel = nullptr;
    QButtonGroup* m_radioGroup = nullptr;
};

} // namespace tessarin::ui
