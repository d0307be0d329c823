// SPDX-License-Identifier: GPL-3.0-or-later
// A fresh folder under the system's temporary folder, removed with everything in it.
#pragma once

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

private:
    std::string m_path;
};

/** Reads a whole file; an empty string when it cannot be read. */
std::string ReadFileBytes(const std::string& path);

/** The folder of the checked-in test fixtures (tests/data). */
std::string TestDataDir();

} // namespace tessarin::test
