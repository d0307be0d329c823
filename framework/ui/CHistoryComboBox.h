// SPDX-License-Identifier: GPL-3.0-or-later
// An editable combo box that shows a recent-items history, most recent first.
#pragma once

#include "framework/CHistoryList.h"

#include <QPointer>

#include <string>

class QComboBox;

/** May be used from a worker (one at a time, as the history itself); the combo is changed on the GUI thread. */
class CHistoryComboBox
{
public:
    CHistoryComboBox(QComboBox* combo, const std::string& iniPath, const std::string& section);

    /** Adds the combo's text to the history and refills the combo when it was taken. */
    bool AddCurrentText();
    /**
     * The combo shows the history's entries that its field holds whole; the most recent of them becomes its text.
     */
    void Refill();
    bool LoadAndRefill();
    /** Saves the history; a failure is shown to the user (once per run, see ReportSettingsSave). GUI thread. */
    bool Save();
    CHistoryList& GetList() { return m_list; }
    QComboBox* GetWindow() const { return m_combo; }

private:
    QPointer<QComboBox> m_combo;
    CHistoryList m_list;
};
