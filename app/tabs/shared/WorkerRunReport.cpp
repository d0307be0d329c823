// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tabs/shared/WorkerRunReport.h"

#include "app/tabs/shared/TabHelpers.h"
#include "framework/ui/CWorkingPage.h"
#include "platform/ui/Messages.h"

// Connects a run to its page through the worker: status, progress, message boxes and the cancel
// event are all passed to or taken from m_worker. The run's message kinds are turned into box
// kinds on the way out and the pressed button into a bool on the way back, and a failure to show
// files comes back through the same message path.
MessageBoxKind RunMessageBoxKind(RunMessage kind)
{
    switch (kind) {
    case RunMessage::Error:
        return MessageKindError;
    case RunMessage::Information:
        return MessageKindInformation;
    case RunMessage::Question:
        return MessageKindQuestion;
    case RunMessage::InformationQuestion:
        return MessageKindInformationYesNo;
    }
    // Reached only by a value outside the enumerators, which is shown as an error.
    return MessageKindError;
}

bool RunMessageAnswer(RunMessage kind, int button)
{
    const bool question = kind == RunMessage::Question || kind == RunMessage::InformationQuestion;
    // Kinds that ask nothing give true whatever button is reported; for a question, anything but
    // Yes counts as no.
    return !question || button == tessarin::ui::IDYES;
}

void CWorkerReportCore::SetStatus(const std::string& text)
{
    m_worker.SetStatusText(text);
}

void CWorkerReportCore::SetProgress(int percentage)
{
    m_worker.SetProgress(percentage);
}

bool CWorkerReportCore::ShowMessage(const std::string& text, RunMessage kind)
{
    return RunMessageAnswer(kind, m_worker.ShowMessage(text, RunMessageBoxKind(kind)));
}

void CWorkerReportCore::ShowFilesInFolder(const std::string& folder, const std::vector<std::string>& files)
{
    // Without a file manager nothing would show: the reason is told as any failure is.
    const std::string failure = OpenFolderAndSelectFiles(folder, files);
    if (!failure.empty())
        ShowMessage(failure, RunMessage::Error);
}

const tessarin::sys::Event& CWorkerReportCore::CancelEvent() const
{
    return m_worker.CancelEvent();
}
