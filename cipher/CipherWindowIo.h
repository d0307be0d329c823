// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a window and writing the result on threads of their own, so that the cipher's thread only ciphers.
#pragma once

#include <cryptopp/simple.h>

#include "data/IDataProviderSink.h"
#include "data/ProviderWindowReader.h"
#include "platform/sys/IoBlock.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

class IDataProvider;

namespace tessarin::cipher {

// Large pieces keep the cost of the provider calls far below the cipher's; 1 MiB measured best for files in the
// page cache. Three of them per direction let reading, ciphering and writing overlap with memory flat in the size.
inline constexpr uint64_t kChunkSize = 1u << 20;
inline constexpr int kChunkCount = 3;
inline constexpr int kReadChunkCount = 4; // a reading may have two consumers

struct Chunk
{
    tessarin::sys::IoBlock bytes; // page-aligned for the kernel's copies, wiped: it holds plain text
    size_t length = 0;
    uint64_t offset = 0; // in the window, from 0

    Chunk() = default;
    Chunk(const Chunk&) = delete;
    Chunk& operator=(const Chunk&) = delete;
    ~Chunk();

    /**
     * Makes bytes at least size long (its contents are not kept). Blocks over 64 KiB are whole chunks kept by the
     * process between calls, wiped when handed back: a new 1 MiB block costs 256 page faults, more than ciphering
     * its bytes.
     */
    void Reserve(size_t size);
};

/** A queue of chunks between two threads; Pop waits and gives null once closed and empty. */
class ChunkQueue
{
public:
    void Push(Chunk* chunk);
    Chunk* Pop();
    void Close();

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<Chunk*> m_chunks;
    bool m_closed = false;
};

/**
 * Delivers [start, start + size) of input in order, in chunks of at most 1 MiB: a window larger than one chunk is
 * read ahead by a thread of its own, a smaller one on the caller's thread. A window that the input cannot deliver
 * in full (a failed read, or an input that ended early) fails with "Error reading offset " and the offset reached,
 * so a cut input never passes for a whole one.
 */
class WindowReader
{
public:
    WindowReader(IDataProvider* input, uint64_t start, uint64_t size);
    ~WindowReader();
    WindowReader(const WindowReader&) = delete;
    WindowReader& operator=(const WindowReader&) = delete;

    /** The next chunk (valid until the next call), or null at the end; throws CryptoPP::Exception on failure. */
    const Chunk* Next();

    /** Like Next, but the chunk stays valid until it is given to Release (from any thread). */
    const Chunk* Take();
    void Release(const Chunk* chunk);

private:
    bool ReadChunk(Chunk& chunk, uint64_t offset);
    void Run();
    void Stop();

    ProviderWindowReader m_window; // read by one thread at a time, front to back
    uint64_t m_size;
    Chunk m_chunks[kReadChunkCount];
    ChunkQueue m_free;
    ChunkQueue m_full;
    Chunk* m_current = nullptr;
    uint64_t m_next = 0; // the next window offset read without a thread
    bool m_failed = false;
    uint64_t m_failedOffset = 0;
    std::thread m_thread;
};

/** Takes bytes in order. */
using ByteFeed = std::function<void(const CryptoPP::byte*, size_t)>;

/**
 * The filters' attachment: hands what reaches it to an IDataProviderSink (its writes and error texts) on a
 * writer thread when threaded, else writes at once. It offers the filters a put space of a whole chunk, so each
 * chunk is ciphered straight into the buffer that is written. Finish waits for the writes and throws the first
 * write error; Stop waits without throwing.
 *
 * Given an inspector, every byte put is handed to it in order before it is written (on a thread of its own when
 * threaded), until EndInspection.
 */
class ThreadedProviderSink final : public CryptoPP::Bufferless<CryptoPP::Sink>
{
public:
    ThreadedProviderSink(IDataProvider* output, bool threaded, ByteFeed inspector = {});
    ~ThreadedProviderSink() override;

    CryptoPP::byte* CreatePutSpace(size_t& size) override;
    size_t Put2(const CryptoPP::byte* inString, size_t length, int messageEnd, bool blocking) override;

    /** Waits until the inspector has taken everything put so far; what is put after it is written uninspected. */
    void EndInspection();
    void Finish();
    void Stop();
    /** Bytes the output took; read after Finish or Stop. */
    uint64_t Written() const { return m_sink.GetWriteOffset(); }

private:
    void Hand(Chunk* chunk);
    void Run();
    void RunInspector();
    void Fail(std::exception_ptr error);
    bool Failed();
    void ThrowIfFailed();

    IDataProviderSink m_sink;
    bool m_threaded;
    ByteFeed m_inspector;
    Chunk m_chunks[kChunkCount];
    ChunkQueue m_free;
    ChunkQueue m_full;
    ChunkQueue m_inspected; // between the inspector's thread and the writer's
    Chunk* m_space = nullptr;
    std::mutex m_errorMutex;
    std::exception_ptr m_error;
    std::mutex m_inspectMutex;
    std::condition_variable m_inspectDone;
    uint64_t m_handed = 0; // chunks handed while inspecting
    uint64_t m_inspectedCount = 0;
    bool m_inspecting = false;
    std::thread m_inspectThread;
    std::thread m_thread;
};

} // namespace tessarin::cipher
