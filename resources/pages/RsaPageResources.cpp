// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/DialogTemplate.h"
#include "resources/pages/PageResources.h"
#include "resources/pages/RsaPageIds.h"

using namespace tessarin::ui;

namespace {

using K = ControlKind;
namespace s = tessarin::ui::style;
namespace d = tessarin::ui::dialogstyle;

// Two layouts share the output group. The hidden "File Format" label has the position of the
// "File" radio (11, 201), the first hidden radio that of "Buffer" (11, 216), and the second, at y
// 232, lies over the result box that begins at 230. One set must be hidden before the other is
// shown. Take the spacing of rows from the edits, which are 17 apart, and not from the combo
// boxes: their height of 60 would carry the key format box from 114 to 174, across the three rows
// below it.
constexpr ControlTemplate kRsaControls[] = {
    {K::GroupBox, IDC_RSA_KEY_GENERATION_GROUP, "Key Generation", 5, 3, 414, 62},
    {K::Label, kStaticId, "Key Length", 11, 17, 40, 8},
    {K::Edit, IDC_RSA_KEY_LENGTH, nullptr, 55, 15, 36, 12, s::TabStop | s::Number | s::Group},
    {K::Label, kStaticId, "Seed", 97, 17, 20, 8},
    {K::ComboBox, IDC_RSA_SEED_KIND, nullptr, 119, 15, 68, 60, s::TabStop},
    {K::Edit, IDC_RSA_SEED, nullptr, 191, 15, 159, 12, s::TabStop | s::AutoHScroll},
    {K::DefPushButton, IDC_RSA_GENERATE, " Generate", 355, 13, 60, 16, s::TabStop},
    {K::Label, kStaticId, "Output Directory", 11, 33, 58, 8},
    {K::Edit, IDC_RSA_KEY_FOLDER, nullptr, 72, 31, 253, 12, s::TabStop | s::AutoHScroll},
    {K::PushButton, IDC_RSA_KEY_FOLDER_BROWSE, "...", 330, 30, 20, 14, s::TabStop},
    {K::Label, kStaticId, "Files Format", 11, 50, 58, 8},
    {K::CheckBox, IDC_RSA_DER_BINARY, "DER Binary (.bin)", 72, 49, 80, 10, s::TabStop | s::Group},
    {K::CheckBox, IDC_RSA_DER_HEX, "DER Hex (.txt)", 156, 49, 72, 10, s::TabStop},
    {K::CheckBox, IDC_RSA_PEM, "PEM (.txt openssl format)", 232, 49, 118, 10, s::TabStop},

    {K::GroupBox, IDC_RSA_OPERATIONS_GROUP, "Operations", 5, 68, 414, 117},
    {K::Label, kStaticId, "Public Key File", 11, 82, 68, 8},
    {K::Edit, IDC_RSA_PUBLIC_KEY, nullptr, 80, 80, 245, 12, s::TabStop | s::AutoHScroll | s::Group},
    {K::PushButton, IDC_RSA_PUBLIC_KEY_BROWSE, "...", 330, 79, 20, 14, s::TabStop},
    {K::Label, kStaticId, "Private Key File", 11, 99, 68, 8},
    {K::Edit, IDC_RSA_PRIVATE_KEY, nullptr, 80, 97, 245, 12, s::TabStop | s::AutoHScroll},
    {K::PushButton, IDC_RSA_PRIVATE_KEY_BROWSE, "...", 330, 96, 20, 14, s::TabStop},
    {K::Label, kStaticId, "Key Files Format", 11, 116, 68, 8},
    {K::ComboBox, IDC_RSA_KEY_FORMAT, nullptr, 80, 114, 66, 60, s::TabStop},
    {K::Label, IDC_RSA_CONVERT_LABEL, "Convert Key from DER to PEM", 151, 116, 105, 8},
    {K::PushButton, IDC_RSA_CONVERT, " Convert", 258, 112, 46, 15, s::TabStop},
    {K::PushButton, IDC_RSA_KEYS_INFO, " Keys Info", 306, 112, 44, 15, s::TabStop},
    {K::Label, kStaticId, "Sig To Verify", 11, 133, 68, 8},
    {K::ComboBox, IDC_RSA_SIGNATURE_SOURCE, nullptr, 80, 131, 66, 60, s::TabStop},
    {K::Edit, IDC_RSA_SIGNATURE, nullptr, 151, 131, 174, 12, s::TabStop | s::AutoHScroll},
    {K::PushButton, IDC_RSA_SIGNATURE_BROWSE, "...", 330, 130, 20, 14, s::TabStop},
    {K::Label, kStaticId, "Encoding Seed", 11, 150, 68, 8},
    {K::ComboBox, IDC_RSA_ENCODING_SEED_KIND, nullptr, 80, 148, 66, 60, s::TabStop},
    {K::Edit, IDC_RSA_ENCODING_SEED, nullptr, 151, 148, 199, 12, s::TabStop | s::AutoHScroll},
    {K::Label, IDC_RSA_INPUT_FORMAT_LABEL, "Input Data Format", 11, 167, 68, 8},
    {K::ComboBox, IDC_RSA_INPUT_FORMAT, nullptr, 80, 165, 66, 60, s::TabStop},
    {K::PushButton, IDC_RSA_SIGN, " Sign", 355, 79, 60, 16, s::TabStop},
    {K::PushButton, IDC_RSA_VERIFY, " Verify", 355, 97, 60, 16, s::TabStop},
    {K::PushButton, IDC_RSA_ENCODE, " Encode", 355, 115, 60, 16, s::TabStop},
    {K::PushButton, IDC_RSA_DECODE, " Decode", 355, 133, 60, 16, s::TabStop},
    {K::PushButton, IDC_RSA_CANCEL, " Cancel", 355, 163, 60, 16, s::TabStop | s::Disabled},

    {K::GroupBox, IDC_RSA_OUTPUT_GROUP, "Output", 5, 188, 414, 128},
    {K::RadioButton, IDC_RSA_OUTPUT_FILE, "File", 11, 201, 40, 10, s::TabStop | s::Group},
    {K::RadioButton, IDC_RSA_OUTPUT_BUFFER, "Buffer", 11, 216, 40, 10},
    {K::ComboBox, IDC_RSA_OUTPUT_FORMAT, nullptr, 55, 199, 62, 60, s::TabStop | s::Group},
    {K::Edit, IDC_RSA_OUTPUT, nullptr, 122, 199, 267, 12, s::TabStop | s::AutoHScroll},
    {K::PushButton, IDC_RSA_OUTPUT_BROWSE, "...", 394, 198, 20, 14, s::TabStop},
    {K::MultiLineEdit, IDC_RSA_RESULT, nullptr, 11, 230, 403, 80, s::TabStop | s::ReadOnly | s::VScroll},
    {K::Label, IDC_RSA_FILE_FORMAT_LABEL, "File Format", 11, 201, 42, 8, s::Hidden},
    {K::RadioButton, IDC_RSA_NEXT_TO_INPUT,
     "Output files in the directory of the input file (Filename.ext.rsa, Filename.ext.rsa.decoded, Filename.ext.sig)",
     11, 216, 403, 10, s::TabStop | s::Group | s::Hidden},
    {K::RadioButton, IDC_RSA_SINGLE_FOLDER, "All output files in a single directory", 11, 232, 140, 10, s::Hidden},
};

// The text box has the same 318 by 221 as the window, so it fills it. It is read-only, which
// leaves the key details open to reading but not to editing, and it scrolls in both directions for
// long lines and long keys.
constexpr ControlTemplate kKeysInfoControls[] = {
    {K::MultiLineEdit, IDC_KEYS_INFO_TEXT, nullptr, 0, 0, 318, 221,
     s::TabStop | s::ReadOnly | s::VScroll | s::AutoHScroll | s::Border},
};

// The output group ends at 188 + 128 = 316 of 321, and the groups end at 5 + 414 = 419 of 424, so
// a margin of 5 remains on both sides.
constexpr DialogTemplate kRsa{"Rsa (OAEP SHA1)", 424, 321, d::Child, kRsaControls};
// A separate window that can be resized but, unlike the verification results, has no maximize box.
constexpr DialogTemplate kKeysInfo{"Keys Info", 318, 221, d::SystemMenu | d::Resizable, kKeysInfoControls};

} // namespace

// Registers the RSA page and the "Keys Info" window, which the elliptic page uses as well. It must
// run before either of the two pages opens that window.
void RegisterRsaPageResources()
{
    // The page's template number is written out here, so whatever opens the page has to ask for
    // 119, and a change of the number has to be made in both places.
    RegisterDialogTemplate(119, kRsa);
    // Registered once, here, for both key pages. The elliptic page's own function does not
    // register it.
    RegisterDialogTemplate(IDD_KEYS_INFO, kKeysInfo);
}
