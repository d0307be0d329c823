// SPDX-License-Identifier: GPL-3.0-or-later
// A worker's status and progress, passed on to its page at most about 20 times a second, so that a run over
// many small files keeps the window responsive.
#pragma once

#include <chrono>
#include <string>
#include <utility>

/** Report: anything with SetStatus(const std::string&) and SetProgress(int). */
template <class Report>
class CThrottledReport
{
public:
    explicit CThrottledReport(Report& report) : m_report(report) {}

    /** final: passed on at once, with whatever is still held back. */
    void Status(std::string text, bool final = false)
    {
        m_status = std::move(text);
        m_statusPending = true;
        Send(final);
    }

    void Progress(int percentage, bool final = false)
    {
        if (percentage != m_progress) {
            m_progress = percentage;
            m_progressPending = true;
        }
        Send(final);
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kInterval = std::chrono::milliseconds(50);

    // Each kind keeps its own pace, so that a status right after a progress step is not held back.
    void Send(bool force)
    {
        const Clock::time_point now = Clock::now();
        if (m_progressPending && (force || now - m_lastProgress >= kInterval)) {
            m_lastProgress = now;
            m_progressPending = false;
            m_report.SetProgress(m_progress);
        }
        if (m_statusPending && (force || now - m_lastStatus >= kInterval)) {
            m_lastStatus = now;
            m_statusPending = false;
            m_report.SetStatus(m_status);
        }
    }

    Report& m_report;
    Clock::time_point m_lastStatus{};
    Clock::time_point m_lastProgress{};
    std::string m_status;
    int m_progress = -1;
    bool m_statusPending = false;
    bool m_progressPending = false;
};
