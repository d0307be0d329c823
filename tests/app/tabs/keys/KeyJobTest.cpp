// SPDX-License-Identifier: GPL-3.0-or-later
// The key pages' jobs without a window, on engines that fail where a test needs them to: an output whose last
// write failed, a cancel during the last item, and key generation that fails part way.
#include "app/tabs/keys/KeyJob.h"
#include "app/CInputSource.h"
#include "app/tabs/keys/KeyToolsJob.h"
#include "data/IDataProvider.h"
#include "platform/sys/Event.h"
#include "tests/app/tabs/shared/RecordingRunReport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <vector>

using tessarin::test::ReadFileBytes;
using tessarin::test::TempDir;

namespace {

/** Records what a run shows; question boxes are answered with answer. */
class RecordingReport : public tessarin::test::RecordingRunReport<IKeyRunReport>
{
public:
    void ShowResultText(const std::string& text) override { result = text; }
    void ShowSignatureResults(const std::string&, std::vector<SignatureResultEntry>, int) override {}

    std::string result;
};

// Only a return of exactly 1 from the provider counts as success. Without an offset each call
// writes from the start of the output.
bool Write(IDataProvider* output, const std::string& bytes, std::uint64_t offset = 0)
{
    std::uint64_t written = 0;
    return output->Write(offset, bytes.size(), bytes.data(), &written) == 1;
}

// A file that cannot be examined gives 0, which never equals an expected mode such as 0600. The
// mask drops the file type bits.
unsigned ModeOf(const std::string& path)
{
    struct stat st
    {};
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

/** A Sign request over input with the key file of folder; sign is the engine's signing call. */
KeyDataRequest SignRequest(TempDir& folder, InputType type, const std::string& input, PublicKeyEngine::TransformFn sign)
{
    KeyDataRequest request;
    request.command = KeyCommand::Sign;
    request.profile.name = "RSA";
    request.profile.signSuffix = ".sig";
    request.profile.engine.sign = std::move(sign);
    request.source = CInputSource::Create(type, input);
    // The key file lies in the same folder as the inputs, so it counts in every EntryCount of the
    // signing tests.
    request.keyPath = folder.Write("key.bin", "key");
    // Several inputs are signed beside themselves. For a single input the test has to set
    // outputFile itself.
    request.mode = IsMultiFileType(type) ? OutputMode_NextToInput : OutputMode_File;
    return request;
}

TEST(KeyDataJob, AnOutputWhoseLastWriteFailedIsAnErrorAndLeavesTheOlderFileWhole)
{
    TempDir folder;
    // The engine's sink swallowed a failed write and the engine reported success: only the close tells.
    KeyDataRequest request = SignRequest(
        folder, InputType_File, folder.Write("data.txt", "data"),
        [](IDataProvider*, int, IDataProvider*, std::uint64_t, std::uint64_t, IDataProvider* output, int, char*, int) {
            Write(output, "signature");
            // The offset is 2^63 - 1, the largest signed 64-bit value, so these four bytes cannot
            // be placed in a file. Both results are ignored and the engine still returns 1, which
            // leaves the error to be found when the output is closed.
            Write(output, "lost", std::numeric_limits<std::uint64_t>::max() / 2);
            return 1;
        });
    // The older output is 240 bytes long and the new signature 9, so either a truncation or a
    // partial overwrite would change what is read back.
    request.outputFile = folder.Write("data.sig", std::string(240, 'o'));
    RecordingReport report;
    // Run returns true although the item failed: item errors go into the message, while the
    // cancelled run in the next test returns false.
    EXPECT_TRUE(CKeyDataJob(request, report).Run());
    ASSERT_EQ(report.messages.size(), 1u);
    // Finding the text at position 0 makes this a prefix check. The reason after the last colon is
    // left open.
    EXPECT_EQ(report.messages[0].rfind(
                  "The following errors occured:\r\ndata.txt:Error writing file " + request.outputFile + ": ", 0),
              0u)
        << report.messages[0];
    EXPECT_EQ(ReadFileBytes(request.outputFile), std::string(240, 'o'));
    // The key, data.txt and data.sig: no temporary output stays behind.
    EXPECT_EQ(folder.EntryCount(), 3);
}

// Beside each input nothing is offered; into one folder, the file written before the cancel is.
TEST(KeyDataJob, ACancelDuringTheLastItemEndsCanceled)
{
    // The same cancelled run is checked for both modes, with a fresh folder, report and call count
    // each time.
    for (const OutputMode mode : {OutputMode_NextToInput, OutputMode_SingleFolder}) {
        SCOPED_TRACE(mode);
        TempDir folder;
        const std::string list = folder.Write("a.txt", "a") + ";" + folder.Write("b.txt", "b");
        int calls = 0;
        RecordingReport report;
        // The second item's read ends early for the cancel: the engine fails with the reader's text.
        KeyDataRequest request = SignRequest(folder, InputType_FileList, list,
                                             [&](IDataProvider*, int, IDataProvider*, std::uint64_t, std::uint64_t,
                                                 IDataProvider* output, int, char* error, int) {
                                                 // The first call signs a.txt completely. The second
                                                 // leaves a partial output, sets the cancel while its
                                                 // item is still running and fails.
                                                 if (++calls == 1)
                                                     return Write(output, "signature of a") ? 1 : 0;
                                                 Write(output, "part");
                                                 report.cancel.Set();
                                                 std::strcpy(error, "Operation canceled");
                                                 return 0;
                                             });
        // Replaces the mode SignRequest chose for a file list. The output folder is also the
        // inputs' folder, so a.txt.sig has the same path in both modes.
        request.mode = mode;
        request.outputFolder = folder.Path() + "/";
        EXPECT_FALSE(CKeyDataJob(request, report).Run());
        EXPECT_EQ(calls, 2);
        EXPECT_EQ(report.statuses.back(), "Operation Canceled");
        // The cancel comes during the last item, when no further item is left to stop at, so the
        // run must not report completion at any point.
        for (const std::string& status : report.statuses)
            EXPECT_NE(status, "Operation Completed");
        EXPECT_EQ(ReadFileBytes(folder.File("a.txt.sig")), "signature of a");
        EXPECT_EQ(folder.EntryCount(), 4); // key, a.txt, b.txt, a.txt.sig
        if (mode == OutputMode_NextToInput) {
            // The streamed text is evaluated only when the check fails, and then there is a first
            // message to show.
            EXPECT_TRUE(report.messages.empty()) << report.messages[0];
        } else {
            EXPECT_EQ(report.messages,
                      std::vector<std::string>{"Operation canceled\r\nDo you want to open the output directory ?"});
            // Only the finished signature is offered; the partial output for b.txt is neither
            // shown nor kept.
            EXPECT_EQ(report.shown, std::vector<std::string>{folder.File("a.txt.sig")});
        }
    }
}

TEST(KeyGenerationJob, AFailureLeavesNoKeyFileAndASuccessKeepsPrivateKeysPrivate)
{
    // Each chosen form yields a private and a public file, so all three forms give 3 * 2 = 6 and
    // hex alone gives 2. A failure gives 0, even for forms that were already written.
    struct Case
    {
        const char* what;
        bool derBinary, derHex, pem;
        bool pemFails;
        int files; // key files afterwards
    } cases[] = {
        {"all forms", true, true, true, false, 6},
        {"PEM conversion fails after the DER files were written", true, true, true, true, 0},
        {"PEM alone fails", false, false, true, true, 0},
        {"hex alone", false, true, false, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir folder;
        KeyGenerationRequest request;
        request.profile.name = "RSA";
        request.profile.engine.generate = [](const std::uint8_t*, std::uint32_t, IDataProvider* privateKey,
                                             IDataProvider* publicKey, int, char*, int) {
            // The public key is written only after the private one succeeded, and the engine
            // reports success only if both did.
            return Write(privateKey, "private") && Write(publicKey, "public") ? 1 : 0;
        };
        // One converter serves both keys. It writes some output before it fails, so a started PEM
        // file exists that the job has to remove. The flag is copied into the lambda, which is
        // stored in the request.
        auto toPem = [fails = c.pemFails](IDataProvider*, int, IDataProvider* output, char* error, int) {
            Write(output, "-----BEGIN");
            if (fails)
                std::strcpy(error, "BER decode error");
            return fails ? 0 : 1;
        };
        request.profile.engine.publicDerToPem = toPem;
        request.profile.engine.privateDerToPem = toPem;
        request.derBinary = c.derBinary;
        request.derHex = c.derHex;
        request.pem = c.pem;
        request.folder = folder.Path() + "/";
        RecordingReport report;
        EXPECT_EQ(GenerateKeyFiles(request, report), c.files != 0);
        EXPECT_EQ(folder.EntryCount(), c.files);
        if (c.files == 0) {
            EXPECT_EQ(report.statuses.back(), "RSA keys Generation Failure");
            // Exactly one message is expected, made of the final status, a colon and the
            // converter's error text.
            EXPECT_EQ(report.messages, std::vector<std::string>{"RSA keys Generation Failure: BER decode error"});
            continue;
        }
        // Every file left in the folder must also be reported as shown; the loop below relies on
        // that list.
        ASSERT_EQ(report.shown.size(), static_cast<std::size_t>(c.files));
        for (const std::string& path : report.shown) {
            // The leading slash ties the match to the start of a path component. Private key files
            // must be readable and writable by their owner alone, in whichever form they are
            // written.
            if (path.find("/PrivateKey_") != std::string::npos) {
                EXPECT_EQ(ModeOf(path), 0600u) << path;
            }
            EXPECT_FALSE(ReadFileBytes(path).empty()) << path;
        }
    }
}

} // namespace
