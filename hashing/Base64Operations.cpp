// SPDX-License-Identifier: GPL-3.0-or-later
#include "hashing/Base64Operations.h"

#include "data/EngineErrors.h"
#include "data/IDataProviderSink.h"
#include "data/IDataProviderSource.h"
#include "platform/sys/IoBlock.h"

#include <cryptopp/filters.h>

#include <cstdio>

using namespace CryptoPP;
using tessarin::engine::GuardOperation;

namespace {

// Lines of the standard form: 72 characters (18 groups of four), as `base64 -w 72` writes them.
constexpr int kLineLength = 72;
constexpr char kStandardAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kUrlAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The block the coded text of a piece is written from, grown to at least size bytes (its contents are not kept).
void Reserve(tessarin::sys::IoBlock& block, size_t size)
{
    if (block.size() < size)
        block = tessarin::sys::IoBlock(size);
}

// Decoding table values beyond the 64 digits.
constexpr byte kPassedOver = 64; // "=", blanks, tabs and line ends
constexpr byte kForeign = 65;

struct DecodeTable
{
    byte value[256];
};

constexpr DecodeTable MakeDecodeTable(const char* alphabet)
{
    DecodeTable table{};
    for (int c = 0; c < 256; ++c)
        table.value[c] = kForeign;
    for (int i = 0; i < 64; ++i)
        table.value[static_cast<byte>(alphabet[i])] = static_cast<byte>(i);
    for (char c : {'=', ' ', '\t', '\r', '\n'})
        table.value[static_cast<byte>(c)] = kPassedOver;
    return table;
}

constexpr DecodeTable kStandardDecode = MakeDecodeTable(kStandardAlphabet);
constexpr DecodeTable kUrlDecode = MakeDecodeTable(kUrlAlphabet);

// The library's Base64 filters hand on four characters (or three bytes) at a time, through several virtual
// calls each: many times slower than the coding itself. These code each piece the source delivers at once and
// hand it on whole, with the same text: "=" padding, and for the standard form a line end after every 72
// characters that more follow and one at the end.
class Base64EncodeFilter final : public Bufferless<Filter>
{
public:
    Base64EncodeFilter(bool url, BufferedTransformation* attachment)
        : m_alphabet(url ? kUrlAlphabet : kStandardAlphabet), m_lines(!url)
    {
        Detach(attachment);
    }

    size_t Put2(const byte* input, size_t length, int messageEnd, bool blocking) override
    {
        // Four characters per three bytes, a line end per line, the padded tail and the last line end.
        const size_t groups = (m_carried + length) / 3 + 1;
        Reserve(m_out, groups * 4 + groups * 4 / kLineLength + 2);
        char* out = m_out.chars();
        while (m_carried != 0 && m_carried < 3 && length != 0) {
            m_carry[m_carried++] = *input++;
            --length;
        }
        if (m_carried == 3) {
            out = Group(out, m_carry[0], m_carry[1], m_carry[2], 4);
            m_carried = 0;
        }
        for (; length >= 3; input += 3, length -= 3)
            out = Group(out, input[0], input[1], input[2], 4);
        for (; length != 0; --length)
            m_carry[m_carried++] = *input++;
        if (messageEnd != 0) {
            if (m_carried != 0)
                out = Group(out, m_carry[0], m_carried > 1 ? m_carry[1] : 0, 0, m_carried + 1);
            m_carried = 0;
            if (m_lines)
                *out++ = '\n';
        }
        return AttachedTransformation()->Put2(m_out.data(), static_cast<size_t>(out - m_out.chars()), messageEnd,
                                              blocking);
    }

private:
    /** The group of three bytes, of which the first digits - 1 count; "=" for the rest. */
    char* Group(char* out, byte a, byte b, byte c, int digits)
    {
        if (m_lines && m_column == kLineLength) {
            *out++ = '\n';
            m_column = 0;
        }
        const unsigned bits = (unsigned(a) << 16) | (unsigned(b) << 8) | c;
        out[0] = m_alphabet[bits >> 18];
        out[1] = m_alphabet[(bits >> 12) & 63];
        out[2] = digits > 2 ? m_alphabet[(bits >> 6) & 63] : '=';
        out[3] = digits > 3 ? m_alphabet[bits & 63] : '=';
        m_column += 4;
        return out + 4;
    }

    const char* m_alphabet;
    bool m_lines;
    int m_column = 0;
    byte m_carry[3] = {};
    int m_carried = 0;
    tessarin::sys::IoBlock m_out;
};

// Decodes the digits of the chosen alphabet, passing over "=", blanks and line ends. Any other character stops
// the decoding, as does a text that ends one digit into a group: the library's decoders would skip such
// characters and give wrong bytes without a word. What the complete groups before the fault stand for is
// handed on first.
class Base64DecodeFilter final : public Bufferless<Filter>
{
public:
    Base64DecodeFilter(bool url, BufferedTransformation* attachment) : m_table(url ? kUrlDecode : kStandardDecode)
    {
        Detach(attachment);
    }

    size_t Put2(const byte* input, size_t length, int messageEnd, bool blocking) override
    {
        Reserve(m_out, length / 4 * 3 + 6);
        byte* out = m_out.data();
        for (size_t i = 0; i < length; ++i) {
            const byte value = m_table.value[input[i]];
            if (value < 64) {
                m_bits = (m_bits << 6) | value;
                if (++m_digits == 4) {
                    out[0] = static_cast<byte>(m_bits >> 16);
                    out[1] = static_cast<byte>(m_bits >> 8);
                    out[2] = static_cast<byte>(m_bits);
                    out += 3;
                    m_bits = 0;
                    m_digits = 0;
                }
            } else if (value == kForeign) {
                HandOn(out, blocking);
                char text[160];
                std::snprintf(text, sizeof(text), "Base64 decoding: invalid character 0x%02X at offset %llu", input[i],
                              static_cast<unsigned long long>(m_offset + i));
                throw Exception(Exception::INVALID_DATA_FORMAT, text);
            }
        }
        m_offset += length;
        if (messageEnd != 0) {
            if (m_digits == 1) {
                HandOn(out, blocking);
                throw Exception(Exception::INVALID_DATA_FORMAT,
                                "Base64 decoding: the text ends one character into a group of four");
            }
            // Two digits hold one byte, three digits two; the bits left over are the padding's.
            if (m_digits == 2)
                *out++ = static_cast<byte>(m_bits >> 4);
            if (m_digits == 3) {
                *out++ = static_cast<byte>(m_bits >> 10);
                *out++ = static_cast<byte>(m_bits >> 2);
            }
            m_bits = 0;
            m_digits = 0;
        }
        return AttachedTransformation()->Put2(m_out.data(), static_cast<size_t>(out - m_out.data()), messageEnd,
                                              blocking);
    }

private:
    void HandOn(const byte* end, bool blocking)
    {
        AttachedTransformation()->Put2(m_out.data(), static_cast<size_t>(end - m_out.data()), 0, blocking);
    }

    const DecodeTable& m_table;
    unsigned m_bits = 0;
    int m_digits = 0;
    unsigned long long m_offset = 0;
    tessarin::sys::IoBlock m_out;
};

} // namespace

int EncodeBase64(IDataProvider* input, uint64_t start, uint64_t size, IDataProvider* output, int url, char* errorText,
                 int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0, [&] {
        auto* encoder = new Base64EncodeFilter(url != 0, new IDataProviderSink(output));
        IDataProviderSource source(input, start, size, true, encoder);
        return 1;
    });
}

int DecodeBase64(IDataProvider* input, uint64_t start, uint64_t size, IDataProvider* output, int url, char* errorText,
                 int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0, [&] {
        auto* decoder = new Base64DecodeFilter(url != 0, new IDataProviderSink(output));
        IDataProviderSource source(input, start, size, true, decoder);
        return 1;
    });
}
