// SPDX-License-Identifier: GPL-3.0-or-later
// CReportListView on a real list: worker updates through the dispatcher, sorting by each kind, find, keys,
// the popup menu, and every export format checked against the export engine run on the same table.
#include "tests/ui/UiTestSupport.h"

#include "framework/ReportExport.h"
#include "framework/ui/CReportListView.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/ReportTableView.h"
#include "tests/support/LockHolder.h"
#include "tests/support/TempDir.h"

#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace tessarin::test {
namespace {

// Puts a real list on a page inside a plain host widget and wraps it in a CReportListView. Input
// sent to the view comes back as page notifications, onNotify hands them to the list, and the list
// calls the recording listener.
class ListFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both seams are used through static calls, so what an earlier test queued or recorded has
        // to go first.
        MessageBoxSeam::Reset();
        FileDialogSeam::Reset();
        ASSERT_NE(page.CreateModelessIndirect(&host, kPageTemplate, 0), nullptr);
        // Clicks are sent at pixel positions, so the view needs a definite size.
        host.resize(600, 300);
        page.GetWindow()->resize(600, 300);
        view = page.GetDlgItemAs<ReportTableView>(kDemoList);
        ASSERT_NE(view, nullptr);
        list = std::make_unique<CReportListView>(view, &listener);
        // This link is what lets the list react to its view. Without it, notifications would end
        // at the page.
        page.onNotify = [this](const NotifyHeader& h) { return list->OnNotify(h); };
    }
    void TearDown() override
    {
        // The list wraps the page's view, so it goes before the page is closed.
        list.reset();
        page.Close(0);
        Settle();
    }
    // Titles run "Column 0", "Column 1" and so on. The popup menu test expects "Column 0" as the
    // copied header.
    void AddColumns(int count)
    {
        for (int c = 0; c < count; ++c)
            list->InsertColumn(c, "Column " + std::to_string(c), 80);
    }
    // Reads one column from top to bottom in the current row order, which makes the result of a
    // sort comparable as a list.
    std::vector<std::string> Column(int column)
    {
        std::vector<std::string> out;
        for (int r = 0; r < list->GetItemCount(); ++r)
            out.push_back(list->GetItemText(r, column));
        return out;
    }

    // Records each call so that a test can compare it afterwards. Only the tool tip and the menu
    // permission give something back to the list.
    struct Listener : IReportListListener
    {
        std::vector<int> selected;
        std::vector<int> menuCommands;
        std::vector<std::pair<int, int>> doubleClicks;
        void OnItemDoubleClick(CReportListView*, int row, int column, bool) override
        {
            doubleClicks.emplace_back(row, column);
        }
        void GetItemToolTip(CReportListView*, int row, std::string& text) override
        {
            text = "tip " + std::to_string(row);
        }
        // Copied into the list's allow flag on a right click. False vetoes the popup menu.
        bool allowMenu = true;
        // Starts at -2 because -1 is a real answer, meaning empty space, and must be
        // distinguishable from no call at all.
        int rightClickRow = -2;
        void OnItemSelected(CReportListView*, int row, int) override { selected.push_back(row); }
        void OnMenuCommand(CReportListView*, int id) override { menuCommands.push_back(id); }
        void OnRightClick(CReportListView*, int row, int, bool, bool& allow) override
        {
            rightClickRow = row;
            allow = allowMenu;
        }
    } listener;
    // Members are destroyed in reverse order, so the page goes before the host that its window was
    // created in.
    QWidget host;
    RecordingDialog page;
    ReportTableView* view = nullptr;
    std::unique_ptr<CReportListView> list;
};

// A worker writes 10,000 cells and shows a message box; the GUI keeps serving its timer all along.
TEST_F(ListFixture, WorkerUpdatesCellsThroughTheDispatcherWhileTheGuiRuns)
{
    // 2000 rows of 5 columns make the 10,000 cells. Each row starts with text in column 0 only,
    // and the worker writes all five.
    constexpr int kRows = 2000;
    constexpr int kColumns = 5;
    AddColumns(kColumns);
    for (int r = 0; r < kRows; ++r)
        list->InsertRow(nullptr, 1, {"row"}, r, std::uintptr_t(r), 0);

    // The worker's box is a real one: the GUI thread shows it, and a timer there answers it once the heartbeat
    // below has ticked a few times, so a fast machine still shows the GUI running while the worker waits.
    int busyWhileBoxOpen = -1;
    // The timer callbacks run on the GUI thread, as does the test body, so these plain variables
    // need no lock. What the worker writes is atomic instead.
    bool boxOnGuiThread = false;
    int ticks = 0;
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        // There is no modal widget until the worker's box opens, so earlier ticks simply return
        // and try again.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || ticks <= 3)
            return;
        // Stopped before the click, so that no further tick can answer twice.
        answerer.stop();
        boxOnGuiThread = box->thread() == QApplication::instance()->thread();
        busyWhileBoxOpen = page.GetBusyCount();
        box->button(QMessageBox::Ok)->click();
    });
    answerer.start(5);

    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    QTimer timer;
    // Tracks the longest pause between two ticks. Ticks at 2, 4 and 30 ms would give 26. A GUI
    // thread blocked by the worker would show up here as a large gap.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
        ++ticks;
    });
    timer.start(2);

    std::atomic<bool> done{false};
    std::atomic<int> countSeenByWorker{0};
    std::atomic<int> answer{0};
    std::thread worker([&] {
        // Each cell gets its own number, row * 5 + column, so row 3, column 2 holds "17" and a
        // value written to the wrong cell is noticed.
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c)
                list->SetItemText(r, c, std::to_string(r * kColumns + c));
        countSeenByWorker = list->GetItemCount();
        // Blocks the worker until the GUI thread has shown the box and the timer has answered it.
        answer = page.ShowMessage("Operation Completed", MessageKindInformation);
        // Set last, so the count and the answer are already stored when the GUI thread sees it.
        done = true;
    });
    // The GUI thread has to keep handling events here. Joining at once would leave the worker
    // waiting for a box that nobody could show.
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }, 60000));
    worker.join();
    timer.stop();

    EXPECT_EQ(countSeenByWorker, kRows);
    EXPECT_EQ(answer, IDOK);
    // Samples rows 0, 397, 794 and so on up to 1985. The last cell, holding "9999", is checked
    // separately below.
    for (int r = 0; r < kRows; r += 397)
        for (int c = 0; c < kColumns; ++c)
            ASSERT_EQ(list->GetItemText(r, c), std::to_string(r * kColumns + c));
    EXPECT_EQ(list->GetItemText(kRows - 1, kColumns - 1), std::to_string(kRows * kColumns - 1));
    const auto boxes = MessageBoxSeam::Record();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].onGuiThread);
    EXPECT_EQ(boxes[0].caption, "Information");
    EXPECT_TRUE(boxOnGuiThread);
    EXPECT_EQ(busyWhileBoxOpen, 1) << "the page counts itself busy while its box is open";
    EXPECT_GT(ticks, 3);
    EXPECT_LT(longestGap, 1000) << "the GUI thread stalled";
    EXPECT_EQ(page.GetBusyCount(), 0);
}

// One kind of sorting, with its input and the expected column after each click.
struct SortCase
{
    const char* name;
    int kind;
    std::vector<std::string> texts; // column 1, in insertion order
    // Used for both row values. When empty, every row gets 0 and the texts decide.
    std::vector<std::uint32_t> values;
    std::vector<std::string> ascending;       // column 1 after the first click
    std::vector<std::string> descending = {}; // after the second; empty: ascending reversed
};

// googletest calls this to show the parameter, so a failure names the sort kind instead of dumping
// bytes.
void PrintTo(const SortCase& c, std::ostream* os)
{
    *os << c.name;
}

class SortTest : public ListFixture, public ::testing::WithParamInterface<SortCase>
{};

TEST_P(SortTest, HeaderClicksSortAscendingThenDescending)
{
    const SortCase& c = GetParam();
    AddColumns(2);
    list->sortKind = c.kind;
    // Column 0 holds the insertion number and column 1 the text to be sorted.
    for (std::size_t i = 0; i < c.texts.size(); ++i)
        list->InsertRow(nullptr, 2, {std::to_string(i), c.texts[i]}, int(i), c.values.empty() ? 0 : c.values[i],
                        c.values.empty() ? 0 : c.values[i]);
    view->SetRowSelected(0, true); // the selection follows its row
    const std::string selectedText = list->GetItemText(0, 1);

    QHeaderView* header = view->horizontalHeader();
    // A point inside the section of column 1, taken from the header's own geometry.
    const QPoint section1(header->sectionViewportPosition(1) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, section1);
    EXPECT_EQ(Column(1), c.ascending);
    EXPECT_EQ(list->GetSortedColumn(), 1);
    EXPECT_TRUE(list->IsSortAscending());
    EXPECT_EQ(header->sortIndicatorSection(), 1);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // The selected row has probably moved, so it is looked up again and recognised by its text.
    EXPECT_EQ(list->GetItemText(list->GetFirstSelected(), 1), selectedText);

    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, section1);
    // A plain reversal is wrong when keys compare equal. "Ab" and "ab" are equal as text and keep
    // their order in both directions, so the Text case lists its descending order itself.
    std::vector<std::string> descending = c.descending;
    if (descending.empty())
        descending.assign(c.ascending.rbegin(), c.ascending.rend());
    EXPECT_EQ(Column(1), descending);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);

    // Another column sorts ascending and takes the arrow.
    const QPoint section0(header->sectionViewportPosition(0) + 5, header->height() / 2);
    // Column 1 was descending at this point. The direction belongs to the sorted column, so a new
    // column starts ascending again.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, section0);
    EXPECT_EQ(list->GetSortedColumn(), 0);
    EXPECT_EQ(header->sortIndicatorSection(), 0);
    EXPECT_TRUE(list->IsSortAscending());
}

// The inputs are chosen so that plain text order would fail. As text, "10" and "100" come before
// "9". The largest 64-bit values must come last, so they are compared unsigned. "x9" sorts between
// -5 and 2, where zero would stand. In Value2 the numbers 2, 3, 1 give x, z, y, which is not
// alphabetical.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SortTest,
    ::testing::Values(
        SortCase{"Text",
                 0,
                 {"b", "Ab", "c", "ab", "\xC3\x89t\xC3\xA9"},
                 {},
                 {"Ab", "ab", "b", "c", "\xC3\x89t\xC3\xA9"},
                 // equal keys keep their order both ways
                 {"\xC3\x89t\xC3\xA9", "c", "b", "Ab", "ab"}},
        SortCase{"Int64", 1, {"10", "-5", "2", "x9", "-40"}, {}, {"-40", "-5", "x9", "2", "10"}},
        SortCase{
            "Hex64", 2, {"0x10", "0xA", "0x1", "0xFFFFFFFFFFFFFFFF"}, {}, {"0x1", "0xA", "0x10", "0xFFFFFFFFFFFFFFFF"}},
        SortCase{
            "UInt64", 3, {"100", "9", "18446744073709551615", "10"}, {}, {"9", "10", "100", "18446744073709551615"}},
        SortCase{"Double", 4, {"1.5", "-2e3", "0.25", "3"}, {}, {"-2e3", "0.25", "1.5", "3"}},
        SortCase{"Value1", 5, {"c", "a", "b"}, {30, 10, 20}, {"a", "b", "c"}},
        SortCase{"Value2", 7, {"z", "y", "x"}, {2, 3, 1}, {"x", "z", "y"}}));

// A worker reads row records while the GUI thread clears and refills the list: every answer is a whole record as
// it stood at one moment (a pointer read after the GUI thread freed the record would see freed memory).
TEST_F(ListFixture, WorkerReadsRowRecordsWhileTheGuiClearsThem)
{
    AddColumns(1);
    constexpr int kRows = 100; // several blocks of records, so that Clear frees the late rows' memory
    // Row 96, close to the end of the list.
    constexpr int kRow = kRows - 4;
    // Writes the round number into both values of each row, so a record with two different values
    // mixes two moments.
    auto fill = [&](std::uint32_t round) {
        for (int r = 0; r < kRows; ++r)
            list->InsertRow(nullptr, 1, {"row"}, r, round, round);
    };
    fill(1);
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread worker([&] {
        for (int i = 0; i < 300; ++i) {
            std::uintptr_t value1 = 0;
            std::uint32_t value2 = 0;
            // False means that the row was gone at that moment, which is a valid answer and is not
            // counted.
            if (list->GetItemData(kRow, &value1, &value2) && value1 != value2)
                ++torn;
            // Returns a copy, so the record can be examined after the list has changed. Numbering
            // starts again after Clear, so row 96 carries insertion number 96 in every round.
            const std::optional<ReportRowData> record = list->GetRowData(kRow);
            if (record && (record->value1 != record->value2 || record->insertionNumber != std::uint32_t(kRow)))
                ++torn;
        }
        done = true;
    });
    // Events are processed on each pass, so calls that the worker hands to the GUI thread are
    // served between one refill and the next. The growing round number makes leftovers of an
    // earlier round recognisable.
    for (std::uint32_t round = 2; !done; ++round) {
        QCoreApplication::processEvents();
        list->Clear();
        fill(round);
    }
    worker.join();
    EXPECT_EQ(torn.load(), 0);
}

TEST_F(ListFixture, FindPlainTextRegexNextAndPrevious)
{
    AddColumns(2);
    const char* rows[][2] = {{"sha-1 hash", "a"}, {"MD5", "b"}, {"CRC32 HASH", "c"}, {"MD4", "hash (x)"}};
    for (auto& r : rows)
        list->InsertRow(nullptr, 2, {r[0], r[1]}, list->GetItemCount(), 0, 0);

    // Plain search ignores case, so "HASH" finds "sha-1 hash". Column -1 stands for all columns.
    EXPECT_TRUE(list->FindFirst("HASH", -1, false));
    EXPECT_EQ(list->GetFirstSelected(), 0);
    // The search continues after the selected row, and each hit becomes the new selection: 0, then
    // 2, then 3.
    EXPECT_TRUE(list->FindNext("HASH", -1, false));
    EXPECT_EQ(list->GetFirstSelected(), 2);
    EXPECT_TRUE(list->FindNext("HASH", -1, false));
    EXPECT_EQ(list->GetFirstSelected(), 3) << "column 1 holds it";
    EXPECT_FALSE(list->FindNext("HASH", 0, false)) << "only column 0, nothing after row 3";
    // Searches upwards from above row 3. That row's own "MD4" is passed over, row 2 does not
    // match, and row 1 is the hit.
    EXPECT_TRUE(list->FindPrevious("md", 0, false));
    EXPECT_EQ(list->GetFirstSelected(), 1);
    // A hit replaces the selection instead of adding to it.
    EXPECT_EQ(view->SelectedCount(), 1);

    // The same word as a regular expression skips the lower-case row 0 and stops at row 2.
    EXPECT_TRUE(list->FindFirst("HASH", -1, true)) << "case-sensitive regex";
    EXPECT_EQ(list->GetFirstSelected(), 2);
    EXPECT_TRUE(list->FindFirst("^MD[0-9]$", 0, true));
    EXPECT_EQ(list->GetFirstSelected(), 1);
    // The open bracket is an error only in a regular expression. As plain text it would have
    // matched "hash (x)" in row 3.
    EXPECT_FALSE(list->FindFirst("hash (", -1, true)) << "does not compile";
    EXPECT_EQ(list->GetFirstSelected(), 1) << "selection unchanged";
    view->SelectOnly(0);
    EXPECT_FALSE(list->FindPrevious("MD", -1, false)) << "nothing before row 0";
}

TEST_F(ListFixture, RowsItemDataAndCheckState)
{
    AddColumns(2);
    EXPECT_EQ(list->InsertRow(nullptr, 2, {"a", "b"}, 0, 7, 8), 0);
    EXPECT_EQ(list->GetRowData(0)->insertionNumber, 0u);
    // Both start at 1, so a 0 written by the call can be seen.
    std::uintptr_t v1 = 1;
    std::uint32_t v2 = 1;
    // With nowhere to put either value the call fails. One destination is enough, as the next call
    // shows.
    EXPECT_FALSE(list->GetItemData(0, nullptr, nullptr));
    EXPECT_TRUE(list->GetItemData(0, nullptr, &v2));
    EXPECT_EQ(v2, 8u);
    // A missing row gives false and also sets the output to 0.
    EXPECT_FALSE(list->GetItemData(5, &v1, &v2));
    EXPECT_EQ(v1, 0u);
    // Row 1 does not exist yet. Setting text in the row just past the end adds it.
    list->SetItemText(1, 1, "new row");
    EXPECT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemText(1, 1), "new row");
    // The text has seven characters, so the size counts one more than its length.
    EXPECT_EQ(list->GetItemTextSize(1, 1), 8);
    list->Clear();
    EXPECT_EQ(list->InsertRow(nullptr, 1, {"x"}, 0, 0, 0), 0);
    EXPECT_EQ(list->GetRowData(0)->insertionNumber, 0u) << "numbers start again after Clear";

    list->InsertRow(nullptr, 1, {"y"}, 1, 0, 0);
    EXPECT_FALSE(list->IsItemChecked(0)) << "without check boxes: the selection";
    view->SetRowSelected(0, true);
    EXPECT_TRUE(list->IsItemChecked(0));
    list->UncheckSelectedItems(); // no check boxes: nothing happens
    // Once check boxes are shown, the check state is separate from the selection: row 0 is still
    // selected but not checked.
    list->SetCheckBoxes(true);
    EXPECT_FALSE(list->IsItemChecked(0));
    // Only the selected row 0 is changed, so row 1 stays unchecked.
    list->CheckSelectedItems();
    EXPECT_TRUE(list->IsItemChecked(0));
    EXPECT_FALSE(list->IsItemChecked(1));
}

TEST_F(ListFixture, ToolTipsAndDoubleClicksReachTheListener)
{
    AddColumns(2);
    list->InsertRow(nullptr, 2, {"a", "b"}, 0, 0, 0);
    list->InsertRow(nullptr, 2, {"c", "d"}, 1, 0, 0);
    const QModelIndex cell = view->Model()->index(1, 1);
    // The tip is asked of the model, as the view does when the mouse rests on a cell, and the text
    // comes from the listener.
    EXPECT_EQ(view->Model()->data(cell, Qt::ToolTipRole).toString(), "tip 1");
    list->toolTipsEnabled = false;
    // With tips switched off the model returns an invalid value and not an empty text.
    EXPECT_FALSE(view->Model()->data(cell, Qt::ToolTipRole).isValid());

    // Aims at the centre of the cell, so the listener must be told row 1 and column 1.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
    ASSERT_FALSE(listener.doubleClicks.empty());
    EXPECT_EQ(listener.doubleClicks.back(), std::make_pair(1, 1));
}

TEST_F(ListFixture, CtrlASelectsEveryRowAndLeavesCheckBoxes)
{
    AddColumns(1);
    list->SetCheckBoxes(true);
    for (int r = 0; r < 4; ++r)
        list->InsertRow(nullptr, 1, {std::to_string(r)}, r, 0, 0);
    QTest::keyClick(view, Qt::Key_A);
    EXPECT_EQ(view->SelectedCount(), 0) << "a plain A does nothing";
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view->SelectedCount(), 4);
    for (int r = 0; r < 4; ++r)
        EXPECT_FALSE(list->IsItemChecked(r));
    // One report for each of the four rows. The plain A before it added none.
    EXPECT_EQ(listener.selected.size(), 4u);

    view->SelectOnly(2);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    // Compare the popup menu test, where "Copy All" puts the column titles first.
    EXPECT_EQ(GetClipboardText(), "2") << "one row goes out without its header";
}

TEST_F(ListFixture, PopupMenuCommandsAndTheListenersVeto)
{
    AddColumns(1);
    list->InsertRow(nullptr, 1, {"a"}, 0, 0, 0);
    list->InsertRow(nullptr, 1, {"b"}, 1, 0, 0);
    // The built-in commands take ids 1 to 4, so the next free id for an added entry is 5. The menu
    // positions 0 and 3 map to 1 and 4.
    const int ownId = list->GetPopupMenu().InsertItem(list->GetPopupMenu().NextCommandId(), "Own", QIcon(), -1);
    EXPECT_EQ(ownId, 5);
    EXPECT_EQ(list->GetMenuCommandId(0), 1);
    EXPECT_EQ(list->GetMenuCommandId(3), 4);

    // Sends the event straight to the viewport, with the position given both locally and on the
    // screen.
    auto rightClick = [&](QPoint at) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &event);
    };
    // The counter is static and runs on across tests, so only its change can be checked.
    const int tracks = CIconPopupMenu::GetTrackCount();
    listener.allowMenu = false;
    // Two pixels above the bottom edge, well below the two rows.
    rightClick(QPoint(5, view->viewport()->height() - 2));
    EXPECT_EQ(listener.rightClickRow, -1) << "empty space";
    EXPECT_EQ(CIconPopupMenu::GetTrackCount(), tracks);

    listener.allowMenu = true;
    // Stands in for the user's choice, so the menu does not wait for input.
    CIconPopupMenu::SetNextTrackResult(list->GetMenuCommandId(1)); // "Copy All"
    rightClick(view->visualRect(view->Model()->index(0, 0)).center());
    EXPECT_EQ(listener.rightClickRow, 0);
    EXPECT_EQ(GetClipboardText(), "Column 0\r\na\r\nb");
    // An id that the list does not know goes on to the listener. "Copy All" was handled by the
    // list itself, which is why menuCommands holds only ownId.
    CIconPopupMenu::SetNextTrackResult(ownId);
    rightClick(QPoint(5, 5));
    EXPECT_EQ(listener.menuCommands, std::vector<int>{ownId});
}

// A cell of megabytes (a cipher's hex output) shows a bounded prefix, cut at a character, and an ellipsis; the
// list still holds, finds, copies and exports the whole value.
TEST_F(ListFixture, ALongCellShowsAPrefixAndKeepsTheWholeText)
{
    AddColumns(2);
    // "é" is two bytes: the shown prefix must not split one, wherever the limit falls.
    const std::string whole = "x" + std::string(1 << 20, 'A') + "\xC3\xA9";
    std::string multibyte;
    // Stops at the first size above the limit, so the cell is only just too long and consists of
    // two-byte characters throughout.
    while (multibyte.size() <= ReportListModel::kMaxShownBytes)
        multibyte += "\xC3\xA9";
    list->InsertRow(nullptr, 2, {"short", multibyte}, 0, 0, 0);
    // Replaces a text that was already too long, so the shown prefix must follow the new value and
    // not the first one.
    list->SetItemText(0, 1, std::string(whole));
    list->InsertRow(nullptr, 2, {"second", multibyte}, 1, 0, 0);

    const QString shown = view->Model()->data(view->Model()->index(0, 1), Qt::DisplayRole).toString();
    // The extra three bytes are the ellipsis, U+2026, in UTF-8.
    EXPECT_LE(shown.toStdString().size(), ReportListModel::kMaxShownBytes + 3);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    // The shown part of this cell is plain ASCII, one byte per character, so its length can serve
    // as a byte count for substr.
    EXPECT_EQ(shown.chopped(1).toStdString(), whole.substr(0, shown.size() - 1));
    const QString shownMultibyte = view->Model()->data(view->Model()->index(1, 1), Qt::DisplayRole).toString();
    // Half of a two-byte character would have been turned into the replacement character.
    EXPECT_FALSE(shownMultibyte.contains(QChar::ReplacementCharacter));
    EXPECT_EQ(shownMultibyte.chopped(1), QString(shownMultibyte.size() - 1, QChar(0xE9)));
    EXPECT_EQ(view->Model()->data(view->Model()->index(0, 0), Qt::DisplayRole).toString(), "short");

    EXPECT_EQ(list->GetItemText(0, 1), whole);
    EXPECT_EQ(list->GetItemText(1, 1), multibyte);
    // CellText gives the model's full value, in contrast to the display role above.
    EXPECT_EQ(view->Model()->CellText(0, 1).toStdString(), whole);
    EXPECT_TRUE(list->FindFirst("\xC3\xA9", 1, false));
    EXPECT_NE(list->ExportToString(kReportTxt, false).find(whole), std::string::npos);
    CIconPopupMenu::SetNextTrackResult(list->GetMenuCommandId(1)); // "Copy All"
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), view->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(view->viewport(), &event);
    EXPECT_NE(GetClipboardText().find(whole), std::string::npos);
}

/** The same rows as a plain table, for the engine to export on its own. */
class PlainTable : public IReportExportTable
{
public:
    // The getters index without checks, so titles and widths need one entry per column, rows and
    // selected one per row, and each row as many texts as there are titles.
    std::vector<std::string> titles;
    std::vector<int> widths;
    std::vector<std::vector<std::string>> rows;
    std::vector<bool> selected;
    int GetRowCount() const override { return int(rows.size()); }
    int GetColumnCount() const override { return int(titles.size()); }
    int GetColumnWidth(int c) const override { return widths[std::size_t(c)]; }
    std::string GetColumnTitle(int c) const override { return titles[std::size_t(c)]; }
    std::string GetItemText(int r, int c) const override { return rows[std::size_t(r)][std::size_t(c)]; }
    bool IsItemSelected(int r) const override { return selected[std::size_t(r)]; }
    // The list's colours: white even rows, 0xF7F7F7 odd rows, black text.
    std::uint32_t GetItemBackColor(int r, int) const override { return (r % 2) ? 0x00F7F7F7 : 0x00FFFFFF; }
    std::uint32_t GetItemTextColor(int, int) const override { return 0; }
};

// An export format and the file extension that goes with it.
struct FormatCase
{
    ReportFormat format;
    const char* extension;
};

// Names the format in test output by its extension.
void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.extension;
}

class ExportTest : public ListFixture, public ::testing::WithParamInterface<FormatCase>
{
protected:
    // Puts the same data into the plain table and the list. Titles, widths, texts and selection
    // all have to agree, because the exports are compared byte for byte.
    void Fill()
    {
        table.titles = {"Algorithm", "Hidden", "Value"};
        // The width 0 stands for a hidden column, in the table here and in the list through
        // SetColumnWidth below.
        table.widths = {100, 0, 200};
        // The texts hold characters with a meaning in one format or another: markup signs for XML
        // and HTML, quotes and a semicolon for CSV, braces and a backslash for RTF. Non-ASCII
        // letters and empty cells at both ends come on top.
        table.rows = {{"MD5", "x", "a & b <c>"},
                      {"SHA-1", "y", "\"quoted\"; {brace} \\"},
                      {"", "z", "caf\xC3\xA9 \xE4\xB8\xAD"},
                      {"Last", "w", ""}};
        table.selected = {false, true, false, true};
        for (std::size_t c = 0; c < table.titles.size(); ++c)
            list->InsertColumn(int(c), table.titles[c], 80);
        list->SetColumnWidth(0, 100);
        list->SetColumnWidth(1, 0);
        list->SetColumnWidth(2, 200);
        for (std::size_t r = 0; r < table.rows.size(); ++r)
            list->InsertRow(nullptr, 3, table.rows[r], int(r), 0, 0);
        // Runs after all rows are in, so the flags apply to the final row numbers.
        for (std::size_t r = 0; r < table.rows.size(); ++r)
            list->SetItemSelected(int(r), table.selected[r]);
    }
    PlainTable table;
};

TEST_P(ExportTest, ClipboardAndFileMatchTheEngine)
{
    Fill();
    const ReportFormat format = GetParam().format;
    for (bool selectedOnly : {false, true}) {
        SCOPED_TRACE(selectedOnly ? "selected" : "all");
        // The engine's own result on the plain table is the reference. It must not be empty, or
        // two empty exports would count as a match.
        const std::string expected = ExportReportToString(table, format, selectedOnly);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(list->ExportToString(format, selectedOnly), expected);
        EXPECT_TRUE(list->CopyToClipboard(format, selectedOnly));
        // Rich text is placed on the clipboard under its own MIME type, the other formats as
        // ordinary text.
        if (format == kReportRtf)
            EXPECT_EQ(GetClipboardData(kMimeRichText), expected);
        else
            EXPECT_EQ(GetClipboardText(), expected);
    }

    TempDir dir;
    const std::string ours = dir.File(std::string("list.") + GetParam().extension);
    const std::string engine = dir.File(std::string("engine.") + GetParam().extension);
    ASSERT_TRUE(ExportReportToFile(table, engine, false));
    // A successful save asks whether to open the file. The answer no keeps the test from starting
    // another program.
    MessageBoxSeam::SetNextAnswer(IDNO);
    EXPECT_TRUE(list->SaveToFile(ours, false));
    // Files are compared as bytes, so the encoding and any byte order mark have to match too.
    EXPECT_EQ(ReadFileBytes(ours), ReadFileBytes(engine));
    const auto boxes = MessageBoxSeam::Record();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Save Successfully Completed\r\nDo you want to open saved document now ?");
    // Back at zero, so the save and its question did not leave the page marked busy.
    EXPECT_EQ(page.GetBusyCount(), 0);
}

// Runs the comparison once for each of the five formats.
INSTANTIATE_TEST_SUITE_P(Formats, ExportTest,
                         ::testing::Values(FormatCase{kReportXml, "xml"}, FormatCase{kReportHtml, "html"},
                                           FormatCase{kReportCsv, "csv"}, FormatCase{kReportTxt, "txt"},
                                           FormatCase{kReportRtf, "rtf"}));

// Written with TEST_F on a parameterised fixture, so it runs once and must not call GetParam().
TEST_F(ExportTest, SaveAsTakesTheChosenFiltersExtensionAndCancelIsNoError)
{
    Fill();
    TempDir dir;
    // An empty answer means that the user cancelled. SaveAs then returns true, because nothing
    // failed.
    FileDialogSeam::SetNextAnswer({});
    EXPECT_TRUE(list->SaveAs(false)) << "cancelled";
    // The name has no extension, so it takes that of the first filter and becomes "typed.xml".
    FileDialogSeam::SetNextAnswer({dir.File("typed")});
    MessageBoxSeam::SetNextAnswer(IDNO);
    EXPECT_TRUE(list->SaveAs(false));
    const std::string xml = ReadFileBytes(dir.File("typed.xml"));
    ASSERT_GE(xml.size(), 2u);
    // FF FE is the byte order mark of UTF-16 in little-endian order.
    EXPECT_EQ(xml.substr(0, 2), "\xFF\xFE");
    const auto requests = FileDialogSeam::Record();
    ASSERT_EQ(requests.size(), 2u);
    ASSERT_EQ(requests[0].filters.size(), 5u);
    EXPECT_EQ(requests[0].filters[0].second, "*.xml");

    // Drops the box of the successful save, so the record below holds only the error.
    MessageBoxSeam::Reset();
    MessageBoxSeam::SetNextAnswer(IDOK);
    EXPECT_FALSE(list->SaveToFile(dir.File("missing/folder/x.txt"), false));
    const auto boxes = MessageBoxSeam::Record();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error");
}

// A save that fails says so in the pages' words: which file, and why.
TEST_F(ExportTest, AFailedSaveNamesTheFileAndTheReasonAsThePagesDo)
{
    Fill();
    TempDir dir;
    struct Case
    {
        const char* name;
        std::string path;
        std::string line; ///< the box's text; a '*' stands for the kept copy's random part
    };
    const std::string missing = dir.File("missing/folder/x.txt");
    // Has known contents, so the check at the end of each case can show that a failed save left it
    // alone.
    const std::string older = dir.Write("older.txt", "older report");
    ASSERT_EQ(link(older.c_str(), dir.File("second link").c_str()), 0); // written over in place, under its lock
    const Case cases[] = {
        {"no such folder", missing,
         "Error creating file " + missing + ": folder " + dir.File("missing/folder") + ": No such file or directory"},
        {"an older file another program holds", older,
         "Error writing file " + older +
             ": another program is writing it; the older file is unchanged; the finished data is in " + older +
             ".*.tmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Holds the lock on the older file for one pass of the loop. In the first case it plays no
        // part, since the path there is a different one.
        LockHolder holder(older);
        ASSERT_TRUE(holder.Held());
        MessageBoxSeam::Reset();
        MessageBoxSeam::SetNextAnswer(IDOK);
        EXPECT_FALSE(list->SaveToFile(c.path, false));
        const auto boxes = MessageBoxSeam::Record();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Error");
        // Splits the expected line at the '*', so the head and the tail are compared exactly and
        // only the random part stays open.
        const std::size_t star = c.line.find('*');
        const std::string& text = boxes[0].text;
        if (star == std::string::npos) {
            EXPECT_EQ(text, c.line);
        } else {
            const std::string tail = c.line.substr(star + 1);
            // The length check comes first. It keeps the head and the tail from overlapping and
            // leaves at least one character for the random part.
            EXPECT_TRUE(text.size() >= c.line.size() && text.compare(0, star, c.line, 0, star) == 0 &&
                        text.compare(text.size() - tail.size(), tail.size(), tail) == 0)
                << text;
        }
        EXPECT_EQ(ReadFileBytes(older), "older report");
    }
}

} // namespace
} // namespace tessarin::test
