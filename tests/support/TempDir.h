// SPDX-License-Identifier: GPL-3.0-or-later
// A fresh folder under the system's temporary folder, removed with everything in it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tessarin::test {

class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    /** The path of name inside the folder. */
    std::string File(std::string_view name) const;
    /** Writes bytes to name inside the folder (replacing it) and returns its path. */
    std::string Write(std::string_view name, std::string_view bytes) const;
    std::string Write(std::string_view name, std::span<const std::uint8_t> bytes) const;
    /** How many entries the folder holds (without "." and ".."). */
    int EntryCount() const;

private:
    std::string m_path;
};

/** Reads a whole file; an empty string when it cannot be read. */
std::string ReadFileBytes(const std::string& path);

/** UTF-16LE bytes of ASCII text (each byte followed by 00). */
std::string Wide(std::string_view ascii);

/** The folder of the checked-in test fixtures (tests/data). */
std::string TestDataDir();

} // namespace tessarin::test
