// SPDX-License-Identifier: GPL-3.0-or-later
// HMAC over Crypto++'s plain LSH classes, written out from RFC 2104 for make_vectors.py:
//   H((K' ^ opad) || H((K' ^ ipad) || m)), K' the key (hashed first when longer than a block) padded with zeros
// to the variant's block (128 bytes for LSH-256, 256 for LSH-512). Crypto++'s HMAC template is not used.
// Reads "row keyhex msghex" lines ("-" for no bytes), writes one upper-case hex MAC a line.
#include <cryptopp/lsh.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

namespace {

using Bytes = std::string;

Bytes FromHex(const std::string& hex)
{
    Bytes out;
    if (hex == "-")
        return out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::unique_ptr<CryptoPP::HashTransformation> NewHash(const std::string& row, std::size_t& block)
{
    block = row.rfind("LSH-256-", 0) == 0 ? 128 : 256;
    if (row == "LSH-256-224")
        return std::make_unique<CryptoPP::LSH224>();
    if (row == "LSH-256-256")
        return std::make_unique<CryptoPP::LSH256>();
    if (row == "LSH-512-256")
        return std::make_unique<CryptoPP::LSH512_256>();
    if (row == "LSH-512-384")
        return std::make_unique<CryptoPP::LSH384>();
    if (row == "LSH-512-512")
        return std::make_unique<CryptoPP::LSH512>();
    return nullptr;
}

Bytes Hash(CryptoPP::HashTransformation& h, const Bytes& data)
{
    h.Restart();
    h.Update(reinterpret_cast<const CryptoPP::byte*>(data.data()), data.size());
    Bytes out(h.DigestSize(), '\0');
    h.Final(reinterpret_cast<CryptoPP::byte*>(out.data()));
    return out;
}

Bytes Hmac(CryptoPP::HashTransformation& h, std::size_t block, Bytes key, const Bytes& message)
{
    if (key.size() > block)
        key = Hash(h, key);
    key.resize(block, '\0');
    Bytes inner = key;
    Bytes outer = key;
    for (std::size_t i = 0; i < block; ++i) {
        inner[i] = static_cast<char>(inner[i] ^ 0x36);
        outer[i] = static_cast<char>(outer[i] ^ 0x5C);
    }
    return Hash(h, outer + Hash(h, inner + message));
}

} // namespace

int main()
{
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream fields(line);
        std::string row, key, message;
        fields >> row >> key >> message;
        std::size_t block = 0;
        auto hash = NewHash(row, block);
        if (!hash || hash->BlockSize() != block) {
            std::cerr << "unknown row: " << row << '\n';
            return 1;
        }
        for (unsigned char byte : Hmac(*hash, block, FromHex(key), FromHex(message)))
            std::printf("%02X", byte);
        std::printf("\n");
    }
    return 0;
}
