// SPDX-License-Identifier: GPL-3.0-or-later
// Memory providers, fixtures and an openssl runner for the public-key tests.
#pragma once

#include "data/CBufferDataProvider.h"
#include "data/CExpandableBufferDataProvider.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tessarin::test {

/** A read-only memory provider over a copy of the bytes. */
class InputBuffer
{
public:
    explicit InputBuffer(std::string bytes) : m_bytes(std::move(bytes))
    {
        m_provider.SetBuffer(reinterpret_cast<uint8_t*>(m_bytes.data()), m_bytes.size());
        m_provider.Open();
    }
    IDataProvider* Get() { return &m_provider; }
    uint64_t Size() const { return m_bytes.size(); }

private:
    std::string m_bytes;
    CBufferDataProvider m_provider;
};

/** A growing memory provider for an operation's output. */
class OutputBuffer
{
public:
    OutputBuffer()
    {
        m_provider.Reset(4096);
        m_provider.SetWritable(1);
        m_provider.Open();
    }
    IDataProvider* Get() { return &m_provider; }
    std::string Bytes()
    {
        const void* block = m_provider.GetBuffer();
        return std::string(static_cast<const char*>(block), static_cast<size_t>(m_provider.GetSize()));
    }

private:
    CExpandableBufferDataProvider m_provider;
};

/** The engine's 1024-byte error buffer, pre-filled so that a missing clear shows. */
struct ErrorText
{
    char text[1024] = "stale";
    operator char*() { return text; }
    std::string Str() const { return text; }
};

inline std::string PkFixture(const std::string& name)
{
    return ReadFileBytes(TestDataDir() + "/pk/" + name);
}

/** openssl is installed with the build's dependencies; a machine without it skips those checks. */
inline bool OpensslAvailable()
{
    return std::system("openssl version > /dev/null 2>&1") == 0;
}

/** Runs "openssl <arguments>" quietly; true when it exits with 0. */
inline bool RunOpenssl(const std::string& arguments)
{
    return std::system(("openssl " + arguments + " > /dev/null 2>&1").c_str()) == 0;
}

/** Runs "openssl <arguments>" and returns what it printed (stdout and stderr). */
inline std::string OpensslOutput(const std::string& arguments)
{
    std::string text;
    if (FILE* pipe = popen(("openssl " + arguments + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

inline std::string ToHex(const std::string& bytes)
{
    static const char* const digits = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char c : bytes) {
        hex.push_back(digits[c >> 4]);
        hex.push_back(digits[c & 15]);
    }
    return hex;
}

inline bool IsUpperHex(const std::string& text)
{
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    return !text.empty();
}

} // namespace tessarin::test
