// SPDX-License-Identifier: GPL-3.0-or-later
// The random-access interface at 64-bit offsets behind every input and output of the engines.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

class CDataProviderCache;

namespace tessarin::sys {
class Event;
}

/**
 * The writing half of every provider. Results are 1 for success and 0 for failure; nothing throws.
 */
class IDataProviderWriter
{
public:
    /**
     * Writes count bytes of data at offset; a null data pointer writes zeros where the implementation allows.
     * Refused (0) unless the provider is open and writable. written (may be null) receives the bytes moved,
     * also on failure.
     */
    virtual int Write(std::uint64_t offset, std::uint64_t count, const void* data, std::uint64_t* written) = 0;

protected:
    ~IDataProviderWriter() = default;
};

/**
 * A file, a memory block or a growing memory block behind one set of calls. Providers are heap objects
 * shared by reference count (created at 1; the last Release closes and deletes). Every operation that can
 * fail returns 1 or 0 and never throws; reads and writes report the bytes they moved through an
 * out-parameter (which may be null). One thread uses a provider at a time; only AddRef and Release
 * are atomic.
 */
class IDataProvider : public IDataProviderWriter
{
public:
    IDataProvider() = default;
    IDataProvider(const IDataProvider&) = delete;
    IDataProvider& operator=(const IDataProvider&) = delete;

    /**
     * Reads up to count bytes at offset into destination. Whether a short read succeeds is the
     * implementation's rule: a file succeeds with fewer bytes at its end (0 bytes at or past it); a memory
     * block fails when it runs out. Callers reading a window must treat fewer bytes than the window still
     * holds as a failure.
     */
    virtual int Read(std::uint64_t offset, std::uint64_t count, void* destination, std::uint64_t* read) = 0;

    virtual ~IDataProvider();

    /** Atomic increment; returns the new count. */
    virtual std::int32_t AddRef();
    /** Atomic decrement; at 0 closes when open, deletes the object and returns 0. */
    virtual std::int32_t Release();
    /** Answers 0. */
    virtual std::int32_t ReservedQuery(std::uint32_t value);

    /**
     * Reads through a caller's cache (see CDataProviderCache). A count of 0 succeeds with 0 bytes.
     * A hit copies from the cache; otherwise the cache is moved to offset, grown to count when needed and
     * refilled with one Read. Returns the refill's validity: 1 when the Read succeeded or delivered at least
     * count bytes. It returns 0 (0 bytes) when the cache cannot grow, and 0 when the refill delivered no
     * byte at all, so a reader never spins on "success with nothing". A result of 1 may still come with
     * fewer than count bytes at the end of a file.
     */
    virtual int ReadCached(CDataProviderCache* cache, std::uint64_t offset, std::uint64_t count, void* destination,
                           std::uint64_t* read);
    /** Read at address − base address; an address below the base zero-fills count bytes and returns 0. */
    virtual int ReadAtAddress(std::uint64_t address, std::uint64_t count, void* destination, std::uint64_t* read);
    /** ReadCached at address − base address; below the base as ReadAtAddress. */
    virtual int ReadCachedAtAddress(CDataProviderCache* cache, std::uint64_t address, std::uint64_t count,
                                    void* destination, std::uint64_t* read);
    /** Write at address − base address; an address below the base reports 0 bytes and returns 0. */
    virtual int WriteAtAddress(std::uint64_t address, std::uint64_t count, const void* data, std::uint64_t* written);

    /** Stores the writable flag; 1. The file provider refuses turning it on over a read-only handle. */
    virtual int SetWritable(int writable);
    virtual int IsWritable();

    /** Opens the provider; the position becomes 0. */
    virtual int Open() = 0;
    /** Closes the provider. */
    virtual int Close() = 0;
    virtual int IsOpen();

    /** 3 for files, 2 for memory providers. */
    virtual std::uint32_t GetKindCode() = 0;
    /** 11 for files, 3 for buffers, 4 for expandable buffers. */
    virtual std::uint32_t GetClassCode() = 0;

    /** Whether path (UTF-8) names this provider's file: 0 here; the file provider compares. */
    virtual int IsSameFileName(const char* path);
    /** 0 here; memory providers may set one. */
    virtual std::uint64_t GetBaseAddress();
    /** Size in bytes. */
    virtual std::uint64_t GetSize() = 0;
    /** address − base address, modulo 2^64. */
    virtual std::uint64_t AddressToOffset(std::uint64_t address);
    /** offset + base address. */
    virtual std::uint64_t OffsetToAddress(std::uint64_t offset);
    /** Not IsOffsetBeyondEnd. */
    virtual int IsOffsetValid(std::uint64_t offset);
    /** 1 when the size is 0 or offset ≥ size. */
    virtual int IsOffsetBeyondEnd(std::uint64_t offset);
    /** size − 1, or 0 for an empty provider. */
    virtual std::uint64_t GetLastOffset();
    virtual std::uint64_t GetLastAddress();
    /** 0: not supported here; files and expandable buffers implement it. */
    virtual int SetSize(std::uint64_t size);
    /** 0 here; files and expandable buffers become empty, a buffer is zero-filled. */
    virtual int Clear();
    /**
     * Attaches a run's cancel event (null detaches); the caller keeps it alive while it is attached. Once the
     * event is set, every Read and ReadCached of this provider fails with 0 bytes and errno ECANCELED, so an
     * engine stops within one read however large its input. Writes are not affected. The file and memory
     * providers honour it; a provider of its own must call RefuseCanceledRead at the start of its Read.
     */
    void SetCancelEvent(const tessarin::sys::Event* cancel) { m_cancel = cancel; }
    const tessarin::sys::Event* GetCancelEvent() const { return m_cancel; }
    /** True when an attached cancel event is set: a read that failed then failed because of the cancel. */
    bool IsCanceled() const;

    /**
     * Writes a one-line UTF-8 description into buffer (capacity in bytes, always terminated).
     * Here: stores an empty text and returns 0.
     */
    virtual int GetDescription(char* buffer, std::size_t capacity);
    /** Answers 0. */
    virtual int ReservedFlag();

    /** Beyond GetLastOffset: the position becomes the last offset and 0 is returned. */
    virtual int SetPosition(std::uint64_t position);
    virtual std::uint64_t GetPosition();
    /** Read at the position, which then advances by the bytes reported (also on failure). */
    virtual int ReadAtPosition(std::uint64_t count, void* destination, std::uint64_t* read);
    virtual int ReadCachedAtPosition(CDataProviderCache* cache, std::uint64_t count, void* destination,
                                     std::uint64_t* read);
    virtual int WriteAtPosition(std::uint64_t count, const void* data, std::uint64_t* written);

    /**
     * Writes [start, start + count) of this provider as upper-case hex digits into output from outputOffset:
     * separator (may be null) between bytes, then one NUL byte. Count 0 writes nothing and returns 1.
     * Returns 0 when a write fails or when the source cannot deliver the whole range (read failure, or
     * fewer bytes than asked); what was written stays.
     */
    virtual int ToHexAnsi(std::uint64_t start, std::uint64_t count, IDataProvider* output, std::uint64_t outputOffset,
                          const char* separator);
    /** As ToHexAnsi, written as UTF-16LE (each digit 2 bytes, a 2-byte NUL); separator is UTF-16 text. */
    virtual int ToHexUnicode(std::uint64_t start, std::uint64_t count, IDataProvider* output,
                             std::uint64_t outputOffset, const char16_t* separator);
    /**
     * Parses 8-bit hex text from source [sourceStart, sourceStart + sourceCount) into this provider from
     * destinationOffset: non-digits are skipped, digits paired (first high), a lone last digit dropped.
     * Returns 0 when the source cannot deliver the range or a write fails; written counts bytes stored.
     */
    virtual int FromHexAnsi(std::uint64_t destinationOffset, IDataProvider* source, std::uint64_t sourceStart,
                            std::uint64_t sourceCount, std::uint64_t* written);
    /** As FromHexAnsi over a NUL-terminated 8-bit text. */
    virtual int FromHexAnsiString(std::uint64_t destinationOffset, const char* text, std::uint64_t* written);
    /** As FromHexAnsi over UTF-16LE text in the source (2 bytes per character). */
    virtual int FromHexUnicode(std::uint64_t destinationOffset, IDataProvider* source, std::uint64_t sourceStart,
                               std::uint64_t sourceCount, std::uint64_t* written);
    /** As FromHexAnsi over a NUL-terminated UTF-16 text. */
    virtual int FromHexUnicodeString(std::uint64_t destinationOffset, const char16_t* text, std::uint64_t* written);

protected:
    /** For Read implementations: when IsCanceled, reports 0 bytes, sets errno to ECANCELED and returns true. */
    bool RefuseCanceledRead(std::uint64_t* read);

    /** Implementations set and clear the open flag. */
    void SetOpenFlag(int open) { m_open = open; }

    std::atomic<std::int32_t> m_refCount{1};
    std::int32_t m_writable = 0;
    std::int32_t m_open = 0;
    std::uint64_t m_position = 0;

private:
    const tessarin::sys::Event* m_cancel = nullptr;
};
