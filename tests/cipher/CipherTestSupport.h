// SPDX-License-Identifier: GPL-3.0-or-later
// Runs cipher table entries over memory blocks for the cipher tests.
#pragma once

#include "cipher/CipherTable.h"
#include "data/CBufferDataProvider.h"
#include "data/CExpandableBufferDataProvider.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tessarin::test {

using Bytes = std::string;

inline Bytes FromHex(std::string_view hex)
{
    Bytes out;
    // The bound i + 1 < size takes whole pairs only: "ABC" yields the single byte AB, and an empty
    // string yields no bytes.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

inline std::string ToHex(std::string_view bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type keeps both table indexes within 0 to 15. 0xA5 gives 10 and 5, hence "A5";
    // as a signed char it would be negative and so would its shifted index.
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

inline const uint8_t* Data(const Bytes& b)
{
    return reinterpret_cast<const uint8_t*>(b.data());
}

inline const CipherTableRow& RowNamed(std::string_view name)
{
    for (const auto& row : CipherTable) {
        if (name == row.name)
            return row;
    }
    // Throwing, rather than returning a default row, keeps a misspelled name from testing some
    // other cipher.
    throw std::invalid_argument("no cipher row " + std::string(name));
}

/** A fixed input block that the test keeps alive, open for reading. */
class InputBlock
{
public:
    // Empty input is stored as one zero byte, so the provider has a real buffer. RunEntry still
    // passes input.size(), so the entry is asked for 0 bytes.
    explicit InputBlock(const Bytes& bytes) : m_bytes(bytes.empty() ? Bytes(1, '\0') : bytes)
    {
        m_provider.SetBuffer(m_bytes.data(), m_bytes.size());
        m_provider.Open();
    }
    IDataProvider* Provider() { return &m_provider; }

private:
    // Declared before m_provider, so it is built first and destroyed last, and the pointer given
    // to SetBuffer outlives the provider.
    Bytes m_bytes;
    CBufferDataProvider m_provider;
};

/** A growing output block, open and writable. */
class OutputBlock
{
public:
    OutputBlock()
    {
        m_provider.Reset(4096);
        m_provider.SetWritable(1);
        m_provider.Open();
    }
    IDataProvider* Provider() { return &m_provider; }
    Bytes Contents()
    {
        return Bytes(reinterpret_cast<const char*>(m_provider.GetBuffer()), static_cast<size_t>(m_provider.GetSize()));
    }

private:
    CExpandableBufferDataProvider m_provider;
};

struct CipherCall
{
    Bytes key;
    Bytes iv;
    Bytes authData;
    // With 0 the threaded GCM test expects a 16-byte tag after the ciphertext; its other cases ask
    // for 12 and 4.
    int32_t tagSize = 0;
    CipherModeId mode = CipherModeId::CBC;
    CipherPadding padding = CipherPadding::Default;
};

struct CipherResult
{
    int result = -1;
    Bytes output;
    std::string error;
    // The start values of result and authOK are markers: a stream row has no flag to fill, so its
    // authOK stays -7.
    int32_t authOK = -7;
};

/** Calls the row's entry (block or stream) over input in memory. */
inline CipherResult RunEntry(const CipherTableRow& row, const CipherCall& call, const Bytes& input,
                             CipherDirection direction)
{
    InputBlock in(input);
    OutputBlock out;
    CipherResult r;
    char error[1024];
    // If the entry leaves the buffer alone, this text shows up in r.error instead of passing for
    // an empty message.
    std::strcpy(error, "not cleared");
    // The flag selects which member of entry is called. The stream signature takes no
    // authenticated data, tag size or mode, so those fields of the call have no effect there.
    if (row.isBlockCipher) {
        r.result = row.entry.block(in.Provider(), 0, input.size(), out.Provider(), Data(call.key), call.key.size(),
                                   Data(call.iv), call.iv.size(), Data(call.authData), call.authData.size(),
                                   call.tagSize, call.mode, call.padding, direction, &r.authOK, error, sizeof error);
    } else {
        r.result = row.entry.stream(in.Provider(), 0, input.size(), out.Provider(), Data(call.key), call.key.size(),
                                    Data(call.iv), call.iv.size(), call.padding, direction, error, sizeof error);
    }
    r.output = out.Contents();
    r.error = error;
    return r;
}

inline CipherResult Encrypt(const CipherTableRow& row, const CipherCall& call, const Bytes& input)
{
    return RunEntry(row, call, input, CipherDirection::Encrypt);
}

inline CipherResult Decrypt(const CipherTableRow& row, const CipherCall& call, const Bytes& input)
{
    return RunEntry(row, call, input, CipherDirection::Decrypt);
}

} // namespace tessarin::test
