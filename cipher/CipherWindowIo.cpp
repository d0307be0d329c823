// SPDX-License-Identifier: GPL-3.0-or-later
#include "cipher/CipherWindowIo.h"

#include "cipher/CipherErrors.h"
#include "data/IDataProvider.h"
#include "platform/sys/Thread.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>

namespace tessarin::cipher {

namespace {

// Enough for the reader and the writer of one call, and a second call alongside.
constexpr size_t kPooledBlocks = 2 * (kReadChunkCount + kChunkCount);
// Up to this size a block is allocated at the size asked for and never enters the pool, which
// takes whole chunks only.
constexpr size_t kSmallBlock = 64 * 1024;

std::mutex g_poolMutex;
std::array<tessarin::sys::IoBlock, kPooledBlocks> g_pool; // whole chunks, wiped; the first g_pooled hold blocks
size_t g_pooled = 0;
size_t g_returning = 0; // places promised to blocks being wiped

// Works in three steps: promise a place under the lock, wipe without it, then store under the lock
// again. On an early return the block stays with the caller, whose destructor or next assignment
// disposes of it.
void GiveBack(tessarin::sys::IoBlock& bytes)
{
    if (bytes.size() != kChunkSize)
        return; // frees and wipes itself
    {
        const std::lock_guard<std::mutex> lock(g_poolMutex);
        // Counting promised places keeps the later store inside the array: with 13 blocks pooled
        // and one being wiped, all 14 places are taken.
        if (g_pooled + g_returning >= kPooledBlocks)
            return; // no place: frees and wipes itself, once
        ++g_returning;
    }
    // Outside the lock: a megabyte's wipe would hold up every other chunk's return.
    explicit_bzero(bytes.data(), bytes.size());
    const std::lock_guard<std::mutex> lock(g_poolMutex);
    // The promise becomes a stored block under one lock, so no other thread sees the place as
    // spare in between.
    --g_returning;
    g_pool[g_pooled++] = std::move(bytes);
}

} // namespace

Chunk::~Chunk()
{
    GiveBack(bytes);
}

// Callers ask for at most kChunkSize, since no larger block is ever made. A request for 65536
// bytes gets exactly that, one for 65537 a whole chunk, from the pool if it has one.
void Chunk::Reserve(size_t size)
{
    if (bytes.size() >= size)
        return;
    GiveBack(bytes);
    if (size <= kSmallBlock) {
        bytes = tessarin::sys::IoBlock(size);
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(g_poolMutex);
        if (g_pooled != 0) {
            bytes = std::move(g_pool[--g_pooled]);
            return;
        }
    }
    bytes = tessarin::sys::IoBlock(kChunkSize);
}

void ChunkQueue::Push(Chunk* chunk)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_chunks.push_back(chunk);
    }
    m_ready.notify_one();
}

Chunk* ChunkQueue::Pop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_ready.wait(lock, [this] { return !m_chunks.empty() || m_closed; });
    // Emptiness decides, not m_closed: chunks queued before Close are still delivered, which is
    // how Stop lets pending writes finish.
    if (m_chunks.empty())
        return nullptr;
    Chunk* chunk = m_chunks.front();
    m_chunks.pop_front();
    return chunk;
}

void ChunkQueue::Close()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
    }
    // Several threads may be waiting in Pop, and each must learn of the end.
    m_ready.notify_all();
}

// --- Reading ----------------------------------------------------------------------------------------------------

WindowReader::WindowReader(IDataProvider* input, uint64_t start, uint64_t size)
    : m_window(input, start, size), m_size(size)
{
    // Tested before the input, so an empty window is a plain end even when input is null.
    if (size == 0)
        return;
    if (!input) {
        m_failed = true;
        m_failedOffset = start;
        return;
    }
    if (size <= kChunkSize)
        return; // one read, on the caller's thread
    for (Chunk& chunk : m_chunks)
        m_free.Push(&chunk);
    // Started last, when the queue of free chunks that Run draws from is filled.
    m_thread = tessarin::sys::StartJoinableThread([this] { Run(); });
}

WindowReader::~WindowReader()
{
    Stop();
}

void WindowReader::Stop()
{
    // Closed before the join, because Run may be waiting in Pop for a free chunk that nobody will
    // release any more.
    m_free.Close();
    if (m_thread.joinable())
        m_thread.join();
}

bool WindowReader::ReadChunk(Chunk& chunk, uint64_t offset)
{
    // A window of 2.5 MiB gives chunks of 1, 1 and 0.5 MiB.
    const uint64_t count = std::min(m_size - offset, kChunkSize);
    chunk.Reserve(static_cast<size_t>(count));
    chunk.offset = offset;
    chunk.length = static_cast<size_t>(count);
    if (m_window.ReadExactly(chunk.bytes.data(), count))
        return true;
    m_failed = true;
    m_failedOffset = m_window.Position();
    return false;
}

void WindowReader::Run()
{
    for (uint64_t offset = 0; offset < m_size;) {
        Chunk* chunk = m_free.Pop();
        if (!chunk)
            break; // stopped
        if (!ReadChunk(*chunk, offset))
            break;
        offset += chunk->length;
        m_full.Push(chunk);
    }
    // Reached on the end, a stop and a failure alike. The consumer first drains the chunks that
    // were read in full and only then gets null and looks at m_failed.
    m_full.Close();
}

const Chunk* WindowReader::Next()
{
    if (m_current)
        Release(m_current);
    // Cleared before Take, which may throw: a stale pointer would be released a second time by the
    // next call.
    m_current = nullptr;
    m_current = const_cast<Chunk*>(Take());
    return m_current;
}

void WindowReader::Release(const Chunk* chunk)
{
    // Without a thread nothing waits for free chunks, so there is nothing to hand back.
    if (chunk && m_thread.joinable())
        m_free.Push(const_cast<Chunk*>(chunk));
}

const Chunk* WindowReader::Take()
{
    Chunk* chunk = nullptr;
    if (m_thread.joinable()) {
        chunk = m_full.Pop();
    } else if (!m_failed && m_next < m_size) {
        // Without a thread the window fits in one chunk, so this single read covers it and the
        // chunk is not overwritten by a later call.
        chunk = &m_chunks[0];
        if (ReadChunk(*chunk, m_next)) {
            m_next += chunk->length;
        } else {
            chunk = nullptr;
        }
    }
    if (!chunk) {
        // The reader closes its queue only after its last write to these members.
        if (m_failed)
            throw CryptoPP::Exception(CryptoPP::Exception::IO_ERROR, kReadErrorText + std::to_string(m_failedOffset));
    }
    return chunk;
}

// --- Writing ----------------------------------------------------------------------------------------------------

ThreadedProviderSink::ThreadedProviderSink(IDataProvider* output, bool threaded, ByteFeed inspector)
    : m_sink(output), m_threaded(threaded), m_inspector(std::move(inspector)), m_inspecting(m_inspector != nullptr)
{
    for (Chunk& chunk : m_chunks)
        m_free.Push(&chunk);
    if (!m_threaded)
        return;
    if (m_inspecting)
        m_inspectThread = tessarin::sys::StartJoinableThread([this] { RunInspector(); });
    // The destructor does not run when a constructor throws, and destroying a joinable inspector
    // thread would end the process; hence the Stop before rethrowing.
    try {
        m_thread = tessarin::sys::StartJoinableThread([this] { Run(); });
    } catch (...) {
        Stop();
        throw;
    }
}

ThreadedProviderSink::~ThreadedProviderSink()
{
    Stop();
}

// Shuts the chain down in the direction the chunks flow: the inspector drains m_full, then the
// writer drains what it was passed. May be called repeatedly, as Finish and the destructor do.
void ThreadedProviderSink::Stop()
{
    m_full.Close();
    if (m_inspectThread.joinable())
        m_inspectThread.join(); // it closes m_inspected on its way out
    if (m_thread.joinable())
        m_thread.join();
}

void ThreadedProviderSink::Finish()
{
    Stop();
    ThrowIfFailed();
}

void ThreadedProviderSink::Fail(std::exception_ptr error)
{
    const std::lock_guard<std::mutex> lock(m_errorMutex);
    // The first error is kept; later ones are dropped.
    if (!m_error)
        m_error = std::move(error);
}

bool ThreadedProviderSink::Failed()
{
    const std::lock_guard<std::mutex> lock(m_errorMutex);
    return m_error != nullptr;
}

void ThreadedProviderSink::ThrowIfFailed()
{
    const std::lock_guard<std::mutex> lock(m_errorMutex);
    if (m_error)
        std::rethrow_exception(m_error);
}

void ThreadedProviderSink::RunInspector()
{
    while (Chunk* chunk = m_full.Pop()) {
        bool inspecting = false;
        {
            const std::lock_guard<std::mutex> lock(m_inspectMutex);
            inspecting = m_inspecting;
        }
        if (inspecting && !Failed()) {
            try {
                m_inspector(chunk->bytes.data(), chunk->length);
            } catch (...) {
                Fail(std::current_exception());
            }
        }
        // Counted even when the inspector threw or was skipped after an error, otherwise
        // EndInspection would wait for ever.
        if (inspecting) {
            {
                const std::lock_guard<std::mutex> lock(m_inspectMutex);
                ++m_inspectedCount;
            }
            m_inspectDone.notify_all();
        }
        m_inspected.Push(chunk);
    }
    m_inspected.Close();
}

// To be called from the thread that puts, which alone changes m_inspecting and m_handed. With 3
// chunks handed and 2 inspected it waits for the third before switching off, so no counted chunk
// slips by uninspected.
void ThreadedProviderSink::EndInspection()
{
    if (!m_inspecting)
        return;
    if (m_threaded) {
        std::unique_lock<std::mutex> lock(m_inspectMutex);
        m_inspectDone.wait(lock, [this] { return m_inspectedCount == m_handed; });
        m_inspecting = false;
    } else {
        m_inspecting = false;
    }
    ThrowIfFailed();
}

void ThreadedProviderSink::Run()
{
    // Chosen by m_inspector, not m_inspecting: after EndInspection the chunks still pass through
    // the inspector's thread, which keeps them in order.
    ChunkQueue& toWrite = m_inspector ? m_inspected : m_full;
    while (Chunk* chunk = toWrite.Pop()) {
        // After a failed write the chunks are still taken back, so the cipher's thread never waits for ever.
        if (!Failed()) {
            try {
                m_sink.Put(chunk->bytes.data(), chunk->length);
            } catch (...) {
                Fail(std::current_exception());
            }
        }
        m_free.Push(chunk);
    }
}

CryptoPP::byte* ThreadedProviderSink::CreatePutSpace(size_t& size)
{
    // An unused space is offered again. When threaded, Pop blocks while all three chunks are
    // queued or being written, which bounds the memory.
    if (!m_space) {
        m_space = m_free.Pop();
        if (!m_space)
            throw CryptoPP::Exception(CryptoPP::Exception::OTHER_ERROR, "output stopped");
    }
    // Without a thread a smaller space does, as long as it is worth a call of the provider.
    constexpr size_t kMinSpace = 64 * 1024;
    // A request for 10 bytes asks for 64 KiB; one for 300000 ends up with a whole chunk through
    // Reserve. The caller is told the real block size.
    const size_t wanted = m_threaded ? kChunkSize : std::clamp<size_t>(size, kMinSpace, kChunkSize);
    m_space->Reserve(wanted);
    size = m_space->bytes.size();
    return m_space->bytes.data();
}

void ThreadedProviderSink::Hand(Chunk* chunk)
{
    if (!m_threaded) {
        if (m_inspecting)
            m_inspector(chunk->bytes.data(), chunk->length);
        m_sink.Put(chunk->bytes.data(), chunk->length);
        m_free.Push(chunk);
        return;
    }
    // Brings an error from the other threads to the cipher's thread at the next chunk instead of
    // at Finish.
    ThrowIfFailed();
    if (m_inspecting) {
        const std::lock_guard<std::mutex> lock(m_inspectMutex);
        ++m_handed;
    }
    m_full.Push(chunk);
}

size_t ThreadedProviderSink::Put2(const CryptoPP::byte* inString, size_t length, int, bool)
{
    if (length == 0)
        return 0;
    // Bytes that start at our own space are already in place, so the chunk is handed on without a
    // copy. m_space is cleared first, so that the next CreatePutSpace takes another chunk.
    if (m_space && inString == m_space->bytes.data() && length <= m_space->bytes.size()) {
        Chunk* chunk = m_space;
        m_space = nullptr;
        chunk->length = length;
        Hand(chunk);
        return 0;
    }
    if (!m_threaded) {
        if (m_inspecting)
            m_inspector(inString, length);
        m_sink.Put(inString, length);
        return 0;
    }
    // Bytes from the filter's own buffer (a last block, a tag) are copied into chunks of ours.
    while (length > 0) {
        size_t space = length;
        // If inString points into m_space, the source survives this call: a threaded space is
        // already a whole chunk, so Reserve leaves it alone.
        CryptoPP::byte* target = CreatePutSpace(space);
        const size_t n = std::min(space, length);
        std::memmove(target, inString, n); // the filter may hand back a part of our own space
        Chunk* chunk = m_space;
        m_space = nullptr;
        chunk->length = n;
        Hand(chunk);
        inString += n;
        length -= n;
    }
    return 0;
}

} // namespace tessarin::cipher
