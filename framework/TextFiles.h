// SPDX-License-Identifier: GPL-3.0-or-later
// The program's text files. Reading: UTF-16LE (mark FF FE), UTF-8 (mark EF BB BF) or 8-bit text without a
// mark (UTF-8 on this system); the text comes out as UTF-8, malformed sequences as U+FFFD. Only regular files
// are read (a FIFO or device is refused, never opened for reading), and a whole-file load has a size bound
// that it reports. Writing: UTF-16LE with the mark, or 8-bit text without one, through a temporary file
// renamed over the target when closed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tessarin::sys {
class Event;
class RegularFileReader;
class ReplacingFile;
} // namespace tessarin::sys

enum class TextFileEncoding
{
    Utf16Le, // mark FF FE
    Utf8Bom, // mark EF BB BF
    Ansi,    // no mark: 8-bit text, read as UTF-8
};

/** Largest file LoadTextFileAsWide reads whole (also the longest line ForEachTextFileLine accepts). */
inline constexpr std::uint64_t kTextFileSizeLimit = 256ull * 1024 * 1024;

/**
 * Reads a text file whole into text (UTF-8). isUtf16: the file had the UTF-16LE mark. False with a message
 * for the user in errorText: "Empty file name", "File %s not found", "File %s is not a regular file",
 * "File %s is too large (%llu bytes; at most %llu bytes can be read)", "Error reading file %s: <reason>".
 * A relative name is taken against the application directory. An odd last byte of a UTF-16LE file is dropped.
 */
bool LoadTextFileAsWide(const std::string& name, std::string& text, bool* isUtf16 = nullptr,
                        std::string* errorText = nullptr, std::uint64_t sizeLimit = kTextFileSizeLimit);

/**
 * Line callback: (file name, line without its CR LF or LF, line number from 1, isLast) -> false to stop.
 * The last line is the text after the last line feed (empty when the file ends with a line break).
 */
using TextLineCallback =
    std::function<bool(const std::string& name, std::string_view line, std::uint64_t lineNumber, bool isLast)>;

/**
 * Calls callback for every line of the file, reading it block by block (memory stays bounded by the longest
 * line). Before every line but the last it polls cancel (when given); a set event or a false from the
 * callback stops the walk with stopped = true. False (with errorText as LoadTextFileAsWide) when the file
 * cannot be read or a line exceeds lineLimit bytes.
 */
bool ForEachTextFileLine(const std::string& name, const tessarin::sys::Event* cancel, const TextLineCallback& callback,
                         bool* stopped = nullptr, std::string* errorText = nullptr,
                         std::uint64_t lineLimit = kTextFileSizeLimit);

/**
 * Decodes a text file's bytes block by block: detects the mark in the first bytes, and keeps a UTF-8 sequence,
 * a UTF-16 code unit or a surrogate pair that a block boundary splits until the next block.
 */
class CTextDecoder
{
public:
    /** Appends the UTF-8 text of bytes to out. */
    void Feed(std::string_view bytes, std::string& out);
    /** Ends the input: a sequence left incomplete becomes U+FFFD (an odd last UTF-16 byte is dropped). */
    void Finish(std::string& out);
    /** The encoding found (Ansi until at least 3 bytes or the end were seen). */
    TextFileEncoding Encoding() const { return m_encoding; }

private:
    void Decode(std::string_view bytes, std::string& out, bool final);

    std::string m_pending; // bytes held back: the mark being detected or a split sequence
    TextFileEncoding m_encoding = TextFileEncoding::Ansi;
    bool m_markDone = false;
};

/** A text file being written; it replaces the target only when Close succeeds. */
class CTextFileWriter
{
public:
    CTextFileWriter();
    ~CTextFileWriter(); // without a successful Close the target is left as it was
    CTextFileWriter(const CTextFileWriter&) = delete;
    CTextFileWriter& operator=(const CTextFileWriter&) = delete;

    /**
     * Starts the file: Utf16Le and Utf8Bom write their mark, Ansi writes none. mode: permissions of a new file.
     * False with the system's reason in ErrorText.
     */
    bool Create(const std::string& path, TextFileEncoding encoding, unsigned mode = 0666);
    /** Writes UTF-8 text in the file's encoding. */
    bool WriteText(std::string_view utf8);
    /** Writes UTF-16 code units (converted for an 8-bit file). */
    bool WriteChars(std::u16string_view text);
    /** Renames the finished file over the target; false when a write or the rename failed. */
    bool Close();
    /** Close ended for the run's cancel before anything went over the older file. */
    bool Canceled() const;
    const std::string& ErrorText() const;

private:
    std::unique_ptr<tessarin::sys::ReplacingFile> m_file;
    TextFileEncoding m_encoding = TextFileEncoding::Utf16Le;
};

/** Creates a UTF-16LE text file with its mark (see CTextFileWriter). */
bool CreateUnicodeTextFile(const std::string& path, CTextFileWriter& file);
/** Writes UTF-8 text as UTF-16LE without a terminator. */
bool WriteWideString(std::string_view text, CTextFileWriter& file);
/** Writes UTF-16 code units. */
bool WriteWideChars(std::u16string_view text, CTextFileWriter& file);
