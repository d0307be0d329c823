// SPDX-License-Identifier: GPL-3.0-or-later
// The Cipher page's window-free pieces: key texts to bytes in the three formats with their refusals, the output
// names, and runs of the job: outputs that replace older files only when whole, an item that stops at its first
// output that cannot be put in place, a cancel inside a row, and inputs of one name sent to one folder.
#include "app/tabs/cipher/CipherJob.h"

#include "app/CInputSource.h"
#include "data/IDataProvider.h"
#include "platform/sys/Event.h"
#include "tests/app/tabs/shared/RecordingRunReport.h"
#include "tests/support/ChildOutput.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <linux/fs.h>
#include <map>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using tessarin::test::ReadFileBytes;
using tessarin::test::ReadUntilChildEnds;
using tessarin::test::TempDir;

namespace {

struct TextCase
{
    CipherTextFormat format;
    std::string text;
    std::vector<std::uint8_t> bytes;
    std::string error;
};

TEST(CipherTextToBytes, FormatsAndRefusals)
{
    const std::string odd = "Key invalid hex buffer: it's size is not a multiple of 2 !";
    const std::string bad = "Key invalid hex buffer content !";
    const TextCase cases[] = {
        {CipherTextFormat::Hex, "", {}, ""},
        {CipherTextFormat::Hex, "00a1FF", {0x00, 0xA1, 0xFF}, ""},
        {CipherTextFormat::Hex, "0A 1b:FF -7e", {0x0A, 0x1B, 0xFF, 0x7E}, ""},
        {CipherTextFormat::Hex, "ABC", {}, odd},
        // The length counts the separators too: bytes with one separator between each two need one more at the end.
        {CipherTextFormat::Hex, "00 01", {}, odd},
        {CipherTextFormat::Hex, "00 01 ", {0x00, 0x01}, ""},
        {CipherTextFormat::Hex, "00:01:02:03", {}, odd},
        {CipherTextFormat::Hex, "00:01:02:03:", {0x00, 0x01, 0x02, 0x03}, ""},
        // A stray character or a lone digit would silently give another key.
        {CipherTextFormat::Hex, "ZZ", {}, bad},
        {CipherTextFormat::Hex, "0x1F", {}, bad},
        {CipherTextFormat::Hex, "A BC", {}, bad},
        // "é" is one character: five characters in all.
        {CipherTextFormat::Hex,
         "\xC3\xA9"
         "0011",
         {},
         odd},
        // The UTF-8 bytes of the text, counted in bytes.
        {CipherTextFormat::Ascii, "k\xC3\xA9y", {'k', 0xC3, 0xA9, 'y'}, ""},
        {CipherTextFormat::Unicode, "k\xC3\xA9", {'k', 0, 0xE9, 0}, ""},
        {CipherTextFormat::Unicode, "\xF0\x9F\x94\x91", {0x3D, 0xD8, 0x11, 0xDD}, ""},
    };
    for (const TextCase& c : cases) {
        std::vector<std::uint8_t> bytes = {0x55};
        EXPECT_EQ(CipherTextToBytes(c.format, c.text, "Key", bytes), c.error) << c.text;
        EXPECT_EQ(bytes, c.bytes) << c.text;
    }
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(CipherTextToBytes(CipherTextFormat::Hex, "1", "\"Auth Data\"", bytes),
              "\"Auth Data\" invalid hex buffer: it's size is not a multiple of 2 !");
}

TEST(CipherOutputNames, StemAndTimeStamp)
{
    const tessarin::sys::LocalTime t{2026, 3, 4, 5, 6, 7};
    const std::string stamp = FormatCipherTimeStamp(t);
    EXPECT_EQ(stamp, "2026_03_04_05_06_07");

    const CipherTableRow& aes = CipherTable[2];
    const CipherTableRow& salsa = CipherTable[47];
    ASSERT_STREQ(aes.name, "AES");
    ASSERT_STREQ(salsa.name, "Salsa20");
    const CipherModeTableRow& cbc = CipherModeTable[1];
    const CipherModeTableRow& ecb = CipherModeTable[0];
    EXPECT_EQ(MakeCipherOutputStem("a.txt", "", aes, cbc, CipherDirection::Encrypt), "a.txt.AES.CBC");
    EXPECT_EQ(MakeCipherOutputStem("a.txt", "", aes, cbc, CipherDirection::Decrypt), "a.txt.AES.CBC.decoded");
    EXPECT_EQ(MakeCipherOutputStem("a.txt", stamp, aes, ecb, CipherDirection::Encrypt),
              "a.txt_2026_03_04_05_06_07.AES.ECB");
    // The mode is named for stream ciphers too; no "_" without a name before the time.
    EXPECT_EQ(MakeCipherOutputStem("", stamp, salsa, cbc, CipherDirection::Decrypt),
              "2026_03_04_05_06_07.Salsa20.CBC.decoded");
}

const std::string kPlain = "The quick brown fox jumps over the lazy dog";
const std::string kPlainHex = "54686520717569636B2062726F776E20666F78206A756D7073206F76657220746865206C617A7920646F67";
const std::vector<std::uint8_t> kKey = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
const std::vector<std::uint8_t> kCbcIv = {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
// openssl enc -aes-128-cbc -K 000102030405060708090A0B0C0D0E0F -iv 0F0E0D0C0B0A09080706050403020100
const std::string kCbcOfPlain = "6F40DE04CE96F3426280FC4C87D9209AA2112AFAF1970696D85445E1FF6817DB4B32306BA0028EBE"
                                "4202250343A631F5";
const std::string kOther = "Another file of the same name";
const std::string kCbcOfOther = "36C410A83C16EA87B0B75E64C10FF863BE0771F0FC0E772ED0574F50F0D3FB64";
// python3 cryptography: AESGCM(bytes(range(16))).encrypt(bytes(range(12)), kPlain, b"header").
const std::vector<std::uint8_t> kGcmIv = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
const std::string kGcmOfPlain = "C704C2EE176E9E3720F203F859D41E28D54962C63998908695019E5B71368218EDC1FB9B95FACEC3"
                                "249B6E1A9CCC0157553686C72F9B9738B6B50B";

const CipherTableRow& Aes()
{
    return CipherTable[2];
}

std::string Bytes(const std::string& hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

/** AES over the files, Binary and Hex, in the mode given. */
CipherJobSettings AesSettings(CipherModeId mode, CipherDirection direction, OutputMode output = OutputMode_NextToInput)
{
    CipherJobSettings s;
    s.outputMode = output;
    s.binary = true;
    s.hex = true;
    s.key = kKey;
    s.mode = &CipherModeTable[static_cast<int>(mode)];
    s.iv = mode == CipherModeId::GCM ? kGcmIv : kCbcIv;
    if (mode == CipherModeId::GCM)
        s.authData = {'h', 'e', 'a', 'd', 'e', 'r'};
    s.padding = CipherPadding::Default;
    s.direction = direction;
    s.rows = {{&Aes(), CipherRowDone}};
    return s;
}

/** Records what a run shows; onStatus runs on each status (the worker's thread in the page). */
class RecordingReport : public tessarin::test::RecordingRunReport<ICipherJobReport>
{
public:
    void ResetRows() override { cells.clear(); }
    void SetRowResult(const CipherTableRow* cipher, std::string* text, std::uint32_t state) override
    {
        if (text)
            cells[cipher->name] = *text;
        states[cipher->name] = state;
    }

    std::map<std::string, std::string> cells;
    std::map<std::string, std::uint32_t> states;
};

void RunJob(const CipherJobSettings& settings, InputType type, const std::string& input, RecordingReport& report,
            bool subfolders = false)
{
    FolderFilters filters;
    filters.includeSubDirectories = subfolders;
    auto source = CInputSource::Create(type, input, filters);
    ASSERT_EQ(source->GetErrorText(), "");
    RunCipherJob(settings, *source, report);
}

const char* const kAskOpen = "Operation completed\r\nDo you want to open the output directory ?";

TEST(CipherJob, AWrongGcmKeyLeavesTheEarlierPlaintextWhole)
{
    TempDir dir;
    const std::string sealed = dir.Write("m.bin", Bytes(kGcmOfPlain));
    const std::string decoded = dir.File("m.bin.AES.GCM.decoded");
    {
        RecordingReport report;
        RunJob(AesSettings(CipherModeId::GCM, CipherDirection::Decrypt), InputType_File, sealed, report);
        ASSERT_EQ(report.states["AES"], CipherRowAuthenticated);
        ASSERT_EQ(ReadFileBytes(decoded + ".bin"), kPlain);
    }
    CipherJobSettings wrong = AesSettings(CipherModeId::GCM, CipherDirection::Decrypt);
    wrong.key[0] = 0xFF;
    RecordingReport report;
    RunJob(wrong, InputType_File, sealed, report);
    EXPECT_EQ(report.cells["AES"], "Authentication Failure");
    EXPECT_EQ(report.states["AES"], CipherRowFailed);
    EXPECT_EQ(ReadFileBytes(decoded + ".bin"), kPlain);
    EXPECT_EQ(ReadFileBytes(decoded + ".hex"), kPlainHex + std::string(1, '\0'));
    EXPECT_EQ(Entries(dir.Path()),
              (std::vector<std::string>{"m.bin", "m.bin.AES.GCM.decoded.bin", "m.bin.AES.GCM.decoded.hex"}));
    EXPECT_TRUE(report.messages.empty()) << "nothing written, nothing to offer";
    EXPECT_EQ(report.statuses.back(), "Operation Completed");
}

// An older output with the append-only flag takes neither a rename over it nor a write in place: the finished
// output cannot be put in place, and the row is a failure with the error line, never "File generated".
TEST(CipherJob, AnOutputThatCannotBePutInPlaceFailsTheRow)
{
    TempDir dir;
    const std::string input = dir.Write("m.txt", kPlain);
    const std::string older = dir.Write("m.txt.AES.CBC.bin", "older output");
    struct AppendOnly
    {
        int fd;
        bool Set(bool on)
        {
            int flags = 0;
            if (fd < 0 || ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0)
                return false;
            flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL;
            return ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ~AppendOnly()
        {
            Set(false);
            close(fd);
        }
    } appendOnly{open(older.c_str(), O_RDONLY)};
    if (!appendOnly.Set(true))
        GTEST_SKIP() << "the append-only flag needs root and a file system that has it";
    CipherJobSettings s = AesSettings(CipherModeId::CBC, CipherDirection::Encrypt);
    s.hex = false;
    RecordingReport report;
    RunJob(s, InputType_File, input, report);

    EXPECT_EQ(report.cells["AES"], "Error writing output file");
    EXPECT_EQ(report.states["AES"], CipherRowFailed);
    ASSERT_FALSE(report.messages.empty());
    EXPECT_NE(report.messages.back().find(
                  "Error writing file " + older +
                  ": Operation not permitted; the older file is unchanged; the finished data is in " + older + "."),
              std::string::npos)
        << report.messages.back();
    EXPECT_TRUE(report.shown.empty());
    EXPECT_EQ(ReadFileBytes(older), "older output");
    // The finished data is where the line says.
    const std::string& line = report.messages.back();
    const std::size_t at = line.find(" is in ") + 7;
    EXPECT_EQ(ReadFileBytes(line.substr(at, line.find_first_of("\r\n", at) - at)), Bytes(kCbcOfPlain));
}

// The input is cut short as the row starts, so the engine fails after it has written part of the output (its
// reads and writes go a chunk of 1 MiB at a time); with a cancel before the cut, as the run's reads fail after a
// Cancel. Neither leaves a file under the output's names, and older files stay whole.
TEST(CipherJob, ARowThatStopsPartWayLeavesNoOutputAndOlderFilesWhole)
{
    struct Case
    {
        const char* what;
        bool cancel;
        bool older;
        OutputMode output;
    } cases[] = {
        {"failure, no older files", false, false, OutputMode_NextToInput},
        {"failure over older files", false, true, OutputMode_NextToInput},
        {"cancel over older files", true, true, OutputMode_NextToInput},
        {"cancel, to the list", true, false, OutputMode_Buffer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string big = dir.Write("big.bin", std::string(3 << 20, 'b'));
        if (c.older) {
            dir.Write("big.bin.AES.CBC.bin", "older binary");
            dir.Write("big.bin.AES.CBC.hex", "older hex");
        }
        const std::vector<std::string> before = Entries(dir.Path());
        RecordingReport report;
        report.onStatus = [&](const std::string& text) {
            if (text != "Generating AES for big.bin...")
                return;
            if (c.cancel)
                report.cancel.Set();
            ASSERT_EQ(truncate(big.c_str(), 3 << 19), 0);
        };
        RunJob(AesSettings(CipherModeId::CBC, CipherDirection::Encrypt, c.output), InputType_File, big, report);

        EXPECT_EQ(Entries(dir.Path()), before);
        if (c.older) {
            EXPECT_EQ(ReadFileBytes(dir.File("big.bin.AES.CBC.bin")), "older binary");
            EXPECT_EQ(ReadFileBytes(dir.File("big.bin.AES.CBC.hex")), "older hex");
        }
        if (c.cancel) {
            EXPECT_EQ(report.cells["AES"], "Canceled");
            EXPECT_EQ(report.states["AES"], CipherRowDone) << "not failed";
            EXPECT_EQ(report.statuses.back(), "Operation Canceled");
            EXPECT_EQ(std::count(report.statuses.begin(), report.statuses.end(), "Operation Completed"), 0);
            EXPECT_TRUE(report.messages.empty()) << "no error and no completion box";
        } else {
            EXPECT_EQ(report.cells["AES"].rfind("Error reading offset ", 0), 0u) << report.cells["AES"];
            EXPECT_EQ(report.states["AES"], CipherRowFailed);
            EXPECT_EQ(report.statuses.back(), "Operation Completed");
            EXPECT_TRUE(report.messages.empty()) << "nothing written, nothing to offer";
        }
    }
}

// A row whose engine copies its input; g_asTheEngineEnds runs as it ends, its outputs open, none put in place.
std::function<void()> g_asTheEngineEnds;

int CopyInput(IDataProvider* input, uint64_t start, uint64_t size, IDataProvider* output, const uint8_t*, size_t,
              const uint8_t*, size_t, CipherPadding, CipherDirection, char*, int32_t)
{
    std::string bytes(size, '\0');
    std::uint64_t done = 0;
    if (input->Read(start, size, bytes.data(), &done) != 1 || done != size ||
        output->Write(0, size, bytes.data(), &done) != 1 || done != size)
        return 0;
    if (g_asTheEngineEnds)
        g_asTheEngineEnds();
    return 1;
}

TEST(CipherJob, ACancelDuringTheHexStepPutsNeitherOutputInPlace)
{
    const CipherTableRow copy{0, "Copy", 0, CipherEntryFn(&CopyInput)};
    TempDir dir;
    const std::string input = dir.Write("a.txt", kPlain);
    dir.Write("a.txt.Copy.CBC.bin", "older binary");
    dir.Write("a.txt.Copy.CBC.hex", "older hex");
    CipherJobSettings s = AesSettings(CipherModeId::CBC, CipherDirection::Encrypt);
    s.rows = {{&copy, CipherRowDone}};
    RecordingReport report;
    // Cancel pressed just as the engine ends: the press lands in the hex step.
    g_asTheEngineEnds = [&report] { report.cancel.Set(); };
    RunJob(s, InputType_File, input, report);
    g_asTheEngineEnds = nullptr;
    EXPECT_EQ(report.cells["Copy"], "Canceled");
    EXPECT_EQ(report.states["Copy"], CipherRowDone) << "not failed";
    EXPECT_EQ(ReadFileBytes(dir.File("a.txt.Copy.CBC.bin")), "older binary");
    EXPECT_EQ(ReadFileBytes(dir.File("a.txt.Copy.CBC.hex")), "older hex");
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"a.txt", "a.txt.Copy.CBC.bin", "a.txt.Copy.CBC.hex"}));
    EXPECT_TRUE(report.messages.empty()) << "nothing written, nothing to offer";
    EXPECT_EQ(report.statuses.back(), "Operation Canceled");
}

// Both older outputs have a second link, so each new one is copied over its older file in place. The binary one
// cannot be put in place, found before a byte of it is written over; the item stops there, and the hex output,
// which would fit, is not copied over its older file either. The finished binary data is kept where the line says.
TEST(CipherJob, AnItemStopsAtItsFirstOutputThatCannotBePutInPlace)
{
    struct Case
    {
        const char* what;
        bool fullDisk; ///< the outputs' folder a 1 MiB file system, where the binary output's copy finds no room
        const char* reason;
    } cases[] = {
        // The binary output grows by 100 KiB: those, its block maps and a few blocks more.
        {"full disk", true, "not enough free space to be sure of the copy: 136 KiB needed, 20 KiB free"},
        {"another file at the binary output's name", false, "another file took its name during the work"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string input = dir.Write("in.dat", std::string(200 << 10, 'i'));
        const std::string folder = dir.File("out");
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        const std::string bin = folder + "/in.dat.Copy.CBC.bin", hex = folder + "/in.dat.Copy.CBC.hex";
        const std::string victim = dir.Write("victim", "another user's file");
        const std::string olderBin(100 << 10, 'b'), olderHex(300 << 10, 'h');
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        // In a child: the small file system is mounted in a mount namespace of its own, gone with the child.
        const pid_t pid = fork();
        if (pid == 0) {
            close(pipeFds[0]);
            if (c.fullDisk &&
                (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                 mount("tessarin-test", folder.c_str(), "tmpfs", 0, "size=1m") != 0))
                _exit(98);
            std::string facts;
            auto write = [](const std::string& path, const std::string& bytes) {
                FILE* f = fopen(path.c_str(), "wb");
                const bool ok = f && fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
                return f && fclose(f) == 0 && ok;
            };
            if (!write(bin, olderBin) || !write(hex, olderHex) || link(bin.c_str(), (bin + ".link").c_str()) != 0 ||
                link(hex.c_str(), (hex + ".link").c_str()) != 0)
                _exit(97);
            const CipherTableRow copy{0, "Copy", 0, CipherEntryFn(&CopyInput)};
            CipherJobSettings s = AesSettings(CipherModeId::CBC, CipherDirection::Encrypt, OutputMode_SingleFolder);
            s.outputFolder = folder + "/";
            s.rows = {{&copy, CipherRowDone}};
            if (!c.fullDisk)
                g_asTheEngineEnds = [&] {
                    link(victim.c_str(), (bin + ".swap").c_str());
                    rename((bin + ".swap").c_str(), bin.c_str());
                };
            RecordingReport report;
            RunJob(s, InputType_File, input, report);
            // What the parent cannot see where the mount is.
            const std::string keptPrefix = "in.dat.Copy.CBC.bin.";
            std::string kept;
            for (const std::string& name : Entries(folder)) {
                const bool isKept = name.size() == keptPrefix.size() + 16 && name.rfind(keptPrefix, 0) == 0 &&
                                    name.compare(name.size() - 4, 4, ".tmp") == 0;
                facts += (isKept ? "<kept>" : name) + "\n";
                if (isKept)
                    kept = folder + "/" + name;
            }
            auto whole = [](bool same) { return same ? std::string("whole\n") : std::string("written over\n"); };
            facts += "cell: " + report.cells["Copy"] + "\n";
            facts += "kept binary: " + whole(ReadFileBytes(kept) == std::string(200 << 10, 'i'));
            facts += "older binary: " + whole(ReadFileBytes(bin + ".link") == olderBin);
            facts += "older hex: " + whole(ReadFileBytes(hex) == olderHex && ReadFileBytes(hex + ".link") == olderHex);
            facts += "victim: " + whole(ReadFileBytes(victim) == "another user's file");
            facts += "kept name: " + kept + "\n";
            facts += report.messages.empty() ? std::string() : report.messages.back();
            const bool sent = ::write(pipeFds[1], facts.data(), facts.size()) == static_cast<ssize_t>(facts.size());
            _exit(sent ? 0 : 96);
        }
        close(pipeFds[1]);
        int status = 0;
        const std::string facts = ReadUntilChildEnds(pipeFds[0], pid, &status);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 98) {
            std::printf("[  SKIPPED ] %s: no small file system can be mounted here\n", c.what);
            continue;
        }
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        const std::size_t at = facts.find("kept name: ");
        ASSERT_NE(at, std::string::npos) << facts;
        const std::size_t lineAt = facts.find('\n', at) + 1;
        const std::string kept = facts.substr(at + 11, lineAt - 1 - at - 11);
        EXPECT_EQ(facts.substr(0, at), "in.dat.Copy.CBC.bin\n<kept>\nin.dat.Copy.CBC.bin.link\nin.dat.Copy.CBC.hex\n"
                                       "in.dat.Copy.CBC.hex.link\n"
                                       "cell: Error writing output file\n"
                                       "kept binary: whole\n"
                                       "older binary: whole\n"
                                       "older hex: whole\n"
                                       "victim: whole\n");
        EXPECT_NE(facts.find("\nError writing file " + bin + ": " + c.reason +
                                 "; the older file is unchanged; the finished data is in " + kept + "\r\n",
                             lineAt - 1),
                  std::string::npos)
            << facts.substr(lineAt);
    }
}

// A Cancel in a list: nothing more is encrypted, but the files after it are still opened in turn, so one that
// cannot be opened is still reported, whichever checked row the Cancel falls in; the files written before it stay.
TEST(CipherJob, ACancelInAListStillReportsTheFilesAfterItThatCannotBeOpened)
{
    const CipherTableRow& camellia = CipherTable[3];
    ASSERT_STREQ(camellia.name, "Camellia");
    struct Case
    {
        const char* what;
        std::vector<CipherCheckedRow> rows;
        std::vector<std::string> outputsOfA;
    } cases[] = {
        {"in the only row", {{&Aes(), CipherRowDone}}, {"a.txt.AES.CBC.bin", "a.txt.AES.CBC.hex"}},
        {"in the first of two rows",
         {{&Aes(), CipherRowDone}, {&camellia, CipherRowDone}},
         {"a.txt.AES.CBC.bin", "a.txt.AES.CBC.hex", "a.txt.Camellia.CBC.bin", "a.txt.Camellia.CBC.hex"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TempDir dir;
        const std::string a = dir.Write("a.txt", kPlain);
        const std::string b = dir.Write("b.txt", kOther);
        const std::string c = dir.Write("c.txt", kOther);
        const std::string gone = dir.File("gone.txt");
        RecordingReport report;
        report.onStatus = [&report](const std::string& text) {
            if (text == "Generating AES for b.txt...")
                report.cancel.Set();
        };
        CipherJobSettings s = AesSettings(CipherModeId::CBC, CipherDirection::Encrypt);
        s.rows = k.rows;
        RunJob(s, InputType_FileList, a + ";" + b + ";" + gone + ";" + c, report);

        EXPECT_EQ(ReadFileBytes(dir.File("a.txt.AES.CBC.bin")), Bytes(kCbcOfPlain));
        std::vector<std::string> expected = k.outputsOfA;
        expected.insert(expected.end(), {"a.txt", "b.txt", "c.txt"});
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Entries(dir.Path()), expected);
        for (const std::string& status : report.statuses) {
            EXPECT_EQ(status.find("for c.txt"), std::string::npos) << status;
            EXPECT_EQ(status.find("Camellia for b.txt"), std::string::npos) << status;
        }
        EXPECT_EQ(report.statuses.back(), "Operation Canceled");
        ASSERT_FALSE(report.messages.empty());
        EXPECT_NE(report.messages.front().find(gone), std::string::npos) << report.messages.front();
    }
}

TEST(CipherJob, InputsOfOneNameGetDistinctOutputsInOneFolder)
{
    TempDir in;
    TempDir out;
    ASSERT_EQ(mkdir(in.File("one").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(in.File("two").c_str(), 0755), 0);
    in.Write("one/a.txt", kPlain);
    in.Write("two/a.txt", kOther);
    CipherJobSettings s = AesSettings(CipherModeId::CBC, CipherDirection::Encrypt, OutputMode_SingleFolder);
    s.outputFolder = out.Path() + "/";
    RecordingReport report;
    RunJob(s, InputType_Folder, in.Path(), report, true);

    ASSERT_EQ(Entries(out.Path()), (std::vector<std::string>{"a.txt.AES.CBC.bin", "a.txt.AES.CBC.hex",
                                                             "a.txt.AES.CBC_2.bin", "a.txt.AES.CBC_2.hex"}));
    // Each input has outputs of its own, whichever came first; each hex file goes with the binary of its number.
    std::vector<std::string> hexes;
    for (const char* stem : {"a.txt.AES.CBC", "a.txt.AES.CBC_2"}) {
        const std::string bin = ReadFileBytes(out.File(std::string(stem) + ".bin"));
        const std::string& hex = bin == Bytes(kCbcOfPlain) ? kCbcOfPlain : kCbcOfOther;
        EXPECT_EQ(bin, Bytes(hex)) << stem;
        EXPECT_EQ(ReadFileBytes(out.File(std::string(stem) + ".hex")), hex + std::string(1, '\0')) << stem;
        hexes.push_back(hex);
    }
    EXPECT_NE(hexes[0], hexes[1]);
    EXPECT_EQ(report.messages, std::vector<std::string>{kAskOpen});
    EXPECT_EQ(report.shown.size(), 4u) << "every output listed as generated";
    for (const std::string& path : report.shown)
        EXPECT_EQ(path.rfind(out.Path() + "/a.txt.AES.CBC", 0), 0u) << path;
}

} // namespace
