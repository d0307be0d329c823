// SPDX-License-Identifier: GPL-3.0-or-later
// The engines' error-text buffer: cleared on entry, filled once from a library exception.
#pragma once

#include <cstdio>

namespace hashing_detail {

/** Sets the first character of a given buffer to NUL. */
inline void ClearErrorText(char* errorText, int errorTextSize)
{
    if (errorText != nullptr && errorTextSize > 0) {
        errorText[0] = '\0';
    }
}

/** Copies text into a given buffer, cut to its size and always terminated. */
inline void SetErrorText(char* errorText, int errorTextSize, const char* text)
{
    if (errorText != nullptr && errorTextSize > 0) {
        std::snprintf(errorText, static_cast<size_t>(errorTextSize), "%s", text);
    }
}

} // namespace hashing_detail
