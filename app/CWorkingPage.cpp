// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CWorkingPage.h"

#include "platform/ui/Dispatcher.h"

#include <cstdio>
#include <exception>

using tessarin::ui::Dispatcher;

// Runs one background body at a time for a page and puts the page's state back afterwards.
// StartWorker sets the busy state and spawns the thread, the thread posts FinishWorker through the
// Dispatcher, and the destructor cancels and joins.
CWorkingPage::~CWorkingPage()
{
    m_cancel.Set();
    if (m_thread.joinable())
        m_thread.join();
}

void CWorkingPage::OnPageDropFiles(const std::vector<std::string>&, QPoint) {}

void CWorkingPage::RequestCancel()
{
    m_cancel.Set();
    if (m_host)
        m_host->SetStatusText("Canceling operation please wait...");
}

bool CWorkingPage::StartWorker(std::function<void()> body)
{
    // The flag drops only in FinishWorker, so a body that has returned still counts as running
    // until its posted call is handled.
    if (m_workerRunning)
        return false;
    if (m_thread.joinable())
        m_thread.join(); // the previous worker has finished; only its thread object is left
    m_cancel.Reset();
    SetCommandsEnabled(false);
    ChangeBusyCount(true);
    m_workerRunning = true;
    try {
        std::weak_ptr<int> alive = m_alive;
        m_thread = std::thread([this, alive, body = std::move(body)] {
            try {
                body();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "tessarin: a worker failed: %s\n", e.what());
            } catch (...) {
                std::fprintf(stderr, "tessarin: a worker failed\n");
            }
            // The destructor joins this thread, but the posted call may run after it: it checks the page.
            Dispatcher::Post([this, alive] {
                if (alive.lock())
                    FinishWorker();
            });
        });
    } catch (const std::system_error&) {
        // std::thread throws when no thread can be started; no worker will post the clean-up then,
        // so it is done here.
        FinishWorker();
        return false;
    }
    return true;
}

void CWorkingPage::FinishWorker()
{
    m_workerRunning = false;
    SetCommandsEnabled(true);
    ChangeBusyCount(false);
}
