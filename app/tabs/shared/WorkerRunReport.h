// SPDX-License-Identifier: GPL-3.0-or-later
// IRunReport answered by a page's worker: status, progress and boxes go to the page on the GUI thread, and
// are dropped once the page has ended. A page whose report adds calls of its own derives from
// CWorkerRunReportOf<its interface> and writes only those.
#pragma once

#include "app/tabs/shared/RunReport.h"

#include <vector>

class CWorker;
enum MessageBoxKind : int;

/** The page's message box kind for a run's message; a box's answer is true unless a question got "No". */
MessageBoxKind RunMessageBoxKind(RunMessage kind);
bool RunMessageAnswer(RunMessage kind, int button);

/** The common part, answered through the worker. */
class CWorkerReportCore
{
public:
    explicit CWorkerReportCore(const CWorker& worker) : m_worker(worker) {}

    void SetStatus(const std::string& text);
    void SetProgress(int percentage);
    bool ShowMessage(const std::string& text, RunMessage kind);
    void ShowFilesInFolder(const std::string& folder, const std::vector<std::string>& files);
    const tessarin::sys::Event& CancelEvent() const;
    const CWorker& Worker() const { return m_worker; }

private:
    const CWorker& m_worker;
};

template <class Interface = IRunReport>
class CWorkerRunReportOf : public Interface
{
public:
    explicit CWorkerRunReportOf(const CWorker& worker) : m_core(worker) {}

    void SetStatus(const std::string& text) override { m_core.SetStatus(text); }
    void SetProgress(int percentage) override { m_core.SetProgress(percentage); }
    bool ShowMessage(const std::string& text, RunMessage kind) override { return m_core.ShowMessage(text, kind); }
    void ShowFilesInFolder(const std::string& folder, const std::vector<std::string>& files) override
    {
        m_core.ShowFilesInFolder(folder, files);
    }
    const tessarin::sys::Event& CancelEvent() const override { return m_core.CancelEvent(); }

protected:
    const CWorker& Worker() const { return m_core.Worker(); }

private:
    CWorkerReportCore m_core;
};

using CWorkerRunReport = CWorkerRunReportOf<IRunReport>;
