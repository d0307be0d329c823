// SPDX-License-Identifier: GPL-3.0-or-later
// The "Cipher" page in the real main window on the offscreen platform: round trips through files and through the
// list, authenticated decryption with its colours, the start-step refusals, outputs that replace older files only
// when whole, inputs of one name sent to one folder, an output folder that cannot be opened, cancel in a folder run
// and inside a row, the page's reactions to the input type, and a picture of a mixed run.
#include "app/CApplicationDialog.h"
#include "app/tabs/cipher/CCipherTab.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Dispatcher.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ReportTableView.h"
#include "platform/ui/Shell.h"
#include "resources/ProgramResources.h"
#include "resources/ResourceIds.h"
#include "resources/pages/CipherPageIds.h"
#include "tests/app/tabs/shared/PageWindowTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/ui/UiTestSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

// The text is 43 bytes, not a multiple of the 16-byte block, so each layout gives its own size.
// CBC pads it to 48 bytes (96 hex digits), a stream cipher keeps 43 (86 digits), and GCM keeps 43
// and adds a 16-byte tag (118 digits).
const std::string kPlain = "The quick brown fox jumps over the lazy dog";
// Hex in upper case, because the tests compare it with the page's own output, which is upper case
// too.
const std::string kKey = "000102030405060708090A0B0C0D0E0F";
const std::string kCbcIv = "0F0E0D0C0B0A09080706050403020100";
// openssl enc -aes-128-cbc -K <kKey> -iv <kCbcIv> of kPlain.
const std::string kCbcCipherText = "6F40DE04CE96F3426280FC4C87D9209AA2112AFAF1970696D85445E1FF6817DB4B32306BA0028EBE"
                                   "4202250343A631F5";
// python3 cryptography: AESGCM(bytes(range(16))).encrypt(bytes(range(12)), kPlain, b"header").
const std::string kGcmIv = "000102030405060708090A0B";
// The last 32 digits are the tag, which depends on the authenticated data as well. A run without
// "header" gives other last digits from the same key and IV.
const std::string kGcmCipherText = "C704C2EE176E9E3720F203F859D41E28D54962C63998908695019E5B71368218EDC1FB9B95FACEC3"
                                   "249B6E1A9CCC0157553686C72F9B9738B6B50B";

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // Taking each byte as unsigned char matters: a plain char of 0x80 or more may be negative, and
    // the shift would then index in front of the table.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// A snapshot of the names in a folder, not of their contents. Taken before and after a run, it
// also shows stray temporary files that no test knows by name.
std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives no fixed order, so without the sort two equal folders could
    // compare as different.
    std::sort(names.begin(), names.end());
    return names;
}

/**
 * The output-name clock (read as each file-output row starts) as a gate: the worker waits at the call numbered at
 * until Release, then runs onRelease there. Released at the latest when the gate goes, so that a failing test never
 * leaves the worker waiting.
 */
class ClockGate
{
public:
    // Calls are counted from 1. Calls before and after the chosen one pass straight through, so
    // the gate stops the worker once at most.
    explicit ClockGate(int at, std::function<void()> onRelease = {}) : m_at(at)
    {
        // The hook keeps a pointer to the gate and its own copy of onRelease. It must therefore be
        // taken out before the gate goes, which the destructor does.
        CipherClockSeam::Set([this, onRelease] {
            std::unique_lock<std::mutex> guard(m_lock);
            // Counting happens under the lock, so Reached, called from the test's thread, sees the
            // call as soon as the worker has given up the lock in the wait below.
            if (++m_calls == m_at) {
                m_changed.notify_all();
                // The wait frees the lock while it sleeps, which lets Reached and Release in. The
                // predicate covers spurious wake-ups, and also a Release that came before this
                // call: then there is no wait at all.
                m_changed.wait(guard, [this] { return m_released; });
                // onRelease runs on the worker's thread with the gate's lock held, so it must not
                // call Reached or Release, which would lock the same mutex again and hang.
                if (onRelease)
                    onRelease();
            }
            // The empty time has zero in each field, so dated outputs made under a gate carry the
            // stamp "_0000_00_00_00_00_00".
            return tessarin::sys::LocalTime{};
        });
    }
    ~ClockGate()
    {
        // Release has to come first: with the worker still held at the gate, the next line would
        // wait for it forever.
        Release();
        CipherClockSeam::Set({}); // waits for a call still inside the gate
    }
    // Meant for polling from PumpUntil, so that the GUI goes on being served while the worker is
    // on its way to the gate.
    bool Reached()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_calls >= m_at;
    }
    // May be called more than once: a test releases the gate itself and the destructor does so
    // again, which changes nothing.
    void Release()
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_released = true;
        }
        // The notification comes after the lock is dropped, so the woken worker can take the lock
        // at once.
        m_changed.notify_all();
    }

private:
    // Number of the call to hold, counted from 1. It never changes, so it needs no lock; m_calls
    // and m_released are touched only under m_lock.
    const int m_at;
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_calls = 0;
    bool m_released = false;
};

// Gives each test its own settings folder, data folder and recorded message boxes, and drives the
// page through its controls. The window is not opened here: a test first sets up its seams,
// environment and files and then calls Start, and the helpers that reach the page work only after
// that.
class CipherPage : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        Dispatcher::Install();
        RegisterProgramResources();
    }

    CipherPage()
    {
        // Points the settings at an empty folder of this test, so that neither the user's settings
        // nor those of an earlier test decide what the page starts with.
        setenv("XDG_CONFIG_HOME", m_config.Path().c_str(), 1);
        MessageBoxSeam::Reset();
        // Takes the place of the real file manager: the call is recorded and reported as a
        // success. The actions add up, while m_shownPaths holds only the paths of the last call.
        ShellSeam::SetHook([this](const std::string& action, const std::vector<std::string>& paths) {
            m_shown.push_back(action);
            m_shownPaths = paths;
            return true;
        });
        m_file = m_data.Write("plain.txt", kPlain);
    }
    ~CipherPage() override
    {
        // The window closes and its pending events are served while the hooks and the settings
        // folder still exist. A test that never came to Start has no window.
        if (m_dialog) {
            m_dialog->Close(0);
            Settle();
        }
        // The hook points at this fixture and must not outlive it.
        ShellSeam::SetHook({});
        CipherClockSeam::Set({});
        unsetenv("XDG_CONFIG_HOME");
    }

    void Start() { m_dialog = OpenMainWindow("Cipher", QSize(1000, 760)); }

    CCipherTab& Page() { return m_dialog->CipherTab(); }
    CCipherResultsList& List() { return *Page().GetResultsList(); }

    // Input types by index, as the tests use them: 0 a file, 1 a folder, 2 a hex string, 3 plain
    // text.
    void SetInput(int typeIndex, const std::string& text)
    {
        auto* type = m_dialog->GetDlgItemAs<QComboBox>(IDC_INPUT_TYPE);
        type->setCurrentIndex(typeIndex);
        // Qt sends activated only when a user picks an entry, not for setCurrentIndex, so it is
        // sent by hand to make the page react as it does to a real choice.
        emit type->activated(typeIndex);
        m_dialog->GetDlgItemAs<QComboBox>(IDC_INPUT_TEXT)->setEditText(QString::fromStdString(text));
    }
    void SetText(int id, const std::string& text)
    {
        Page().GetDlgItemAs<QLineEdit>(id)->setText(QString::fromStdString(text));
    }
    // Sends activated by hand for the same reason as SetInput, so that choosing a mode, for
    // example, also switches the fields that depend on it.
    void SetCombo(int id, int index)
    {
        auto* combo = Page().GetDlgItemAs<QComboBox>(id);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    void SetCheck(int id, bool on) { Page().GetDlgItemAs<QAbstractButton>(id)->setChecked(on); }
    void Click(int id) { Page().GetDlgItemAs<QAbstractButton>(id)->click(); }

    // Rows are looked up by name on each use, so the helpers built on this go on working after the
    // list is sorted.
    int RowOf(const std::string& name) { return RowNamed(List(), name); }
    // Starts by unchecking every row, since checks stay from one run to the next and a leftover
    // one would add its own outputs and results.
    void CheckOnly(std::initializer_list<const char*> names)
    {
        Click(IDC_CIPHER_UNCHECK_ALL);
        for (const char* name : names)
            List().SetItemChecked(RowOf(name), true);
    }
    // Column 2 holds the result: the data in hex for list output, otherwise a short message such
    // as "Files generated".
    std::string Result(const char* name) { return List().GetItemText(RowOf(name), 2); }
    std::uint32_t State(const char* name)
    {
        // Starts at 99, a value no test expects, so a state that was not filled in fails the
        // comparison instead of passing as 0. The tests meet 0 for a row done or canceled with
        // nothing authenticated, 1 for a tag that was right and 3 for a failure.
        std::uint32_t state = 99;
        List().GetItemData(RowOf(name), nullptr, &state);
        return state;
    }

    /** Key, IV, mode (table id), padding, output mode and file types. */
    void Configure(const std::string& key, const std::string& iv, int mode, int padding, int outputMode, bool bin,
                   bool hex, bool date = false)
    {
        // Format 0 reads the key and the IV as hex, which is why the tests pass both as hex
        // digits.
        SetCombo(IDC_CIPHER_KEY_FORMAT, 0);
        SetCombo(IDC_CIPHER_IV_FORMAT, 0);
        SetText(IDC_CIPHER_KEY, key);
        SetText(IDC_CIPHER_IV, iv);
        // The modes used most are 0, which takes no IV, 1 for CBC, 4 for CTR and 6 for GCM.
        // Padding 5 fills the last CBC block as openssl does, and 0 adds nothing to whole blocks.
        SetCombo(IDC_CIPHER_MODE, mode);
        SetCombo(IDC_CIPHER_PADDING, padding);
        // Output mode 0 writes to the list, 1 beside the input file and 2 into the chosen folder.
        Page().SetOutputModeRadios(outputMode);
        SetCheck(IDC_CIPHER_BINARY, bin);
        SetCheck(IDC_CIPHER_HEX, hex);
        SetCheck(IDC_CIPHER_DATE_TIME, date);
        // With a size of 0 the GCM runs here carry a full 16-byte tag. Both authentication fields
        // are reset on each call, so a test that needs authenticated data sets it after Configure.
        // The format of that data is left as it was.
        SetText(IDC_CIPHER_MAC_SIZE, "0");
        SetText(IDC_CIPHER_AUTH_DATA, "");
    }

    /** Clicks Encode or Decode and serves the GUI until the worker has finished. */
    void RunCommand(int button)
    {
        // The answers to the boxes of the run must be queued before this call, because the boxes
        // come up while it is still working.
        Click(button);
        // In a helper, a failed ASSERT leaves only the helper: the test goes on and its later
        // checks fail as well.
        ASSERT_TRUE(PumpUntil([this] { return !Page().IsWorkerRunning(); }));
        Settle();
    }

    // The texts of all boxes since the last Reset, in the order shown. Comparing the whole list
    // also catches a box too many.
    std::vector<std::string> Boxes()
    {
        std::vector<std::string> texts;
        for (const auto& shown : MessageBoxSeam::Record())
            texts.push_back(shown.text);
        return texts;
    }

    static void FixClock()
    {
        // The fields after the year all differ, so two of them swapped in an output name would
        // show. The stamp becomes "_2026_03_04_05_06_07".
        CipherClockSeam::Set([] { return tessarin::sys::LocalTime{2026, 3, 4, 5, 6, 7}; });
    }

    // Members go in reverse order, so the window is gone before the two folders it may still be
    // using.
    TempDir m_config;
    TempDir m_data;
    std::string m_file;
    std::unique_ptr<CApplicationDialog> m_dialog;
    std::vector<std::string> m_shown;
    std::vector<std::string> m_shownPaths;
};

// The line break is the two characters "\r\n", and the comparisons are exact.
const char* const kAskOpen = "Operation completed\r\nDo you want to open the output directory ?";

TEST_F(CipherPage, AesCbcRoundTripThroughFilesBesideTheInput)
{
    FixClock();
    Start();
    SetInput(0, m_file);
    // Mode 1, padding 5, output beside the input, both file types, and the date in the name.
    Configure(kKey, kCbcIv, 1, 5, 1, true, true, true);
    CheckOnly({"AES"});
    MessageBoxSeam::SetNextAnswer(IDYES);
    RunCommand(IDC_CIPHER_ENCODE);

    const std::string stem = m_data.File("plain.txt_2026_03_04_05_06_07.AES.CBC");
    // The name is built from the input's full name, the stamp, the cipher and the mode; both file
    // types share it up to the extension.
    const std::string bin = ReadFileBytes(stem + ".bin");
    EXPECT_EQ(Hex(bin), kCbcCipherText);
    // The .hex file holds the digits and one zero byte at the end: 97 bytes for the 48 bytes of
    // cipher text.
    EXPECT_EQ(ReadFileBytes(stem + ".hex"), kCbcCipherText + std::string(1, '\0'));
    EXPECT_EQ(Result("AES"), "Files generated");
    EXPECT_EQ(State("AES"), 0u);
    EXPECT_EQ(Boxes(), std::vector<std::string>{kAskOpen});
    EXPECT_EQ(m_shownPaths, (std::vector<std::string>{stem + ".bin", stem + ".hex"}));
    EXPECT_EQ(m_dialog->GetStatusText(), "Operation Completed");

    // The plaintext's name is taken by a longer file that anyone may read: it is replaced whole, and closed to others.
    const std::string decoded = stem + ".bin_2026_03_04_05_06_07.AES.CBC.decoded";
    // Write takes a name inside the folder, hence filename(). The 3000 bytes are far more than the
    // 43 of the plaintext, so a file written over from the front would keep a tail of 'o'.
    m_data.Write(fs::path(decoded + ".bin").filename().string(), std::string(3000, 'o'));
    ASSERT_EQ(chmod((decoded + ".bin").c_str(), 0644), 0);
    MessageBoxSeam::Reset();
    MessageBoxSeam::SetNextAnswer(IDNO);
    // Only the input changes. Key, IV, mode and the checked row stay as they were for encoding,
    // and the stamp is added once more to a name that already has one.
    SetInput(0, stem + ".bin");
    RunCommand(IDC_CIPHER_DECODE);
    EXPECT_EQ(ReadFileBytes(decoded + ".bin"), kPlain);
    EXPECT_EQ(ReadFileBytes(decoded + ".hex"), Hex(kPlain) + std::string(1, '\0'));
    // Decrypted data is for its owner only.
    struct stat st
    {};
    ASSERT_EQ(stat((decoded + ".bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((decoded + ".hex").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(CipherPage, GcmAuthenticatesWithTheRightKeyOnly)
{
    Start();
    SetInput(0, m_file);
    // Mode 6 with a 12-byte IV, the length used for the reference value.
    Configure(kKey, kGcmIv, 6, 5, 1, true, true);
    // Format 1 takes the authenticated data as text, so "header" goes in as its six bytes.
    SetCombo(IDC_CIPHER_AUTH_DATA_FORMAT, 1);
    SetText(IDC_CIPHER_AUTH_DATA, "header");
    CheckOnly({"AES"});
    MessageBoxSeam::SetNextAnswer(IDNO);
    RunCommand(IDC_CIPHER_ENCODE);
    const std::string encrypted = m_data.File("plain.txt.AES.GCM.bin");
    EXPECT_EQ(Hex(ReadFileBytes(encrypted)), kGcmCipherText);

    SetInput(0, encrypted);
    MessageBoxSeam::SetNextAnswer(IDNO);
    RunCommand(IDC_CIPHER_DECODE);
    const std::string decoded = m_data.File("plain.txt.AES.GCM.bin.AES.GCM.decoded");
    EXPECT_EQ(ReadFileBytes(decoded + ".bin"), kPlain);
    // State 1 sets a checked tag apart from the 0 of the CBC run, where there was nothing to
    // authenticate; the colour of the result cell follows it.
    EXPECT_EQ(State("AES"), 1u);
    EXPECT_EQ(List().GetItemBackColor(RowOf("AES"), 2), 0xD3F0C4u);

    // The wrong key: the row red with the engine's text, and the plaintext of the right key left whole.
    MessageBoxSeam::Reset();
    const auto before = FolderEntries(m_data.Path());
    // Only the first byte of the key differs. The output names stay the same, so plaintext
    // released before the tag was checked would land on the good files.
    SetText(IDC_CIPHER_KEY, "FF0102030405060708090A0B0C0D0E0F");
    // No answer is queued, as this run is to show no box.
    RunCommand(IDC_CIPHER_DECODE);
    EXPECT_EQ(Result("AES"), "Authentication Failure");
    EXPECT_EQ(State("AES"), 3u);
    EXPECT_EQ(List().GetItemBackColor(RowOf("AES"), 2), 0xB5B5FFu);
    EXPECT_EQ(ReadFileBytes(decoded + ".bin"), kPlain);
    EXPECT_EQ(ReadFileBytes(decoded + ".hex"), Hex(kPlain) + std::string(1, '\0'));
    EXPECT_EQ(FolderEntries(m_data.Path()), before);
    EXPECT_TRUE(Boxes().empty()) << "nothing generated, nothing to offer";
}

// Files larger than a chunk take the engine's threads (CTR on two of them, GCM's GHASH beside its counter): the
// outputs match python3-cryptography's and come back whole.
TEST_F(CipherPage, LargeFilesRoundTripThroughTheThreadedPaths)
{
    // 3 MiB and 5 bytes, so the last block is a partial one of 5 bytes.
    std::string big((3 << 20) + 5, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>((i * 131 + i / 4099) & 0xFF);
    const std::string file = m_data.Write("big.bin", big);
    Start();

    // CTR with a counter that carries inside the file.
    SetInput(0, file);
    // The counter block ends in FFF0, so its low two bytes overflow after 16 blocks: at offset 256
    // the 02 in front of them becomes 03. They overflow again each 65536 blocks, 1 MiB further on,
    // so a carry falls well inside the file as well as near its start.
    Configure(kKey, "0F0E0D0C0B0A0908070605040302FFF0", 4, 5, 1, true, false);
    CheckOnly({"AES"});
    MessageBoxSeam::SetNextAnswer(IDNO);
    RunCommand(IDC_CIPHER_ENCODE);
    const std::string ctrFile = m_data.File("big.bin.AES.CTR.bin");
    const std::string ctr = ReadFileBytes(ctrFile);
    // CTR adds neither padding nor a tag, so the sizes must be equal. The samples below also rely
    // on it, since the last one is counted from the end.
    ASSERT_EQ(ctr.size(), big.size());
    // The samples lie at the start, at 1.5 MiB, at 2.5 MiB and in the last 16 bytes. The last
    // begins 5 bytes into a block, so it takes 11 bytes of the last whole block and the 5 of the
    // partial one.
    const struct
    {
        size_t offset;
        const char* hex;
    } samples[] = {
        {0, "E786FF40C13651F4B7A4B13D05E95367"},
        {3 << 19, "8B8396A383BEC854C797B5829A98B82A"},
        {5 << 19, "20CD4DC2E461A52DF6BF21B87FC5ADEA"},
        {big.size() - 16, "2AB37D17FBEC83C243AED12D02EE4EE6"},
    };
    for (const auto& sample : samples)
        EXPECT_EQ(Hex(ctr.substr(sample.offset, 16)), sample.hex) << sample.offset;
    SetInput(0, ctrFile);
    MessageBoxSeam::SetNextAnswer(IDNO);
    RunCommand(IDC_CIPHER_DECODE);
    // Compared inside EXPECT_TRUE, so a failure does not print two strings of 3 MiB.
    EXPECT_TRUE(ReadFileBytes(ctrFile + ".AES.CTR.decoded.bin") == big);

    // GCM with authenticated data: the tag covers every chunk.
    SetInput(0, file);
    // Configure empties the authenticated data, so it has to be set after this call. The AES row
    // is still checked from the run before.
    Configure(kKey, kGcmIv, 6, 5, 1, true, false);
    SetCombo(IDC_CIPHER_AUTH_DATA_FORMAT, 1);
    SetText(IDC_CIPHER_AUTH_DATA, "header");
    MessageBoxSeam::SetNextAnswer(IDNO);
    RunCommand(IDC_CIPHER_ENCODE);
    const std::string gcmFile = m_data.File("big.bin.AES.GCM.bin");
    const std::string gcm = ReadFileBytes(gcmFile);
    // The 16 bytes added are the tag, written behind the data; the check of the tag below cuts it
    // out at big.size().
    ASSERT_EQ(gcm.size(), big.size() + 16);
    EXPECT_EQ(Hex(gcm.substr(0, 16)), "93EFA1476A94E5C153497F2B12045AA5");
    EXPECT_EQ(Hex(gcm.substr(big.size())), "68B6ADD57C8439EA945A667682A4495E");
    SetInput(0, gcmFile);
    MessageBoxSeam::SetNextAnswer(IDNO);
    RunCommand(IDC_CIPHER_DECODE);
    EXPECT_EQ(State("AES"), 1u);
    EXPECT_TRUE(ReadFileBytes(gcmFile + ".AES.GCM.decoded.bin") == big);
}

TEST_F(CipherPage, ListOutputKnownAnswerAndStreamRoundTrip)
{
    Start();
    // FIPS-197 appendix C.1.
    SetInput(2, "00112233445566778899aabbccddeeff");
    // One whole block, no IV and no padding, so the result is exactly the block of the standard.
    // With padding it would be longer than 32 digits.
    Configure(kKey, "", 0, 0, 0, true, false);
    CheckOnly({"AES"});
    MessageBoxSeam::SetNextAnswer(IDOK);
    RunCommand(IDC_CIPHER_ENCODE);
    EXPECT_EQ(Result("AES"), "69C4E0D86A7B0430D8CDB78070B4C55A");
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Operation Completed"});

    // A stream cipher there and back through the list.
    const std::string key32 = kKey + kKey;
    SetInput(3, kPlain);
    // Salsa20 gets a key of 32 bytes, the 16-byte one twice, and a nonce of 8 bytes.
    Configure(key32, "0001020304050607", 1, 5, 0, true, false);
    CheckOnly({"Salsa20"});
    MessageBoxSeam::SetNextAnswer(IDOK);
    RunCommand(IDC_CIPHER_ENCODE);
    const std::string cipherText = Result("Salsa20");
    ASSERT_EQ(cipherText.size(), 2 * kPlain.size());
    // Without this check, a cipher that handed its input straight through would pass the round
    // trip.
    EXPECT_NE(cipherText, Hex(kPlain));
    // The result goes back in as hex, input type 2, so decoding works on the same 43 bytes that
    // encoding produced.
    SetInput(2, cipherText);
    MessageBoxSeam::SetNextAnswer(IDOK);
    RunCommand(IDC_CIPHER_DECODE);
    EXPECT_EQ(Result("Salsa20"), Hex(kPlain));
    EXPECT_EQ(State("Salsa20"), 0u);
}

TEST_F(CipherPage, HexOnlyLeavesOnlyTheHexAndReplacesLongerOutputsWhole)
{
    TempDir out;
    TempDir scratch;
    // Set after both folders exist, so that only the run's own temporary files could appear in
    // scratch.
    setenv("TMPDIR", scratch.Path().c_str(), 1);
    Start();
    SetInput(0, m_file);
    Configure(kKey, kCbcIv, 1, 5, 2, false, true);
    Page().GetDlgItemAs<QComboBox>(IDC_CIPHER_OUTPUT_FOLDER)->setEditText(QString::fromStdString(out.Path()));
    CheckOnly({"AES"});
    // Longer outputs of an earlier run are replaced, not overwritten from the front.
    const std::string hexPath = out.File("plain.txt.AES.CBC.hex");
    // An output of 4000 bytes against the 97 of the new one: any old byte left behind would break
    // the exact comparison.
    out.Write("plain.txt.AES.CBC.hex", std::string(4000, 'x'));
    MessageBoxSeam::SetNextAnswer(IDNO);
    RunCommand(IDC_CIPHER_ENCODE);
    unsetenv("TMPDIR");
    // Only hex was asked for, so no .bin may stay beside it, not even an empty one.
    EXPECT_EQ(FolderEntries(out.Path()), std::vector<std::string>{"plain.txt.AES.CBC.hex"});
    EXPECT_EQ(ReadFileBytes(hexPath), kCbcCipherText + std::string(1, '\0'));
    EXPECT_EQ(scratch.EntryCount(), 0) << "the bytes never sat in the temporary folder under a name";

    const std::string binPath = out.File("plain.txt.AES.CBC.bin");
    out.Write("plain.txt.AES.CBC.bin", std::string(5000, 'y'));
    // The second run writes both types, replacing a longer .bin and the .hex made by the first
    // run.
    SetCheck(IDC_CIPHER_BINARY, true);
    MessageBoxSeam::SetNextAnswer(IDNO);
    RunCommand(IDC_CIPHER_ENCODE);
    EXPECT_EQ(Hex(ReadFileBytes(binPath)), kCbcCipherText);
    EXPECT_EQ(ReadFileBytes(hexPath), kCbcCipherText + std::string(1, '\0'));
}

TEST_F(CipherPage, ASecondClickFindsTheCommandsOff)
{
    Start();
    SetInput(2, "00112233445566778899aabbccddeeff");
    Configure(kKey, "", 0, 0, 0, true, false);
    CheckOnly({"AES"});
    // Two answers are queued, so a second run, if there were one, would find its answer and show
    // up in the list of boxes.
    MessageBoxSeam::SetNextAnswer(IDOK);
    MessageBoxSeam::SetNextAnswer(IDOK);
    // Both clicks come before the worker has had any chance to run.
    Click(IDC_CIPHER_ENCODE);
    // The buttons must be off by the time the click returns, not only once the worker runs. Qt's
    // click() does nothing on a disabled button, so the two clicks that follow have no effect.
    EXPECT_FALSE(Page().GetDlgItem(IDC_CIPHER_ENCODE)->isEnabled());
    EXPECT_FALSE(Page().GetDlgItem(IDC_CIPHER_DECODE)->isEnabled());
    Click(IDC_CIPHER_ENCODE);
    Click(IDC_CIPHER_DECODE);
    ASSERT_TRUE(PumpUntil([this] { return !Page().IsWorkerRunning(); }));
    Settle();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Operation Completed"}) << "one run only";
    EXPECT_EQ(Result("AES"), "69C4E0D86A7B0430D8CDB78070B4C55A");
}

TEST_F(CipherPage, AnOutputNameThatLeadsToTheInputLeavesTheInputWhole)
{
    const std::string link = m_data.File("plain.txt.AES.CBC.bin");
    // The name that the run will pick for its .bin is a link to the input, so opening it for
    // writing would empty the very file that is being read.
    fs::create_symlink(m_file, link);
    Start();
    SetInput(0, m_file);
    Configure(kKey, kCbcIv, 1, 5, 1, true, true);
    CheckOnly({"AES"});
    MessageBoxSeam::SetNextAnswer(IDOK);
    RunCommand(IDC_CIPHER_ENCODE);
    EXPECT_EQ(ReadFileBytes(m_file), kPlain);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"The following errors occured:\r\nError opening " + link +
                                                ": it is the input file\r\n"});
    EXPECT_EQ(State("AES"), 3u);
    EXPECT_FALSE(fs::exists(m_data.File("plain.txt.AES.CBC.hex")));
}

TEST_F(CipherPage, StartStepErrorsDoNoWork)
{
    // A plain file where a folder is needed: "blocker/sub" cannot be created below it.
    const std::string notAFolder = m_data.Write("blocker", "x");
    struct Case
    {
        const char* what;
        std::function<void(CipherPage&)> set;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"odd hex key", [](CipherPage& t) { t.SetText(IDC_CIPHER_KEY, "ABC"); },
         "Key invalid hex buffer: it's size is not a multiple of 2 !"},
        {"bad hex key", [](CipherPage& t) { t.SetText(IDC_CIPHER_KEY, "0G"); }, "Key invalid hex buffer content !"},
        {"odd hex IV", [](CipherPage& t) { t.SetText(IDC_CIPHER_IV, "123"); },
         "IV invalid hex buffer: it's size is not a multiple of 2 !"},
        {"bad hex IV", [](CipherPage& t) { t.SetText(IDC_CIPHER_IV, "QQ"); }, "IV invalid hex buffer content !"},
        {"bad MAC size",
         [](CipherPage& t) {
             t.SetCombo(IDC_CIPHER_MODE, 6);
             t.SetText(IDC_CIPHER_MAC_SIZE, "");
         },
         "Invalid Auth MAC size"},
        {"odd hex auth data",
         [](CipherPage& t) {
             t.SetCombo(IDC_CIPHER_MODE, 7);
             t.SetText(IDC_CIPHER_AUTH_DATA, "A");
         },
         "\"Auth Data\" invalid hex buffer: it's size is not a multiple of 2 !"},
        {"no file type",
         [](CipherPage& t) {
             t.SetCheck(IDC_CIPHER_BINARY, false);
             t.SetCheck(IDC_CIPHER_HEX, false);
         },
         "At least one file type has to be selected for an file output (Binary or Hex String)"},
        {"output folder that cannot be made",
         [&notAFolder](CipherPage& t) {
             t.Page().SetOutputModeRadios(2);
             t.Page()
                 .GetDlgItemAs<QComboBox>(IDC_CIPHER_OUTPUT_FOLDER)
                 ->setEditText(QString::fromStdString(notAFolder + "/sub"));
         },
         "Can't create output directory"},
    };
    Start();
    SetInput(0, m_file);
    // Two rows are checked, yet one box is expected per case: the refusal belongs to the whole
    // run, not to each row.
    CheckOnly({"AES", "Salsa20"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sets every field back to a good value first, so that each case breaks just one thing and
        // nothing is left from the case before.
        Configure(kKey, kCbcIv, 1, 5, 1, true, true);
        c.set(*this);
        MessageBoxSeam::Reset();
        MessageBoxSeam::SetNextAnswer(IDOK);
        // Taken again for each case, after the setup, so that a difference can only come from the
        // refused run.
        const auto before = FolderEntries(m_data.Path());
        RunCommand(IDC_CIPHER_ENCODE);
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.error});
        EXPECT_EQ(FolderEntries(m_data.Path()), before);
        EXPECT_EQ(Result("AES"), "");
        EXPECT_EQ(m_dialog->GetStatusText(), "Ready");
        EXPECT_TRUE(Page().GetDlgItem(IDC_CIPHER_ENCODE)->isEnabled());
        EXPECT_FALSE(Page().GetDlgItem(IDC_CIPHER_CANCEL)->isEnabled());
    }
}

TEST_F(CipherPage, CancelDuringAFolderRunKeepsWhatWasMade)
{
    TempDir folder;
    for (int i = 0; i < 5; ++i)
        folder.Write("f" + std::to_string(i) + ".txt", kPlain + std::to_string(i));
    // The clock is read once per output: it holds the worker at the second file until the test has clicked
    // Cancel.
    ClockGate gate(3);
    Start();
    SetInput(1, folder.Path());
    Configure(kKey, kCbcIv, 1, 5, 1, true, false, true);
    CheckOnly({"AES", "Blowfish"});
    MessageBoxSeam::SetNextAnswer(IDYES);
    // Clicks directly instead of using RunCommand, which would wait for a worker that is held at
    // the gate. The third clock call is the first row of f1.txt, after the two rows of f0.txt.
    Click(IDC_CIPHER_ENCODE);
    EXPECT_TRUE(PumpUntil([&] { return gate.Reached(); }));
    EXPECT_FALSE(Page().GetDlgItem(IDC_CIPHER_ENCODE)->isEnabled());
    // Cancel has to be clicked before Release, or the worker could finish more files first.
    Click(IDC_CIPHER_CANCEL);
    gate.Release();
    ASSERT_TRUE(PumpUntil([this] { return !Page().IsWorkerRunning(); }));
    Settle();

    EXPECT_EQ(m_dialog->GetStatusText(), "Operation Canceled");
    // The first file with both rows (Blowfish comes before AES in the list); the row that was reading when
    // Cancel came leaves nothing, and nothing of the later files is made. What was made is still offered.
    const std::string stamp = "_0000_00_00_00_00_00";
    const std::vector<std::string> made = {folder.File("f0.txt" + stamp + ".Blowfish.CBC.bin"),
                                           folder.File("f0.txt" + stamp + ".AES.CBC.bin")};
    // The five inputs and the two outputs of f0.txt make seven entries.
    EXPECT_EQ(FolderEntries(folder.Path()).size(), 5u + made.size());
    for (const std::string& path : made)
        EXPECT_TRUE(fs::exists(path)) << path;
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Operation canceled\r\nDo you want to open the output directory ?"});
    EXPECT_EQ(m_shownPaths, made);
}

// Yes to "open the output directory ?" where no file manager answers on the session bus and the desktop's opener
// gives up: the reason shows in an error box, as any failure does. A stand-in xdg-open is the only program on PATH.
TEST_F(CipherPage, AnOutputFolderThatCannotBeOpenedSaysWhyInABox)
{
    const std::string folder = m_data.Path();
    struct Case
    {
        const char* what;
        const char* opener; ///< the stand-in xdg-open's script; null: none on PATH
        std::string box;    ///< the error box after the question; empty: none
    } cases[] = {
        {"the opener gives up", "echo \"xdg-open: no method available for opening '$1'\" >&2; exit 3",
         "Cannot open the folder " + folder + ": xdg-open: no method available for opening '" + folder + "'"},
        {"the opener fails without a word", "exit 4",
         "Cannot open the folder " + folder + ": xdg-open ended with code 4"},
        {"no opener", nullptr,
         "Cannot open the folder " + folder +
             ": no program to open it was found (xdg-open, of the package xdg-utils, is not installed)"},
        {"the opener opens it", "exit 0", ""},
        // A file manager that the opener keeps in its foreground: after a while it is taken as started.
        {"the opener stays", "/bin/sleep 3", ""},
    };
    // Takes out the fixture's recording hook, so that the real way of opening a folder runs.
    ShellSeam::SetHook({});
    const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
    // An address where nothing listens, so no file manager of the desktop the test runs on can
    // answer.
    const std::string bus = "unix:path=" + m_data.File("no-session-bus");
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
    Start();
    SetInput(0, m_file);
    Configure(kKey, kCbcIv, 1, 5, 1, true, false);
    CheckOnly({"AES"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir bin;
        if (c.opener) {
            // The script starts through the absolute path /bin/sh and uses shell built-ins, with
            // sleep also given by its full path, because PATH holds nothing but this folder.
            const std::string opener = bin.Write("xdg-open", std::string("#!/bin/sh\n") + c.opener + "\n");
            ASSERT_EQ(chmod(opener.c_str(), 0755), 0);
        }
        setenv("PATH", bin.Path().c_str(), 1);
        MessageBoxSeam::Reset();
        MessageBoxSeam::SetNextAnswer(IDYES);
        // The second answer is for the error box. Where none comes it stays unused, and the Reset
        // of the next case comes before new answers are queued.
        MessageBoxSeam::SetNextAnswer(IDOK);
        RunCommand(IDC_CIPHER_ENCODE);
        // Put back before the checks, so that the narrow PATH lasts only for the run itself.
        setenv("PATH", oldPath.c_str(), 1);

        std::vector<std::string> boxes = {kAskOpen};
        if (!c.box.empty())
            boxes.push_back(c.box);
        EXPECT_EQ(Boxes(), boxes);
    }
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

TEST_F(CipherPage, InputsOfOneNameInSubfoldersGetOutputsOfTheirOwn)
{
    TempDir in;
    TempDir out;
    fs::create_directory(in.File("one"));
    fs::create_directory(in.File("two"));
    in.Write("one/a.txt", kPlain);
    in.Write("two/a.txt", "Another file of the same name");
    Start();
    // Without subfolders the run would find nothing, since both files lie one level down.
    m_dialog->CheckDlgButton(IDC_INCLUDE_SUBDIRECTORIES, true);
    SetInput(1, in.Path());
    Configure(kKey, kCbcIv, 1, 5, 2, true, true);
    Page().GetDlgItemAs<QComboBox>(IDC_CIPHER_OUTPUT_FOLDER)->setEditText(QString::fromStdString(out.Path()));
    CheckOnly({"AES"});
    MessageBoxSeam::SetNextAnswer(IDYES);
    RunCommand(IDC_CIPHER_ENCODE);

    EXPECT_EQ(m_dialog->GetStatusText(), "Operation Completed");
    EXPECT_EQ(Boxes(), std::vector<std::string>{kAskOpen});
    // The second output of a name gets "_2" before the extension, and both its file types share
    // the number. The list is in sorted order, as '.' comes before '_'.
    const std::vector<std::string> names = {"a.txt.AES.CBC.bin", "a.txt.AES.CBC.hex", "a.txt.AES.CBC_2.bin",
                                            "a.txt.AES.CBC_2.hex"};
    EXPECT_EQ(FolderEntries(out.Path()), names);
    std::vector<std::string> shown = m_shownPaths;
    // Which of the two inputs comes first depends on how the folder is read, so paths and contents
    // are compared sorted, without tying "_2" to one of them.
    std::sort(shown.begin(), shown.end());
    std::vector<std::string> paths;
    for (const std::string& name : names)
        paths.push_back(out.File(name));
    EXPECT_EQ(shown, paths);
    // openssl enc -aes-128-cbc of each input.
    std::vector<std::string> made = {Hex(ReadFileBytes(paths[0])), Hex(ReadFileBytes(paths[2]))};
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::string>{"36C410A83C16EA87B0B75E64C10FF863BE0771F0FC0E772ED0574F50F0D3FB64",
                                              kCbcCipherText}));
}

TEST_F(CipherPage, CancelInsideARowLeavesNoOutputAndNoError)
{
    const std::string big = m_data.Write("big.bin", std::string(3 << 20, 'b'));
    // Carries the zero stamp that the gate's clock gives, so it sits exactly where the canceled
    // row would have written.
    const std::string older = m_data.Write("big.bin_0000_00_00_00_00_00.AES.CBC.bin", "older output");
    // The clock is read as the row starts: it holds the worker there until Cancel was clicked, then cuts the
    // input short, as the run's reads end after a Cancel.
    ClockGate gate(1, [&big] { EXPECT_EQ(truncate(big.c_str(), 3 << 19), 0); });
    Start();
    SetInput(0, big);
    Configure(kKey, kCbcIv, 1, 5, 1, true, false, true);
    CheckOnly({"AES"});
    // Includes the older output, so the later comparison finds a file that was added as well as
    // one that was removed.
    const auto before = FolderEntries(m_data.Path());
    Click(IDC_CIPHER_ENCODE);
    EXPECT_TRUE(PumpUntil([&] { return gate.Reached(); }));
    // The worker is still held when Cancel is set; after Release it first cuts the file to half,
    // 1.5 MiB, and then goes on into the row.
    Click(IDC_CIPHER_CANCEL);
    gate.Release();
    ASSERT_TRUE(PumpUntil([this] { return !Page().IsWorkerRunning(); }));
    Settle();

    EXPECT_EQ(m_dialog->GetStatusText(), "Operation Canceled");
    EXPECT_TRUE(Boxes().empty()) << "no error and no completion box";
    EXPECT_EQ(Result("AES"), "Canceled");
    EXPECT_EQ(State("AES"), 0u);
    EXPECT_EQ(ReadFileBytes(older), "older output");
    EXPECT_EQ(FolderEntries(m_data.Path()), before);
}

TEST_F(CipherPage, InputTypeModeAndCopyReactions)
{
    Start();
    const auto enabled = [this](int id) { return Page().GetDlgItem(id)->isEnabled(); };
    const auto checked = [this](int id) { return Page().IsDlgButtonChecked(id); };

    // Starts from the folder mode, which a hex string does not allow, so the page has to move the
    // choice and not only disable the button.
    Page().SetOutputModeRadios(2);
    SetInput(2, "00");
    EXPECT_TRUE(checked(IDC_CIPHER_OUTPUT_LIST_MODE));
    EXPECT_FALSE(enabled(IDC_CIPHER_OUTPUT_INPUT_MODE));
    EXPECT_FALSE(enabled(IDC_CIPHER_OUTPUT_FOLDER_MODE));
    SetInput(1, m_data.Path());
    EXPECT_TRUE(checked(IDC_CIPHER_OUTPUT_INPUT_MODE));
    EXPECT_FALSE(checked(IDC_CIPHER_OUTPUT_LIST_MODE));
    EXPECT_FALSE(enabled(IDC_CIPHER_OUTPUT_LIST_MODE));
    EXPECT_TRUE(enabled(IDC_CIPHER_OUTPUT_FOLDER_MODE));
    SetInput(0, m_file);
    EXPECT_TRUE(enabled(IDC_CIPHER_OUTPUT_LIST_MODE));
    // The list mode is offered again for a file, but the choice made for the folder input stays.
    EXPECT_EQ(Page().GetOutputMode(), 1);

    SetCombo(IDC_CIPHER_MODE, 6);
    for (int id : {IDC_CIPHER_MAC_SIZE, IDC_CIPHER_AUTH_DATA_FORMAT, IDC_CIPHER_AUTH_DATA})
        EXPECT_TRUE(enabled(id)) << id;
    SetCombo(IDC_CIPHER_MODE, 4);
    for (int id : {IDC_CIPHER_MAC_SIZE, IDC_CIPHER_AUTH_DATA_FORMAT, IDC_CIPHER_AUTH_DATA})
        EXPECT_FALSE(enabled(id)) << id;

    // Three selected rows' results, joined by line breaks, none after the last.
    List().SetItemText(1, 2, "B1");
    List().SetItemText(3, 2, "D3");
    List().SetItemText(4, 2, "E4");
    for (int row : {1, 3, 4})
        List().SetItemSelected(row, true);
    // The rows picked above skip row 2, so a copy of the whole range, not of the selection, would
    // show in the text.
    Page().OnMenuCommand(&List(), List().GetPopupMenu().GetItemId(0));
    EXPECT_EQ(GetClipboardText(), "B1\r\nD3\r\nE4");
    EXPECT_EQ(List().GetPopupMenu().GetMenu()->actions().at(0)->text(), "Copy Selected Cipher Results");
    // The program's own icons: a desktop without an icon theme shows them too.
    for (int i : {0, 1})
        EXPECT_FALSE(List().GetPopupMenu().GetMenu()->actions().at(i)->icon().isNull()) << i;
    for (int id : {IDC_CIPHER_CHECK_ALL, IDC_CIPHER_UNCHECK_ALL, IDC_CIPHER_CHECK_SELECTED, IDC_CIPHER_UNCHECK_SELECTED,
                   IDC_CIPHER_ENCODE, IDC_CIPHER_DECODE, IDC_CIPHER_CANCEL})
        EXPECT_FALSE(Page().GetDlgItemAs<QAbstractButton>(id)->icon().isNull()) << id;

    // Nothing checked at the close: every row is checked at the next start.
    Click(IDC_CIPHER_UNCHECK_ALL);
    // Closed and destroyed before the second Start, which uses the same settings folder and so
    // reads what this window saved.
    ASSERT_TRUE(m_dialog->Close(0));
    Settle();
    m_dialog.reset();
    Start();
    for (int r = 0; r < List().GetItemCount(); ++r)
        EXPECT_TRUE(List().IsItemChecked(r)) << r;
}

TEST_F(CipherPage, PictureOfAMixedRun)
{
    Start();
    SetInput(3, kPlain);
    // GCM into the list, without authenticated data.
    Configure(kKey, kGcmIv, 6, 5, 0, true, false);
    CheckOnly({"AES"});
    MessageBoxSeam::SetNextAnswer(IDOK);
    RunCommand(IDC_CIPHER_ENCODE);
    const std::string sealed = Result("AES");
    // 43 bytes and the 16-byte tag make 59, so 118 digits.
    ASSERT_EQ(sealed.size(), 2 * (kPlain.size() + 16));

    // AES opens it, Camellia fails its tag, a stream cipher has no tag to check; sorted by name, all three show.
    List().SortByColumn(0);
    SetInput(2, sealed);
    // All three get the same key, IV and bytes. Only AES made the tag, so Camellia computes
    // another one and refuses.
    CheckOnly({"AES", "Camellia", "ChaCha20"});
    MessageBoxSeam::Reset();
    MessageBoxSeam::SetNextAnswer(IDOK);
    RunCommand(IDC_CIPHER_DECODE);
    EXPECT_EQ(Result("AES"), Hex(kPlain));
    EXPECT_EQ(State("AES"), 1u);
    EXPECT_EQ(Result("Camellia"), "Authentication Failure");
    EXPECT_EQ(State("Camellia"), 3u);
    // ChaCha20 takes the tag for ordinary data and decodes all 59 bytes, so its result is as long
    // as the input, while AES gives back 43 bytes only.
    EXPECT_EQ(Result("ChaCha20").size(), sealed.size());
    EXPECT_EQ(State("ChaCha20"), 0u);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Operation Completed"}) << "engine failures are not collected";

    // The path is relative, so the picture lands below the folder the test was started in; mkpath
    // also succeeds if it is already there.
    QDir().mkpath("screenshots");
    EXPECT_TRUE(m_dialog->GetWindow()->grab().save("screenshots/cipher-page.png"));
}

} // namespace
} // namespace tessarin::test
