// SPDX-License-Identifier: GPL-3.0-or-later
// The Elliptic page inside the real main window: the controls that follow the algorithm, the field and the
// input type, the key-file tag, drops and the output paths.
#include "app/CApplicationDialog.h"
#include "app/tabs/CEllipticTab.h"
#include "data/CFileDataProvider.h"
#include "platform/ui/Dispatcher.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBoxes.h"
#include "resources/ProgramResources.h"
#include "resources/ResourceIds.h"
#include "resources/pages/EllipticPageIds.h"
#include "tests/support/TempDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTabWidget>
#include <QTest>
#include <QUrl>

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

using namespace tessarin::ui;
using tessarin::test::TempDir;

// These values are item positions in the algorithm combo, passed to Choose() as indexes, so they
// must keep the order in which the page lists its algorithms.
enum AlgorithmIndex
{
    kEcies = 0,
    kEcdsa = 1,
    kEcgdsa = 2,
    kEcnr = 3,
    kEd25519 = 4
};

// Builds a new main window for each test and brings the Elliptic page to the front, so no control
// state carries over from one test to the next. Tests drive the page through the helpers below,
// which imitate user actions.
class EllipticPage : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, because the dispatcher and the dialog
    // resources must be in place before a fixture creates a window.
    static void SetUpTestSuite()
    {
        Dispatcher::Install();
        RegisterProgramResources();
    }

    EllipticPage()
    {
        // Set before the window is constructed, so configuration looked up through this variable
        // lands in the test's temporary directory instead of the user's own.
        setenv("XDG_CONFIG_HOME", m_config.Path().c_str(), 1);
        // The seams keep static state that outlives a fixture. Without the reset, messages
        // recorded by an earlier test would still be in Record() when a later one compares it.
        MessageBoxSeam::Reset();
        FileDialogSeam::Reset();
        m_window = std::make_unique<CApplicationDialog>();
        m_window->AboutTab().SetAddresses({});
        QWidget* window = m_window->CreateModeless(nullptr, IDD_MAIN, IDI_PROGRAM);
        EXPECT_NE(window, nullptr);
        window->show();
        // The tab is found by its title, so reordering tabs does not break the tests. It has to be
        // the current one because DropOn() uses childAt(), which finds visible widgets only.
        auto* tabs = m_window->GetDlgItemAs<QTabWidget>(IDC_TABS);
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == "Elliptic")
                tabs->setCurrentIndex(i);
        QCoreApplication::processEvents();
    }
    ~EllipticPage() override
    {
        m_window->Close(0);
        // Destroyed here and not left to the member destructors, so that the window is gone before
        // the environment variable is removed.
        m_window.reset();
        unsetenv("XDG_CONFIG_HOME");
    }

    CEllipticTab& Page() { return m_window->EllipticTab(); }
    QComboBox* Combo(int id) { return Page().GetDlgItemAs<QComboBox>(id); }
    bool Enabled(int id) { return Page().GetDlgItem(id)->isEnabled(); }
    // isHidden() reports whether the control itself was hidden. Unlike isVisible(), it does not
    // depend on the parents being shown.
    bool Visible(int id) { return !Page().GetDlgItem(id)->isHidden(); }

    /** Picks an item as the user does. */
    void Choose(int id, int index)
    {
        QComboBox* combo = Combo(id);
        combo->setCurrentIndex(index);
        // Qt emits activated() only for user interaction, not for setCurrentIndex(), so the signal
        // is sent by hand to reach handlers connected to it.
        emit combo->activated(index);
    }
    // The input type combo belongs to the main window and not to the page, so Choose() cannot
    // reach it.
    void ChooseInputType(int index)
    {
        QComboBox* combo = m_window->GetDlgItemAs<QComboBox>(IDC_INPUT_TYPE);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    QStringList Items(int id)
    {
        QStringList items;
        for (int i = 0; i < Combo(id)->count(); ++i)
            items << Combo(id)->itemText(i);
        return items;
    }
    void DropOn(int id, const std::string& path)
    {
        QWidget* control = Page().GetDlgItem(id);
        QWidget* window = m_window->GetWindow();
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
        // Looks up the widget really lying under the control's centre, as a mouse drop would. It
        // may be a nested child, so the event positions below use the target's own coordinates.
        QWidget* target = window->childAt(control->mapTo(window, control->rect().center()));
        ASSERT_NE(target, nullptr);
        QDragEnterEvent enter(target->rect().center(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // The enter event must come first: Qt passes it up the parents until a widget accepts it,
        // and then delivers the drop to that widget. Both events only point to the mime data,
        // which therefore has to outlive them.
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(target->rect().center()), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
    }

    // The directories are declared before the window, so they are destroyed after it.
    TempDir m_config;
    TempDir m_data;
    std::unique_ptr<CApplicationDialog> m_window;
};

TEST_F(EllipticPage, StartsWithEciesOnTheFirstPrimeCurve)
{
    EXPECT_EQ(Combo(IDC_EC_ALGORITHM)->currentText(), "ECIES-SHA1 (Encode/Decode)");
    EXPECT_EQ(Combo(IDC_EC_FIELD)->currentText(), "GF(p)");
    EXPECT_EQ(Combo(IDC_EC_CURVE)->currentText(), "secp112r1");
    EXPECT_EQ(Items(IDC_EC_KEY_FORMAT), QStringList({"DER Binary", "DER Hex", "PEM"}));
    for (int id : {IDC_EC_SIGN, IDC_EC_VERIFY, IDC_EC_CANCEL})
        EXPECT_FALSE(Enabled(id)) << id;
    for (int id : {IDC_EC_ENCODE, IDC_EC_DECODE, IDC_EC_ENCODING_SEED, IDC_EC_ENCODING_SEED_KIND, IDC_EC_GENERATE,
                   IDC_EC_KEYS_INFO, IDC_EC_CONVERT, IDC_EC_FORM_PEM})
        EXPECT_TRUE(Enabled(id)) << id;
    for (int id : {IDC_EC_FORM_DER_BIN, IDC_EC_FORM_DER_HEX, IDC_EC_FORM_PEM, IDC_EC_OUTPUT_FILE})
        EXPECT_TRUE(Page().GetDlgItemAs<QAbstractButton>(id)->isChecked()) << id;
    EXPECT_EQ(Page().GetDlgItemText(IDC_EC_KEY_FOLDER).back(), '/');
    EXPECT_EQ(Page().GetOutputMode(), OutputMode_File);
    // The tag joins algorithm, field and curve, with "P" standing for GF(p).
    EXPECT_EQ(Page().BuildKeyFileTag(), "ECIES-P-secp112r1");
}

TEST_F(EllipticPage, ControlsFollowTheAlgorithmsCapabilities)
{
    // ed25519: no field, curve, PEM, conversion, key information or encryption; "PEM" falls back.
    Choose(IDC_EC_KEY_FORMAT, 2);
    // PEM is selected first so that the switch to ed25519 has to remove the selected item. The
    // selection then falls to index 0 and the label turns back to the DER direction.
    EXPECT_EQ(Page().GetDlgItemText(IDC_EC_CONVERT_LABEL), "Convert Key from PEM to DER");
    Choose(IDC_EC_ALGORITHM, kEd25519);
    for (int id : {IDC_EC_FIELD, IDC_EC_CURVE, IDC_EC_FORM_PEM, IDC_EC_CONVERT, IDC_EC_KEYS_INFO, IDC_EC_ENCODE,
                   IDC_EC_DECODE, IDC_EC_ENCODING_SEED, IDC_EC_ENCODING_SEED_KIND})
        EXPECT_FALSE(Enabled(id)) << id;
    for (int id : {IDC_EC_SIGN, IDC_EC_VERIFY, IDC_EC_SIGNATURE, IDC_EC_SIGNATURE_SOURCE})
        EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_EQ(Items(IDC_EC_KEY_FORMAT), QStringList({"DER Binary", "DER Hex"}));
    EXPECT_EQ(Combo(IDC_EC_KEY_FORMAT)->currentIndex(), 0);
    EXPECT_EQ(Page().GetDlgItemText(IDC_EC_CONVERT_LABEL), "Convert Key from DER to PEM");
    EXPECT_EQ(Page().BuildKeyFileTag(), "ed25519");

    // ECGDSA keeps "DER Hex" and offers no PEM; ECDSA offers everything but encryption.
    Choose(IDC_EC_KEY_FORMAT, 1);
    Choose(IDC_EC_ALGORITHM, kEcgdsa);
    EXPECT_EQ(Combo(IDC_EC_KEY_FORMAT)->currentText(), "DER Hex");
    EXPECT_FALSE(Enabled(IDC_EC_FORM_PEM));
    EXPECT_TRUE(Enabled(IDC_EC_FIELD));
    EXPECT_TRUE(Enabled(IDC_EC_KEYS_INFO));
    Choose(IDC_EC_ALGORITHM, kEcdsa);
    EXPECT_EQ(Items(IDC_EC_KEY_FORMAT), QStringList({"DER Binary", "DER Hex", "PEM"}));
    EXPECT_EQ(Combo(IDC_EC_KEY_FORMAT)->currentText(), "DER Hex");
    EXPECT_TRUE(Enabled(IDC_EC_CONVERT));
    EXPECT_FALSE(Enabled(IDC_EC_ENCODE));
}

TEST_F(EllipticPage, FieldFillsItsCurvesAndTheTagFollows)
{
    Choose(IDC_EC_ALGORITHM, kEcnr);
    Choose(IDC_EC_FIELD, 1);
    EXPECT_EQ(Combo(IDC_EC_CURVE)->count(), 18);
    EXPECT_EQ(Combo(IDC_EC_CURVE)->currentText(), "sect113r1");
    // Item 14 is well past the start, so the later return to "secp112r1" shows that a field change
    // selects the first curve and does not keep the old index.
    Choose(IDC_EC_CURVE, 14);
    EXPECT_EQ(Page().BuildKeyFileTag(), "ECNR-2N-sect409k1");
    Choose(IDC_EC_FIELD, 0);
    EXPECT_EQ(Combo(IDC_EC_CURVE)->count(), 20);
    EXPECT_EQ(Combo(IDC_EC_CURVE)->currentText(), "secp112r1");
    EXPECT_EQ(Combo(IDC_EC_CURVE)->itemText(13), "secp256k1");
}

TEST_F(EllipticPage, AListInputSwitchesTheOutputLayoutAndTheSignatureEdit)
{
    Choose(IDC_EC_ALGORITHM, kEcdsa);
    // This text is replaced by the list placeholder and is not restored: after the switch to Hex
    // Buffer the edit is expected to be empty.
    Page().SetDlgItemText(IDC_EC_SIGNATURE, "typed.sig");
    ChooseInputType(1); // Folder
    EXPECT_TRUE(Page().IsFileListLayout());
    EXPECT_FALSE(Enabled(IDC_EC_SIGNATURE));
    EXPECT_FALSE(Enabled(IDC_EC_SIGNATURE_BROWSE));
    EXPECT_EQ(Page().GetDlgItemText(IDC_EC_SIGNATURE), "FileName.ext.algo.sig in the FileName.ext directory");
    for (int id : {IDC_EC_OUTPUT_FILE, IDC_EC_OUTPUT_BUFFER, IDC_EC_RESULT})
        EXPECT_FALSE(Visible(id)) << id;
    for (int id : {IDC_EC_FILE_FORMAT_LABEL, IDC_EC_OUTPUT_BESIDE_INPUT, IDC_EC_OUTPUT_SINGLE_FOLDER})
        EXPECT_TRUE(Visible(id)) << id;
    EXPECT_EQ(Page().GetOutputMode(), OutputMode_NextToInput);
    Page().CheckDlgButton(IDC_EC_OUTPUT_SINGLE_FOLDER, true);
    EXPECT_EQ(Page().GetOutputMode(), OutputMode_SingleFolder);
    // In the list layout the path edit moves to the right of the single-folder button.
    EXPECT_GT(Page().GetDlgItem(IDC_EC_OUTPUT_PATH)->x(), Page().GetDlgItem(IDC_EC_OUTPUT_SINGLE_FOLDER)->x());
    // Choosing another algorithm keeps the signature edit off for a list.
    Choose(IDC_EC_ALGORITHM, kEcnr);
    EXPECT_FALSE(Enabled(IDC_EC_SIGNATURE));
    EXPECT_TRUE(Enabled(IDC_EC_SIGNATURE_SOURCE));

    ChooseInputType(2); // Hex Buffer: no input data format, the single-input layout, the placeholder gone
    EXPECT_FALSE(Page().IsFileListLayout());
    EXPECT_FALSE(Visible(IDC_EC_INPUT_FORMAT));
    EXPECT_TRUE(Enabled(IDC_EC_SIGNATURE));
    EXPECT_EQ(Page().GetDlgItemText(IDC_EC_SIGNATURE), "");
    // The single-folder choice made for the list does not carry over; the single-input layout
    // reports its own button, here the file one.
    EXPECT_EQ(Page().GetOutputMode(), OutputMode_File);
    Page().CheckDlgButton(IDC_EC_OUTPUT_BUFFER, true);
    EXPECT_EQ(Page().GetOutputMode(), OutputMode_Buffer);
    ChooseInputType(0);
    EXPECT_TRUE(Visible(IDC_EC_INPUT_FORMAT));
}

TEST_F(EllipticPage, DropsFillTheEditUnderThePoint)
{
    std::filesystem::create_directories(m_data.File("keys"));
    const std::string key = m_data.Write("keys/public.bin", "x");
    DropOn(IDC_EC_PUBLIC_KEY, key);
    EXPECT_EQ(Page().GetDlgItemText(IDC_EC_PUBLIC_KEY), key);
    // A file dropped on the folder edit yields its parent directory with a trailing slash, while a
    // dropped directory is taken as it is.
    DropOn(IDC_EC_KEY_FOLDER, key);
    EXPECT_EQ(Page().GetDlgItemText(IDC_EC_KEY_FOLDER), m_data.File("keys/"));
    DropOn(IDC_EC_KEY_FOLDER, m_data.Path());
    EXPECT_EQ(Page().GetDlgItemText(IDC_EC_KEY_FOLDER), m_data.Path());
    // A disabled widget takes no drops, so an algorithm that signs is chosen before dropping on
    // the signature edit.
    Choose(IDC_EC_ALGORITHM, kEcdsa);
    Choose(IDC_EC_SIGNATURE_SOURCE, 4);
    DropOn(IDC_EC_SIGNATURE, key);
    EXPECT_EQ(Page().GetDlgItemText(IDC_EC_SIGNATURE), key);
    EXPECT_EQ(Combo(IDC_EC_SIGNATURE_SOURCE)->currentText(), "Binary File");
}

TEST_F(EllipticPage, PathsAreCheckedBeforeUse)
{
    // One answer is queued for each of the four messages expected below; the silent and the
    // successful calls use none.
    for (int i = 0; i < 4; ++i)
        MessageBoxSeam::SetNextAnswer(IDOK);
    std::string path;
    EXPECT_FALSE(Page().GetPublicKeyPath(path, false));
    EXPECT_TRUE(MessageBoxSeam::Record().empty()) << "an empty key edit is skipped silently";
    // With true an empty edit is reported as a missing file, whereas the false passed above skips
    // it quietly. A path that is filled in but does not exist is reported even with false, as the
    // next check shows.
    EXPECT_FALSE(Page().GetPrivateKeyPath(path, true));
    Page().SetDlgItemText(IDC_EC_PUBLIC_KEY, m_data.File("missing.bin"));
    EXPECT_FALSE(Page().GetPublicKeyPath(path, false));
    const std::string input = m_data.Write("data.txt", "abc");
    Page().SetDlgItemText(IDC_EC_PUBLIC_KEY, input);
    EXPECT_TRUE(Page().GetPublicKeyPath(path, true));
    EXPECT_EQ(path, input);

    CFileDataProvider provider;
    // The provider holds the input file, which lets GetOutputFilePath() refuse an output path
    // equal to it.
    provider.SetFileName(input.c_str());
    ASSERT_EQ(provider.Open(), 1);
    Page().SetDlgItemText(IDC_EC_OUTPUT_PATH, "");
    EXPECT_FALSE(Page().GetOutputFilePath(&provider, path));
    Page().SetDlgItemText(IDC_EC_OUTPUT_PATH, input);
    EXPECT_FALSE(Page().GetOutputFilePath(&provider, path));
    Page().SetDlgItemText(IDC_EC_OUTPUT_PATH, m_data.File("out/deeper/result.bin"));
    // Success also creates the missing parent directories, here both "out" and "out/deeper".
    EXPECT_TRUE(Page().GetOutputFilePath(&provider, path));
    EXPECT_EQ(path, m_data.File("out/deeper/result.bin"));
    EXPECT_TRUE(std::filesystem::is_directory(m_data.File("out/deeper")));

    std::vector<std::string> texts;
    for (const auto& shown : MessageBoxSeam::Record())
        texts.push_back(shown.text);
    // The order follows the failing calls: empty private key, missing public key, empty output,
    // output equal to input. Comparing the whole list also proves that no other message appeared.
    EXPECT_EQ(texts, (std::vector<std::string>{"Private key file doesn't exists !", "Public key file doesn't exists !",
                                               "Error empty output file name",
                                               "Output file can't be the same as input file"}));
}

} // namespace
