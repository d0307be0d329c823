// SPDX-License-Identifier: GPL-3.0-or-later
// Dialogs built from templates: controls at their ids and places, keyboard use, commands, drops, and the
// demonstration window rendered to demo-dialog.png in the test's build folder.
#include "tests/ui/UiTestSupport.h"

#include "framework/ui/CComboBoxControl.h"
#include "framework/ui/CReportListView.h"
#include "platform/ui/ReportTableView.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QUrl>
#include <gtest/gtest.h>

namespace tessarin::test {
namespace {

// Size in pixels of one horizontal and one vertical base unit. A template's x counts quarters of x
// and its y counts eighths of y, so the tests convert with c.x * u.x / 4 and c.y * u.y / 8. With x
// = 7 and y = 15, a width of 320 becomes 560 pixels and a height of 272 becomes 510.
struct DialogUnits
{
    int x;
    int y;
};

// Dialog base units as the template conversion defines them: the mean width of the 52 letters (rounded)
// and the font's line height.
DialogUnits UnitsOf(const QWidget* window)
{
    // The window's own font is measured, so the expected places follow whatever font the machine
    // provides instead of fixed pixel numbers.
    const QFontMetrics fm(window->font());
    const int letters = fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // letters / 26 is twice the mean width, and adding 1 before halving rounds a half upwards. A
    // total of 390 gives 15 and then 8 (mean 7.5), while 364 gives 14 and then 7.
    return {(letters / 26 + 1) / 2, fm.height()};
}

// Gives each test a fresh modeless dialog built from kDemoTemplate. Being modeless, it hands
// control back to the test body, which sends the input itself and afterwards reads what
// RecordingDialog collected in commands, notifyCodes and drops.
class DialogTemplateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The seam is reached through static calls, so answers and records left by an earlier test
        // would otherwise carry over into this one.
        MessageBoxSeam::Reset();
        window = dialog.CreateModelessIndirect(nullptr, kDemoTemplate, 0);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        // EscapeClosesThroughTheCancelCommand has already closed the dialog when this runs, so
        // Close must also cope with a dialog that has no window any more.
        dialog.Close(0);
        Settle();
    }

    RecordingDialog dialog;
    // Set once in SetUp and not cleared when the dialog closes. After a close, ask
    // dialog.GetWindow(), which is then null.
    QWidget* window = nullptr;
};

// Pairs a control id with the Qt class expected for it. The class is given as text because
// QObject::inherits compares names.
struct KindCase
{
    int id;
    const char* className;
};

TEST_F(DialogTemplateTest, ControlsSitAtTheirIdsAndPlaces)
{
    // Expected geometry is worked out from the template again, with the same integer division as
    // the conversion. Multiplying comes first: x = 6 with a unit of 7 gives 42 / 4 = 10, whereas
    // dividing first would give 6.
    const DialogUnits u = UnitsOf(window);
    EXPECT_EQ(window->size(), QSize(320 * u.x / 4, 272 * u.y / 8));
    EXPECT_EQ(window->windowTitle(), "Demonstration");
    for (const ControlTemplate& c : kDemoControls) {
        // Static controls can share this one id, so GetDlgItem could not tell which of them is
        // meant.
        if (c.id == kStaticId)
            continue;
        SCOPED_TRACE(c.id);
        QWidget* w = dialog.GetDlgItem(c.id);
        ASSERT_NE(w, nullptr);
        // The object name carries the id, for example "id_8" for control 8. The tab order test
        // relies on it to climb from an inner widget to its control.
        EXPECT_EQ(w->objectName(), QString("id_%1").arg(c.id));
        EXPECT_EQ(w->pos(), QPoint(c.x * u.x / 4, c.y * u.y / 8));
        EXPECT_EQ(w->width(), c.cx * u.x / 4);
        if (!qobject_cast<QComboBox*>(w))
            EXPECT_EQ(w->height(), c.cy * u.y / 8);
        else // a closed combo is as high as its font needs, not as its drop-down list
            EXPECT_LT(w->height(), c.cy * u.y / 8);
    }
    // One id for each kind of control under test. kDemoPushLike must be a push button although it
    // can be checked, which a check box class would not satisfy.
    const KindCase kinds[] = {
        {kDemoName, "QLineEdit"},       {kDemoMode, "QComboBox"},       {kDemoHistory, "QComboBox"},
        {kDemoRecurse, "QCheckBox"},    {kDemoPushLike, "QPushButton"}, {kDemoRadioA, "QRadioButton"},
        {kDemoNotes, "QPlainTextEdit"}, {kDemoTabs, "QTabWidget"},      {kDemoProgress, "QProgressBar"},
        {kDemoLink, "QLabel"},          {IDOK, "QPushButton"},
    };
    // inherits also accepts derived classes, so a control may be a subclass of the Qt class named
    // here.
    for (const KindCase& k : kinds)
        EXPECT_TRUE(dialog.GetDlgItem(k.id)->inherits(k.className)) << k.id;
    // The class alone does not tell the two combo kinds apart, nor a push-like check box from an
    // ordinary button, so those properties are checked separately.
    EXPECT_TRUE(dialog.GetDlgItemAs<QComboBox>(kDemoHistory)->isEditable());
    EXPECT_FALSE(dialog.GetDlgItemAs<QComboBox>(kDemoMode)->isEditable());
    EXPECT_TRUE(dialog.GetDlgItemAs<QPushButton>(kDemoPushLike)->isCheckable());
    EXPECT_TRUE(dialog.GetDlgItemAs<QPushButton>(IDOK)->isDefault());
    EXPECT_EQ(dialog.GetDlgItemText(kDemoNotes), "Notes\nsecond line");
}

TEST_F(DialogTemplateTest, LabelsLendTheirMnemonicToTheNextControl)
{
    // The label is found by its text. QLabel treats '&' as a mnemonic marker only while it has a
    // buddy, so without the buddy Alt+N would not reach the field.
    QLabel* name = nullptr;
    for (QLabel* l : window->findChildren<QLabel*>())
        if (l->text() == "&Name:")
            name = l;
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->buddy(), dialog.GetDlgItem(kDemoName));
    // A label without a following control keeps no marker; "Mode:" never had one.
    bool modeFound = false;
    // The |= keeps a hit once it is found, in whatever order findChildren lists the labels.
    for (QLabel* l : window->findChildren<QLabel*>())
        modeFound |= l->text() == "Mode:";
    EXPECT_TRUE(modeFound);
}

TEST_F(DialogTemplateTest, RadioGroupsFollowTheGroupStyle)
{
    auto* a = dialog.GetDlgItemAs<QRadioButton>(kDemoRadioA);
    auto* b = dialog.GetDlgItemAs<QRadioButton>(kDemoRadioB);
    auto* c = dialog.GetDlgItemAs<QRadioButton>(kDemoRadioC);
    // Qt makes radio buttons with the same parent exclusive by default. A and C staying checked
    // together shows that they were put into separate groups.
    QTest::mouseClick(a, Qt::LeftButton);
    QTest::mouseClick(c, Qt::LeftButton);
    EXPECT_TRUE(a->isChecked());
    EXPECT_TRUE(c->isChecked());
    // B shares A's group, so this click clears A and must leave C alone.
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_FALSE(a->isChecked());
    EXPECT_TRUE(b->isChecked());
    EXPECT_TRUE(c->isChecked()) << "the second group is not touched";
    // A screen reader announces them as radio buttons, not check boxes.
    for (QRadioButton* radio : {a, b, c})
        EXPECT_EQ(QAccessible::queryAccessibleInterface(radio)->role(), QAccessible::RadioButton);
}

TEST_F(DialogTemplateTest, TabWalksTheTabStopsInTemplateOrder)
{
    // QApplication::focusWidget() reports a widget only inside the active window, so the window is
    // activated before the focus is set, and the wait below lets that take effect.
    window->activateWindow();
    QApplication::setActiveWindow(window);
    dialog.GetDlgItem(kDemoName)->setFocus();
    ASSERT_TRUE(PumpUntil([&] { return QApplication::focusWidget() == dialog.GetDlgItem(kDemoName); }));
    const int expected[] = {kDemoBrowse, kDemoPushLike, kDemoMode, kDemoHistory};
    for (int id : expected) {
        // The key goes to whichever widget has the focus now, as from a keyboard, so each step
        // starts where the previous one ended.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // An inner widget has no object name while a control has its "id_" name, so the climb
        // stops at the control. If it runs out of parents, focus is null and the comparison fails.
        QWidget* focus = QApplication::focusWidget();
        // The editable combo hands the focus to its edit field.
        while (focus && focus->objectName().isEmpty())
            focus = focus->parentWidget();
        EXPECT_EQ(focus, dialog.GetDlgItem(id));
    }
}

TEST_F(DialogTemplateTest, ControlsReportCommandsAndNotifications)
{
    QTest::mouseClick(dialog.GetDlgItemAs<QPushButton>(kDemoBrowse), Qt::LeftButton);
    // A single character is typed into each field, so one change command per field is expected
    // below.
    QTest::keyClicks(dialog.GetDlgItem(kDemoName), "x");
    auto* combo = dialog.GetDlgItemAs<QComboBox>(kDemoHistory);
    // The keys are sent to the combo box's inner line edit, which takes the typing, yet the
    // command must carry the id of the combo box.
    QTest::keyClicks(combo->lineEdit(), "y");
    // The signal is emitted directly, so the test does not depend on where the link text is drawn.
    emit dialog.GetDlgItemAs<QLabel>(kDemoLink)->linkActivated("https://example.org/");
    // Pairs of control id and notification code in the order of the input. Comparing the whole
    // list also catches extra commands, such as a link click reported as a command as well as a
    // notification.
    const std::vector<std::pair<int, int>> want = {
        {kDemoBrowse, BN_CLICKED}, {kDemoName, EN_CHANGE}, {kDemoHistory, CBN_EDITCHANGE}};
    EXPECT_EQ(dialog.commands, want);
    ASSERT_EQ(dialog.notifyCodes.size(), 1u);
    EXPECT_EQ(dialog.notifyCodes[0], kLinkClick);
}

TEST_F(DialogTemplateTest, ComboWrapperCallsItsListener)
{
    // Records what the wrappers pass on. The test calls OnCommand itself, so each entry stems from
    // a call below.
    struct Listener : IComboListener
    {
        std::vector<std::string> texts;
        std::vector<std::intptr_t> data;
        void OnSelectionChanged(QComboBox*, int, std::intptr_t d) override { data.push_back(d); }
        void OnEditTextChanged(QComboBox*, const std::string& t) override { texts.push_back(t); }
    } listener;
    auto* icons = dialog.GetDlgItemAs<QComboBox>(kDemoIcons);
    CComboBoxExControl ex(icons, &listener);
    // The first item added to an empty combo box becomes the current one, so the first OnCommand
    // reports 11 before an index has been set.
    ex.AddItem("one", QIcon(), 11);
    ex.AddItem("two", QIcon(), 22);
    EXPECT_TRUE(ex.OnCommand(kDemoIcons, CBN_SELCHANGE));
    icons->setCurrentIndex(1);
    EXPECT_TRUE(ex.OnCommand(kDemoIcons, CBN_SELCHANGE));
    EXPECT_FALSE(ex.OnCommand(kDemoMode, CBN_SELCHANGE)) << "another control's command";
    // Two entries only: the command with the id of kDemoMode was refused without calling the
    // listener.
    EXPECT_EQ(listener.data, (std::vector<std::intptr_t>{11, 22}));

    CComboBoxControl plain(dialog.GetDlgItemAs<QComboBox>(kDemoHistory), nullptr);
    EXPECT_TRUE(plain.OnCommand(kDemoHistory, CBN_SELCHANGE)) << "a selection change counts as handled";
    EXPECT_FALSE(plain.OnCommand(kDemoHistory, CBN_EDITCHANGE)) << "an edit change needs a listener";
    // The listener can be attached after construction, and the same command that was refused above
    // is then handled.
    plain.listener = &listener;
    plain.SetText("typed");
    EXPECT_TRUE(plain.OnCommand(kDemoHistory, CBN_EDITCHANGE));
    // One entry shows that OnCommand reported the text and that SetText did not report it a second
    // time.
    EXPECT_EQ(listener.texts, std::vector<std::string>{"typed"});
}

TEST_F(DialogTemplateTest, FilesDroppedOnAControlReachTheDialog)
{
    // Drops are enabled on the dialog alone. The events below go to a child control and must still
    // end up at the dialog.
    ASSERT_TRUE(dialog.EnableDropFiles(true));
    QWidget* edit = dialog.GetDlgItem(kDemoName);
    // The events keep only a pointer to this data, so it has to outlive them.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile("/tmp/a.txt"), QUrl::fromLocalFile("/tmp/b.txt")});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    // In a real drag Qt delivers the drop only after an accepted enter, so acceptance matters as
    // much as the drop itself.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &drop);
    ASSERT_EQ(dialog.drops.size(), 1u);
    // One drop arrives as one entry that holds its files as plain local paths, in the order of the
    // URLs.
    EXPECT_EQ(dialog.drops[0], (std::vector<std::string>{"/tmp/a.txt", "/tmp/b.txt"}));
    EXPECT_EQ(dialog.GetDlgItemText(kDemoName), "report.txt") << "the edit does not take the drop as text";

    // Over a page that takes no files, the window that holds it gets them.
    RecordingDialog page;
    // The page becomes a child of the tab control and does not enable drops itself.
    ASSERT_NE(page.CreateModelessIndirect(dialog.GetDlgItem(kDemoTabs), kPageTemplate, 0), nullptr);
    // Qt hands a drag to the nearest widget that accepts drops, here the window around the page.
    QWidget* viewport = page.GetDlgItemAs<ReportTableView>(kDemoList)->viewport();
    QDragEnterEvent pageEnter(QPoint(3, 4), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &pageEnter);
    EXPECT_TRUE(pageEnter.isAccepted());
    QDropEvent pageDrop(QPointF(3, 4), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &pageDrop);
    EXPECT_TRUE(page.drops.empty());
    // The count runs on from the drop on the edit: the first entry came from there, the second
    // from the page.
    ASSERT_EQ(dialog.drops.size(), 2u);
    EXPECT_EQ(dialog.drops[1].size(), 2u);

    // Text drags stay with the controls.
    QMimeData text;
    text.setText("plain");
    QDragEnterEvent textEnter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    textEnter.ignore();
    QApplication::sendEvent(edit, &textEnter);
    // Still two entries, so the text drag was not taken for files.
    EXPECT_EQ(dialog.drops.size(), 2u);
    // The page's window lies inside the dialog, and page is a local that ends before TearDown
    // runs, so it is closed first.
    page.Close(0);
}

TEST_F(DialogTemplateTest, EscapeClosesThroughTheCancelCommand)
{
    QApplication::setActiveWindow(window);
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(dialog.IsRunning());
    EXPECT_EQ(dialog.GetWindow(), nullptr);
    // Checked with ASSERT because back() on an empty vector is undefined.
    ASSERT_FALSE(dialog.commands.empty());
    // Escape arrives as a press of Cancel, so code that handles IDCANCEL covers the key as well.
    EXPECT_EQ(dialog.commands.back(), std::make_pair(IDCANCEL, BN_CLICKED));
}

TEST_F(DialogTemplateTest, MoveControlGroupStopsAtTheNextGroup)
{
    QWidget* a = dialog.GetDlgItem(kDemoRadioA);
    QWidget* b = dialog.GetDlgItem(kDemoRadioB);
    QWidget* c = dialog.GetDlgItem(kDemoRadioC);
    // Positions are copied before the move, since the group is expected to shift by the offset of
    // its first control. If A goes from (20, 50) to (10, 20), the offset is (-10, -30), and B at
    // (20, 64) must end at (10, 34).
    const QPoint bBefore = b->pos();
    const QPoint cBefore = c->pos();
    const QPoint offset = QPoint(10, 20) - a->pos();
    EXPECT_TRUE(dialog.MoveControlGroup(QPoint(10, 20), a));
    EXPECT_EQ(a->pos(), QPoint(10, 20));
    EXPECT_EQ(b->pos(), bBefore + offset);
    EXPECT_EQ(c->pos(), cBefore);
    // A null first control is refused with false.
    EXPECT_FALSE(dialog.MoveControlGroup(QPoint(0, 0), nullptr));
}

// Rows of a form as pages lay them out: a label names the controls after it on its row; a control with no label
// takes the name of the innermost group box around it.
constexpr ControlTemplate kLabelledControls[] = {
    {ControlKind::GroupBox, kStaticId, "&Outer:", 0, 0, 300, 120},
    {ControlKind::GroupBox, kStaticId, "Inner", 150, 70, 140, 40},
    {ControlKind::Label, kStaticId, "Key", 6, 12, 30, 8},
    {ControlKind::ComboBox, 1, nullptr, 40, 10, 60, 12, style::TabStop},
    {ControlKind::Edit, 2, nullptr, 104, 10, 150, 12, style::TabStop},
    {ControlKind::PushButton, 3, "...", 258, 9, 20, 14, style::TabStop},
    {ControlKind::Edit, 4, nullptr, 40, 26, 150, 12, style::TabStop},
    {ControlKind::Label, kStaticId, "&Value  :", 6, 42, 60, 8},
    {ControlKind::Edit, 5, nullptr, 6, 52, 150, 12, style::TabStop},
    {ControlKind::ComboBoxEdit, 6, nullptr, 6, 70, 100, 12, style::TabStop},
    {ControlKind::MultiLineEdit, 7, nullptr, 156, 80, 120, 24, style::TabStop | style::ReadOnly},
    {ControlKind::Label, kStaticId, "Given", 6, 88, 30, 8},
    {ControlKind::Edit, 8, nullptr, 40, 86, 100, 12, style::TabStop},
    {ControlKind::Edit, 9, nullptr, 310, 10, 40, 12, style::TabStop},
    {ControlKind::ComboBox, 10, nullptr, 200, 40, 60, 12, style::TabStop},
};
// Geometry decides several cases. Edit 9 starts at x = 310, right of the outer box that ends at
// 300. Control 7 spans 156 to 276 across and 80 to 104 down, inside the inner box. Control 10 at y
// = 40 lies above the inner box, so only the outer one holds it.
constexpr DialogTemplate kLabelledTemplate{"Labelled", 360, 130, dialogstyle::SystemMenu, kLabelledControls};

TEST(DialogLabels, NameTheControlsAfterThemForScreenReaders)
{
    RecordingDialog dialog;
    // A name the page gives in its init stays.
    dialog.onInit = [&] {
        // Runs inside the dialog's init, when the controls already exist but Create has not
        // returned. The name must survive the automatic naming, although the label "Given" stands
        // before this edit.
        dialog.GetDlgItem(8)->setAccessibleName("Own name");
        dialog.GetDlgItemAs<QComboBox>(10)->addItems({"First item", "Second item"});
        return true;
    };
    ASSERT_NE(dialog.CreateModelessIndirect(nullptr, kLabelledTemplate, 0), nullptr);
    // Reads the name through the accessibility interface, as a screen reader does, so names that
    // Qt derives from a buddy or a current item count too.
    const auto name = [&](int id) {
        QWidget* control = dialog.GetDlgItem(id);
        if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit())
            control = combo->lineEdit(); // what takes the typing and the focus
        return QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name).toStdString();
    };
    // Collects the texts of the widgets that the control reports as its labels. An empty list
    // means that it reports none.
    const auto labels = [&](int id) {
        std::vector<std::string> texts;
        for (const auto& relation :
             QAccessible::queryAccessibleInterface(dialog.GetDlgItem(id))->relations(QAccessible::Label))
            texts.push_back(relation.first->text(QAccessible::Name).toStdString());
        return texts;
    };
    using Labels = std::vector<std::string>;
    struct Case
    {
        int id;
        const char* name;
        Labels labels;
    };
    // The spoken name drops '&', the colon and the spaces before it, while the label relation
    // keeps the label's own text. "&Value  :" therefore yields the name "Value" and the label
    // "Value  :".
    const Case cases[] = {
        {1, "Key", {"Key"}},        // the label just before; its buddy
        {2, "Key", {}},             // on the label's row with only a combo box between
        {4, "Outer", {}},           // after a button: the group box, without '&' and ':'
        {5, "Value", {"Value  :"}}, // the label above it, just before it
        {6, "Outer", {}},           // on the next row: the label above the edit is not its own
        {7, "Inner", {}},           // the innermost group box
        {8, "Own name", {"Given"}},
        {9, "", {}}, // outside every group box, with no label: nothing to say
        // A drop-down list is named by its current item on Linux: the group box's title is its label.
        {10, "First item", {"Outer"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(name(c.id), c.name);
        EXPECT_EQ(labels(c.id), c.labels);
    }
    // This test does not use the fixture, so it closes its dialog itself.
    dialog.Close(0);
    Settle();
}

// The demonstration window as a user sees it, written next to the test for a reader to look at.
TEST(DemonstrationWindow, RendersToPng)
{
    RecordingDialog dialog;
    RecordingDialog page;
    ASSERT_NE(dialog.CreateModelessIndirect(nullptr, kDemoTemplate, 0), nullptr);
    auto* tabs = dialog.GetDlgItemAs<QTabWidget>(kDemoTabs);
    // The page is created with the tab control as parent and then handed to addTab, which places
    // it inside the tab.
    QWidget* pageWindow = page.CreateModelessIndirect(tabs, kPageTemplate, 0);
    ASSERT_NE(pageWindow, nullptr);
    tabs->addTab(pageWindow, "Hash");
    // The tab widget takes ownership of this empty page.
    tabs->addTab(new QWidget, "Cipher");

    CReportListView list(page.GetDlgItemAs<ReportTableView>(kDemoList), nullptr);
    list.SetCheckBoxes(true);
    list.InsertColumn(0, "Algorithm", 110);
    list.InsertColumn(1, "Value", 300);
    const char* rows[][2] = {{"MD5", "D41D8CD98F00B204E9800998ECF8427E"},
                             {"SHA-1", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
                             {"CRC32", "0x00000000"},
                             {"xxHash64", "0xEF46DB3751D8E999"}};
    for (auto& r : rows)
        list.InsertRow(nullptr, 2, {r[0], r[1]}, list.GetItemCount(), 0, 0);
    // Rows 0 and 2 are checked and row 1 is selected, so the picture shows both states apart from
    // each other.
    list.SetItemChecked(0, true);
    list.SetItemChecked(2, true);
    list.SetItemSelected(1, true);

    for (const char* t : {"Hash", "Cipher", "Base64"})
        dialog.GetDlgItemAs<QComboBox>(kDemoMode)->addItem(t);
    dialog.GetDlgItemAs<QComboBox>(kDemoHistory)->setEditText("/home/user/data");
    CComboBoxExControl icons(dialog.GetDlgItemAs<QComboBox>(kDemoIcons), nullptr);
    icons.AddItem("UTF-8", QApplication::style()->standardIcon(QStyle::SP_FileIcon), 1);
    dialog.GetDlgItemAs<QCheckBox>(kDemoRecurse)->setChecked(true);
    dialog.CheckDlgButton(kDemoRadioA, true);
    dialog.CheckDlgButton(kDemoRadioD, true);
    dialog.GetDlgItemAs<QProgressBar>(kDemoProgress)->setValue(60);
    // Lets pending layout and events run before the window is grabbed.
    Settle();

    const QImage image = dialog.GetWindow()->grab().toImage();
    // A grab is measured in device pixels: a window of 560 by 510 at a ratio of 2 gives an image
    // of 1120 by 1020.
    EXPECT_EQ(image.size(), dialog.GetWindow()->size() * dialog.GetWindow()->devicePixelRatio());
    const QString path = QDir::current().absoluteFilePath("demo-dialog.png");
    ASSERT_TRUE(image.save(path)) << path.toStdString();
    // The path depends on the working directory, so it is printed for whoever wants to open the
    // picture.
    std::printf("demonstration window: %s\n", path.toStdString().c_str());
    dialog.Close(0);
    Settle();
}

} // namespace
} // namespace tessarin::test
