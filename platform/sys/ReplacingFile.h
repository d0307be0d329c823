// SPDX-License-Identifier: GPL-3.0-or-later
// Output files that replace an older one whole: written to a temporary file in the same folder, renamed
// over the target by Commit. Without Commit (failure, exception, cancel) the old file stays untouched.
#pragma once

#include <string>
#include <string_view>

namespace tessarin::sys {

/**
 * A new hidden name beside path for a file that will be renamed over it: "." + name + ".<random>.tmp", the
 * name cut so that the whole stays within the file system's name limit.
 */
std::string TemporaryNameBeside(const std::string& path);

class ReplacingFile
{
public:
    ReplacingFile() = default;
    ~ReplacingFile(); // removes the temporary file when not committed
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    /**
     * Starts a new file for path. mode: permissions of the new file (0666 less the umask by default; 0600
     * for keys and decrypted data); an existing regular file keeps its own permissions. The name itself is
     * replaced: a symbolic link at path is replaced by the new file, never followed (what it points to may
     * belong to someone else, and only the kernel may decide to write through it). False with the reason in
     * ErrorText when the temporary file cannot be created (missing folder, no permission).
     */
    [[nodiscard]] bool Open(const std::string& path, unsigned mode = 0666);
    bool IsOpen() const { return m_fd >= 0; }
    /** Appends bytes; false after any failed write (the file then cannot be committed). */
    [[nodiscard]] bool Write(std::string_view bytes);
    /**
     * Renames the file over the target; false (target untouched) when a write or the rename failed.
     * durable: flush the data to the disk first (so a power loss leaves the old or the new file too).
     */
    [[nodiscard]] bool Commit(bool durable = true);
    /** Drops the temporary file; the target stays as it was. */
    void Discard();

    const std::string& Path() const { return m_target; }
    const std::string& ErrorText() const { return m_error; }

private:
    int m_fd = -1;
    bool m_failed = false;
    bool m_keepMode = false;
    unsigned m_mode = 0;
    std::string m_target;
    std::string m_temp;
    std::string m_error;
};

} // namespace tessarin::sys
