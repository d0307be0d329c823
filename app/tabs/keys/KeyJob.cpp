// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tabs/keys/KeyJob.h"

#include "app/CInputSource.h"
#include "app/tabs/shared/ItemRun.h"
#include "app/tabs/shared/RunOutput.h"
#include "app/tabs/shared/TabHelpers.h"
#include "data/CExpandableBufferDataProvider.h"
#include "framework/PathUtils.h"
#include "framework/TextUtils.h"
#include "hashing/Base64Operations.h"
#include "platform/sys/TextCodec.h"
#include "publickey/KeyConversions.h"

#include <string_view>

namespace {

// Runs one encode, decode, sign or verify command over the input items of a request and tells the
// page the outcome through a report. Run picks the command; the first three share Transform, which
// differs between them only by suffix, key kind and engine call. Both Transform and Verify open
// the key first, prepare a CItemRun, process the items in a callback and then end the run. A
// failing item adds an error and the loop goes on to the next. Return values tell only whether the
// run was cancelled, so a run with errors still returns true.
constexpr int kErrorSize = 1024;

const char* CommandStatus(KeyCommand command)
{
    switch (command) {
    case KeyCommand::Encode:
        return "Encoding...";
    case KeyCommand::Decode:
        return "Decoding...";
    case KeyCommand::Sign:
        return "Signing...";
    case KeyCommand::Verify:
        break;
    }
    return "Verifying...";
}

/** The decoded plaintext as the result text shows it: hex, then ASCII or UTF-16 text when it reads as one. */
std::string DecodedResultText(const std::string& name, const std::uint8_t* bytes, std::size_t count)
{
    // The hex part is always present; the checks below only decide whether a readable form follows
    // it.
    std::string text = name + " decoded result (hexa):\r\n" + BytesToHexText(bytes, count);
    const std::string_view view(reinterpret_cast<const char*>(bytes), count);
    // No zero byte anywhere means the bytes are shown as they are. An empty result also passes
    // this test and gets the heading with nothing after it.
    if (view.find('\0') == std::string_view::npos) {
        text += "\r\n\r\n" + name + " decoded result (Ascii text):\r\n";
        text += view;
        return text;
    }
    // Clearing the lowest bit of the count drops an odd last byte, so 5 bytes are read as two
    // UTF-16 units. The bytes 41 00 42 00 fail the test above because of their zeros, but form the
    // units 0041 and 0042 and are shown as "AB".
    const std::u16string units = tessarin::sys::Utf16LeBytesToString(view.substr(0, count & ~std::size_t(1)));
    // A zero unit marks the data as binary, and the text then ends after the hex part.
    if (units.find(u'\0') == std::u16string::npos) {
        text += "\r\n\r\n" + name + " decoded result (Unicode text):\r\n";
        text += tessarin::sys::Utf16ToUtf8(units);
    }
    return text;
}

/**
 * The item's data as the input data format says (file inputs only): decoded into memory, which then is the
 * item's whole window. False with the item's error line.
 */
bool DecodeItem(CItemRun& run, RunItem& item, int inputFormat, ProviderPtr& decoded)
{
    std::string error;
    decoded = DecodeInputData(item.data, item.start, item.size, inputFormat, error);
    if (!decoded) {
        run.AddError(item.name, error);
        return false;
    }
    // The item only borrows the decoded provider, so the caller's decoded must outlive every use
    // of item.data.
    item.data = decoded.get();
    item.start = 0;
    item.size = decoded->GetSize();
    return true;
}

const std::uint8_t* MemoryBytes(IDataProvider* memory)
{
    // The cast is unchecked: pass only providers that came from NewMemoryProvider.
    return static_cast<CExpandableBufferDataProvider*>(memory)->GetBuffer();
}

constexpr char kOpenFolderQuestion[] = "Operation completed\r\nDo you want to open the output directory ?";

} // namespace

CKeyDataJob::CKeyDataJob(KeyDataRequest& request, IKeyRunReport& report) : m_request(request), m_report(report) {}

bool CKeyDataJob::Run()
{
    switch (m_request.command) {
    case KeyCommand::Encode:
        return Encode();
    case KeyCommand::Decode:
        return Decode();
    case KeyCommand::Sign:
        return Sign();
    case KeyCommand::Verify:
        break;
    }
    return Verify();
}

bool CKeyDataJob::Encode()
{
    return Transform(m_request.profile.encodeSuffix);
}

bool CKeyDataJob::Decode()
{
    return Transform(m_request.profile.decodeSuffix);
}

bool CKeyDataJob::Sign()
{
    return Transform(m_request.profile.signSuffix);
}

ProviderPtr CKeyDataJob::OpenKey(bool publicKey, int& keyIsHex)
{
    const PublicKeyProfile& profile = m_request.profile;
    // Only the DER hex format sets the flag. A PEM key is converted to binary DER below and so
    // keeps 0.
    keyIsHex = m_request.keyFormat == KeyEncoding_DerHex ? 1 : 0;
    ProviderPtr key = OpenInputFile(m_request.keyPath);
    if (!key) {
        m_report.ShowMessage(FileOpenErrorText(m_request.keyPath, false), RunMessage::Error);
        return nullptr;
    }
    if (m_request.keyFormat != KeyEncoding_Pem)
        return key;
    // Encode and Verify use the public converter, Decode and Sign the private one. The function is
    // empty when the selection has no PEM form.
    const auto& pemToDer = publicKey ? profile.engine.publicPemToDer : profile.engine.privatePemToDer;
    ProviderPtr der = NewMemoryProvider();
    char error[kErrorSize] = {};
    // The order matters: calling an empty std::function throws, so it is tested before the call.
    // The 0 asks for binary DER.
    if (!der || !pemToDer || pemToDer(key.get(), der.get(), 0, error, kErrorSize) != 1) {
        // A failed conversion may already have written part of a private key into memory, so it is
        // wiped before the provider is released.
        WipeMemoryProvider(der.get());
        m_report.ShowMessage(
            EngineErrorText(profile.name + (publicKey ? " PublicKey" : " PrivateKey") + " PEM To DER conversion error",
                            error),
            RunMessage::Error);
        return nullptr;
    }
    keyIsHex = 0;
    return der;
}

bool CKeyDataJob::CallEngine(IDataProvider* key, int keyIsHex, IDataProvider* data, std::uint64_t start,
                             std::uint64_t size, IDataProvider* output, int asHex, char* error) const
{
    const PublicKeyEngine& engine = m_request.profile.engine;
    // Encryption has its own branch because it is the one call that takes a seed. A missing engine
    // function gives false with the error buffer untouched, and any result other than 1 counts as
    // failure.
    if (m_request.command == KeyCommand::Encode)
        return engine.encrypt &&
               engine.encrypt(key, keyIsHex, m_request.seed.data(), static_cast<std::uint32_t>(m_request.seed.size()),
                              data, start, size, output, asHex, error, kErrorSize) == 1;
    const auto& fn = m_request.command == KeyCommand::Decode ? engine.decrypt : engine.sign;
    return fn && fn(key, keyIsHex, data, start, size, output, asHex, error, kErrorSize) == 1;
}

bool CKeyDataJob::Transform(const std::string& suffix)
{
    const KeyCommand command = m_request.command;
    const bool decode = command == KeyCommand::Decode;
    m_report.SetStatus(CommandStatus(command));
    int keyIsHex = 0;
    // Only encryption uses the public key here. OpenKey has already shown its message when it
    // returns null, and the command then returns true because nothing was cancelled.
    ProviderPtr key = OpenKey(command == KeyCommand::Encode, keyIsHex);
    if (!key)
        return true;

    CItemRun run(*m_request.source, m_report);
    run.SetItemProgress(CItemRun::ItemProgress::BeforeItem);
    if (!run.Prepare()) {
        WipeMemoryProvider(key.get());
        return !run.IsCanceled();
    }
    // Format 0 is binary and needs no decoding, and input that isn't a file is taken as it stands.
    const bool decodeInput = IsFileType(m_request.source->GetInputType()) && m_request.inputFormat != 0;
    const OutputMode mode = m_request.mode;
    CRunOutputNames names;
    std::vector<std::string> written;
    run.ForEach([&](RunItem& item) {
        // Declared in the callback so that it lives until the item is finished, since DecodeItem
        // points item.data at it.
        ProviderPtr decoded;
        if (decodeInput && !DecodeItem(run, item, m_request.inputFormat, decoded))
            return ItemStep::Next;
        // Starts empty for each item, so text left at the end belongs to this item. An empty
        // buffer after a failure means the engine gave no reason.
        char error[kErrorSize] = {};
        bool ok = false;
        if (mode == OutputMode_Buffer) {
            ProviderPtr memory = NewMemoryProvider();
            // Encryption is asked for hex, which can be shown directly. Decrypted data and
            // signatures are fetched as binary and turned into text below.
            ok = memory && CallEngine(key.get(), keyIsHex, item.data, item.start, item.size, memory.get(),
                                      command == KeyCommand::Encode ? 1 : 0, error);
            if (ok) {
                const std::uint8_t* bytes = MemoryBytes(memory.get());
                const auto size = static_cast<std::size_t>(memory->GetSize());
                if (command == KeyCommand::Encode)
                    m_report.ShowResultText(std::string(reinterpret_cast<const char*>(bytes), size));
                else if (decode)
                    m_report.ShowResultText(DecodedResultText(m_request.profile.name, bytes, size));
                else
                    m_report.ShowResultText(BytesToHexText(bytes, size));
            }
            // The plaintext copy in memory is wiped whether or not the call succeeded.
            if (decode)
                WipeMemoryProvider(memory.get());
        } else {
            // A single output file is used under its given name. Otherwise the name is claimed
            // from names, which is shared by all items of the run, in the chosen folder or in the
            // item's own.
            const std::string path =
                mode == OutputMode_File
                    ? m_request.outputFile
                    : names.Claim(mode == OutputMode_SingleFolder ? m_request.outputFolder : item.folder, item.name,
                                  suffix);
            // Found before the engine runs; decrypted data is for the owner alone.
            CRunOutput output;
            if (!output.Create(path, decode ? OutputAccess::Private : OutputAccess::Normal)) {
                run.AddErrorLine(FileOpenErrorText(path, true) + ": " + output.Reason());
                return ItemStep::Next;
            }
            // The engine knows only binary (0) and hex (1). For Base64 it writes binary to memory
            // first, which is then encoded into the output file, with format 3 selecting the URL
            // alphabet.
            if (m_request.outputFormat >= 2) {
                ProviderPtr memory = NewMemoryProvider();
                // The chain stops at the first failure, so nothing is encoded from a failed engine
                // call.
                ok = memory &&
                     CallEngine(key.get(), keyIsHex, item.data, item.start, item.size, memory.get(), 0, error) &&
                     EncodeBase64(memory.get(), 0, memory->GetSize(), output.Data(),
                                  m_request.outputFormat == 3 ? 1 : 0, error, kErrorSize) == 1;
                if (decode)
                    WipeMemoryProvider(memory.get());
            } else {
                // The output format is 0 or 1 on this path and so serves directly as the engine's
                // hex flag.
                ok = CallEngine(key.get(), keyIsHex, item.data, item.start, item.size, output.Data(),
                                m_request.outputFormat, error);
            }
            // Only a whole output takes the name: a failed item leaves an older file as it was.
            if (ok) {
                // The path is recorded only after a successful commit, so the folder offer at the
                // end lists finished files. A commit that failed because of a cancel adds no
                // error.
                if (output.Commit())
                    written.push_back(path);
                else if (!output.Canceled())
                    run.AddError(item.name, output.ErrorText());
                return ItemStep::Next;
            }
            // When this returns true, the output's own error is reported and the engine's text is
            // skipped, so the item gets one error and not two.
            if (output.DropAfterEngineFailure()) {
                run.AddError(item.name, output.ErrorText());
                return ItemStep::Next;
            }
        }
        // A read that ended for a cancel is no error of the item.
        if (!ok && error[0] && !run.IsCanceled())
            run.AddError(item.name, error);
        return ItemStep::Next;
    });
    WipeMemoryProvider(key.get());

    const bool finished = run.End();
    // With a single output folder the offer to open it takes the place of the completion box. The
    // box needs a run that finished without errors and a request that wants it.
    if (mode == OutputMode_SingleFolder)
        run.OfferFolder(kOpenFolderQuestion, m_request.outputFolder, written);
    else if (finished && !run.HasErrors() && m_request.successBox)
        m_report.ShowMessage("Operation Completed", RunMessage::Information);
    return finished;
}

bool CKeyDataJob::Verify()
{
    const PublicKeyProfile& profile = m_request.profile;
    m_report.SetStatus(CommandStatus(KeyCommand::Verify));
    int keyIsHex = 0;
    ProviderPtr key = OpenKey(true, keyIsHex);
    if (!key)
        return true;

    CItemRun run(*m_request.source, m_report);
    run.SetItemProgress(CItemRun::ItemProgress::BeforeItem);
    if (!run.Prepare())
        return !run.IsCanceled();
    const bool decodeInput = IsFileType(m_request.source->GetInputType()) && m_request.inputFormat != 0;
    // The numbering serves two purposes: 0 and 1 are read straight from a file, 2 and 3 double as
    // the Base64 input formats, and 4 is the edit's hex text, tested first.
    const int source = m_request.signatureSource;
    std::vector<SignatureResultEntry> entries;
    run.ForEach([&](RunItem& item) {
        ProviderPtr decoded;
        if (decodeInput && !DecodeItem(run, item, m_request.inputFormat, decoded))
            return ItemStep::Next;
        ProviderPtr signature;
        int signatureIsHex = 0;
        if (source == SignatureSource_HexBuffer) {
            // The typed digits become binary here, so signatureIsHex stays 0 for this source.
            const std::vector<std::uint8_t> bytes = HexTextToBytes(m_request.signatureText);
            signature = NewMemoryProvider();
            if (!signature || !static_cast<CExpandableBufferDataProvider*>(signature.get())
                                   ->SetBufferCopy(bytes.data(), bytes.size())) {
                run.AddErrorLine("Error reteiving signature hex buffer");
                return ItemStep::Next;
            }
            signature->Open();
        } else {
            // For a list each item has its own signature next to it: with a suffix of ".sig",
            // "/a/b.txt" is checked against "/a/b.txt.sig". A single input uses the path from the
            // edit.
            const std::string path =
                run.IsList() ? item.path + profile.signSuffix : ResolvePath(m_request.signatureText);
            if (!FileExists(path)) {
                run.AddErrorLine("Signature file " + path + " doesn't exists !");
                return ItemStep::Next;
            }
            ProviderPtr file = OpenInputFile(path);
            if (!file) {
                run.AddErrorLine("Error opening signature file " + path);
                return ItemStep::Next;
            }
            // The values 2 and 3 equal the Base64 and Base64 URL input formats, so source is
            // passed on as the format. The decoded signature is a provider of its own and outlives
            // file.
            if (source >= SignatureSource_Base64File) {
                std::string error;
                signature = DecodeInputData(file.get(), 0, file->GetSize(), source, error);
                if (!signature) {
                    run.AddError(item.name, error);
                    return ItemStep::Next;
                }
            } else {
                signatureIsHex = source == SignatureSource_HexFile ? 1 : 0;
                signature = std::move(file);
            }
        }
        char error[kErrorSize] = {};
        // A missing verify function and every engine result other than 1 both become 0.
        const int result =
            profile.engine.verify && profile.engine.verify(key.get(), keyIsHex, item.data, item.start, item.size,
                                                           signature.get(), signatureIsHex, error, kErrorSize) == 1;
        // A check cut short by a cancel has no outcome.
        if (!result && run.IsCanceled())
            return ItemStep::Next;
        if (!result && error[0])
            run.AddError(item.name, error);
        // A failed check is recorded even when it also added an error. Items whose data or
        // signature couldn't be read returned earlier and have no entry.
        entries.push_back({item.name, result});
        return ItemStep::Next;
    });
    WipeMemoryProvider(key.get());

    const bool finished = run.End();
    // Counts recorded outcomes and not input items, so a list with one checked item gets the plain
    // message. The outcomes gathered before a cancel are shown as well, and with no entries
    // nothing is shown.
    if (entries.size() == 1) {
        const SignatureResultEntry& entry = entries.front();
        const std::string forName = entry.name.empty() ? "" : "for " + entry.name;
        if (entry.result)
            m_report.ShowMessage("Verification success " + forName, RunMessage::Information);
        else
            m_report.ShowMessage("Verification failure " + forName, RunMessage::Error);
    } else if (entries.size() > 1) {
        m_report.ShowSignatureResults(profile.resultsTitle, std::move(entries), profile.resultsIconId);
    }
    return finished;
}
