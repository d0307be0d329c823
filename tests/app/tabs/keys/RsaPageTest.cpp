// SPDX-License-Identifier: GPL-3.0-or-later
// The "Rsa (OAEP SHA1)" page driven in the real main window on the offscreen platform: key generation in the
// three forms and conversion, a folder through Encode, Decode, Sign and Verify with the results window, every
// input data format and signature source, the buffer texts of Decode, and interoperability with openssl.
#include "app/CApplicationDialog.h"
#include "app/tabs/keys/CRsaTab.h"
#include "app/tabs/keys/CSignatureResultsDialog.h"
#include "app/tabs/keys/PublicKeyFiles.h"
#include "framework/ui/CTabPageHost.h"
#include "platform/ui/Dispatcher.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ReportListModel.h"
#include "platform/ui/ReportTableView.h"
#include "platform/ui/Shell.h"
#include "platform/ui/TextView.h"
#include "publickey/KeyConversions.h"
#include "resources/ProgramResources.h"
#include "resources/ResourceIds.h"
#include "resources/pages/RsaPageIds.h"
#include "tests/app/tabs/keys/KeyPageTestSupport.h"
#include "tests/app/tabs/keys/RsaFixtures.h"
#include "tests/support/TempDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace tessarin::ui;
using namespace tessarin::test;
namespace fs = std::filesystem;
using Rows = ResultsWatch::Rows;
// The limit given to PumpUntil by the tests that press a button directly. It bounds the wait and
// does not set its length, since the wait also ends when its condition holds.
constexpr int kWorkerTimeoutMs = 120000; // key generation under the sanitizers

// Reads the whole file byte for byte, zero bytes included. A file that cannot be opened gives an
// empty string and no error, so a check that must tell "missing" from "empty" has to ask
// fs::exists as well.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Encodes without using the program's own encoder, so expected texts do not come from the code
// under test. `url` changes only the last two characters of the alphabet; the '=' padding is
// written in both variants, and no line breaks are added.
std::string Base64(const std::string& bytes, bool url)
{
    const char* alphabet = url ? "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"
                               : "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Written as i + 2 < size, not i < size - 2: the size is unsigned, and for an empty or
    // one-byte input the subtraction would wrap round to a huge number.
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts matter because char may be signed: a byte of 0x80 or more would turn negative
        // and set the bits of its neighbours. Three bytes make 24 bits, read as four groups of
        // six: "Man" is 0x4D616E, which gives 19, 22, 5, 46 and so "TWFu".
        const unsigned v =
            (std::uint8_t(bytes[i]) << 16) | (std::uint8_t(bytes[i + 1]) << 8) | std::uint8_t(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6)
            out += alphabet[(v >> s) & 63];
    }
    // One or two bytes can be left. They are placed at the top of the 24 bits as in the loop, with
    // zeros below: "M" becomes "TQ==" and "Ma" becomes "TWE=".
    const std::size_t rest = bytes.size() - i;
    if (rest) {
        unsigned v = std::uint8_t(bytes[i]) << 16;
        if (rest == 2)
            v |= std::uint8_t(bytes[i + 1]) << 8;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += rest == 2 ? alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// The fixture of the window tests. GoogleTest builds a new object for each test, so page settings
// and both folders start fresh; within one test, however, ticks, selections and texts stay as the
// last step left them, and many steps below rely on that.
class RsaPage : public KeyPageWindow
{
protected:
    // The base class has run before this body, so the page exists, and the folder members are
    // constructed too, so m_keys already has its path. Tests that generate keys without setting a
    // length get 1024 bits.
    RsaPage() : KeyPageWindow("Rsa (OAEP SHA1)")
    {
        Page().SetDlgItemText(IDC_RSA_KEY_LENGTH, "1024");
        Page().SetDlgItemText(IDC_RSA_KEY_FOLDER, m_keys.Path());
    }

    CPublicKeyPage& KeyPage() override { return m_dialog->RsaTab(); }
    CRsaTab& Page() { return m_dialog->RsaTab(); }
    std::string ResultText() { return TextOf(IDC_RSA_RESULT); }

    /** The openssl key pair in PEM files, selected on the page. */
    void UseFixtureKeys()
    {
        // Write returns the full path of the file it made, which is what the edit needs.
        Page().SetDlgItemText(IDC_RSA_PUBLIC_KEY, m_keys.Write("public.pem", rsafixtures::kPublicPem));
        Page().SetDlgItemText(IDC_RSA_PRIVATE_KEY, m_keys.Write("private.pem", rsafixtures::kPrivatePem));
        // One format box serves both keys, so the public and the private file must be in the same
        // encoding. Tests that later name other key files have to name PEM files or change this
        // selection.
        Select(IDC_RSA_KEY_FORMAT, KeyEncoding_Pem);
    }

    // Keys and data are kept apart so that counts of key files or of entries in m_keys are not
    // disturbed by inputs and outputs.
    TempDir m_keys, m_data;
};

// Three steps that build on each other: the first generation supplies the paths and bytes, the
// second must leave them alone, and the conversion reads the PEM files of the first.
TEST_F(RsaPage, GeneratesThreeFormsExclusivelyAndConvertsPemBackToDer)
{
    // The answer Yes goes to the question about opening the output directory. It is what makes the
    // page hand its files to the file manager, and so what fills `shown`.
    auto boxes = Click(IDC_RSA_GENERATE, IDYES);
    ASSERT_EQ(Texts(boxes),
              std::vector<std::string>{"Key generation successfully completed\r\nDo you want to open the output "
                                       "directory ?"});
    const std::vector<std::string> first = KeyFiles(m_keys.Path());
    ASSERT_EQ(first.size(), 6u);
    for (const std::string& file : first) {
        EXPECT_TRUE(IsKeyFileName(file)) << file;
        // Only the private key files are held to owner-only access; the mode of the public ones is
        // not checked.
        if (file.starts_with("Private")) {
            EXPECT_EQ(FileMode(m_keys.File(file)), 0600u) << file;
        }
    }
    // Shown in the file manager in the order written: .bin, .hex, PEM; public before private.
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_TRUE(shown[0].ends_with(".bin") && shown[0].find("PublicKey_") != std::string::npos);
    EXPECT_TRUE(shown[5].ends_with("_PEM.txt") && shown[5].find("PrivateKey_") != std::string::npos);
    // The order makes the index twice the form plus one for private: 0 and 1 are the .bin pair, 2
    // and 3 the .hex pair, 4 and 5 the PEM pair.
    const std::string publicBin = shown[0], privateBin = shown[1], publicHex = shown[2];
    const std::string publicPem = shown[4], privatePem = shown[5];
    // The .hex file: the .bin bytes as upper-case hex and one zero byte.
    std::string hex;
    // The loop variable is unsigned so that "%02X" gives two digits. A signed 0x82 would be
    // widened to a negative int and print as FFFFFF82, cut to "FF" by the three-byte buffer.
    for (unsigned char c : ReadFile(publicBin)) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", c);
        hex += pair;
    }
    // The zero byte is added as a counted string, since the literal "\0" would convert to an empty
    // string and the check would miss it.
    EXPECT_EQ(ReadFile(publicHex), hex + std::string(1, '\0'));
    // A snapshot by file name, completed below with the placeholder files and compared after the
    // second generation.
    std::map<std::string, std::string> before;
    for (const std::string& file : first)
        before[file] = ReadFile(m_keys.File(file));

    // A second generation "in the same second": every stamp of the next minute is taken already (by one file
    // each), so the new set gets the next number and every file seen before stays whole.
    const std::time_t now = std::time(nullptr);
    // Covers 61 seconds, from one before now to 59 after, so whichever second the generation
    // stamps within that time is occupied. Starting one second early allows for the clock moving
    // on between reading it and using it.
    for (std::time_t t = now - 1; t < now + 60; ++t) {
        std::tm local{};
        localtime_r(&t, &local);
        char name[64];
        // The name must match the program's stamp exactly to block it, hence local time and the
        // corrections for struct tm, which counts years from 1900 and months from 0: 124 and 2
        // stand for 2024 and 03.
        std::snprintf(name, sizeof name, "PublicKey_%04d_%02d_%02d_%02d_%02d_%02d.bin", local.tm_year + 1900,
                      local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
        // A name that exists here belongs to the first generation. Writing over it would destroy
        // the very bytes that the snapshot is meant to protect.
        if (!fs::exists(m_keys.File(name))) {
            m_keys.Write(name, "kept");
            before[name] = "kept";
        }
    }
    // Counted after the placeholders are in place, so the difference afterwards is the new set
    // alone.
    const std::size_t taken = KeyFiles(m_keys.Path()).size();
    // Without this the entries of the first generation could be mixed with those of the second,
    // and the count and the suffix check would mean nothing.
    shown.clear();
    Click(IDC_RSA_GENERATE, IDYES);
    EXPECT_EQ(KeyFiles(m_keys.Path()).size(), taken + 6);
    ASSERT_EQ(shown.size(), 6u);
    // All six names must carry "_2", although a placeholder blocks only the public .bin name: the
    // number belongs to the set, so the files of one key pair can be recognised as such.
    for (const std::string& path : shown)
        EXPECT_TRUE(IsKeyFileName(fs::path(path).filename().string(), "", "_2")) << path;
    for (const auto& [file, bytes] : before)
        EXPECT_EQ(ReadFile(m_keys.File(file)), bytes) << file;

    // PEM to DER gives the .bin bytes back (and their hex text).
    Page().SetDlgItemText(IDC_RSA_PUBLIC_KEY, publicPem);
    Page().SetDlgItemText(IDC_RSA_PRIVATE_KEY, privatePem);
    Select(IDC_RSA_KEY_FORMAT, KeyEncoding_Pem);
    EXPECT_EQ(Page().GetDlgItemText(IDC_RSA_CONVERT_LABEL), "Convert Key from PEM to DER");
    boxes = Click(IDC_RSA_CONVERT);
    // Drops the four characters of ".txt". The converted names keep the rest, so a file ending in
    // "_PEM.txt" turns into one ending in "_PEM_DER.bin".
    const std::string base = publicPem.substr(0, publicPem.size() - 4);
    const std::string privateBase = privatePem.substr(0, privatePem.size() - 4);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Public Key and Private Key successfully converted.\r\nGenerated files:\r\n" + base +
                                 "_DER.bin,\r\n" + base + "_DER.hex,\r\n" + privateBase + "_DER.bin,\r\n" +
                                 privateBase + "_DER.hex");
    EXPECT_EQ(ReadFile(base + "_DER.bin"), ReadFile(publicBin));
    EXPECT_EQ(ReadFile(privateBase + "_DER.bin"), ReadFile(privateBin));
    // Compared with the bare digits: the .hex file of a conversion does not end in the zero byte
    // that the generated one has.
    EXPECT_EQ(ReadFile(base + "_DER.hex"), hex);
    EXPECT_EQ(FileMode(privateBase + "_DER.bin"), 0600u);
    EXPECT_EQ(m_dialog->GetStatusText(), "RSA keys conversion success");

    // Converting again asks before replacing; No keeps the file and counts as an error.
    boxes = Click(IDC_RSA_CONVERT, IDNO);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].text, "File " + base + "_DER.bin already exists.\r\nDo you want to replace it ?");
    EXPECT_EQ(m_dialog->GetStatusText(), "Errors during RSA keys conversion");
}

// Tests the choice of names without a window. The time is passed in, so the expected names can be
// written out, and the three flags ask for the .bin, .hex and PEM forms in that order.
TEST(RsaKeyFileNames, ASecondSetInTheSameSecondGetsTheNextNumber)
{
    TempDir folder;
    const tessarin::sys::LocalTime time{2024, 3, 2, 14, 5, 9};
    const std::string dir = folder.Path() + "/";
    KeyFileSet set = ChooseKeyFileNames(dir, "", time, {true, false, true});
    EXPECT_EQ(set.publicBin, dir + "PublicKey_2024_03_02_14_05_09.bin");
    EXPECT_EQ(set.privatePem, dir + "PrivateKey_2024_03_02_14_05_09_PEM.txt");
    // A form that was not asked for leaves its name empty, so a caller can tell which files to
    // write.
    EXPECT_TRUE(set.publicHex.empty());
    folder.Write("PrivateKey_2024_03_02_14_05_09_PEM.txt", "kept");
    // The label is part of the name, so the file that exists does not collide with this set and no
    // number is added.
    set = ChooseKeyFileNames(dir, "ECDSA-P-secp256k1", time, {true, true, true});
    EXPECT_EQ(set.publicBin, dir + "PublicKey_ECDSA-P-secp256k1_2024_03_02_14_05_09.bin");
    // One taken name, the private PEM, moves the whole set to "_2". The number follows the seconds
    // and comes before "_PEM".
    set = ChooseKeyFileNames(dir, "", time, {true, true, true});
    EXPECT_EQ(set.publicHex, dir + "PublicKey_2024_03_02_14_05_09_2.hex");
    EXPECT_EQ(set.privatePem, dir + "PrivateKey_2024_03_02_14_05_09_2_PEM.txt");
    // Choosing names never touches the existing file.
    EXPECT_EQ(ReadFile(folder.File("PrivateKey_2024_03_02_14_05_09_PEM.txt")), "kept");

    // Any entry takes a name, a dangling link too (a key file is never created through one).
    const tessarin::sys::LocalTime later{2024, 3, 2, 14, 5, 10};
    // The link's target does not exist, so a test that follows links, as fs::exists does, would
    // call this name free. The public .bin name is free, yet it gets the number along with the
    // private one.
    ASSERT_EQ(symlink("nowhere", folder.File("PrivateKey_2024_03_02_14_05_10.bin").c_str()), 0);
    set = ChooseKeyFileNames(dir, "", later, {true, false, false});
    EXPECT_EQ(set.publicBin, dir + "PublicKey_2024_03_02_14_05_10_2.bin");
    EXPECT_EQ(set.privateBin, dir + "PrivateKey_2024_03_02_14_05_10_2.bin");
    // Here a directory holds the public .hex name. The private .hex name is free, but both keys of
    // a set share the number.
    ASSERT_EQ(mkdir(folder.File("PublicKey_2024_03_02_14_05_10.hex").c_str(), 0755), 0);
    set = ChooseKeyFileNames(dir, "", later, {false, true, false});
    EXPECT_EQ(set.privateHex, dir + "PrivateKey_2024_03_02_14_05_10_2.hex");
}

// One folder goes through the four commands in turn, with the state of the page carried from one
// to the next: outputs of Encode are the inputs of Decode, and the signatures made by Sign are
// what Verify looks for.
TEST_F(RsaPage, FolderThroughEncodeDecodeSignAndVerify)
{
    UseFixtureKeys();
    // The second text needs its length, 6 + 1 + 4 = 11, because a plain literal would end at the
    // zero byte. The third stays under the limit of OAEP with SHA-1 for a 128-byte modulus, 128 -
    // 2 * 20 - 2 = 86 bytes.
    const std::string plain[3] = {"first file", std::string("second\0file", 11), std::string(80, 'x')};
    fs::create_directories(m_data.File("in"));
    for (int i = 0; i < 3; ++i)
        m_data.Write("in/" + std::to_string(i) + ".txt", plain[i]);
    // Outputs go to folders of their own, so "in" still holds nothing but the three texts when it
    // is signed.
    TempDir encoded, decoded;

    // Encode into one folder.
    SetInput(1, m_data.File("in"));
    EXPECT_TRUE(Page().IsFileListLayout());
    EXPECT_EQ(Page().GetDlgItemText(IDC_RSA_SIGNATURE), "FileName.ext.sig in the FileName.ext directory");
    Tick(IDC_RSA_SINGLE_FOLDER);
    Page().SetDlgItemText(IDC_RSA_OUTPUT, encoded.Path());
    SavePicture(m_dialog->GetWindow(), "rsa-page-folder");
    auto boxes = Click(IDC_RSA_ENCODE);
    ASSERT_EQ(Texts(boxes),
              std::vector<std::string>{"Operation completed\r\nDo you want to open the output directory ?"});
    EXPECT_EQ(m_dialog->GetStatusText(), "Ready");
    // The ciphertext is as long as the modulus whatever the plaintext's length, so inputs of 10,
    // 11 and 80 bytes all give 128.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ReadFile(encoded.File(std::to_string(i) + ".txt.rsa")).size(), 128u);

    // Decode them into another: the plaintexts back, for the owner alone.
    SetInput(1, encoded.Path());
    // The single-folder choice is still ticked from Encode; only the target changes.
    Page().SetDlgItemText(IDC_RSA_OUTPUT, decoded.Path());
    Click(IDC_RSA_DECODE);
    for (int i = 0; i < 3; ++i) {
        // Decode appends to the full input name and removes nothing, so "0.txt.rsa" becomes
        // "0.txt.rsa.rsa.decoded".
        const std::string path = decoded.File(std::to_string(i) + ".txt.rsa.rsa.decoded");
        EXPECT_EQ(ReadFile(path), plain[i]);
        EXPECT_EQ(FileMode(path), 0600u);
    }

    // Sign next to the inputs, then verify the folder's .txt files.
    SetInput(1, m_data.File("in"));
    Tick(IDC_RSA_NEXT_TO_INPUT);
    boxes = Click(IDC_RSA_SIGN);
    EXPECT_EQ(Texts(boxes), std::vector<std::string>{"Operation Completed"});
    // The folder now also holds the .sig files just written. Without the filter they would be
    // taken as inputs too, and Verify would look for signatures of signatures.
    m_dialog->GetOptions()->FolderDirectoriesIncludeFiltersEnabled = 1;
    m_dialog->GetOptions()->FolderDirectoriesIncludeFilters = "*.txt";
    SetInput(1, m_data.File("in"));
    {
        // The watch has to exist before the click, because the results window opens and is read
        // while Click is still running. Each block has its own, so rows of an earlier run cannot
        // leak in.
        ResultsWatch watch;
        watch.picture = "rsa-signature-results";
        // While the worker runs: the five commands off, Cancel on (a list), the page busy.
        std::vector<bool> enabled;
        // Only records the states; they are compared after Click returns. The seven values are the
        // five commands, Cancel and IsBusy, in that order.
        watch.onShow = [&] {
            for (int id :
                 {IDC_RSA_GENERATE, IDC_RSA_ENCODE, IDC_RSA_DECODE, IDC_RSA_SIGN, IDC_RSA_VERIFY, IDC_RSA_CANCEL})
                enabled.push_back(Page().GetDlgItem(id)->isEnabled());
            enabled.push_back(Page().IsBusy());
        };
        boxes = Click(IDC_RSA_VERIFY);
        EXPECT_EQ(enabled, (std::vector<bool>{false, false, false, false, false, true, true}));
        EXPECT_FALSE(Page().GetDlgItem(IDC_RSA_CANCEL)->isEnabled());
        EXPECT_TRUE(Page().GetDlgItem(IDC_RSA_VERIFY)->isEnabled());
        EXPECT_FALSE(Page().IsBusy());
        // boxes[0] is evaluated only when the check fails, that is when there is a box, so the
        // empty vector is not indexed.
        EXPECT_TRUE(boxes.empty()) << boxes[0].text;
        EXPECT_EQ(watch.title, "RSA Signature checking results");
        EXPECT_EQ(watch.rows, (Rows{{"0.txt", "Success"}, {"1.txt", "Success"}, {"2.txt", "Success"}}));
    }
    // One file changed: one failure.
    m_data.Write("in/1.txt", "changed");
    {
        ResultsWatch watch;
        Click(IDC_RSA_VERIFY);
        EXPECT_EQ(watch.rows, (Rows{{"0.txt", "Success"}, {"1.txt", "Failure"}, {"2.txt", "Success"}}));
    }
    // One signature missing: its error line and two rows.
    fs::remove(m_data.File("in/2.txt.sig"));
    {
        ResultsWatch watch;
        boxes = Click(IDC_RSA_VERIFY);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "The following errors occured:\r\nSignature file " + m_data.File("in/2.txt.sig") +
                                     " doesn't exists !\r\n");
        // The file without a signature gets no row at all; it is reported by the error line and
        // the other two are still checked.
        EXPECT_EQ(watch.rows.size(), 2u);
    }
    // "Hex Buffer" cannot verify a list: refused before any work.
    Select(IDC_RSA_SIGNATURE_SOURCE, 4);
    boxes = Click(IDC_RSA_VERIFY);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("\"Hex Buffer\""), std::string::npos);
    EXPECT_EQ(boxes[0].icon, MessageIcon::Error);
}

// The input and output boxes are walked by index, so the arrays below must keep the order of the
// combo boxes: binary, hex, Base64, Base64 URL.
TEST_F(RsaPage, EveryInputDataFormatAndSignatureSource)
{
    UseFixtureKeys();
    const std::string data = rsafixtures::kData;
    const std::string signature = Unhex(rsafixtures::kSignatureHex);
    // PKCS #1 v1.5 is deterministic: signing the decoded data must give openssl's signature.
    std::string hexOfData; // lower and upper case, with separators: only digit pairs count
    for (unsigned char c : data) {
        char pair[3];
        // Each pass adds three characters, so the length alternates between even and odd and the
        // case with it: length 0 gives upper case, 3 lower, 6 upper.
        std::snprintf(pair, sizeof pair, hexOfData.size() % 2 ? "%02x" : "%02X", c);
        hexOfData += pair;
        hexOfData += ' ';
    }
    const std::string inputs[] = {data, hexOfData, Base64(data, false), Base64(data, true)};
    for (int format = 0; format < 4; ++format) {
        SCOPED_TRACE(format);
        // The four contents differ but stand for the same data, so a wrong decoding would show as
        // a different signature.
        SetInput(0, m_data.Write("input.dat", inputs[format]));
        Select(IDC_RSA_INPUT_FORMAT, format);
        Tick(IDC_RSA_OUTPUT_BUFFER);
        Click(IDC_RSA_SIGN);
        // With output to the buffer the signature is shown as hex, whatever the input format was.
        EXPECT_EQ(ResultText(), rsafixtures::kSignatureHex);
    }

    // Output formats of Sign into a file.
    Select(IDC_RSA_INPUT_FORMAT, 0);
    SetInput(0, m_data.Write("data.txt", data));
    Tick(IDC_RSA_OUTPUT_FILE);
    const std::string expected[] = {signature, rsafixtures::kSignatureHex, Base64(signature, false),
                                    Base64(signature, true)};
    for (int format = 0; format < 4; ++format) {
        Select(IDC_RSA_OUTPUT_FORMAT, format);
        Page().SetDlgItemText(IDC_RSA_OUTPUT, m_data.File("out" + std::to_string(format)));
        Click(IDC_RSA_SIGN);
        std::string written = ReadFile(m_data.File("out" + std::to_string(format)));
        // Line breaks and padding are removed before comparing, and '=' from the expected text as
        // well, so this check fixes the Base64 digits but neither the line length nor the padding.
        if (format >= 2)
            written.erase(std::remove_if(written.begin(), written.end(), [](char c) { return c == '\n' || c == '='; }),
                          written.end());
        std::string want = expected[format];
        if (format >= 2)
            want.erase(std::remove(want.begin(), want.end(), '='), want.end());
        EXPECT_EQ(written, want) << format;
    }

    // Every signature source verifies openssl's signature of the file.
    const struct
    {
        const char* source;
        std::string text; // file content, or the edit's text for "Hex Buffer"
    } sources[] = {{"Binary File", signature},
                   {"Hex File", rsafixtures::kSignatureHex},
                   {"Base64 File", Base64(signature, false)},
                   {"Base64 URL File", Base64(signature, true)},
                   {"Hex Buffer", rsafixtures::kSignatureHex}};
    // The input is still data.txt from the step above; only the source and the signature change.
    for (int source = 0; source < 5; ++source) {
        SCOPED_TRACE(sources[source].source);
        Select(IDC_RSA_SIGNATURE_SOURCE, source);
        // The first four sources take a path in this edit, and the last one takes the hex digits
        // themselves.
        Page().SetDlgItemText(IDC_RSA_SIGNATURE,
                              source == 4 ? sources[source].text : m_data.Write("sig", sources[source].text));
        // A single file is answered with a message box, unlike a folder, whose results go to the
        // list window.
        auto boxes = Click(IDC_RSA_VERIFY);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Verification success for data.txt");
        EXPECT_EQ(boxes[0].icon, MessageIcon::Information);
    }
    // A different file fails without an error line.
    SetInput(0, m_data.Write("other.txt", "other"));
    auto boxes = Click(IDC_RSA_VERIFY);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Verification failure for other.txt");
}

// A round trip through a file: the typed text is encoded into cipher.rsa, which is then the input
// of Decode.
TEST_F(RsaPage, DecodeIntoTheBufferShowsHexThenText)
{
    UseFixtureKeys();
    // The input types are 3 for Ascii, 4 for Unicode and 2 for hex. The Unicode case is typed as
    // UTF-8 but encrypted as UTF-16 with the low byte first, so "h" and U+00E9 become 68 00 E9 00.
    // Hex input comes back with its leading zeros and without a text part.
    const struct
    {
        int inputType;
        std::string typed;
        std::string text;
    } cases[] = {
        {3, "hello", "RSA decoded result (hexa):\n68656C6C6F\n\nRSA decoded result (Ascii text):\nhello"},
        {4, "h\xC3\xA9", "RSA decoded result (hexa):\n6800E900\n\nRSA decoded result (Unicode text):\nh\xC3\xA9"},
        {2, "00 00 01 02", "RSA decoded result (hexa):\n00000102"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        SetInput(c.inputType, c.typed);
        // Needed in each round, because the previous one ended with the output set to the buffer.
        Tick(IDC_RSA_OUTPUT_FILE);
        Page().SetDlgItemText(IDC_RSA_OUTPUT, m_data.File("cipher.rsa"));
        Click(IDC_RSA_ENCODE);
        SetInput(0, m_data.File("cipher.rsa"));
        Tick(IDC_RSA_OUTPUT_BUFFER);
        Click(IDC_RSA_DECODE);
        EXPECT_EQ(ResultText(), c.text);
    }
}

// Works in both directions. OAEP mixes in random bytes, so two ciphertexts of the same data differ
// and can only be checked by decrypting them, whereas signatures can be compared byte by byte.
TEST_F(RsaPage, WorksWithOpenssl)
{
    UseFixtureKeys();
    // openssl's ciphertext, decoded by the page.
    SetInput(0, m_data.Write("data.rsa", Unhex(rsafixtures::kCiphertextHex)));
    Tick(IDC_RSA_OUTPUT_BUFFER);
    Click(IDC_RSA_DECODE);
    EXPECT_NE(ResultText().find(std::string("(Ascii text):\n") + rsafixtures::kData), std::string::npos);

    // The page's signature is openssl's (PKCS #1 v1.5 is deterministic), so openssl verifies it.
    SetInput(0, m_data.Write("data", rsafixtures::kData));
    Tick(IDC_RSA_OUTPUT_FILE);
    Page().SetDlgItemText(IDC_RSA_OUTPUT, m_data.File("data.sig"));
    Click(IDC_RSA_SIGN);
    EXPECT_EQ(ReadFile(m_data.File("data.sig")), Unhex(rsafixtures::kSignatureHex));

    // The page's ciphertext, decrypted by openssl (when it is installed).
    Page().SetDlgItemText(IDC_RSA_OUTPUT, m_data.File("page.rsa"));
    Click(IDC_RSA_ENCODE);
    // The checks above use stored fixtures and run without the tool. The skip leaves the test
    // function here, so whatever follows may assume that openssl can be started.
    if (std::system("command -v openssl >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "openssl is not installed";
    // The padding has to be named, since pkeyutl uses PKCS #1 v1.5 for RSA unless told otherwise
    // and could not read an OAEP block.
    const std::string command = "openssl pkeyutl -decrypt -inkey " + m_keys.File("private.pem") +
                                " -pkeyopt rsa_padding_mode:oaep -pkeyopt rsa_oaep_md:sha1 -in " +
                                m_data.File("page.rsa") + " -out " + m_data.File("openssl.out");
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadFile(m_data.File("openssl.out")), rsafixtures::kData);

    // Keys made by the page: openssl verifies the page's signature with the page's PEM public key and decrypts
    // the page's ciphertext with its PEM private key; the page decrypts what openssl encrypted to it.
    shown.clear();
    Click(IDC_RSA_GENERATE, IDYES);
    ASSERT_EQ(shown.size(), 6u);
    const std::string publicPem = shown[4], privatePem = shown[5];
    // The key format is still PEM from UseFixtureKeys, so the PEM files are the ones to take from
    // the new set.
    Page().SetDlgItemText(IDC_RSA_PUBLIC_KEY, publicPem);
    Page().SetDlgItemText(IDC_RSA_PRIVATE_KEY, privatePem);
    const std::string data = m_data.File("data");
    // Yields 0 only when the command succeeded; its output is discarded to keep the test log
    // readable.
    auto run = [](const std::string& line) { return std::system((line + " >/dev/null 2>&1").c_str()); };
    Page().SetDlgItemText(IDC_RSA_OUTPUT, m_data.File("own.sig"));
    Click(IDC_RSA_SIGN);
    // The digest named here must be the one the page signs with, SHA-1, or a correct signature
    // would be refused.
    const std::string verify = "openssl dgst -sha1 -verify " + publicPem + " -signature " + m_data.File("own.sig");
    EXPECT_EQ(run(verify + " " + data), 0);
    // The same signature over another file has to be rejected; otherwise the success above would
    // prove nothing.
    EXPECT_NE(run(verify + " " + m_data.Write("other", "other")), 0) << "openssl's answer means something";
    Page().SetDlgItemText(IDC_RSA_OUTPUT, m_data.File("own.rsa"));
    Click(IDC_RSA_ENCODE);
    ASSERT_EQ(run("openssl pkeyutl -decrypt -inkey " + privatePem +
                  " -pkeyopt rsa_padding_mode:oaep -pkeyopt rsa_oaep_md:sha1 -in " + m_data.File("own.rsa") + " -out " +
                  m_data.File("own.out")),
              0);
    EXPECT_EQ(ReadFile(m_data.File("own.out")), rsafixtures::kData);
    ASSERT_EQ(run("openssl pkeyutl -encrypt -pubin -inkey " + publicPem +
                  " -pkeyopt rsa_padding_mode:oaep -pkeyopt rsa_oaep_md:sha1 -in " + data + " -out " +
                  m_data.File("openssl.rsa")),
              0);
    SetInput(0, m_data.File("openssl.rsa"));
    Tick(IDC_RSA_OUTPUT_BUFFER);
    Click(IDC_RSA_DECODE);
    EXPECT_NE(ResultText().find(std::string("(Ascii text):\n") + rsafixtures::kData), std::string::npos)
        << ResultText();
}

// Click returns only when the page is idle again, too late to cancel, so this test presses the
// buttons itself and pumps events in between.
TEST_F(RsaPage, CancelStopsAFolderBeforeTheNextFile)
{
    UseFixtureKeys();
    // There must be enough files for the worker to be still busy when Cancel arrives; with too
    // few, all signatures could be written first and the last checks would fail.
    constexpr int kFiles = 400;
    fs::create_directories(m_data.File("many"));
    for (int i = 0; i < kFiles; ++i)
        m_data.Write("many/" + std::to_string(i) + ".txt", "file " + std::to_string(i));
    SetInput(1, m_data.File("many"));
    m_dialog->GetOptions()->FolderDirectoriesIncludeFiltersEnabled = 1;
    m_dialog->GetOptions()->FolderDirectoriesIncludeFilters = "*.txt";
    MessageBoxSeam::Reset();
    // Answers are queued in advance, since Click is not there to supply them if a message box
    // opens.
    for (int i = 0; i < 4; ++i)
        MessageBoxSeam::SetNextAnswer(IDOK);
    // Counts the results on disk, which shows progress without asking the page.
    auto signatures = [this] {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(m_data.File("many")))
            count += entry.path().extension() == ".sig";
        return count;
    };
    QTest::mouseClick(Page().GetDlgItemAs<QAbstractButton>(IDC_RSA_SIGN), Qt::LeftButton);
    // Waits for the first signature, so Cancel hits a run that has begun. The second condition
    // ends the wait early if the worker stops without writing, and the check on the Cancel button
    // then fails.
    ASSERT_TRUE(PumpUntil([&] { return signatures() > 0 || !Page().IsWorkerRunning(); }, kWorkerTimeoutMs));
    ASSERT_TRUE(Page().GetDlgItem(IDC_RSA_CANCEL)->isEnabled());
    QTest::mouseClick(Page().GetDlgItemAs<QAbstractButton>(IDC_RSA_CANCEL), Qt::LeftButton);
    EXPECT_TRUE(PumpUntil([this] { return !Page().IsWorkerRunning(); }, kWorkerTimeoutMs));
    // Delivers events still queued when the worker ended, so that the states below are read after
    // them.
    QCoreApplication::processEvents();
    EXPECT_LT(signatures(), kFiles);
    auto* progress = m_dialog->GetWindow()->findChild<QProgressBar*>("progress");
    ASSERT_NE(progress, nullptr);
    // A cancelled run must not leave the bar looking complete.
    EXPECT_LT(progress->value(), 100);
    EXPECT_EQ(m_dialog->GetStatusText(), "Ready");
    EXPECT_FALSE(Page().GetDlgItem(IDC_RSA_CANCEL)->isEnabled());
    EXPECT_TRUE(Page().GetDlgItem(IDC_RSA_SIGN)->isEnabled());
}

// Covers a failure that comes after the output has been chosen: first for a single file, with and
// without an older output, then for one item of a folder.
TEST_F(RsaPage, AFailedItemLeavesNoOutputAndKeepsAnOlderFileWhole)
{
    UseFixtureKeys();
    // The block has the right length, and its value is below a 1024-bit modulus, whose top bit is
    // set, while these bytes start with 0x78. So neither size nor range stops it, and decoding
    // fails at the padding.
    SetInput(0, m_data.Write("data.rsa", std::string(128, 'x'))); // not a ciphertext of the key
    Tick(IDC_RSA_OUTPUT_FILE);
    // Longer than one 128-byte block, so a partial overwrite would show as well as a truncation.
    const std::string older(240, 'o');
    struct Case
    {
        const char* what;
        std::string output;
        std::string before; // empty: no file there
    } cases[] = {{"over an older output", m_data.Write("older.out", older), older},
                 {"under a new name", m_data.File("new.out"), ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Page().SetDlgItemText(IDC_RSA_OUTPUT, c.output);
        const auto boxes = Click(IDC_RSA_DECODE);
        ASSERT_EQ(boxes.size(), 1u);
        // rfind with position 0 looks only at the start, so this is a "begins with" test. The
        // reason after the file name is left open.
        EXPECT_EQ(boxes[0].text.rfind("The following errors occured:\r\ndata.rsa:", 0), 0u) << boxes[0].text;
        if (c.before.empty())
            EXPECT_FALSE(fs::exists(c.output));
        else
            EXPECT_EQ(ReadFile(c.output), c.before);
    }
    // A folder: the item that fails leaves nothing, the others are written; no success box after an error.
    fs::create_directories(m_data.File("mixed"));
    m_data.Write("mixed/bad.rsa", std::string(128, 'x'));
    SetInput(0, m_data.Write("plain.txt", "plain"));
    // The output choice is still a file from the first part, so this makes a genuine ciphertext
    // next to the bad one.
    Page().SetDlgItemText(IDC_RSA_OUTPUT, m_data.File("mixed/good.rsa"));
    Click(IDC_RSA_ENCODE);
    SetInput(1, m_data.File("mixed"));
    Tick(IDC_RSA_NEXT_TO_INPUT);
    const auto boxes = Click(IDC_RSA_DECODE);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("The following errors occured:\r\nbad.rsa:", 0), 0u) << boxes[0].text;
    EXPECT_FALSE(fs::exists(m_data.File("mixed/bad.rsa.rsa.decoded")));
    EXPECT_EQ(ReadFile(m_data.File("mixed/good.rsa.rsa.decoded")), "plain");
}

// An output that cannot be opened costs only its own item: the error names that path, and the
// other file is signed all the same.
TEST_F(RsaPage, AnOutputThatCannotBeCreatedIsAnErrorLineBeforeTheWork)
{
    UseFixtureKeys();
    // Creates "in" along the way. Opening a directory for writing fails with "Is a directory",
    // which gives a predictable error text.
    fs::create_directories(m_data.File("in/a.txt.sig")); // a folder holds the output's name
    m_data.Write("in/a.txt", "a");
    m_data.Write("in/b.txt", "b");
    SetInput(1, m_data.File("in"));
    Tick(IDC_RSA_NEXT_TO_INPUT);
    const auto boxes = Click(IDC_RSA_SIGN);
    EXPECT_EQ(Texts(boxes), std::vector<std::string>{"The following errors occured:\r\nError opening file " +
                                                     m_data.File("in/a.txt.sig") + " for writing: Is a directory\r\n"});
    EXPECT_TRUE(fs::is_directory(m_data.File("in/a.txt.sig")));
    EXPECT_EQ(ReadFile(m_data.File("in/b.txt.sig")).size(), 128u);
}

// With one output folder for all inputs, two files named a.txt would both want the same signature
// name.
TEST_F(RsaPage, SameNamesFromSubfoldersGetTheirOwnOutputs)
{
    UseFixtureKeys();
    fs::create_directories(m_data.File("in/one"));
    fs::create_directories(m_data.File("in/two"));
    m_data.Write("in/one/a.txt", "first a");
    m_data.Write("in/two/a.txt", "second a");
    TempDir out;
    // This box belongs to the main window, not to the page. Without it the folder "in" would offer
    // no files, since it holds only subfolders.
    m_dialog->CheckDlgButton(IDC_INCLUDE_SUBDIRECTORIES, true);
    SetInput(1, m_data.File("in"));
    Tick(IDC_RSA_SINGLE_FOLDER);
    Page().SetDlgItemText(IDC_RSA_OUTPUT, out.Path());
    // Yes makes the page show its outputs, which is how the test learns the names it chose.
    Click(IDC_RSA_SIGN, IDYES);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0], shown[1]);
    EXPECT_EQ(out.EntryCount(), 2);
    // Each signature is the one of its own input: verified against the file it was made from.
    std::vector<std::string> verified;
    for (const char* input : {"in/one/a.txt", "in/two/a.txt"}) {
        SetInput(0, m_data.File(input));
        for (const std::string& signature : shown) {
            Page().SetDlgItemText(IDC_RSA_SIGNATURE, signature);
            const auto boxes = Click(IDC_RSA_VERIFY);
            if (Texts(boxes) == std::vector<std::string>{"Verification success for a.txt"})
                verified.push_back(signature);
        }
    }
    // Which output was written first depends on the order of the files, so both lists are sorted
    // before they are compared.
    std::sort(verified.begin(), verified.end());
    std::vector<std::string> all = shown;
    std::sort(all.begin(), all.end());
    EXPECT_EQ(verified, all);
}

TEST_F(RsaPage, AFailedConversionKeepsTheKeyFileItWasToReplace)
{
    // Seven bytes are far too few for an RSA public key, so the conversion has to fail.
    const std::string publicKey = m_keys.Write("pub.bin", std::string("\x30\x82\x01\x22\x30\x0d\x06", 7));
    // This is the name the conversion derives from pub.bin, so the page has to ask before
    // replacing it.
    const std::string older = m_keys.Write("pub_PEM.txt", rsafixtures::kPublicPem);
    Page().SetDlgItemText(IDC_RSA_PUBLIC_KEY, publicKey);
    // With no private key named, the boxes below are those of the public key alone.
    Page().SetDlgItemText(IDC_RSA_PRIVATE_KEY, "");
    Select(IDC_RSA_KEY_FORMAT, KeyEncoding_Der);
    const auto boxes = Click(IDC_RSA_CONVERT, IDYES);
    // The question comes first and the error second: the user agreed to the replacement, and the
    // old file must survive even so.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "File " + older + " already exists.\r\nDo you want to replace it ?");
    EXPECT_EQ(boxes[1].text.rfind("RSA PublicKey DER To PEM conversion error", 0), 0u) << boxes[1].text;
    EXPECT_EQ(ReadFile(older), rsafixtures::kPublicPem);
    // Only the two files written above remain, so the failed attempt leaves no temporary file
    // behind.
    EXPECT_EQ(m_keys.EntryCount(), 2);
    EXPECT_EQ(m_dialog->GetStatusText(), "Errors during RSA keys conversion");
}

// The window is modal and Click does not return while it is open, so a timer running in the
// window's event loop reads and closes it.
TEST_F(RsaPage, KeysInfoShowsBothKeysUnselected)
{
    UseFixtureKeys();
    std::string text;
    // Both start as the opposite of what is expected, so the checks fail if the timer never finds
    // the window.
    bool readOnly = false, selected = true;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* edit = modal ? modal->findChild<tessarin::ui::TextView*>() : nullptr;
        // Until the right window is there the tick does nothing, and the next one, 10 ms later,
        // tries again.
        if (!edit || modal->windowTitle() != "Keys Info")
            return;
        QCoreApplication::processEvents();
        text = edit->Text();
        readOnly = edit->isReadOnly();
        selected = edit->HasSelection();
        SavePicture(modal, "rsa-keys-info");
        // Ends the modal loop, which lets Click return; everything of interest must have been
        // copied out by then.
        modal->close();
    });
    timer.start(10);
    Click(IDC_RSA_KEYS_INFO);
    // The box keeps the page's "\r\n" line ends and shows them as lines.
    EXPECT_TRUE(text.starts_with("Public Key:\r\n")) << text;
    EXPECT_NE(text.find("\r\nPrivate Key:\r\n"), std::string::npos);
    EXPECT_TRUE(readOnly);
    EXPECT_FALSE(selected);

    // Neither key named: the message, no window.
    Page().SetDlgItemText(IDC_RSA_PUBLIC_KEY, "");
    Page().SetDlgItemText(IDC_RSA_PRIVATE_KEY, "");
    text.clear();
    auto boxes = Click(IDC_RSA_KEYS_INFO);
    EXPECT_EQ(Texts(boxes), std::vector<std::string>{"Empty public and private keys... Nothing to show"});
    boxes = Click(IDC_RSA_CONVERT);
    EXPECT_EQ(Texts(boxes), std::vector<std::string>{"Empty public and private keys... Nothing to convert"});
    EXPECT_EQ(m_dialog->GetStatusText(), "No key to convert");
}

// A 2048-bit key takes longer to make than the fixture's 1024, which leaves the first worker
// running while the states are read.
TEST_F(RsaPage, TwoQuickClicksStartOneWorker)
{
    // The commands are off as soon as the click returns, before the generation's worker has done anything.
    Page().SetDlgItemText(IDC_RSA_KEY_LENGTH, "2048");
    MessageBoxSeam::Reset();
    for (int i = 0; i < 4; ++i)
        MessageBoxSeam::SetNextAnswer(IDNO);
    QTest::mouseClick(Page().GetDlgItemAs<QAbstractButton>(IDC_RSA_GENERATE), Qt::LeftButton);
    EXPECT_TRUE(Page().IsWorkerRunning());
    EXPECT_FALSE(Page().GetDlgItem(IDC_RSA_GENERATE)->isEnabled());
    EXPECT_FALSE(Page().GetDlgItem(IDC_RSA_ENCODE)->isEnabled());
    // Convert is not one of the commands that are switched off during the work.
    EXPECT_TRUE(Page().GetDlgItem(IDC_RSA_CONVERT)->isEnabled());
    // The button is disabled and a click would not reach the code, so the second start is tried
    // directly; it must be refused by the method itself.
    EXPECT_FALSE(Page().GenerateKeys()) << "a second start while the first runs";
    EXPECT_TRUE(PumpUntil([this] { return !Page().IsWorkerRunning(); }, kWorkerTimeoutMs));
    // Exactly one set of six files, so the refused start generated nothing.
    EXPECT_EQ(KeyFiles(m_keys.Path()).size(), 6u);
    EXPECT_TRUE(Page().GetDlgItem(IDC_RSA_GENERATE)->isEnabled());
}

// Begins with a filled-in page for a picture, whose paths need not exist, and then checks how the
// input type, dropped files and bad key lengths change the page.
TEST_F(RsaPage, InputTypeAndDrops)
{
    // The picture of the README: the page as a user fills it in.
    SetInput(0, "/home/me/Documents/report.pdf");
    Page().SetDlgItemText(IDC_RSA_KEY_FOLDER, "/home/me/keys/");
    Page().SetDlgItemText(IDC_RSA_PUBLIC_KEY, "/home/me/keys/PublicKey_2026_12_17_09_30_00_PEM.txt");
    Page().SetDlgItemText(IDC_RSA_PRIVATE_KEY, "/home/me/keys/PrivateKey_2026_12_17_09_30_00_PEM.txt");
    Select(IDC_RSA_KEY_FORMAT, KeyEncoding_Pem);
    Tick(IDC_RSA_OUTPUT_BUFFER);
    Page().SetDlgItemText(IDC_RSA_RESULT, "RSA decoded result (hexa):\r\n68656C6C6F\r\n\r\nRSA decoded result (Ascii "
                                          "text):\r\nhello");
    SavePicture(m_dialog->GetWindow(), "rsa-page");

    SetInput(2, "00");
    // isHidden tells whether the control itself was hidden, while isVisible would also depend on
    // the windows around it.
    EXPECT_TRUE(Page().GetDlgItem(IDC_RSA_INPUT_FORMAT)->isHidden());
    SetInput(0, m_data.Write("a.txt", "a"));
    EXPECT_FALSE(Page().GetDlgItem(IDC_RSA_INPUT_FORMAT)->isHidden());
    EXPECT_FALSE(Page().GetDlgItem(IDC_RSA_OUTPUT_BUFFER)->isHidden());
    Select(IDC_RSA_SIGNATURE_SOURCE, 4);
    QWidget* signature = Page().GetDlgItem(IDC_RSA_SIGNATURE);
    // The drop position is in page coordinates, and the centre of the edit's geometry picks that
    // edit as the target. A path is no hex text, so the source goes back from "Hex Buffer" to
    // index 0, "Binary File".
    Page().OnPageDropFiles({m_data.File("a.txt")}, signature->geometry().center());
    EXPECT_EQ(Page().GetDlgItemText(IDC_RSA_SIGNATURE), m_data.File("a.txt"));
    EXPECT_EQ(Page().GetDlgItemAs<QComboBox>(IDC_RSA_SIGNATURE_SOURCE)->currentIndex(), 0);
    // The key folder edit wants a directory, so a dropped file gives the folder it lies in, with a
    // closing slash.
    Page().OnPageDropFiles({m_data.File("a.txt")}, Page().GetDlgItem(IDC_RSA_KEY_FOLDER)->geometry().center());
    EXPECT_EQ(Page().GetDlgItemText(IDC_RSA_KEY_FOLDER), m_data.Path() + "/");
    // Invalid key lengths stop before the engine.
    for (const char* length : {"15", ""}) {
        Page().SetDlgItemText(IDC_RSA_KEY_LENGTH, length);
        auto boxes = Click(IDC_RSA_GENERATE);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Invalid key length !");
    }
}

} // namespace
