// SPDX-License-Identifier: GPL-3.0-or-later
// File I/O blocks start on a page boundary whatever their size, move without copying, and are wiped when freed.
#include "platform/sys/IoBlock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <unistd.h>
#include <utility>
#include <vector>

using tessarin::sys::IoBlock;
using tessarin::sys::IoBlockAlignment;

namespace {

// The bytes of the last block freed, as the free observer saw them.
std::vector<std::uint8_t> g_lastFreed;

void KeepFreedBytes(const std::uint8_t* data, std::size_t size)
{
    g_lastFreed.assign(data, data + size);
}

} // namespace

TEST(IoBlock, EveryBlockStartsOnAPage)
{
    EXPECT_EQ(IoBlockAlignment(), static_cast<std::size_t>(sysconf(_SC_PAGESIZE)));
    // Sizes the allocator would otherwise place just past a page header; several alive at once.
    std::vector<IoBlock> blocks;
    for (const std::size_t size : {std::size_t{1}, std::size_t{15}, std::size_t{4096}, std::size_t{4097},
                                   std::size_t{1} << 16, std::size_t{1} << 18, (std::size_t{1} << 20) + 3}) {
        for (const bool wipe : {false, true}) {
            IoBlock block(size, wipe);
            ASSERT_NE(block.data(), nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.data()) % IoBlockAlignment(), 0u) << size;
            EXPECT_EQ(block.size(), size);
            std::memset(block.data(), 0xA5, size); // the whole size is usable (ASan checks it)
            blocks.push_back(std::move(block));
        }
    }
}

TEST(IoBlock, MovesOwnershipAndEmptyBlocks)
{
    IoBlock a(100, true);
    std::uint8_t* const bytes = a.data();
    IoBlock b(std::move(a));
    EXPECT_EQ(b.data(), bytes);
    EXPECT_EQ(a.data(), nullptr);
    EXPECT_TRUE(a.empty());
    IoBlock c(10);
    c = std::move(b);
    EXPECT_EQ(c.data(), bytes);
    EXPECT_EQ(c.size(), 100u);

    const IoBlock none(0);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.data(), nullptr);
}

TEST(IoBlock, ImpossibleSizeThrows)
{
    EXPECT_THROW(IoBlock(SIZE_MAX - 1), std::bad_alloc);
}

TEST(IoBlock, FreedAsZerosUnlessItsOwnerSaysItCarriesNoSecret)
{
    tessarin::sys::SetIoBlockFreeObserver(KeepFreedBytes);
    const std::size_t size = 5000; // past a page: the wipe covers the whole size
    for (const bool kept : {false, true}) {
        g_lastFreed.clear();
        {
            IoBlock block = kept ? IoBlock(size, false) : IoBlock(size);
            std::memset(block.data(), 0xA5, size);
        }
        EXPECT_EQ(g_lastFreed, std::vector<std::uint8_t>(size, kept ? 0xA5 : 0x00)) << (kept ? "kept" : "wiped");
    }
    tessarin::sys::SetIoBlockFreeObserver(nullptr);
}
