// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/DialogTemplate.h"
#include "resources/ResourceIds.h"
#include "resources/pages/EllipticPageIds.h"
#include "resources/pages/PageResources.h"

using namespace tessarin::ui;

namespace {

using K = ControlKind;
namespace s = tessarin::ui::style;
namespace d = tessarin::ui::dialogstyle;

// The page lays out four groups: the algorithm, key generation, the operations and, inside them, the output.
// The hidden controls of the file-list layout are moved into place when the page starts.
constexpr ControlTemplate kEllipticControls[] = {
    {K::GroupBox, IDC_EC_ALGORITHM_GROUP, "Elliptic Curve Algorithm", 5, 3, 520, 31},
    {K::ComboBox, IDC_EC_ALGORITHM, nullptr, 12, 15, 150, 12, s::TabStop | s::Group},
    {K::ComboBox, IDC_EC_FIELD, nullptr, 168, 15, 60, 12, s::TabStop},
    {K::ComboBox, IDC_EC_CURVE, nullptr, 234, 15, 110, 12, s::TabStop},

    {K::GroupBox, IDC_EC_KEYGEN_GROUP, "Key Generation", 5, 37, 520, 64},
    {K::Label, kStaticId, "Seed", 12, 51, 60, 8},
    {K::ComboBox, IDC_EC_SEED_KIND, nullptr, 78, 49, 70, 12, s::TabStop | s::Group},
    {K::Edit, IDC_EC_SEED, nullptr, 153, 49, 282, 12, s::TabStop | s::AutoHScroll},
    {K::DefPushButton, IDC_EC_GENERATE, " Generate", 455, 48, 65, 16, s::TabStop},
    {K::Label, kStaticId, "Output Directory", 12, 68, 64, 8},
    {K::Edit, IDC_EC_KEY_FOLDER, nullptr, 78, 66, 332, 12, s::TabStop | s::AutoHScroll},
    {K::PushButton, IDC_EC_KEY_FOLDER_BROWSE, "...", 415, 65, 20, 14, s::TabStop},
    {K::Label, kStaticId, "Files Format", 12, 85, 64, 8},
    {K::CheckBox, IDC_EC_FORM_DER_BIN, "DER Binary (.bin)", 78, 84, 80, 10, s::TabStop | s::Group},
    {K::CheckBox, IDC_EC_FORM_DER_HEX, "DER Hex (.txt)", 163, 84, 70, 10, s::TabStop},
    {K::CheckBox, IDC_EC_FORM_PEM, "PEM (.txt openssl format)", 238, 84, 110, 10, s::TabStop},

    {K::GroupBox, IDC_EC_OPERATIONS_GROUP, "Operations", 5, 104, 520, 236},
    {K::Label, kStaticId, "Public Key File", 12, 118, 64, 8},
    {K::Edit, IDC_EC_PUBLIC_KEY, nullptr, 78, 116, 332, 12, s::TabStop | s::AutoHScroll | s::Group},
    {K::PushButton, IDC_EC_PUBLIC_KEY_BROWSE, "...", 415, 115, 20, 14, s::TabStop},
    {K::Label, kStaticId, "Private Key File", 12, 134, 64, 8},
    {K::Edit, IDC_EC_PRIVATE_KEY, nullptr, 78, 132, 332, 12, s::TabStop | s::AutoHScroll},
    {K::PushButton, IDC_EC_PRIVATE_KEY_BROWSE, "...", 415, 131, 20, 14, s::TabStop},
    {K::Label, kStaticId, "Key Files Format", 12, 150, 64, 8},
    {K::ComboBox, IDC_EC_KEY_FORMAT, nullptr, 78, 148, 70, 12, s::TabStop},
    {K::Label, IDC_EC_CONVERT_LABEL, "Convert Key from DER to PEM", 155, 150, 112, 8},
    {K::PushButton, IDC_EC_CONVERT, " Convert", 270, 146, 70, 16, s::TabStop},
    {K::PushButton, IDC_EC_KEYS_INFO, " Keys Info", 345, 146, 70, 16, s::TabStop},
    {K::Label, kStaticId, "Sig To Verify", 12, 168, 64, 8},
    {K::ComboBox, IDC_EC_SIGNATURE_SOURCE, nullptr, 78, 166, 80, 12, s::TabStop},
    {K::Edit, IDC_EC_SIGNATURE, nullptr, 163, 166, 247, 12, s::TabStop | s::AutoHScroll},
    {K::PushButton, IDC_EC_SIGNATURE_BROWSE, "...", 415, 165, 20, 14, s::TabStop},
    {K::Label, kStaticId, "Encoding Seed", 12, 184, 64, 8},
    {K::ComboBox, IDC_EC_ENCODING_SEED_KIND, nullptr, 78, 182, 70, 12, s::TabStop},
    {K::Edit, IDC_EC_ENCODING_SEED, nullptr, 153, 182, 282, 12, s::TabStop | s::AutoHScroll},
    {K::Label, IDC_EC_INPUT_FORMAT_LABEL, "Input Data Format", 12, 200, 64, 8},
    {K::ComboBox, IDC_EC_INPUT_FORMAT, nullptr, 78, 198, 70, 12, s::TabStop},
    {K::PushButton, IDC_EC_SIGN, " Sign", 455, 115, 65, 16, s::TabStop | s::Group},
    {K::PushButton, IDC_EC_VERIFY, " Verify", 455, 133, 65, 16, s::TabStop},
    {K::PushButton, IDC_EC_ENCODE, " Encode", 455, 151, 65, 16, s::TabStop},
    {K::PushButton, IDC_EC_DECODE, " Decode", 455, 169, 65, 16, s::TabStop},
    {K::PushButton, IDC_EC_CANCEL, " Cancel", 455, 190, 65, 16, s::TabStop | s::Disabled},

    {K::GroupBox, IDC_EC_OUTPUT_GROUP, "Output", 10, 214, 510, 121},
    {K::RadioButton, IDC_EC_OUTPUT_FILE, "File", 16, 228, 40, 10, s::TabStop | s::Group},
    {K::RadioButton, IDC_EC_OUTPUT_BUFFER, "Buffer", 16, 246, 40, 10},
    {K::ComboBox, IDC_EC_OUTPUT_FORMAT, nullptr, 60, 227, 70, 12, s::TabStop | s::Group},
    {K::Edit, IDC_EC_OUTPUT_PATH, nullptr, 135, 227, 355, 12, s::TabStop | s::AutoHScroll},
    {K::PushButton, IDC_EC_OUTPUT_PATH_BROWSE, "...", 495, 226, 20, 14, s::TabStop},
    {K::MultiLineEdit, IDC_EC_RESULT, nullptr, 60, 245, 455, 85, s::TabStop | s::ReadOnly | s::VScroll},
    {K::Label, IDC_EC_FILE_FORMAT_LABEL, "File Format", 16, 228, 40, 8, s::Hidden},
    {K::RadioButton, IDC_EC_OUTPUT_BESIDE_INPUT,
     "Output files in the directory of the input file (Filename.ext.algo, Filename.ext.algo.decoded, "
     "Filename.ext.algo.sig)",
     16, 246, 495, 10, s::TabStop | s::Group | s::Hidden},
    {K::RadioButton, IDC_EC_OUTPUT_SINGLE_FOLDER, "All output files in a single directory", 16, 262, 135, 10,
     s::Hidden},
};

// The operations group ends at 104 + 236 = 340 of 345 and at 5 + 520 = 525 of 530, which leaves a
// margin of 5. The output group lies inside it, from 214 to 214 + 121 = 335, so making the output
// taller means growing the operations group and the page as well. The hidden controls need no room
// of their own: the "File Format" label has the position of the "File" radio (16, 228), and the
// first hidden radio that of "Buffer" (16, 246). The controls of one layout must be hidden before
// those of the other are shown there.
constexpr DialogTemplate kElliptic{"Elliptic", 530, 345, d::Child, kEllipticControls};

} // namespace

// Registers the page alone. The windows that the key pages share are registered elsewhere: "Keys
// Info" by RegisterRsaPageResources and the verification results by RegisterHashPageResources.
// Those two functions must therefore also have run before this page can open either window, even
// if the RSA and hash pages themselves are never shown.
void RegisterEllipticPageResources()
{
    // The id given here is the one the page must later be requested by. The output radios in the
    // registered table form two separate sets, because "File" and the first hidden radio each
    // carry Group and each is followed directly by its one partner. Choosing between "File" and
    // "Buffer" thus leaves the choice of output directory alone. A new radio has to go directly
    // after the set it belongs to, before the next entry with Group.
    RegisterDialogTemplate(IDD_ELLIPTIC, kElliptic);
}
