// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/LineEditAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <utility>

namespace tessarin::ui {
namespace {

// Only for its pointer to the field's own caret rectangle, which QLineEdit keeps protected; never made.
struct CaretPeek : QLineEdit
{
    using QLineEdit::cursorRect;
};

/**
 * A QLineEdit as the toolkit shows it (editable text; its text, caret and selection, none of it for a hidden
 * password), with the pieces of text at an offset found by one boundary finder over the field's text.
 */
class LineEditAccessible final : public QAccessibleWidget,
                                 public QAccessibleTextInterface,
                                 public QAccessibleEditableTextInterface
{
public:
    // Objects connected to returnPressed are reported as controlled by this field.
    explicit LineEditAccessible(QLineEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText)
    {
        addControllingSignal(QStringLiteral("returnPressed()"));
    }

    // Qt asks with the class name of the object and then with those of its base classes, so a
    // class derived from QLineEdit gets here under the key "QLineEdit" as well. Null leaves the
    // object to the other factories.
    static QAccessibleInterface* Create(const QString& key, QObject* object)
    {
        if (key == QLatin1String(QLineEdit::staticMetaObject.className()))
            if (auto* edit = qobject_cast<QLineEdit*>(object))
                return new LineEditAccessible(edit);
        return nullptr;
    }

    // The result is a void pointer, so each cast must first pick the base that the caller will
    // read it as; a plain "this" would point at the wrong part of the object.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        QString s;
        // A hidden text is given as asterisks, "abc" as "***", and under NoEcho as nothing, so
        // that not even the length shows.
        if (t == QAccessible::Value)
            s = Shown()
                    ? Edit()->text()
                    : QString(Edit()->echoMode() == QLineEdit::NoEcho ? 0 : Edit()->text().size(), QLatin1Char('*'));
        // What is still empty is left to the toolkit, and a description that stays empty after
        // that is taken from the placeholder.
        if (s.isEmpty())
            s = QAccessibleWidget::text(t);
        if (s.isEmpty() && t == QAccessible::Description)
            s = Edit()->placeholderText();
        return s;
    }

    void setText(QAccessible::Text t, const QString& text) override
    {
        // Goes straight to the field, which cuts a value longer than maxLength; insertText and
        // replaceText go through Put, which refuses one.
        if (t == QAccessible::Value)
            Edit()->setText(text);
        else
            QAccessibleWidget::setText(t, text);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = !Edit()->isReadOnly();
        s.readOnly = Edit()->isReadOnly();
        // Any echo mode but Normal counts as a password, the same test by which Shown hides the
        // text.
        s.passwordEdit = Edit()->echoMode() != QLineEdit::Normal;
        s.selectableText = true;
        return s;
    }

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // A QLineEdit has at most one selection, so index 0 is the only one that exists; for
        // others both offsets stay 0.
        if (selectionIndex != 0 || !Edit()->hasSelectedText())
            return;
        *startOffset = Edit()->selectionStart();
        *endOffset = Edit()->selectionEnd();
    }
    int selectionCount() const override { return Edit()->hasSelectedText() ? 1 : 0; }
    // Replaces the present selection, since the field cannot hold a second one.
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            Edit()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        // The field wants a start and a length, the interface gives two offsets: 2 to 5 becomes
        // start 2, length 3.
        if (selectionIndex == 0)
            Edit()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return Edit()->cursorPosition(); }
    void setCursorPosition(int position) override { Edit()->setCursorPosition(position); }
    // The end offset is exclusive: 1 to 4 of "hello" gives "ell". Answer reads its pieces through
    // here, so the check for hidden text covers them too.
    QString text(int startOffset, int endOffset) const override
    {
        if (!Shown() || startOffset > endOffset)
            return QString();
        return Edit()->text().mid(startOffset, endOffset - startOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                             int* endOffset) const override
    {
        // Finds the piece at offset, then the one holding the character just before it. In "ab cd"
        // the word piece at 3 is 3 to 5, so the answer is the piece at 2, the space from 2 to 3.
        // Since start is above 0, start - 1 can never be taken for the caret's -2.
        const int start = Segment(offset, type).first;
        if (!Shown() || start <= 0 || type == QAccessible::NoBoundary)
            return None(startOffset, endOffset);
        return Answer(Segment(start - 1, type), startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                            int* endOffset) const override
    {
        // Pieces adjoin, so the end of this one is the start of the next: in "ab cd" the word
        // piece at 0 ends at 2, and the answer is the space from 2 to 3. For a line the end is the
        // text's end, so nothing follows.
        const int end = Segment(offset, type).second;
        if (!Shown() || end >= characterCount() || type == QAccessible::NoBoundary)
            return None(startOffset, endOffset);
        return Answer(Segment(end, type), startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                         int* endOffset) const override
    {
        if (!Shown())
            return None(startOffset, endOffset);
        // At the end of the text this is an empty piece with both offsets at the length, not the
        // -1 that None reports.
        return Answer(Segment(offset, type), startOffset, endOffset);
    }
    int characterCount() const override { return int(Edit()->text().size()); }
    QRect characterRect(int offset) const override
    {
        const QLineEdit* edit = Edit();
        const QString text = edit->text();
        if (!Shown() || offset < 0 || offset >= text.size())
            return QRect();
        // From the caret, which the field places (its scroll and margins included), by the characters between.
        const QRect caret = (edit->*(&CaretPeek::cursorRect))();
        const int at = edit->cursorPosition();
        const QFontMetrics metrics(edit->font());
        // With the caret at 3, offset 5 adds the width of characters 3 and 4, and offset 1 takes
        // off the width of characters 1 and 2.
        const int x = caret.center().x() + (offset >= at ? metrics.horizontalAdvance(text.mid(at, offset - at))
                                                         : -metrics.horizontalAdvance(text.mid(offset, at - offset)));
        // Accessible rectangles are in screen coordinates, while the caret's is in the field's
        // own.
        return QRect(edit->mapToGlobal(QPoint(x, caret.top())),
                     QSize(metrics.horizontalAdvance(text.mid(offset, 1)), caret.height()));
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return Edit()->cursorPositionAt(Edit()->mapFromGlobal(point));
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        // The field scrolls to keep its caret in view, so moving the caret does the work. The
        // start comes last, and the caret stays there.
        Edit()->setCursorPosition(endIndex);
        Edit()->setCursorPosition(startIndex);
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return QString();
    }

    // QAccessibleEditableTextInterface: a text longer than the field holds is left out, not cut.
    void deleteText(int startOffset, int endOffset) override
    {
        // Needs no length check, as the text only gets shorter. Like the other edits it sets the
        // whole text anew, which moves the caret to the end and clears the undo history.
        Edit()->setText(Edit()->text().remove(startOffset, endOffset - startOffset));
    }
    void insertText(int offset, const QString& text) override { Put(Edit()->text().insert(offset, text)); }
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        Put(Edit()->text().replace(startOffset, endOffset - startOffset, text));
    }

private:
    // The cast holds because Create makes this object only for a QLineEdit.
    QLineEdit* Edit() const { return static_cast<QLineEdit*>(widget()); }
    /** Whether the field shows its text (a password's is hidden from the reader too). */
    bool Shown() const { return Edit()->echoMode() == QLineEdit::Normal; }

    // With a maxLength of 5, inserting "xy" into "abcd" would make 6 characters, so the field
    // keeps "abcd". The caller is not told.
    void Put(const QString& text)
    {
        if (text.size() <= Edit()->maxLength())
            Edit()->setText(text);
    }

    static QString None(int* startOffset, int* endOffset)
    {
        *startOffset = *endOffset = -1;
        return QString();
    }

    QString Answer(std::pair<int, int> segment, int* startOffset, int* endOffset) const
    {
        *startOffset = segment.first;
        *endOffset = segment.second;
        return text(segment.first, segment.second);
    }

    /** The piece of text of that kind that holds the character at offset (-2: the caret's). */
    std::pair<int, int> Segment(int offset, QAccessible::TextBoundaryType type) const
    {
        const QString text = Edit()->text();
        const int count = int(text.size());
        // The caret's -2 must be replaced before the clamp, which would turn it into 0. Other
        // negative offsets become 0, and those past the end become the length.
        offset = std::clamp(offset == -2 ? cursorPosition() : offset, 0, count);
        QTextBoundaryFinder::BoundaryType kind;
        switch (type) {
        case QAccessible::CharBoundary:
            kind = QTextBoundaryFinder::Grapheme;
            break;
        case QAccessible::WordBoundary:
            kind = QTextBoundaryFinder::Word;
            break;
        case QAccessible::SentenceBoundary:
            kind = QTextBoundaryFinder::Sentence;
            break;
        default: // one line: a line, a paragraph and the whole are the same
            return {0, count};
        }
        // No character stands at the end, so the piece there is empty.
        if (offset >= count)
            return {count, count};
        QTextBoundaryFinder finder(kind, text);
        finder.setPosition(offset);
        // An offset on a boundary already starts its piece; stepping back from it would give the
        // piece before. In "ab cd" offset 3 stays 3, while offset 4 goes back to 3.
        const qsizetype start = finder.isAtBoundary() ? offset : finder.toPreviousBoundary();
        // The step back may have moved the finder, so the search for the end starts again from
        // offset.
        finder.setPosition(offset);
        const qsizetype end = finder.toNextBoundary();
        // The finder answers -1 when it meets no boundary; the piece then reaches to that end of
        // the text.
        return {int(std::max<qsizetype>(start, 0)), end < 0 ? count : int(end)};
    }
};

} // namespace

void InstallLineEditAccessible()
{
    // A static local is initialised once, so the factory is installed by the first call only. Qt
    // asks the factory installed last first, which puts this one before those already there.
    static const bool installed = (QAccessible::installFactory(&LineEditAccessible::Create), true);
    (void)installed;
}

} // namespace tessarin::ui
