// SPDX-License-Identifier: GPL-3.0-or-later
// Base64 encoding and decoding of a data-source window into another data source.
#pragma once

#include <cstdint>

class IDataProvider;

/**
 * Writes the Base64 text of the window [start, start + size) of input to output, from offset 0 (a closed
 * output is made writable and opened). url 0: standard alphabet, "=" padding, a line feed after every 72
 * characters that more follow and one at the end. url non-zero: URL-safe alphabet ("-", "_"), "=" padding,
 * no line feeds. Returns 1, or 0 with the library's or the adapters' text in errorText (cleared on entry, may
 * be null); what was written before a failure stays. One thread per provider pair.
 */
int EncodeBase64(IDataProvider* input, uint64_t start, uint64_t size, IDataProvider* output, int url, char* errorText,
                 int errorTextSize);

/**
 * Writes the bytes that the Base64 text in the window stands for to output, from offset 0. Blanks, tabs,
 * line ends and "=" are passed over. Any other character outside the chosen alphabet (url 0: "+" and "/",
 * url non-zero: "-" and "_") fails with a text naming the character and its offset in the window, as does a
 * text that ends one character into a group; the output then holds only what the text before it decoded to.
 * Returns 1, or 0 with the reason in errorText (cleared on entry, may be null).
 */
int DecodeBase64(IDataProvider* input, uint64_t start, uint64_t size, IDataProvider* output, int url, char* errorText,
                 int errorTextSize);
