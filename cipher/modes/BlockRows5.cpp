// SPDX-License-Identifier: GPL-3.0-or-later
// Block rows 31 to 37.
#include "cipher/modes/CipherOperations.h"

#include <cryptopp/kalyna.h>
#include <cryptopp/simon.h>
#include <cryptopp/sm4.h>
#include <cryptopp/speck.h>

namespace {

/**
 * Kalyna 128 and 256 accept two key sizes, but the library reports every length in between as valid and then
 * leaves the cipher unkeyed. Such a key is fitted up to the larger size (zero-padded), like any short key.
 */
template <class Info>
size_t WholeKalynaKeyLength(size_t length)
{
    constexpr size_t shortest = Info::MIN_KEYLENGTH;
    constexpr size_t longest = Info::MAX_KEYLENGTH;
    return length <= shortest ? shortest : longest;
}

template <class Base, class Info>
class KalynaWithWholeKeys : public Base
{
public:
    size_t GetValidKeyLength(size_t length) const override { return WholeKalynaKeyLength<Info>(length); }
};

template <class Kalyna>
struct FittedKalyna : Kalyna
{
    using Encryption = KalynaWithWholeKeys<typename Kalyna::Encryption, Kalyna>;
    using Decryption = KalynaWithWholeKeys<typename Kalyna::Decryption, Kalyna>;
};

/**
 * Crypto++ 8.7's one-block encryption of SIMON-128 and SPECK-128 (ProcessBlock, used by CBC encryption, CFB,
 * OFB, CBC-MAC and CMAC) disagrees with the published vectors, while the library's multi-block path matches
 * them. These rows send single blocks through the multi-block path.
 */
template <class Base>
class SingleBlocksThroughMultiBlockPath : public Base
{
public:
    void ProcessAndXorBlock(const CryptoPP::byte* inBlock, const CryptoPP::byte* xorBlock,
                            CryptoPP::byte* outBlock) const override
    {
        // Without vector units the library's multi-block path falls back to this function.
        if (m_nested) {
            Base::ProcessAndXorBlock(inBlock, xorBlock, outBlock);
            return;
        }
        m_nested = true;
        this->AdvancedProcessBlocks(inBlock, xorBlock, outBlock, Base::BLOCKSIZE, 0);
        m_nested = false;
    }

private:
    mutable bool m_nested = false;
};

template <class Cipher>
struct VectorPathCipher : Cipher
{
    using Encryption = SingleBlocksThroughMultiBlockPath<typename Cipher::Encryption>;
    using Decryption = typename Cipher::Decryption;
};

} // namespace

TESSARIN_DEFINE_BLOCK_CIPHER(Kalyna_128, FittedKalyna<CryptoPP::Kalyna128>, 16);
TESSARIN_DEFINE_BLOCK_CIPHER(Kalyna_256, FittedKalyna<CryptoPP::Kalyna256>, 32);
TESSARIN_DEFINE_BLOCK_CIPHER(Kalyna_512, CryptoPP::Kalyna512, 64);
TESSARIN_DEFINE_BLOCK_CIPHER(SM4, CryptoPP::SM4, 16);
TESSARIN_DEFINE_BLOCK_CIPHER(SIMON_128, VectorPathCipher<CryptoPP::SIMON128>, 16);
TESSARIN_DEFINE_BLOCK_CIPHER(SPECK_64, CryptoPP::SPECK64, 8);
TESSARIN_DEFINE_BLOCK_CIPHER(SPECK_128, VectorPathCipher<CryptoPP::SPECK128>, 16);
