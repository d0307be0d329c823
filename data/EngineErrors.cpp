// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/EngineErrors.h"

#include <cstdio>

namespace tessarin::engine {

void ClearErrorText(char* errorText, int errorTextSize)
{
    if (errorText && errorTextSize > 0)
        errorText[0] = '\0';
}

void SetErrorText(char* errorText, int errorTextSize, const char* text)
{
    // The text is an argument to "%s", so percent signs inside an exception's message are copied
    // as they stand instead of being read as conversions.
    if (errorText && errorTextSize > 0)
        std::snprintf(errorText, static_cast<size_t>(errorTextSize), "%s", text ? text : "");
}

} // namespace tessarin::engine
