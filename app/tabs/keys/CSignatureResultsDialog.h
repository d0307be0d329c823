// SPDX-License-Identifier: GPL-3.0-or-later
// The outcome of a signature verification over several files: one row per file with "Success" or "Failure",
// the outcome cell green or red; sorting, find and the list's copy and save commands come with the list.
#pragma once

#include "app/tabs/keys/KeyJob.h"
#include "framework/ui/CDialogBase.h"
#include "framework/ui/CReportListView.h"
#include "platform/ui/ReportTableView.h"

#include <memory>
#include <string>
#include <vector>

class CSignatureResultsList : public CReportListView
{
public:
    using CReportListView::CReportListView;
    static constexpr ColorRef kSuccessColor = kResultSuccessColor;
    static constexpr ColorRef kFailureColor = kResultFailureColor;
    /** The outcome column follows the row's item data (so it survives sorting); the others alternate. */
    ColorRef GetItemBackColor(int row, int column) const override;
};

class CSignatureResultsDialog : public CDialogBase
{
public:
    CSignatureResultsDialog(std::string title, std::vector<SignatureResultEntry> entries)
        : m_title(std::move(title)), m_entries(std::move(entries))
    {}

    /** Shows the results modal over owner with the page's icon (any thread; a worker waits for it). */
    static int Show(QWidget* owner, const std::string& title, std::vector<SignatureResultEntry> entries, int iconId);

    CSignatureResultsList* GetList() const { return m_list.get(); }

protected:
    bool OnInitDialog() override;
    bool OnClose() override;
    std::intptr_t OnNotify(int id, const tessarin::ui::NotifyHeader& header) override;
    void OnSize(int type, QSize size) override;

private:
    std::string m_title;
    std::vector<SignatureResultEntry> m_entries;
    IReportListListener m_listener;
    std::unique_ptr<CSignatureResultsList> m_list;
};
