// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tabs/shared/AlgorithmLists.h"

#include "cipher/CipherTable.h"
#include "framework/ui/CComboBoxControl.h"
#include "framework/ui/CReportListView.h"
#include "hashing/HashAlgorithmTable.h"
#include "platform/ui/ReportTableView.h"

#include <QComboBox>
#include <QHeaderView>

#include <string>
#include <vector>

namespace {

/** An empty list in report view with check boxes and whole-row selection, sorted by clicking a header. */
void PrepareAlgorithmList(CReportListView& list)
{
    list.Clear();
    list.SetCheckBoxes(true);
    // Without a view the styling is skipped, but the sort settings below are still applied to the
    // list.
    if (tessarin::ui::ReportTableView* view = list.GetListWindow()) {
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setShowGrid(false);
        view->horizontalHeader()->setSectionsMovable(false);
    }
    list.sortKind = 0;
    list.headerSortEnabled = true;
}

const char* HashKindText(HashAlgorithmKind kind)
{
    // Switches on the numeric value, several kinds sharing one label. A value outside 0 to 7 gives
    // an empty cell, not an error.
    switch (static_cast<uint32_t>(kind)) {
    case 1:
        return "Checksum";
    case 2:
    case 3:
        return "CRC";
    case 4:
        return "Sum";
    case 0:
    case 5:
    case 6:
    case 7:
        return "Hash";
    default:
        return "";
    }
}

} // namespace

int FillHashAlgorithmList(CReportListView* list)
{
    if (!list)
        return 0;
    PrepareAlgorithmList(*list);
    // New columns go after those the list reports, so their indexes are counted from here and not
    // from a fixed 0.
    const int first = list->GetColumnCount();
    list->InsertColumn(first, "Name", 140, Qt::AlignLeft);
    list->InsertColumn(first + 1, "Type", 60, Qt::AlignHCenter);
    list->InsertColumn(first + 2, "HMAC", 60, Qt::AlignHCenter);
    // Iterating by reference matters: the row's address is stored in the list, and a copy would
    // leave it pointing at a dead loop variable.
    for (const HashAlgorithmEntry& row : HashAlgorithmTable) {
        const std::vector<std::string> texts = {row.name, HashKindText(row.kind), row.hmacSupported ? "Yes" : "No"};
        // Inserting at the current item count appends, which keeps table order.
        list->InsertRow(nullptr, 3, texts, list->GetItemCount(), reinterpret_cast<std::uintptr_t>(&row), 0);
    }
    return 1;
}

int FillCipherAlgorithmList(CReportListView* list)
{
    if (!list)
        return 0;
    PrepareAlgorithmList(*list);
    const int first = list->GetColumnCount();
    list->InsertColumn(first, "Name", 200, Qt::AlignLeft);
    list->InsertColumn(first + 1, "Type", 60, Qt::AlignHCenter);
    // A reference again, because the address of the table row becomes the item's data.
    for (const CipherTableRow& row : CipherTable) {
        const std::vector<std::string> texts = {row.name, row.isBlockCipher ? "Block" : "Stream"};
        list->InsertRow(nullptr, 2, texts, list->GetItemCount(), reinterpret_cast<std::uintptr_t>(&row), 0);
    }
    return 1;
}

int FillCipherModeCombo(CComboBoxExControl* combo)
{
    if (!combo)
        return 0;
    // The stored address is what SelectComboItemById casts back to a CipherModeTableRow, so the
    // two must agree on the type.
    for (const CipherModeTableRow& row : CipherModeTable)
        combo->AddItem(row.displayName, QIcon(), reinterpret_cast<std::intptr_t>(&row));
    return 1;
}

int FillPaddingCombo(CComboBoxControl* combo)
{
    // Names are added in table order, as the item index carries the meaning; sorting or skipping
    // one would shift the rest.
    if (combo)
        for (const char* name : CipherPaddingNames)
            combo->AddString(name);
    return 1;
}

int SelectComboItemById(CComboBoxExControl* combo, std::int32_t id)
{
    if (!combo || !combo->GetWindow())
        return 0;
    const int count = combo->GetWindow()->count();
    for (int i = 0; i < count; ++i) {
        // The cast is unchecked, so the combo must hold items from FillCipherModeCombo or items
        // with null data, which are passed over.
        const auto* row = reinterpret_cast<const CipherModeTableRow*>(combo->GetItemData(i));
        if (row && row->id == id)
            return combo->SetSelection(i) ? 1 : 0;
    }
    return 0;
}
