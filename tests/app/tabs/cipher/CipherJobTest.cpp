// SPDX-License-Identifier: GPL-3.0-or-later
// The Cipher page's window-free pieces: key texts to bytes in the three formats with their refusals, and the
// output names.
#include "app/tabs/cipher/CipherJob.h"

#include <gtest/gtest.h>

namespace {

struct TextCase
{
    CipherTextFormat format;
    std::string text;
    std::vector<std::uint8_t> bytes;
    std::string error;
};

TEST(CipherTextToBytes, FormatsAndRefusals)
{
    const std::string odd = "Key invalid hex buffer: it's size is not a multiple of 2 !";
    const std::string bad = "Key invalid hex buffer content !";
    const TextCase cases[] = {
        {CipherTextFormat::Hex, "", {}, ""},
        {CipherTextFormat::Hex, "00a1FF", {0x00, 0xA1, 0xFF}, ""},
        {CipherTextFormat::Hex, "0A 1b:FF -7e", {0x0A, 0x1B, 0xFF, 0x7E}, ""},
        {CipherTextFormat::Hex, "ABC", {}, odd},
        // A stray character or a lone digit would silently give another key.
        {CipherTextFormat::Hex, "ZZ", {}, bad},
        {CipherTextFormat::Hex, "0x1F", {}, bad},
        {CipherTextFormat::Hex, "A BC", {}, bad},
        // "é" is one character: five characters in all.
        {CipherTextFormat::Hex,
         "\xC3\xA9"
         "0011",
         {},
         odd},
        // The UTF-8 bytes of the text, counted in bytes.
        {CipherTextFormat::Ascii, "k\xC3\xA9y", {'k', 0xC3, 0xA9, 'y'}, ""},
        {CipherTextFormat::Unicode, "k\xC3\xA9", {'k', 0, 0xE9, 0}, ""},
        {CipherTextFormat::Unicode, "\xF0\x9F\x94\x91", {0x3D, 0xD8, 0x11, 0xDD}, ""},
    };
    for (const TextCase& c : cases) {
        std::vector<std::uint8_t> bytes = {0x55};
        EXPECT_EQ(CipherTextToBytes(c.format, c.text, "Key", bytes), c.error) << c.text;
        EXPECT_EQ(bytes, c.bytes) << c.text;
    }
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(CipherTextToBytes(CipherTextFormat::Hex, "1", "\"Auth Data\"", bytes),
              "\"Auth Data\" invalid hex buffer: it's size is not a multiple of 2 !");
}

TEST(CipherOutputNames, StemAndTimeStamp)
{
    const tessarin::sys::LocalTime t{2026, 3, 4, 5, 6, 7};
    const std::string stamp = FormatCipherTimeStamp(t);
    EXPECT_EQ(stamp, "2026_03_04_05_06_07");

    const CipherTableRow& aes = CipherTable[2];
    const CipherTableRow& salsa = CipherTable[47];
    ASSERT_STREQ(aes.name, "AES");
    ASSERT_STREQ(salsa.name, "Salsa20");
    const CipherModeTableRow& cbc = CipherModeTable[1];
    const CipherModeTableRow& ecb = CipherModeTable[0];
    EXPECT_EQ(MakeCipherOutputStem("a.txt", "", aes, cbc, CipherDirection::Encrypt), "a.txt.AES.CBC");
    EXPECT_EQ(MakeCipherOutputStem("a.txt", "", aes, cbc, CipherDirection::Decrypt), "a.txt.AES.CBC.decoded");
    EXPECT_EQ(MakeCipherOutputStem("a.txt", stamp, aes, ecb, CipherDirection::Encrypt),
              "a.txt_2026_03_04_05_06_07.AES.ECB");
    // The mode is named for stream ciphers too; no "_" without a name before the time.
    EXPECT_EQ(MakeCipherOutputStem("", stamp, salsa, cbc, CipherDirection::Decrypt),
              "2026_03_04_05_06_07.Salsa20.CBC.decoded");
}

} // namespace
