// SPDX-License-Identifier: GPL-3.0-or-later
// The read-only multi-line box: its text through the dialog layer, selection by mouse and keys, the clipboard,
// and a large text held once.
#include "tests/ui/UiTestSupport.h"

#include "platform/ui/TextView.h"

#include <QClipboard>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>

namespace tessarin::test {
namespace {

enum : int
{
    kResult = 3001,
    kWrapped = 3002,
    kEditable = 3003,
};

inline constexpr ControlTemplate kViewControls[] = {
    {ControlKind::MultiLineEdit, kResult, "start", 4, 4, 200, 60,
     style::TabStop | style::ReadOnly | style::VScroll | style::AutoHScroll},
    {ControlKind::MultiLineEdit, kWrapped, nullptr, 4, 68, 100, 40, style::TabStop | style::ReadOnly | style::VScroll},
    {ControlKind::MultiLineEdit, kEditable, nullptr, 108, 68, 96, 40, style::TabStop | style::VScroll},
};
inline constexpr DialogTemplate kViewTemplate{"Views", 210, 112, dialogstyle::SystemMenu, kViewControls};

class TextViewInDialog : public ::testing::Test
{
protected:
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
        const QFontMetrics metrics(m_view->font());
        return {4 + metrics.horizontalAdvance(lineText.left(column)), 4 + line * metrics.lineSpacing() + 2};
    }
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = {})
    {
        QMouseEvent event(type, at, m_view->viewport()->mapToGlobal(at), Qt::LeftButton, buttons, modifiers);
        QApplication::sendEvent(m_view->viewport(), &event);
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
    const Case cases[] = {
        {"first\r\nsecond\r\nthird", 3},
        {"first\nsecond\nthird\n", 3},
        {"h\xC3\xA9llo \xE2\x82\xAC\r\n\xF0\x9F\x94\x91 key\n\n\xE4\xB8\xAD", 4},
        {"", 1},
    };
    for (const Case& c : cases) {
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
    Mouse(QEvent::MouseMove, At(second, 5, 1), Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, At(second, 5, 1), Qt::NoButton);
    EXPECT_EQ(m_view->SelectedText(), "beta\r\ng\xC3\xA9mma");

    // A click, then a shift+click further on, keeps the first point.
    Mouse(QEvent::MouseButtonPress, At("alpha beta", 2, 0), Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, At("alpha beta", 2, 0), Qt::NoButton);
    EXPECT_FALSE(m_view->HasSelection());
    Mouse(QEvent::MouseButtonPress, At("epsilon", 3, 2), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(m_view->SelectedText(), "pha beta\r\ng\xC3\xA9mma delta\r\neps");

    // Below the last line is the end of the text.
    Mouse(QEvent::MouseButtonPress, At("", 0, 0), Qt::LeftButton);
    Mouse(QEvent::MouseMove, QPoint(10, m_view->viewport()->height() - 2), Qt::LeftButton);
    EXPECT_EQ(m_view->SelectedText(), m_dialog.GetDlgItemText(kResult));
}

TEST_F(TextViewInDialog, SelectAllAndCopyPutTheWholeTextOnTheClipboard)
{
    const std::string text = "one\r\ntw\xC3\xB6\nthree";
    m_dialog.SetDlgItemText(kResult, text);
    QApplication::clipboard()->setText("before");
    m_view->setFocus();
    QTest::keyClick(m_view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "before") << "nothing selected, nothing copied";
    QTest::keyClick(m_view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), text);

    // The context menu's Select All, then its Copy.
    m_view->ClearSelection();
    QApplication::clipboard()->clear();
    QStringList entries;
    for (const char* entry : {"Select All", "Copy"}) {
        QTimer::singleShot(0, [&, entry] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* action : menu->actions())
                if (action->text() == entry)
                    action->trigger();
            entries.clear();
            for (QAction* action : menu->actions())
                entries << action->text();
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), m_view->viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(m_view->viewport(), &event);
    }
    EXPECT_EQ(entries, QStringList({"Copy", "Select All"}));
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), text);
}

TEST_F(TextViewInDialog, KeysScrollAndLongLinesWrapOnlyWhenAsked)
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "line " + std::to_string(i) + std::string(300, 'x') + "\n";
    m_dialog.SetDlgItemText(kResult, text);
    m_view->setFocus();
    QScrollBar* v = m_view->verticalScrollBar();
    QScrollBar* h = m_view->horizontalScrollBar();
    ASSERT_GT(v->maximum(), 0);
    ASSERT_GT(h->maximum(), 0) << "unwrapped lines scroll sideways";
    QTest::keyClick(m_view, Qt::Key_Down);
    EXPECT_EQ(v->value(), 1);
    QTest::keyClick(m_view, Qt::Key_PageDown);
    EXPECT_EQ(v->value(), 1 + v->pageStep());
    QTest::keyClick(m_view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(v->value(), v->maximum());
    QTest::keyClick(m_view, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(v->value(), 0);
    QTest::keyClick(m_view, Qt::Key_End);
    EXPECT_EQ(h->value(), h->maximum());
    QTest::keyClick(m_view, Qt::Key_Home);
    EXPECT_EQ(h->value(), 0);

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
    text.reserve(22'000'000 + line.size());
    while (text.size() < 22'000'000)
        text += line;
    const std::size_t size = text.size();
    const std::size_t lines = size / line.size();
    const char* const buffer = text.data();

    m_dialog.SetDlgItemText(kResult, std::move(text));
    EXPECT_EQ(m_view->Text().data(), buffer) << "the text itself, not a copy";
    EXPECT_EQ(m_view->LineCount(), lines);
    EXPECT_LE(m_view->HeldBytes(), size + line.size() + 4 * lines);
    const std::string back = m_dialog.GetDlgItemText(kResult);
    EXPECT_EQ(back.size(), size);
    m_view->show();
    QTest::keyClick(m_view, Qt::Key_A, Qt::ControlModifier);
    m_view->viewport()->repaint();
    EXPECT_EQ(m_view->SelectedText().size(), size);
}

} // namespace
} // namespace tessarin::test
