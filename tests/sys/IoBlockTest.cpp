// SPDX-License-Identifier: GPL-3.0-or-later
// File I/O blocks start on a page boundary whatever their size, and move without copying.
#include "platform/sys/IoBlock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <unistd.h>
#include <utility>
#include <vector>

using tessarin::sys::IoBlock;
using tessarin::sys::IoBlockAlignment;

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
