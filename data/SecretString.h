// SPDX-License-Identifier: GPL-3.0-or-later
// The one buffer type for bytes and text that may hold a secret (key files, PEM and Base64 of private keys).
#pragma once

#include <cryptopp/misc.h>
#include <cryptopp/secblock.h>

#include <string>

namespace tessarin::engine {

/**
 * A std::string whose heap blocks are wiped when freed, on growth too (Crypto++'s AllocatorWithCleanup),
 * and whose contents are wiped when it goes, short ones held inside the object included.
 */
struct SecretString : std::basic_string<char, std::char_traits<char>, CryptoPP::AllocatorWithCleanup<char>>
{
    using Base = std::basic_string<char, std::char_traits<char>, CryptoPP::AllocatorWithCleanup<char>>;
    using Base::Base;
    SecretString() = default;
    SecretString(const SecretString&) = default;
    SecretString(SecretString&&) = default;
    SecretString& operator=(const SecretString&) = default;
    SecretString& operator=(SecretString&&) = default;
    ~SecretString() { CryptoPP::SecureWipeBuffer(reinterpret_cast<CryptoPP::byte*>(data()), size()); }
};

} // namespace tessarin::engine
