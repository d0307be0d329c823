// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sys/IoBlock.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unistd.h>
#include <utility>

namespace tessarin::sys {

namespace {

// Hands out page-aligned heap blocks and takes them back through Release, which the destructor and
// move assignment share. A moved-from block is left null with size 0, so its memory is freed only
// once. The observer is one atomic pointer for the whole process, since blocks may be freed on
// different threads.
std::atomic<IoBlockFreeObserver> g_freeObserver{nullptr};

} // namespace

void SetIoBlockFreeObserver(IoBlockFreeObserver observer)
{
    g_freeObserver.store(observer, std::memory_order_release);
}

std::size_t IoBlockAlignment()
{
    static const std::size_t page = [] {
        const long size = sysconf(_SC_PAGESIZE);
        return size > 0 ? static_cast<std::size_t>(size) : std::size_t{4096};
    }();
    return page;
}

IoBlock::IoBlock(std::size_t size, bool wipe) : m_size(size), m_wipe(wipe)
{
    if (size == 0)
        return;
    const std::size_t page = IoBlockAlignment();
    // The rounding below adds page - 1, so a size this near SIZE_MAX could wrap round to a tiny
    // allocation.
    if (size > SIZE_MAX - page)
        throw std::bad_alloc();
    void* memory = nullptr;
    // With 4096-byte pages, 5000 becomes (5000 + 4095) / 4096 * 4096 = 8192, while m_size stays
    // 5000.
    if (posix_memalign(&memory, page, (size + page - 1) / page * page) != 0)
        throw std::bad_alloc();
    m_data = static_cast<std::uint8_t*>(memory);
}

IoBlock::~IoBlock()
{
    Release();
}

IoBlock::IoBlock(IoBlock&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)), m_wipe(other.m_wipe)
{}

IoBlock& IoBlock::operator=(IoBlock&& other) noexcept
{
    if (this != &other) {
        Release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_wipe = other.m_wipe;
    }
    return *this;
}

void IoBlock::Release() noexcept
{
    if (m_data != nullptr) {
        // A plain memset just before free could be dropped by the optimiser.
        if (m_wipe)
            explicit_bzero(m_data, m_size);
        if (const IoBlockFreeObserver observer = g_freeObserver.load(std::memory_order_acquire))
            observer(m_data, m_size);
    }
    std::free(m_data);
    m_data = nullptr;
    m_size = 0;
}

} // namespace tessarin::sys
