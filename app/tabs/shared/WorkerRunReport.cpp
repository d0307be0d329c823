// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tabs/shared/WorkerRunReport.h"

#include "app/tabs/shared/TabHelpers.h"
#include "framework/ui/CWorkingPage.h"
#include "platform/ui/Messages.h"

void CWorkerRunReport::SetStatus(const std::string& text)
{
    m_worker.SetStatusText(text);
}

void CWorkerRunReport::SetProgress(int percentage)
{
    m_worker.SetProgress(percentage);
}

bool CWorkerRunReport::ShowMessage(const std::string& text, RunMessage kind)
{
    switch (kind) {
    case RunMessage::Error:
        m_worker.ShowMessage(text, MessageKindError);
        return true;
    case RunMessage::Information:
        m_worker.ShowMessage(text, MessageKindInformation);
        return true;
    case RunMessage::Question:
        return m_worker.ShowMessage(text, MessageKindQuestion) == tessarin::ui::IDYES;
    case RunMessage::InformationQuestion:
        return m_worker.ShowMessage(text, MessageKindInformationYesNo) == tessarin::ui::IDYES;
    }
    return false;
}

void CWorkerRunReport::ShowFilesInFolder(const std::string& folder, const std::vector<std::string>& files)
{
    OpenFolderAndSelectFiles(folder, files);
}

const tessarin::sys::Event& CWorkerRunReport::CancelEvent() const
{
    return m_worker.CancelEvent();
}
