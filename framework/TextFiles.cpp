// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/TextFiles.h"

#include "framework/PathUtils.h"
#include "framework/TextUtils.h"
#include "platform/sys/Event.h"
#include "platform/sys/IoBlock.h"
#include "platform/sys/RegularFileReader.h"
#include "platform/sys/ReplacingFile.h"
#include "platform/sys/TextCodec.h"

using tessarin::sys::RegularFileReader;

namespace {

// Reads text files as UTF-8 and writes them in a chosen encoding. Both readers open the file
// through one helper that resolves the name and words the error, then read it in blocks of at most
// 1 MiB and pass each to a decoder. The decoder settles the encoding from the first bytes and
// holds back what a block boundary splits, so the Feed calls must be followed by Finish. The
// writer wraps a replacing file: Create comes first, the write calls convert to the file's
// encoding, and Close commits the result.
constexpr std::size_t kReadBlock = 1024 * 1024;

// Valid bytes are copied as they are; only malformed input takes the round trip through UTF-16,
// which puts in the replacement characters.
void AppendUtf8Checked(std::string_view bytes, std::string& out)
{
    if (tessarin::sys::IsValidUtf8(bytes))
        out.append(bytes);
    else
        out.append(tessarin::sys::Utf16ToUtf8(tessarin::sys::Utf8ToUtf16(bytes)));
}

// The result is false in every case, so a caller can set the message and fail in one return
// statement.
bool SetError(std::string* errorText, std::string text)
{
    if (errorText)
        *errorText = std::move(text);
    return false;
}

std::string ResolveName(const std::string& name)
{
    // The two parts are joined without a separator, so the directory has to end with one.
    return IsRelativePath(name) ? GetApplicationDirectory() + name : name;
}

bool OpenTextFile(const std::string& name, RegularFileReader& reader, std::string& path, std::string* errorText)
{
    if (name.empty())
        return SetError(errorText, "Empty file name");
    // Filled before the open, so the messages here and in the callers name the resolved path.
    path = ResolveName(name);
    switch (reader.Open(path)) {
    case RegularFileReader::OpenError::None:
        return true;
    case RegularFileReader::OpenError::NotFound:
        return SetError(errorText, FormatText("File %s not found", path.c_str()));
    case RegularFileReader::OpenError::NotRegular:
        return SetError(errorText, FormatText("File %s is not a regular file", path.c_str()));
    case RegularFileReader::OpenError::Other:
        break;
    }
    return SetError(errorText, FormatText("Error reading file %s: %s", path.c_str(), reader.ErrorText().c_str()));
}

std::string TooLargeText(const std::string& path, unsigned long long size, unsigned long long limit)
{
    return FormatText("File %s is too large (%llu bytes; at most %llu bytes can be read)", path.c_str(), size, limit);
}

} // namespace

void CTextDecoder::Feed(std::string_view bytes, std::string& out)
{
    Decode(bytes, out, false);
}

void CTextDecoder::Finish(std::string& out)
{
    Decode({}, out, true);
}

void CTextDecoder::Decode(std::string_view bytes, std::string& out, bool final)
{
    // Declared outside the block because bytes may point into it for the rest of the call.
    std::string joined;
    if (!m_pending.empty()) {
        joined = std::move(m_pending);
        joined.append(bytes);
        m_pending.clear();
        bytes = joined;
    }
    if (!m_markDone) {
        // Three bytes are enough to recognise either mark, so a shorter start waits. At the end of
        // the input the bytes at hand decide: a file of just FF FE is an empty UTF-16LE text.
        if (bytes.size() < 3 && !final) {
            m_pending.assign(bytes);
            return;
        }
        // Set once, so the same byte values later in the file are decoded as text and not removed
        // as a mark.
        m_markDone = true;
        if (bytes.size() >= 2 && bytes.substr(0, 2) == std::string_view("\xFF\xFE", 2)) {
            m_encoding = TextFileEncoding::Utf16Le;
            bytes.remove_prefix(2);
        } else if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
            m_encoding = TextFileEncoding::Utf8Bom;
            bytes.remove_prefix(3);
        } else {
            m_encoding = TextFileEncoding::Ansi;
        }
    }
    // On the final call everything is converted, including an incomplete tail.
    std::size_t keep = bytes.size();
    if (!final) {
        if (m_encoding == TextFileEncoding::Utf16Le) {
            // Clearing the lowest bit holds back half a code unit: of 5 bytes, 4 are kept for
            // conversion and 1 waits.
            keep = bytes.size() & ~std::size_t{1};
            if (keep >= 2) {
                // A high surrogate waits for its low half in the next block.
                const auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[keep - 2]) |
                                                        static_cast<unsigned char>(bytes[keep - 1]) << 8);
                // The low byte comes first, so 3D D8 reads as 0xD83D, a high surrogate, and keep
                // drops by these 2 bytes.
                if (unit >= 0xD800 && unit <= 0xDBFF)
                    keep -= 2;
            }
        } else {
            // Cutting before an unfinished sequence keeps the check below from replacing a
            // character that is only split between blocks.
            keep = tessarin::sys::Utf8CutLength(bytes, bytes.size());
        }
    }
    const std::string_view whole = bytes.substr(0, keep);
    if (m_encoding == TextFileEncoding::Utf16Le)
        out.append(tessarin::sys::Utf16ToUtf8(tessarin::sys::Utf16LeBytesToString(whole)));
    else
        AppendUtf8Checked(whole, out);
    // The rest is copied because the caller's block is reused and joined ends with this call. On
    // the final call keep is the full size, so nothing stays pending.
    m_pending.assign(bytes.substr(keep));
}

bool LoadTextFileAsWide(const std::string& name, std::string& text, bool* isUtf16, std::string* errorText,
                        std::uint64_t sizeLimit)
{
    // The outputs are reset before anything can fail, so a failed open leaves no old text or flag
    // behind.
    text.clear();
    if (isUtf16)
        *isUtf16 = false;
    RegularFileReader reader;
    std::string path;
    if (!OpenTextFile(name, reader, path, errorText))
        return false;
    // Tested before the reserve below, so an oversized file is refused without memory being set
    // aside for it.
    if (reader.Size() > sizeLimit)
        return SetError(errorText, TooLargeText(path, reader.Size(), sizeLimit));
    // One copy of the text in memory, read through a bounded block.
    text.reserve(static_cast<std::size_t>(reader.Size()));
    tessarin::sys::IoBlock block(kReadBlock);
    CTextDecoder decoder;
    std::uint64_t total = 0;
    for (;;) {
        const std::ptrdiff_t n = reader.Read(block.chars(), block.size());
        if (n < 0) {
            text.clear();
            return SetError(errorText,
                            FormatText("Error reading file %s: %s", path.c_str(), reader.ErrorText().c_str()));
        }
        if (n == 0)
            break;
        // Counts bytes of the file, not of the decoded text: a 2-byte UTF-16 unit can become 3
        // bytes of UTF-8, so text may grow beyond sizeLimit.
        total += static_cast<std::uint64_t>(n);
        if (total > sizeLimit) { // the file grew while reading
            text.clear();
            return SetError(errorText, TooLargeText(path, total, sizeLimit));
        }
        decoder.Feed(std::string_view(block.chars(), static_cast<std::size_t>(n)), text);
    }
    // Must run before Encoding is asked, since a file of fewer than 3 bytes has its mark settled
    // only here.
    decoder.Finish(text);
    if (isUtf16)
        *isUtf16 = decoder.Encoding() == TextFileEncoding::Utf16Le;
    return true;
}

// Decoded text collects in pending; the inner loop hands out each line that has its line feed, and
// the remainder is carried into the next block. What follows the last line feed goes out as the
// last line, so an empty file still gives one callback, with an empty line numbered 1.
bool ForEachTextFileLine(const std::string& name, const tessarin::sys::Event* cancel, const TextLineCallback& callback,
                         bool* stopped, std::string* errorText, std::uint64_t lineLimit)
{
    if (stopped)
        *stopped = false;
    if (!callback)
        return SetError(errorText, "No line callback");
    RegularFileReader reader;
    std::string path;
    if (!OpenTextFile(name, reader, path, errorText))
        return false;

    tessarin::sys::IoBlock block(kReadBlock);
    CTextDecoder decoder;
    std::string pending;   // decoded text not yet handed out
    std::size_t start = 0; // first byte of the current line in pending
    std::uint64_t lineNumber = 1;
    bool ended = false; // stopped by cancel or by the callback
    bool atEnd = false;
    while (!ended) {
        if (!atEnd) {
            const std::ptrdiff_t n = reader.Read(block.chars(), block.size());
            if (n < 0)
                return SetError(errorText,
                                FormatText("Error reading file %s: %s", path.c_str(), reader.ErrorText().c_str()));
            if (n == 0) {
                atEnd = true;
                // Finish can still add text, so the line search below runs once more before the
                // last line goes out.
                decoder.Finish(pending);
            } else {
                decoder.Feed(std::string_view(block.chars(), static_cast<std::size_t>(n)), pending);
            }
        }
        for (;;) {
            const std::size_t lf = pending.find('\n', start);
            if (lf == std::string::npos)
                break;
            std::size_t end = lf;
            // The test against start keeps an empty line from looking at a byte before its own
            // beginning. A CR at the end of a block stays in pending until its line feed arrives,
            // so a split pair is still removed whole.
            if (end > start && pending[end - 1] == '\r')
                --end;
            if (cancel && cancel->IsSet()) {
                ended = true;
                break;
            }
            // The line is a view into pending, which changes after this loop; a callback that
            // needs the text later must copy it.
            if (!callback(name, std::string_view(pending).substr(start, end - start), lineNumber, false)) {
                ended = true;
                break;
            }
            ++lineNumber;
            start = lf + 1;
        }
        if (ended)
            break;
        // Handed-out lines are removed once per block, which avoids moving the remaining text
        // after every line.
        pending.erase(0, start);
        start = 0;
        if (atEnd) {
            // The result is not used because no line is left to stop; stopped stays false. A CR
            // without a line feed remains part of this line.
            callback(name, pending, lineNumber, true);
            break;
        }
        // After the erase, pending holds only one unfinished line, measured in decoded bytes. This
        // bounds memory for a file without line feeds.
        if (pending.size() > lineLimit)
            return SetError(errorText, FormatText("File %s has a line longer than %llu bytes", path.c_str(),
                                                  static_cast<unsigned long long>(lineLimit)));
    }
    if (stopped)
        *stopped = ended;
    return true;
}

CTextFileWriter::CTextFileWriter() = default;
// Defined where ReplacingFile is a complete type, as unique_ptr needs that to delete it.
CTextFileWriter::~CTextFileWriter() = default;

bool CTextFileWriter::Create(const std::string& path, TextFileEncoding encoding, unsigned mode)
{
    // The object is kept even when Open fails, so that ErrorText can give the reason.
    m_file = std::make_unique<tessarin::sys::ReplacingFile>();
    m_encoding = encoding;
    if (!m_file->Open(path, mode))
        return false;
    switch (encoding) {
    case TextFileEncoding::Utf16Le:
        return m_file->Write(std::string_view("\xFF\xFE", 2));
    case TextFileEncoding::Utf8Bom:
        return m_file->Write("\xEF\xBB\xBF");
    case TextFileEncoding::Ansi:
        break;
    }
    return true;
}

// Each call is converted by itself, so for a UTF-16LE file a UTF-8 sequence must not be split
// between two calls.
bool CTextFileWriter::WriteText(std::string_view utf8)
{
    if (!m_file)
        return false;
    if (m_encoding == TextFileEncoding::Utf16Le)
        return m_file->Write(tessarin::sys::StringToUtf16LeBytes(tessarin::sys::Utf8ToUtf16(utf8)));
    return m_file->Write(utf8);
}

// For an 8-bit file both halves of a surrogate pair must come in the same call; a UTF-16LE file
// takes the units as they are.
bool CTextFileWriter::WriteChars(std::u16string_view text)
{
    if (!m_file)
        return false;
    if (m_encoding == TextFileEncoding::Utf16Le)
        return m_file->Write(tessarin::sys::StringToUtf16LeBytes(text));
    return m_file->Write(tessarin::sys::Utf16ToUtf8(text));
}

bool CTextFileWriter::Close()
{
    if (!m_file)
        return false;
    // m_file is not released here, so Canceled and ErrorText can still be asked after Close.
    const bool ok = m_file->Commit();
    return ok;
}

bool CTextFileWriter::Canceled() const
{
    return m_file && m_file->Canceled();
}

const std::string& CTextFileWriter::ErrorText() const
{
    // The function returns a reference, so the empty text used before Create must outlive the
    // call.
    static const std::string kNone;
    return m_file ? m_file->ErrorText() : kNone;
}

bool CreateUnicodeTextFile(const std::string& path, CTextFileWriter& file)
{
    return file.Create(path, TextFileEncoding::Utf16Le);
}

// Takes UTF-8 and follows the encoding given to Create, so in a file opened as Ansi the bytes go
// out unconverted.
bool WriteWideString(std::string_view text, CTextFileWriter& file)
{
    return file.WriteText(text);
}

bool WriteWideChars(std::u16string_view text, CTextFileWriter& file)
{
    return file.WriteChars(text);
}
