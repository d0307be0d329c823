// SPDX-License-Identifier: GPL-3.0-or-later
// Hex digits: the one table every layer writes bytes as hex text with, and the value of a digit read back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tessarin::sys {

/** The upper-case digits by value (a plain array, so a signal handler may use it too). */
inline constexpr char kHexDigits[] = "0123456789ABCDEF";

/** The value of one hex digit (0-9, a-f, A-F); -1 for any other character or code unit. */
constexpr int HexDigitValue(std::uint32_t c)
{
    return c >= '0' && c <= '9'   ? static_cast<int>(c - '0')
           : c >= 'a' && c <= 'f' ? static_cast<int>(c - 'a' + 10)
           : c >= 'A' && c <= 'F' ? static_cast<int>(c - 'A' + 10)
                                  : -1;
}
constexpr int HexDigitValue(char c)
{
    return HexDigitValue(static_cast<std::uint32_t>(static_cast<unsigned char>(c)));
}

/** Two upper-case hex digits per byte, nothing between them. */
std::string BytesToHexText(const std::uint8_t* bytes, std::size_t count);

} // namespace tessarin::sys
