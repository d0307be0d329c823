// SPDX-License-Identifier: GPL-3.0-or-later
// Dialog templates: C++ tables in dialog units, as the program's resources describe its windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tessarin::ui {

/** The kind of one control of a template; each maps onto one Qt widget (see DialogWindow). */
enum class ControlKind : int
{
    PushButton,    // QPushButton
    DefPushButton, // QPushButton, the default button (Enter)
    CheckBox,      // QCheckBox; with style::PushLike a checkable QPushButton
    RadioButton,   // QRadioButton; style::Group starts a new exclusive group
    GroupBox,      // QGroupBox frame with a title; the controls over it are its siblings
    Label,         // QLabel, left aligned (style::Center, style::Right); '&' gives the next control a mnemonic
    Icon,          // QLabel showing the icon whose id is the text's number ("#130") or nothing
    Edit,          // QLineEdit (style::ReadOnly, style::Password, style::Number, style::Center, style::Right)
    MultiLineEdit, // QPlainTextEdit; with style::ReadOnly a TextView (style::AutoHScroll keeps lines unwrapped)
    ComboBox,      // QComboBox, drop-down list (no edit field)
    ComboBoxEdit,  // QComboBox with an edit field
    ComboBoxIcons, // QComboBox whose items carry icons and item data (drop-down list)
    ListView,      // ReportTableView: a list in report mode (style::CheckBoxes, style::SingleSel)
    TabControl,    // QTabWidget that hosts pages
    ProgressBar,   // QProgressBar, range 0 to 100
    Link,          // QLabel with <a href="...">text</a> markup; a click is the notification kLinkClick
    UpDown,        // UpDownControl: arrows that step the number of the edit just before it in the template
};

/** Style flags of a control (any combination; flags that a kind does not know are ignored). */
namespace style {
inline constexpr std::uint32_t None = 0;
inline constexpr std::uint32_t Group = 1u << 0;    // starts a group (radio groups, MoveControlGroup)
inline constexpr std::uint32_t TabStop = 1u << 1;  // reachable with the Tab key
inline constexpr std::uint32_t Disabled = 1u << 2; // created disabled
inline constexpr std::uint32_t Hidden = 1u << 3;   // created hidden
inline constexpr std::uint32_t Border = 1u << 4;   // sunken frame (labels)
inline constexpr std::uint32_t ReadOnly = 1u << 5;
inline constexpr std::uint32_t Password = 1u << 6;
inline constexpr std::uint32_t Number = 1u << 7; // digits only
inline constexpr std::uint32_t Center = 1u << 8;
inline constexpr std::uint32_t Right = 1u << 9;
inline constexpr std::uint32_t AutoHScroll = 1u << 10; // edits: no wrapping
inline constexpr std::uint32_t VScroll = 1u << 11;
inline constexpr std::uint32_t Flat = 1u << 12;       // buttons
inline constexpr std::uint32_t PushLike = 1u << 13;   // check boxes drawn as push buttons
inline constexpr std::uint32_t IconButton = 1u << 14; // buttons: the text is only a tooltip; set the icon later
inline constexpr std::uint32_t CheckBoxes = 1u << 15; // list views: a check box in column 0
inline constexpr std::uint32_t SingleSel = 1u << 16;  // list views: one selected row at most
inline constexpr std::uint32_t NoSortHeader = 1u << 17;
inline constexpr std::uint32_t GridLines = 1u << 18;
inline constexpr std::uint32_t Sort = 1u << 19;       // combo boxes: keep items sorted
inline constexpr std::uint32_t WantReturn = 1u << 20; // multi-line edits: Enter inserts a line
} // namespace style

/** Window flags of a template. */
namespace dialogstyle {
inline constexpr std::uint32_t None = 0;
inline constexpr std::uint32_t Child = 1u << 0;     // a page laid into another window (no frame, no title)
inline constexpr std::uint32_t Resizable = 1u << 1; // the user may resize the window
inline constexpr std::uint32_t MinimizeBox = 1u << 2;
inline constexpr std::uint32_t MaximizeBox = 1u << 3;
inline constexpr std::uint32_t SystemMenu = 1u << 4; // a close button in the title bar
inline constexpr std::uint32_t Center = 1u << 5;     // centred on its owner when shown
} // namespace dialogstyle

/** The id of controls that need none (labels, group boxes). */
inline constexpr int kStaticId = -1;

struct ControlTemplate
{
    ControlKind kind;
    int id;           // unique in its dialog, or kStaticId
    const char* text; // UTF-8; may be null
    int x, y, cx, cy; // dialog units
    std::uint32_t style = style::None;
};

struct DialogTemplate
{
    const char* title; // UTF-8
    int cx, cy;        // client size in dialog units
    std::uint32_t style = dialogstyle::None;
    std::span<const ControlTemplate> controls = {};
    /** Point size of the dialog font; 0 takes the desktop's font as it is. */
    int fontPointSize = 0;
};

/**
 * Registers a template under a resource id (the program's resources do this once at start, on the GUI thread).
 * A second registration of the same id replaces the first. The template must outlive the program's windows.
 */
void RegisterDialogTemplate(int id, const DialogTemplate& dialogTemplate);
/** The template registered under id, or null. */
const DialogTemplate* FindDialogTemplate(int id);

} // namespace tessarin::ui
