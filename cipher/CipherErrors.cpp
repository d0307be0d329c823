// SPDX-License-Identifier: GPL-3.0-or-later
#include "cipher/CipherErrors.h"

#include <cstdio>

namespace tessarin::cipher {

// Writes error texts into a caller's buffer, leaving it alone when it is null or its size is not
// positive; overlong text is cut and still terminated.
void ClearErrorText(char* errorText, int32_t errorTextSize)
{
    if (errorText && errorTextSize > 0)
        errorText[0] = '\0';
}

void SetErrorText(char* errorText, int32_t errorTextSize, const char* text)
{
    if (errorText && errorTextSize > 0)
        std::snprintf(errorText, static_cast<size_t>(errorTextSize), "%s", text);
}

} // namespace tessarin::cipher
