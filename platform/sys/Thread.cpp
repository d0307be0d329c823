// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sys/Thread.h"

#include "platform/sys/CrashHook.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace tessarin::sys {
namespace {

std::mutex g_lock;
std::condition_variable g_ended;
int g_running = 0;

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

bool WaitForThreads(int timeoutMs)
{
    std::unique_lock lock(g_lock);
    return g_ended.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return g_running == 0; });
}

} // namespace tessarin::sys
