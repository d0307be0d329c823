// SPDX-License-Identifier: GPL-3.0-or-later
// A file as a provider, over the platform's file layer.
#include "data/CFileDataProvider.h"

#include "platform/sys/File.h"
#include "platform/sys/TextCodec.h"

#include <cerrno>
#include <cstring>
#include <string_view>

namespace sys = tessarin::sys;

namespace {

void Report(std::uint64_t* out, std::uint64_t value)
{
    if (out) {
        *out = value;
    }
}

// Copies text into buffer, cut to capacity − 1 bytes without splitting a UTF-8 sequence.
void CopyCut(std::string_view text, char* buffer, std::size_t capacity)
{
    const std::size_t n = sys::Utf8CutLength(text, capacity - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

} // namespace

CFileDataProvider::~CFileDataProvider()
{
    if (m_open) {
        CFileDataProvider::Close();
    }
}

int CFileDataProvider::Read(std::uint64_t offset, std::uint64_t count, void* destination, std::uint64_t* read)
{
    if (RefuseCanceledRead(read)) {
        return 0;
    }
    Report(read, 0);
    if (!m_open || m_handle < 0) {
        return 0;
    }
    if (count == 0) {
        return 1;
    }
    std::uint64_t done = 0;
    if (!sys::ReadFileAt(m_handle, offset, destination, count, &done)) {
        return 0;
    }
    Report(read, done);
    return 1;
}

int CFileDataProvider::Write(std::uint64_t offset, std::uint64_t count, const void* data, std::uint64_t* written)
{
    Report(written, 0);
    if (!m_open || !m_writable || !m_openedWritable || m_handle < 0) {
        return 0;
    }
    if (count == 0) {
        return 1;
    }
    if (!data) {
        return 0;
    }
    std::uint64_t done = 0;
    const bool ok = sys::WriteFileAt(m_handle, offset, data, count, &done);
    Report(written, done);
    if (!ok && !m_writeFailed) {
        m_writeFailed = errno ? errno : EIO;
    }
    return ok ? 1 : 0;
}

int CFileDataProvider::SetWritable(int writable)
{
    if (writable && m_open && !m_openedWritable) {
        return 0;
    }
    m_writable = writable ? 1 : 0;
    if (!m_dispositionFixed) {
        // An output starts from an empty file: keeping an older, longer file's tail would corrupt it.
        m_creationDisposition = m_writable ? kCreateAlways : kOpenExisting;
    }
    return 1;
}

int CFileDataProvider::Open()
{
    m_position = 0;
    if (m_open) {
        return 1;
    }
    m_openedWritable = m_writable;
    if (m_attached) {
        if (m_handle < 0) {
            return 0;
        }
        m_writeFailed = 0;
        if (m_writable) {
            // A caller's read-only descriptor cannot take writes.
            m_openedWritable = sys::IsDescriptorWritable(m_handle) ? 1 : 0;
        }
        SetOpenFlag(1);
        return 1;
    }
    sys::FileOpenOptions options;
    options.writable = m_writable != 0;
    options.disposition = static_cast<sys::FileDisposition>(m_creationDisposition);
    options.createMode = m_createMode;
    if (m_flagsAndAttributes & kFlagSequentialScan) {
        options.hint = sys::FileAccessHint::Sequential;
    }
    // The random-access flag is the default and is left to the kernel's adaptive read-ahead: turning
    // read-ahead off would slow down every whole-file hash.
    const int fd = sys::OpenFile(m_path, options);
    if (fd < 0) {
        return 0;
    }
    m_handle = fd;
    m_writeFailed = 0;
    m_replacesContents = m_writable && (m_creationDisposition == kCreateAlways || m_creationDisposition == kCreateNew ||
                                        m_creationDisposition == kTruncateExisting);
    SetOpenFlag(1);
    return 1;
}

int CFileDataProvider::Close()
{
    int ok = 1;
    // A caller's descriptor stays open, but a write into it that failed is reported here too.
    if (m_attached && m_openedWritable && m_writeFailed) {
        errno = m_writeFailed;
        ok = 0;
    }
    if (!m_attached && m_handle >= 0) {
        const bool output = m_openedWritable != 0;
        const int writeError = m_writeFailed;
        if (output && writeError) {
            ok = 0;
        }
        // Keys and decrypted data are on the disk before anyone is told they were written.
        if (output && ok && (m_createMode & 0077) == 0 && !sys::SyncFile(m_handle)) {
            ok = 0;
        }
        if (!sys::CloseFile(m_handle)) {
            ok = 0;
        }
        // An output cut short must not stay behind under its name looking complete.
        if (!ok && output && m_replacesContents) {
            sys::RemoveFile(m_path);
        }
        if (output && writeError) {
            errno = writeError;
        }
    }
    m_handle = kInvalidHandle;
    m_attached = 0;
    m_writeFailed = 0;
    SetOpenFlag(0);
    return ok;
}

int CFileDataProvider::IsSameFileName(const char* path)
{
    if (!path) {
        return 0;
    }
    if (m_attached && m_handle >= 0) {
        return sys::IsSameFileAsDescriptor(m_handle, path) ? 1 : 0;
    }
    if (m_path.empty()) {
        return 0;
    }
    return sys::IsSameFile(m_path, path) ? 1 : 0;
}

std::uint64_t CFileDataProvider::GetSize()
{
    std::uint64_t size = 0;
    if (m_open || m_attached) {
        return sys::GetFileSize(m_handle, &size) ? size : 0;
    }
    // Closed: ask the file system; opening here could create or empty an output file.
    return sys::GetPathFileSize(m_path, &size) ? size : 0;
}

int CFileDataProvider::SetSize(std::uint64_t size)
{
    if (!m_open || !m_writable || !m_openedWritable) {
        return 0;
    }
    if (!sys::SetEndOfFile(m_handle, size)) {
        if (!m_writeFailed) {
            m_writeFailed = errno ? errno : EIO;
        }
        return 0;
    }
    if (m_position > size) {
        m_position = size;
    }
    return 1;
}

int CFileDataProvider::Clear()
{
    return SetSize(0);
}

int CFileDataProvider::GetDescription(char* buffer, std::size_t capacity)
{
    return GetFinalPathName(buffer, capacity);
}

int CFileDataProvider::SetFileName(const char* path)
{
    if (m_open) {
        Close();
    }
    m_attached = 0;
    m_handle = kInvalidHandle;
    m_path.clear();
    if (!path) {
        return 0;
    }
    const std::string_view text(path);
    if (text.size() > sys::kMaxPathLength) {
        return 0;
    }
    m_path.assign(text);
    return 1;
}

int CFileDataProvider::AttachHandle(int fd)
{
    if (m_open) {
        Close();
    }
    m_handle = fd;
    m_attached = 1;
    return 1;
}

int CFileDataProvider::GetFinalPathName(char* buffer, std::size_t capacity)
{
    if (!buffer || capacity == 0) {
        return 0;
    }
    buffer[0] = '\0';
    // An attached descriptor with a name set before: the name its owner gave (an output's, not its temporary's).
    if (!m_attached || !m_path.empty()) {
        CopyCut(m_path, buffer, capacity);
        return 1;
    }
    const std::string path = sys::GetPathOfDescriptor(m_handle);
    if (path.empty()) {
        CopyCut("file", buffer, capacity);
        return 0;
    }
    CopyCut(path, buffer, capacity);
    return 1;
}

int CFileDataProvider::SetFlagsAndAttributes(std::uint32_t flags)
{
    if (m_open) {
        return 0;
    }
    m_flagsAndAttributes = flags;
    return 1;
}

int CFileDataProvider::SetCreationDisposition(std::uint32_t disposition)
{
    if (m_open || disposition < kCreateNew || disposition > kTruncateExisting) {
        return 0;
    }
    m_creationDisposition = disposition;
    m_dispositionFixed = 1;
    return 1;
}

int CFileDataProvider::GetHandle()
{
    return m_handle;
}

int CFileDataProvider::SetCreateMode(unsigned mode)
{
    if (m_open) {
        return 0;
    }
    m_createMode = mode & 07777;
    return 1;
}
