// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tessarin::test {

// Gives a test a uniquely named folder to write into and deletes it when the object ends, next to
// helpers that read files and find fixtures. The path that mkdtemp fills in is the one state the
// methods share. Paths handed out are plain strings, so they go stale once the object is gone.
TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tessarin-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir()
{
    // The error_code form reports failure without throwing, which would end the program from a
    // destructor.
    std::error_code ec;
    // Tests may leave read-only or odd entries (FIFOs, loops of links); remove_all copes with those.
    std::filesystem::remove_all(m_path, ec);
}

std::string TempDir::File(std::string_view name) const
{
    return m_path + "/" + std::string(name);
}

std::string TempDir::Write(std::string_view name, std::string_view bytes) const
{
    const std::string path = File(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream is closed on leaving, so the bytes are in the file before the caller uses the
    // path.
    return path;
}

std::string TempDir::Write(std::string_view name, std::span<const std::uint8_t> bytes) const
{
    return Write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

int TempDir::EntryCount() const
{
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_path))
        ++entries;
    return entries;
}

std::string Wide(std::string_view ascii)
{
    std::string out;
    for (char c : ascii) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string TestDataDir()
{
    if (const char* dir = std::getenv("TESSARIN_TEST_DATA"))
        return dir;
    // Relative, so it resolves only when the working directory is the source root.
    return "tests/data";
}

} // namespace tessarin::test
