// SPDX-License-Identifier: GPL-3.0-or-later
// Events for workers: manual-reset (a page's cancel flag) and auto-reset (a lock that wakes one waiter).
#pragma once

#include <condition_variable>
#include <mutex>

namespace tessarin::sys {

class Event
{
public:
    /** manualReset: a set event stays set until Reset; otherwise one successful Wait resets it. */
    explicit Event(bool manualReset = true, bool initiallySet = false);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    /**
     * Waits until the event is set, at most timeoutMs milliseconds (negative: no limit; 0: only polls).
     * True when it was set; an auto-reset event is then reset. Thread-safe.
     */
    bool Wait(int timeoutMs = -1);
    /** Polls without consuming, also for an auto-reset event. */
    bool IsSet() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_manualReset;
    bool m_set;
};

} // namespace tessarin::sys
