// SPDX-License-Identifier: GPL-3.0-or-later
// Fill the Hash and Cipher pages' lists and combos from the algorithm tables, and select a combo item by the id
// of the table row it carries.
#pragma once

#include <cstdint>

class CComboBoxControl;
class CComboBoxExControl;
class CReportListView;

/**
 * Empties list, turns check boxes and full-row selection on, appends the columns "Name", "Type", "HMAC" and
 * one unchecked row per HashAlgorithmTable row, in table order; each row's data is {the row pointer, state 0}.
 * 0 when list is null, else 1. GUI thread.
 */
int FillHashAlgorithmList(CReportListView* list);

/**
 * As FillHashAlgorithmList, with the columns "Name" and "Type" ("Block" or "Stream") and one row per
 * CipherTable row; each row's data is {the CipherTableRow pointer, state 0}. 0 when list is null, else 1.
 */
int FillCipherAlgorithmList(CReportListView* list);

/** Appends the eight mode rows' display names, each item's data the CipherModeTableRow pointer. 0 for null. */
int FillCipherModeCombo(CComboBoxExControl* combo);

/** Appends the six padding names: an item's index is its CipherPadding value. 1. */
int FillPaddingCombo(CComboBoxControl* combo);

/**
 * Selects the first item whose data is a CipherModeTableRow with that id; 1 when one was selected, else 0
 * (the selection is then left as it was).
 */
int SelectComboItemById(CComboBoxExControl* combo, std::int32_t id);
