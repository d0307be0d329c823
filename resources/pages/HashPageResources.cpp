// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/DialogTemplate.h"
#include "resources/ResourceIds.h"
#include "resources/pages/HashPageIds.h"
#include "resources/pages/HashVerifyResultsIds.h"
#include "resources/pages/PageResources.h"

using namespace tessarin::ui;

namespace {

using K = ControlKind;
namespace s = tessarin::ui::style;
namespace d = tessarin::ui::dialogstyle;

// ---- the page (template 103) ----

// The radios of a group follow one another (a control between them would start a new group).

constexpr ControlTemplate kHashControls[] = {
    {K::GroupBox, IDC_HASH_HMAC_GROUP, "HMAC", 5, 3, 421, 29},
    {K::CheckBox, IDC_HASH_USE_HMAC, "Use HMAC", 11, 16, 50, 10, s::TabStop | s::Group},
    {K::ComboBox, IDC_HASH_HMAC_FORMAT, nullptr, 64, 14, 70, 12, s::TabStop},
    {K::Edit, IDC_HASH_HMAC_KEY, nullptr, 138, 14, 282, 12, s::TabStop | s::AutoHScroll | s::Disabled},

    {K::GroupBox, IDC_HASH_GENERATE_GROUP, "Generate HASH", 5, 35, 421, 62},
    {K::RadioButton, IDC_HASH_OUTPUT_LIST, "Output in Hex format in the list below", 11, 47, 300, 10,
     s::TabStop | s::Group},
    {K::RadioButton, IDC_HASH_OUTPUT_FILES, "Output in files, in the directory of the input file (Filename.HashName)",
     11, 58, 300, 10},
    {K::RadioButton, IDC_HASH_OUTPUT_SINGLE_FILE, "Output in a single file containing all hashs", 11, 69, 184, 10},
    {K::ComboBoxEdit, IDC_HASH_OUTPUT_FILE, nullptr, 198, 68, 198, 12, s::TabStop | s::AutoHScroll | s::Group},
    {K::PushButton, IDC_HASH_OUTPUT_BROWSE, "...", 400, 67, 20, 14, s::TabStop},
    {K::CheckBox, IDC_HASH_RELATIVE_PATHS, "Use relative path in the generated file", 198, 83, 160, 10, s::TabStop},
    {K::DefPushButton, IDC_HASH_GENERATE, " Generate", 366, 80, 54, 15, s::TabStop | s::Group},

    {K::GroupBox, IDC_HASH_VERIFY_GROUP, "Verify HASH", 5, 100, 421, 62},
    {K::RadioButton, IDC_HASH_VERIFY_SINGLE,
     "Verify a single HASH value against results of the algorithms selected in the list below", 11, 112, 330, 10,
     s::TabStop | s::Group},
    {K::RadioButton, IDC_HASH_VERIFY_LIST, "Verify file containing HASH list of multiple files", 11, 141, 184, 10},
    {K::Label, kStaticId, "HASH to Verify", 21, 126, 56, 8},
    {K::Edit, IDC_HASH_VERIFY_VALUE, nullptr, 78, 124, 342, 12, s::TabStop | s::AutoHScroll | s::Group},
    {K::ComboBoxEdit, IDC_HASH_VERIFY_FILE, nullptr, 198, 140, 198, 12, s::TabStop | s::AutoHScroll | s::Group},
    {K::PushButton, IDC_HASH_VERIFY_BROWSE, "...", 400, 139, 20, 14, s::TabStop},

    {K::ListView, IDC_HASH_LIST, nullptr, 5, 166, 306, 188, s::TabStop | s::Group | s::CheckBoxes},

    {K::PushButton, IDC_HASH_VERIFY, " Verify", 316, 166, 54, 15, s::TabStop | s::Group},
    {K::PushButton, IDC_HASH_CANCEL, " Cancel", 372, 166, 54, 15, s::TabStop | s::Disabled},
    {K::GroupBox, IDC_HASH_FORMAT_GROUP, "Format", 316, 184, 110, 28},
    {K::ComboBox, IDC_HASH_CASE, nullptr, 322, 195, 98, 12, s::TabStop | s::Group},
    {K::GroupBox, IDC_HASH_CRC_GROUP, "CRC Custom", 316, 215, 110, 78},
    {K::Label, kStaticId, "Length", 322, 228, 28, 8},
    {K::Edit, IDC_HASH_CRC_LENGTH, nullptr, 352, 226, 58, 12, s::TabStop | s::Group | s::AutoHScroll},
    {K::UpDown, IDC_HASH_CRC_LENGTH_SPIN, nullptr, 410, 226, 10, 12},
    {K::Label, kStaticId, "Poly", 322, 242, 28, 8},
    {K::Edit, IDC_HASH_CRC_POLY, nullptr, 352, 240, 68, 12, s::TabStop | s::AutoHScroll},
    {K::Label, kStaticId, "Init", 322, 256, 28, 8},
    {K::Edit, IDC_HASH_CRC_INIT, nullptr, 352, 254, 68, 12, s::TabStop | s::AutoHScroll},
    {K::CheckBox, IDC_HASH_CRC_REFIN, "Refin", 322, 268, 40, 10, s::TabStop},
    {K::CheckBox, IDC_HASH_CRC_REFOUT, "Refout", 366, 268, 44, 10, s::TabStop},
    {K::Label, kStaticId, "Xorout", 322, 280, 28, 8},
    {K::Edit, IDC_HASH_CRC_XOROUT, nullptr, 352, 278, 68, 12, s::TabStop | s::AutoHScroll},

    {K::PushButton, IDC_HASH_CHECK_ALL, " Check All", 316, 297, 110, 13, s::TabStop | s::Group},
    {K::PushButton, IDC_HASH_UNCHECK_ALL, " Uncheck All", 316, 311, 110, 13, s::TabStop},
    {K::PushButton, IDC_HASH_CHECK_SELECTED, " Check Selected", 316, 325, 110, 13, s::TabStop},
    {K::PushButton, IDC_HASH_UNCHECK_SELECTED, " Uncheck Selected", 316, 339, 110, 13, s::TabStop},
};

// Below the two upper groups the page splits into columns: the list ends at 5 + 306 = 311, and the
// right column runs from 316 to 316 + 110 = 426, which leaves 5 of the 431. The CRC length edit is
// 58 wide instead of 68 to make room for its arrows: 352 + 58 = 410 is where they start, and with
// their width of 10 they end at 420 like the edits below. The "HASH to Verify" row is drawn
// between the two verify radios but listed after both, which keeps them one set.
constexpr DialogTemplate kHash{"Hash / Sum / CRC", 431, 358, d::Child, kHashControls};

// "Hash Verifying Results" (template 144, also the key pages' signature results): one list filling the window.
constexpr ControlTemplate kVerifyResultsControls[] = {
    {ControlKind::ListView, IDC_VERIFY_RESULTS_LIST, nullptr, 0, 0, 481, 293, style::TabStop | style::GridLines},
};
// The window and its list are both 481 by 293, so the two sizes have to be changed together or the
// list no longer fills the window. Unlike the pages it has no Child style: it is a window of its
// own, with a system menu, a maximize box and a border that can be dragged.
constexpr DialogTemplate kVerifyResults{"Hash Verifying Results", 481, 293,
                                        dialogstyle::SystemMenu | dialogstyle::Resizable | dialogstyle::MaximizeBox,
                                        kVerifyResultsControls};

} // namespace

// Registers two templates, of which only the first is used by the hash page alone. The RSA and
// elliptic pages show their signature results in the second, so this function is needed for them
// too.
void RegisterHashPageResources()
{
    // The page starts with the HMAC key edit and the Cancel button disabled, as the table sets
    // them, so code that starts a run or turns on HMAC has to enable them.
    RegisterDialogTemplate(IDD_HASH, kHash);
    // The id comes from HashVerifyResultsIds.h and not from the hash page's own ids, which lets
    // the key pages name this window without including the hash page's header.
    RegisterDialogTemplate(IDD_VERIFY_RESULTS, kVerifyResults);
}
