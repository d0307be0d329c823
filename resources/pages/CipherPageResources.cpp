// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/DialogTemplate.h"
#include "resources/ResourceIds.h"
#include "resources/pages/CipherPageIds.h"
#include "resources/pages/PageResources.h"

using namespace tessarin::ui;

namespace {

using K = ControlKind;
namespace s = tessarin::ui::style;
namespace d = tessarin::ui::dialogstyle;

// The four numbers of an entry are x, y, width and height. The order of entries matters for the
// three output radios: only the first has Group and the other two follow it directly, so they
// exclude one another, and the Group on the "Binary (.bin)" check box ends their set. A control
// inserted between them would split the choice. Labels with kStaticId cannot be told apart by id,
// so a label that must be moved or changed on its own needs an id, as the two notes have. Cancel
// starts disabled, and the MAC size starts as "0", which its label defines as the default.
constexpr ControlTemplate kCipherControls[] = {
    {K::GroupBox, IDC_CIPHER_KEY_GROUP, "Key and Initialization Vector (IV)", 5, 3, 421, 64},
    {K::Label, kStaticId, "Key", 11, 17, 26, 8},
    {K::ComboBox, IDC_CIPHER_KEY_FORMAT, nullptr, 38, 15, 70, 12, s::TabStop | s::Group},
    {K::Edit, IDC_CIPHER_KEY, nullptr, 112, 15, 308, 12, s::TabStop | s::AutoHScroll},
    {K::Label, kStaticId, "IV", 11, 32, 26, 8},
    {K::ComboBox, IDC_CIPHER_IV_FORMAT, nullptr, 38, 30, 70, 12, s::TabStop},
    {K::Edit, IDC_CIPHER_IV, nullptr, 112, 30, 308, 12, s::TabStop | s::AutoHScroll},
    {K::Label, IDC_CIPHER_KEYS_NOTE,
     "For multiple keys (as for triple DES), type them one after the other in the Key field.", 11, 45, 409, 8},
    {K::Label, IDC_CIPHER_LENGTH_NOTE,
     "With several ciphers checked, keys and IVs are cut or zero-extended to each cipher's size: type the longest "
     "length needed.",
     11, 55, 409, 8},
    {K::Label, kStaticId, "Block mode", 5, 73, 46, 8},
    {K::ComboBoxIcons, IDC_CIPHER_MODE, nullptr, 52, 71, 84, 12, s::TabStop | s::Group},
    {K::Label, kStaticId, "Padding", 142, 73, 32, 8},
    {K::ComboBox, IDC_CIPHER_PADDING, nullptr, 176, 71, 84, 12, s::TabStop},
    {K::DefPushButton, IDC_CIPHER_ENCODE, " Encode", 264, 69, 52, 16, s::TabStop | s::Group},
    {K::PushButton, IDC_CIPHER_DECODE, " Decode", 319, 69, 52, 16, s::TabStop},
    {K::PushButton, IDC_CIPHER_CANCEL, " Cancel", 374, 69, 52, 16, s::TabStop | s::Disabled},
    {K::GroupBox, IDC_CIPHER_AUTH_GROUP, "Authentication", 5, 88, 421, 28},
    {K::Label, kStaticId, "MAC Size (0=default)", 11, 101, 80, 8},
    {K::Edit, IDC_CIPHER_MAC_SIZE, "0", 92, 99, 26, 12, s::TabStop | s::Group | s::Number},
    {K::Label, kStaticId, "Auth Data", 124, 101, 40, 8},
    {K::ComboBox, IDC_CIPHER_AUTH_DATA_FORMAT, nullptr, 166, 99, 70, 12, s::TabStop},
    {K::Edit, IDC_CIPHER_AUTH_DATA, nullptr, 240, 99, 180, 12, s::TabStop | s::AutoHScroll},
    {K::GroupBox, IDC_CIPHER_OUTPUT_GROUP, "Output", 5, 119, 421, 66},
    {K::RadioButton, IDC_CIPHER_OUTPUT_LIST_MODE, "In Hex format in the list below", 11, 131, 200, 10,
     s::TabStop | s::Group},
    {K::RadioButton, IDC_CIPHER_OUTPUT_INPUT_MODE, "In files, in the directory of the input file", 11, 143, 200, 10},
    {K::RadioButton, IDC_CIPHER_OUTPUT_FOLDER_MODE, "In files, with all generated files in a single directory", 11, 155,
     200, 10},
    {K::CheckBox, IDC_CIPHER_BINARY, "Binary (.bin)", 216, 131, 70, 10, s::TabStop | s::Group},
    {K::CheckBox, IDC_CIPHER_HEX, "Hex String (.txt)", 290, 131, 90, 10, s::TabStop},
    {K::ComboBoxEdit, IDC_CIPHER_OUTPUT_FOLDER, nullptr, 216, 154, 184, 12, s::TabStop | s::AutoHScroll},
    {K::PushButton, IDC_CIPHER_BROWSE_FOLDER, "...", 404, 153, 18, 14, s::TabStop},
    {K::CheckBox, IDC_CIPHER_DATE_TIME,
     "Append date and time to the generated file name (format will be "
     "FileName_yyyy_mm_dd_hh_mm_ss.CipherName.Mode)",
     11, 170, 409, 10, s::TabStop},
    {K::ListView, IDC_CIPHER_LIST, nullptr, 5, 189, 346, 91, s::TabStop | s::Group | s::CheckBoxes},
    {K::PushButton, IDC_CIPHER_CHECK_ALL, " Check All", 356, 209, 70, 16, s::TabStop},
    {K::PushButton, IDC_CIPHER_UNCHECK_ALL, " Uncheck All", 356, 227, 70, 16, s::TabStop},
    {K::PushButton, IDC_CIPHER_CHECK_SELECTED, " Check Selected", 356, 245, 70, 16, s::TabStop},
    {K::PushButton, IDC_CIPHER_UNCHECK_SELECTED, " Uncheck Selected", 356, 263, 70, 16, s::TabStop},
};

// The size leaves a margin of 5 around the controls: the group boxes end at 5 + 421 = 426 of 431,
// and the list ends at 189 + 91 = 280 of 285. Moving a lower control down therefore means raising
// 285 by the same amount. The Child style marks a page that lives inside another window, not a
// window of its own.
constexpr DialogTemplate kCipher{"Cipher", 431, 285, d::Child, kCipherControls};

} // namespace

// Ties the page's number to its layout, so it has to run before the page is asked for by that
// number.
void RegisterCipherPageResources()
{
    // Both the template and its control table are constants at namespace scope, so they last for
    // the whole run of the program.
    RegisterDialogTemplate(IDD_CIPHER, kCipher);
}
