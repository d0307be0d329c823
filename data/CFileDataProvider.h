// SPDX-License-Identifier: GPL-3.0-or-later
// A file by path, or a descriptor that a caller opened and keeps owning, as a provider at 64-bit offsets.
#pragma once

#include "data/IDataProvider.h"

#include <cstdint>
#include <string>

/**
 * Calling order: inputs SetFileName, Open (read-only); outputs SetFileName, SetWritable(1), optionally
 * SetCreationDisposition and SetCreateMode, Open. A writable open without a fixed disposition creates the
 * file or empties an existing one (kCreateAlways), so an output never keeps the tail of an older file.
 */
class CFileDataProvider : public IDataProvider
{
public:
    // Creation dispositions (the classic values).
    static constexpr std::uint32_t kCreateNew = 1;
    static constexpr std::uint32_t kCreateAlways = 2;
    static constexpr std::uint32_t kOpenExisting = 3;
    static constexpr std::uint32_t kOpenAlways = 4;
    static constexpr std::uint32_t kTruncateExisting = 5;

    // Flags for SetFlagsAndAttributes: read-ahead hints.
    static constexpr std::uint32_t kFlagRandomAccess = 0x10000000;
    static constexpr std::uint32_t kFlagSequentialScan = 0x08000000;

    // Modes for SetCreateMode.
    static constexpr unsigned kModeNormal = 0666;
    /** Keys and decrypted data: owner only (an existing file we own is narrowed too). */
    static constexpr unsigned kModePrivate = 0600;

    static constexpr int kInvalidHandle = -1;

    CFileDataProvider() = default;

    /**
     * Reads up to count bytes at offset, looping until count or end of file: 1 with fewer bytes at the end
     * (0 bytes at or past it). An I/O error gives 0 and 0 bytes. Closed: 0.
     */
    int Read(std::uint64_t offset, std::uint64_t count, void* destination, std::uint64_t* read) override;
    ~CFileDataProvider() override;
    /** Turning writable on is refused (0) while open over a read-only descriptor. */
    int SetWritable(int writable) override;
    /**
     * Position 0; opens the path (or takes the attached descriptor). 0 when the file cannot be opened (errno
     * tells why: see tessarin::sys::OpenFile; only regular files open, and never blocking).
     */
    int Open() override;
    /**
     * Closes the descriptor unless attached; forgets it in every case. For an output: a private file
     * (SetCreateMode(kModePrivate)) is flushed to the disk first; 0 when a write failed since Open (also into
     * an attached descriptor; errno is then the write's), or the flush or the close reported an error, and
     * then a file that this Open created or emptied is removed, so a truncated output never stays behind
     * under its name.
     */
    int Close() override;
    std::uint32_t GetKindCode() override { return 3; }
    std::uint32_t GetClassCode() override { return 11; }
    /**
     * 1 when path names the same file: by device and inode where both exist, by normalised absolute paths
     * otherwise. Over an attached descriptor, the descriptor's file is compared.
     */
    int IsSameFileName(const char* path) override;
    /** Open: the descriptor's size. Closed: the path's size by stat; never opens, creates or empties. 0 on failure. */
    std::uint64_t GetSize() override;
    /** Open and writable: cuts or extends the file; a position beyond the new size becomes the size. */
    int SetSize(std::uint64_t size) override;
    /** SetSize(0). */
    int Clear() override;
    /** GetFinalPathName. */
    int GetDescription(char* buffer, std::size_t capacity) override;

    /** Open and writable only; writing beyond the end extends the file. */
    int Write(std::uint64_t offset, std::uint64_t count, const void* data, std::uint64_t* written) override;

    /**
     * Closes when open, forgets an attached descriptor and stores the path (UTF-8). A path longer than
     * the platform's limit (tessarin::sys::kMaxPathLength bytes) or a null path is refused: 0, and no path is kept (a
     * later Open fails rather than opening a shortened name).
     */
    virtual int SetFileName(const char* path);
    /**
     * Closes when open; stores a caller's descriptor (still owned by the caller); Open must follow. A path set
     * before stays the provider's name (a temporary file written for that path).
     */
    virtual int AttachHandle(int fd);
    /**
     * The file's path into buffer (UTF-8, capacity in bytes, cut at a character boundary, terminated): the
     * stored path, or for an attached descriptor without one the path the kernel knows (0 and "file" when
     * unknown).
     */
    virtual int GetFinalPathName(char* buffer, std::size_t capacity);
    /** Refused (0) while open. kFlagSequentialScan / kFlagRandomAccess become read-ahead hints. */
    virtual int SetFlagsAndAttributes(std::uint32_t flags);
    /** Refused (0) while open; one of kCreateNew … kTruncateExisting, else 0. Used for writable opens. */
    virtual int SetCreationDisposition(std::uint32_t disposition);
    /** The descriptor, or kInvalidHandle. */
    virtual int GetHandle();

    /** Permission bits for a file that a writable Open creates (kModeNormal by default); refused (0) while open. */
    int SetCreateMode(unsigned mode);

private:
    int m_handle = kInvalidHandle;
    std::int32_t m_openedWritable = 0;
    std::int32_t m_attached = 0;
    std::string m_path;
    std::uint32_t m_flagsAndAttributes = kFlagRandomAccess;
    std::uint32_t m_creationDisposition = kOpenExisting;
    std::int32_t m_dispositionFixed = 0;
    unsigned m_createMode = kModeNormal;
    std::int32_t m_writeFailed = 0;
    std::int32_t m_replacesContents = 0;
};
