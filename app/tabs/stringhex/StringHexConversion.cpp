// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tabs/stringhex/StringHexConversion.h"

#include "framework/TextUtils.h"
#include "platform/sys/CodePages.h"
#include "platform/sys/TextCodec.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Converts between UTF-16 text and spaced hex in one of three encodings, keeping a zero terminator
// on the byte side. Towards hex, the text is encoded, a terminator is appended and each byte is
// printed as two digits and a space, the last one included. Towards text, the hex is parsed to
// bytes, a terminator is added if absent, and the decoded text is cut at its first NUL. Failures
// come back as a result with ok still false and an error text, so callers test ok first.
std::string SpacedHex(const std::string& bytes)
{
    std::string hex;
    hex.reserve(bytes.size() * 3);
    char pair[4];
    for (unsigned char byte : bytes) {
        std::snprintf(pair, sizeof pair, "%.2X ", byte);
        hex += pair;
    }
    return hex;
}

// Drops the terminator and whatever follows it: the ASCII bytes 41 00 42 get a terminator added,
// decode to four units and come back as just "A".
std::u16string UpToNul(std::u16string text)
{
    const size_t nul = text.find(u'\0');
    if (nul != std::u16string::npos)
        text.resize(nul);
    return text;
}

} // namespace

// The second line is the system's own message for EILSEQ, the illegal byte sequence error; both
// directions share this text.
std::string Utf8ConversionErrorText()
{
    return std::string("utf8 conversion error\n") + std::strerror(EILSEQ);
}

StringToHexResult StringToHex(const std::u16string& text, StrHexEncoding encoding, uint32_t codePage)
{
    StringToHexResult result;
    std::string bytes;
    switch (encoding) {
    case StrHexEncoding::Ascii:
        // Code page 0 stands for the ANSI one here, and likewise in HexToString.
        if (!tessarin::sys::Utf16ToCodePage(codePage ? codePage : tessarin::sys::kCodePageAnsi, text, bytes)) {
            result.error = "Unknown code page";
            return result;
        }
        bytes.push_back('\0');
        break;
    case StrHexEncoding::Unicode16:
        bytes = tessarin::sys::StringToUtf16LeBytes(text);
        // A UTF-16 terminator is a whole code unit, so two zero bytes: "A" becomes 41 00 00 00.
        bytes.append(2, '\0');
        break;
    case StrHexEncoding::Utf8: {
        bool valid = true;
        bytes = tessarin::sys::Utf16ToUtf8(text, &valid);
        if (!valid) {
            result.error = Utf8ConversionErrorText();
            return result;
        }
        bytes.push_back('\0');
        break;
    }
    }
    result.ok = true;
    result.hex = SpacedHex(bytes);
    return result;
}

HexToStringResult HexToString(const std::string& hexText, StrHexEncoding encoding, uint32_t codePage)
{
    HexToStringResult result;
    const std::vector<uint8_t> digits = HexTextToBytes(hexText);
    std::string bytes(digits.begin(), digits.end());
    // Also guards the back() calls below, which need at least one byte.
    if (bytes.empty()) {
        result.error = "No bytes to convert";
        return result;
    }
    switch (encoding) {
    case StrHexEncoding::Ascii: {
        if (bytes.back() != '\0') {
            result.addedTerminator = true;
            bytes.push_back('\0');
        }
        std::u16string text;
        if (!tessarin::sys::CodePageToUtf16(codePage ? codePage : tessarin::sys::kCodePageAnsi, bytes, text)) {
            result.error = "Unknown code page";
            return result;
        }
        result.text = UpToNul(std::move(text));
        break;
    }
    case StrHexEncoding::Unicode16:
        if (bytes.size() % 2 != 0) {
            result.error = "Bad unicode byte buffer length (must be multiple of 2 bytes)";
            return result;
        }
        // Both of the last bytes must be zero. For 41 00 the final zero is merely the high half of
        // "A", so a terminator is still added and reported.
        if (bytes.size() < 2 || bytes[bytes.size() - 1] != '\0' || bytes[bytes.size() - 2] != '\0') {
            result.addedTerminator = true;
            bytes.append(2, '\0');
        }
        result.text = UpToNul(tessarin::sys::Utf16LeBytesToString(bytes));
        break;
    case StrHexEncoding::Utf8: {
        if (bytes.back() != '\0') {
            result.addedTerminator = true;
            bytes.push_back('\0');
        }
        bool valid = true;
        std::u16string text = tessarin::sys::Utf8ToUtf16(bytes, &valid);
        if (!valid) {
            result.error = Utf8ConversionErrorText();
            return result;
        }
        result.text = UpToNul(std::move(text));
        break;
    }
    }
    result.ok = true;
    return result;
}
