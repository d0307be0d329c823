// SPDX-License-Identifier: GPL-3.0-or-later
// What the two key pages (RSA and Elliptic) share: the controls' behaviour, the key tools (generation on the
// page's worker, conversion, key information) and the four data commands (Encode, Decode, Sign, Verify) with
// their input formats, signature sources, output modes, buffer texts, collected errors and final messages.
// A page differs from the other only by data: its control ids (PublicKeyPageIds) and, per command, the engine
// calls and names of its current selection (PublicKeyProfile).
#pragma once

#include "app/ITabHost.h"
#include "app/tabs/shared/OutputMode.h"
#include "app/tabs/keys/PublicKeyFiles.h"
#include "framework/ui/CComboBoxControl.h"
#include "framework/ui/CWorkingPage.h"

#include <QComboBox>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class IDataProvider;
class CInputSource;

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

/**
 * The engine calls of a page's current selection, bound on the GUI thread when a command starts (an Elliptic
 * page binds its curve and field into them). An empty function is "no operation for this selection": the
 * call counts as failed without an error text. Every call ends with the error text and its size (1024).
 */
struct PublicKeyEngine
{
    using GenerateFn = std::function<int(const std::uint8_t* seed, std::uint32_t seedLength, IDataProvider* privateKey,
                                         IDataProvider* publicKey, int asHex, char* errorText, int errorTextSize)>;
    using DerToPemFn =
        std::function<int(IDataProvider* input, int inputIsHex, IDataProvider* output, char* errorText, int size)>;
    using PemToDerFn =
        std::function<int(IDataProvider* input, IDataProvider* output, int outputAsHex, char* errorText, int size)>;
    using KeyInfoFn = std::function<std::string(IDataProvider* key, int keyEncoding, char* errorText, int size)>;
    using EncryptFn =
        std::function<int(IDataProvider* key, int keyIsHex, const std::uint8_t* seed, std::uint32_t seedLength,
                          IDataProvider* data, std::uint64_t start, std::uint64_t size, IDataProvider* output,
                          int outputAsHex, char* errorText, int errorTextSize)>;
    /** Decrypt and sign: (key, key is hex, data window, output, output as hex, error text). */
    using TransformFn =
        std::function<int(IDataProvider* key, int keyIsHex, IDataProvider* data, std::uint64_t start,
                          std::uint64_t size, IDataProvider* output, int outputAsHex, char* errorText, int size2)>;
    using VerifyFn = std::function<int(IDataProvider* key, int keyIsHex, IDataProvider* data, std::uint64_t start,
                                       std::uint64_t size, IDataProvider* signature, int signatureIsHex,
                                       char* errorText, int errorTextSize)>;

    GenerateFn generate;
    DerToPemFn publicDerToPem, privateDerToPem;
    PemToDerFn publicPemToDer, privatePemToDer;
    KeyInfoFn publicKeyInfo, privateKeyInfo;
    EncryptFn encrypt;
    TransformFn decrypt, sign;
    VerifyFn verify;
};

/** Names and texts of a page's current selection, bound with the engine calls when a command starts. */
struct PublicKeyProfile
{
    PublicKeyEngine engine;
    /** "RSA" or "EC": "Generating RSA keys. Please Wait...", "RSA PublicKey PEM To DER conversion error", ... */
    std::string name;
    /** Inserted into key file names after "PublicKey_" / "PrivateKey_" with a '_' (empty: nothing). */
    std::string keyFileTag;
    /** Output names: the input's file name + suffix; Verify of a list looks for its path + signSuffix. */
    std::string encodeSuffix, decodeSuffix, signSuffix;
    /** Whether PEM key files exist for the selection (generation skips PEM, workers refuse a PEM key). */
    bool pemKeys = true;
    /** Title and icon of the results window of Verify. */
    std::string resultsTitle;
    int resultsIconId = 0;
};

class CPublicKeyPage : public CWorkingPage, public IComboListener
{
public:
    CPublicKeyPage(ITabHost* host, const PublicKeyPageIds& ids, std::string signaturePlaceholder);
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
    /** The five command buttons and Cancel; a page with per-selection buttons refines it. */
    void SetCommandsEnabled(bool enabled) override;
    void SetFileListLayout(bool on);

    // IComboListener: the key files format list turns the direction of " Convert".
    void OnSelectionChanged(QComboBox* combo, int index, std::intptr_t itemData) override;

    CComboBoxControl* KeyFormatList() const { return m_keyFormat.get(); }

private:
    struct DataRun;
    struct KeyRun;
    // The worker bodies: they reach the page only through the worker (the page may end meanwhile).
    static void RunData(const CWorker& worker, DataRun& run);
    static void RunVerify(const CWorker& worker, DataRun& run);
    static void RunGenerate(const CWorker& worker, KeyRun& run);
    /** On the GUI thread around a run: the wait cursor (and the status "Ready" at the end). */
    static void MarkRunning(const CWorker& worker, CPublicKeyPage* page, bool running);
    bool GetKeyPath(int editId, bool required, const char* missingMessage, std::string& path);
    SecretBytes ReadSeed(CComboBoxControl* kind, int editId) const;

    PublicKeyPageIds m_ids;
    std::string m_placeholder;
    std::unique_ptr<CComboBoxControl> m_seedKind, m_encodingSeedKind, m_inputFormat, m_keyFormat, m_outputFormat,
        m_signatureSource;
    bool m_fileListLayout = false;
    bool m_cancelAllowed = false;
    bool m_generationRunning = false;
};
