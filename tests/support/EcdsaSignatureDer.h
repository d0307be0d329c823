// SPDX-License-Identifier: GPL-3.0-or-later
// openssl's form of an ECDSA signature that the engine writes as r then s.
#pragma once

#include <algorithm>
#include <string>

namespace tessarin::test {

/** r then s (two big-endian numbers of equal length) as a DER SEQUENCE of two INTEGERs. */
inline std::string EcdsaSignatureToDer(const std::string& rs)
{
    auto integer = [](std::string value) {
        value.erase(0, std::min(value.find_first_not_of('\0'), value.size() - 1));
        if (static_cast<unsigned char>(value[0]) & 0x80)
            value.insert(value.begin(), '\0');
        return std::string{0x02, static_cast<char>(value.size())} + value;
    };
    const std::string body = integer(rs.substr(0, rs.size() / 2)) + integer(rs.substr(rs.size() / 2));
    std::string der{0x30};
    if (body.size() >= 0x80)
        der += static_cast<char>(0x81);
    return der + static_cast<char>(body.size()) + body;
}

} // namespace tessarin::test
