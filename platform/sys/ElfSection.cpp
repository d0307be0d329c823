// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sys/ElfSection.h"

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessarin::sys {
namespace {

// Copies the bytes of one named section out of a little-endian ELF file, 32-bit or 64-bit.
// ReadElfSection checks the file header, loads the table of section names, then walks the section
// headers until a name matches. Reads go through ReadOnlyFile::ReadAt by absolute offset, bounded
// by the size taken at open, and Le decodes the fields, so the host's byte order and alignment
// play no part.
class ReadOnlyFile
{
public:
    explicit ReadOnlyFile(const std::string& path)
    {
        // O_NONBLOCK keeps the open from waiting on a FIFO without a writer; the fstat check then
        // turns away whatever is not a regular file.
        m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat st
        {};
        if (m_fd >= 0 && (fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode))) {
            ::close(m_fd);
            m_fd = -1;
        }
        if (m_fd >= 0)
            m_size = static_cast<std::uint64_t>(st.st_size);
    }
    ~ReadOnlyFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    bool ReadAt(std::uint64_t offset, void* out, std::uint64_t size) const
    {
        // Subtracting avoids the wrap that offset + size could have. With 100 bytes in the file,
        // offset 90 and size 20 fail because 20 > 10.
        if (offset > m_size || size > m_size - offset)
            return false;
        auto* p = static_cast<char*>(out);
        while (size > 0) {
            const ssize_t n = pread(m_fd, p, size, static_cast<off_t>(offset));
            // Zero means the file became shorter after it was opened.
            if (n <= 0)
                return false;
            p += n;
            offset += static_cast<std::uint64_t>(n);
            size -= static_cast<std::uint64_t>(n);
        }
        return true;
    }

private:
    int m_fd = -1;
    std::uint64_t m_size = 0;
};

// Starts at the last, most significant byte: 34 12 gives 0x12, then 0x1234.
std::uint64_t Le(const unsigned char* p, int bytes)
{
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

struct Section
{
    std::uint32_t name = 0;
    std::uint32_t type = 0;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

constexpr std::uint32_t kSectionNoBits = 8; // SHT_NOBITS: no data in the file

} // namespace

bool ReadElfSection(const std::string& path, std::string_view name, std::string& bytes)
{
    bytes.clear();
    ReadOnlyFile file(path);
    if (!file.IsOpen())
        return false;
    unsigned char header[64] = {};
    // 52 bytes are the whole 32-bit header and enough to learn the class; a 64-bit file is read
    // again in full.
    if (!file.ReadAt(0, header, 52) ||
        std::memcmp(header,
                    "\x7F"
                    "ELF",
                    4) != 0 ||
        header[5] != 1)
        return false; // not ELF, or not little-endian
    const bool is64 = header[4] == 2;
    if (!is64 && header[4] != 1)
        return false;
    if (is64 && !file.ReadAt(0, header, 64))
        return false;
    const std::uint64_t shoff = is64 ? Le(header + 40, 8) : Le(header + 32, 4);
    const std::uint64_t shentsize = Le(header + (is64 ? 58 : 46), 2);
    const std::uint64_t shnum = Le(header + (is64 ? 60 : 48), 2);
    const std::uint64_t shstrndx = Le(header + (is64 ? 62 : 50), 2);
    // An entry may be larger than the fields read here, since shentsize is the stride, but not
    // smaller.
    if (shoff == 0 || shnum == 0 || shstrndx >= shnum || shentsize < (is64 ? 64u : 40u))
        return false;

    const auto readSection = [&](std::uint64_t index, Section& s) {
        unsigned char e[64] = {};
        if (!file.ReadAt(shoff + index * shentsize, e, is64 ? 64 : 40))
            return false;
        s.name = static_cast<std::uint32_t>(Le(e, 4));
        s.type = static_cast<std::uint32_t>(Le(e + 4, 4));
        s.offset = is64 ? Le(e + 24, 8) : Le(e + 16, 4);
        s.size = is64 ? Le(e + 32, 8) : Le(e + 20, 4);
        return true;
    };
    Section names;
    // The limit of 16 MiB holds before memory is allocated for a size the file merely claims.
    if (!readSection(shstrndx, names) || names.size > (1u << 24))
        return false;
    std::string table(static_cast<std::size_t>(names.size), '\0');
    if (!file.ReadAt(names.offset, table.data(), names.size))
        return false;
    for (std::uint64_t i = 0; i < shnum; ++i) {
        Section s;
        if (!readSection(i, s) || s.name >= table.size())
            continue;
        // The string's own terminator ends the last name even when the table lacks one.
        if (std::string_view(table.c_str() + s.name) != name)
            continue;
        // The first section of that name decides; a later one with the same name is not tried.
        if (s.type == kSectionNoBits || s.size > (1u << 24))
            return false;
        bytes.resize(static_cast<std::size_t>(s.size));
        // When this read fails, bytes keeps its new size, so only the return value tells whether
        // the content counts.
        return file.ReadAt(s.offset, bytes.data(), s.size);
    }
    return false;
}

} // namespace tessarin::sys
