// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's helpers: tab page host, status bar parts, tooltips, icon popup menu, history combo.
#include "tests/ui/UiTestSupport.h"

#include "framework/CIniSettingsStore.h"
#include "framework/ui/CControlToolTip.h"
#include "framework/ui/CHistoryComboBox.h"
#include "framework/ui/CIconPopupMenu.h"
#include "framework/ui/CStatusBarParts.h"
#include "framework/ui/CTabPageHost.h"
#include "platform/ui/StatusBarWidget.h"
#include "tests/support/TempDir.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace tessarin::test {
namespace {

// Runs the main window's helpers on real Qt widgets and checks both what they answer and what the
// widgets then show. The fixture opens one modeless dialog from this template, and the tab tests
// lay a page host over its tab control with two page dialogs, whose shown and closed orders
// collect in the fixture's vectors. A page template has to be registered under id 0 before the
// pages are added. The tooltip, popup menu and history combo tests need no dialog and build their
// own widgets.
inline constexpr ControlTemplate kMainControls[] = {
    {ControlKind::TabControl, 1006, nullptr, 7, 30, 100, 60, style::TabStop},
    {ControlKind::ComboBoxEdit, 1002, nullptr, 7, 7, 200, 80, style::TabStop},
};
inline constexpr DialogTemplate kMainTemplate{"Main", 400, 300, dialogstyle::SystemMenu | dialogstyle::Resizable,
                                              kMainControls};
// Narrow enough to leave spare width in a host 600 pixels wide, which the centring test needs.
inline constexpr DialogTemplate kNarrowPageTemplate{"", 120, 60, dialogstyle::Child, {}};

class PageDialog : public RecordingDialog
{
public:
    explicit PageDialog(std::vector<int>* closeOrder, int tag) : m_order(closeOrder), m_tag(tag) {}
    // Logs the tag before the base class answers, so even a refused close would leave a trace. An
    // empty vector therefore means that no page was asked at all.
    bool OnClose() override
    {
        m_order->push_back(m_tag);
        return RecordingDialog::OnClose();
    }

private:
    std::vector<int>* m_order;
    int m_tag;
};

// The fixture is itself the host's listener, so page notices land in the same object the tests
// read.
class TabHostTest : public ::testing::Test, public ITabPageHostListener
{
protected:
    // A fatal failure here keeps the test body from running, so the tests use the dialog without
    // checking it again.
    void SetUp() override { ASSERT_NE(main.CreateModelessIndirect(nullptr, kMainTemplate, 0), nullptr); }
    // The host goes first, as it was given pointers to the dialog's window and tab control.
    void TearDown() override
    {
        host.reset();
        main.Close(0);
        Settle();
    }
    void OnPageShown(CTabPageHost*, int index) override { shown.push_back(index); }
    // The listener is set before the first page is added, or the notice for page 0 would be lost.
    // Tags equal tab indexes, so the close order reads as a list of tabs.
    void AddPages()
    {
        host = std::make_unique<CTabPageHost>(main.GetWindow(), main.GetDlgItemAs<QTabWidget>(1006), 40);
        host->listener = this;
        TabPageEntry first;
        first.page = &hashPage;
        host->AddPage(first, "Hash", 0, 0);
        TabPageEntry second;
        second.page = &cipherPage;
        host->AddPage(second, "Cipher", 1, 0);
    }

    RecordingDialog main;
    // Declared before the pages that keep its address, so it outlives them.
    std::vector<int> closeOrder;
    PageDialog hashPage{&closeOrder, 0};
    PageDialog cipherPage{&closeOrder, 1};
    std::unique_ptr<CTabPageHost> host;
    std::vector<int> shown;
};

TEST_F(TabHostTest, RefusesToCloseWhileAPageIsBusy)
{
    RegisterDialogTemplate(0, kPageTemplate);
    AddPages();
    ASSERT_EQ(host->GetPageCount(), 2);
    EXPECT_EQ(shown, std::vector<int>{0}) << "the first page shows as soon as it is added";
    EXPECT_EQ(host->GetShownPage(), hashPage.GetWindow());

    // Pages close last first, so the idle cipher page would already be gone by the time the busy
    // hash page refused. The host must therefore look at both before it closes one.
    hashPage.ChangeBusyCount(true);
    EXPECT_FALSE(host->DestroyPages());
    EXPECT_TRUE(closeOrder.empty()) << "no page closed, also not the idle one";
    EXPECT_EQ(host->GetPageCount(), 2);
    EXPECT_TRUE(cipherPage.IsRunning());

    hashPage.ChangeBusyCount(false);
    EXPECT_TRUE(host->DestroyPages());
    EXPECT_EQ(closeOrder, (std::vector<int>{1, 0})) << "last page first";
    EXPECT_EQ(host->GetPageCount(), 0);
    EXPECT_FALSE(hashPage.IsRunning());
    EXPECT_EQ(main.GetDlgItemAs<QTabWidget>(1006)->count(), 0);
}

TEST_F(TabHostTest, GrowsToTheLargestPageAndSwitchesPages)
{
    RegisterDialogTemplate(0, kPageTemplate);
    AddPages();
    auto* tabs = main.GetDlgItemAs<QTabWidget>(1006);
    const QSize page = hashPage.GetWindow()->size();
    EXPECT_GE(tabs->width(), page.width());
    EXPECT_GE(tabs->height(), page.height());
    EXPECT_EQ(tabs->pos(), QPoint(host->margin, 40 + host->margin));

    tabs->setCurrentIndex(1);
    host->ShowSelectedPage();
    EXPECT_EQ(host->GetShownPage(), cipherPage.GetWindow());
    // isVisibleTo leaves out whether the main window itself is on screen, so the check also holds
    // for a hidden window.
    EXPECT_FALSE(hashPage.GetWindow()->isVisibleTo(main.GetWindow()));
    EXPECT_EQ(shown.back(), 1);

    host->Resize(500, 300);
    Settle();
    const QRect area = cipherPage.GetWindow()->parentWidget()->rect();
    EXPECT_EQ(cipherPage.GetWindow()->geometry(), area) << "pages fill the display area";
}

TEST_F(TabHostTest, CentredPagesKeepTheirWidth)
{
    RegisterDialogTemplate(0, kNarrowPageTemplate);
    AddPages();
    host->centerPages = true;
    host->Resize(600, 400);
    Settle();
    QWidget* page = hashPage.GetWindow();
    const QRect area = page->parentWidget()->rect();
    // With no spare width the centred x would be 0, and a page that was never centred would pass
    // too.
    ASSERT_LT(page->width(), area.width());
    EXPECT_EQ(page->x(), (area.width() - page->width()) / 2);
    EXPECT_EQ(page->y(), 0);
}

TEST_F(TabHostTest, StatusBarPartsStretchAndHostAWindow)
{
    main.GetWindow()->setFixedWidth(800);
    CStatusBarParts bar(main.GetWindow(), true);
    EXPECT_EQ(bar.GetWindow()->width(), 800) << "the bar spans its parent";
    // The progress bar gets the main window as parent, so it has an owner even though the bar
    // refuses it.
    EXPECT_FALSE(bar.AttachWindowToPart(QMargins(2, 2, 2, 2), new QProgressBar(main.GetWindow())))
        << "fewer than two parts";
    EXPECT_EQ(bar.AddPart(250), 0);
    EXPECT_EQ(bar.AddPart(100), 1);
    EXPECT_EQ(bar.GetRightEdge(0), 250);
    EXPECT_EQ(bar.GetRightEdge(1), 350);
    // The stretched part takes what the fixed one leaves: 800 - 100 = 700, and part 1 then ends at
    // 800.
    bar.stretchPart = 0;
    bar.Layout();
    EXPECT_EQ(bar.GetRightEdge(0), 700);
    EXPECT_EQ(bar.GetRightEdge(1), 800);
    // -1 is the answer for an index that does not exist, but also the width of a last part that
    // runs to the border, as below.
    EXPECT_EQ(bar.GetPartWidth(5), -1);
    EXPECT_FALSE(bar.SetPartWidth(0, -1)) << "only the last part reaches the border";
    EXPECT_TRUE(bar.SetPartWidth(1, -1));
    EXPECT_EQ(bar.GetPartWidth(1), -1);
    EXPECT_TRUE(bar.SetPartWidth(1, 100));

    // Made without a parent: attaching it hands it to the bar, which the parent check confirms.
    auto* progress = new QProgressBar;
    ASSERT_TRUE(bar.AttachWindowToPart(QMargins(2, 2, 2, 2), progress));
    const QRect part = bar.GetWindow()->PartRect(1);
    EXPECT_EQ(progress->parentWidget(), bar.GetWindow());
    EXPECT_EQ(progress->geometry(), part.adjusted(2, 2, -2, -2));

    bar.SetText(0, "Ready");
    EXPECT_EQ(bar.GetText(0), "Ready");
    // Part 1 keeps its fixed 100 pixels, so the rest is 80 - 100 = -20. It has to end as 0, since
    // a negative width has a meaning of its own.
    main.GetWindow()->setFixedWidth(80);
    bar.Layout();
    EXPECT_EQ(bar.GetPartWidth(0), 0) << "narrower than the fixed parts";
}

TEST(ToolTip, LongTextsWrapAt400Pixels)
{
    QLabel label("x");
    CControlToolTip tip;
    EXPECT_FALSE(tip.Create(nullptr, "text"));
    ASSERT_TRUE(tip.Create(&label, "Short text"));
    EXPECT_EQ(label.toolTip(), "Short text");
    const std::string longText(200, 'w');
    // The wrapping is done by a table of fixed width, which makes the tip rich text. The angle
    // brackets of the text itself must then be escaped.
    ASSERT_TRUE(tip.Create(&label, longText + " <b>"));
    EXPECT_TRUE(label.toolTip().startsWith("<table width=\"400\">"));
    EXPECT_TRUE(label.toolTip().contains("&lt;b&gt;")) << "the text is not read as markup";
}

TEST(IconPopupMenu, IdsItemsAndGreyIcons)
{
    CIconPopupMenu menu;
    EXPECT_EQ(menu.NextCommandId(), 1);
    EXPECT_EQ(menu.NextCommandId(), 2);
    // The sub-menu's own entry takes id 3 from the shared counter, so the next one drawn is 4.
    CIconPopupMenu* sub = menu.InsertSubMenu("More", QIcon(), -1);
    EXPECT_EQ(sub->NextCommandId(), 4) << "a sub-menu draws from its root";
    // An id given by the caller is used as it is. Inserting at position 0 pushes the sub-menu to
    // position 1.
    EXPECT_EQ(menu.InsertItem(5, "Copy", QIcon(), 0), 5);
    EXPECT_EQ(menu.GetItemId(0), 5);
    EXPECT_EQ(menu.GetItemId(1), 3);
    EXPECT_EQ(menu.GetSubMenuObject(3), sub);
    EXPECT_EQ(menu.GetItemId(9), -1);
    EXPECT_FALSE(menu.SetItemIcon(5, 987654)) << "no such icon";

    // This format is not premultiplied, so the blue pixel keeps its colour at alpha 0 and still
    // has a grey value to check.
    QImage icon(2, 2, QImage::Format_ARGB32);
    icon.setPixel(0, 0, qRgba(255, 0, 0, 255));
    icon.setPixel(1, 0, qRgba(0, 0, 0, 255));
    icon.setPixel(0, 1, qRgba(0, 255, 0, 128));
    icon.setPixel(1, 1, qRgba(0, 0, 255, 0));
    const QImage grey = CIconPopupMenu::MakeGrayIcon(icon);
    EXPECT_EQ(grey.pixel(0, 0), qRgba(76, 76, 76, 255)) << "0.299 x 255, cut";
    EXPECT_EQ(grey.pixel(1, 0), qRgba(0, 0, 0, 255)) << "black stays black";
    // 0.587 x 255 = 149.7 is cut to 149, and blue gives 0.114 x 255 = 29.07, so 29. Alpha passes
    // through unchanged.
    EXPECT_EQ(qRed(grey.pixel(0, 1)), 149);
    EXPECT_EQ(qAlpha(grey.pixel(0, 1)), 128);
    EXPECT_EQ(qRed(grey.pixel(1, 1)), 29);
}

TEST(HistoryCombo, AddCurrentTextRefillsMostRecentFirst)
{
    TempDir dir;
    QComboBox combo;
    combo.setEditable(true);
    CHistoryComboBox history(&combo, dir.File("t.ini"), "InputStringHistory");
    combo.setEditText("abc");
    EXPECT_TRUE(history.AddCurrentText());
    combo.setEditText("def");
    EXPECT_TRUE(history.AddCurrentText());
    // A text already in the list moves to the front and does not become a third entry.
    combo.setEditText("abc");
    EXPECT_TRUE(history.AddCurrentText());
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(0), "abc");
    EXPECT_EQ(combo.itemText(1), "def");
    EXPECT_EQ(combo.currentText(), "abc");
    EXPECT_FALSE(combo.lineEdit()->hasSelectedText());
    combo.setEditText("");
    EXPECT_FALSE(history.AddCurrentText());
    EXPECT_EQ(combo.count(), 2);

    // The second combo shares nothing with the first but the file, so its entries prove the round
    // trip through disk.
    ASSERT_TRUE(history.GetList().Save());
    QComboBox again;
    again.setEditable(true);
    CHistoryComboBox reloaded(&again, dir.File("t.ini"), "InputStringHistory");
    EXPECT_TRUE(reloaded.LoadAndRefill());
    ASSERT_EQ(again.count(), 2);
    EXPECT_EQ(again.itemText(0), "abc");
}

// An entry longer than the field holds (one an older version kept) is not offered: the field would show it cut.
TEST(HistoryCombo, AnEntryLongerThanTheFieldHoldsIsNotOffered)
{
    TempDir dir;
    CIniSettingsStore store(dir.File("t.ini"));
    ASSERT_TRUE(store.WriteSectionStrings("InputFileHistory",
                                          {{"NbItems", "3"}, {"Item_0", "a;b;c"}, {"Item_1", "a;b"}, {"Item_2", "c"}}));
    QComboBox combo;
    combo.setEditable(true);
    // Item_0 has five characters and is passed over; the three of "a;b" fit, so the later entries
    // move up and the first that fits becomes the current text.
    combo.lineEdit()->setMaxLength(4);
    CHistoryComboBox history(&combo, dir.File("t.ini"), "InputFileHistory");
    EXPECT_TRUE(history.LoadAndRefill());
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(0), "a;b");
    EXPECT_EQ(combo.itemText(1), "c");
    EXPECT_EQ(combo.currentText(), "a;b");
}

} // namespace
} // namespace tessarin::test
