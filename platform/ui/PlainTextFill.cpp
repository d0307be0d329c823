// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/PlainTextFill.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

namespace tessarin::ui {

namespace {

constexpr const char* kFillName = "tessarin_plain_text_fill";
// One turn of the event loop appends slices for about this long, then lets the window answer.
constexpr qint64 kTurnBudgetMs = 10;

/** The end of the next slice of text from start: after a line end near the slice size, else at a character. */
std::size_t SliceEnd(const std::string& text, std::size_t start)
{
    if (text.size() - start <= kPlainTextSliceBytes)
        return text.size();
    std::size_t end = start + kPlainTextSliceBytes;
    const std::size_t lineEnd = text.rfind('\n', end - 1);
    if (lineEnd != std::string::npos && lineEnd >= start + kPlainTextSliceBytes / 2)
        return lineEnd + 1;
    while (end > start && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return end;
}

/** The rest of a text, appended to its box from the event loop; a child of the box. */
class PlainTextFill final : public QObject
{
public:
    PlainTextFill(QPlainTextEdit* edit, std::string text, std::size_t done)
        : QObject(edit), m_edit(edit), m_text(std::move(text)), m_done(done)
    {
        setObjectName(QString::fromLatin1(kFillName));
        m_undo = edit->document()->isUndoRedoEnabled();
        edit->document()->setUndoRedoEnabled(false);
        m_characters = edit->document()->characterCount();
        connect(&m_timer, &QTimer::timeout, this, &PlainTextFill::Turn);
        m_timer.start(0);
    }

    std::string Rest() const { return m_text.substr(m_done); }

private:
    void Turn()
    {
        QTextDocument* document = m_edit->document();
        // Someone else set or changed the text: the rest no longer belongs to it.
        if (document->characterCount() != m_characters) {
            Finish(false);
            return;
        }
        QElapsedTimer clock;
        clock.start();
        QTextCursor cursor(document);
        cursor.movePosition(QTextCursor::End);
        const bool blocked = m_edit->blockSignals(true);
        while (m_done < m_text.size() && clock.elapsed() < kTurnBudgetMs) {
            const std::size_t end = SliceEnd(m_text, m_done);
            cursor.insertText(QString::fromUtf8(m_text.data() + m_done, qsizetype(end - m_done)));
            m_done = end;
        }
        m_edit->blockSignals(blocked);
        m_characters = document->characterCount();
        if (m_done == m_text.size())
            Finish(true);
    }

    void Finish(bool complete)
    {
        m_timer.stop();
        m_edit->document()->setUndoRedoEnabled(m_undo);
        QPlainTextEdit* edit = m_edit;
        setParent(nullptr);
        deleteLater();
        if (complete)
            emit edit->textChanged();
    }

    QPlainTextEdit* m_edit;
    std::string m_text;
    std::size_t m_done;
    int m_characters = 0;
    bool m_undo = true;
    QTimer m_timer;
};

PlainTextFill* FillOf(const QPlainTextEdit* edit)
{
    // Found by its name: the class has no meta-object of its own.
    return static_cast<PlainTextFill*>(
        edit->findChild<QObject*>(QString::fromLatin1(kFillName), Qt::FindDirectChildrenOnly));
}

} // namespace

void SetPlainText(QPlainTextEdit* edit, std::string text)
{
    if (!edit)
        return;
    if (PlainTextFill* old = FillOf(edit)) {
        old->setParent(nullptr);
        delete old;
    }
    if (text.size() <= kPlainTextSliceBytes || !edit->isReadOnly()) {
        edit->setPlainText(QString::fromStdString(text));
        return;
    }
    const std::size_t first = SliceEnd(text, 0);
    edit->setPlainText(QString::fromUtf8(text.data(), qsizetype(first)));
    new PlainTextFill(edit, std::move(text), first);
}

std::string PlainText(const QPlainTextEdit* edit)
{
    if (!edit)
        return {};
    std::string text = edit->toPlainText().toStdString();
    if (const PlainTextFill* fill = FillOf(edit))
        text += fill->Rest();
    return text;
}

bool IsFillingPlainText(const QPlainTextEdit* edit)
{
    return edit && FillOf(edit);
}

} // namespace tessarin::ui
