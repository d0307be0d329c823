// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tabs/keys/KeyToolsJob.h"

#include "app/tabs/shared/RunOutput.h"
#include "app/tabs/shared/TabHelpers.h"
#include "framework/PathUtils.h"
#include "platform/sys/File.h"
#include "platform/sys/LocalTime.h"
#include "publickey/KeyConversions.h"

#include <cstdio>
#include <memory>

namespace {

// Runs a key page's two jobs, reporting through IRunReport and leaving windows to the caller.
// Generation picks one set of names, opens an output per requested form, lets the profile's engine
// fill them and commits them together at the end. Conversion opens an existing key and passes it
// through an engine function into one or two outputs beside it, committing each on its own. In
// both, engine functions return 1 for success and put their reason into a caller's buffer of
// kErrorSize bytes, which becomes the message shown on failure.
constexpr int kErrorSize = 1024;

// Truncates text to kErrorSize - 1 characters plus the terminator. The size is not passed in, so
// error must point to a buffer of at least kErrorSize bytes.
void CopyError(const std::string& text, char* error)
{
    std::snprintf(error, kErrorSize, "%s", text.c_str());
}

} // namespace

bool GenerateKeyFiles(KeyGenerationRequest& run, IRunReport& report)
{
    const PublicKeyProfile& profile = run.profile;
    report.SetStatus("Generating " + profile.name + " keys. Please Wait...");

    // Names are fixed once, before the slow generation, so the whole set shares one time stamp. A
    // name may still be taken by the time it is used, which is why the outputs are created with
    // NeverReplace.
    const KeyFileSet files = ChooseKeyFileNames(run.folder, profile.keyFileTag, tessarin::sys::GetLocalTime(),
                                                {run.derBinary, run.derHex, run.pem});
    // In the order written, which is also the order shown.
    std::vector<std::unique_ptr<CRunOutput>> outputs;
    // Shared by the engine calls and CopyError below. It starts zeroed, so it reads as an empty
    // string when a step fails without giving a reason.
    char error[kErrorSize] = {};
    bool ok = false;
    // Turns false once an output could not be created. That failure has already been shown by
    // then, so the closing branch uses this flag to avoid a second message.
    bool opened = true;

    // A key file of the set: private keys for the owner alone; never in place of a file, also of one that appears
    // while the keys are made.
    auto create = [&](const std::string& path, bool secret, const std::string& failure) -> IDataProvider* {
        auto output = std::make_unique<CRunOutput>();
        if (!output->Create(path, secret ? OutputAccess::Private : OutputAccess::Normal, OutputCommit::NeverReplace)) {
            report.ShowMessage(failure + ": " + output->Reason(), RunMessage::Error);
            opened = false;
            return nullptr;
        }
        // The vector holds pointers to the outputs, so the provider handed out here stays valid
        // when later outputs make the vector grow. It must not be used after outputs is cleared.
        outputs.push_back(std::move(output));
        return outputs.back()->Data();
    };
    auto createKey = [&](const std::string& path, bool secret) {
        return create(path, secret, FileOpenErrorText(path, true));
    };
    // An engine without a generate function counts as a failure, with error left empty. asHex 1
    // makes the engine write hex text in place of binary DER.
    auto generate = [&](IDataProvider* privateKey, IDataProvider* publicKey, int asHex) {
        return profile.engine.generate &&
               profile.engine.generate(run.seed.data(), static_cast<std::uint32_t>(run.seed.size()), privateKey,
                                       publicKey, asHex, error, kErrorSize) == 1;
    };
    // PEM from the DER keys: both are attempted, either failure fails the whole.
    auto toPem = [&](IDataProvider* privateDer, IDataProvider* publicDer, int derIsHex) {
        IDataProvider* publicPem = createKey(files.publicPem, false);
        // The private file is tried only after the public one opened, so a folder that cannot be
        // written gives one message, not two.
        IDataProvider* privatePem = publicPem ? createKey(files.privatePem, true) : nullptr;
        if (!privatePem)
            return false;
        // Each result goes into its own variable before they are combined; joining the calls with
        // && would skip the public conversion when the private one fails.
        const bool privateOk = profile.engine.privateDerToPem &&
                               profile.engine.privateDerToPem(privateDer, derIsHex, privatePem, error, kErrorSize) == 1;
        const bool publicOk = profile.engine.publicDerToPem &&
                              profile.engine.publicDerToPem(publicDer, derIsHex, publicPem, error, kErrorSize) == 1;
        return privateOk && publicOk;
    };

    // PEM is made from DER, so without a DER file the pair is generated into memory and converted
    // from there. The && chain stops at the first failure, and a null provider is never passed on.
    if (!run.derBinary && !run.derHex) {
        ProviderPtr privateDer = NewMemoryProvider();
        ProviderPtr publicDer = NewMemoryProvider();
        ok = privateDer && publicDer && generate(privateDer.get(), publicDer.get(), 0) &&
             toPem(privateDer.get(), publicDer.get(), 0);
        // Runs on success and failure alike, since a failed step may already have left private key
        // bytes in the block. Only the private half needs it.
        WipeMemoryProvider(privateDer.get());
    } else {
        // Binary wins when both DER forms are ticked: the engine runs once and the hex files are
        // derived from the .bin contents, so both forms hold the same pair. With all three forms
        // the order is public and private .bin, public and private .hex, then public and private
        // PEM.
        const bool binary = run.derBinary;
        IDataProvider* publicKey = createKey(binary ? files.publicBin : files.publicHex, false);
        IDataProvider* privateKey = publicKey ? createKey(binary ? files.privateBin : files.privateHex, true) : nullptr;
        if (privateKey) {
            ok = generate(privateKey, publicKey, binary ? 0 : 1);
            if (ok && binary && run.derHex) {
                // The hex copies of the .bin files, public first.
                const std::pair<IDataProvider*, std::pair<const std::string*, bool>> copies[] = {
                    {publicKey, {&files.publicHex, false}}, {privateKey, {&files.privateHex, true}}};
                for (const auto& [source, target] : copies) {
                    IDataProvider* hex = create(*target.first, target.second, "Error opening " + *target.first);
                    if (!hex) {
                        ok = false;
                        break;
                    }
                    // Reads the key back from the still uncommitted output, from offset 0 over its
                    // full size, so the source provider has to be readable as well as writable.
                    if (!source->ToHexAnsi(0, source->GetSize(), hex, 0, nullptr)) {
                        // ToHexAnsi is not given the error buffer, so the reason is filled in here
                        // for the final message.
                        CopyError("Error writing " + *target.first, error);
                        ok = false;
                        break;
                    }
                }
            }
            if (ok && run.pem)
                ok = toPem(privateKey, publicKey, binary ? 0 : 1);
        }
    }

    // The set takes its names only whole; one that cannot be put in place takes the others back with it.
    std::vector<std::string> written;
    // Commits start only after every requested form was produced. If the third of four commits
    // fails, written holds two paths and both are removed again; the failed one was never added.
    if (ok) {
        for (const auto& output : outputs) {
            if (!output->Commit()) {
                CopyError(output->ErrorText(), error);
                ok = false;
                break;
            }
            written.push_back(output->Path());
        }
        if (!ok)
            for (const std::string& path : written)
                tessarin::sys::RemoveFile(path);
    }
    // Drops the outputs before a dialog can keep the function waiting. From here on just the paths
    // in written are needed.
    outputs.clear();

    if (ok) {
        report.SetStatus(profile.name + " keys Generation Completed");
        // A Question returns true when the user agrees. The answer decides whether the folder is
        // shown, not the result, which stays true for a written set.
        if (report.ShowMessage("Key generation successfully completed\r\nDo you want to open the output directory ?",
                               RunMessage::Question))
            report.ShowFilesInFolder(run.folder, written);
    } else if (opened) {
        report.SetStatus(profile.name + " keys Generation Failure");
        report.ShowMessage(EngineErrorText(profile.name + " keys Generation Failure", error), RunMessage::Error);
    }
    return ok;
}

bool ConvertKeyFile(const PublicKeyProfile& profile, int format, bool isPublic, const std::string& path,
                    std::vector<std::string>& generated, IRunReport& report)
{
    // Opened once and shared by both passes of a PEM conversion; it is released when the function
    // returns.
    ProviderPtr key = OpenInputFile(path);
    if (!key) {
        report.ShowMessage(FileOpenErrorText(path, false), RunMessage::Error);
        return false;
    }
    const std::string kind = profile.name + (isPublic ? " PublicKey " : " PrivateKey ");
    const std::string base = PathWithoutExtension(path);
    // One output: never replaced without asking, and then only by a whole conversion; private keys for the
    // owner alone.
    auto convertInto = [&](const std::string& output, auto&& convert, const std::string& message) {
        // Asked before the output is created, so declining leaves the existing file as it was. A
        // refusal returns false without a message, and the caller then reports the conversion as
        // not complete.
        if (FileExists(output) &&
            !report.ShowMessage("File " + output + " already exists.\r\nDo you want to replace it ?",
                                RunMessage::Question))
            return false;
        CRunOutput file;
        if (!file.Create(output, isPublic ? OutputAccess::Normal : OutputAccess::Private)) {
            report.ShowMessage(FileOpenErrorText(output, true) + ": " + file.Reason(), RunMessage::Error);
            return false;
        }
        // Fresh for each output, so a reason from the .bin pass cannot appear in the message for
        // the .hex pass.
        char error[kErrorSize] = {};
        if (!convert(file.Data(), error)) {
            file.Discard();
            report.ShowMessage(EngineErrorText(message, error), RunMessage::Error);
            return false;
        }
        if (!file.Commit()) {
            report.ShowMessage(EngineErrorText(message, file.ErrorText().c_str()), RunMessage::Error);
            return false;
        }
        generated.push_back(output);
        return true;
    };
    // Any format other than PEM is treated as DER, and just KeyEncoding_DerHex sets the hex flag.
    // For example "k.bin" becomes "k_PEM.txt".
    if (format != KeyEncoding_Pem) {
        const auto& fn = isPublic ? profile.engine.publicDerToPem : profile.engine.privateDerToPem;
        return convertInto(
            base + "_PEM.txt",
            [&](IDataProvider* out, char* error) {
                return fn && fn(key.get(), format == KeyEncoding_DerHex ? 1 : 0, out, error, kErrorSize) == 1;
            },
            kind + "DER To PEM conversion error");
    }
    const auto& fn = isPublic ? profile.engine.publicPemToDer : profile.engine.privatePemToDer;
    const std::string message = kind + "PEM To DER conversion error";
    std::string output = base + "_DER.bin";
    bool ok = true;
    // The first pass writes binary, the second hex text: "k.pem" gives "k_DER.bin", then
    // "k_DER.hex".
    for (int asHex = 0; asHex < 2; ++asHex) {
        if (asHex)
            ReplaceFileExtension("hex", output);
        // convertInto stands left of && so that the hex file is still attempted after the binary
        // one failed or was declined. One failed pass keeps ok false to the end.
        ok = convertInto(
                 output,
                 [&](IDataProvider* out, char* error) {
                     return fn && fn(key.get(), out, asHex, error, kErrorSize) == 1;
                 },
                 message) &&
             ok;
    }
    return ok;
}
