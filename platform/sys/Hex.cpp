// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sys/Hex.h"

namespace tessarin::sys {

// Writes the high four bits first, so 0x1F becomes "1F"; a count of zero gives an empty string.
std::string BytesToHexText(const std::uint8_t* bytes, std::size_t count)
{
    std::string text(2 * count, '\0');
    for (std::size_t i = 0; i < count; ++i) {
        text[2 * i] = kHexDigits[bytes[i] >> 4];
        text[2 * i + 1] = kHexDigits[bytes[i] & 0xF];
    }
    return text;
}

} // namespace tessarin::sys
