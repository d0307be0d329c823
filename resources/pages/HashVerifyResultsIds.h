// SPDX-License-Identifier: GPL-3.0-or-later
// Ids of the results window (template 144) that the hash-list verification and the key pages' signature
// verification share: a resizable window holding one report list.
#pragma once

inline constexpr int IDD_VERIFY_RESULTS = 144;
inline constexpr int IDC_VERIFY_RESULTS_LIST = 1320;
