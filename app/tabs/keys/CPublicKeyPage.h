// SPDX-License-Identifier: GPL-3.0-or-later
// The window of the two key pages (RSA and Elliptic): the controls' behaviour and layout, and the commands that
// read the controls into a request for the key jobs (KeyJob.h, KeyToolsJob.h) and show what they report. A page
// differs from the other only by data: its control ids (PublicKeyPageIds), its layout rules and, per command,
// the engine calls and names of its current selection (PublicKeyProfile).
#pragma once

#include "app/ITabHost.h"
#include "app/tabs/keys/KeyJob.h"
#include "app/tabs/shared/OutputMode.h"
#include "framework/ui/CComboBoxControl.h"
#include "framework/ui/CWorkingPage.h"

#include <QComboBox>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IDataProvider;

/** The controls of a key page; both pages have the same controls under ids of their own. 0 means "none". */
struct PublicKeyPageIds
{
    int keyGenerationGroup, operationsGroup, outputGroup;
    int keyLength; // 0 on a page without one
    int seedKind, seed, generate, keyFolder, keyFolderBrowse, derBinary, derHex, pem;
    int publicKey, publicKeyBrowse, privateKey, privateKeyBrowse, keyFormat, convertLabel, convert, keysInfo;
    int signatureSource, signature, signatureBrowse, encodingSeedKind, encodingSeed, inputFormatLabel, inputFormat;
    int sign, verify, encode, decode, cancel;
    int outputFile, outputBuffer, outputFormat, output, outputBrowse, result, fileFormatLabel, nextToInput,
        singleFolder;
};

/** Where a page's layout puts the edits and "..." buttons beside the command column. */
struct PublicKeyPageLayout
{
    /** Between the "..." buttons (or the edits without one) and the command column or " Generate". */
    int columnGap;
    /** The Output group inside the Operations group: its width from the Operations group's right edge. */
    bool outputInsideOperations;
};

class CPublicKeyPage : public CWorkingPage, public IComboListener
{
public:
    CPublicKeyPage(ITabHost* host, const PublicKeyPageIds& ids, PublicKeyPageLayout layout,
                   std::string signaturePlaceholder);
    ~CPublicKeyPage() override;

    const PublicKeyPageIds& Ids() const { return m_ids; }

    void OnInputTypeChanged(InputType type) override;
    void OnPageDropFiles(const std::vector<std::string>& paths, QPoint pos) override;

    // The commands of the buttons (GUI thread). The data commands and generation start the page's worker;
    // false when nothing was started (a message told why, or a worker runs).
    bool GenerateKeys();
    void ConvertKeys();
    void ShowKeysInfo();
    bool StartDataCommand(int commandId);

    /** GUI thread. A key path from its edit: absolute, existing; false (with the message when required). */
    bool GetPublicKeyPath(std::string& path, bool required);
    bool GetPrivateKeyPath(std::string& path, bool required);
    /** GUI thread. Where results go, by the radios of the current layout. */
    OutputMode GetOutputMode() const;
    /** GUI thread. The output folder (created when missing), ending with '/'; false after its error box. */
    bool GetOutputDirectory(std::string& folder);
    /** GUI thread. The output file of mode File (its folder created); false after its error box. */
    bool GetOutputFilePath(IDataProvider* input, std::string& path);
    bool IsFileListLayout() const { return m_fileListLayout; }

protected:
    /**
     * GUI thread, when a command starts (its button id): the engine calls and names of the current selection.
     * false stops the command (the page showed why).
     */
    virtual bool BindProfile(int commandId, PublicKeyProfile& profile) = 0;

    bool OnInitDialog() override;
    bool OnClose() override;
    void OnCommand(int id, int code) override;
    void OnSize(int type, QSize size) override;
    /** Groups stretched to the page's width, right-hand buttons anchored, edits stretched between. */
    virtual void Layout();
    /** The worker's start and end: SetControlsEnabled with whether the running input may be cancelled. */
    void SetCommandsEnabled(bool enabled) override;
    /** The five command buttons and Cancel (when allowed); a page with per-selection buttons refines it. */
    virtual void SetControlsEnabled(bool enable, bool cancelAllowed);
    void SetFileListLayout(bool on);

    // IComboListener: the key files format list turns the direction of " Convert".
    void OnSelectionChanged(QComboBox* combo, int index, std::intptr_t itemData) override;

    CComboBoxControl* KeyFormatList() const { return m_keyFormat.get(); }

private:
    /** On the GUI thread around a run: the wait cursor, and at the end the status "Ready" (after a cancel too). */
    static void MarkRunning(const CWorker& worker, CPublicKeyPage* page, bool running);
    bool GetKeyPath(int editId, bool required, const char* missingMessage, std::string& path);
    SecretBytes ReadSeed(CComboBoxControl* kind, int editId) const;

    PublicKeyPageIds m_ids;
    PublicKeyPageLayout m_layout;
    std::string m_placeholder;
    std::unique_ptr<CComboBoxControl> m_seedKind, m_encodingSeedKind, m_inputFormat, m_keyFormat, m_outputFormat,
        m_signatureSource;
    bool m_fileListLayout = false;
    bool m_cancelAllowed = false;
};
