// SPDX-License-Identifier: GPL-3.0-or-later
#include "resources/ProgramResources.h"

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Icons.h"
#include "platform/ui/Messages.h"
#include "resources/ResourceIds.h"
#include "resources/pages/PageResources.h"

#include <QtGlobal>

using namespace tessarin::ui;

namespace {

using K = ControlKind;
namespace s = tessarin::ui::style;
namespace d = tessarin::ui::dialogstyle;

// Positions are x, y, width, height. The input row is packed to end inside the group box: the text
// field stops at 96+380=476, browse takes 480 to 500, and the two icon buttons end at 520 and 539,
// left of the box's edge at 542. Browse and both icon buttons start hidden, so a window that shows
// only this template has none of them until code reveals them.
constexpr ControlTemplate kMainControls[] = {
    {K::GroupBox, IDC_INPUT_GROUP, "Input", 5, 2, 537, 33},
    {K::ComboBox, IDC_INPUT_TYPE, nullptr, 11, 16, 80, 12, s::TabStop | s::Group},
    {K::ComboBoxEdit, IDC_INPUT_TEXT, nullptr, 96, 16, 380, 12, s::TabStop | s::AutoHScroll},
    {K::PushButton, IDC_INPUT_BROWSE, "...", 480, 15, 20, 14, s::TabStop | s::Hidden},
    {K::CheckBox, IDC_INCLUDE_SUBDIRECTORIES, "Include Subdirectories", 503, 15, 17, 14,
     s::TabStop | s::PushLike | s::Flat | s::IconButton | s::Hidden},
    {K::PushButton, IDC_FOLDER_FILTERS, "Directory Files Filters", 522, 15, 17, 14,
     s::TabStop | s::Flat | s::IconButton | s::Hidden},
    {K::TabControl, IDC_TABS, nullptr, 5, 39, 537, 382, s::TabStop | s::Group},
};

// IDC_FILTERS_INCLUDE_ENABLED has the same value, 1305, as the main window's IDC_FOLDER_FILTERS,
// so a control id identifies a control only together with its dialog. The Cancel button ends at
// 197+56=253, flush with the edit fields at 7+246.
constexpr ControlTemplate kFolderFiltersControls[] = {
    {K::CheckBox, IDC_FILTERS_INCLUDE_ENABLED, "Enable Include Filters", 7, 7, 200, 10, s::TabStop | s::Group},
    {K::Label, kStaticId, "Include Filters (something like *.exe;*.dll;*.ocx)", 7, 21, 246, 8},
    {K::Edit, IDC_FILTERS_INCLUDE, nullptr, 7, 31, 246, 12, s::TabStop | s::AutoHScroll},
    {K::CheckBox, IDC_FILTERS_EXCLUDE_ENABLED, "Enable Exclude Filters", 7, 51, 200, 10, s::TabStop | s::Group},
    {K::Label, kStaticId, "Exclude Filters (something like *.obj;*.o;*.pdb)", 7, 65, 246, 8},
    {K::Edit, IDC_FILTERS_EXCLUDE, nullptr, 7, 75, 246, 12, s::TabStop | s::AutoHScroll},
    {K::DefPushButton, IDOK, " OK", 136, 97, 56, 16, s::TabStop | s::Group},
    {K::PushButton, IDCANCEL, " Cancel", 197, 97, 56, 16, s::TabStop},
};

// Group on Ascii opens the set of three encoding radios and Group on the code page box begins the
// next one; a radio added between them joins the set. The warning starts hidden and fits between
// the buttons and the Hex label (60+18=78, label at 82). Its doubled backslash puts a visible \0
// on screen, where a single one would end the C string early.
constexpr ControlTemplate kStringHexControls[] = {
    {K::Label, kStaticId, "String", 7, 7, 100, 8},
    {K::ComboBoxEdit, IDC_STRHEX_STRING, nullptr, 7, 17, 516, 12, s::TabStop | s::AutoHScroll},
    {K::PushButton, IDC_STRHEX_TO_HEX, "String To Hex", 7, 37, 78, 16, s::TabStop | s::Group},
    {K::PushButton, IDC_STRHEX_TO_STRING, "Hex to String", 90, 37, 78, 16, s::TabStop},
    {K::GroupBox, IDC_STRHEX_ENCODING_GROUP, "Encoding convention", 176, 31, 347, 28},
    {K::RadioButton, IDC_STRHEX_ASCII, "Ascii", 183, 43, 36, 10, s::TabStop | s::Group},
    {K::RadioButton, IDC_STRHEX_UNICODE, "Unicode 16", 222, 43, 54, 10},
    {K::RadioButton, IDC_STRHEX_UTF8, "Utf8", 279, 43, 32, 10},
    {K::ComboBoxIcons, IDC_STRHEX_CODE_PAGE, nullptr, 315, 41, 202, 12, s::TabStop | s::Group},
    {K::Label, IDC_STRHEX_WARNING, "Warning :\nString not \\0 ended", 7, 60, 160, 18, s::Hidden},
    {K::Label, kStaticId, "Hex", 7, 82, 100, 8},
    {K::ComboBoxEdit, IDC_STRHEX_HEX, nullptr, 7, 92, 516, 12, s::TabStop | s::AutoHScroll},
};

// The icon's text "#102" is the value of IDI_PROGRAM written out as a string, so the compiler
// won't notice if the two drift apart: change them together. Title and links carry no text here.
constexpr ControlTemplate kAboutControls[] = {
    {K::Icon, kStaticId, "#102", 12, 10, 22, 22},
    {K::Label, IDC_ABOUT_TITLE, nullptr, 40, 14, 236, 16, s::Center},
    {K::Link, IDC_ABOUT_LINKS, nullptr, 40, 44, 270, 44},
    {K::Label, IDC_ABOUT_DONATE_LABEL, "Make a donation ", 40, 103, 90, 12},
    {K::DefPushButton, IDC_ABOUT_DONATE, "Donate", 134, 101, 80, 16, s::TabStop},
};

// The only resizable template here. The tab control covers 537 by 382 of its 547 by 436 units,
// which leaves room for a 530-wide child page.
constexpr DialogTemplate kMain{"Tessarin", 547, 436, d::Resizable | d::MinimizeBox | d::MaximizeBox | d::SystemMenu,
                               kMainControls};
// Not a child: it has its own system menu and is centered.
constexpr DialogTemplate kFolderFilters{"Folders Filters", 260, 120, d::SystemMenu | d::Center, kFolderFiltersControls};
constexpr DialogTemplate kStringHex{"String <-> Hex", 530, 120, d::Child, kStringHexControls};
constexpr DialogTemplate kAbout{"About", 316, 141, d::Child, kAboutControls};

// One row of the icon table: the id that windows refer to and the image it stands for.
struct IconSource
{
    // Must not recur with a different source, or its registration is refused and startup reports
    // false.
    int id;
    // Qt resource path, the ":/" prefix meaning compiled-in data rather than a disk file. Several
    // ids may name the same file, as the six copy items do with copy.svg.
    const char* source;
};
// Every icon of the program, each id once: the pages and dialogs that show the same icon share its id.
constexpr IconSource kIcons[] = {
    {IDI_PROGRAM, ":/icons/tessarin.svg"},
    {IDI_HASH, ":/icons/hash.svg"},
    {IDI_OK, ":/icons/ok.svg"},
    {IDI_UNCHECK_ALL, ":/icons/uncheckall.svg"},
    {IDI_CHECK_SELECTED, ":/icons/checkselected.svg"},
    {IDI_UNCHECK_SELECTED, ":/icons/uncheckselected.svg"},
    {IDI_LIST_COPY_SELECTED, ":/icons/copy.svg"},
    {IDI_LIST_COPY_ALL, ":/icons/copy.svg"},
    {IDI_LIST_SAVE_SELECTED, ":/icons/save.svg"},
    {IDI_LIST_SAVE_ALL, ":/icons/save.svg"},
    {IDI_CIPHER, ":/icons/cipher.svg"},
    {IDI_ENCODE, ":/icons/encode.svg"},
    {IDI_DECODE, ":/icons/decode.svg"},
    {IDI_VERIFY, ":/icons/verify.svg"},
    {IDI_RSA, ":/icons/rsa.svg"},
    {IDI_BASE64, ":/icons/base64.svg"},
    {IDI_SIGN, ":/icons/sign.svg"},
    {IDI_GENERATE, ":/icons/generate.svg"},
    {IDI_CANCEL, ":/icons/cancel.svg"},
    {IDI_DONATE, ":/icons/donate.svg"},
    {IDI_ABOUT, ":/icons/about.svg"},
    {IDI_STRING_HEX, ":/icons/stringhex.svg"},
    {IDI_HEX_TO_STRING, ":/icons/fromhex.svg"},
    {IDI_STRING_TO_HEX, ":/icons/tohex.svg"},
    {IDI_CONVERT_TO_PEM, ":/icons/topem.svg"},
    {IDI_CONVERT_TO_DER, ":/icons/toder.svg"},
    {IDI_HASH_LIST_COPY_SELECTED, ":/icons/copy.svg"},
    {IDI_HASH_LIST_COPY_ALL, ":/icons/copy.svg"},
    {IDI_CIPHER_LIST_COPY_SELECTED, ":/icons/copy.svg"},
    {IDI_CIPHER_LIST_COPY_ALL, ":/icons/copy.svg"},
    {IDI_ELLIPTIC, ":/icons/elliptic.svg"},
    {IDI_SUBDIRECTORIES, ":/icons/subfolders.svg"},
    {IDI_FOLDER_FILTERS, ":/icons/filters.svg"},
    {IDI_KEYS_INFO, ":/icons/keysinfo.svg"},
};

} // namespace

// Stays outside any namespace because Q_INIT_RESOURCE cannot be used inside one. Resource data is
// initialized first, then dialog templates, then icons. The result comes from the icon loop alone;
// the template and page registrations have no influence on it.
bool RegisterProgramResources()
{
    // The icons are compiled into this static library; make sure the linker keeps them.
    Q_INIT_RESOURCE(resources);
    RegisterDialogTemplate(IDD_MAIN, kMain);
    RegisterDialogTemplate(IDD_FOLDER_FILTERS, kFolderFilters);
    RegisterDialogTemplate(IDD_STRING_HEX, kStringHex);
    RegisterDialogTemplate(IDD_ABOUT, kAbout);
    // The pages register their own templates, as the Base64 page does with a constant private to
    // its source file; a new page needs its call added here.
    RegisterHashPageResources();
    RegisterCipherPageResources();
    RegisterRsaPageResources();
    RegisterEllipticPageResources();
    RegisterBase64PageResources();
    // Starts true and can only turn false: one refused icon decides the result.
    bool iconsAccepted = true;
    // RegisterIcon stands left of && so that it runs for each row. With the operands swapped, a
    // refusal at the third icon would short-circuit the rest and leave them unregistered.
    for (const IconSource& icon : kIcons)
        iconsAccepted = RegisterIcon(icon.id, icon.source) && iconsAccepted;
    return iconsAccepted;
}
