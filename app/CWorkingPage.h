// SPDX-License-Identifier: GPL-3.0-or-later
// The base of the working pages (Hash, Cipher, RSA, Elliptic, Base64): the host, the cancel event and one
// background worker at a time, with the busy count and the command buttons kept right on every exit.
#pragma once

#include "app/ITabHost.h"
#include "framework/ui/CDialogBase.h"
#include "platform/sys/Event.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

/**
 * How a page runs a command in the background:
 * 1. On the GUI thread, the command handler reads what the work needs (ITabHost::CreateInputSource, a copy of
 *    the options, the page's own fields) and hands it to StartWorker inside the body's captures.
 * 2. StartWorker resets the cancel event, disables the commands (SetCommandsEnabled(false)), raises the busy
 *    count and runs the body on its own thread. The body touches no widget and no history: it reports through
 *    ITabHost::SetStatusText / SetProgress and the page's message boxes, and polls IsCancelRequested() before
 *    each item of work.
 * 3. Whatever way the body ends (exceptions included), the commands are enabled again and the busy count is
 *    lowered on the GUI thread.
 * The Cancel button calls RequestCancel.
 */
class CWorkingPage : public CDialogBase
{
public:
    explicit CWorkingPage(ITabHost* host) : m_host(host) {}
    /** Cancels and waits for a running worker. */
    ~CWorkingPage() override;

    /** The main window's input type changed (every change, the first one included). */
    virtual void OnInputTypeChanged(InputType type) = 0;
    /** Files dropped onto this page's area; pages without drop handling ignore them. */
    virtual void OnPageDropFiles(const std::vector<std::string>& paths, QPoint pos);

    bool IsWorkerRunning() const { return m_workerRunning; }
    /** The Cancel button: sets the cancel event and says so in the status bar. */
    void RequestCancel();
    bool IsCancelRequested() const { return m_cancel.IsSet(); }
    /** The page's cancel event, for searches that poll it. */
    const tessarin::sys::Event& CancelEvent() const { return m_cancel; }

protected:
    ITabHost* GetHost() const { return m_host; }
    /** GUI thread. Starts body as the page's worker; false (nothing started) while one runs. */
    bool StartWorker(std::function<void()> body);
    /** Enables the command buttons and disables Cancel (true), or the reverse (false). GUI thread. */
    virtual void SetCommandsEnabled(bool enabled) = 0;

private:
    void FinishWorker();

    ITabHost* m_host;
    tessarin::sys::Event m_cancel{true, false};
    std::thread m_thread;
    bool m_workerRunning = false; // GUI thread only
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
