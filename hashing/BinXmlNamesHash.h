// SPDX-License-Identifier: GPL-3.0-or-later
// The MS-BinXml names hash: UTF-16LE code units folded into 16 bits.
#pragma once

#include <cstdint>
#include <optional>

class IDataProvider;

/**
 * "MS-BinXml Names Hash" (row 159), shown as "0x%04X": h = h * 63 + unit (mod 2^16) from 0 over the window
 * [start, start + size) read as little-endian 16-bit units. An odd window ends with a unit of its last byte and
 * a zero high byte; nothing past the window is read. Read in large blocks at explicit offsets; the provider's
 * position is never moved. Empty when a read fails or the data ends before the window does; an empty window
 * gives 0 without reading.
 */
std::optional<uint16_t> ComputeHash_MS_BinXml_Names_Hash(IDataProvider* provider, uint64_t start, uint64_t size);
