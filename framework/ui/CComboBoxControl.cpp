// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/ui/CComboBoxControl.h"

#include "platform/ui/DialogWindow.h"
#include "platform/ui/Messages.h"

#include <QComboBox>
#include <QLineEdit>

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

void CComboBoxControl::SetText(const std::string& text)
{
    if (!m_combo)
        return;
    m_combo->setCurrentIndex(-1);
    if (m_combo->isEditable())
        m_combo->setEditText(QString::fromStdString(text));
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
