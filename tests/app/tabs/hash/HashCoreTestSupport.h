// SPDX-License-Identifier: GPL-3.0-or-later
// What the Hash page's window-free tests share: table rows by id and the CRC Custom defaults.
#pragma once

#include "hashing/CrcCatalogue.h"
#include "hashing/HashAlgorithmTable.h"

#include <gtest/gtest.h>

namespace tessarin::test {

inline const HashAlgorithmEntry* HashRow(uint32_t id)
{
    const HashAlgorithmEntry* row = FindHashAlgorithmById(id);
    EXPECT_NE(row, nullptr) << id;
    return row;
}

/** The page's defaults: CRC-32/ISO-HDLC, shown as "(32,0x4C11DB7,0xFFFFFFFF,1,1,0xFFFFFFFF)". */
inline CrcParameters DefaultCrcCustom()
{
    CrcParameters d{};
    d.width = 32;
    d.poly = 0x4C11DB7;
    d.init = 0xFFFFFFFF;
    d.refin = true;
    d.refout = true;
    d.xorout = 0xFFFFFFFF;
    return d;
}

} // namespace tessarin::test
