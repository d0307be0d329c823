// SPDX-License-Identifier: GPL-3.0-or-later
// Combo box wrappers that turn the combo's commands into listener calls; the second one carries icons and
// item data.
#pragma once

#include <QIcon>
#include <QPointer>

#include <cstdint>
#include <string>

class QComboBox;

/** Every default does nothing. */
class IComboListener
{
public:
    virtual ~IComboListener() = default;
    /** itemData is the selected item's data (0 from a plain combo box). */
    virtual void OnSelectionChanged(QComboBox* combo, int index, std::intptr_t itemData);
    virtual void OnEditTextChanged(QComboBox* combo, const std::string& text);
};

/** GUI thread only. */
class CComboBoxControl
{
public:
    CComboBoxControl(QComboBox* combo, IComboListener* listener, bool ownsWindow = false);
    virtual ~CComboBoxControl();
    CComboBoxControl(const CComboBoxControl&) = delete;
    CComboBoxControl& operator=(const CComboBoxControl&) = delete;

    void Destroy();
    QComboBox* GetWindow() const { return m_combo; }
    bool AddString(const std::string& text);
    int GetSelection() const;
    /** True when the combo then shows index (also -1, which clears the selection). */
    bool SetSelection(int index);
    /**
     * Clears the selection, then sets the edit text; false (a box said why, the field is unchanged) when the text is
     * longer than the field's limit (SetTextLimit).
     */
    bool SetText(const std::string& text);
    /**
     * The edit field holds at most limit characters, as the field counts them (UTF-16 units). A paste (keys, context
     * menu, middle click), a typed key, a text drop or SetText that would make the text longer is refused with a box
     * that gives the lengths, and the field keeps its text: the toolkit's own limit cuts without a word, and its
     * cutting of a long paste holds up the window for minutes.
     */
    void SetTextLimit(int limit);
    /** The item's text; empty for a bad index. */
    std::string GetItemText(int index) const;
    /**
     * The owner calls this from its command handler: CBN_SELCHANGE is handled (also without a listener),
     * CBN_EDITCHANGE only with a listener; true when handled.
     */
    bool OnCommand(int id, int code);

    IComboListener* listener;

protected:
    virtual std::intptr_t SelectedItemData() const { return 0; }
    int ControlId() const;

    QPointer<QComboBox> m_combo;
    bool m_ownsWindow;
    QPointer<QObject> m_textLimitFilter; // set by SetTextLimit
};

class CComboBoxExControl : public CComboBoxControl
{
public:
    using CComboBoxControl::CComboBoxControl;

    /** Appends an item with an icon and data; its index. */
    int AddItem(const std::string& text, const QIcon& icon, std::intptr_t data);
    /** 0 for index -1 or a bad index. */
    std::intptr_t GetItemData(int index) const;
    std::intptr_t GetSelectedItemData() const;

protected:
    std::intptr_t SelectedItemData() const override { return GetSelectedItemData(); }
};
