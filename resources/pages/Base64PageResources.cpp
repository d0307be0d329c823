// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/DialogTemplate.h"
#include "resources/ResourceIds.h"
#include "resources/pages/Base64PageIds.h"
#include "resources/pages/PageResources.h"

using namespace tessarin::ui;

namespace {

using K = ControlKind;
namespace s = tessarin::ui::style;
namespace d = tessarin::ui::dialogstyle;

// The list-input radios (1329, 1330) sit where the single-input ones are; the page shows one pair at a time.
constexpr ControlTemplate kBase64Controls[] = {
    {K::GroupBox, IDC_BASE64_OUTPUT_GROUP, "Output", 5, 3, 520, 300},
    {K::RadioButton, IDC_BASE64_OUTPUT_FILE, "File", 11, 16, 40, 10, s::TabStop | s::Group},
    {K::RadioButton, IDC_BASE64_OUTPUT_BUFFER, "Buffer", 11, 31, 40, 10},
    {K::ComboBoxEdit, IDC_BASE64_OUTPUT, nullptr, 55, 15, 440, 12, s::TabStop | s::AutoHScroll | s::Group},
    {K::PushButton, IDC_BASE64_OUTPUT_BROWSE, "...", 499, 14, 20, 14, s::TabStop},
    {K::MultiLineEdit, IDC_BASE64_RESULT, nullptr, 55, 31, 464, 266,
     s::TabStop | s::ReadOnly | s::VScroll | s::AutoHScroll},
    {K::RadioButton, IDC_BASE64_NEXT_TO_INPUT,
     "Output files in the directory of the input file (Filename.ext.b64, Filename.ext.b64.decoded)", 11, 16, 400, 10,
     s::TabStop | s::Group | s::Hidden},
    {K::RadioButton, IDC_BASE64_SINGLE_FOLDER, "All output files in a single directory", 11, 31, 140, 10, s::Hidden},
    {K::CheckBox, IDC_BASE64_URL_MODE, "Base64 URL mode", 5, 310, 100, 10, s::TabStop | s::Group},
    {K::PushButton, IDC_BASE64_ENCODE, " Encode", 345, 307, 56, 16, s::TabStop | s::Group},
    {K::PushButton, IDC_BASE64_DECODE, " Decode", 407, 307, 56, 16, s::TabStop},
    {K::PushButton, IDC_BASE64_CANCEL, " Cancel", 469, 307, 56, 16, s::TabStop | s::Disabled},
};

// A child page whose 530 by 328 units fit the main window's tab control of 537 by 382. It opens in
// the single-input state: File and Buffer are visible, the two list-input radios at the same
// positions (11,16 and 11,31) are hidden, and Cancel is disabled. Code that switches modes has to
// hide one pair when it shows the other, or they overlap.
constexpr DialogTemplate kBase64{"Base64", 530, 328, d::Child, kBase64Controls};

} // namespace

void RegisterBase64PageResources()
{
    // Only the template is registered. The Encode and Decode icon ids are aliases of IDI_ENCODE
    // and IDI_DECODE, 116 and 117, which the program-wide icon table already covers.
    RegisterDialogTemplate(IDD_BASE64, kBase64);
}
