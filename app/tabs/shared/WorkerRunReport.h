// SPDX-License-Identifier: GPL-3.0-or-later
// IRunReport answered by a page's worker: status, progress and boxes go to the page on the GUI thread, and
// are dropped once the page has ended.
#pragma once

#include "app/tabs/shared/RunReport.h"

class CWorker;

class CWorkerRunReport : public IRunReport
{
public:
    explicit CWorkerRunReport(const CWorker& worker) : m_worker(worker) {}

    void SetStatus(const std::string& text) override;
    void SetProgress(int percentage) override;
    bool ShowMessage(const std::string& text, RunMessage kind) override;
    void ShowFilesInFolder(const std::string& folder, const std::vector<std::string>& files) override;
    const tessarin::sys::Event& CancelEvent() const override;

protected:
    const CWorker& Worker() const { return m_worker; }

private:
    const CWorker& m_worker;
};
