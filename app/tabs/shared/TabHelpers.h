// SPDX-License-Identifier: GPL-3.0-or-later
// What the RSA, Elliptic and Base64 pages share: the file picker of their path edits, their error boxes,
// typed text read as bytes, and showing written files in the file manager.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class CComboBoxControl;
class CDialogBase;
class CReportListView;

/** The three file pickers of the pages. */
enum class PickFileFilter
{
    KeyFile,       // "Bin,Hex,Txt,Pem" / "*.bin;*.hex;*.txt;*.pem", "All" / "*.*"; the file must exist
    SignatureFile, // "Sig" / "*.sig", "All" / "*.*"; the file must exist
    OutputFile,    // "All" / "*.*"; a new name may be typed
};

/** The items of a type combo that goes with a typed edit, in this order. */
enum TypedBufferKind : int
{
    TypedHexBuffer = 0,     // "Hex Buffer"
    TypedAsciiString = 1,   // "Ascii String"
    TypedUnicodeString = 2, // "Unicode String"
};

/**
 * The "Select File" dialog owned by the page; on OK the edit (a line edit or an editable combo) holds the
 * chosen path, on cancel it keeps its text. Any thread: a worker waits while the dialog is shown.
 */
void PickFileIntoEdit(CDialogBase& dialog, PickFileFilter filter, int editId);

/**
 * The text of the error box: message alone when engineText is null or empty, else message, ": " and
 * engineText cut to its first 1023 bytes (never inside a character).
 */
std::string EngineErrorText(std::string_view message, const char* engineText);
/** An error box with EngineErrorText. Any thread; a worker waits until the box is closed. */
void ReportEngineError(CDialogBase& dialog, std::string_view message, const char* engineText);

/** "Error opening file <path>" (" for writing" after it when forWriting); the path is never cut. */
std::string FileOpenErrorText(std::string_view path, bool forWriting);
/** An error box with FileOpenErrorText. Any thread. */
void ReportFileOpenError(CDialogBase& dialog, std::string_view path, bool forWriting);

/**
 * text as bytes of the given kind: hex digit pairs (other characters skipped, an odd last digit dropped), the
 * UTF-8 bytes of the text, or its UTF-16LE code units. Any other kind (no selection) gives no bytes.
 */
std::vector<std::uint8_t> TypedTextToBytes(int kind, std::string_view text);
/**
 * The bytes typed into the edit editId, read as the type selected in typeCombo (TypedTextToBytes). Any
 * thread: the controls are read on the GUI thread.
 */
std::vector<std::uint8_t> ReadTypedBuffer(const CComboBoxControl& typeCombo, const CDialogBase& dialog, int editId);

/**
 * Ctrl+A in the multi-line edit editId (a result box, read-only ones too) selects its whole text. GUI thread;
 * it holds as long as the edit lives.
 */
void InstallEditSelectAll(CDialogBase& dialog, int editId);

/**
 * Paths typed into the edits (line edits or editable combos) of the dialog complete from the file system, as the
 * shell's auto-completion did; the edits share one file-system model. GUI thread.
 */
void InstallPathCompletion(CDialogBase& dialog, std::initializer_list<int> editIds);

/**
 * The texts of column in the selected rows (or every row), in row order, joined with "\r\n", put on the
 * clipboard; the "Copy ... Results" items of the algorithm lists.
 */
void CopyListColumn(CDialogBase& dialog, CReportListView& list, int column, bool selectedOnly);
/** Widens the last column (the results) to what the list's width leaves after the other columns. */
void FitLastColumn(CReportListView& list, int listWidth, int scrollBarWidth);

/**
 * Shows folder in the file manager with the files selected, in their order; files that no longer exist are
 * left out, and with none left the folder is opened. Empty when it worked, else the error text for a box (a
 * folder that no longer exists too). Any thread.
 */
std::string OpenFolderAndSelectFiles(const std::string& folder, const std::vector<std::string>& files);
