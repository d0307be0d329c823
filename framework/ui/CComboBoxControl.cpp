// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/ui/CComboBoxControl.h"

#include "framework/ui/CDialogBase.h"
#include "platform/sys/DigitGroups.h"
#include "platform/ui/DialogWindow.h"
#include "platform/ui/Messages.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>

namespace {

std::string Characters(qsizetype count)
{
    return tessarin::sys::GroupDigits(static_cast<std::uint64_t>(count)) + (count == 1 ? " character" : " characters");
}

/** Why what (the pasted text, ...) of inserted characters is refused; total is the length the field would reach. */
std::string TooLongText(const char* what, qsizetype inserted, qsizetype total, int limit)
{
    const std::string holds = "the field holds at most " + Characters(limit) + ". The field is left as it was.";
    if (inserted == total)
        return std::string("The ") + what + " is " + Characters(inserted) + " long; " + holds;
    return std::string("With the ") + what + " (" + Characters(inserted) + "), the field's text would be " +
           Characters(total) + " long; " + holds;
}

/**
 * Refuses an insert that would make the edit field longer than its maximum length before the field takes it: past
 * it the field cuts the text, taking minutes for a long paste.
 */
class TextLimitFilter : public QObject
{
public:
    explicit TextLimitFilter(QLineEdit* edit) : QObject(edit), m_edit(edit)
    {
        edit->installEventFilter(this);
        // A box's field takes the focus through the box, which hands it the keys past the field's filters.
        if (auto* box = qobject_cast<QComboBox*>(edit->parentWidget()); box && box->lineEdit() == edit) {
            m_box = box;
            box->installEventFilter(this);
        }
        // While the completion list is open, it takes the keys and hands them to the field past the field's filters.
        if (QCompleter* completer = edit->completer()) {
            m_list = completer->popup();
            m_list->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_edit->isReadOnly())
            return false;
        if (watched == m_list)
            return event->type() == QEvent::KeyPress && m_list->isVisible() &&
                   RefusesKey(*static_cast<QKeyEvent*>(event));
        if (watched == m_box)
            return event->type() == QEvent::KeyPress && RefusesKey(*static_cast<QKeyEvent*>(event));
        if (watched != m_edit)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
            return RefusesKey(*static_cast<QKeyEvent*>(event));
        case QEvent::MouseButtonRelease: {
            // The selection's paste (X11): at the cursor, the selection kept.
            const auto* mouse = static_cast<QMouseEvent*>(event);
            return mouse->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection() &&
                   !Allows(ClipboardLength(QClipboard::Selection), false, "pasted text");
        }
        case QEvent::Drop: {
            // Files are the window's drop; text dragged from another program is inserted at the drop.
            auto* drop = static_cast<QDropEvent*>(event);
            if (!drop->mimeData()->hasText() || Allows(drop->mimeData()->text().size(), false, "dropped text"))
                return false;
            drop->setDropAction(Qt::IgnoreAction);
            drop->accept();
            QDragLeaveEvent leave; // the field stops showing where the text would go
            QCoreApplication::sendEvent(m_edit, &leave);
            return true;
        }
        case QEvent::ContextMenu:
            ShowContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        default:
            return false;
        }
    }

private:
    static qsizetype ClipboardLength(QClipboard::Mode mode) { return QGuiApplication::clipboard()->text(mode).size(); }

    /** A paste or a typed character that the field cannot hold (the box said why). */
    bool RefusesKey(const QKeyEvent& key) const
    {
        if (key.matches(QKeySequence::Paste))
            return !Allows(ClipboardLength(QClipboard::Clipboard), true, "pasted text");
        const QString text = key.text();
        const bool typed = !text.isEmpty() && text.at(0).isPrint() &&
                           !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        return typed && !Allows(text.size(), true, "typed text");
    }

    /** Whether inserted characters may go in at the cursor (replacing the selection), else says why. */
    bool Allows(qsizetype inserted, bool replacesSelection, const char* what) const
    {
        const qsizetype kept = m_edit->text().size() -
                               (replacesSelection && m_edit->hasSelectedText() ? m_edit->selectedText().size() : 0);
        if (kept + inserted <= m_edit->maxLength())
            return true;
        ShowErrorMessage(m_edit->window(), TooLongText(what, inserted, kept + inserted, m_edit->maxLength()));
        return false;
    }

    /** The field's own menu, whose Paste goes through the limit. */
    void ShowContextMenu(QPoint at)
    {
        QMenu* menu = m_edit->createStandardContextMenu();
        for (QAction* action : menu->actions()) {
            // Qt 6.4 connects the menu by the slot's name, later ones by its address.
            if (QObject::disconnect(action, SIGNAL(triggered()), m_edit, SLOT(paste())) ||
                QObject::disconnect(action, &QAction::triggered, m_edit, &QLineEdit::paste))
                QObject::connect(action, &QAction::triggered, m_edit, [this] {
                    if (Allows(ClipboardLength(QClipboard::Clipboard), true, "pasted text"))
                        m_edit->paste();
                });
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(at);
    }

    QLineEdit* m_edit;
    QPointer<QWidget> m_list;
    QPointer<QComboBox> m_box;
};

} // namespace

void IComboListener::OnSelectionChanged(QComboBox*, int, std::intptr_t) {}
void IComboListener::OnEditTextChanged(QComboBox*, const std::string&) {}

CComboBoxControl::CComboBoxControl(QComboBox* combo, IComboListener* listener_, bool ownsWindow)
    : listener(listener_), m_combo(combo), m_ownsWindow(ownsWindow)
{}

CComboBoxControl::~CComboBoxControl()
{
    Destroy();
}

void CComboBoxControl::Destroy()
{
    if (m_ownsWindow && m_combo)
        delete m_combo.data();
    m_combo = nullptr;
}

bool CComboBoxControl::AddString(const std::string& text)
{
    if (!m_combo)
        return false;
    m_combo->addItem(QString::fromStdString(text));
    return true;
}

int CComboBoxControl::GetSelection() const
{
    return m_combo ? m_combo->currentIndex() : -1;
}

bool CComboBoxControl::SetSelection(int index)
{
    if (!m_combo)
        return false;
    m_combo->setCurrentIndex(index);
    return m_combo->currentIndex() == index;
}

bool CComboBoxControl::SetText(const std::string& text)
{
    if (!m_combo)
        return false;
    const QString value = QString::fromStdString(text);
    if (const QLineEdit* edit = m_combo->lineEdit(); m_textLimitFilter && edit && value.size() > edit->maxLength()) {
        ShowErrorMessage(m_combo->window(), TooLongText("text", value.size(), value.size(), edit->maxLength()));
        return false;
    }
    m_combo->setCurrentIndex(-1);
    if (m_combo->isEditable())
        m_combo->setEditText(value);
    return true;
}

void CComboBoxControl::SetTextLimit(int limit)
{
    QLineEdit* edit = m_combo ? m_combo->lineEdit() : nullptr;
    if (!edit || limit <= 0)
        return;
    edit->setMaxLength(limit); // the filter's limit; what comes another way (an input method) is still held to it
    if (!m_textLimitFilter)
        m_textLimitFilter = new TextLimitFilter(edit);
}

std::string CComboBoxControl::GetItemText(int index) const
{
    if (!m_combo || index < 0 || index >= m_combo->count())
        return {};
    return m_combo->itemText(index).toStdString();
}

int CComboBoxControl::ControlId() const
{
    auto* dialog = tessarin::ui::DialogWindow::Of(m_combo);
    return dialog ? dialog->ControlId(m_combo) : tessarin::ui::kStaticId;
}

bool CComboBoxControl::OnCommand(int id, int code)
{
    if (!m_combo || id != ControlId())
        return false;
    if (code == tessarin::ui::CBN_SELCHANGE) {
        if (listener)
            listener->OnSelectionChanged(m_combo, m_combo->currentIndex(), SelectedItemData());
        return true;
    }
    if (code == tessarin::ui::CBN_EDITCHANGE) {
        if (!listener)
            return false;
        listener->OnEditTextChanged(m_combo, m_combo->currentText().toStdString());
        return true;
    }
    return false;
}

int CComboBoxExControl::AddItem(const std::string& text, const QIcon& icon, std::intptr_t data)
{
    if (!m_combo)
        return -1;
    m_combo->addItem(icon, QString::fromStdString(text), QVariant::fromValue<qlonglong>(data));
    return m_combo->count() - 1;
}

std::intptr_t CComboBoxExControl::GetItemData(int index) const
{
    if (!m_combo || index < 0 || index >= m_combo->count())
        return 0;
    return static_cast<std::intptr_t>(m_combo->itemData(index).toLongLong());
}

std::intptr_t CComboBoxExControl::GetSelectedItemData() const
{
    return m_combo ? GetItemData(m_combo->currentIndex()) : 0;
}
