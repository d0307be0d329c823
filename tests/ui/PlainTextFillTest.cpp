// SPDX-License-Identifier: GPL-3.0-or-later
// A large text into a read-only box: set in slices from the event loop, whole at every moment to a reader.
#include "tests/ui/UiTestSupport.h"

#include "platform/ui/PlainTextFill.h"

#include <QPlainTextEdit>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <string>

namespace tessarin::test {
namespace {

/** Lines of 72 characters, as the Base64 page shows them, with a two-byte character in each. */
std::string Lines(std::size_t bytes, char letter)
{
    std::string text;
    // Adds whole lines of 73 bytes (70 letters, two bytes for the accented one, the newline) until
    // the size is reached, so the result may run over: asking for 100 gives 146.
    while (text.size() < bytes)
        text += std::string(70, letter) + "\xC3\xA9\n";
    return text;
}

TEST(PlainTextFill, ALargeTextArrivesInSlicesAndReadsWholeThroughout)
{
    QPlainTextEdit box;
    box.setReadOnly(true);
    // Kept for comparison at the end, because a fill must leave the undo setting as it found it.
    const bool undo = box.document()->isUndoRedoEnabled();
    QSignalSpy changed(&box, &QPlainTextEdit::textChanged);
    // More than four slices, so the fill needs several turns of the event loop.
    const std::string text = Lines(4 * kPlainTextSliceBytes + 100, 'a');
    SetPlainText(&box, text);
    EXPECT_TRUE(IsFillingPlainText(&box));
    EXPECT_LT(box.document()->characterCount(), int(text.size()) / 2) << "set at once";
    // While a fill runs the document holds only part of the text, so callers must read through
    // PlainText and not toPlainText.
    EXPECT_EQ(PlainText(&box), text);

    ASSERT_TRUE(PumpUntil([&] { return !IsFillingPlainText(&box); }));
    EXPECT_EQ(box.toPlainText().toStdString(), text);
    EXPECT_EQ(PlainText(&box), text);
    EXPECT_EQ(changed.count(), 2) << "once at the start, once at the end";
    EXPECT_EQ(box.document()->isUndoRedoEnabled(), undo);
}

TEST(PlainTextFill, ANewTextOrAnotherWriterEndsAnUnfinishedFill)
{
    QPlainTextEdit box;
    box.setReadOnly(true);
    SetPlainText(&box, Lines(4 * kPlainTextSliceBytes, 'a'));
    const std::string second = Lines(3 * kPlainTextSliceBytes, 'b');
    // Replaces the text in mid-fill. An exact match with the second text proves that no slice of
    // the first one lands later.
    SetPlainText(&box, second);
    ASSERT_TRUE(PumpUntil([&] { return !IsFillingPlainText(&box); }));
    EXPECT_EQ(box.toPlainText().toStdString(), second);

    SetPlainText(&box, Lines(4 * kPlainTextSliceBytes, 'c'));
    // Writes past SetPlainText. The running fill must notice the foreign change and stop instead
    // of appending to "own".
    box.setPlainText("own");
    ASSERT_TRUE(PumpUntil([&] { return !IsFillingPlainText(&box); }));
    EXPECT_EQ(box.toPlainText(), "own");
    EXPECT_EQ(PlainText(&box), "own");
}

TEST(PlainTextFill, SmallTextsAndEditableBoxesAreSetAtOnce)
{
    QPlainTextEdit box;
    box.setReadOnly(true);
    SetPlainText(&box, "one\ntwo");
    EXPECT_FALSE(IsFillingPlainText(&box));
    EXPECT_EQ(box.toPlainText(), "one\ntwo");

    QPlainTextEdit editable;
    // Two slices long, yet set at once: size alone does not start a sliced fill, the box must be
    // read-only as well.
    const std::string text = Lines(2 * kPlainTextSliceBytes, 'd');
    SetPlainText(&editable, text);
    EXPECT_FALSE(IsFillingPlainText(&editable));
    EXPECT_EQ(editable.toPlainText().toStdString(), text);
}

} // namespace
} // namespace tessarin::test
