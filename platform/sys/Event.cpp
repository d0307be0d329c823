// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sys/Event.h"

#include <chrono>

namespace tessarin::sys {

// Pairs a flag with a condition variable: Set raises the flag under the mutex and wakes waiters,
// and Wait sleeps until the flag is up.
Event::Event(bool manualReset, bool initiallySet) : m_manualReset(manualReset), m_set(initiallySet) {}

void Event::Set()
{
    {
        std::lock_guard lock(m_mutex);
        m_set = true;
    }
    if (m_manualReset)
        m_changed.notify_all();
    else
        m_changed.notify_one();
}

void Event::Reset()
{
    std::lock_guard lock(m_mutex);
    m_set = false;
}

bool Event::Wait(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    if (timeoutMs < 0)
        m_changed.wait(lock, [this] { return m_set; });
    else if (!m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_set; }))
        return false;
    // Still under the lock, so one Set lets a single waiter through; repeated Sets before a Wait
    // count once.
    if (!m_manualReset)
        m_set = false;
    return true;
}

bool Event::IsSet() const
{
    std::lock_guard lock(m_mutex);
    return m_set;
}

} // namespace tessarin::sys
