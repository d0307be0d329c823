// SPDX-License-Identifier: GPL-3.0-or-later
// The digest and keyed-digest operations around their known answers: windows, errors and keys.
#include "hashing/DigestOperations.h"

#include "hashing/KeyedDigestOperations.h"
#include "tests/hashing/HashTestProviders.h"

#include <gtest/gtest.h>

#include <cryptopp/sha.h>

#include <string>

namespace {

using tessarin::test::OpenBuffer;

// hashlib.md5 / hashlib.sha256 of the bytes named.
constexpr const char* kMd5Empty = "D41D8CD98F00B204E9800998ECF8427E";
// Upper-case hex digits, because the results are compared as text and case counts.
constexpr const char* kMd5Abc = "900150983CD24FB0D6963F7D28E17F72";
constexpr const char* kMd5Bcx = "EFB77BA090A477AE312070E5639F6E7E";
constexpr const char* kReadError = "IDataProviderStore: error reading from DataProvider";

// Offsets count from the start of the data: in "xabcx", offset 1 with length 3 covers "abc" and
// offset 2 covers "bcx".
TEST(DigestOperations, WindowsSelectExactlyTheirBytes)
{
    const std::string bytes = "xabcx";
    auto memory = OpenBuffer(bytes);
    // The old text lets the check below prove that a successful call clears the buffer.
    char error[1024] = "stale";
    EXPECT_EQ(ComputeHash_MD5(memory.get(), 1, 3, error, sizeof(error)), kMd5Abc);
    EXPECT_STREQ(error, "");
    // Offset 10 lies beyond the five bytes, yet a window of length zero reads nothing and so still
    // yields the digest of the empty message.
    EXPECT_EQ(ComputeHash_MD5(memory.get(), 10, 0, error, sizeof(error)), kMd5Empty);
    EXPECT_EQ(ComputeHash_MD5(memory.get(), 2, 3, error, sizeof(error)), kMd5Bcx);
}

// What a file window past the end gives is the data-source store's rule, tested with it.
TEST(DigestOperations, WindowPastTheEndOfMemoryFails)
{
    const std::string bytes = "abc";
    auto memory = OpenBuffer(bytes);
    char error[1024] = "stale";
    // Four bytes are asked of three. The result is an empty string, not a digest of the bytes that
    // could be read.
    EXPECT_EQ(ComputeHash_MD5(memory.get(), 0, 4, error, sizeof(error)), "");
    EXPECT_STREQ(error, kReadError);
    const uint8_t key[16] = {};
    EXPECT_EQ(ComputeMac_SipHash_2_4_64(memory.get(), 0, 4, key, 16, error, sizeof(error)), "");
    EXPECT_STREQ(error, kReadError);
    // A null or short error buffer.
    EXPECT_EQ(ComputeHash_MD5(memory.get(), 0, 4, nullptr, 0), "");
    // Room for 11 characters and the terminator, so the message is cut after "IDataProvid".
    char small[12];
    EXPECT_EQ(ComputeHash_MD5(memory.get(), 0, 4, small, sizeof(small)), "");
    EXPECT_STREQ(small, "IDataProvid");
}

TEST(DigestOperations, SipHashRowsAreTheMacsUnderAZeroKey)
{
    const std::string bytes = "abc";
    auto memory = OpenBuffer(bytes);
    const uint8_t zero[16] = {};
    EXPECT_EQ(ComputeHash_SipHash_2_4_64(memory.get(), 0, 3, nullptr, 0),
              ComputeMac_SipHash_2_4_64(memory.get(), 0, 3, zero, 16, nullptr, 0));
    EXPECT_EQ(ComputeHash_SipHash_4_8_128(memory.get(), 0, 3, nullptr, 0),
              ComputeMac_SipHash_4_8_128(memory.get(), 0, 3, zero, 16, nullptr, 0));
    // The 64-bit tag is 8 bytes, written as two hex digits each.
    EXPECT_EQ(ComputeHash_SipHash_2_4_64(memory.get(), 0, 3, nullptr, 0).size(), 16u);
}

TEST(DigestOperations, SipHashRefusesKeysThatAreNot16Bytes)
{
    const std::string bytes = "abc";
    auto memory = OpenBuffer(bytes);
    // One byte longer than a valid key, so that length 17 stays inside the array; length 0 goes
    // with a null pointer instead.
    const uint8_t key[17] = {};
    for (uint32_t length : {0u, 15u, 17u}) {
        char error[1024] = "stale";
        EXPECT_EQ(
            ComputeMac_SipHash_2_4_128(memory.get(), 0, 3, length == 0 ? nullptr : key, length, error, sizeof(error)),
            "");
        const std::string text = error;
        // The message names the refused length, for example "15 is not a valid key length".
        EXPECT_NE(text.find(std::to_string(length) + " is not a valid key length"), std::string::npos) << text;
    }
}

TEST(DigestOperations, HmacTakesAnyKeyLength)
{
    // Message and key are both empty here: unlike the SipHash calls, HMAC accepts a null key of
    // length zero.
    const std::string bytes;
    auto memory = OpenBuffer(bytes);
    char error[1024] = "stale";
    // hmac.new(b"", b"", "sha256")
    EXPECT_EQ(ComputeHmac_SHA256(memory.get(), 0, 0, nullptr, 0, error, sizeof(error)),
              "B613679A0814D9EC772F95D778C35FC5FF1697C493715653C6C712144292C5AD");
    EXPECT_STREQ(error, "");
}

TEST(DigestOperations, HashDataProviderRangeLeavesTheHashRestarted)
{
    const std::string bytes = "abc";
    auto memory = OpenBuffer(bytes);
    // One hash object serves both calls. If the first left its input behind, the second would
    // digest "abcabc" and miss the expected value.
    CryptoPP::SHA256 sha;
    // hashlib.sha256(b"abc")
    const char* expected = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";
    EXPECT_EQ(HashDataProviderRange(memory.get(), 0, 3, sha, nullptr, 0), expected);
    EXPECT_EQ(HashDataProviderRange(memory.get(), 0, 3, sha, nullptr, 0), expected);
}

} // namespace
