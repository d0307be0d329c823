// SPDX-License-Identifier: GPL-3.0-or-later
// The read-only multi-line box: its text through the dialog layer, selection by mouse and keys, the caret, the
// clipboard and the PRIMARY selection, what a screen reader reads of it and is told, long lines and long words, bytes
// that are not UTF-8, and a large text held once.
#include "tests/support/AccessibilitySwitch.h"
#include "tests/ui/UiTestSupport.h"

#include "platform/ui/Clipboard.h"
#include "platform/ui/TextView.h"

#include <QAccessible>
#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessarin::test {
namespace {

/** An accessibility event sent for one object, as a screen reader's bridge reads it. */
struct SentEvent
{
    // Decides which of the fields below are filled. The others keep -1 or stay empty: a caret move
    // has no position, an insertion has no cursor.
    QAccessible::Event type{};
    int position = -1; // of a change
    QString removed;
    QString inserted;
    int cursor = -1; // of a caret or selection event
    int selectionStart = -1;
    int selectionEnd = -1;
};

/** Turns Qt's accessibility on and records the events sent for one object while it lives. */
class AccessibleEvents
{
public:
    // Qt takes a plain function as its update handler, with no room for an object pointer, so the
    // target and the list go through statics. They hold one recorder at a time: a second one alive
    // at once would take over the first one's events. The handler is installed before
    // accessibility is switched on, so the first event already finds it.
    explicit AccessibleEvents(QObject* object)
    {
        s_object = object;
        s_events = &m_events;
        m_previous = QAccessible::installUpdateHandler(&Record);
        tessarin::test::SetAccessibilityActive(true);
    }
    // Undoes the constructor's steps in reverse. s_object may keep its old value, because Record
    // looks at s_events first and returns when it is null.
    ~AccessibleEvents()
    {
        tessarin::test::SetAccessibilityActive(false);
        QAccessible::installUpdateHandler(m_previous);
        s_events = nullptr;
    }
    AccessibleEvents(const AccessibleEvents&) = delete;
    AccessibleEvents& operator=(const AccessibleEvents&) = delete;

    bool Active() const { return QAccessible::isActive(); }
    // Empties the list as it hands it over, so each call gives the events since the one before.
    // Tests also call it just to drop what came earlier.
    std::vector<SentEvent> Take() { return std::exchange(m_events, {}); }

private:
    // Copies the values out, since the event belongs to its sender and may be gone after the call.
    // Nothing is passed on to the previous handler while this one is installed.
    static void Record(QAccessibleEvent* event)
    {
        if (!s_events || event->object() != s_object)
            return;
        SentEvent sent;
        sent.type = event->type();
        switch (event->type()) {
        case QAccessible::TextInserted: {
            auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
            sent.position = e->changePosition();
            sent.inserted = e->textInserted();
            break;
        }
        case QAccessible::TextRemoved: {
            auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
            sent.position = e->changePosition();
            sent.removed = e->textRemoved();
            break;
        }
        case QAccessible::TextUpdated: {
            auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
            sent.position = e->changePosition();
            sent.removed = e->textRemoved();
            sent.inserted = e->textInserted();
            break;
        }
        case QAccessible::TextCaretMoved:
            sent.cursor = static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition();
            break;
        case QAccessible::TextSelectionChanged: {
            auto* e = static_cast<QAccessibleTextSelectionEvent*>(event);
            sent.cursor = e->cursorPosition();
            sent.selectionStart = e->selectionStart();
            sent.selectionEnd = e->selectionEnd();
            break;
        }
        // Other kinds, focus changes for instance, are dropped here, so a test can count the
        // recorded events and mean just text, caret and selection.
        default:
            return;
        }
        s_events->push_back(sent);
    }

    static inline QObject* s_object = nullptr;
    static inline std::vector<SentEvent>* s_events = nullptr;
    std::vector<SentEvent> m_events;
    QAccessible::UpdateHandler m_previous = nullptr;
};

/**
 * Qt's own reading of a text through an accessible interface (its default word and sentence answers, which run
 * QTextBoundaryFinder over the whole text): the truth the view's windows must agree with.
 */
class WholeText final : public QAccessibleTextInterface
{
public:
    // Takes the text already decoded, so its offsets are UTF-16 units like those of the view. The
    // lookups compared here draw on text() and characterCount(); the remaining overrides exist
    // because the base class declares them pure, and answer with nothing.
    explicit WholeText(QString text) : m_text(std::move(text)) {}
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        return m_text.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(m_text.size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        return {};
    }

private:
    QString m_text;
};

enum : int
{
    kResult = 3001,
    kWrapped = 3002,
    kEditable = 3003,
};

// Order and place matter here. The label stands right before the first box and gives it its
// accessible name, while the second box gets its name from the group box whose rectangle encloses
// it. ReadOnly is what makes a box a TextView; the third lacks it and becomes a QPlainTextEdit.
// The second has no AutoHScroll, so it wraps its lines.
inline constexpr ControlTemplate kViewControls[] = {
    {ControlKind::Label, kStaticId, "&Result:", 4, 0, 60, 4, style::None},
    {ControlKind::MultiLineEdit, kResult, "start", 4, 4, 200, 60,
     style::TabStop | style::ReadOnly | style::VScroll | style::AutoHScroll},
    {ControlKind::GroupBox, kStaticId, "Wrapped", 2, 65, 104, 45, style::None},
    {ControlKind::MultiLineEdit, kWrapped, nullptr, 4, 68, 100, 40, style::TabStop | style::ReadOnly | style::VScroll},
    {ControlKind::MultiLineEdit, kEditable, nullptr, 108, 68, 96, 40, style::TabStop | style::VScroll},
};
inline constexpr DialogTemplate kViewTemplate{"Views", 210, 112, dialogstyle::SystemMenu, kViewControls};

class TextViewInDialog : public ::testing::Test
{
protected:
    // A fatal assertion cannot be used in a constructor, so a failed creation is reported here and
    // the test goes on. The first test therefore checks m_view for null before it uses it.
    TextViewInDialog()
    {
        Dispatcher::Install();
        EXPECT_NE(m_dialog.CreateModelessIndirect(nullptr, kViewTemplate, 0), nullptr);
        m_view = m_dialog.GetDlgItemAs<TextView>(kResult);
    }
    ~TextViewInDialog() override { Settle(); }

    /** The viewport point at the left edge of character column of line (no scrolling, no wrapping). */
    QPoint At(const QString& lineText, int column, int line) const
    {
        // The view draws its text 4 pixels in from the left and the top. Two more pixels down put
        // the point inside the row instead of on its edge. The width is measured on decoded
        // characters, so column 5 of "gémma" lies after the last letter although the word takes
        // six bytes.
        const QFontMetrics metrics(m_view->font());
        return {4 + metrics.horizontalAdvance(lineText.left(column)), 4 + line * metrics.lineSpacing() + 2};
    }
    // Sent straight to the viewport, so the view has handled it when the call returns. buttons is
    // the state after the event: the left button while pressing and dragging, none for a release.
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = {})
    {
        QMouseEvent event(type, at, m_view->viewport()->mapToGlobal(at), Qt::LeftButton, buttons, modifiers);
        QApplication::sendEvent(m_view->viewport(), &event);
    }

    /** The left edges of the columns of the viewport's first row that are painted in the highlight colour. */
    std::vector<int> HighlightedColumns() const
    {
        const QImage image = m_view->viewport()->grab().toImage();
        // An unfocused view paints its selection in the palette's inactive colour, so the colour
        // to look for depends on the focus at the time of the grab.
        const QColor highlight =
            m_view->palette().color(m_view->hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight);
        std::vector<int> columns;
        // Halfway down the first row. Glyphs drawn over the highlight can leave gaps in the list,
        // so the first and last columns are the ones to rely on.
        const int y = 4 + QFontMetrics(m_view->font()).lineSpacing() / 2;
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == highlight)
                columns.push_back(x);
        return columns;
    }

    RecordingDialog m_dialog;
    TextView* m_view = nullptr;
};

TEST_F(TextViewInDialog, ReadOnlyBoxesAreViewsThatGiveBackTheTextAsSet)
{
    ASSERT_NE(m_view, nullptr);
    ASSERT_NE(m_dialog.GetDlgItemAs<TextView>(kWrapped), nullptr);
    EXPECT_EQ(m_dialog.GetDlgItemText(kResult), "start") << "the template's text";
    struct Case
    {
        const char* text;
        std::size_t lines;
    };
    // The line ends are mixed because the box must give back the bytes it was given, not a
    // normalized form. A line end that closes the text opens no further line, so the second case
    // counts 3. The third breaks after "\r\n" and after two single "\n", which makes 4 with one of
    // them empty. An empty text still counts as one line.
    const Case cases[] = {
        {"first\r\nsecond\r\nthird", 3},
        {"first\nsecond\nthird\n", 3},
        {"h\xC3\xA9llo \xE2\x82\xAC\r\n\xF0\x9F\x94\x91 key\n\n\xE4\xB8\xAD", 4},
        {"", 1},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the comparison below also fails when one change is announced
        // twice. Setting an empty text is announced as well.
        m_dialog.commands.clear();
        m_dialog.SetDlgItemText(kResult, c.text);
        EXPECT_EQ(m_dialog.GetDlgItemText(kResult), c.text);
        EXPECT_EQ(m_view->LineCount(), c.lines) << c.text;
        EXPECT_EQ(m_dialog.commands, (std::vector<std::pair<int, int>>{{kResult, EN_CHANGE}})) << c.text;
    }
    // An editable box stays a text edit.
    ASSERT_NE(m_dialog.GetDlgItemAs<QPlainTextEdit>(kEditable), nullptr);
    m_dialog.SetDlgItemText(kEditable, "typed\nby hand");
    EXPECT_EQ(m_dialog.GetDlgItemText(kEditable), "typed\nby hand");
}

TEST_F(TextViewInDialog, MouseSelectsCharactersAcrossLines)
{
    m_dialog.SetDlgItemText(kResult, "alpha beta\r\ng\xC3\xA9mma delta\r\nepsilon");
    m_view->show();
    const QString second = QString::fromUtf8("g\xC3\xA9mma delta");
    // A drag from "beta" into the second line.
    Mouse(QEvent::MouseButtonPress, At("alpha beta", 6, 0), Qt::LeftButton);
    // The point is found by character and the selection given back in bytes. Column 5 lies after
    // "gémma", so the two-byte letter has to come out whole.
    Mouse(QEvent::MouseMove, At(second, 5, 1), Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, At(second, 5, 1), Qt::NoButton);
    EXPECT_EQ(m_view->SelectedText(), "beta\r\ng\xC3\xA9mma");

    // A click, then a shift+click further on, keeps the first point.
    Mouse(QEvent::MouseButtonPress, At("alpha beta", 2, 0), Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, At("alpha beta", 2, 0), Qt::NoButton);
    EXPECT_FALSE(m_view->HasSelection());
    // The press alone extends the selection; no move or release follows. The anchor is column 2 of
    // the first line, left there by the plain click before it, which selected nothing.
    Mouse(QEvent::MouseButtonPress, At("epsilon", 3, 2), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(m_view->SelectedText(), "pha beta\r\ng\xC3\xA9mma delta\r\neps");

    // Below the last line is the end of the text.
    Mouse(QEvent::MouseButtonPress, At("", 0, 0), Qt::LeftButton);
    // x is 10, well left of where "epsilon" ends, and still the selection reaches the end of the
    // text: below the last row the horizontal position does not count.
    Mouse(QEvent::MouseMove, QPoint(10, m_view->viewport()->height() - 2), Qt::LeftButton);
    EXPECT_EQ(m_view->SelectedText(), m_dialog.GetDlgItemText(kResult));
}

TEST_F(TextViewInDialog, SelectAllAndCopyPutTheWholeTextOnTheClipboard)
{
    const std::string text = "one\r\ntw\xC3\xB6\nthree";
    m_dialog.SetDlgItemText(kResult, text);
    // A known text, so that a copy which should do nothing can be told from one that clears the
    // clipboard.
    QApplication::clipboard()->setText("before");
    m_view->setFocus();
    QTest::keyClick(m_view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "before") << "nothing selected, nothing copied";
    QTest::keyClick(m_view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_view, Qt::Key_C, Qt::ControlModifier);
    // Both kinds of line end must survive the clipboard as they were set.
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), text);

    // The context menu's Select All, then its Copy.
    m_view->ClearSelection();
    // Emptied so that the text checked at the end can have come from the menu alone, not from the
    // keys above.
    QApplication::clipboard()->clear();
    QStringList entries;
    for (const char* entry : {"Select All", "Copy"}) {
        // The menu runs its own event loop inside sendEvent, so the timer has to be set before the
        // event is sent; it then fires while the menu is open. The second round opens a new menu,
        // and its Copy works on the selection that Select All left behind in the first.
        QTimer::singleShot(0, [&, entry] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* action : menu->actions())
                if (action->text() == entry)
                    action->trigger();
            // Started afresh in each round, so the list ends up with the entries of one menu
            // instead of two.
            entries.clear();
            for (QAction* action : menu->actions())
                entries << action->text();
            // Triggering an action from code does not close the menu. Without this its event loop
            // would go on and sendEvent would not return.
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), m_view->viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(m_view->viewport(), &event);
    }
    EXPECT_EQ(entries, QStringList({"Copy", "Select All"}));
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), text);
}

TEST_F(TextViewInDialog, PageKeysMoveTheCaretWithTheViewAndLongLinesWrapOnlyWhenAsked)
{
    // 200 lines of 309 units, their end included.
    std::string text;
    // Counting from 100 keeps the number at three digits, so each line has 5 + 3 + 300 + 1 = 309
    // units and the start of line n is 309 x n.
    for (int i = 0; i < 200; ++i)
        text += "line " + std::to_string(100 + i) + std::string(300, 'x') + "\n";
    m_dialog.SetDlgItemText(kResult, text);
    m_view->show();
    m_view->setFocus();
    QAccessibleTextInterface* caret = QAccessible::queryAccessibleInterface(m_view)->textInterface();
    QScrollBar* v = m_view->verticalScrollBar();
    QScrollBar* h = m_view->horizontalScrollBar();
    ASSERT_GT(v->maximum(), 0);
    ASSERT_GT(h->maximum(), 0) << "unwrapped lines scroll sideways";
    // Counted in rows, so it gives the expected caret line and the expected first row alike.
    const int page = v->pageStep();
    struct Step
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int cursor;
        int top;   // the first row shown
        bool left; // scrolled fully to the left
    };
    // Each step starts where the one before ended. Down puts the caret on the second row; Page
    // Down moves caret and view by the same number of rows, so it stays on the second row shown.
    // The closing line end opens no row of its own, so Ctrl+End draws its caret at the right end
    // of the last line and the view is scrolled sideways. Plain End stops at 308, before the line
    // end.
    const Step steps[] = {
        {Qt::Key_Down, {}, 309, 0, true},
        {Qt::Key_PageDown, {}, 309 * (1 + page), page, true}, // the caret keeps its place on the screen
        {Qt::Key_PageUp, {}, 309, 0, true},
        {Qt::Key_End, Qt::ControlModifier, 200 * 309, v->maximum(), false}, // after the last line's end
        {Qt::Key_Home, Qt::ControlModifier, 0, 0, true},
        {Qt::Key_End, {}, 308, 0, false},
        {Qt::Key_Home, {}, 0, 0, true},
    };
    for (const Step& step : steps) {
        QTest::keyClick(m_view, step.key, step.modifiers);
        EXPECT_EQ(caret->cursorPosition(), step.cursor) << step.key;
        EXPECT_EQ(v->value(), step.top) << step.key;
        EXPECT_EQ(h->value() == 0, step.left) << step.key;
        // characterRect answers in screen coordinates, so the viewport is mapped to the screen
        // before the two are compared.
        const QRect shown(m_view->viewport()->mapToGlobal(QPoint(0, 0)), m_view->viewport()->size());
        EXPECT_TRUE(shown.contains(caret->characterRect(step.cursor).topLeft())) << step.key;
    }

    // The box without AutoHScroll cuts one long line into rows.
    auto* wrapped = m_dialog.GetDlgItemAs<TextView>(kWrapped);
    m_dialog.SetDlgItemText(kWrapped, std::string(400, 'w'));
    EXPECT_EQ(wrapped->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(wrapped->verticalScrollBar()->maximum(), 0);
}

TEST_F(TextViewInDialog, ALargeTextIsHeldOnceWithFourBytesPerLine)
{
    // 22 MB in lines of 72 characters, as the Base64 page shows 16 MiB.
    std::string text;
    const std::string line = std::string(72, 'Q') + "\n";
    // Room for one line beyond the limit, because the loop may run over it by less than that. The
    // text then stays in one buffer while it grows.
    text.reserve(22'000'000 + line.size());
    while (text.size() < 22'000'000)
        text += line;
    // Size, line count and buffer address are taken now, since the string is moved away below and
    // must not be read after that.
    const std::size_t size = text.size();
    const std::size_t lines = size / line.size();
    const char* const buffer = text.data();

    m_dialog.SetDlgItemText(kResult, std::move(text));
    // Moving a long string hands over its buffer, so an equal address shows that the text went
    // through the dialog layer without being copied.
    EXPECT_EQ(m_view->Text().data(), buffer) << "the text itself, not a copy";
    EXPECT_EQ(m_view->LineCount(), lines);
    // 301,370 lines of 73 bytes make 22,000,010 bytes. The line index may add four bytes a line,
    // about 1.2 MB, and one line's length covers the spare room reserved above.
    EXPECT_LE(m_view->HeldBytes(), size + line.size() + 4 * lines);
    const std::string back = m_dialog.GetDlgItemText(kResult);
    EXPECT_EQ(back.size(), size);
    m_view->show();
    QTest::keyClick(m_view, Qt::Key_A, Qt::ControlModifier);
    // Painted at once instead of at the next event loop turn, so drawing a fully selected large
    // text is part of the test.
    m_view->viewport()->repaint();
    EXPECT_EQ(m_view->SelectedText().size(), size);
}

TEST_F(TextViewInDialog, ScreenReadersReadTheTextItsNameAndTheMouseSelection)
{
    m_dialog.SetDlgItemText(kResult, "h\xC3\xA9llo w\xC3\xB6rld \xF0\x9F\x94\x91\r\nsecond line\n\xE2\x82");
    m_view->show();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(m_view);
    ASSERT_NE(iface, nullptr);
    QAccessibleTextInterface* text = iface->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::EditableText);
    EXPECT_TRUE(iface->state().readOnly);
    EXPECT_EQ(iface->text(QAccessible::Name), "Result") << "the label before it, without its colon";
    EXPECT_EQ(QAccessible::queryAccessibleInterface(m_dialog.GetDlgItemAs<TextView>(kWrapped))->text(QAccessible::Name),
              "Wrapped")
        << "the group box around it";

    // The text as drawn, in UTF-16 units: the key is two, the cut-off sequence one U+FFFD.
    const QString whole = QString::fromUtf16(u"h\u00E9llo w\u00F6rld \U0001F511\r\nsecond line\n\uFFFD");
    // The first line has 16 units: five letters, a space, five letters, a space, two for the key
    // and two for its line end. "second line\n" adds 12, and the replacement character makes 29.
    ASSERT_EQ(text->characterCount(), 29);
    EXPECT_EQ(text->text(0, 29), whole);
    struct Case
    {
        int offset;
        QAccessible::TextBoundaryType type;
        int start, end;
    };
    // Offsets and ends are UTF-16 units. A word stops before the space that follows it, while a
    // line or a paragraph takes its line end along: 16 to 28 includes the "\n", 0 to 16 the
    // "\r\n". At 12 the character is the key, so its range is two units wide.
    const Case cases[] = {
        {7, QAccessible::CharBoundary, 7, 8},         {12, QAccessible::CharBoundary, 12, 14},
        {7, QAccessible::WordBoundary, 6, 11},        {20, QAccessible::WordBoundary, 16, 22},
        {20, QAccessible::LineBoundary, 16, 28},      {3, QAccessible::ParagraphBoundary, 0, 16},
        {28, QAccessible::ParagraphBoundary, 28, 29}, {5, QAccessible::NoBoundary, 0, 29},
    };
    for (const Case& c : cases) {
        int start = -1, end = -1;
        EXPECT_EQ(text->textAtOffset(c.offset, c.type, &start, &end), whole.mid(c.start, c.end - c.start))
            << c.offset << " " << c.type;
        EXPECT_EQ(std::pair(start, end), std::pair(c.start, c.end)) << c.offset << " " << c.type;
    }
    int start = -1, end = -1;
    EXPECT_EQ(text->textBeforeOffset(20, QAccessible::LineBoundary, &start, &end), whole.left(16));
    // The line before or after means the neighbour of the line that holds the offset, in full and
    // with its line end, not the rest of the same line.
    EXPECT_EQ(text->textAfterOffset(3, QAccessible::LineBoundary, &start, &end), "second line\n");

    // A drag over "wörld".
    const QString first = whole.left(14);
    Mouse(QEvent::MouseButtonPress, At(first, 6, 0), Qt::LeftButton);
    Mouse(QEvent::MouseMove, At(first, 11, 0), Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, At(first, 11, 0), Qt::NoButton);
    ASSERT_EQ(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(6, 11));
    EXPECT_EQ(text->text(start, end), QString::fromUtf16(u"w\u00F6rld"));
    EXPECT_EQ(text->cursorPosition(), 11);
    // Selecting through the interface selects in the view; a new text is read anew.
    text->setSelection(0, 16, 22);
    EXPECT_EQ(m_view->SelectedText(), "second");
    // A new text drops the old selection. Offsets 16 to 22 would lie beyond the three characters
    // that are left.
    m_dialog.SetDlgItemText(kResult, "new");
    EXPECT_EQ(text->text(0, text->characterCount()), "new");
    EXPECT_EQ(text->selectionCount(), 0);
}

TEST_F(TextViewInDialog, MouseSelectionsGoToThePrimarySelectionAndClicksTakeAWordOrALine)
{
    m_dialog.SetDlgItemText(kResult, "alpha w\xC3\xB6rld gamma\r\nsecond line");
    m_view->show();
    QApplication::clipboard()->setText("before");
    // From here on Last() gives the text the view last offered to the PRIMARY selection. It is
    // switched off again at the end of the test, as the switch is not tied to this fixture.
    PrimarySelectionSeam::Record(true);
    const QString first = QString::fromUtf16(u"alpha w\u00F6rld gamma");
    QWidget* viewport = m_view->viewport();

    QTest::mousePress(viewport, Qt::LeftButton, {}, At(first, 2, 0));
    QTest::mouseMove(viewport, At(first, 8, 0));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, At(first, 8, 0));
    EXPECT_EQ(m_view->SelectedText(), "pha w\xC3\xB6");
    EXPECT_EQ(PrimarySelectionSeam::Last(), QString::fromUtf16(u"pha w\u00F6"));

    // Column 8 lies within the word, and the double click widens the selection to both of its
    // ends, replacing the one dragged before.
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, At(first, 8, 0));
    EXPECT_EQ(m_view->SelectedText(), "w\xC3\xB6rld");
    EXPECT_EQ(PrimarySelectionSeam::Last(), QString::fromUtf16(u"w\u00F6rld"));

    // It follows the double click at the same point, which makes it the third click of one series.
    // The line is taken with its line end.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, At(first, 8, 0));
    EXPECT_EQ(m_view->SelectedText(), "alpha w\xC3\xB6rld gamma\r\n") << "a third click takes the line";
    EXPECT_EQ(PrimarySelectionSeam::Last(), QString::fromUtf16(u"alpha w\u00F6rld gamma\r\n"));
    EXPECT_EQ(QApplication::clipboard()->text(), "before") << "the clipboard waits for Copy";
    PrimarySelectionSeam::Record(false);
}

TEST_F(TextViewInDialog, EveryCharacterOfALongLineIsDrawnAndReachable)
{
    // 20,000 characters: more than one unwrapped row holds.
    const std::string line = std::string(19997, 'a') + "XYZ";
    for (const int id : {kResult, kWrapped}) {
        auto* view = m_dialog.GetDlgItemAs<TextView>(id);
        m_dialog.SetDlgItemText(id, line + "\nlast");
        view->show();
        QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(view)->textInterface();
        ASSERT_NE(text, nullptr);
        // 19,997 + 3 for the long line, then 5 for the line end and "last".
        ASSERT_EQ(text->characterCount(), 20005);
        // Brings the last three letters into view. They differ from the long run before them, so a
        // selection shifted by one place would not read "XYZ".
        text->scrollToSubstring(19997, 20000);
        view->viewport()->repaint();
        const QRect shown(view->viewport()->mapToGlobal(QPoint(0, 0)), view->viewport()->size());
        const QImage image = view->viewport()->grab().toImage();
        for (int i = 19997; i < 20000; ++i) {
            const QRect rect = text->characterRect(i);
            // Fatal, because the loop below reads the pixels of this rectangle from the image and
            // they have to lie inside it.
            ASSERT_TRUE(shown.contains(rect)) << id << " character " << i;
            // Back from screen to viewport coordinates, which are those of the grabbed image.
            const QRect local(view->viewport()->mapFromGlobal(rect.topLeft()), rect.size());
            bool ink = false;
            // One pixel that is not the background colour is enough. The check asks whether
            // something is drawn in the character's place, not what it looks like.
            for (int x = local.left(); x <= local.right(); ++x)
                for (int y = local.top(); y <= local.bottom(); ++y)
                    ink = ink || image.pixelColor(x, y) != view->palette().color(QPalette::Base);
            EXPECT_TRUE(ink) << id << " character " << i << " is drawn";
            // Turns the answer round: the middle of the rectangle given for a character must lead
            // back to the same character.
            EXPECT_EQ(text->offsetAtPoint(rect.center()), i);
        }
        // The mouse selects them where they are drawn.
        const QPoint from = view->viewport()->mapFromGlobal(text->characterRect(19997).topLeft()) + QPoint(1, 2);
        // The right edge of a QRect is its last pixel, so one more lands just behind the "Z". The
        // press above likewise falls just inside the left edge of the "X".
        const QPoint to = view->viewport()->mapFromGlobal(text->characterRect(19999).topRight()) + QPoint(1, 2);
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(view->viewport(), to);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
        EXPECT_EQ(view->SelectedText(), "XYZ") << id;
    }
}

TEST_F(TextViewInDialog, BytesThatAreNotUtf8AreSelectedAsDrawn)
{
    struct Case
    {
        std::string bytes;     // before "ABCDEFGHIJ"
        const char16_t* shown; // what they decode to (python3: bytes.decode('utf-8', 'replace'))
    };
    // Bytes and drawn characters do not run in step. The eight stray continuation bytes give eight
    // replacement characters, but in the second case six bytes give three, one for each cut-off
    // sequence. A view that took one replacement for one byte would select beside the letters that
    // follow.
    const Case cases[] = {
        {std::string(8, '\x80'), u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xE2\x82\xF0\x9F\x94\xC3", u"\uFFFD\uFFFD\uFFFD"},
        {"\xC3\xA9\xFF\xED\xA0\x80", u"\u00E9\uFFFD\uFFFD\uFFFD\uFFFD"}, // é, 0xFF, an encoded surrogate
    };
    m_view->show();
    m_view->setFocus();
    for (const Case& c : cases) {
        m_dialog.SetDlgItemText(kResult, c.bytes + "ABCDEFGHIJ");
        const QString shown = QString::fromUtf16(c.shown) + "ABCDEFGHIJ";
        // The column where "A" is drawn: 8, 3 and 5 for the three cases.
        const int a = int(shown.size()) - 10;
        Mouse(QEvent::MouseButtonPress, At(shown, a, 0), Qt::LeftButton);
        Mouse(QEvent::MouseMove, At(shown, a + 10, 0), Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, At(shown, a + 10, 0), Qt::NoButton);
        EXPECT_EQ(m_view->SelectedText(), "ABCDEFGHIJ") << a;
        QTest::keyClick(m_view, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), "ABCDEFGHIJ") << a;
        const std::vector<int> columns = HighlightedColumns();
        ASSERT_FALSE(columns.empty());
        // Checks the painted highlight apart from the selected text, since one could be right with
        // the other shifted. A pixel either way is allowed for rounding. The last column lies one
        // before the edge after "J", because that edge is no longer part of the selection.
        EXPECT_NEAR(columns.front(), At(shown, a, 0).x(), 1) << a << ": the highlight starts at A";
        EXPECT_NEAR(columns.back(), At(shown, a + 10, 0).x() - 1, 1) << a << ": and ends after J";
        QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(m_view)->textInterface();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(0, text->characterCount()), shown);
    }
}

TEST_F(TextViewInDialog, ScreenReadersAreToldEachChangeOfTheTextWhole)
{
    // A result of 300,070 characters with a character beyond the BMP on each line, as one page shows it.
    const std::string line = "0123456789abcdef \xE2\x82\xAC \xF0\x9F\x94\x91\r\n";
    std::string large;
    while (large.size() < 300'000)
        large += line;
    // The loop overshoots, so one whole line is taken off again. That leaves 11,111 lines of 27
    // bytes and no character cut in two.
    large.resize(large.size() - line.size());
    // The filler is counted in UTF-16 units, not bytes: a line has 23 units, so 255,553 are there
    // and 44,517 letters are added to reach 300,070.
    large += std::string(std::size_t(300'070 - QString::fromUtf8(large).size()), 'x');
    // One unit more than an event's share, a surrogate pair across the share's end.
    const std::string straddling = std::string(65'535, 'a') + "\xF0\x9F\x94\x91" + "b";
    // The order covers the transitions: large to short, to empty, empty to empty with nothing to
    // report, then text put into an empty box and taken out again.
    const std::string texts[] = {large, "short", "", "", straddling, "x"};

    m_view->show();
    AccessibleEvents events(m_view);
    ASSERT_TRUE(events.Active());
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(m_view)->textInterface();
    // A client that keeps a copy of the text (as braille display drivers do) follows the events.
    QString copy = text->text(0, text->characterCount());
    for (const std::string& next : texts) {
        const QString expected = QString::fromUtf8(next); // Qt's own decoding: the true lengths
        const QString before = copy;
        // Drops what is still recorded, so the sums below belong to one change of text.
        events.Take();
        m_dialog.SetDlgItemText(kResult, next);
        qsizetype removed = 0, inserted = 0;
        for (const SentEvent& e : events.Take()) {
            // Caret and selection events come with a new text as well, but they carry nothing to
            // apply to the copy.
            if (e.type != QAccessible::TextInserted && e.type != QAccessible::TextRemoved &&
                e.type != QAccessible::TextUpdated)
                continue;
            ASSERT_GE(e.position, 0);
            // A position refers to the text as the earlier events have left it, so it is checked
            // against the copy in its present state. Fatal, because an edit out of range would
            // make the checks after it meaningless.
            ASSERT_LE(e.position + e.removed.size(), copy.size());
            // No event carries more than a share of the text, whatever its size.
            EXPECT_LE(e.removed.size(), 65'537);
            EXPECT_LE(e.inserted.size(), 65'537);
            // Removal comes before insertion at the same position, as an update replaces one piece
            // with another. An event that only removes or only inserts leaves the other string
            // empty, and that call does nothing.
            copy.remove(e.position, e.removed.size());
            copy.insert(e.position, e.inserted);
            removed += e.removed.size();
            inserted += e.inserted.size();
        }
        // The sums show that the old text goes entirely and the new one comes entirely: no unit is
        // reported twice, and none is left out.
        EXPECT_EQ(removed, before.size()) << next.size();
        EXPECT_EQ(inserted, expected.size()) << next.size();
        // Compared with == inside EXPECT_TRUE, so a failure prints two lengths and not two texts
        // of 300,000 characters.
        EXPECT_TRUE(copy == expected) << "the copy has " << copy.size() << " units, the text " << expected.size();
        EXPECT_EQ(text->characterCount(), expected.size());
    }
}

TEST_F(TextViewInDialog, AWordIsWholeAtEachOfItsOffsetsHoweverLongAndTheNextWordIsPastIt)
{
    std::string hex;
    while (hex.size() < 100'000)
        hex += "0123456789abcdef";
    hex.resize(100'000);
    // The gaps between words count as words of their own here. From offset 0 of the hex text the
    // next one is the single space at 100,000, and "next" follows when asked from that space.
    struct Around
    {
        int offset;
        int afterStart, afterEnd;   // the word after it, -1 for none
        int beforeStart, beforeEnd; // the word before it
    };
    struct Case
    {
        std::string text; // one line
        std::vector<int> offsets;
        std::vector<Around> around;
    };
    // The chosen offsets lie at the start, at the end and on both sides of places such as 1024 and
    // 4096, where a view that reads its text in windows could cut a word.
    const Case cases[] = {
        // A hex result without a space: one word, whichever offset is asked.
        {hex + " next",
         {0, 1, 1023, 1024, 1025, 4095, 4096, 5120, 8192, 50'000, 99'999, 100'000, 100'001, 100'004},
         {{0, 100'000, 100'001, -1, -1},
          {1024, 100'000, 100'001, -1, -1},
          {99'999, 100'000, 100'001, -1, -1},
          {100'000, 100'001, 100'005, 0, 100'000},
          {100'003, -1, -1, 100'000, 100'001}}},
        // Base64's marks end its words; marks, padding and spaces in a row are one gap.
        {std::string(60'000, 'A') + "+/" + std::string(40'000, 'b') + "== z",
         {0, 4096, 59'999, 60'000, 60'001, 60'002, 70'000, 100'001, 100'002, 100'003, 100'004, 100'005},
         {{30'000, 60'000, 60'002, -1, -1},
          {60'001, 60'002, 100'002, 0, 60'000},
          {80'000, 100'002, 100'005, 60'000, 60'002}}},
        // Letters beyond ASCII are found on the windows, not passed over on the bytes.
        {[] {
             // Each letter takes two bytes but one unit, so the offsets of this case count to
             // 30,000 while the text has 60,000 bytes before its space.
             std::string s;
             for (int i = 0; i < 30'000; ++i)
                 s += "\xC3\xA9";
             return s + " z";
         }(),
         {0, 1000, 1024, 1100, 29'999, 30'000, 30'001},
         {{15'000, 30'000, 30'001, -1, -1}, {30'001, -1, -1, 30'000, 30'001}}},
        {"QUJD+/ef== 3.14 can't x,,y  end.", {}, {{5, 6, 8, 0, 4}, {12, 15, 16, 8, 11}}},
    };
    for (const Case& c : cases) {
        m_dialog.SetDlgItemText(kResult, c.text);
        QAccessibleTextInterface* view = QAccessible::queryAccessibleInterface(m_view)->textInterface();
        const WholeText whole(QString::fromUtf8(c.text));
        std::vector<int> offsets = c.offsets;
        // An empty list stands for each offset of the text, which suits the short last case. The
        // long ones name theirs, as Qt's own answer goes through the whole text on each call.
        if (offsets.empty())
            for (int i = 0; i < whole.characterCount(); ++i)
                offsets.push_back(i);
        for (const int offset : offsets) {
            int start = -1, end = -1, wholeStart = -1, wholeEnd = -1;
            const QString word = view->textAtOffset(offset, QAccessible::WordBoundary, &start, &end);
            whole.textAtOffset(offset, QAccessible::WordBoundary, &wholeStart, &wholeEnd);
            EXPECT_EQ(std::pair(start, end), std::pair(wholeStart, wholeEnd))
                << c.text.substr(0, 12) << " at " << offset;
            // The returned text has to be as long as the range says, so a right range with a
            // shortened word does not pass.
            EXPECT_EQ(word.size(), end - start);
        }
        // These ranges are written out by hand. In the last case, offset 5 lies in "+/" at 4 to 6,
        // so "ef" at 6 to 8 comes after it and "QUJD" at 0 to 4 before.
        for (const Around& a : c.around) {
            int start = -1, end = -1;
            view->textAfterOffset(a.offset, QAccessible::WordBoundary, &start, &end);
            EXPECT_EQ(std::pair(start, end), std::pair(a.afterStart, a.afterEnd)) << "after " << a.offset;
            view->textBeforeOffset(a.offset, QAccessible::WordBoundary, &start, &end);
            EXPECT_EQ(std::pair(start, end), std::pair(a.beforeStart, a.beforeEnd)) << "before " << a.offset;
        }
    }

    // The toolkit's own read-only box takes the hex result for one word too.
    QPlainTextEdit edit;
    edit.setReadOnly(true);
    edit.setPlainText(QString::fromLatin1(hex));
    QAccessibleTextInterface* own = QAccessible::queryAccessibleInterface(&edit)->textInterface();
    ASSERT_NE(own, nullptr);
    m_dialog.SetDlgItemText(kResult, hex);
    QAccessibleTextInterface* view = QAccessible::queryAccessibleInterface(m_view)->textInterface();
    for (const int offset : {0, 1024, 4096, 99'999}) {
        int start = -1, end = -1, ownStart = -1, ownEnd = -1;
        view->textAtOffset(offset, QAccessible::WordBoundary, &start, &end);
        own->textAtOffset(offset, QAccessible::WordBoundary, &ownStart, &ownEnd);
        // Checks the yardstick first: the view is then compared with a box known to take all
        // 100,000 characters for one word.
        EXPECT_EQ(std::pair(ownStart, ownEnd), std::pair(0, 100'000));
        EXPECT_EQ(std::pair(start, end), std::pair(ownStart, ownEnd)) << offset;
    }
}

TEST_F(TextViewInDialog, KeysMoveACaretThatScreenReadersFollowToTheEndOfALongLine)
{
    // An 18,000-character line between short ones.
    const std::string longLine = std::string(17'997, 'a') + "XYZ";
    const std::string text = "alpha beta\r\ngamma\n" + longLine + "\nlast";
    // "alpha beta" and its two-unit line end take 12 units, "gamma" and its line end 6 more, so
    // the long line starts at 18.
    constexpr int kLong = 18;             // where the long line starts
    constexpr int kLongEnd = 18 + 18'000; // and ends
    struct Step
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int times;
        int cursor;
        int selectionStart, selectionEnd; // -1: nothing selected
    };
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier;
    // The steps build on each other, from the click at offset 3. Down from column 10 finds just
    // five letters in "gamma" and stops at 17. Shift keeps the anchor: after three times Left and
    // then Home it is still at the end of the long line, and Right without shift ends the
    // selection there. Ctrl+Right from 6 stops at the line's end, 10, before it goes on to 12,
    // which is why that step has two presses.
    const Step steps[] = {
        {Qt::Key_Right, {}, 1, 4, -1, -1},
        {Qt::Key_End, {}, 1, 10, -1, -1},
        {Qt::Key_Right, {}, 1, 12, -1, -1}, // past "\r\n" at once
        {Qt::Key_Left, {}, 1, 10, -1, -1},
        {Qt::Key_Down, {}, 1, 17, -1, -1}, // the column kept, within the shorter line
        {Qt::Key_Home, {}, 1, 12, -1, -1},
        {Qt::Key_Down, {}, 1, kLong, -1, -1},
        {Qt::Key_End, {}, 1, kLongEnd, -1, -1},
        {Qt::Key_Left, shift, 3, kLongEnd - 3, kLongEnd - 3, kLongEnd},
        {Qt::Key_Home, shift, 1, kLong, kLong, kLongEnd},
        {Qt::Key_Right, {}, 1, kLongEnd, -1, -1}, // an arrow ends a selection at its side
        {Qt::Key_End, ctrl, 1, kLongEnd + 5, -1, -1},
        {Qt::Key_Home, ctrl, 1, 0, -1, -1},
        {Qt::Key_Up, {}, 1, 0, -1, -1}, // nowhere to go
        {Qt::Key_Right, ctrl, 1, 6, -1, -1},
        {Qt::Key_Right, ctrl, 2, 12, -1, -1},
        {Qt::Key_Left, ctrl, 2, 6, -1, -1},
        {Qt::Key_Right, shift | ctrl, 1, 10, 6, 10},
        {Qt::Key_End, shift | ctrl, 1, kLongEnd + 5, 6, kLongEnd + 5},
    };
    QApplication::setActiveWindow(m_dialog.GetWindow());
    for (const int id : {kResult, kWrapped}) {
        auto* view = m_dialog.GetDlgItemAs<TextView>(id);
        m_dialog.SetDlgItemText(id, text);
        view->show();
        view->setFocus();
        // A widget gets the focus once its window is active, and that may take some turns of the
        // event loop. The keys are sent after it has arrived.
        ASSERT_TRUE(PumpUntil([&] { return view->hasFocus(); }));
        QAccessibleTextInterface* caret = QAccessible::queryAccessibleInterface(view)->textInterface();
        // Lives for one round of the loop, so the recorder for the first box is gone before the
        // one for the second is made.
        AccessibleEvents events(view);
        // Takes the whole record and keeps the caret positions, so selection events of the same
        // step do not spill into the next.
        const auto caretEvents = [&] {
            std::vector<int> moves;
            for (const SentEvent& e : events.Take())
                if (e.type == QAccessible::TextCaretMoved)
                    moves.push_back(e.cursor);
            return moves;
        };

        // A click puts the caret where it is.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, At("alpha beta", 3, 0));
        EXPECT_EQ(caret->cursorPosition(), 3) << id;
        EXPECT_EQ(caretEvents(), std::vector<int>{3}) << id;
        for (const Step& step : steps) {
            const int before = caret->cursorPosition();
            int start = -1, end = -1;
            for (int i = 0; i < step.times; ++i)
                QTest::keyClick(view, step.key, step.modifiers);
            const std::vector<int> moves = caretEvents();
            EXPECT_EQ(caret->cursorPosition(), step.cursor) << id << " key " << step.key << " to " << step.cursor;
            // With no event, a screen reader still believes the old position, and that must then
            // be the right one.
            EXPECT_EQ(moves.empty() ? before : moves.back(), step.cursor) << id << " to " << step.cursor;
            // One event for each key press, and none for a key that moves nothing, such as Up at
            // offset 0.
            EXPECT_EQ(moves.size(), std::size_t(before == step.cursor ? 0 : step.times)) << id << " to " << step.cursor;
            if (step.selectionStart < 0) {
                EXPECT_EQ(caret->selectionCount(), 0) << id << " to " << step.cursor;
            } else {
                caret->selection(0, &start, &end);
                EXPECT_EQ(std::pair(start, end), std::pair(step.selectionStart, step.selectionEnd)) << id;
            }
            // The view follows the caret.
            const QRect shown(view->viewport()->mapToGlobal(QPoint(0, 0)), view->viewport()->size());
            // The caret stands at the left edge of this rectangle, so both ends of that edge have
            // to be in view. The rest of the character may lie outside.
            const QRect at = caret->characterRect(step.cursor);
            EXPECT_TRUE(shown.contains(at.topLeft()) && shown.contains(at.bottomLeft()))
                << id << " caret at " << step.cursor << " drawn at " << at.x() << "," << at.y();
        }
        // What the keys selected is copied: here the whole long line after its start.
        caret->setSelection(0, kLongEnd, kLong);
        // The selection was given with its end first, so the caret is at the start of the line.
        // The copied text still reads forwards.
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), longLine) << id;
        // The key steps have already emptied the record, so these two come from setSelection.
        // Copying sends none.
        EXPECT_EQ(events.Take().size(), 2u) << id << ": the selection and the caret";
    }
}

TEST_F(TextViewInDialog, TheCaretShowsWhileTheBoxHasTheFocus)
{
    m_dialog.SetDlgItemText(kResult, "alpha\ngamma");
    QApplication::setActiveWindow(m_dialog.GetWindow());
    m_view->show();
    m_view->setFocus();
    ASSERT_TRUE(PumpUntil([&] { return m_view->hasFocus(); }));
    QTest::keyClick(m_view, Qt::Key_End, Qt::ControlModifier);
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(m_view)->textInterface();
    // 11 is the length of the text, one past its last character. The interface answers for it too,
    // with the place where the caret stands.
    const QRect rect = text->characterRect(11);
    const QPoint at = m_view->viewport()->mapFromGlobal(rect.topLeft());
    const QImage focused = m_view->viewport()->grab().toImage();
    // Focus is the one thing that changes between the two grabs. The text is the same and nothing
    // is selected, so the two images should differ at the caret alone.
    m_view->clearFocus();
    const QImage unfocused = m_view->viewport()->grab().toImage();
    // The caret is what differs: a line of the row's height at the end of the text.
    int caret = 0, elsewhere = 0;
    // Differing pixels within one column of the expected x, and within the row's height, count as
    // the caret; others count as elsewhere, which has to stay at zero. Half the row's height is
    // enough, so a caret somewhat shorter than its row still passes.
    for (int x = 0; x < focused.width(); ++x)
        for (int y = 0; y < focused.height(); ++y)
            if (focused.pixel(x, y) != unfocused.pixel(x, y))
                ++(std::abs(x - at.x()) <= 1 && y >= at.y() && y < at.y() + rect.height() ? caret : elsewhere);
    EXPECT_GE(caret, rect.height() / 2);
    EXPECT_EQ(elsewhere, 0);
}

} // namespace
} // namespace tessarin::test
