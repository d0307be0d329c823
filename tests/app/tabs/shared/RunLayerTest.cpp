// SPDX-License-Identifier: GPL-3.0-or-later
// The run layer under the pages: outputs that replace a name only when whole, unique output names within a run,
// and the item loop's messages, error list, end status and offer of the written files.
#include "app/CInputSource.h"
#include "app/tabs/shared/ItemRun.h"
#include "app/tabs/shared/RunOutput.h"
#include "data/IDataProvider.h"
#include "platform/sys/Event.h"
#include "tests/app/tabs/shared/RecordingRunReport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using tessarin::test::ReadFileBytes;
using tessarin::test::TempDir;

namespace {

// Drives the run layer on real files in temporary folders, with a recording report in place of a
// window. An output goes through Create, writes to its Data(), an optional Close and then Commit;
// until Commit the name keeps what it held, and an output destroyed earlier leaves no trace. An
// item run goes through Prepare, ForEach, End and, where files were written, OfferFolder. The
// steps passed to ForEach play the page's work and also the user, by setting the report's cancel
// event in the middle of an item. Tests then read the folder's contents and the recorded statuses,
// messages and files.
bool WriteAll(CRunOutput& output, const std::string& bytes)
{
    std::uint64_t written = 0;
    return output.Data()->Write(0, bytes.size(), bytes.data(), &written) == 1 && written == bytes.size();
}

// Uses lstat, so a link would show its own mode and not its target's. The mask drops the file type
// and keeps the permission, set-id and sticky bits. A missing file gives 0, which no case here
// expects.
unsigned ModeOf(const std::string& path)
{
    struct stat st
    {};
    return lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST(RunOutput, CommitPutsTheWholeFileInPlaceAndNothingElseBehind)
{
    TempDir dir;
    const std::string path = dir.File("out.bin");
    CRunOutput output;
    ASSERT_TRUE(output.Create(path));
    ASSERT_TRUE(WriteAll(output, "new contents"));
    // Until the commit the name holds nothing.
    EXPECT_EQ(access(path.c_str(), F_OK), -1);
    ASSERT_TRUE(output.Commit()) << output.ErrorText();
    EXPECT_EQ(ReadFileBytes(path), "new contents");
    // One entry means that no working file is left beside the committed one.
    EXPECT_EQ(dir.EntryCount(), 1);
}

TEST(RunOutput, AFailedItemLeavesTheOlderFileWhole)
{
    TempDir dir;
    const std::string path = dir.Write("out.bin", "older, correct output");
    {
        CRunOutput discarded;
        ASSERT_TRUE(discarded.Create(path));
        ASSERT_TRUE(WriteAll(discarded, "partial"));
        // The explicit way to give up an output; the next block leaves it to the destructor. Both
        // work on the same name in turn, so the second also shows that the first left it usable.
        discarded.Discard();
    }
    {
        CRunOutput dropped; // never committed: the item ended by an exception or a cancel
        ASSERT_TRUE(dropped.Create(path));
        ASSERT_TRUE(WriteAll(dropped, "partial"));
    }
    EXPECT_EQ(ReadFileBytes(path), "older, correct output");
    EXPECT_EQ(dir.EntryCount(), 1);
}

TEST(RunOutput, OutputsOfOneItemAreClosedFirstAndPutInPlaceTogether)
{
    TempDir dir;
    const std::string bin = dir.Write("out.bin", "older bin");
    const std::string hex = dir.Write("out.hex", "older hex");
    {
        // The inner scope destroys both outputs before the folder is checked, one of them closed
        // and the other still open.
        CRunOutput first, second;
        ASSERT_TRUE(first.Create(bin));
        ASSERT_TRUE(second.Create(hex));
        ASSERT_TRUE(WriteAll(first, "new bin"));
        ASSERT_TRUE(WriteAll(second, "new hex"));
        ASSERT_TRUE(first.Close()) << first.ErrorText();
        // The item fails after its first output was closed: neither replaces its older file.
    }
    EXPECT_EQ(ReadFileBytes(bin), "older bin");
    EXPECT_EQ(ReadFileBytes(hex), "older hex");
    EXPECT_EQ(dir.EntryCount(), 2);

    CRunOutput first, second;
    ASSERT_TRUE(first.Create(bin));
    ASSERT_TRUE(second.Create(hex));
    ASSERT_TRUE(WriteAll(first, "new bin"));
    ASSERT_TRUE(WriteAll(second, "new hex"));
    // Close ends the writing but replaces nothing, as the next check shows. Closing both before
    // the first Commit means that an error found while closing either one still leaves both older
    // files whole.
    ASSERT_TRUE(first.Close() && second.Close());
    EXPECT_EQ(ReadFileBytes(bin), "older bin");
    ASSERT_TRUE(first.Commit()) << first.ErrorText();
    ASSERT_TRUE(second.Commit()) << second.ErrorText();
    // A second Commit must report failure, and the contents checked below show that it did not
    // disturb the file already in place.
    EXPECT_FALSE(first.Commit()) << "put in place once";
    EXPECT_EQ(ReadFileBytes(bin), "new bin");
    EXPECT_EQ(ReadFileBytes(hex), "new hex");
    EXPECT_EQ(dir.EntryCount(), 2);
}

TEST(RunOutput, PermissionsFollowWhatTheOutputHolds)
{
    TempDir dir;
    const std::string shared = dir.Write("shared.txt", "x");
    // Set by chmod, which the process's umask does not cut, so the starting modes are exact.
    chmod(shared.c_str(), 0640);
    const std::string secret = dir.Write("secret.txt", "x");
    chmod(secret.c_str(), 0644);
    const std::string readOnly = dir.Write("read-only.txt", "x");
    chmod(readOnly.c_str(), 0444);
    struct Case
    {
        std::string path;
        OutputAccess access;
        unsigned expected;
    } cases[] = {
        {shared, OutputAccess::Normal, 0640},   // a replaced file keeps its permissions
        {readOnly, OutputAccess::Normal, 0444}, // also where only root may write it (others: refused)
        {secret, OutputAccess::Private, 0600},  // decrypted data is narrowed to the owner
        {dir.File("new.key"), OutputAccess::Private, 0600},
    };
    for (const Case& c : cases) {
        // Root passes the permission check on a 0444 file; for other users Create would fail, and
        // the case with it.
        if (c.path == readOnly && geteuid() != 0)
            continue;
        CRunOutput output;
        ASSERT_TRUE(output.Create(c.path, c.access)) << c.path;
        ASSERT_TRUE(WriteAll(output, "data"));
        ASSERT_TRUE(output.Commit()) << output.ErrorText();
        // Normal over a 0640 file must give 0640 again, while Private over a 0644 file must give
        // 0600: the older mode counts in the first case and not in the second.
        EXPECT_EQ(ModeOf(c.path), c.expected) << c.path;
    }
}

TEST(RunOutput, ALinkAtTheNameIsReplacedNotFollowed)
{
    TempDir dir;
    const std::string victim = dir.Write("victim.txt", "someone else's file");
    // A shared sticky folder, where anyone may have planted the link.
    const std::string shared = dir.File("shared");
    ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
    // A separate chmod is needed because mkdir's mode is cut by the umask, which commonly removes
    // write permission for others.
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const std::string link = shared + "/out.b64.decoded";
    ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
    CRunOutput output;
    ASSERT_TRUE(output.Create(link));
    ASSERT_TRUE(WriteAll(output, "decoded"));
    ASSERT_TRUE(output.Commit()) << output.ErrorText();
    EXPECT_EQ(ReadFileBytes(victim), "someone else's file");
    struct stat st
    {};
    // Checked with lstat because reading through the name would follow a link that was still
    // there. Only a regular file at the name itself proves that the link was replaced.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(ReadFileBytes(link), "decoded");
}

TEST(RunOutput, AnOutputThatCannotBeCreatedIsFoundBeforeTheWork)
{
    TempDir dir;
    const std::string folder = dir.File("taken");
    // Two ways for Create to fail: a folder already has the output's name, or the folder meant to
    // hold the output does not exist.
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string missing = dir.File("no/such/folder/out.bin");
    for (const std::string& path : {folder, missing}) {
        CRunOutput output;
        EXPECT_FALSE(output.Create(path));
        // Finding the prefix at position 0 is a "starts with" test; the system's reason after it
        // differs between the two cases and is left open.
        EXPECT_EQ(output.ErrorText().rfind("Error creating file " + path, 0), 0u) << output.ErrorText();
        // Data() is null after a failed Create, so a caller must check Create before it writes.
        EXPECT_EQ(output.Data(), nullptr);
    }
    // Only the folder made above remains: the missing parent folders were not created on the way.
    EXPECT_EQ(dir.EntryCount(), 1);
}

TEST(RunOutputNames, SameNamesInOneFolderGetNumberedEndings)
{
    CRunOutputNames names;
    EXPECT_EQ(names.Claim("/out/", "a.txt", ".b64"), "/out/a.txt.b64");
    // The number goes between the input's name and the added ending, and counts up from 2 while
    // the full path is already claimed.
    EXPECT_EQ(names.Claim("/out/", "a.txt", ".b64"), "/out/a.txt_2.b64");
    EXPECT_EQ(names.Claim("/out/", "a.txt", ".b64"), "/out/a.txt_3.b64");
    // Claims are kept by full path, so the same name in another folder starts without a number.
    EXPECT_EQ(names.Claim("/other/", "a.txt", ".b64"), "/other/a.txt.b64");
    // A numbered name that a third input really has is not given twice.
    EXPECT_EQ(names.Claim("/out/", "a.txt_2", ".b64"), "/out/a.txt_2_2.b64");
    // With a path alone the number goes before the extension: PublicKey.pem becomes
    // PublicKey_2.pem.
    EXPECT_EQ(names.Claim("/k/PublicKey.pem"), "/k/PublicKey.pem");
    EXPECT_EQ(names.Claim("/k/PublicKey.pem"), "/k/PublicKey_2.pem");
    // The only dot here belongs to the folder k.d and is no extension, so the number goes at the
    // very end of the path.
    EXPECT_EQ(names.Claim("/k.d/noext"), "/k.d/noext");
    EXPECT_EQ(names.Claim("/k.d/noext"), "/k.d/noext_2");
}

using RecordingReport = tessarin::test::RecordingRunReport<>;

TEST(ItemRun, RunsEveryFileOfAListAndListsTheOnesThatCannotBeOpened)
{
    TempDir dir;
    const std::string a = dir.Write("a.txt", "aaa");
    const std::string b = dir.Write("b.txt", "bb");
    auto source = CInputSource::Create(InputType_FileList, a + ";" + dir.File("gone.txt") + ";" + b);
    RecordingReport report;
    CItemRun run(*source, report);
    ASSERT_TRUE(run.Prepare());
    // Count includes the file that cannot be opened: three entries, although the step runs only
    // for two.
    EXPECT_EQ(run.Count(), 3u);
    std::vector<std::string> seen;
    run.ForEach([&](RunItem& item) {
        seen.push_back(item.name + "=" + std::to_string(item.size) + "@" + item.folder);
        // An error added by a step does not stop the run. The text brings its own line end; the
        // run puts the item's name and a colon before it.
        if (item.name == "b.txt")
            run.AddError(item.name, "Error writing file x\r\n");
        return ItemStep::Next;
    });
    // End tells whether the run reached its end uncancelled, not whether it was free of errors:
    // two error lines are waiting here and it still returns true.
    EXPECT_TRUE(run.End());
    EXPECT_EQ(seen, (std::vector<std::string>{"a.txt=3@" + dir.Path() + "/", "b.txt=2@" + dir.Path() + "/"}));
    // Errors are gathered into a single message in list order: gone.txt stands between a.txt and
    // b.txt, so its line comes first.
    ASSERT_EQ(report.messages.size(), 1u);
    EXPECT_EQ(report.messages[0], "The following errors occured:\r\nFile " + dir.File("gone.txt") +
                                      " doesn't exists.\r\nb.txt:Error writing file x\r\n");
    EXPECT_EQ(report.statuses.back(), "Operation Completed");
    EXPECT_EQ(report.progress.back(), 100);
}

TEST(ItemRun, ACancelEndsWithCanceledAndNoCompletion)
{
    TempDir dir;
    const std::string list = dir.Write("a", "1") + ";" + dir.Write("b", "2") + ";" + dir.Write("c", "3");
    auto source = CInputSource::Create(InputType_FileList, list);
    RecordingReport report;
    CItemRun run(*source, report);
    ASSERT_TRUE(run.Prepare());
    int steps = 0;
    run.ForEach([&](RunItem&) {
        ++steps;
        // The step still returns Next, so it is the loop's own look at the event that keeps the
        // second and third files from running.
        report.cancel.Set(); // the user cancels during the first item
        return ItemStep::Next;
    });
    EXPECT_FALSE(run.End());
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(report.statuses.back(), "Operation Canceled");
    // Goes through all recorded statuses, since the last one alone would hide a completion
    // reported before the cancel.
    for (const std::string& status : report.statuses)
        EXPECT_NE(status, "Operation Completed");
    EXPECT_TRUE(report.messages.empty());
}

// A page may ask for the rest of a list to be opened after a cancel (the files that cannot be are still error
// lines); the step never runs again. By default the loop ends at the cancel, and a single input is never drained.
TEST(ItemRun, AfterACancelTheRestOfAListIsOpenedOnlyWhenAsked)
{
    TempDir dir;
    const std::string gone = dir.File("gone");
    const std::string list = dir.Write("a", "1") + ";" + dir.Write("b", "2") + ";" + gone + ";" + dir.Write("c", "3");
    const std::string goneLine = "File " + gone + " doesn't exists.\r\n";
    struct Case
    {
        InputType type;
        std::string text;
        bool openRest;
        bool canceledBefore;
        int steps;
        std::string errors;
    } cases[] = {
        {InputType_FileList, list, false, false, 1, ""},
        {InputType_FileList, list, true, false, 1, goneLine},
        {InputType_FileList, list, true, true, 0, goneLine},
        {InputType_File, dir.File("a"), true, true, 0, ""},
    };
    // The list holds a, b, gone and c. In the first case the loop ends after a, so gone is never
    // tried and no error arises. In the second, a runs and cancels, and the others are only
    // opened, which yields the line for gone. In the third the event is set before the loop: no
    // step runs, yet gone is still reported. The last case is a single input, cancelled
    // beforehand: no step and no error.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + (c.openRest ? " open rest" : "") + (c.canceledBefore ? " canceled before" : ""));
        auto source = CInputSource::Create(c.type, c.text);
        RecordingReport report;
        CItemRun run(*source, report);
        run.SetOpenRestAfterCancel(c.openRest);
        ASSERT_TRUE(run.Prepare());
        // Set only after Prepare has succeeded, so the cancel meets the loop and not the
        // preparation.
        if (c.canceledBefore)
            report.cancel.Set();
        int steps = 0;
        run.ForEach([&](RunItem&) {
            ++steps;
            report.cancel.Set();
            return ItemStep::Next;
        });
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(run.Errors(), c.errors);
        EXPECT_FALSE(run.End());
        EXPECT_EQ(report.statuses.back(), "Operation Canceled");
        // A cancel does not hide errors already gathered: the message box still appears when there
        // are lines, and stays away when there are none.
        EXPECT_EQ(report.messages, c.errors.empty()
                                       ? std::vector<std::string>{}
                                       : std::vector<std::string>{"The following errors occured:\r\n" + c.errors});
    }
}

TEST(ItemRun, ACancelMakesTheItemsReadsFailAtOnce)
{
    TempDir dir;
    // 4096 bytes put the second read, 16 bytes at offset 16, well inside the data, so only the
    // cancel can make it fail.
    auto source = CInputSource::Create(InputType_File, dir.Write("big", std::string(4096, 'x')));
    RecordingReport report;
    CItemRun run(*source, report);
    ASSERT_TRUE(run.Prepare());
    run.ForEach([&](RunItem& item) {
        char buffer[16];
        std::uint64_t read = 0;
        EXPECT_EQ(item.data->Read(0, sizeof buffer, buffer, &read), 1);
        report.cancel.Set(); // Cancel pressed while the engine reads
        EXPECT_EQ(item.data->Read(16, sizeof buffer, buffer, &read), 0);
        // The same variable was passed to the first, successful read, so 0 here shows that the
        // failed read resets the count.
        EXPECT_EQ(read, 0u);
        EXPECT_TRUE(item.data->IsCanceled());
        return ItemStep::Next;
    });
    // Once the item is done its input is the source's again, free of the run's event.
    report.cancel.Reset();
    EXPECT_FALSE(source->GetProvider()->IsCanceled());
    // After the reset alone, an input still tied to the event would also say it is not cancelled.
    // Setting the event again tells the two apart.
    report.cancel.Set();
    EXPECT_FALSE(source->GetProvider()->IsCanceled());
    EXPECT_FALSE(run.End());
}

TEST(ItemRun, AnEmptyFolderIsSaidOnce)
{
    TempDir dir;
    ASSERT_EQ(mkdir(dir.File("empty").c_str(), 0755), 0);
    struct Case
    {
        InputType type;
        std::string text, message, status;
    } cases[] = {
        {InputType_Folder, dir.File("empty"), "No file found. Check folder filters",
         "No files found. Check folder filters"},
    };
    for (const Case& c : cases) {
        auto source = CInputSource::Create(c.type, c.text);
        RecordingReport report;
        CItemRun run(*source, report);
        // Prepare returns false when there is nothing to work on, having already told the user;
        // the caller has no loop to run.
        EXPECT_FALSE(run.Prepare()) << c.text;
        // The box and the status line have different wordings, "No file" and "No files", and are
        // compared exactly. The whole message list is compared, so a second box would fail too.
        EXPECT_EQ(report.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(report.statuses.back(), c.status);
    }
}

TEST(ItemRun, OffersTheFolderOnlyWhenFilesWereWritten)
{
    TempDir dir;
    auto source = CInputSource::Create(InputType_File, dir.Write("a", "1"));
    RecordingReport report;
    CItemRun run(*source, report);
    ASSERT_TRUE(run.Prepare());
    // An empty list of written files gives false even though the report would answer yes to a
    // question.
    EXPECT_FALSE(run.OfferFolder("open?", dir.Path(), {}));
    // The recording report answers yes by default, so the offer is accepted and the files reach
    // ShowFilesInFolder.
    EXPECT_TRUE(run.OfferFolder("open?", dir.Path(), {dir.File("a")}));
    EXPECT_EQ(report.shown, std::vector<std::string>{dir.File("a")});
}

// Files written before a Cancel are still offered; the question's first line says the run was canceled.
TEST(ItemRun, FilesWrittenBeforeACancelAreStillOffered)
{
    TempDir dir;
    const std::string list = dir.Write("a", "1") + ";" + dir.Write("b", "2");
    auto source = CInputSource::Create(InputType_FileList, list);
    RecordingReport report;
    CItemRun run(*source, report);
    ASSERT_TRUE(run.Prepare());
    std::vector<std::string> written;
    run.ForEach([&](RunItem& item) {
        // Only the name is noted and no file is made: the offer works from the list it is given.
        written.push_back(item.path + ".out");
        report.cancel.Set();
        return ItemStep::Next;
    });
    EXPECT_FALSE(run.End());
    EXPECT_TRUE(
        run.OfferFolder("Operation completed\r\nDo you want to open the output directory ?", dir.Path(), written));
    // The caller passes the text for a completed run; after a cancel the run changes its first
    // line to "Operation canceled" and keeps the question.
    EXPECT_EQ(report.messages,
              std::vector<std::string>{"Operation canceled\r\nDo you want to open the output directory ?"});
    EXPECT_EQ(report.shown, std::vector<std::string>{dir.File("a.out")});
}

// A step that throws (an output too large for memory) passes its exception on; the input it was given does not
// keep the run's cancel event, which dies with the run.
TEST(ItemRun, AStepThatThrowsLeavesItsInputFreeOfTheCancelEvent)
{
    TempDir dir;
    auto source = CInputSource::Create(InputType_File, dir.Write("a", "1"));
    RecordingReport report;
    {
        // The inner scope ends the run before the checks, while the source lives on: what they
        // look at is an input that has outlived its run.
        CItemRun run(*source, report);
        ASSERT_TRUE(run.Prepare());
        // The lambda needs its return type spelled out, since a body that only throws would be
        // deduced as void and not as ItemStep.
        EXPECT_THROW(run.ForEach([](RunItem&) -> ItemStep { throw std::bad_alloc(); }), std::bad_alloc);
    }
    EXPECT_EQ(source->GetProvider()->GetCancelEvent(), nullptr);
    report.cancel.Set();
    EXPECT_FALSE(source->GetProvider()->IsCanceled());
}

} // namespace
