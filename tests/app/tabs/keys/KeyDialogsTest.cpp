// SPDX-License-Identifier: GPL-3.0-or-later
// The two windows of the key pages on their own, over an owner inside a larger window as a page is: the
// signature results (outcome colours that follow their rows through sorting, the list filling the window) and
// "Keys Info" (a long text scrolls, nothing selected, read-only, Escape closes); both centred on their owner.
#include "app/tabs/keys/CKeysInfoDialog.h"
#include "app/tabs/keys/CSignatureResultsDialog.h"
#include "platform/ui/Dispatcher.h"
#include "platform/ui/TextView.h"
#include "resources/ProgramResources.h"
#include "resources/ResourceIds.h"
#include "resources/pages/RsaPageIds.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using Rows = std::vector<std::pair<std::string, ColorRef>>;

class KeyDialogs : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, so both tests share one dispatcher and one set
    // of registered resources.
    static void SetUpTestSuite()
    {
        tessarin::ui::Dispatcher::Install();
        RegisterProgramResources();
    }
    KeyDialogs()
    {
        m_top.setGeometry(100, 80, 1000, 760);
        m_owner = new QWidget(&m_top);
        // Placed off the middle of the larger window, so centring on the wrong one shows. In the
        // larger window's coordinates the owner's centre is about (599, 449) and the window's own
        // about (499, 379). That is 100 + 70 = 170 apart, far beyond the 6 the tests allow.
        m_owner->setGeometry(300, 200, 600, 500);
        m_top.show();
        QCoreApplication::processEvents();
    }
    /** The distance between the centres of window and the owner, on the screen. */
    int OffCentre(const QWidget* window) const
    {
        // The owner is a child widget, so its centre has to be mapped to the screen before it can
        // be compared with the frame of a top-level window. The result adds the horizontal and
        // vertical offsets.
        const QPoint owner = m_owner->mapToGlobal(m_owner->rect().center());
        return (window->frameGeometry().center() - owner).manhattanLength();
    }

    QWidget m_top;
    QWidget* m_owner = nullptr;
};

TEST_F(KeyDialogs, ResultsKeepTheirColoursThroughSorting)
{
    // A result of 1 gives a "Success" row and 0 a "Failure" row. The failed entry has an empty
    // name, which sorting moves from the middle to the top.
    CSignatureResultsDialog dialog("RSA Signature checking results", {{"b.txt", 1}, {"", 0}, {"a.txt", 1}});
    Rows before, after;
    std::vector<ColorRef> fileCells;
    int offCentre = -1;
    bool fills = false;
    // Queued before ShowModal blocks, so it runs inside the modal loop while the window exists.
    // The captured locals stay valid because ShowModal returns only after the close at the end.
    QTimer::singleShot(0, [&] {
        CSignatureResultsList* list = dialog.GetList();
        ASSERT_NE(list, nullptr);
        auto read = [list](Rows& rows) {
            for (int row = 0; row < list->GetItemCount(); ++row)
                rows.emplace_back(list->GetItemText(row, 0) + "|" + list->GetItemText(row, 1),
                                  list->GetItemBackColor(row, 1));
        };
        read(before);
        list->SortByColumn(0);
        read(after);
        // The first column is coloured by position and not by outcome, so it is read separately
        // after sorting.
        for (int row = 0; row < 3; ++row)
            fileCells.push_back(list->GetItemBackColor(row, 0));
        QWidget* window = dialog.GetWindow();
        offCentre = OffCentre(window);
        window->resize(640, 480);
        // Lets the resize reach the layout before the list's geometry is compared with the window.
        QCoreApplication::processEvents();
        fills = dialog.GetDlgItem(IDC_VERIFY_RESULTS_LIST)->geometry() == window->rect();
        EXPECT_EQ(window->windowTitle(), "RSA Signature checking results");
        window->close();
    });
    dialog.ShowModal(m_owner, IDD_VERIFY_RESULTS, IDI_RSA);

    constexpr ColorRef green = CSignatureResultsList::kSuccessColor, red = CSignatureResultsList::kFailureColor;
    // The lowest byte is red: 0xC4 = 196, then 0xF0 = 240 for green and 0xD3 = 211 for blue.
    EXPECT_EQ(green, 0x00D3F0C4u) << "red 196, green 240, blue 211";
    EXPECT_EQ(red, 0x00B5B5FFu) << "red 255, green 181, blue 181";
    EXPECT_EQ(before, (Rows{{"b.txt|Success", green}, {"|Failure", red}, {"a.txt|Success", green}}));
    EXPECT_EQ(after, (Rows{{"|Failure", red}, {"a.txt|Success", green}, {"b.txt|Success", green}}));
    EXPECT_EQ(fileCells, (std::vector<ColorRef>{0x00FFFFFF, 0x00F7F7F7, 0x00FFFFFF})) << "white, alternate, white";
    EXPECT_LE(offCentre, 6);
    EXPECT_TRUE(fills);
}

TEST_F(KeyDialogs, KeysInfoScrollsAndEscapeClosesIt)
{
    std::string text;
    for (int line = 0; line < 3000; ++line)
        text += "Modulus line " + std::to_string(line) + ": 86533226d0425fa7795aa5849f11050cfed37a4fcc9a3b9c39\r\n";
    // These three start at the values their checks reject, so leaving the timer callback early
    // cannot pass them.
    bool scrolls = false, selected = true, readOnly = false, forced = false;
    int offCentre = -1;
    // Escape ends the modal loop; were it ignored, this closes the window and the test fails.
    QTimer fallback;
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, [&forced] {
        forced = true;
        if (QWidget* window = QApplication::activeModalWidget())
            window->close();
    });
    QTimer::singleShot(0, [&] {
        // Show hands back no window, so the callback finds it as the active modal one.
        QWidget* window = QApplication::activeModalWidget();
        ASSERT_NE(window, nullptr);
        auto* edit = window->findChild<tessarin::ui::TextView*>();
        ASSERT_NE(edit, nullptr);
        QCoreApplication::processEvents();
        scrolls = edit->verticalScrollBar()->isVisible() && edit->verticalScrollBar()->maximum() > 0;
        selected = edit->HasSelection();
        readOnly = edit->isReadOnly();
        offCentre = OffCentre(window);
        EXPECT_EQ(window->windowTitle(), "Keys Info");
        // Started before the key press, so the time limit already runs if Escape leaves the window
        // open.
        fallback.start(3000);
        QTest::keyClick(edit, Qt::Key_Escape);
    });
    CKeysInfoDialog::Show(m_owner, text);
    EXPECT_FALSE(forced) << "Escape did not close the window";
    EXPECT_TRUE(scrolls);
    EXPECT_FALSE(selected);
    EXPECT_TRUE(readOnly);
    EXPECT_LE(offCentre, 6);
}

} // namespace
