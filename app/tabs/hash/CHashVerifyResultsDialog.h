// SPDX-License-Identifier: GPL-3.0-or-later
// "Hash Verifying Results": one row per verified entry of a hash-list file (file, algorithm, reference,
// computed value, outcome), the whole row green or red; sorting, find, copy and save come with the list.
#pragma once

#include "app/tabs/hash/HashListVerify.h"
#include "framework/ui/CDialogBase.h"
#include "framework/ui/CReportListView.h"

#include <memory>
#include <vector>

class CHashVerifyResultsList : public CReportListView
{
public:
    using CReportListView::CReportListView;
    static constexpr ColorRef kMatchColor = kResultSuccessColor;
    static constexpr ColorRef kMismatchColor = kResultFailureColor;
    /** The row's state travels in its item data, so the colour follows the row through sorting. */
    ColorRef GetItemBackColor(int row, int column) const override;
};

class CHashVerifyResultsDialog : public CDialogBase
{
public:
    explicit CHashVerifyResultsDialog(std::vector<HashVerifyResult> results) : m_results(std::move(results)) {}

    /** Shows the results modal over owner (any thread; a worker waits until the user closes it). */
    static int Show(QWidget* owner, std::vector<HashVerifyResult> results, int iconId);

    CHashVerifyResultsList* GetList() const { return m_list.get(); }

protected:
    bool OnInitDialog() override;
    bool OnClose() override;
    std::intptr_t OnNotify(int id, const tessarin::ui::NotifyHeader& header) override;
    void OnSize(int type, QSize size) override;

private:
    std::vector<HashVerifyResult> m_results;
    IReportListListener m_listener;
    std::unique_ptr<CHashVerifyResultsList> m_list;
};
