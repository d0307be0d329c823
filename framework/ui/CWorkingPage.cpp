// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/ui/CWorkingPage.h"

#include "platform/sys/Thread.h"

#include <atomic>
#include <exception>
#include <mutex>

using tessarin::ui::Dispatcher;

/** One run, shared by the page and its worker; the worker may keep it after the page has gone. */
struct CWorker::Run
{
    tessarin::sys::Event cancel{true, false};
    tessarin::ui::LifeToken page;
    // Used only on the GUI thread, inside calls guarded by page.
    CWorkingPage* owner = nullptr;
    IWorkingPageHost* host = nullptr;
    std::atomic<bool> failed{false};
    std::atomic<int> lastProgress{-1};
    // The latest status waits here; at most one update is queued, and it shows whatever is latest when it runs.
    std::mutex statusLock;
    std::string status;
    bool statusQueued = false;
};

bool CWorker::IsCancelRequested() const
{
    return m_run->cancel.IsSet();
}

const tessarin::sys::Event& CWorker::CancelEvent() const
{
    return m_run->cancel;
}

bool CWorker::IsPageAlive() const
{
    return m_run->page.IsAlive();
}

tessarin::ui::LifeToken CWorker::PageLife() const
{
    return m_run->page;
}

bool CWorker::OnGui(std::function<void()> fn) const
{
    return Dispatcher::InvokeOnGui(m_run->page, std::move(fn));
}

void CWorker::Post(std::function<void()> fn) const
{
    Dispatcher::Post(m_run->page, std::move(fn));
}

void CWorker::SetStatusText(const std::string& text) const
{
    {
        std::lock_guard<std::mutex> hold(m_run->statusLock);
        m_run->status = text;
        if (m_run->statusQueued)
            return;
        m_run->statusQueued = true;
    }
    Post([run = m_run] {
        std::string latest;
        {
            std::lock_guard<std::mutex> hold(run->statusLock);
            latest.swap(run->status);
            run->statusQueued = false;
        }
        if (run->host)
            run->host->SetStatusText(latest);
    });
}

void CWorker::SetProgress(int percentage) const
{
    // Engines report per chunk; only a change is worth an event.
    if (m_run->lastProgress.exchange(percentage) == percentage)
        return;
    Post([run = m_run, percentage] {
        if (run->host)
            run->host->SetProgress(percentage);
    });
}

int CWorker::ShowMessage(const std::string& text, MessageBoxKind kind) const
{
    return OnGui([&] { return m_run->owner->ShowMessage(text, kind); }, int(tessarin::ui::IDCANCEL));
}

void CWorker::Fail(const std::string& text) const
{
    m_run->failed = true;
    if (!text.empty())
        ShowMessage(text, MessageKindError);
}

CWorkingPage::CWorkingPage(IWorkingPageHost* host) : m_host(host), m_run(std::make_shared<CWorker::Run>()) {}

CWorkingPage::~CWorkingPage()
{
    // From here on no call queued by the worker reaches this page; the worker sees the cancel and ends by itself.
    EndLife();
    m_run->cancel.Set();
}

void CWorkingPage::OnPageDropFiles(const std::vector<std::string>&, QPoint) {}

void CWorkingPage::OnWorkerEnded(WorkerOutcome) {}

void CWorkingPage::RequestCancel()
{
    m_run->cancel.Set();
    if (m_host)
        m_host->SetStatusText("Canceling operation please wait...");
}

bool CWorkingPage::IsCancelRequested() const
{
    return m_run->cancel.IsSet();
}

const tessarin::sys::Event& CWorkingPage::CancelEvent() const
{
    return m_run->cancel;
}

namespace {

std::string UnexpectedErrorText(const char* what)
{
    std::string text = "The operation stopped on an unexpected error";
    if (what && *what)
        text += std::string(":\r\n") + what;
    return text;
}

} // namespace

bool CWorkingPage::StartWorker(WorkerBody body)
{
    if (m_workerRunning)
        return false;
    // A new run: a worker of an earlier run that still winds down keeps its own state.
    auto run = std::make_shared<CWorker::Run>();
    run->page = GetLifeToken();
    run->owner = this;
    run->host = m_host;
    m_run = run;
    SetCommandsEnabled(false);
    ChangeBusyCount(true);
    m_workerRunning = true;
    const bool started = tessarin::sys::StartThread([run, body = std::move(body)] {
        CWorker worker(run);
        try {
            body(worker);
        } catch (const std::exception& e) {
            worker.Fail(UnexpectedErrorText(e.what()));
        } catch (...) {
            worker.Fail(UnexpectedErrorText(nullptr));
        }
        const WorkerOutcome outcome = run->failed           ? WorkerOutcome::Failed
                                      : run->cancel.IsSet() ? WorkerOutcome::Cancelled
                                                            : WorkerOutcome::Finished;
        Dispatcher::Post(run->page, [run, outcome] { run->owner->FinishWorker(outcome); });
    });
    if (!started) {
        FinishWorker(WorkerOutcome::Failed);
        return false;
    }
    return true;
}

void CWorkingPage::FinishWorker(WorkerOutcome outcome)
{
    m_workerRunning = false;
    m_lastOutcome = outcome;
    SetCommandsEnabled(true);
    ChangeBusyCount(false);
    OnWorkerEnded(outcome);
}
