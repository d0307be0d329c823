// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sys/Thread.h"

#include "platform/sys/CrashHook.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

namespace tessarin::sys {
namespace {

std::mutex g_lock;
std::condition_variable g_ended; // a thread or an uncut step ended, or a step began
int g_running = 0;
std::map<std::uint64_t, std::string> g_steps;
std::uint64_t g_nextStep = 0;

/** Says on stderr, once per step, which steps the end waits for. Called and returns with lock held. */
void TellSteps(std::unique_lock<std::mutex>& lock, std::set<std::uint64_t>& told)
{
    std::vector<std::string> news;
    for (const auto& [id, what] : g_steps)
        if (told.insert(id).second)
            news.push_back(what);
    if (news.empty())
        return;
    // Not under the lock: a stderr that blocks must not keep a step from ending.
    lock.unlock();
    for (const std::string& what : news)
        std::fprintf(stderr, "tessarin: finishing %s before ending\n", what.c_str());
    std::fflush(stderr);
    lock.lock();
}

// An exit() while a step is under way (the toolkit's, when the display goes) lets it finish first.
void WaitForStepsAtExit()
{
    std::unique_lock lock(g_lock);
    std::set<std::uint64_t> told;
    while (!g_steps.empty()) {
        TellSteps(lock, told);
        if (!g_steps.empty())
            g_ended.wait(lock);
    }
}

} // namespace

bool StartThread(std::function<void()> fn)
{
    {
        std::lock_guard lock(g_lock);
        ++g_running;
    }
    try {
        std::thread([fn = std::move(fn)]() mutable {
            {
                const ThreadSignalStack stack;
                fn();
                // The body's captures go while the stack is still in place.
                fn = nullptr;
            }
            std::lock_guard lock(g_lock);
            --g_running;
            g_ended.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        std::lock_guard lock(g_lock);
        --g_running;
        g_ended.notify_all();
        return false;
    }
    return true;
}

std::thread StartJoinableThread(std::function<void()> fn)
{
    return std::thread([fn = std::move(fn)]() mutable {
        const ThreadSignalStack stack;
        fn();
        fn = nullptr;
    });
}

UncutStep::UncutStep(std::string what)
{
    // Registered at the first step, so that its wait comes before the teardown of what the step may still use.
    static const bool waitsAtExit = std::atexit(WaitForStepsAtExit) == 0;
    (void)waitsAtExit;
    std::lock_guard lock(g_lock);
    m_id = g_nextStep++;
    g_steps.emplace(m_id, std::move(what));
    g_ended.notify_all();
}

UncutStep::~UncutStep()
{
    std::lock_guard lock(g_lock);
    g_steps.erase(m_id);
    g_ended.notify_all();
}

bool WaitForThreads(int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock lock(g_lock);
    std::set<std::uint64_t> told;
    while (g_running != 0) {
        TellSteps(lock, told);
        if (!g_steps.empty())
            g_ended.wait(lock);
        else if (g_ended.wait_until(lock, deadline) == std::cv_status::timeout && g_steps.empty())
            return g_running == 0;
    }
    return true;
}

bool ThreadsRunning()
{
    std::lock_guard lock(g_lock);
    return g_running != 0;
}

} // namespace tessarin::sys
