// SPDX-License-Identifier: GPL-3.0-or-later
// The Base64 page's work without its window: encode or decode every input item into the result box, one
// file, files beside the inputs or one folder, with the status, progress, cancel and final messages.
#pragma once

#include "app/tabs/shared/OutputMode.h"
#include "app/tabs/shared/RunReport.h"

#include <cstddef>
#include <cstdint>
#include <string>

class CInputSource;
class IDataProvider;

/** What a run needs, taken from the page when its command starts. */
struct Base64Request
{
    bool encode = true;
    bool urlMode = false;
    int outputMode = OutputMode_Buffer;
    /** The output combo's text: the file (mode 1) or the folder (mode 3); relative to the start folder. */
    std::string outputText;
    bool showMessageBoxOnSuccess = true;
};

/** How a run reaches the page besides the common report; the page answers through its window. Worker thread. */
class IBase64Report : public IRunReport
{
public:
    virtual void SetWaitCursor(bool on) = 0;
    /** The text of the result box (buffer output). */
    virtual void ShowResult(std::string text) = 0;
};

/** The ending of an output file for modes 2 and 3, after the input's name: ".b64", ".b64.decoded" when decoding. */
std::string Base64OutputEnding(bool encode);

/**
 * The result box's text: for encoding the header and the Base64 text; for decoding the header and the bytes
 * in hex, then their reading as 8-bit text when no byte is 0, else as UTF-16LE text when none of the first
 * size / 2 units is 0.
 */
std::string Base64BufferText(bool encode, const std::uint8_t* bytes, std::size_t size);

/** The output file of mode 1 for input: empty with errorText set when it cannot be used. */
std::string ResolveOutputFilePath(const std::string& outputText, IDataProvider* input, std::string& errorText);

/** The output folder of mode 3, created when missing, ending with '/'; empty with errorText on failure. */
std::string PrepareOutputDirectory(const std::string& outputText, std::string& errorText);

/** Runs one Encode or Decode over source. Worker thread; the source is used and left to its owner. */
void Base64Worker(const Base64Request& request, CInputSource& source, IBase64Report& report);
