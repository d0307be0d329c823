// SPDX-License-Identifier: GPL-3.0-or-later
// Private-profile ini files: "[section]" lines open sections, "key=value" lines hold values; names are
// matched without regard to case (ASCII letters). Files are read as UTF-16LE (FF FE), UTF-8 (EF BB BF) or
// UTF-8 without a mark, and rewritten in the encoding they had.
//
// Every write is one read-modify-write of the whole file under an exclusive lock (flock on the folder, so
// threads and processes writing the same file are serialised; a lock another program keeps is waited for a few
// seconds, see IniLockDeadline, then the write fails), written to a temporary file in the same
// folder and renamed over the old one: a crash leaves either the old or the new file, never half of one.
// A temporary file left by a writer that was killed is removed by the next write.
// Readers take no lock. Line breaks in a value are written as spaces, so a value never adds ini lines.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessarin::sys {

/**
 * Creates the file with the two bytes FF FE (UTF-16LE mark), readable and writable by its owner only (0600),
 * and its missing folders when it does not exist. True when the file exists afterwards. An existing file is
 * left as it is.
 */
[[nodiscard]] bool IniCreateFile(const std::string& path, std::string* errorText = nullptr);

/**
 * Takes the group's and others' permissions away from an existing file that was created with a wider mode;
 * true when nothing is left to narrow, also for a missing file.
 */
[[nodiscard]] bool IniRestrictToOwner(const std::string& path, std::string* errorText = nullptr);

/**
 * The value of key in section (first matching section, first matching key; spaces and tabs around section, key
 * and value ignored). nullopt when the file, section or key is missing.
 */
std::optional<std::string> IniReadString(const std::string& path, std::string_view section, std::string_view key);

/**
 * Sets key in section to value (the first occurrence is replaced, other lines are kept byte for byte); a
 * missing section is appended at the end, a missing key at the end of its section. A missing file is
 * created (UTF-16LE with mark, mode 0600). Blanks around the names are dropped. False, with the reason in errorText,
 * when the names are unusable (empty; a key holding '=' or a line break; a section holding ']' or a line break) or the
 * file cannot be written. Writing the value a key already has leaves the file untouched.
 */
[[nodiscard]] bool IniWriteString(const std::string& path, std::string_view section, std::string_view key,
                                  std::string_view value, std::string* errorText = nullptr);

/** Sets several keys of one section in one rewrite (same rules as IniWriteString). */
[[nodiscard]] bool IniWriteStrings(const std::string& path, std::string_view section,
                                   const std::vector<std::pair<std::string, std::string>>& values,
                                   std::string* errorText = nullptr);

/**
 * The time the writes on this thread wait for the folder's lock. Without one alive, each write waits a few seconds
 * at most; while one lives, all writes on its thread share the one deadline set when it was made (a window's close,
 * which writes several keys, ends within it however many it writes). Past the deadline a write fails at once with
 * "another program holds the settings folder's lock". A deadline made while another lives keeps the earlier one.
 */
class IniLockDeadline
{
public:
    IniLockDeadline();
    ~IniLockDeadline();
    IniLockDeadline(const IniLockDeadline&) = delete;
    IniLockDeadline& operator=(const IniLockDeadline&) = delete;

    /** The wait for the lock, in milliseconds (3000 by default); for tests. */
    static void SetWaitForTests(unsigned milliseconds);

private:
    long long m_outerEndNs;
};

/** The section names in file order (duplicates kept); empty when the file is missing. */
std::vector<std::string> IniSectionNames(const std::string& path);

/** True when a and b are equal ignoring the case of ASCII letters (how ini names are compared). */
bool IniNamesEqual(std::string_view a, std::string_view b);

} // namespace tessarin::sys
