// SPDX-License-Identifier: GPL-3.0-or-later
// The base of the working pages: one background worker at a time with its cancel event and its outcome, and a
// page that may end at any moment without waiting for it.
#pragma once

#include "framework/InputType.h"
#include "framework/ui/CDialogBase.h"
#include "framework/ui/IWorkingPageHost.h"
#include "platform/sys/Event.h"
#include "platform/ui/Dispatcher.h"

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

class CWorkingPage;
/** The program's page services, derived from IWorkingPageHost; this layer only passes the pointer on (GetHost). */
class ITabHost;

/** How a worker's run ended; None before the first run. */
enum class WorkerOutcome
{
    None,
    Finished,
    Cancelled,
    Failed,
};

/**
 * The worker's side of one run, handed to the body. It stays valid for the whole body, also when the page has
 * gone: the body reaches the page, its controls and its lists only inside OnGui and Post, which run on the GUI
 * thread and are skipped once the page has ended. Everything else the body needs it captures by value when the
 * command starts (the input source, a copy of the options, the page's fields).
 */
class CWorker
{
public:
    bool IsCancelRequested() const;
    /** The run's cancel event, for searches and engines that poll it. */
    const tessarin::sys::Event& CancelEvent() const;
    /** False once the page has ended (then every call below does nothing and returns its fallback). */
    bool IsPageAlive() const;

    /** Runs fn on the GUI thread while the worker waits; false (fn not run) when the page has ended. */
    bool OnGui(std::function<void()> fn) const;
    /** As OnGui, with fn's result, or fallback when it did not run. */
    template <class F, class R = std::invoke_result_t<F>>
    R OnGui(F&& fn, R fallback) const
    {
        return tessarin::ui::Dispatcher::Invoke(PageLife(), std::forward<F>(fn), std::move(fallback));
    }
    /** Queues fn for the GUI thread without waiting (cell updates, a button); skipped when the page has ended. */
    void Post(std::function<void()> fn) const;

    /**
     * The host's status text and progress (queued). However fast they come, at most one status update waits
     * for the GUI thread, and it shows the latest text.
     */
    void SetStatusText(const std::string& text) const;
    void SetProgress(int percentage) const;
    /** A message box of the page, shown on the GUI thread while the worker waits; IDCANCEL when the page has gone. */
    int ShowMessage(const std::string& text, MessageBoxKind kind) const;
    /**
     * Ends the run as failed: shows text in an error box first (none when empty, for a failure the body has
     * already shown). The body returns after it.
     */
    void Fail(const std::string& text = std::string()) const;

private:
    friend class CWorkingPage;
    struct Run;
    explicit CWorker(std::shared_ptr<Run> run) : m_run(std::move(run)) {}
    tessarin::ui::LifeToken PageLife() const;

    std::shared_ptr<Run> m_run;
};

/**
 * How a page runs a command in the background:
 * 1. On the GUI thread, the command handler reads what the work needs (GetHost()->CreateInputSource(), a copy of
 *    the options, the page's own fields) and hands it to StartWorker inside the body's captures.
 * 2. StartWorker makes a new cancel event, disables the commands (SetCommandsEnabled(false)), raises the busy
 *    count and runs the body on a thread of its own with a CWorker.
 * 3. The run ends Finished, Cancelled (the cancel event was set) or Failed (CWorker::Fail, or an exception out of
 *    the body, which is shown in an error box). Then, on the GUI thread, the commands are enabled again, the busy
 *    count is lowered and OnWorkerEnded tells the page.
 * The Cancel button calls RequestCancel. A page that ends while its worker runs sets the cancel event and does not
 * wait: the worker finishes on its own and touches nothing of the page.
 */
class CWorkingPage : public CDialogBase
{
public:
    /** host: the window that shows the page; it outlives the page. */
    explicit CWorkingPage(IWorkingPageHost* host);
    /** Cancels a running worker; never waits for it. */
    ~CWorkingPage() override;

    /** The main window's input type changed (every change, the first one included). */
    virtual void OnInputTypeChanged(InputType type) = 0;
    /** Files dropped onto this page's area; pages without drop handling ignore them. */
    virtual void OnPageDropFiles(const std::vector<std::string>& paths, QPoint pos);

    /** GUI thread, as the rest of the page's side. */
    bool IsWorkerRunning() const { return m_workerRunning; }
    /** The Cancel button: sets the cancel event and says so in the status bar. */
    void RequestCancel();
    bool IsCancelRequested() const;
    /** The cancel event of the current (or last) run. */
    const tessarin::sys::Event& CancelEvent() const;
    WorkerOutcome GetLastOutcome() const { return m_lastOutcome; }

protected:
    /** The host as the program's page services (ITabHost), or as another interface its owner implements. */
    template <class Host = ITabHost>
    Host* GetHost() const
    {
        return static_cast<Host*>(m_host);
    }
    using WorkerBody = std::function<void(CWorker& worker)>;
    /** Starts body as the page's worker; false (nothing started) while one runs or when no thread can be made. */
    bool StartWorker(WorkerBody body);
    /** Enables the command buttons and disables Cancel (true), or the reverse (false). */
    virtual void SetCommandsEnabled(bool enabled) = 0;
    /** The run has ended and the commands are enabled again. */
    virtual void OnWorkerEnded(WorkerOutcome outcome);

private:
    void FinishWorker(WorkerOutcome outcome);

    IWorkingPageHost* m_host;
    std::shared_ptr<CWorker::Run> m_run;
    bool m_workerRunning = false;
    WorkerOutcome m_lastOutcome = WorkerOutcome::None;
};
