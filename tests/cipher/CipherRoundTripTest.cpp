// SPDX-License-Identifier: GPL-3.0-or-later
// Every row in every mode the library accepts for it, with every padding, over the sizes where blocks and
// paddings change: encrypting and then decrypting gives the input back, and the authenticated modes refuse
// any tampering without leaving plaintext behind.
#include "CipherTestSupport.h"

#include <gtest/gtest.h>

#include <map>

using namespace tessarin::test;

namespace {

// Block sizes of the library classes (the cipher table's block column); the stream rows have none.
const std::map<std::string, size_t> kBlockSizes = {
    {"IDEA", 8},
    {"Blowfish", 8},
    {"AES", 16},
    {"Camellia", 16},
    {"CAST128", 8},
    {"CAST256", 16},
    {"GOST", 8},
    {"MARS", 16},
    {"RC2", 8},
    {"RC5", 8},
    {"RC6", 16},
    {"SAFER_K", 8},
    {"SAFER_SK", 8},
    {"SEED", 16},
    {"Serpent", 16},
    {"SHACAL2", 32},
    {"SHARK", 8},
    {"SKIPJACK", 8},
    {"Square", 16},
    {"TEA", 8},
    {"ThreeWay", 12},
    {"Twofish", 16},
    {"XTEA", 8},
    {"DES", 8},
    {"DES_EDE2 (2-key Triple-DES)", 8},
    {"DES_EDE3 (3-key Triple-DES)", 8},
    {"DES_XEX3 (DESX)", 8},
    {"Threefish 256", 32},
    {"Threefish 512", 64},
    {"Threefish 1024", 128},
    {"ARIA", 16},
    {"Kalyna 128", 16},
    {"Kalyna 256", 32},
    {"Kalyna 512", 64},
    {"SM4", 16},
    {"SIMON 128", 16},
    {"SPECK 64", 8},
    {"SPECK 128", 16},
    {"CHAM 64", 8},
    {"CHAM 128", 16},
    {"Hight", 8},
    {"LEA", 16},
    {"Simeck 32", 4},
    {"Simeck 64", 8},
};

// 102400 bytes, a multiple of every size in kBlockSizes except ThreeWay's 12.
constexpr size_t kLarge = 100 * 1024;
const CipherPadding kAllPaddings[] = {CipherPadding::None,        CipherPadding::Zeros, CipherPadding::Pkcs5,
                                      CipherPadding::OneAndZeros, CipherPadding::W3c,   CipherPadding::Default};

// Repeatable test bytes from a 32-bit xorshift generator: the same seed gives the same sequence,
// so a shorter result is a prefix of a longer one.
Bytes Pattern(size_t size, unsigned seed)
{
    Bytes out(size, '\0');
    // Xorshift never leaves a zero state, which would make all bytes zero. Adding 1 keeps seed 0,
    // used for the empty input, from starting there.
    uint32_t x = 0x9E3779B9u * (seed + 1);
    for (auto& c : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return out;
}

// For stream rows 64 only selects the lengths to try: 0, 1, 63, 64 and 65. A block row missing
// from kBlockSizes makes at() throw, so a new cipher needs an entry there.
size_t BlockOf(const CipherTableRow& row)
{
    return row.isBlockCipher ? kBlockSizes.at(row.name) : 64;
}

// Block 16 gives 0, 1, 15, 16 and 17. The block must be at least 1, or block - 1 wraps around.
std::vector<size_t> SizesFor(size_t block)
{
    return {0, 1, block - 1, block, block + 1};
}

// The paddings refused outside ECB and CBC. Zeros and Default are left out because there they are
// accepted and add nothing.
bool IsBlockPadding(CipherPadding p)
{
    return p == CipherPadding::Pkcs5 || p == CipherPadding::OneAndZeros || p == CipherPadding::W3c;
}

/** The ciphertext length that each padding gives in ECB and CBC. */
size_t PaddedLength(size_t size, size_t block, CipherPadding padding)
{
    if (padding == CipherPadding::None)
        return size;
    // Rounds up and adds nothing to a full block or to empty input: with block 16, 17 gives 32, 16
    // stays 16 and 0 stays 0.
    if (padding == CipherPadding::Zeros)
        return (size + block - 1) / block * block;
    // The other paddings, Default included, add at least one byte, so a full block grows by
    // another: with block 16, 15 gives 16, 16 gives 32 and 0 gives 16.
    return (size / block + 1) * block;
}

class RowRoundTrip : public ::testing::TestWithParam<int>
{
protected:
    const CipherTableRow& Row() const { return CipherTable[GetParam()]; }

    static CipherCall Call(CipherModeId mode, CipherPadding padding)
    {
        // Key and IV longer than any class wants: they are cut to fit. CCM takes 7 to 13 nonce bytes and
        // its message limit shrinks with the nonce, so it gets 12.
        CipherCall call;
        call.key = Pattern(128, 1);
        // A CCM nonce of 12 bytes leaves 15 - 12 = 3 bytes for the message length, enough for
        // kLarge. With 13 only 2 would remain, a limit of 65535 bytes.
        call.iv = Pattern(mode == CipherModeId::CCM ? 12 : 16, 2);
        call.mode = mode;
        call.padding = padding;
        return call;
    }
};

// GoogleTest accepts only letters, digits and underscores here, and names must be unique within a
// suite. "Threefish 256" becomes "Threefish_256"; two rows differing only in punctuation would
// collide.
std::string RowName(const ::testing::TestParamInfo<int>& info)
{
    std::string name = CipherTable[info.param].name;
    for (auto& c : name) {
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

TEST_P(RowRoundTrip, PlainModesAndEveryPadding)
{
    const CipherTableRow& row = Row();
    const size_t block = BlockOf(row);
    // The loop casts 0 to 4 to CipherModeId, so the unauthenticated modes must hold the first five
    // ids. Stream rows ignore the mode and run once.
    const int modeCount = row.isBlockCipher ? 5 : 1;
    for (int m = 0; m < modeCount; ++m) {
        const auto mode = static_cast<CipherModeId>(m);
        const bool blockMode = row.isBlockCipher && (mode == CipherModeId::ECB || mode == CipherModeId::CBC);
        for (CipherPadding padding : kAllPaddings) {
            const CipherCall call = Call(mode, padding);
            std::vector<size_t> sizes = SizesFor(block);
            if (padding == CipherPadding::Default)
                sizes.push_back(kLarge);
            for (size_t size : sizes) {
                SCOPED_TRACE(std::string(CipherModeTable[m].shortName) + " " +
                             CipherPaddingNames[static_cast<int>(padding)] + " size " + std::to_string(size));
                const Bytes plain = Pattern(size, static_cast<unsigned>(size));
                const CipherResult enc = Encrypt(row, call, plain);

                // This comes before the length check because the refusal does not depend on the
                // size: even empty input must fail.
                if (!blockMode && IsBlockPadding(padding)) {
                    // Byte-wise modes and stream ciphers cannot pad.
                    EXPECT_EQ(enc.result, 0);
                    EXPECT_NE(enc.error.find("cannot be used with"), std::string::npos) << enc.error;
                    continue;
                }
                // With block 16, sizes 1, 15 and 17 are refused, while 0 and 16 go on to the round
                // trip.
                if (blockMode && padding == CipherPadding::None && size % block != 0) {
                    EXPECT_EQ(enc.result, 0);
                    EXPECT_EQ(enc.error, "StreamTransformationFilter: plaintext length is not a multiple of block "
                                         "size and NO_PADDING is specified");
                    continue;
                }
                ASSERT_EQ(enc.result, 1) << enc.error;
                EXPECT_EQ(enc.error, "");
                EXPECT_EQ(enc.output.size(), blockMode ? PaddedLength(size, block, padding) : size);
                // Shorter outputs can equal their input by chance, a single byte once in 256, so
                // only 16 bytes or more are compared.
                if (size >= 16) {
                    EXPECT_NE(enc.output.substr(0, 16), plain.substr(0, 16));
                }

                const CipherResult dec = Decrypt(row, call, enc.output);
                ASSERT_EQ(dec.result, 1) << dec.error;
                Bytes expected = plain;
                if (blockMode && padding == CipherPadding::Zeros)
                    expected.resize(enc.output.size(), '\0'); // zero padding stays: it looks like data
                // Comparing inside EXPECT_TRUE keeps a failure from printing up to 100 KB of
                // binary data.
                EXPECT_TRUE(dec.output == expected) << "round trip differs";
            }
        }
    }
}

// A suite of its own, so that it can be instantiated over the block rows alone while reusing Row()
// and Call().
class BlockRowRoundTrip : public RowRoundTrip
{};

TEST_P(BlockRowRoundTrip, AuthenticatedModesDetectTampering)
{
    const CipherTableRow& row = Row();
    const size_t block = BlockOf(row);
    for (CipherModeId mode : {CipherModeId::CCM, CipherModeId::GCM, CipherModeId::EAX}) {
        SCOPED_TRACE(CipherModeTable[static_cast<int>(mode)].shortName);
        CipherCall call = Call(mode, CipherPadding::Default);
        call.authData = "header bytes that are authenticated only";
        // CCM and GCM are defined for 16-byte blocks only, so other rows must report an error. EAX
        // is expected to work with every block size.
        if (mode != CipherModeId::EAX && block != 16) {
            const CipherResult refused = Encrypt(row, call, "text");
            EXPECT_EQ(refused.result, 0);
            EXPECT_NE(refused.error.find(": block size of underlying block cipher is not 16"), std::string::npos)
                << refused.error;
            continue;
        }
        // The tag length expected when the call leaves tagSize at its default. An EAX tag is one
        // block long: 8 bytes for DES, 128 for Threefish 1024.
        const size_t fullTag = mode == CipherModeId::EAX ? block : 16;
        std::vector<size_t> sizes = SizesFor(block);
        sizes.push_back(kLarge);
        for (size_t size : sizes) {
            SCOPED_TRACE("size " + std::to_string(size));
            const Bytes plain = Pattern(size, 7);
            const CipherResult enc = Encrypt(row, call, plain);
            ASSERT_EQ(enc.result, 1) << enc.error;
            ASSERT_EQ(enc.output.size(), size + fullTag);
            EXPECT_EQ(enc.authOK, 0) << "the flag reports verified tags only";

            const CipherResult dec = Decrypt(row, call, enc.output);
            ASSERT_EQ(dec.result, 1) << dec.error;
            EXPECT_EQ(dec.authOK, 1);
            EXPECT_TRUE(dec.output == plain);

            // Each altered input must fail in the same way: the exact error, no verified flag and
            // an empty output.
            auto expectRefused = [&](const CipherCall& c, const Bytes& data, const char* what) {
                SCOPED_TRACE(what);
                const CipherResult bad = Decrypt(row, c, data);
                EXPECT_EQ(bad.result, 0);
                EXPECT_EQ(bad.error, "Authentication Failure");
                EXPECT_EQ(bad.authOK, 0);
                EXPECT_TRUE(bad.output.empty()) << "plaintext left behind: " << bad.output.size() << " bytes";
            };
            Bytes wrongTag = enc.output;
            // The tag follows the ciphertext, so the last byte belongs to it even when the message
            // is empty.
            wrongTag.back() ^= 0x01;
            expectRefused(call, wrongTag, "wrong tag");
            CipherCall wrongKey = call;
            // The top bit matters in DES keys too; the lowest bit of each byte is parity there,
            // and flipping it would leave the key equivalent.
            wrongKey.key[0] ^= 0x80;
            expectRefused(wrongKey, enc.output, "wrong key");
            CipherCall wrongData = call;
            wrongData.authData[3] ^= 0x01;
            expectRefused(wrongData, enc.output, "changed authenticated data");
            // size / 2 is below size for a non-empty message, so the change hits ciphertext and
            // not the tag: index 0 for size 1, 8 for size 17. An empty message has no such byte.
            if (size > 0) {
                Bytes changed = enc.output;
                changed[size / 2] ^= 0x20;
                expectRefused(call, changed, "changed byte");
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllRows, RowRoundTrip, ::testing::Range(0, static_cast<int>(CipherTableSize)), RowName);
// Indexes run from 0 up to but excluding CipherBlockRowCount, so block ciphers must come before
// the stream rows in CipherTable.
INSTANTIATE_TEST_SUITE_P(BlockRows, BlockRowRoundTrip, ::testing::Range(0, static_cast<int>(CipherBlockRowCount)),
                         RowName);

} // namespace
