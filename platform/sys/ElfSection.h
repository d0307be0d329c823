// SPDX-License-Identifier: GPL-3.0-or-later
// Reads one named section of an ELF file (64- and 32-bit, little-endian), e.g. the version block that the
// build writes into the executable.
#pragma once

#include <string>
#include <string_view>

namespace tessarin::sys {

/**
 * Fills bytes with the contents of the section called name. False when the file cannot be read, is no
 * ELF file, or has no such section (or the section holds no data in the file).
 */
bool ReadElfSection(const std::string& path, std::string_view name, std::string& bytes);

} // namespace tessarin::sys
