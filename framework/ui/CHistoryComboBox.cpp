// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/ui/CHistoryComboBox.h"

#include "framework/ui/SettingsSaveReport.h"
#include "platform/ui/Dispatcher.h"

#include <QComboBox>
#include <QLineEdit>

using tessarin::ui::Dispatcher;

// Keeps an editable combo and a stored history list in step. Text goes from the combo into the
// list, and the combo is rebuilt from the list after an accepted add and after each load. The list
// is worked on in the calling thread, the combo's text and items on the GUI thread.
CHistoryComboBox::CHistoryComboBox(QComboBox* combo, const std::string& iniPath, const std::string& section)
    : m_combo(combo)
{
    m_list.Bind(iniPath, section);
}

bool CHistoryComboBox::AddCurrentText()
{
    const std::string text = Dispatcher::Invoke(
        [&] { return m_combo ? m_combo->currentText().toStdString() : std::string(); }, std::string());
    const bool added = m_list.Add(text);
    if (added)
        Refill();
    return added;
}

void CHistoryComboBox::Refill()
{
    Dispatcher::InvokeOnGui([&] {
        if (!m_combo)
            return;
        m_combo->clear();
        QLineEdit* edit = m_combo->lineEdit();
        for (std::size_t i = 0; i < m_list.Count(); ++i) {
            // The field would show an entry longer than it holds cut (one an older version kept).
            const QString item = QString::fromStdString(m_list.GetItem(i));
            if (!edit || item.size() <= edit->maxLength())
                m_combo->addItem(item);
        }
        // Index 0 makes the most recent shown entry the text; -1 selects nothing when no entry was
        // added.
        m_combo->setCurrentIndex(m_combo->count() > 0 ? 0 : -1);
        if (edit) {
            edit->deselect();
            // With the cursor at 0 a long entry shows its beginning.
            edit->setCursorPosition(0);
        }
    });
}

bool CHistoryComboBox::LoadAndRefill()
{
    const bool loaded = m_list.Load();
    // Runs after a failed load too, so the combo matches whatever the list then holds.
    Refill();
    return loaded;
}

bool CHistoryComboBox::Save()
{
    std::string error;
    const bool saved = m_list.Save(&error);
    return ReportSettingsSave(saved, m_list.GetIniPath(), error, m_combo ? m_combo->window() : nullptr);
}
