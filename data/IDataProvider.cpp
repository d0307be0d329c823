// SPDX-License-Identifier: GPL-3.0-or-later
// The operations that every provider shares: reference count, cached reads, addresses, position, hex text.
#include "data/IDataProvider.h"

#include "data/CDataProviderCache.h"
#include "data/ProviderWindowReader.h"
#include "platform/sys/Event.h"
#include "platform/sys/Hex.h"
#include "platform/sys/IoBlock.h"
#include "platform/sys/TextCodec.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <type_traits>

namespace {

// Source bytes handled per step: the cache window when parsing hex, the input block when writing
// it. WriteHex sizes its output block from this value, so its reads must not ask for more.
constexpr std::uint64_t kHexChunk = 4096;
using tessarin::sys::HexDigitValue;
using tessarin::sys::kHexDigits;

void Report(std::uint64_t* out, std::uint64_t value)
{
    if (out) {
        *out = value;
    }
}

// Pairs hex digits fed one character at a time and writes each byte to the destination.
class HexPairWriter
{
public:
    HexPairWriter(IDataProvider* destination, std::uint64_t offset, std::uint64_t* written)
        : m_destination(destination), m_offset(offset), m_written(written)
    {
        // The count is zeroed here, so it is defined even when no digit pair ever arrives or the
        // source turns out to be null.
        Report(m_written, 0);
    }

    // False when a write failed.
    bool Feed(std::uint32_t c)
    {
        const int v = HexDigitValue(c);
        // Anything that is not a hex digit is skipped without dropping a pending high digit, so "4
        // 1" and "41" both give the byte 0x41.
        if (v < 0) {
            return true;
        }
        // The first digit of a pair only waits here. A lone digit at the end of the text is
        // therefore not written, and no error is returned for it.
        if (m_high < 0) {
            m_high = v;
            return true;
        }
        const std::uint8_t byte = static_cast<std::uint8_t>((m_high << 4) | v);
        m_high = -1;
        std::uint64_t n = 0;
        const int ok = m_destination->Write(m_offset, 1, &byte, &n);
        // Offset and total move by what Write reported, not by 1, so after a failure the caller's
        // count still matches the bytes stored.
        m_offset += n;
        m_total += n;
        Report(m_written, m_total);
        return ok != 0;
    }

private:
    IDataProvider* m_destination;
    std::uint64_t m_offset;
    std::uint64_t* m_written;
    std::uint64_t m_total = 0;
    int m_high = -1;
};

// Reads the source range one character (unitSize bytes, little-endian) at a time through a cache.
int ParseHexFromProvider(IDataProvider* destination, std::uint64_t destinationOffset, IDataProvider* source,
                         std::uint64_t sourceStart, std::uint64_t sourceCount, unsigned unitSize,
                         std::uint64_t* written)
{
    // Built before the null check, because its constructor is what sets the caller's count to 0.
    HexPairWriter writer(destination, destinationOffset, written);
    if (!source) {
        return 0;
    }
    CDataProviderCache cache(kHexChunk);
    // Only whole characters are parsed: 5 source bytes at 2 bytes per character make 2 units, and
    // the fifth byte is left unread.
    const std::uint64_t units = sourceCount / unitSize;
    ProviderWindowReader reader(source, sourceStart, units * unitSize, &cache);
    for (std::uint64_t i = 0; i < units; ++i) {
        std::uint8_t unit[2] = {0, 0};
        // Never parse bytes that did not arrive.
        if (!reader.ReadExactly(unit, unitSize)) {
            return 0;
        }
        std::uint32_t c = unit[0];
        if (unitSize == 2) {
            const std::u16string ch =
                tessarin::sys::Utf16LeBytesToString(std::string_view(reinterpret_cast<const char*>(unit), 2));
            c = ch.empty() ? 0 : ch[0];
        }
        if (!writer.Feed(c)) {
            return 0;
        }
    }
    return 1;
}

// Shared body of the two hex writers: digits and separator already encoded as the output's bytes.
int WriteHex(IDataProvider* source, std::uint64_t start, std::uint64_t count, IDataProvider* output,
             std::uint64_t outputOffset, const std::string& separator, bool wide)
{
    // An empty range succeeds before the output is looked at: nothing is written, not even the
    // terminator.
    if (count == 0) {
        return 1;
    }
    if (!output) {
        return 0;
    }
    // Output bytes per character. A source byte becomes two characters plus the separator, so wide
    // text with a 2-byte separator needs a block of 4096 × (4 + 2) = 24576 bytes.
    const unsigned unitSize = wide ? 2 : 1;
    tessarin::sys::IoBlock chunk(kHexChunk);
    // One output block per chunk: digits and separators of up to 4096 bytes, written at once.
    tessarin::sys::IoBlock text(kHexChunk * (2 * unitSize + separator.size()));
    ProviderWindowReader reader(source, start, count);
    // Kept across chunks, so a separator also falls between the last byte of one chunk and the
    // first of the next, and none leads or trails: 12 34 with "-" gives "12-34".
    bool first = true;
    for (;;) {
        std::uint64_t got = 0;
        // A range the source cannot deliver in full would give text that does not match the data.
        if (!reader.Read(chunk.data(), kHexChunk, &got)) {
            return 0;
        }
        if (got == 0) {
            break;
        }
        char* out = text.chars();
        for (std::uint64_t i = 0; i < got; ++i) {
            if (!first) {
                out = std::copy(separator.begin(), separator.end(), out);
            }
            first = false;
            *out++ = kHexDigits[chunk.data()[i] >> 4];
            // Hex digits are ASCII, so their UTF-16 little-endian form is the digit followed by a
            // zero byte.
            if (wide) {
                *out++ = '\0';
            }
            *out++ = kHexDigits[chunk.data()[i] & 0x0F];
            if (wide) {
                *out++ = '\0';
            }
        }
        std::uint64_t n = 0;
        const int wrote = output->Write(outputOffset, static_cast<std::uint64_t>(out - text.chars()), text.data(), &n);
        outputOffset += n;
        if (!wrote) {
            return 0;
        }
    }
    // One zero character ends the text and counts toward the output's bytes: "12-34" takes 6 bytes
    // narrow and 12 wide. If this write fails the whole call fails, though the digits are already
    // in the output.
    const char terminator[2] = {0, 0};
    std::uint64_t n = 0;
    return output->Write(outputOffset, unitSize, terminator, &n);
}

// Hex text of a null-terminated string (a null pointer is empty) into destination from destinationOffset.
template <class Char>
int ParseHexString(IDataProvider* destination, std::uint64_t destinationOffset, const Char* text,
                   std::uint64_t* written)
{
    HexPairWriter writer(destination, destinationOffset, written);
    // Null text counts as an empty string and succeeds with 0 bytes written, unlike a null source
    // provider, which fails.
    if (!text) {
        return 1;
    }
    for (const Char* p = text; *p; ++p) {
        // Plain char may be signed: without the cast, byte 0xE9 would widen to 0xFFFFFFE9 instead
        // of 0xE9.
        if (!writer.Feed(static_cast<std::make_unsigned_t<Char>>(*p))) {
            return 0;
        }
    }
    return 1;
}

} // namespace

IDataProvider::~IDataProvider() = default;

std::int32_t IDataProvider::AddRef()
{
    // Relaxed order is enough, since the caller already holds a reference and nothing else is
    // published by the increment. fetch_add returns the old value, hence the + 1.
    return m_refCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::int32_t IDataProvider::Release()
{
    // The release half publishes this thread's changes to the object; the acquire half lets the
    // thread that drops the last reference see them all before it closes and deletes.
    const std::int32_t count = m_refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0) {
        // Closing happens while the object is still whole, so the virtual call reaches the derived
        // Close; from the base destructor it could not. The result is dropped here, so whoever
        // must know that an output reached the disk calls Close before Release.
        if (IsOpen()) {
            Close();
        }
        delete this;
        return 0;
    }
    return count;
}

std::int32_t IDataProvider::ReservedQuery(std::uint32_t)
{
    return 0;
}

bool IDataProvider::IsCanceled() const
{
    return m_cancel && m_cancel->IsSet();
}

// True means the caller must return 0 at once. The count is then 0 and errno is ECANCELED, which
// tells a cancel apart from an I/O error.
bool IDataProvider::RefuseCanceledRead(std::uint64_t* read)
{
    if (!IsCanceled())
        return false;
    if (read)
        *read = 0;
    errno = ECANCELED;
    return true;
}

// A hit is copied straight from the window; a miss moves the window to offset and refills it with
// one Read. With a capacity of 4096, a 1-byte read at 10000 loads 10000 to 14095, and the
// following 4095 single-byte reads need no provider call. A count above the capacity enlarges the
// buffer to that count.
int IDataProvider::ReadCached(CDataProviderCache* cache, std::uint64_t offset, std::uint64_t count, void* destination,
                              std::uint64_t* read)
{
    // A hit must not outlast a cancel either.
    if (RefuseCanceledRead(read))
        return 0;
    Report(read, 0);
    if (count == 0) {
        return 1;
    }
    if (!cache) {
        return 0;
    }
    if (cache->CopyOut(offset, count, destination)) {
        Report(read, count);
        return 1;
    }
    // This also invalidates the window, so the early returns below cannot leave old bytes being
    // served under the new offset.
    cache->SetOffset(offset);
    // Refill the whole capacity, not only what an earlier short read left as the window's size: after one
    // short read near an end, byte-wise readers would otherwise ask the provider for a few bytes at a time.
    if (!cache->SetSize(std::max(count, cache->GetCapacity()))) {
        return 0;
    }
    if (!cache->GetBuffer()) {
        return 0;
    }
    std::uint64_t delivered = 0;
    const int ok = Read(offset, cache->GetSize(), cache->GetBuffer(), &delivered);
    // The clamp keeps the window and the copy below inside the buffer, whatever count Read
    // reports.
    delivered = std::min(delivered, cache->GetSize());
    // A failed Read still serves this request if enough arrived: with count 16 and 512 bytes
    // delivered before the error, the window is valid and the call succeeds.
    const int valid = (ok || delivered >= count) ? 1 : 0;
    // The window shrinks to what arrived, so later hits cannot cover bytes that were not read. The
    // size is within the capacity, so the buffer and its contents stay.
    cache->SetSize(delivered);
    cache->SetValid(valid);
    // Near the end this is a short read: with 10 bytes left and count 16, 10 are copied and
    // reported, and the call succeeds if Read did.
    const std::uint64_t n = std::min(count, delivered);
    if (n > 0) {
        std::memcpy(destination, cache->GetBuffer(), static_cast<size_t>(n));
    }
    Report(read, n);
    // "Success" with nothing delivered would let a byte-wise reader loop for ever.
    return n == 0 ? 0 : valid;
}

int IDataProvider::ReadAtAddress(std::uint64_t address, std::uint64_t count, void* destination, std::uint64_t* read)
{
    // Below the base the subtraction would wrap to a huge offset. With a base of 0x400000, address
    // 0x401000 reads offset 0x1000, while 0x3FFFFF fails and hands back zeros instead of stale
    // memory.
    if (address < GetBaseAddress()) {
        if (destination && count > 0) {
            std::memset(destination, 0, static_cast<size_t>(count));
        }
        Report(read, 0);
        return 0;
    }
    return Read(address - GetBaseAddress(), count, destination, read);
}

int IDataProvider::ReadCachedAtAddress(CDataProviderCache* cache, std::uint64_t address, std::uint64_t count,
                                       void* destination, std::uint64_t* read)
{
    // Refused before the cache is touched, so its window stays usable for the next read.
    if (address < GetBaseAddress()) {
        if (destination && count > 0) {
            std::memset(destination, 0, static_cast<size_t>(count));
        }
        Report(read, 0);
        return 0;
    }
    return ReadCached(cache, address - GetBaseAddress(), count, destination, read);
}

int IDataProvider::WriteAtAddress(std::uint64_t address, std::uint64_t count, const void* data, std::uint64_t* written)
{
    if (address < GetBaseAddress()) {
        Report(written, 0);
        return 0;
    }
    return Write(address - GetBaseAddress(), count, data, written);
}

int IDataProvider::SetWritable(int writable)
{
    m_writable = writable ? 1 : 0;
    return 1;
}

int IDataProvider::IsWritable()
{
    return m_writable;
}

int IDataProvider::IsOpen()
{
    return m_open;
}

int IDataProvider::IsSameFileName(const char*)
{
    return 0;
}

std::uint64_t IDataProvider::GetBaseAddress()
{
    return 0;
}

std::uint64_t IDataProvider::AddressToOffset(std::uint64_t address)
{
    // There is no range check: an address below the base wraps around, so callers compare with
    // GetBaseAddress first, as the address-based reads and writes do.
    return address - GetBaseAddress();
}

std::uint64_t IDataProvider::OffsetToAddress(std::uint64_t offset)
{
    return offset + GetBaseAddress();
}

int IDataProvider::IsOffsetValid(std::uint64_t offset)
{
    return IsOffsetBeyondEnd(offset) ? 0 : 1;
}

int IDataProvider::IsOffsetBeyondEnd(std::uint64_t offset)
{
    const std::uint64_t size = GetSize();
    // GetSize may also return 0 when the size cannot be determined, as the file provider does; no
    // offset is valid then.
    return (size == 0 || offset >= size) ? 1 : 0;
}

std::uint64_t IDataProvider::GetLastOffset()
{
    const std::uint64_t size = GetSize();
    // An empty provider gives 0, the same as one holding a single byte; IsOffsetValid(0) tells
    // them apart.
    return size == 0 ? 0 : size - 1;
}

std::uint64_t IDataProvider::GetLastAddress()
{
    return GetLastOffset() + GetBaseAddress();
}

int IDataProvider::SetSize(std::uint64_t)
{
    return 0;
}

int IDataProvider::Clear()
{
    return 0;
}

int IDataProvider::GetDescription(char* buffer, std::size_t capacity)
{
    if (buffer && capacity > 0) {
        buffer[0] = '\0';
    }
    return 0;
}

int IDataProvider::ReservedFlag()
{
    return 0;
}

int IDataProvider::SetPosition(std::uint64_t position)
{
    // The limit is the last byte, not the end: with size 100, position 100 is set to 99 and
    // returns 0. Reads and writes at the position can still leave it at 100. On an empty provider
    // only position 0 succeeds.
    const std::uint64_t last = GetLastOffset();
    if (position > last) {
        m_position = last;
        return 0;
    }
    m_position = position;
    return 1;
}

std::uint64_t IDataProvider::GetPosition()
{
    return m_position;
}

int IDataProvider::ReadAtPosition(std::uint64_t count, void* destination, std::uint64_t* read)
{
    std::uint64_t n = 0;
    const int ok = Read(m_position, count, destination, &n);
    // The position follows the bytes delivered even when the read failed, so the next call
    // continues after the part that arrived.
    m_position += n;
    Report(read, n);
    return ok;
}

int IDataProvider::ReadCachedAtPosition(CDataProviderCache* cache, std::uint64_t count, void* destination,
                                        std::uint64_t* read)
{
    // A local count is used because the caller's pointer may be null, while the position must
    // advance either way.
    std::uint64_t n = 0;
    const int ok = ReadCached(cache, m_position, count, destination, &n);
    m_position += n;
    Report(read, n);
    return ok;
}

int IDataProvider::WriteAtPosition(std::uint64_t count, const void* data, std::uint64_t* written)
{
    // Starts at 0 because Write may return without setting it, as the expandable buffer does when
    // it is not writable; the position then stays put.
    std::uint64_t n = 0;
    const int ok = Write(m_position, count, data, &n);
    m_position += n;
    Report(written, n);
    return ok;
}

int IDataProvider::ToHexAnsi(std::uint64_t start, std::uint64_t count, IDataProvider* output,
                             std::uint64_t outputOffset, const char* separator)
{
    return WriteHex(this, start, count, output, outputOffset, separator ? std::string(separator) : std::string(),
                    false);
}

int IDataProvider::ToHexUnicode(std::uint64_t start, std::uint64_t count, IDataProvider* output,
                                std::uint64_t outputOffset, const char16_t* separator)
{
    // The separator is encoded up front, since WriteHex copies it as raw bytes between the digits.
    const std::string sep = separator ? tessarin::sys::StringToUtf16LeBytes(separator) : std::string();
    return WriteHex(this, start, count, output, outputOffset, sep, true);
}

int IDataProvider::FromHexAnsi(std::uint64_t destinationOffset, IDataProvider* source, std::uint64_t sourceStart,
                               std::uint64_t sourceCount, std::uint64_t* written)
{
    return ParseHexFromProvider(this, destinationOffset, source, sourceStart, sourceCount, 1, written);
}

int IDataProvider::FromHexAnsiString(std::uint64_t destinationOffset, const char* text, std::uint64_t* written)
{
    return ParseHexString(this, destinationOffset, text, written);
}

int IDataProvider::FromHexUnicode(std::uint64_t destinationOffset, IDataProvider* source, std::uint64_t sourceStart,
                                  std::uint64_t sourceCount, std::uint64_t* written)
{
    // sourceCount is in bytes, not characters: four UTF-16 digits take 8 source bytes and give 2
    // bytes here.
    return ParseHexFromProvider(this, destinationOffset, source, sourceStart, sourceCount, 2, written);
}

int IDataProvider::FromHexUnicodeString(std::uint64_t destinationOffset, const char16_t* text, std::uint64_t* written)
{
    return ParseHexString(this, destinationOffset, text, written);
}
