// SPDX-License-Identifier: GPL-3.0-or-later
// What the input selector of the main window holds; stored as the option "InputType".
#pragma once

enum InputType : int
{
    InputType_File = 0,          ///< "File(s)": one existing file
    InputType_Folder = 1,        ///< "Folder": an existing folder, searched for files
    InputType_HexBuffer = 2,     ///< "Hex Buffer": bytes typed as hex digits
    InputType_AsciiString = 3,   ///< "Ascii String": the UTF-8 bytes of the text
    InputType_UnicodeString = 4, ///< "Unicode String": the UTF-16LE bytes of the text
    InputType_Custom = 5,        ///< supplied by an embedding host; not offered by this program
    InputType_FileList = 6,      ///< several paths separated by ';', shown as "File(s)"
    InputType_None = -1,         ///< before the first selection
};

/** True for the types whose input is a list of files (Folder and ';' lists). */
inline bool IsMultiFileType(int type)
{
    return type == InputType_Folder || type == InputType_FileList;
}

/** True for the types that name files or folders. */
inline bool IsFileType(int type)
{
    return type == InputType_File || type == InputType_Folder || type == InputType_FileList;
}
