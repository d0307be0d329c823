// SPDX-License-Identifier: GPL-3.0-or-later
// The Elliptic page in the real main window on the offscreen platform: the controls that follow the algorithm,
// the field and the input type; key generation, signing and verifying a folder for each kind of algorithm and
// field; ECIES through files and the buffer; and interoperability with openssl.
#include "app/tabs/keys/CEllipticTab.h"
#include "data/CFileDataProvider.h"
#include "publickey/KeyConversions.h"
#include "resources/pages/EllipticPageIds.h"
#include "tests/app/tabs/keys/EllipticFixtures.h"
#include "tests/app/tabs/keys/KeyPageTestSupport.h"
#include "tests/support/EcdsaSignatureDer.h"

#include <QLineEdit>

namespace {

using namespace tessarin::ui;
using namespace tessarin::test;
namespace fs = std::filesystem;

// The values are positions in the page's algorithm list, as Select takes them, and not engine ids.
// A typical test chooses algorithm, field and curve, generates keys, enters them, sets input and
// output, clicks a command, and then reads message boxes, shown paths, files or control states.
// The algorithm has to come first, because it decides which lists are enabled and which key
// formats exist. Files written by one command feed the next, as when a signature is verified or a
// cipher file decoded. Where openssl is installed, it serves as an independent judge of signatures
// and keys.
enum AlgorithmIndex
{
    kEcies = 0,
    kEcdsa = 1,
    kEcgdsa = 2,
    kEcnr = 3,
    kEd25519 = 4
};

// GoogleTest builds a new fixture object for each test, so key files and data of one test cannot
// be seen by another. Generated keys go to m_keys, inputs and results mostly to m_data.
class EllipticPage : public KeyPageWindow
{
protected:
    // Members are constructed before this body runs, so m_keys already has its path when it is
    // entered as the key folder.
    EllipticPage() : KeyPageWindow("Elliptic") { Page().SetDlgItemText(IDC_EC_KEY_FOLDER, m_keys.Path()); }

    CPublicKeyPage& KeyPage() override { return m_dialog->EllipticTab(); }
    CEllipticTab& Page() { return m_dialog->EllipticTab(); }
    QComboBox* Combo(int id) { return Page().GetDlgItemAs<QComboBox>(id); }
    // QWidget::isEnabled takes the parents into account: a control inside a disabled group counts
    // as off too.
    bool Enabled(int id) { return Page().GetDlgItem(id)->isEnabled(); }
    bool Visible(int id) { return !Page().GetDlgItem(id)->isHidden(); }
    QStringList Items(int id)
    {
        QStringList items;
        for (int i = 0; i < Combo(id)->count(); ++i)
            items << Combo(id)->itemText(i);
        return items;
    }
    // The order matters: the algorithm decides whether there is a field, and the field refills the
    // curve list. Curve 4, for example, is secp160r1 for field 0 but sect163k1 for field 1. For
    // ed25519 the lists are disabled, and field and curve are ignored.
    void Choose(int algorithm, int field, int curve)
    {
        Select(IDC_EC_ALGORITHM, algorithm);
        if (Enabled(IDC_EC_FIELD)) {
            Select(IDC_EC_FIELD, field);
            Select(IDC_EC_CURVE, curve);
        }
    }
    /** Generates a key pair in the ticked forms; the files in the order written (public first). */
    std::vector<std::string> GenerateKeys()
    {
        // Answering IDYES makes the page open the output directory, and the paths it shows then
        // are the result. Clearing first keeps paths of an earlier run out of it.
        shown.clear();
        auto boxes = Click(IDC_EC_GENERATE, IDYES);
        EXPECT_EQ(Texts(boxes), std::vector<std::string>{"Key generation successfully completed\r\nDo you want to "
                                                         "open the output directory ?"});
        // Public keys stand at even positions, private keys at odd ones. With all three forms
        // written, 0 and 1 are DER binary and 4 and 5 are PEM; with PEM alone, the PEM pair is at
        // 0 and 1.
        return shown;
    }
    // Both keys share the one format. Choose the algorithm before calling this, since PEM is
    // missing from the format list of some algorithms. An empty path leaves that key out.
    void UseKeys(const std::string& publicKey, const std::string& privateKey, int format)
    {
        Page().SetDlgItemText(IDC_EC_PUBLIC_KEY, publicKey);
        Page().SetDlgItemText(IDC_EC_PRIVATE_KEY, privateKey);
        Select(IDC_EC_KEY_FORMAT, format);
    }

    TempDir m_keys, m_data;
};

TEST_F(EllipticPage, StartsWithEciesOnTheFirstPrimeCurve)
{
    EXPECT_EQ(Combo(IDC_EC_ALGORITHM)->currentText(), "ECIES-SHA1 (Encode/Decode)");
    EXPECT_EQ(Combo(IDC_EC_FIELD)->currentText(), "GF(p)");
    EXPECT_EQ(Combo(IDC_EC_CURVE)->currentText(), "secp112r1");
    EXPECT_EQ(Items(IDC_EC_KEY_FORMAT), QStringList({"DER Binary", "DER Hex", "PEM"}));
    // ECIES does not sign, so the signature controls are off, and Cancel is off because no command
    // is running.
    for (int id : {IDC_EC_SIGN, IDC_EC_VERIFY, IDC_EC_CANCEL, IDC_EC_SIGNATURE, IDC_EC_SIGNATURE_SOURCE})
        EXPECT_FALSE(Enabled(id)) << id;
    for (int id : {IDC_EC_ENCODE, IDC_EC_DECODE, IDC_EC_ENCODING_SEED, IDC_EC_ENCODING_SEED_KIND, IDC_EC_GENERATE,
                   IDC_EC_KEYS_INFO, IDC_EC_CONVERT, IDC_EC_FORM_PEM})
        EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_EQ(Page().GetOutputMode(), OutputMode_File);
    // The tag joins algorithm, field and curve: "ECIES", "P" for GF(p), "secp112r1".
    EXPECT_EQ(Page().BuildKeyFileTag(), "ECIES-P-secp112r1");
}

TEST_F(EllipticPage, ControlsFollowTheAlgorithmsCapabilities)
{
    // ed25519: no field, curve, PEM, conversion, key information or encryption; "PEM" falls back.
    Select(IDC_EC_KEY_FORMAT, 2);
    // The label names the direction, which follows the chosen format: PEM converts to DER, both
    // DER forms convert to PEM.
    EXPECT_EQ(Page().GetDlgItemText(IDC_EC_CONVERT_LABEL), "Convert Key from PEM to DER");
    Select(IDC_EC_ALGORITHM, kEd25519);
    for (int id : {IDC_EC_FIELD, IDC_EC_CURVE, IDC_EC_FORM_PEM, IDC_EC_CONVERT, IDC_EC_KEYS_INFO, IDC_EC_ENCODE,
                   IDC_EC_DECODE, IDC_EC_ENCODING_SEED, IDC_EC_ENCODING_SEED_KIND})
        EXPECT_FALSE(Enabled(id)) << id;
    for (int id : {IDC_EC_SIGN, IDC_EC_VERIFY, IDC_EC_SIGNATURE, IDC_EC_SIGNATURE_SOURCE})
        EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_EQ(Items(IDC_EC_KEY_FORMAT), QStringList({"DER Binary", "DER Hex"}));
    // Index 2 does not exist in the shortened list, so the choice drops to 0, and the label above
    // the button has to turn round with it.
    EXPECT_EQ(Combo(IDC_EC_KEY_FORMAT)->currentIndex(), 0);
    EXPECT_EQ(Page().GetDlgItemText(IDC_EC_CONVERT_LABEL), "Convert Key from DER to PEM");
    EXPECT_EQ(Page().BuildKeyFileTag(), "ed25519");

    // ECGDSA keeps "DER Hex" and offers no PEM; ECDSA offers everything but encryption.
    Select(IDC_EC_KEY_FORMAT, 1);
    Select(IDC_EC_ALGORITHM, kEcgdsa);
    // Index 1 exists in the short list as well as in the full one, so the choice survives both
    // changes of algorithm.
    EXPECT_EQ(Combo(IDC_EC_KEY_FORMAT)->currentText(), "DER Hex");
    EXPECT_FALSE(Enabled(IDC_EC_FORM_PEM));
    EXPECT_TRUE(Enabled(IDC_EC_FIELD));
    EXPECT_TRUE(Enabled(IDC_EC_KEYS_INFO));
    Select(IDC_EC_ALGORITHM, kEcdsa);
    EXPECT_EQ(Items(IDC_EC_KEY_FORMAT), QStringList({"DER Binary", "DER Hex", "PEM"}));
    EXPECT_EQ(Combo(IDC_EC_KEY_FORMAT)->currentText(), "DER Hex");
    EXPECT_TRUE(Enabled(IDC_EC_CONVERT));
    EXPECT_FALSE(Enabled(IDC_EC_ENCODE));

    // The field fills its curves; the tag follows the three lists.
    Select(IDC_EC_ALGORITHM, kEcnr);
    Select(IDC_EC_FIELD, 1);
    EXPECT_EQ(Combo(IDC_EC_CURVE)->count(), 18);
    EXPECT_EQ(Combo(IDC_EC_CURVE)->currentText(), "sect113r1");
    Select(IDC_EC_CURVE, 14);
    EXPECT_EQ(Page().BuildKeyFileTag(), "ECNR-2N-sect409k1");
    Select(IDC_EC_FIELD, 0);
    EXPECT_EQ(Combo(IDC_EC_CURVE)->count(), 20);
    // Index 14 would exist among the 20 prime curves too, but a refilled list starts at its first
    // curve again, so no curve is carried over by position.
    EXPECT_EQ(Combo(IDC_EC_CURVE)->currentText(), "secp112r1");
}

TEST_F(EllipticPage, AListInputTurnsTheSignatureEditOffForEverySigningAlgorithm)
{
    Select(IDC_EC_ALGORITHM, kEcdsa);
    // Typed first to show that the hint for lists replaces it, and that it does not come back when
    // the list is left.
    Page().SetDlgItemText(IDC_EC_SIGNATURE, "typed.sig");
    SetInput(1, m_data.Path());
    EXPECT_TRUE(Page().IsFileListLayout());
    EXPECT_EQ(Page().GetDlgItemText(IDC_EC_SIGNATURE), "FileName.ext.algo.sig in the FileName.ext directory");
    // With a list there is no single output path, so the page switches to writing beside each
    // input.
    EXPECT_EQ(Page().GetOutputMode(), OutputMode_NextToInput);
    // Choosing another algorithm, or ending a worker, keeps it off for a list; the input type alone decides.
    Select(IDC_EC_ALGORITHM, kEcnr);
    EXPECT_FALSE(Enabled(IDC_EC_SIGNATURE));
    EXPECT_FALSE(Enabled(IDC_EC_SIGNATURE_BROWSE));
    EXPECT_TRUE(Enabled(IDC_EC_SIGNATURE_SOURCE));
    // ECIES signs nothing: leaving the list keeps its signature controls off.
    Select(IDC_EC_ALGORITHM, kEcies);
    SetInput(2, "00");
    EXPECT_FALSE(Page().IsFileListLayout());
    EXPECT_FALSE(Enabled(IDC_EC_SIGNATURE));
    // Neither the hint nor "typed.sig" may stay behind: the edit is empty once the input is no
    // longer a list.
    EXPECT_EQ(Page().GetDlgItemText(IDC_EC_SIGNATURE), "");
    Select(IDC_EC_ALGORITHM, kEd25519);
    // Both conditions now hold: the algorithm signs, and the input is not a list.
    EXPECT_TRUE(Enabled(IDC_EC_SIGNATURE));
}

// Sign and verify a folder of two files through the page for each kind of algorithm and field.
TEST_F(EllipticPage, SignAndVerifyAFolderForEachAlgorithmAndField)
{
    const struct
    {
        int algorithm, field, curve;
        const char* tag;
    } cases[] = {
        {kEcdsa, 0, 13, "ECDSA-P-secp256k1"}, {kEcdsa, 1, 12, "ECDSA-2N-sect283k1"},
        {kEcnr, 0, 16, "ECNR-P-secp384r1"},   {kEcgdsa, 1, 4, "ECGDSA-2N-sect163k1"},
        {kEd25519, 1, 12, "ed25519"},
    };
    fs::create_directories(m_data.File("in"));
    // Every pass starts and ends with a folder without old signatures. It makes keys, signs the
    // folder, verifies it, changes one file and verifies again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        const std::string first = m_data.Write("in/a.txt", std::string("first file ") + c.tag);
        // The length is given because the text starts with a zero byte: taken as a C string it
        // would be empty. The zero, "second" and 0xFF make 8 bytes.
        m_data.Write("in/b.bin", std::string("\0second\xFF", 8));
        SetInput(0, first);
        Choose(c.algorithm, c.field, c.curve);
        const std::vector<std::string> keys = GenerateKeys();
        // Three forms of two keys make 6 files. Without PEM there are two forms and so 4 files.
        const bool pem = c.algorithm == kEcdsa || c.algorithm == kEcnr;
        ASSERT_EQ(keys.size(), pem ? 6u : 4u);
        for (const std::string& key : keys) {
            EXPECT_TRUE(IsKeyFileName(fs::path(key).filename().string(), std::string(c.tag) + "_")) << key;
            if (key.find("PrivateKey_") != std::string::npos) {
                // 0600 lets the owner alone read and write a private key.
                EXPECT_EQ(FileMode(key), 0600u) << key;
            }
        }
        UseKeys(keys[0], keys[1], KeyEncoding_Der);

        SetInput(1, m_data.File("in"));
        Tick(IDC_EC_OUTPUT_BESIDE_INPUT);
        EXPECT_EQ(Texts(Click(IDC_EC_SIGN)), std::vector<std::string>{"Operation Completed"});
        // The tag goes after the full input name: a.txt becomes a.txt.ECDSA-P-secp256k1.sig.
        // Verifying a folder finds the signatures by this name.
        const std::string suffix = std::string(".") + c.tag + ".sig";
        ASSERT_TRUE(fs::exists(m_data.File("in/a.txt" + suffix)));
        ASSERT_TRUE(fs::exists(m_data.File("in/b.bin" + suffix)));
        if (c.algorithm == kEd25519) {
            // An ed25519 signature has 64 bytes whatever the message.
            EXPECT_EQ(fs::file_size(m_data.File("in/a.txt" + suffix)), 64u);
        }
        // Verify the two inputs only (the folder now holds their signatures too).
        m_dialog->GetOptions()->FolderDirectoriesIncludeFiltersEnabled = 1;
        m_dialog->GetOptions()->FolderDirectoriesIncludeFilters = "*.txt;*.bin";
        {
            // Has to exist before the click, because title and rows are read right after it
            // without another call to fetch them.
            ResultsWatch watch;
            EXPECT_TRUE(Click(IDC_EC_VERIFY).empty());
            EXPECT_EQ(watch.title, "EC Signature checking results");
            EXPECT_EQ(watch.rows, (ResultsWatch::Rows{{"a.txt", "Success"}, {"b.bin", "Success"}}));
        }
        // The signature stays as it was, so a.txt must fail while b.bin still succeeds: one bad
        // file does not affect the result of another.
        m_data.Write("in/a.txt", "changed");
        {
            ResultsWatch watch;
            Click(IDC_EC_VERIFY);
            EXPECT_EQ(watch.rows, (ResultsWatch::Rows{{"a.txt", "Failure"}, {"b.bin", "Success"}}));
        }
        m_dialog->GetOptions()->FolderDirectoriesIncludeFiltersEnabled = 0;
        // If the .sig files stayed, the next pass would sign them as inputs too, because the
        // filter is off again by then.
        fs::remove_all(m_data.File("in"));
        fs::create_directories(m_data.File("in"));
    }
}

TEST_F(EllipticPage, EciesGivesAFolderBackByteForByte)
{
    // A short text, a text with zero bytes at both ends (14 bytes, so the length is given), and
    // one of 5000 bytes. A cut at a zero byte or a lost block would show.
    const std::string plain[] = {"first", std::string("\0\x01\x02zero bytes\0", 14), std::string(5000, 'x')};
    fs::create_directories(m_data.File("in"));
    for (int i = 0; i < 3; ++i)
        m_data.Write("in/" + std::to_string(i), plain[i]);
    for (int field : {0, 1}) {
        SCOPED_TRACE(field);
        Choose(kEcies, field, 4);
        const std::string tag = field == 0 ? "ECIES-P-secp160r1" : "ECIES-2N-sect163k1";
        const std::vector<std::string> keys = GenerateKeys();
        ASSERT_EQ(keys.size(), 6u);
        UseKeys(keys[4], keys[5], KeyEncoding_Pem); // the PEM keys, turned into DER once per run
        TempDir encoded, decoded;

        SetInput(1, m_data.File("in"));
        Tick(IDC_EC_OUTPUT_SINGLE_FOLDER);
        Page().SetDlgItemText(IDC_EC_OUTPUT_PATH, encoded.Path());
        auto boxes = Click(IDC_EC_ENCODE, IDYES);
        EXPECT_EQ(Texts(boxes),
                  std::vector<std::string>{"Operation completed\r\nDo you want to open the output directory ?"});
        ASSERT_EQ(shown.size(), 3u);
        // Encoding appends the tag to the input name: "0" becomes "0.ECIES-P-secp160r1".
        EXPECT_EQ(shown[0], encoded.File("0." + tag));

        SetInput(1, encoded.Path());
        Page().SetDlgItemText(IDC_EC_OUTPUT_PATH, decoded.Path());
        Click(IDC_EC_DECODE);
        for (int i = 0; i < 3; ++i) {
            // Decoding appends the tag once more and then ".decoded", so file 0 ends up as
            // 0.ECIES-P-secp160r1.ECIES-P-secp160r1.decoded.
            const std::string path = decoded.File(std::to_string(i) + "." + tag + "." + tag + ".decoded");
            EXPECT_EQ(ReadFileBytes(path), plain[i]);
            EXPECT_EQ(FileMode(path), 0600u) << "decrypted data is for the owner alone";
        }
    }

    // A typed text decoded into the buffer: hex, then the text.
    SetInput(3, "Hello");
    Tick(IDC_EC_OUTPUT_FILE);
    Page().SetDlgItemText(IDC_EC_OUTPUT_PATH, m_data.File("hello.ecies"));
    // The keys of the loop's last pass are still entered, so this encodes on sect163k1.
    Click(IDC_EC_ENCODE);
    // A coordinate of 163 bits takes 21 bytes, so the uncompressed point has 1 + 21 + 21 = 43. The
    // tag is a SHA-1 value of 20 bytes, and "Hello" adds 5, which makes 68.
    EXPECT_EQ(fs::file_size(m_data.File("hello.ecies")), 5u + 43u + 20u) << "point, message and tag on sect163k1";
    SetInput(0, m_data.File("hello.ecies"));
    Tick(IDC_EC_OUTPUT_BUFFER);
    Click(IDC_EC_DECODE);
    EXPECT_EQ(TextOf(IDC_EC_RESULT), "EC decoded result (hexa):\n48656C6C6F\n\nEC decoded result (Ascii text):\nHello");
}

TEST_F(EllipticPage, PemOnlyWhereTheAlgorithmHasIt)
{
    // ECGDSA and ed25519 have no PEM: a generation that would write PEM alone is refused.
    for (int id : {IDC_EC_FORM_DER_BIN, IDC_EC_FORM_DER_HEX})
        Tick(id);
    // All three forms are ticked at the start, so the two ticks above turn the DER forms off and
    // leave PEM alone. Where the algorithm has no PEM, that tick does not count, and the page
    // stops before it writes a file.
    for (int algorithm : {kEcgdsa, kEd25519}) {
        Select(IDC_EC_ALGORITHM, algorithm);
        EXPECT_EQ(Texts(Click(IDC_EC_GENERATE)),
                  std::vector<std::string>{"At least one file type has to be selected for an file output (DER "
                                           "Binary or DER Hex or PEM)"});
    }
    EXPECT_TRUE(KeyFiles(m_keys.Path()).empty());
    EcSelection selection;
    selection.algorithm = EcAlgorithm_ECGDSA;
    EXPECT_FALSE(CEllipticTab::Profile(selection).pemKeys) << "a PEM key is refused by every command";
    selection.algorithm = EcAlgorithm_ECNR;
    EXPECT_TRUE(CEllipticTab::Profile(selection).pemKeys);

    // ECDSA writes the PEM forms alone, and converts them back to the DER bytes.
    Select(IDC_EC_ALGORITHM, kEcdsa);
    const std::vector<std::string> keys = GenerateKeys();
    // The PEM tick outlived the two algorithms without PEM and counts again: one public and one
    // private file.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_TRUE(keys[0].ends_with("_PEM.txt") && keys[0].find("PublicKey_ECDSA-P-secp112r1_") != std::string::npos);
    UseKeys(keys[0], keys[1], KeyEncoding_Pem);
    auto boxes = Click(IDC_EC_CONVERT);
    ASSERT_EQ(boxes.size(), 1u);
    // rfind with position 0 tests for a prefix; the rest of the message is left open.
    EXPECT_EQ(boxes[0].text.rfind("Public Key and Private Key successfully converted.", 0), 0u) << boxes[0].text;
    EXPECT_EQ(m_dialog->GetStatusText(), "EC keys conversion success");
}

TEST_F(EllipticPage, APrivateValueAboveTheOrderIsRefusedByKeysInfoAndConvert)
{
    // PKCS #8 DER on sect233r1 whose private value is a 96-byte number far above the order; openssl ec -check says
    // "invalid private key".
    const std::string key = m_keys.Write(
        "reported.bin",
        Unhex(
            "307E020100301006072A8648CE3D020106052B8104001B046730650201010460000EB3D669496906A1B99F3DE1DF5473733FC67CCD"
            "8E91A442AD005F41EBA140033E000400C7518DEB9BEAC03CC23503415D19E1624AC17DE8246C81718A1E222B450047CCF99766FA"
            "AE08189DD10301972691F86562C0779D2E723116651460"));
    // The chosen curve is not the key's own, which is harmless: the key carries its curve, and the
    // field just has to select the binary engine.
    Choose(kEcdsa, 1, 0);
    // The public key stays empty, so the messages below can only come from the private one.
    UseKeys("", key, KeyEncoding_Der);
    // A key that is taken opens the Keys Info window: closed here, so that the test fails instead of waiting.
    bool infoShown = false;
    QTimer timer;
    // A modal window runs its own event loop, so the timer still fires while Click waits inside
    // it. It repeats because the moment the window appears is not known.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->windowTitle() == "Keys Info") {
            infoShown = true;
            modal->close();
        }
    });
    timer.start(10);
    EXPECT_EQ(Texts(Click(IDC_EC_KEYS_INFO)),
              std::vector<std::string>{"Error Parsing Private Key\r\ninvalid private key"});
    EXPECT_FALSE(infoShown);
    EXPECT_EQ(Texts(Click(IDC_EC_CONVERT)),
              std::vector<std::string>{"EC PrivateKey DER To PEM conversion error: invalid private key"});
    EXPECT_EQ(m_dialog->GetStatusText(), "Errors during EC keys conversion");
    // The one entry is the key written at the start of the test.
    EXPECT_EQ(m_keys.EntryCount(), 1) << "no key file is written";
}

TEST_F(EllipticPage, KeyGenerationKeepsTheWindowResponsive)
{
    // The largest binary curve takes a while: the page is busy, the window still serves its events.
    Choose(kEcdsa, 1, 17);
    MessageBoxSeam::Reset();
    // Set before the click, since the question comes when the worker ends. IDNO declines to open
    // the directory.
    MessageBoxSeam::SetNextAnswer(IDNO);
    // Clicked directly and not through Click, which returns the boxes of a finished run: the
    // states below have to be read while the worker is running.
    QTest::mouseClick(Page().GetDlgItemAs<QAbstractButton>(IDC_EC_GENERATE), Qt::LeftButton);
    EXPECT_TRUE(Page().IsWorkerRunning());
    EXPECT_TRUE(Page().IsBusy());
    EXPECT_FALSE(Enabled(IDC_EC_GENERATE));
    EXPECT_FALSE(Enabled(IDC_EC_ALGORITHM));
    bool served = false;
    // A zero timer fires when the event loop next turns, so served becomes true only if the
    // window's thread is not blocked by the key generation.
    QTimer::singleShot(0, [&served] { served = true; });
    EXPECT_TRUE(PumpUntil([&] { return served; }));
    EXPECT_TRUE(PumpEventsUntil([this] { return !Page().IsWorkerRunning(); }));
    // Delivers what is still queued after the worker's end, so that the page has released its
    // controls before they are checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(Page().IsBusy());
    EXPECT_TRUE(Enabled(IDC_EC_GENERATE));
    EXPECT_TRUE(Enabled(IDC_EC_FIELD));
    EXPECT_FALSE(Enabled(IDC_EC_ENCODE)) << "the algorithm's own limits come back with the commands";
    EXPECT_EQ(KeyFiles(m_keys.Path()).size(), 6u);
}

// The shell's "command -v" exits with 0 when the program is found. Its output is discarded to keep
// the test log readable.
bool HaveOpenssl()
{
    return std::system("command -v openssl >/dev/null 2>&1") == 0;
}

TEST_F(EllipticPage, VerifiesOpensslSignaturesAndOpensslVerifiesThePages)
{
    // The fixture signatures were made over exactly these bytes, so the content of this file must
    // not change without them.
    const std::string data = m_data.Write("data", ecfixtures::kData);
    SetInput(0, data);
    Select(IDC_EC_ALGORITHM, kEcdsa);
    Select(IDC_EC_SIGNATURE_SOURCE, 4); // "Hex Buffer"
    const struct
    {
        const char* name;
        int field;
        const char* privatePem;
        const char* publicPem;
        const char* signatureHex;
    } curves[] = {
        {"prime256v1", 0, ecfixtures::kP256PrivatePem, ecfixtures::kP256PublicPem, ecfixtures::kP256SignatureHex},
        {"sect283k1", 1, ecfixtures::kSect283k1PrivatePem, ecfixtures::kSect283k1PublicPem,
         ecfixtures::kSect283k1SignatureHex}};
    for (const auto& curve : curves) {
        SCOPED_TRACE(curve.name);
        // The key carries its curve; the field chooses the engine.
        Select(IDC_EC_FIELD, curve.field);
        UseKeys(m_keys.Write(std::string(curve.name) + ".pub.pem", curve.publicPem),
                m_keys.Write(std::string(curve.name) + ".pem", curve.privatePem), KeyEncoding_Pem);
        Page().SetDlgItemText(IDC_EC_SIGNATURE, curve.signatureHex);
        EXPECT_EQ(Texts(Click(IDC_EC_VERIFY)), std::vector<std::string>{"Verification success for data"});

        // The page signs with openssl's key; openssl verifies it.
        Tick(IDC_EC_OUTPUT_FILE);
        Select(IDC_EC_OUTPUT_FORMAT, 0);
        const std::string signature = m_data.File(std::string(curve.name) + ".sig");
        Page().SetDlgItemText(IDC_EC_OUTPUT_PATH, signature);
        Click(IDC_EC_SIGN);
        // "openssl dgst" expects an ECDSA signature as a DER sequence, so the page's signature is
        // converted before it is handed over.
        m_data.Write(std::string(curve.name) + ".der", EcdsaSignatureToDer(ReadFileBytes(signature)));
        if (HaveOpenssl()) {
            const std::string command = "openssl dgst -sha1 -verify " +
                                        m_keys.File(std::string(curve.name) + ".pub.pem") + " -signature " +
                                        m_data.File(std::string(curve.name) + ".der") + " " + data + " >/dev/null";
            // openssl exits with 0 only when the signature matches. The digest in the command has
            // to be the page's own, SHA-1.
            EXPECT_EQ(std::system(command.c_str()), 0);
        }
    }

    // ed25519 in DER: openssl's signature verifies on the page.
    Select(IDC_EC_ALGORITHM, kEd25519);
    UseKeys(m_keys.Write("ed.pub.der", Unhex(ecfixtures::kEd25519PublicDerHex)),
            m_keys.Write("ed.der", Unhex(ecfixtures::kEd25519PrivateDerHex)), KeyEncoding_Der);
    // The signature source is still "Hex Buffer" from the start of the test, so the hex text
    // itself goes into the edit.
    Page().SetDlgItemText(IDC_EC_SIGNATURE, ecfixtures::kEd25519SignatureHex);
    EXPECT_EQ(Texts(Click(IDC_EC_VERIFY)), std::vector<std::string>{"Verification success for data"});
    // ed25519 signatures are deterministic: the page's is openssl's.
    Tick(IDC_EC_OUTPUT_BUFFER);
    Click(IDC_EC_SIGN);
    // Compared as text, so the letter case of the page's hex output has to match the fixture as
    // well.
    EXPECT_EQ(TextOf(IDC_EC_RESULT), ecfixtures::kEd25519SignatureHex);

    // Placed after the checks that work without openssl, so those run on every machine. What
    // follows has no other judge.
    if (!HaveOpenssl())
        GTEST_SKIP() << "openssl is not installed";
    // Keys made by the page: openssl reads its PEM public keys (ECDSA) and DER public key (ed25519).
    const struct
    {
        int algorithm, field, curve;
        const char* dgst; // empty: ed25519, signed over the message itself
    } made[] = {{kEcdsa, 0, 13, "-sha1"}, {kEcdsa, 1, 12, "-sha1"}, {kEd25519, 0, 0, ""}};
    for (const auto& m : made) {
        SCOPED_TRACE(m.curve);
        Choose(m.algorithm, m.field, m.curve);
        const std::vector<std::string> keys = GenerateKeys();
        const bool ed = m.algorithm == kEd25519;
        ASSERT_EQ(keys.size(), ed ? 4u : 6u);
        UseKeys(keys[0], keys[1], KeyEncoding_Der);
        Tick(IDC_EC_OUTPUT_FILE);
        const std::string signature = m_data.File("page.sig");
        Page().SetDlgItemText(IDC_EC_OUTPUT_PATH, signature);
        Click(IDC_EC_SIGN);
        std::string command;
        if (ed) {
            // Takes the DER public key, keys[0]. With -rawin openssl gets the message itself and
            // not a digest of it.
            command = "openssl pkeyutl -verify -pubin -keyform DER -inkey " + keys[0] + " -rawin -in " + data +
                      " -sigfile " + signature + " >/dev/null";
        } else {
            m_data.Write("page.der", EcdsaSignatureToDer(ReadFileBytes(signature)));
            // Position 4 is the PEM public key, which openssl reads here without a format option.
            command = std::string("openssl dgst ") + m.dgst + " -verify " + keys[4] + " -signature " +
                      m_data.File("page.der") + " " + data + " >/dev/null";
        }
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        // The same command refuses another text, so its answer means something.
        const std::string other = m_data.Write("other", "another text");
        std::string refused = command;
        // The first match of the data path is the input argument, since the key and signature
        // files have other paths. Key and signature stay the same, so the refusal is due to the
        // text alone.
        refused.replace(refused.find(data), data.size(), other);
        EXPECT_NE(std::system((refused + " 2>&1").c_str()), 0) << refused;
    }
}

TEST_F(EllipticPage, EveryPathEditCompletesPaths)
{
    for (int id : {IDC_EC_KEY_FOLDER, IDC_EC_PUBLIC_KEY, IDC_EC_PRIVATE_KEY, IDC_EC_SIGNATURE, IDC_EC_OUTPUT_PATH})
        EXPECT_NE(Page().GetDlgItemAs<QLineEdit>(id)->completer(), nullptr) << id;
}

// Right edges as the layout counts them: the first column past the control.
int RightOf(QWidget* w)
{
    return w->x() + w->width();
}

TEST_F(EllipticPage, LayoutAnchorsTheCommandColumnAndTheOutputToTheOperationsGroup)
{
    // Two sizes are needed: one could match by fixed positions, while the second shows that the
    // controls move with the window.
    for (const QSize size : {QSize(1100, 760), QSize(1500, 900)}) {
        SCOPED_TRACE(size.width());
        m_dialog->GetWindow()->resize(size);
        // Lets the resize reach the page before its geometry is read.
        QCoreApplication::processEvents();
        auto at = [this](int id) { return Page().GetDlgItem(id); };
        QWidget* operations = at(IDC_EC_OPERATIONS_GROUP);
        QWidget* output = at(IDC_EC_OUTPUT_GROUP);
        QWidget* generate = at(IDC_EC_GENERATE);
        // The right margin equals the left one: with x at 10 in a page 1000 wide, the group ends
        // at 990.
        EXPECT_EQ(RightOf(operations), Page().GetWindow()->width() - operations->x());
        EXPECT_EQ(RightOf(generate), RightOf(at(IDC_EC_KEYGEN_GROUP)) - 5);
        // The distances repeat through the page: 20 between a field and the button column, 5
        // between an edit and its browse button, and 5 from a button to the group's edge.
        EXPECT_EQ(RightOf(at(IDC_EC_SEED)), generate->x() - 20);
        EXPECT_EQ(RightOf(at(IDC_EC_KEY_FOLDER_BROWSE)), generate->x() - 20);
        EXPECT_EQ(RightOf(at(IDC_EC_KEY_FOLDER)), at(IDC_EC_KEY_FOLDER_BROWSE)->x() - 5);

        // Encode sets the column, and the other command buttons are measured against it.
        const int column = at(IDC_EC_ENCODE)->x();
        EXPECT_EQ(RightOf(at(IDC_EC_ENCODE)), RightOf(operations) - 5);
        for (int id : {IDC_EC_DECODE, IDC_EC_SIGN, IDC_EC_VERIFY, IDC_EC_CANCEL})
            EXPECT_EQ(at(id)->x(), column) << id;
        const std::pair<int, int> browsed[] = {{IDC_EC_PUBLIC_KEY_BROWSE, IDC_EC_PUBLIC_KEY},
                                               {IDC_EC_PRIVATE_KEY_BROWSE, IDC_EC_PRIVATE_KEY},
                                               {IDC_EC_SIGNATURE_BROWSE, IDC_EC_SIGNATURE}};
        for (auto [button, edit] : browsed) {
            EXPECT_EQ(RightOf(at(button)), column - 20) << button;
            EXPECT_EQ(RightOf(at(edit)), at(button)->x() - 5) << edit;
        }
        EXPECT_EQ(RightOf(at(IDC_EC_ENCODING_SEED)), column - 20);

        // The same margin on both sides of the operations group's edge: with the output at x 15
        // and that edge at 990, the width is 960 and the output ends at 975.
        EXPECT_EQ(output->width(), RightOf(operations) - 2 * output->x());
        EXPECT_EQ(output->y() + output->height(), operations->y() + operations->height() - 5);
        EXPECT_EQ(RightOf(at(IDC_EC_OUTPUT_PATH_BROWSE)), RightOf(output) - 5);
        EXPECT_EQ(RightOf(at(IDC_EC_OUTPUT_PATH)), at(IDC_EC_OUTPUT_PATH_BROWSE)->x() - 5);
        QWidget* result = at(IDC_EC_RESULT);
        EXPECT_EQ(RightOf(result), RightOf(output) - 5);
        // The result edit ends 5 above the bottom of the output group, which itself ends 5 above
        // the operations group, so extra height goes to the result.
        EXPECT_EQ(result->y() + result->height(), output->y() + output->height() - 5);
    }
}

// Fills the controls and starts no command, so the paths need not exist. The algorithm is chosen
// before the keys here too, because the PEM format is in the list for ECDSA but not for ed25519.
TEST_F(EllipticPage, Pictures)
{
    SetInput(0, "/home/me/Documents/report.pdf");
    Page().SetDlgItemText(IDC_EC_KEY_FOLDER, "/home/me/keys/");
    Choose(kEcdsa, 0, 13);
    UseKeys("/home/me/keys/PublicKey_ECDSA-P-secp256k1_2026_12_17_09_30_00_PEM.txt",
            "/home/me/keys/PrivateKey_ECDSA-P-secp256k1_2026_12_17_09_30_00_PEM.txt", KeyEncoding_Pem);
    Page().SetDlgItemText(IDC_EC_SIGNATURE, "/home/me/Documents/report.pdf.ECDSA-P-secp256k1.sig");
    Tick(IDC_EC_OUTPUT_BUFFER);
    Page().SetDlgItemText(IDC_EC_RESULT, "3A1F0C5E9B27D4408E61C2F7A9B03D5E16C8F42A7709B1E3D5C2A8F60E4B9D173C2A5F8E1B"
                                         "6D94072E8C1F5A3B0D6E4927C8F1A5B3D0E6C2947A8F1B5D3E0C6A29");
    SavePicture(m_dialog->GetWindow(), "elliptic-page");
    Choose(kEd25519, 0, 0);
    UseKeys("/home/me/keys/PublicKey_ed25519_2026_12_17_09_31_12.bin",
            "/home/me/keys/PrivateKey_ed25519_2026_12_17_09_31_12.bin", KeyEncoding_Der);
    Page().SetDlgItemText(IDC_EC_SIGNATURE, "/home/me/Documents/report.pdf.ed25519.sig");
    Select(IDC_EC_SIGNATURE_SOURCE, 0);
    SavePicture(m_dialog->GetWindow(), "elliptic-page-ed25519");
}

} // namespace
