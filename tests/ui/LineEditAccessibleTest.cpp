// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader reads of a one-line field: the pieces of text at an offset, the hidden password, and the
// window never held by a question about a path's first character.
#include "tests/ui/UiTestSupport.h"

#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <string>

namespace {

using namespace tessarin::test;

// One answer of the text interface: the piece and its offsets, with end just past the last
// character. "tmp" in "/tmp" is 1 to 4. An answer of no piece is an empty text with -1 and -1,
// while the end of a 16-character text is empty at 16 and 16.
struct Piece
{
    std::string text;
    int start, end;
    bool operator==(const Piece&) const = default;
};

// Lets a failed comparison print a piece as "tmp" 1-4 instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Piece& p)
{
    return out << '"' << p.text << "\" " << p.start << '-' << p.end;
}

// Selects which of the three offset calls Read makes, so the cases can stand in one table.
enum class Ask
{
    At,
    Before,
    After
};

Piece Read(QLineEdit* edit, Ask ask, int offset, QAccessible::TextBoundaryType type)
{
    // Qt manages this interface, so it is not deleted here.
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(edit)->textInterface();
    // Start values of 0 differ from the -1 expected for no piece, so a call that leaves the
    // offsets unwritten does not pass as one.
    int start = 0, end = 0;
    QString got;
    if (ask == Ask::At)
        got = text->textAtOffset(offset, type, &start, &end);
    else if (ask == Ask::Before)
        got = text->textBeforeOffset(offset, type, &start, &end);
    else
        got = text->textAfterOffset(offset, type, &start, &end);
    return {got.toStdString(), start, end};
}

// Opens the demonstration dialog for each test and takes its name field as the one-line edit under
// test.
class LineEditAccessible : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(m_dialog.CreateModelessIndirect(nullptr, kDemoTemplate, 0), nullptr);
        m_edit = m_dialog.GetDlgItemAs<QLineEdit>(kDemoName);
        ASSERT_NE(m_edit, nullptr);
    }
    void TearDown() override { m_dialog.Close(0); }

    RecordingDialog m_dialog;
    QLineEdit* m_edit = nullptr;
};

// The pieces of a path as a reader moves through it; the word at its first '/' is where the toolkit's own answer
// never came back.
TEST_F(LineEditAccessible, ReadsAPathPieceByPiece)
{
    // Offsets in this text: '/' at 0, "tmp" from 1, '/' at 4, "t2" from 5, a space at 7, "and"
    // from 8, '-' at 11 and "more" from 12. The length is 16.
    m_edit->setText("/tmp/t2 and-more");
    // Offset -2 asks for the caret's position, so that case must answer with the word at 5.
    m_edit->setCursorPosition(5);
    struct Case
    {
        Ask ask;
        int offset;
        QAccessible::TextBoundaryType type;
        Piece expected;
    };
    // Separators count as words of their own, so the word after "tmp" is "/" and not "t2". On one
    // line, sentence, line and no boundary all give the whole text, and nothing comes before the
    // first piece or after the last.
    const Case cases[] = {
        {Ask::At, 0, QAccessible::WordBoundary, {"/", 0, 1}},
        {Ask::At, 1, QAccessible::WordBoundary, {"tmp", 1, 4}},
        {Ask::At, 3, QAccessible::WordBoundary, {"tmp", 1, 4}},
        {Ask::At, 4, QAccessible::WordBoundary, {"/", 4, 5}},
        {Ask::At, -2, QAccessible::WordBoundary, {"t2", 5, 7}}, // the caret's
        {Ask::At, 7, QAccessible::WordBoundary, {" ", 7, 8}},
        {Ask::At, 16, QAccessible::WordBoundary, {"", 16, 16}},
        {Ask::At, 0, QAccessible::CharBoundary, {"/", 0, 1}},
        {Ask::At, 3, QAccessible::SentenceBoundary, {"/tmp/t2 and-more", 0, 16}},
        {Ask::At, 9, QAccessible::LineBoundary, {"/tmp/t2 and-more", 0, 16}},
        {Ask::At, 9, QAccessible::NoBoundary, {"/tmp/t2 and-more", 0, 16}},
        {Ask::Before, 1, QAccessible::WordBoundary, {"/", 0, 1}},
        {Ask::Before, 0, QAccessible::WordBoundary, {"", -1, -1}},
        {Ask::Before, 9, QAccessible::CharBoundary, {"a", 8, 9}},
        {Ask::After, 1, QAccessible::WordBoundary, {"/", 4, 5}},
        {Ask::After, 0, QAccessible::WordBoundary, {"tmp", 1, 4}},
        {Ask::After, 12, QAccessible::WordBoundary, {"", -1, -1}},
        {Ask::After, 3, QAccessible::LineBoundary, {"", -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.ask)) + " at " + std::to_string(c.offset) + ", kind " +
                     std::to_string(int(c.type)));
        EXPECT_EQ(Read(m_edit, c.ask, c.offset, c.type), c.expected);
    }
}

// A combo box's field is read the same way, the File(s) input's among them.
TEST_F(LineEditAccessible, ReadsACombosField)
{
    QLineEdit* edit = m_dialog.GetDlgItemAs<QComboBox>(kDemoHistory)->lineEdit();
    ASSERT_NE(edit, nullptr);
    edit->setText("/home");
    EXPECT_EQ(Read(edit, Ask::At, 0, QAccessible::WordBoundary), (Piece{"/", 0, 1}));
    // The inner field presents itself as editable text, not as a combo box.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(edit)->role(), QAccessible::EditableText);
}

TEST_F(LineEditAccessible, KeepsAPasswordFromTheReader)
{
    m_edit->setText("secret");
    m_edit->setEchoMode(QLineEdit::Password);
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(m_edit);
    EXPECT_TRUE(field->state().passwordEdit);
    // The value shows one star for each of the six characters.
    EXPECT_EQ(field->text(QAccessible::Value).toStdString(), "******");
    EXPECT_EQ(field->textInterface()->text(0, 6).toStdString(), "");
    // The pieces come without offsets too, so word limits inside the password do not show.
    EXPECT_EQ(Read(m_edit, Ask::At, 2, QAccessible::WordBoundary), (Piece{"", -1, -1}));
    EXPECT_EQ(Read(m_edit, Ask::At, 2, QAccessible::CharBoundary), (Piece{"", -1, -1}));
}

// An insert from a reader that the field cannot hold whole is left out, not cut.
TEST_F(LineEditAccessible, EditsWithinTheFieldsLimit)
{
    m_edit->setMaxLength(8);
    m_edit->setText("abcd");
    QAccessibleEditableTextInterface* editable = QAccessible::queryAccessibleInterface(m_edit)->editableTextInterface();
    ASSERT_NE(editable, nullptr);
    // Four characters plus two make six, within the limit of eight.
    editable->insertText(2, "XY");
    EXPECT_EQ(m_edit->text().toStdString(), "abXYcd");
    // Six plus three would be nine, so the text stays as it was.
    editable->insertText(0, "123");
    EXPECT_EQ(m_edit->text().toStdString(), "abXYcd");
    // The range 2 to 4 covers "XY" with the end excluded, and deleteText below counts the same
    // way.
    editable->replaceText(2, 4, "-");
    EXPECT_EQ(m_edit->text().toStdString(), "ab-cd");
    editable->deleteText(0, 2);
    EXPECT_EQ(m_edit->text().toStdString(), "-cd");
}

} // namespace
