// SPDX-License-Identifier: GPL-3.0-or-later
// The "Base64" page: encodes or decodes the input into its result box, one file, files beside the inputs or
// one folder, with the standard or the URL-safe alphabet, on a worker of its own.
#pragma once

#include "app/ITabHost.h"
#include "app/tabs/base64/Base64Worker.h"
#include "framework/ui/CComboBoxControl.h"
#include "framework/ui/CHistoryComboBox.h"
#include "framework/ui/CWorkingPage.h"

#include <memory>

class CBase64Tab : public CWorkingPage
{
public:
    explicit CBase64Tab(ITabHost* host) : CWorkingPage(host) {}

    /** Shows the list-input output controls for Folder and ';' lists, the single-input ones otherwise. */
    void OnInputTypeChanged(InputType type) override;
    /** A file dropped on the output combo becomes its text. */
    void OnPageDropFiles(const std::vector<std::string>& paths, QPoint pos) override;

    /** From the checked visible radio: 1330 gives 3, 1329 gives 2, 1071 gives 1, otherwise 0 (GUI thread). */
    int GetOutputMode() const;
    bool IsListInput() const { return m_listInput; }

protected:
    bool OnInitDialog() override;
    bool OnClose() override;
    void OnCommand(int id, int code) override;
    void OnSize(int type, QSize size) override;
    void SetCommandsEnabled(bool enabled) override;

private:
    class WorkerReport;

    /** Encode (true) or Decode: takes what the run needs from the page and starts its worker. */
    void StartCommand(bool encode);
    void Browse();
    void SetListInput(bool list);
    CHistoryComboBox* ShownHistory() const;

    bool m_listInput = false;
    bool m_layoutKnown = false;
    std::unique_ptr<CComboBoxControl> m_outputCombo;
    std::unique_ptr<CHistoryComboBox> m_fileHistory;
    std::unique_ptr<CHistoryComboBox> m_dirHistory;
};
