// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sys/SystemError.h"

#include <cstring>

namespace tessarin::sys {

std::string SystemErrorText(int errorNumber)
{
    char buffer[256] = {};
    // GNU strerror_r returns the text, which may or may not be the buffer.
    const char* text = strerror_r(errorNumber, buffer, sizeof buffer);
    return text ? std::string(text) : std::string("Unknown error");
}

} // namespace tessarin::sys
