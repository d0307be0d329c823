// SPDX-License-Identifier: GPL-3.0-or-later
// The "Elliptic" page: ECIES, ECDSA, ECGDSA and ECNR on a named curve of either field, and ed25519; its key
// tools and its four data commands.
#pragma once

#include "app/CWorkingPage.h"
#include "app/tabs/EcSelection.h"
#include "framework/ui/CComboBoxControl.h"
#include "framework/ui/ShellDialogs.h"

#include <memory>
#include <string>

class IDataProvider;

/** Where a data command puts its results. */
enum OutputMode : int
{
    OutputMode_Buffer = 0,       ///< the page's result text
    OutputMode_File = 1,         ///< the one file named on the page
    OutputMode_BesideInput = 2,  ///< each output next to its input file
    OutputMode_SingleFolder = 3, ///< every output in the folder named on the page
};

class CEllipticTab : public CWorkingPage, public IComboListener
{
public:
    explicit CEllipticTab(ITabHost* host);
    ~CEllipticTab() override;

    void OnInputTypeChanged(InputType type) override;
    void OnPageDropFiles(const std::vector<std::string>& paths, QPoint pos) override;

    /** The page's lists as they are now (GUI thread). */
    EcSelection GetSelection() const;
    bool IsPemSupportedForSelection() const { return GetSelection().IsPemSupported(); }
    std::string BuildKeyFileTag() const { return GetSelection().BuildKeyFileTag(); }
    /** Only the radio buttons of the current layout count. GUI thread. */
    OutputMode GetOutputMode() const;
    /** The output folder (created when missing), ending with '/'; false after an error box. GUI thread. */
    bool GetOutputDirectory(std::string& out);
    /** The output file of mode "File", refused when it is the input's own file; false after an error box. */
    bool GetOutputFilePath(std::string& out, IDataProvider* input);
    /** The key file paths made absolute; false when empty (a message only with reportEmpty) or missing. */
    bool GetPublicKeyPath(std::string& out, bool reportEmpty);
    bool GetPrivateKeyPath(std::string& out, bool reportEmpty);

    /** The key tools of the page's buttons. */
    void GenerateKeys();
    void ConvertKeys();
    void ShowKeysInfo();

    bool IsFileListLayout() const { return m_fileListLayout; }

protected:
    bool OnInitDialog() override;
    bool OnClose() override;
    void OnCommand(int id, int code) override;
    void OnSize(int type, QSize size) override;
    void SetCommandsEnabled(bool enabled) override;

    // IComboListener
    void OnSelectionChanged(QComboBox* combo, int index, std::intptr_t itemData) override;

private:
    void OnComboSelChange(QComboBox* combo, int index);
    void OnKeyFormatChanged(int index);
    void OnAlgorithmChanged(int index);
    void OnFieldChanged(int index);
    /** The controls that follow the algorithm's capabilities and the input type; nothing for a null row. */
    void UpdateOperationControls(const EcAlgorithmCapsRow* row);
    void SetFileListLayout(bool on);
    void Layout();
    void PlaceOutputPath(QWidget* anchor);
    bool GetKeyPath(int editId, const char* missingText, bool reportEmpty, std::string& out);
    void BrowseKeyFolder(int editId);
    void StartDataCommand(int id);

    std::unique_ptr<CComboBoxControl> m_algorithmList;
    std::unique_ptr<CComboBoxControl> m_fieldList;
    std::unique_ptr<CComboBoxControl> m_curveList;
    std::unique_ptr<CComboBoxControl> m_seedKindList;
    std::unique_ptr<CComboBoxControl> m_encodingSeedKindList;
    std::unique_ptr<CComboBoxControl> m_inputFormatList;
    std::unique_ptr<CComboBoxControl> m_keyFormatList;
    std::unique_ptr<CComboBoxControl> m_outputFormatList;
    std::unique_ptr<CComboBoxControl> m_signatureSourceList;
    CFolderBrowser m_folderBrowser;
    bool m_fileListLayout = false;
    bool m_cancelAllowed = false; ///< the running command works on a list of files
};
