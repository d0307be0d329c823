// SPDX-License-Identifier: GPL-3.0-or-later
// The "Hash / Sum / CRC" page: every hash, checksum and CRC row in a check list, an optional HMAC key, the
// parameters of the "CRC Custom" row, and the Generate and Verify commands, which run in the background.
#pragma once

#include "app/ITabHost.h"
#include "app/tabs/hash/HashGenerateJob.h"
#include "app/tabs/hash/HashListVerify.h"
#include "app/tabs/hash/HashValues.h"
#include "framework/ui/CComboBoxControl.h"
#include "framework/ui/CHistoryComboBox.h"
#include "framework/ui/CReportListView.h"
#include "framework/ui/CWorkingPage.h"
#include "hashing/CrcCatalogue.h"
#include "hashing/HashAlgorithmTable.h"

#include <QPointer>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

/** The hash list: the "Results" cell of a compared row is green (match) or red (mismatch). */
class CHashResultsList : public CReportListView
{
public:
    using CReportListView::CReportListView;
    ColorRef GetItemBackColor(int row, int column) const override;
};

class CHashTab : public CWorkingPage, public IComboListener, public IReportListListener
{
public:
    explicit CHashTab(ITabHost* host);
    ~CHashTab() override;

    /** List inputs cannot go to the list; inputs without a file cannot go to files. */
    void OnInputTypeChanged(InputType type) override;
    /** A drop on the page, handed to OnDropFiles with the control under pos. */
    void OnPageDropFiles(const std::vector<std::string>& paths, QPoint pos) override;
    /** A file dropped on one of the two list-file combos, or on the value to verify (which reads it). */
    void OnDropFiles(QWidget* target, const std::vector<std::string>& paths);

    /**
     * Reads the four "CRC Custom" numbers and the two flags into out (named "CRC Custom"); each valid field also
     * goes into the options at once, each invalid one is left as it was there and its error text is appended to
     * errors (the boxes a run shows). True only when all four numbers are valid. GUI thread.
     */
    bool ReadCrcCustom(CrcParameters& out, std::vector<std::string>& errors);
    /** The row's "Name" cell becomes "CRC Custom" and the suffix of d ("CRC Custom" alone for null). */
    void UpdateCrcCustomRowName(const CrcParameters* d, int row);
    /** The row of the "CRC Custom" entry (id 151), or -1. */
    int FindCrcCustomRow() const;
    /** Checks the row of that entry id; false when no row has it. */
    bool CheckRowById(std::uint32_t id);
    /** The row of that entry id, or -1. */
    int FindRowById(std::uint32_t id) const;

    /** 0 list, 1 files beside the inputs, 2 one hash-list file (from the checked radio). */
    int GetOutputMode() const;
    void SetOutputMode(int mode);
    /** 0 single value, 1 hash-list file. */
    int GetVerifyMode() const;
    void SetVerifyMode(int mode);

    CHashResultsList* GetResultsList() const { return m_list.get(); }
    CHistoryComboBox* OutputHistory() const { return m_outputHistory.get(); }
    CHistoryComboBox* VerifyHistory() const { return m_verifyHistory.get(); }

    // IComboListener
    void OnSelectionChanged(QComboBox* combo, int index, std::intptr_t itemData) override;
    void OnEditTextChanged(QComboBox* combo, const std::string& text) override;
    // IReportListListener
    void OnMenuCommand(CReportListView* list, int commandId) override;

protected:
    bool OnInitDialog() override;
    bool OnClose() override;
    void OnCommand(int id, int code) override;
    std::intptr_t OnNotify(int id, const tessarin::ui::NotifyHeader& header) override;
    void OnSize(int type, QSize size) override;
    void SetCommandsEnabled(bool enabled) override;

private:
    struct Run;
    class Report;

    /** Generate (IDC_HASH_GENERATE) or Verify (IDC_HASH_VERIFY). */
    void StartCommand(int commandId);
    /** The GUI-thread part of Generate, or of Verify of a single value (compare). */
    void PrepareGenerate(Run& run, bool compare);
    /** The GUI-thread part of Verify with a hash-list file. */
    void PrepareVerifyList(Run& run);
    /** The worker's body: it touches the page only through worker.OnGui and worker.Post. */
    void RunWorker(CWorker& worker, Run& run);
    /** Generate: every checked row over every input item, to the chosen output. */
    void GenerateHashes(Run& run, Report& report);
    /** Verify of a single typed value: the Generate run comparing, then its answer. */
    void VerifySingleHash(Run& run, Report& report);
    /** Verify of a hash-list file, then its results window. */
    void VerifyHashListFile(CWorker& worker, Run& run, Report& report);
    /** Empties every "Results" cell and state (GUI thread). */
    void ResetResults();
    void OnFileComboChanged(QComboBox* combo);
    void BrowseOutputFile();
    void BrowseVerifyFile();
    void ShowCrcCustom(const CrcParameters& d);
    /** The entry of a row (its item data), or null. */
    const HashAlgorithmEntry* RowEntry(int row) const;
    void Layout();

    std::unique_ptr<CHashResultsList> m_list;
    std::unique_ptr<CComboBoxControl> m_keyForm;
    std::unique_ptr<CComboBoxControl> m_caseCombo;
    std::unique_ptr<CComboBoxControl> m_outputCombo;
    std::unique_ptr<CComboBoxControl> m_verifyCombo;
    std::unique_ptr<CHistoryComboBox> m_outputHistory;
    std::unique_ptr<CHistoryComboBox> m_verifyHistory;
    int m_copySelectedId = 0;
    int m_copyAllId = 0;
    int m_scrollBarWidth = 16;
    /** Shared with the runs, which may outlive the page. */
    std::shared_ptr<CCrcCatalogCache> m_catalog;
    /** The page's size and its controls' places as the template made them; the layout starts from them. */
    QSize m_initialSize;
    std::vector<std::pair<QPointer<QWidget>, QRect>> m_initialGeometry;
};
