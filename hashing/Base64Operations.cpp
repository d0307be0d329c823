// SPDX-License-Identifier: GPL-3.0-or-later
#include "hashing/Base64Operations.h"

#include "data/EngineErrors.h"
#include "data/IDataProviderSink.h"
#include "data/IDataProviderSource.h"

#include <cryptopp/algparam.h>
#include <cryptopp/argnames.h>
#include <cryptopp/base64.h>
#include <cryptopp/filters.h>

#include <cstdio>

using namespace CryptoPP;
using tessarin::engine::GuardOperation;

namespace {

constexpr int LineLength = 72;

bool IsAlphabetChar(byte c, bool url)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
        return true;
    }
    return url ? (c == '-' || c == '_') : (c == '+' || c == '/');
}

bool IsPassedOver(byte c)
{
    return c == '=' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Stands before the decoder: the library's decoders skip every foreign character, so a text in the other
// alphabet, or damaged text, would decode to wrong bytes without a word. This stops at the first such
// character, after handing on what came before it.
class Base64TextCheck final : public Bufferless<Filter>
{
public:
    Base64TextCheck(bool url, BufferedTransformation* attachment) : m_url(url) { Detach(attachment); }

    size_t Put2(const byte* input, size_t length, int messageEnd, bool blocking) override
    {
        for (size_t i = 0; i < length; ++i) {
            const byte c = input[i];
            if (IsAlphabetChar(c, m_url)) {
                ++m_alphabetChars;
            } else if (!IsPassedOver(c)) {
                AttachedTransformation()->Put2(input, i, 0, blocking);
                char text[160];
                std::snprintf(text, sizeof(text), "Base64 decoding: invalid character 0x%02X at offset %llu", c,
                              static_cast<unsigned long long>(m_offset + i));
                throw Exception(Exception::INVALID_DATA_FORMAT, text);
            }
        }
        m_offset += length;
        if (messageEnd != 0 && m_alphabetChars % 4 == 1) {
            AttachedTransformation()->Put2(input, length, 0, blocking);
            throw Exception(Exception::INVALID_DATA_FORMAT,
                            "Base64 decoding: the text ends one character into a group of four");
        }
        return AttachedTransformation()->Put2(input, length, messageEnd, blocking);
    }

private:
    bool m_url;
    unsigned long long m_offset = 0;
    unsigned long long m_alphabetChars = 0;
};

} // namespace

int EncodeBase64(IDataProvider* input, uint64_t start, uint64_t size, IDataProvider* output, int url, char* errorText,
                 int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0, [&] {
        auto* sink = new IDataProviderSink(output);
        BufferedTransformation* encoder = nullptr;
        if (url != 0) {
            auto* urlEncoder = new Base64URLEncoder(sink, false, -1);
            // The URL-safe encoder leaves out the "=" padding unless told otherwise.
            urlEncoder->IsolatedInitialize(
                MakeParameters(Name::InsertLineBreaks(), false)(Name::MaxLineLength(), -1)(Name::Pad(), true));
            encoder = urlEncoder;
        } else {
            encoder = new Base64Encoder(sink, true, LineLength);
        }
        IDataProviderSource source(input, start, size, true, encoder);
        return 1;
    });
}

int DecodeBase64(IDataProvider* input, uint64_t start, uint64_t size, IDataProvider* output, int url, char* errorText,
                 int errorTextSize)
{
    return GuardOperation(errorText, errorTextSize, 0, [&] {
        auto* sink = new IDataProviderSink(output);
        BufferedTransformation* decoder = nullptr;
        if (url != 0) {
            decoder = new Base64URLDecoder(sink);
        } else {
            decoder = new Base64Decoder(sink);
        }
        IDataProviderSource source(input, start, size, true, new Base64TextCheck(url != 0, decoder));
        return 1;
    });
}
