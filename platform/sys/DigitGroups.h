// SPDX-License-Identifier: GPL-3.0-or-later
// Counts and sizes in the program's messages: digits grouped in threes by commas, whatever the locale.
#pragma once

#include <cstdint>
#include <string>

namespace tessarin::sys {

/** "1,048,576". */
std::string GroupDigits(std::uint64_t value);

} // namespace tessarin::sys
