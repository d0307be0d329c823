// SPDX-License-Identifier: GPL-3.0-or-later
// The "Base64" page in the main window on the offscreen platform: encoding a file into the result box (lines
// as `base64 -w 72` gives them, URL mode on one line), decoding into it (hex with the ASCII or the UTF-16
// reading), folders and lists written beside the inputs or into one new folder and decoded back, a missing
// or unreadable file in a list, an output that is the input refused, older outputs replaced whole, an older output
// another program holds waited for within a bound, a link at an output's name replaced and not followed, inputs of one
// name kept apart in one folder, an output name that cannot take a file, and cancel; the job without a window: every
// run ends at "Ready" with its items' progress, files written before a cancel are still offered, and a file-size limit
// is said in the output's own words.
#include "app/CApplicationDialog.h"
#include "app/CInputSource.h"
#include "app/tabs/base64/Base64Worker.h"
#include "app/tabs/base64/CBase64Tab.h"
#include "platform/sys/Event.h"
#include "platform/sys/FileSizeSignal.h"
#include "platform/sys/ReplacingFile.h"
#include "platform/sys/SystemPaths.h"
#include "platform/ui/Dispatcher.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Shell.h"
#include "platform/ui/TextView.h"
#include "resources/ProgramResources.h"
#include "resources/ResourceIds.h"
#include "resources/pages/Base64PageIds.h"
#include "tests/app/tabs/shared/PageWindowTestSupport.h"
#include "tests/app/tabs/shared/RecordingRunReport.h"
#include "tests/support/ChildOutput.h"
#include "tests/support/LockHolder.h"
#include "tests/support/TempDir.h"
#include "tests/ui/UiTestSupport.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

// 200 bytes (i * 37 + 11) mod 256, and what `base64 -w 72` and Python's urlsafe_b64encode make of them.
std::string Sample()
{
    std::string bytes;
    for (int i = 0; i < 200; ++i)
        bytes += static_cast<char>((i * 37 + 11) & 0xFF);
    return bytes;
}
const char* const kSampleBase64 = "CzBVep/E6Q4zWH2ix+wRNluApcrvFDleg6jN8hc8YYar0PUaP2SJrtP4HUJnjLHW+yBFao+0\n"
                                  "2f4jSG2St9wBJktwlbrfBClOc5i94gcsUXabwOUKL1R5nsPoDTJXfKHG6xA1Wn+kye4TOF2C\n"
                                  "p8zxFjtgharP9Bk+Y4it0vccQWaLsNX6H0RpjrPY/SJHbJG22wAlSm+Uud4DKE1yl7zhBitQ\n"
                                  "dZq/5AkuU3idwucMMVZ7oMXqDzRZfqPI7RI3XIGmy/AVOl+Eqc4=\n";
const char* const kSampleUrl =
    "CzBVep_E6Q4zWH2ix-wRNluApcrvFDleg6jN8hc8YYar0PUaP2SJrtP4HUJnjLHW-yBFao-02f4jSG2St9wBJktwlbrfBClOc5i94gcsUXabwOU"
    "KL1R5nsPoDTJXfKHG6xA1Wn-kye4TOF2Cp8zxFjtgharP9Bk-Y4it0vccQWaLsNX6H0RpjrPY_SJHbJG22wAlSm-Uud4DKE1yl7zhBitQdZq_5Ak"
    "uU3idwucMMVZ7oMXqDzRZfqPI7RI3XIGmy_AVOl-Eqc4=";

class Base64Page : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Dispatcher::Install();
        RegisterProgramResources();
    }

    Base64Page()
    {
        setenv("XDG_CONFIG_HOME", m_config.Path().c_str(), 1);
        MessageBoxSeam::Reset();
        m_dialog = OpenMainWindow("Base64");
    }
    ~Base64Page() override
    {
        ShellSeam::SetHook(nullptr);
        EXPECT_TRUE(m_dialog->CloseDefault());
        m_dialog.reset();
        Settle();
        unsetenv("XDG_CONFIG_HOME");
    }

    CBase64Tab& Page() { return m_dialog->Base64Tab(); }

    /** The input as typed: type index 0 "File(s)" (a ';' list becomes one), 1 "Folder", 3 "Ascii String". */
    void SetInput(int typeIndex, const std::string& text)
    {
        auto* type = m_dialog->GetDlgItemAs<QComboBox>(IDC_INPUT_TYPE);
        type->setCurrentIndex(typeIndex);
        emit type->activated(typeIndex);
        QLineEdit* edit = m_dialog->GetDlgItemAs<QComboBox>(IDC_INPUT_TEXT)->lineEdit();
        edit->clear();
        edit->insert(QString::fromStdString(text));
        emit edit->textEdited(edit->text());
        QCoreApplication::processEvents();
    }

    void SetOutput(const std::string& text)
    {
        Page().GetDlgItemAs<QComboBox>(IDC_BASE64_OUTPUT)->setEditText(QString::fromStdString(text));
    }

    void Check(int id) { QTest::mouseClick(Page().GetDlgItemAs<QAbstractButton>(id), Qt::LeftButton); }

    /** Clicks Encode or Decode and serves the GUI until the worker has ended. */
    void Run(int command)
    {
        QAbstractButton* button = Page().GetDlgItemAs<QAbstractButton>(command);
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(PumpUntil([&] { return !Page().IsWorkerRunning(); }));
        Settle();
    }

    /** Writes a file of the data folder, with the folders it needs. */
    std::string Write(const std::string& name, const std::string& bytes)
    {
        fs::create_directories(fs::path(m_data.File(name)).parent_path());
        return m_data.Write(name, bytes);
    }

    std::string Result() { return Page().GetDlgItemText(IDC_BASE64_RESULT); }
    std::vector<std::string> Boxes()
    {
        std::vector<std::string> texts;
        for (const auto& box : MessageBoxSeam::Record())
            texts.push_back(box.text);
        MessageBoxSeam::Reset();
        return texts;
    }

    TempDir m_config;
    TempDir m_data;
    std::unique_ptr<CApplicationDialog> m_dialog;
};

TEST_F(Base64Page, EncodeAFileIntoTheBoxWithLinesOf72OrInUrlMode)
{
    const std::string input = Write("sample.bin", Sample());
    SetInput(0, input);
    Check(IDC_BASE64_OUTPUT_BUFFER);
    EXPECT_FALSE(Page().GetDlgItem(IDC_BASE64_CANCEL)->isEnabled());

    MessageBoxSeam::SetNextAnswer(IDOK);
    Run(IDC_BASE64_ENCODE);
    EXPECT_EQ(Result(), std::string("Base64 encoded result (text):\n") + kSampleBase64);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Operation Completed"});
    EXPECT_EQ(Page().GetLastOutcome(), WorkerOutcome::Finished);
    EXPECT_EQ(m_dialog->GetStatusText(), "Ready");
    EXPECT_EQ(m_dialog->GetWindow()->findChild<QProgressBar*>()->value(), 100);

    Check(IDC_BASE64_URL_MODE);
    MessageBoxSeam::SetNextAnswer(IDOK);
    Run(IDC_BASE64_ENCODE);
    EXPECT_EQ(Result(), std::string("Base64 encoded result (text):\n") + kSampleUrl);

    // Ctrl+A in the result box selects all of it.
    auto* box = Page().GetDlgItemAs<tessarin::ui::TextView>(IDC_BASE64_RESULT);
    ASSERT_NE(box, nullptr);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(box->SelectedText(), Result());
    // A screen reader names it after the group box around it.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name), "Output");
}

TEST_F(Base64Page, DecodeIntoTheBoxShowsHexThenTheTextReading)
{
    struct Case
    {
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        // Bytes with a 0 whose 16-bit units hold none: the UTF-16 reading.
        {"SABpACEA", "Base64 decoded result (hexa):\n480069002100\n\nBase64 decoded result (Unicode text):\nHi!"},
        // No 0 at all: the 8-bit reading.
        {"VGVzc2Fy", "Base64 decoded result (hexa):\n546573736172\n\nBase64 decoded result (Ascii text):\nTessar"},
        // A 16-bit unit that is 0: the hex alone.
        {"AABBAA==", "Base64 decoded result (hexa):\n00004100"},
    };
    Check(IDC_BASE64_OUTPUT_BUFFER);
    for (const Case& c : cases) {
        SetInput(3, c.typed);
        MessageBoxSeam::SetNextAnswer(IDOK);
        Run(IDC_BASE64_DECODE);
        EXPECT_EQ(Result(), c.shown) << c.typed;
    }
    SetInput(3, "SABpACEA");
    MessageBoxSeam::SetNextAnswer(IDOK);
    Run(IDC_BASE64_DECODE);
    SavePicture(m_dialog->GetWindow(), "base64-page");

    // Not Base64: the engine's reason in one error box, nothing in the result box.
    SetInput(3, "AB*D");
    MessageBoxSeam::Reset();
    MessageBoxSeam::SetNextAnswer(IDOK);
    Run(IDC_BASE64_DECODE);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("The following errors occured:\r\nBase64 decoding: invalid character 0x2A", 0), 0u)
        << boxes[0];
    EXPECT_EQ(Result(), "");
    EXPECT_EQ(Page().GetLastOutcome(), WorkerOutcome::Failed);
}

TEST_F(Base64Page, FolderBesideEachInputThenDecodedBack)
{
    const std::string one = Write("in/one.txt", "first file\n");
    const std::string two = Write("in/two.bin", Sample());
    const std::string empty = Write("in/empty", "");
    SetInput(1, m_data.File("in"));
    EXPECT_TRUE(Page().IsListInput());
    EXPECT_FALSE(Page().GetDlgItem(IDC_BASE64_RESULT)->isVisible());
    Check(IDC_BASE64_NEXT_TO_INPUT);
    EXPECT_EQ(Page().GetOutputMode(), OutputMode_NextToInput);

    MessageBoxSeam::SetNextAnswer(IDOK);
    Run(IDC_BASE64_ENCODE);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Operation Completed"});
    EXPECT_EQ(ReadFileBytes(two + ".b64"), kSampleBase64);
    EXPECT_EQ(ReadFileBytes(one + ".b64"), "Zmlyc3QgZmlsZQo=\n");
    EXPECT_TRUE(fs::exists(empty + ".b64"));

    SetInput(0, one + ".b64;" + two + ".b64;" + empty + ".b64");
    EXPECT_EQ(m_dialog->GetInputType(), InputType_FileList);
    MessageBoxSeam::SetNextAnswer(IDOK);
    Run(IDC_BASE64_DECODE);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Operation Completed"});
    EXPECT_EQ(ReadFileBytes(one + ".b64.b64.decoded"), "first file\n");
    EXPECT_EQ(ReadFileBytes(two + ".b64.b64.decoded"), Sample());
    EXPECT_TRUE(fs::exists(empty + ".b64.b64.decoded"));
    EXPECT_EQ(fs::file_size(empty + ".b64.b64.decoded"), 0u);
}

TEST_F(Base64Page, FolderIntoOneNewFolderThenDecodedBackAndShown)
{
    Write("in/one.txt", "first file\n");
    Write("in/two.bin", Sample());
    SetInput(1, m_data.File("in"));
    Check(IDC_BASE64_SINGLE_FOLDER);
    EXPECT_EQ(Page().GetOutputMode(), OutputMode_SingleFolder);
    const std::string encoded = m_data.File("out/encoded");
    SetOutput(encoded);
    SavePicture(m_dialog->GetWindow(), "base64-page-folder");

    std::vector<std::string> shown;
    ShellSeam::SetHook([&](const std::string& action, const std::vector<std::string>& paths) {
        shown = paths;
        return action == "show";
    });
    MessageBoxSeam::SetNextAnswer(IDYES);
    Run(IDC_BASE64_ENCODE);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Operation completed\r\nDo you want to open the output directory ?"});
    EXPECT_EQ(shown, (std::vector<std::string>{encoded + "/one.txt.b64", encoded + "/two.bin.b64"}));
    EXPECT_EQ(ReadFileBytes(encoded + "/two.bin.b64"), kSampleBase64);

    SetInput(1, encoded);
    const std::string decoded = m_data.File("out/decoded");
    SetOutput(decoded);
    MessageBoxSeam::SetNextAnswer(IDNO);
    Run(IDC_BASE64_DECODE);
    EXPECT_EQ(ReadFileBytes(decoded + "/one.txt.b64.b64.decoded"), "first file\n");
    EXPECT_EQ(ReadFileBytes(decoded + "/two.bin.b64.b64.decoded"), Sample());
    // The folder history keeps the folders used.
    auto* combo = Page().GetDlgItemAs<QComboBox>(IDC_BASE64_OUTPUT);
    EXPECT_EQ(combo->findText(QString::fromStdString(encoded)) >= 0, true);
}

TEST_F(Base64Page, AFileOfAListThatCannotBeReadIsNamedAndTheOthersAreDone)
{
    const std::string one = Write("one.txt", "first file\n");
    const std::string two = Write("two.bin", Sample());
    // A FIFO cannot be read as a file, whoever runs the test (root reads a file of mode 000).
    const std::string fifo = m_data.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case
    {
        std::string bad;
        std::string error;
    };
    const Case cases[] = {
        {m_data.File("missing.bin"), "File " + m_data.File("missing.bin") + " doesn't exists.\r\n"},
        {fifo, "Error opening file " + fifo + "\r\n"},
    };
    Check(IDC_BASE64_NEXT_TO_INPUT);
    for (const Case& c : cases) {
        fs::remove(one + ".b64");
        fs::remove(two + ".b64");
        SetInput(0, one + ";" + c.bad + ";" + two);
        MessageBoxSeam::SetNextAnswer(IDOK);
        Run(IDC_BASE64_ENCODE);
        EXPECT_EQ(Boxes(), std::vector<std::string>{"The following errors occured:\r\n" + c.error}) << c.bad;
        EXPECT_EQ(ReadFileBytes(one + ".b64"), "Zmlyc3QgZmlsZQo=\n");
        EXPECT_EQ(ReadFileBytes(two + ".b64"), kSampleBase64);
        EXPECT_FALSE(fs::exists(c.bad + ".b64"));
    }
}

TEST_F(Base64Page, TheInputAsOutputIsRefusedHoweverItIsSpelt)
{
    const std::string input = Write("in/data.txt", "VGVzc2Fy\n");
    fs::create_symlink(input, m_data.File("in/link.txt"));
    fs::create_directories(m_data.File("in/sub"));
    SetInput(0, input);
    Check(IDC_BASE64_OUTPUT_FILE);
    for (const std::string& spelling :
         {m_data.Path() + "/in/./data.txt", m_data.Path() + "/in/sub/../data.txt", m_data.File("in/link.txt")}) {
        SetOutput(spelling);
        MessageBoxSeam::SetNextAnswer(IDOK);
        Run(IDC_BASE64_DECODE);
        EXPECT_EQ(Boxes(), std::vector<std::string>{"Output file can't be the same as input file"}) << spelling;
        EXPECT_EQ(ReadFileBytes(input), "VGVzc2Fy\n");
    }
    SetOutput("");
    MessageBoxSeam::SetNextAnswer(IDOK);
    Run(IDC_BASE64_DECODE);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Error empty output file name"});
}

TEST_F(Base64Page, AnOlderOutputIsReplacedWholeOrKeptWhenDecodingFails)
{
    const std::string input = Write("in.txt", "VGVzc2Fy\n");
    const std::string output = Write("deep/out.bin", std::string(5000, 'z'));
    SetInput(0, input);
    Check(IDC_BASE64_OUTPUT_FILE);
    SetOutput(output);
    MessageBoxSeam::SetNextAnswer(IDOK);
    Run(IDC_BASE64_DECODE);
    EXPECT_EQ(ReadFileBytes(output), "Tessar") << "no tail of the older file";

    // Text that is not Base64: the error is listed and the file is as it was, with no half-written one beside.
    Write("in.txt", "VGVz*2Fy\n");
    MessageBoxSeam::SetNextAnswer(IDOK);
    Run(IDC_BASE64_DECODE);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].rfind("The following errors occured:\r\nin.txt:Base64 decoding: invalid character", 0), 0u)
        << boxes[1];
    EXPECT_EQ(ReadFileBytes(output), "Tessar");
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_data.File("deep")))
        ++entries;
    EXPECT_EQ(entries, 1);
}

// The older output is hard-linked, so it is written over in place, and another program holds it: the status says
// so while the run waits (a single input's Cancel stays disabled, as the page has it), and at the wait's bound the
// run ends by itself with the true line, the older file unchanged through both links and the new data kept.
TEST_F(Base64Page, AnOutputAnotherProgramHoldsIsWaitedForWithinTheBound)
{
    const std::string input = Write("in.txt", "first file\n");
    const std::string output = Write("deep/out.b64", "older output\n");
    ASSERT_EQ(link(output.c_str(), m_data.File("deep/second").c_str()), 0);
    const LockHolder holder(output);
    ASSERT_TRUE(holder.Held());
    tessarin::sys::SetLockWaitBound(std::chrono::seconds(30));
    SetInput(0, input);
    Check(IDC_BASE64_OUTPUT_FILE);
    SetOutput(output);
    MessageBoxSeam::SetNextAnswer(IDOK);
    QTest::mouseClick(Page().GetDlgItemAs<QAbstractButton>(IDC_BASE64_ENCODE), Qt::LeftButton);
    const std::string waiting = "Waiting for another program to finish writing " + output + "...";
    ASSERT_TRUE(PumpUntil([&] { return m_dialog->GetStatusText() == waiting; })) << m_dialog->GetStatusText();
    EXPECT_FALSE(Page().GetDlgItem(IDC_BASE64_CANCEL)->isEnabled());
    tessarin::sys::SetLockWaitBound(std::chrono::milliseconds(0)); // the bound passes
    ASSERT_TRUE(PumpUntil([&] { return !Page().IsWorkerRunning(); }));
    Settle();
    tessarin::sys::SetLockWaitBound(std::chrono::seconds(30));

    std::string kept;
    for (const auto& entry : fs::directory_iterator(m_data.File("deep")))
        if (entry.path().filename().string().rfind("out.b64.", 0) == 0)
            kept = entry.path().string();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"The following errors occured:\r\nin.txt:Error writing file " + output +
                                                ": another program is writing it; the older file is unchanged; the "
                                                "finished data is in " +
                                                kept + "\r\n"});
    EXPECT_EQ(ReadFileBytes(kept), "Zmlyc3QgZmlsZQo=\n");
    EXPECT_EQ(ReadFileBytes(output), "older output\n");
    EXPECT_EQ(ReadFileBytes(m_data.File("deep/second")), "older output\n");
    EXPECT_EQ(m_dialog->GetStatusText(), "Ready");
}

TEST_F(Base64Page, ARelativeOutputIsTakenFromTheStartFolder)
{
    const std::string start = tessarin::sys::GetStartDirectory();
    const std::string input = Write("in.bin", "first file\n");
    const std::string name = "base64-relative-" + std::to_string(getpid()) + ".b64";
    // The working folder moves away: the start folder still holds.
    const fs::path before = fs::current_path();
    fs::current_path(m_data.Path());
    SetInput(0, input);
    Check(IDC_BASE64_OUTPUT_FILE);
    SetOutput(name);
    MessageBoxSeam::SetNextAnswer(IDOK);
    Run(IDC_BASE64_ENCODE);
    fs::current_path(before);
    EXPECT_EQ(ReadFileBytes(start + name), "Zmlyc3QgZmlsZQo=\n");
    EXPECT_FALSE(fs::exists(m_data.File(name)));
    fs::remove(start + name);
}

TEST_F(Base64Page, CancelStopsAFolderBeforeItsNextFile)
{
    constexpr int kFiles = 30;
    const std::string big(2 << 20, 'q');
    for (int i = 0; i < kFiles; ++i)
        Write("in/f" + std::to_string(i), big);
    SetInput(1, m_data.File("in"));
    Check(IDC_BASE64_NEXT_TO_INPUT);

    QAbstractButton* cancel = Page().GetDlgItemAs<QAbstractButton>(IDC_BASE64_CANCEL);
    QTest::mouseClick(Page().GetDlgItemAs<QAbstractButton>(IDC_BASE64_ENCODE), Qt::LeftButton);
    ASSERT_TRUE(cancel->isEnabled()) << "a folder can be cancelled";
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return !Page().IsWorkerRunning(); }));
    Settle();

    int written = 0;
    for (int i = 0; i < kFiles; ++i)
        written += fs::exists(m_data.File("in/f" + std::to_string(i) + ".b64")) ? 1 : 0;
    EXPECT_LT(written, kFiles);
    EXPECT_TRUE(Boxes().empty()) << "no success box after a cancel";
    EXPECT_EQ(Page().GetLastOutcome(), WorkerOutcome::Cancelled);
    EXPECT_LT(m_dialog->GetWindow()->findChild<QProgressBar*>()->value(), 100);
    EXPECT_EQ(m_dialog->GetStatusText(), "Ready");
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_TRUE(Page().GetDlgItem(IDC_BASE64_ENCODE)->isEnabled());
}

TEST_F(Base64Page, ACancelDuringTheLastItemEndsAsCanceled)
{
    // One large file: the Cancel lands while its list is built or its only item runs.
    constexpr std::uint64_t kSize = std::uint64_t(32) << 20;
    const std::string input = Write("in/big", std::string(kSize, 'q'));
    SetInput(1, m_data.File("in"));
    Check(IDC_BASE64_NEXT_TO_INPUT);

    QTest::mouseClick(Page().GetDlgItemAs<QAbstractButton>(IDC_BASE64_ENCODE), Qt::LeftButton);
    QTest::mouseClick(Page().GetDlgItemAs<QAbstractButton>(IDC_BASE64_CANCEL), Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return !Page().IsWorkerRunning(); }));
    Settle();

    EXPECT_EQ(m_dialog->GetStatusText(), "Ready");
    EXPECT_TRUE(Boxes().empty()) << "no success box after a cancel";
    EXPECT_EQ(Page().GetLastOutcome(), WorkerOutcome::Cancelled);
    // Whatever the item got to, no part of an output is left: the whole text (as `base64 -w 72` has it) or none.
    if (fs::exists(input + ".b64")) {
        EXPECT_EQ(fs::file_size(input + ".b64"), 45360623u);
    }
    EXPECT_LE(std::distance(fs::directory_iterator(m_data.File("in")), fs::directory_iterator()), 2);
}

TEST_F(Base64Page, ALinkAtTheOutputNameIsReplacedAndItsTargetLeftAlone)
{
    // A link planted at the output's name, in a shared sticky folder, points at a file elsewhere.
    TempDir elsewhere;
    const std::string target = elsewhere.Write("theirs.txt", "not yours to write");
    const std::string input = Write("in/data.txt", "VGVzc2Fy\n");
    fs::create_directories(m_data.File("out"));
    fs::permissions(m_data.File("out"), fs::perms::all | fs::perms::sticky_bit);
    struct Case
    {
        int outputRadio;
        std::string outputText;
        std::string link;
        std::string box;
    };
    const Case cases[] = {
        {IDC_BASE64_OUTPUT_FILE, m_data.File("out/data.bin"), m_data.File("out/data.bin"), "Operation Completed"},
        {IDC_BASE64_SINGLE_FOLDER, m_data.File("out"), m_data.File("out/data.txt.b64.decoded"),
         "Operation completed\r\nDo you want to open the output directory ?"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(symlink(target.c_str(), c.link.c_str()), 0);
        const bool list = c.outputRadio == IDC_BASE64_SINGLE_FOLDER;
        SetInput(list ? 1 : 0, list ? m_data.File("in") : input);
        Check(c.outputRadio);
        SetOutput(c.outputText);
        MessageBoxSeam::SetNextAnswer(IDNO);
        Run(IDC_BASE64_DECODE);
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.box}) << c.link;
        EXPECT_EQ(ReadFileBytes(target), "not yours to write") << c.link;
        EXPECT_FALSE(fs::is_symlink(c.link)) << c.link;
        EXPECT_EQ(ReadFileBytes(c.link), "Tessar") << c.link;
    }
}

TEST_F(Base64Page, InputsOfOneNameGetDistinctOutputsInTheSingleFolder)
{
    Write("in/a/x.txt", "first file\n");
    Write("in/b/x.txt", "second\n");
    SetInput(1, m_data.File("in"));
    m_dialog->CheckDlgButton(IDC_INCLUDE_SUBDIRECTORIES, true);
    Check(IDC_BASE64_SINGLE_FOLDER);
    const std::string out = m_data.File("out");
    SetOutput(out);

    std::vector<std::string> shown;
    ShellSeam::SetHook([&](const std::string&, const std::vector<std::string>& paths) {
        shown = paths;
        return true;
    });
    MessageBoxSeam::SetNextAnswer(IDYES);
    Run(IDC_BASE64_ENCODE);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Operation completed\r\nDo you want to open the output directory ?"});
    // Which input came first is the search's order; each output holds one of them.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{out + "/x.txt.b64", out + "/x.txt_2.b64"}));
    std::vector<std::string> texts{ReadFileBytes(out + "/x.txt.b64"), ReadFileBytes(out + "/x.txt_2.b64")};
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"Zmlyc3QgZmlsZQo=\n", "c2Vjb25kCg==\n"}));

    // Decoded back into one folder: the two names stay apart there too.
    SetInput(1, out);
    const std::string back = m_data.File("back");
    SetOutput(back);
    MessageBoxSeam::SetNextAnswer(IDNO);
    Run(IDC_BASE64_DECODE);
    EXPECT_EQ(ReadFileBytes(back + "/x.txt.b64.b64.decoded") + ReadFileBytes(back + "/x.txt_2.b64.b64.decoded"),
              texts[0] == "Zmlyc3QgZmlsZQo=\n" ? "first file\nsecond\n" : "second\nfirst file\n");
}

TEST_F(Base64Page, AnOutputFileThatCannotBeCreatedIsReportedBeforeTheWork)
{
    // Not Base64: had the decoder run, its error would be listed too.
    const std::string input = Write("in.txt", "VGVz*2Fy\n");
    const std::string taken = m_data.File("taken");
    fs::create_directories(taken + "/inside");
    SetInput(0, input);
    Check(IDC_BASE64_OUTPUT_FILE);
    SetOutput(taken);
    MessageBoxSeam::SetNextAnswer(IDOK);
    Run(IDC_BASE64_DECODE);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "The following errors occured:\r\nError creating file " + taken + ": Is a directory\r\n");
    EXPECT_TRUE(fs::is_directory(taken + "/inside"));
    EXPECT_EQ(m_data.EntryCount(), 2) << "nothing left beside the folder";
    EXPECT_EQ(Page().GetLastOutcome(), WorkerOutcome::Failed);
}

/** The job's report without a window: statuses, boxes and shown files recorded; the cancel event at hand. */
class RecordingReport final : public tessarin::test::RecordingRunReport<IBase64Report>
{
public:
    void SetWaitCursor(bool) override {}
    void ShowResult(std::string text) override { result = std::move(text); }

    std::string result;
};

// Every way out of a run ends at "Ready", a cancelled one too; a list's progress is the item's index * 100 /
// count before each item, a single item's only the final 100.
TEST(Base64Job, ARunEndsAtReadyWithTheProgressOfItsItems)
{
    TempDir data;
    fs::create_directories(data.File("in"));
    const std::string file = data.Write("in/one.txt", "first file\n");
    data.Write("in/two.txt", "second\n");
    data.Write("in/three.txt", "third\n");
    struct Case
    {
        InputType type;
        std::string text;
        int outputMode;
        bool canceled;
        std::vector<std::string> boxes;
        std::vector<int> progress;
    };
    const Case cases[] = {
        {InputType_File, file, OutputMode_Buffer, false, {"Operation Completed"}, {100}},
        {InputType_File, file, OutputMode_Buffer, true, {}, {}},
        {InputType_Folder, data.File("in"), OutputMode_NextToInput, false, {"Operation Completed"}, {0, 33, 66, 100}},
        {InputType_Folder, data.File("in"), OutputMode_NextToInput, true, {}, {}},
    };
    for (const Case& c : cases) {
        Base64Request request;
        request.outputMode = c.outputMode;
        RecordingReport report;
        if (c.canceled)
            report.cancel.Set();
        Base64Worker(request, *CInputSource::Create(c.type, c.text), report);
        EXPECT_EQ(report.messages, c.boxes) << c.text;
        ASSERT_FALSE(report.statuses.empty());
        EXPECT_EQ(report.statuses.back(), "Ready") << c.text;
        EXPECT_NE(std::find(report.statuses.begin(), report.statuses.end(),
                            c.canceled ? "Operation Canceled" : "Operation Completed"),
                  report.statuses.end())
            << c.text;
        EXPECT_EQ(report.progress, c.progress) << c.text;
        EXPECT_EQ(report.result.empty(), c.canceled || c.outputMode != OutputMode_Buffer) << c.text;
    }
}

// Files written into the single folder before a Cancel are still offered.
TEST(Base64Job, FilesWrittenBeforeACancelAreOffered)
{
    TempDir data;
    fs::create_directories(data.File("in"));
    data.Write("in/one.txt", "first file\n");
    data.Write("in/two.txt", "second\n");
    Base64Request request;
    request.outputMode = OutputMode_SingleFolder;
    request.outputText = data.File("out");
    RecordingReport report;
    // The second item's reads fail once the cancel is set: only the first is written.
    int processing = 0;
    report.onStatus = [&](const std::string& text) {
        if (text.rfind("Processing ", 0) == 0 && ++processing == 2)
            report.cancel.Set();
    };
    Base64Worker(request, *CInputSource::Create(InputType_Folder, data.File("in")), report);
    EXPECT_EQ(report.messages,
              std::vector<std::string>{"Operation canceled\r\nDo you want to open the output directory ?"});
    ASSERT_EQ(report.shown.size(), 1u);
    EXPECT_TRUE(fs::exists(report.shown[0])) << report.shown[0];
    EXPECT_EQ(std::distance(fs::directory_iterator(data.File("out")), fs::directory_iterator()), 1);
    EXPECT_EQ(report.statuses.back(), "Ready");
}

// Under a file-size limit (ulimit -f) the write fails with the system's reason, in the words of any output error
// and naming the output; the older file keeps its bytes.
TEST(Base64Job, AFileSizeLimitIsSaidNamingTheOutput)
{
    TempDir data;
    const std::string input = data.Write("big.txt", std::string(256 << 10, 'x'));
    const std::string older = data.Write("big.b64", "older output");
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        tessarin::sys::CatchFileSizeSignal(); // as the program does at its start
        const rlimit limit{64 << 10, 64 << 10};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(2);
        Base64Request request;
        request.outputMode = OutputMode_File;
        request.outputText = older;
        RecordingReport report;
        Base64Worker(request, *CInputSource::Create(InputType_File, input), report);
        std::string text;
        for (const std::string& message : report.messages)
            text += message + "\n";
        (void)!write(pipeFds[1], text.data(), text.size());
        _exit(0);
    }
    close(pipeFds[1]);
    int status = 0;
    const std::string text = ReadUntilChildEnds(pipeFds[0], pid, &status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(text, "The following errors occured:\r\nbig.txt:Error writing file " + older + ": File too large\r\n\n");
    EXPECT_EQ(ReadFileBytes(older), "older output");
    EXPECT_EQ(data.EntryCount(), 2);
}

} // namespace
} // namespace tessarin::test
