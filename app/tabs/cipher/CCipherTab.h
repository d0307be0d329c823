// SPDX-License-Identifier: GPL-3.0-or-later
// The "Cipher" page: one key and IV, a mode and a padding, the checked ciphers of the list, and the output as
// hex text in the list or as files; the work runs in the background (CipherJob).
#pragma once

#include "app/ITabHost.h"
#include "app/tabs/cipher/CipherJob.h"
#include "framework/ui/CComboBoxControl.h"
#include "framework/ui/CHistoryComboBox.h"
#include "framework/ui/CReportListView.h"
#include "framework/ui/CWorkingPage.h"
#include "framework/ui/ShellDialogs.h"
#include "platform/ui/ReportTableView.h"

#include <memory>
#include <string>

/** The cipher list: the "Results" cell shows a row's outcome in colour (green authenticated, red failed). */
class CCipherResultsList : public CReportListView
{
public:
    using CReportListView::CReportListView;
    ColorRef GetItemBackColor(int row, int column) const override;
};

class CCipherTab : public CWorkingPage, public IComboListener, public IReportListListener
{
public:
    explicit CCipherTab(ITabHost* host) : CWorkingPage(host) {}
    ~CCipherTab() override;

    void OnInputTypeChanged(InputType type) override;

    /** 0 checks the list output, 1 the files beside the input, 2 the files in one folder; others do nothing. */
    void SetOutputModeRadios(int mode);
    int GetOutputMode() const;

    CCipherResultsList* GetResultsList() const { return m_list.get(); }

    // IComboListener
    void OnSelectionChanged(QComboBox* combo, int index, std::intptr_t itemData) override;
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

    void StartCipher(CipherDirection direction);
    /** The GUI-thread part of a command: the settings and the input; an error text when one is wrong. */
    std::string PrepareRun(Run& run);
    /** The worker's body: it touches the page only through worker.OnGui and worker.Post. */
    void CipherWorker(CWorker& worker, Run& run);
    /** Empties every "Results" cell and state (GUI thread). */
    void ResetResults();
    /** The row of a cipher, or -1 (rows may have been sorted since the command started). */
    int FindRow(const CipherTableRow* cipher) const;
    void EnableAuthControls(const CipherModeTableRow* mode);
    void BrowseOutputFolder();
    void Layout();

    std::unique_ptr<CCipherResultsList> m_list;
    std::unique_ptr<CComboBoxExControl> m_modeCombo;
    std::unique_ptr<CComboBoxControl> m_paddingCombo;
    std::unique_ptr<CComboBoxControl> m_keyFormat, m_ivFormat, m_authDataFormat;
    std::unique_ptr<CComboBoxControl> m_outputCombo;
    std::unique_ptr<CHistoryComboBox> m_outputHistory;
    CFolderBrowser m_folderBrowser;
    int m_copySelectedId = 0;
    int m_copyAllId = 0;
    int m_scrollBarWidth = 16;
};
