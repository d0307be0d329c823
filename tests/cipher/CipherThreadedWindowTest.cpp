// SPDX-License-Identifier: GPL-3.0-or-later
// Windows larger than a chunk go through the reader and writer threads: order, every mode, and failures on
// either side end the call with their text instead of hanging it.
#include "CipherTestSupport.h"

#include <gtest/gtest.h>

#include <cryptopp/aes.h>
#include <cryptopp/gcm.h>
#include <cryptopp/modes.h>

using namespace tessarin::test;

namespace {

const Bytes kKey(16, 'K');
const Bytes kNonce = FromHex("101112131415161718191A1B");

Bytes Pattern(size_t size)
{
    Bytes out(size, '\0');
    for (size_t i = 0; i < size; ++i)
        out[i] = static_cast<char>((i * 131 + i / 4099) & 0xFF);
    return out;
}

TEST(CipherThreadedWindow, ChunksKeepTheirOrderInEveryMode)
{
    const Bytes plain = Pattern((4 << 20) + 13);

    // Against the library over the whole message in one call; chunks ciphered side by side meet a counter that
    // carries through all of its bytes.
    for (const Bytes& counter : {Bytes(16, 'n'), FromHex("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00")}) {
        Bytes ctr(plain.size(), '\0');
        CryptoPP::CTR_Mode<CryptoPP::AES>::Encryption lib;
        lib.SetKeyWithIV(Data(kKey), kKey.size(), Data(counter), 16);
        lib.ProcessData(reinterpret_cast<CryptoPP::byte*>(ctr.data()), Data(plain), plain.size());
        for (CipherPadding padding : {CipherPadding::None, CipherPadding::Default}) {
            const CipherCall ctrCall{kKey, counter, {}, 0, CipherModeId::CTR, padding};
            EXPECT_TRUE(Encrypt(RowNamed("AES"), ctrCall, plain).output == ctr);
            EXPECT_TRUE(Decrypt(RowNamed("AES"), ctrCall, ctr).output == plain);
        }
    }

    Bytes gcm(plain.size() + 16, '\0');
    CryptoPP::GCM<CryptoPP::AES>::Encryption libGcm;
    libGcm.SetKeyWithIV(Data(kKey), kKey.size(), Data(kNonce), kNonce.size());
    libGcm.EncryptAndAuthenticate(reinterpret_cast<CryptoPP::byte*>(gcm.data()),
                                  reinterpret_cast<CryptoPP::byte*>(gcm.data()) + plain.size(), 16, Data(kNonce),
                                  kNonce.size(), Data(Bytes("aad")), 3, Data(plain), plain.size());
    const CipherCall gcmCall{kKey, kNonce, "aad", 0, CipherModeId::GCM, CipherPadding::None};
    EXPECT_TRUE(Encrypt(RowNamed("AES"), gcmCall, plain).output == gcm);
    const CipherResult opened = Decrypt(RowNamed("AES"), gcmCall, gcm);
    EXPECT_EQ(opened.authOK, 1) << opened.error;
    EXPECT_TRUE(opened.output == plain);

    // GHASH runs beside the counter mode: other IV lengths and cut tags come out as the library's.
    for (const auto& [iv, tagSize] : {std::pair<Bytes, int>{Bytes(16, 'n'), 12}, std::pair<Bytes, int>{kNonce, 4}}) {
        SCOPED_TRACE(tagSize);
        Bytes cut(plain.size() + tagSize, '\0');
        CryptoPP::GCM<CryptoPP::AES>::Encryption libCut;
        libCut.SetKeyWithIV(Data(kKey), kKey.size(), Data(iv), iv.size());
        libCut.EncryptAndAuthenticate(reinterpret_cast<CryptoPP::byte*>(cut.data()),
                                      reinterpret_cast<CryptoPP::byte*>(cut.data()) + plain.size(), tagSize, Data(iv),
                                      iv.size(), Data(Bytes("aad")), 3, Data(plain), plain.size());
        const CipherCall cutCall{kKey, iv, "aad", tagSize, CipherModeId::GCM, CipherPadding::None};
        EXPECT_TRUE(Encrypt(RowNamed("AES"), cutCall, plain).output == cut);
    }

    for (CipherModeId mode : {CipherModeId::CBC, CipherModeId::CFB, CipherModeId::CCM, CipherModeId::EAX}) {
        SCOPED_TRACE(CipherModeTable[static_cast<int>(mode)].shortName);
        const CipherCall call{kKey, kNonce, "aad", 0, mode, CipherPadding::Default};
        const CipherResult sealed = Encrypt(RowNamed("ARIA"), call, plain);
        ASSERT_EQ(sealed.result, 1) << sealed.error;
        const CipherResult back = Decrypt(RowNamed("ARIA"), call, sealed.output);
        ASSERT_EQ(back.result, 1) << back.error;
        EXPECT_TRUE(back.output == plain);
    }
}

// CTR ciphers the chunks of a large window on two threads, the second seeking to its place. The reference is CTR
// as the standard defines it, over the row's own block cipher (its ECB through the entry): the keystream is the
// enciphered counter blocks, the counter counting through all of its bytes.
TEST(CipherThreadedWindow, CounterChunksSideBySideFollowTheCounterInEveryRow)
{
    int rows = 0;
    for (const auto& row : CipherTable) {
        if (!row.isBlockCipher)
            continue;
        SCOPED_TRACE(row.name);
        const Bytes key(16, 'k');
        const CipherCall ecb{key, {}, {}, 0, CipherModeId::ECB, CipherPadding::Default};
        const size_t block = Encrypt(row, ecb, "x").output.size();
        ASSERT_GT(block, 1u);
        ++rows;

        const size_t size = (1 << 20) + 2 * block + 3; // the second chunk goes to the second thread
        const size_t blocks = (size + block - 1) / block;
        Bytes counter(block, '\xFF');
        counter[0] = 0x42;
        counter[block - 1] = static_cast<char>(0xF0); // carries through the low bytes within the window
        Bytes counters;
        Bytes next = counter;
        for (size_t i = 0; i < blocks; ++i) {
            counters += next;
            for (size_t k = block; k-- > 0;) {
                next[k] = static_cast<char>(static_cast<uint8_t>(next[k]) + 1);
                if (next[k] != '\0')
                    break;
            }
        }
        const CipherCall plainEcb{key, {}, {}, 0, CipherModeId::ECB, CipherPadding::None};
        const CipherResult keystream = Encrypt(row, plainEcb, counters);
        ASSERT_EQ(keystream.result, 1) << keystream.error;

        const CipherCall ctr{key, counter, {}, 0, CipherModeId::CTR, CipherPadding::None};
        const CipherResult sealed = Encrypt(row, ctr, Bytes(size, '\0'));
        ASSERT_EQ(sealed.result, 1) << sealed.error;
        EXPECT_TRUE(sealed.output == keystream.output.substr(0, size));
    }
    EXPECT_GE(rows, 30);
}

/** A growing block whose writes fail from a given offset on. */
class FailingOutput : public CExpandableBufferDataProvider
{
public:
    explicit FailingOutput(uint64_t failFrom) : m_failFrom(failFrom)
    {
        Reset(4096);
        SetWritable(1);
        Open();
    }
    int Write(uint64_t offset, uint64_t count, const void* data, uint64_t* written) override
    {
        if (offset + count > m_failFrom) {
            if (written)
                *written = 0;
            return 0;
        }
        return CExpandableBufferDataProvider::Write(offset, count, data, written);
    }

private:
    uint64_t m_failFrom;
};

TEST(CipherThreadedWindow, FailedWritesAndReadsEndTheCallWithTheirText)
{
    const Bytes plain = Pattern(6 << 20);
    const CipherCall gcmCall{kKey, kNonce, {}, 0, CipherModeId::GCM, CipherPadding::None};
    const Bytes sealed = Encrypt(RowNamed("AES"), gcmCall, plain).output;
    for (CipherModeId mode : {CipherModeId::CTR, CipherModeId::GCM}) {
        for (CipherDirection direction : {CipherDirection::Encrypt, CipherDirection::Decrypt}) {
            SCOPED_TRACE(std::string(CipherModeTable[static_cast<int>(mode)].shortName) +
                         (direction == CipherDirection::Encrypt ? " encrypt" : " decrypt"));
            const Bytes& input = mode == CipherModeId::GCM && direction == CipherDirection::Decrypt ? sealed : plain;
            InputBlock in(input);
            FailingOutput out(3 << 20);
            char error[1024];
            int32_t flag = -1;
            EXPECT_EQ(RowNamed("AES").entry.block(in.Provider(), 0, input.size(), &out, Data(kKey), kKey.size(),
                                                  Data(kNonce), kNonce.size(), nullptr, 0, 0, mode, CipherPadding::None,
                                                  direction, &flag, error, sizeof error),
                      0);
            EXPECT_EQ(std::string(error).rfind("IDataProviderSink: error writing to DataProvider", 0), 0u) << error;
            EXPECT_EQ(flag, 0);
        }
    }
}

} // namespace
