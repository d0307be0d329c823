// SPDX-License-Identifier: GPL-3.0-or-later
// The work of the two key pages without their windows: the engine calls and names of a page's selection, the
// report a key run gives its page, and the four data commands (Encode, Decode, Sign, Verify) over the input
// items. The pages read their controls into a request and show what the report tells them.
#pragma once

#include "app/tabs/keys/PublicKeyFiles.h"
#include "app/tabs/shared/OutputMode.h"
#include "app/tabs/shared/RunReport.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CInputSource;
class IDataProvider;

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

/** One verified item: its short file name (may be empty) and 1 for a valid signature, else 0. */
struct SignatureResultEntry
{
    std::string name;
    int result = 0;
};

/** What a key run shows on its page besides the shared run report. */
class IKeyRunReport : public IRunReport
{
public:
    /** The text of the page's result box ("Buffer" output). */
    virtual void ShowResultText(const std::string& text) = 0;
    /** Verify over several items: the results window, modal; returns once it is closed. */
    virtual void ShowSignatureResults(const std::string& title, std::vector<SignatureResultEntry> entries,
                                      int iconId) = 0;
};

/** The signature forms of Verify, in the order of the page's list. */
enum SignatureSource : int
{
    SignatureSource_BinaryFile = 0,
    SignatureSource_HexFile = 1,
    SignatureSource_Base64File = 2,
    SignatureSource_Base64UrlFile = 3,
    SignatureSource_HexBuffer = 4,
};

enum class KeyCommand
{
    Encode,
    Decode,
    Sign,
    Verify,
};

/** Everything a data command takes from its page when it starts. */
struct KeyDataRequest
{
    KeyCommand command = KeyCommand::Encode;
    PublicKeyProfile profile;
    std::unique_ptr<CInputSource> source;
    /** Encode, Decode and Sign: where the outputs go; a list input never goes to the buffer. */
    OutputMode mode = OutputMode_Buffer;
    std::string outputFolder; ///< OutputMode_SingleFolder, ending with '/'
    std::string outputFile;   ///< OutputMode_File
    std::string keyPath;
    int keyFormat = 0;    ///< KeyEncoding
    int outputFormat = 0; ///< 0 binary, 1 hex, 2 Base64, 3 Base64 URL
    int inputFormat = 0;  ///< the same for file inputs
    int signatureSource = SignatureSource_BinaryFile;
    std::string signatureText; ///< the signature edit: a path, or hex digits for SignatureSource_HexBuffer
    SecretBytes seed;          ///< Encode
    bool successBox = true;    ///< "Operation Completed" in a box after a run without errors
};

/** One data command over the input items; runs on the page's worker (or a test's thread). */
class CKeyDataJob
{
public:
    CKeyDataJob(KeyDataRequest& request, IKeyRunReport& report);

    /** The request's command; false when the run ended by a cancel (its status says so). */
    bool Run();

    // The commands: encryption with the public key, decryption and signing with the private key, and the check
    // of each item's signature with the public key.
    bool Encode();
    bool Decode();
    bool Sign();
    bool Verify();

private:
    /** Encode, Decode and Sign: each item through the engine into its output. */
    bool Transform(const std::string& suffix);
    /** The engine call of the running command into output (as hex text when asHex). */
    bool CallEngine(IDataProvider* key, int keyIsHex, IDataProvider* data, std::uint64_t start, std::uint64_t size,
                    IDataProvider* output, int asHex, char* error) const;
    /** The run's key: the key file, or its DER form in memory for a PEM key; null after the message. */
    ProviderPtr OpenKey(bool publicKey, int& keyIsHex);

    KeyDataRequest& m_request;
    IKeyRunReport& m_report;
};
