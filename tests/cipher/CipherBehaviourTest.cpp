// SPDX-License-Identifier: GPL-3.0-or-later
// Dispatch, key and IV fitting, error texts and the faults the engine must not have (plaintext left after a
// failed tag check, all-zero keys, reused zero nonces, unkeyed ciphers).
#include "CipherTestSupport.h"

#include "cipher/CipherFunctions.h"
#include "data/CFileDataProvider.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace tessarin::test;

namespace {

// Runs the cipher table's entries with small in-memory calls and compares results, error texts and
// the authentication flag. Most tests build a CipherCall, often through AesCall, and hand it to
// Encrypt or Decrypt; where a null pointer, a window or a special provider matters, they call the
// ProcessCipher functions directly. Fitting of keys and IVs is checked by pairs: the odd length
// and its spelled-out form must give the same ciphertext. The constants here are read only, so
// tests can run in any order.
const Bytes kKey16 = FromHex("000102030405060708090A0B0C0D0E0F");
// The sixteen bytes all differ and none is zero, so cutting or zero-filling this IV at any place
// changes it visibly.
const Bytes kIv16 = FromHex("F0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFF");
// 43 bytes, no multiple of a usual block size: padding takes it to 48 in AES-CBC, while CTR and
// GCM keep the 43.
const Bytes kText = "The quick brown fox jumps over the lazy dog";

// Leaves additional data empty and the tag size at 0, so the authenticated modes use their default
// tag unless a test changes the field.
CipherCall AesCall(CipherModeId mode, Bytes iv = kIv16, CipherPadding padding = CipherPadding::Default)
{
    return CipherCall{kKey16, std::move(iv), {}, 0, mode, padding};
}

const CipherTableRow& Aes()
{
    return RowNamed("AES");
}

// --- Tables -------------------------------------------------------------------------------------------------

TEST(CipherTables, RowsKeepTheirIdsNamesAndKinds)
{
    ASSERT_EQ(std::size(CipherTable), 61u);
    for (size_t i = 0; i < std::size(CipherTable); ++i) {
        // A row's id equals its place in the table, so inserting or moving a row breaks this
        // check.
        EXPECT_EQ(CipherTable[i].id, static_cast<int32_t>(i));
        // Block ciphers fill rows 0 to 43 and stream ciphers 44 to 60.
        // EveryKeyLengthKeysEveryBlockRow relies on the same 44.
        EXPECT_EQ(CipherTable[i].isBlockCipher, i < 44 ? 1 : 0) << CipherTable[i].name;
    }
    EXPECT_STREQ(CipherTable[0].name, "IDEA");
    EXPECT_STREQ(CipherTable[24].name, "DES_EDE2 (2-key Triple-DES)");
    EXPECT_STREQ(CipherTable[26].name, "DES_XEX3 (DESX)");
    EXPECT_STREQ(CipherTable[43].name, "Simeck 64");
    EXPECT_STREQ(CipherTable[53].name, "WAKE-OFB LittleEndian");
    EXPECT_STREQ(CipherTable[54].name, "WAKE-OFB BigEndian");
    EXPECT_STREQ(CipherTable[58].name, "HC-128");
    EXPECT_STREQ(CipherTable[60].name, "Sosemanuk");
    // Comparing function addresses shows that a row leads to its own cipher, which a correct name
    // alone would not prove. Block rows are reached through entry.block, stream rows through
    // entry.stream.
    EXPECT_EQ(CipherTable[2].entry.block, &ProcessCipher_AES);
    EXPECT_EQ(CipherTable[24].entry.block, &ProcessCipher_DES_EDE2_2_key_Triple_DES);
    EXPECT_EQ(CipherTable[53].entry.stream, &ProcessCipher_WAKE_OFB_LittleEndian);

    const char* modes[][2] = {{"ECB (To avoid)", "ECB"},
                              {"CBC", "CBC"},
                              {"CFB", "CFB"},
                              {"OFB", "OFB"},
                              {"CTR", "CTR"},
                              {"CCM (with Auth)", "CCM"},
                              {"GCM (with Auth)", "GCM"},
                              {"EAX (with Auth)", "EAX"}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(CipherModeTable[i].id, i);
        EXPECT_STREQ(CipherModeTable[i].displayName, modes[i][0]);
        EXPECT_STREQ(CipherModeTable[i].shortName, modes[i][1]);
    }
    EXPECT_STREQ(CipherPaddingNames[0], "No Padding");
    EXPECT_STREQ(CipherPaddingNames[2], "PKCS #5 Padding");
    EXPECT_STREQ(CipherPaddingNames[5], "Default Padding");
}

// --- Dispatch -----------------------------------------------------------------------------------------------

TEST(CipherDispatch, InvalidModeFailsWithTextAndClearsTheFlag)
{
    // The values just outside the range: the modes run from 0 to 7.
    for (int32_t mode : {8, -1}) {
        CipherCall call = AesCall(static_cast<CipherModeId>(mode));
        const CipherResult r = Encrypt(Aes(), call, kText);
        EXPECT_EQ(r.result, 0);
        EXPECT_EQ(r.error, "Invalid Cipher mode " + std::to_string(mode));
        EXPECT_EQ(r.authOK, 0);
        EXPECT_TRUE(r.output.empty());
    }
    // A null flag and a null error buffer are never written.
    InputBlock in(kText);
    OutputBlock out;
    EXPECT_EQ(ProcessCipher_AES(in.Provider(), 0, kText.size(), out.Provider(), Data(kKey16), 16, nullptr, 0, nullptr,
                                0, 0, static_cast<CipherModeId>(9), CipherPadding::Default, CipherDirection::Encrypt,
                                nullptr, nullptr, 0),
              0);
}

TEST(CipherDispatch, DefaultTagSizes)
{
    // CCM: 0 becomes the block size; GCM and EAX: 0 asks for the full tag.
    EXPECT_EQ(Encrypt(Aes(), AesCall(CipherModeId::CCM), kText).output.size(), kText.size() + 16);
    EXPECT_EQ(Encrypt(Aes(), AesCall(CipherModeId::GCM), kText).output.size(), kText.size() + 16);
    // The EAX default follows the cipher's block: 8 bytes for IDEA, 32 for SHACAL2 and 128 for
    // Threefish 1024.
    CipherCall eax{FromHex("00112233445566778899AABBCCDDEEFF"), kIv16, {}, 0, CipherModeId::EAX, CipherPadding::None};
    EXPECT_EQ(Encrypt(RowNamed("IDEA"), eax, kText).output.size(), kText.size() + 8);
    EXPECT_EQ(Encrypt(RowNamed("SHACAL2"), eax, kText).output.size(), kText.size() + 32);
    EXPECT_EQ(Encrypt(RowNamed("Threefish 1024"), eax, kText).output.size(), kText.size() + 128);

    // An explicit size is taken as given; only 0 is replaced.
    CipherCall ccm12 = AesCall(CipherModeId::CCM);
    ccm12.tagSize = 12;
    EXPECT_EQ(Encrypt(Aes(), ccm12, kText).output.size(), kText.size() + 12);

    // One block size on each side of the 16 bytes CCM needs: 8 for Blowfish and 128 for Threefish
    // 1024.
    for (const char* name : {"Blowfish", "Threefish 1024"}) {
        CipherCall ccm = AesCall(CipherModeId::CCM);
        const CipherResult r = Encrypt(RowNamed(name), ccm, kText);
        EXPECT_EQ(r.result, 0) << name;
        // Searched for and not compared whole, because the cipher's own name stands before the
        // slash.
        EXPECT_NE(r.error.find("/CCM: block size of underlying block cipher is not 16"), std::string::npos) << r.error;
    }
}

TEST(CipherDispatch, FlagReadsVerifiedOnlyAfterATagChecked)
{
    // CBC has no tag, so even a successful call leaves the flag at 0.
    EXPECT_EQ(Encrypt(Aes(), AesCall(CipherModeId::CBC), kText).authOK, 0);
    const CipherResult enc = Encrypt(Aes(), AesCall(CipherModeId::GCM), kText);
    // Encryption makes a tag but verifies none, so the flag stays at 0 here too.
    EXPECT_EQ(enc.authOK, 0);
    EXPECT_EQ(Decrypt(Aes(), AesCall(CipherModeId::GCM), enc.output).authOK, 1);
}

TEST(CipherDispatch, EcbIgnoresTheIv)
{
    const Bytes a = Encrypt(Aes(), AesCall(CipherModeId::ECB, kIv16), kText).output;
    // An empty IV is accepted here, since ECB has no use for one.
    const Bytes b = Encrypt(Aes(), AesCall(CipherModeId::ECB, ""), kText).output;
    EXPECT_EQ(ToHex(a), ToHex(b));
}

// --- Key and IV fitting -------------------------------------------------------------------------------------

TEST(CipherKeying, EmptyKeyIsRefusedNotZeroFilled)
{
    const char* expected = "Empty key: the cipher needs a key of at least one byte";
    CipherCall call = AesCall(CipherModeId::CBC);
    call.key.clear();
    for (const char* name : {"AES", "DES", "ChaCha20", "WAKE-OFB LittleEndian", "Rabbit"}) {
        CipherCall c = call;
        // The stream rows get an IV of eight bytes, so the complaint can only be about the key.
        if (!RowNamed(name).isBlockCipher)
            c.iv = FromHex("0001020304050607");
        const CipherResult r = Encrypt(RowNamed(name), c, kText);
        EXPECT_EQ(r.result, 0) << name;
        EXPECT_EQ(r.error, expected) << name;
        EXPECT_TRUE(r.output.empty()) << name;
    }
    // Checked for an authenticated mode as well, where the key must be refused just as in CBC.
    call.mode = CipherModeId::GCM;
    EXPECT_EQ(Encrypt(Aes(), call, kText).error, expected);
}

// What was encrypted under the all-zero key of the cipher's shortest length still opens with an empty key.
// Ciphertexts from python3-cryptography; CAST128's shortest key (5 bytes) runs 12 rounds instead of 16.
TEST(CipherKeying, EmptyKeyDecryptsWithTheAllZeroKeyOfTheShortestLength)
{
    // The IVs and ciphertexts are hex. The ChaCha_IETF row carries a mode only because the struct
    // has the field; stream entries take no mode argument.
    struct
    {
        const char* row;
        CipherModeId mode;
        const char* iv;
        const char* ciphertext;
    } cases[] = {
        {"AES", CipherModeId::CBC, "F0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFF",
         "770ED05FDC1F3E7456109C9464FE6479C588E3B88F8FDACC9410268322599C1BDC6E9E7135370CDBEA4530C9049D721C"},
        {"AES", CipherModeId::CTR, "F0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFF",
         "B5DE4C1ED0E9279C56B280490DB52C06CA2CEA63C929A259E3DDDEFAF2AD34F1272EEAE974A3908BD0B6C6"},
        {"AES", CipherModeId::GCM, "F0F1F2F3F4F5F6F7F8F9FAFB",
         "EC660461F8E85F3A12B9D96127C6DB640F2891F3057157CAB8BDB059AEC2885F7D0291910AD20EEA280F29DF15E56FA831EAAA93ACCC6"
         "F7DBD7AB8"},
        {"ChaCha_IETF", CipherModeId::CBC, "F0F1F2F3F4F5F6F7F8F9FAFB",
         "941FFA184AA8B469B918284522592EFFCCF729F08DFFE029D51A52C9CBE720309B1DCBEA4A34194900EC5C"},
        {"CAST128", CipherModeId::CBC, "F0F1F2F3F4F5F6F7",
         "6F6D923ABBDB28104A5C1E4322DE10E4C3B03ABFAA9EA83922512ABC9918E87C026EFC2416B246D283F07A560E3AA0EB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " " + std::to_string(static_cast<int>(c.mode)));
        // The empty key is refused for encryption but accepted here, so the direction decides.
        // Default padding means that CBC strips its padding: 48 bytes of ciphertext come back as
        // 43.
        const CipherCall call{"", FromHex(c.iv), {}, 0, c.mode, CipherPadding::Default};
        const CipherResult r = Decrypt(RowNamed(c.row), call, FromHex(c.ciphertext));
        EXPECT_EQ(r.result, 1) << r.error;
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.output, kText);
        // Of these cases only GCM has a tag to verify.
        if (c.mode == CipherModeId::GCM) {
            EXPECT_EQ(r.authOK, 1);
        }
    }
}

TEST(CipherKeying, ShortKeysAreZeroPaddedAndLongKeysCut)
{
    CipherCall given = AesCall(CipherModeId::CBC);
    // The two calls differ only in the key: given has the odd length, spelled the key it should be
    // turned into.
    CipherCall spelled = given;
    given.key = kKey16 + Bytes("\x01", 1); // 17 bytes: used as 24
    // AES keys have 16, 24 or 32 bytes, so 17 is raised to 24 by seven zeros. The extra byte is 01
    // and not 00 so that cutting back to 16 would give a different result.
    spelled.key = given.key + Bytes(7, '\0');
    EXPECT_EQ(ToHex(Encrypt(Aes(), given, kText).output), ToHex(Encrypt(Aes(), spelled, kText).output));
    given.key = Bytes(32, 'k') + "extra"; // 37 bytes: cut to 32
    spelled.key = Bytes(32, 'k');
    EXPECT_EQ(ToHex(Encrypt(Aes(), given, kText).output), ToHex(Encrypt(Aes(), spelled, kText).output));
}

TEST(CipherKeying, KalynaKeysBetweenItsSizesAreFittedNotLeftUnkeyed)
{
    // The library calls these lengths valid and then leaves the cipher unkeyed; they become the larger size.
    struct
    {
        // Kalyna 128 takes keys of 16 or 32 bytes and Kalyna 256 of 32 or 64. The cases lie
        // between the two sizes, both near the lower one and near the upper.
        const char* row;
        size_t given;
        size_t fitted;
    } cases[] = {{"Kalyna 128", 20, 32}, {"Kalyna 128", 31, 32}, {"Kalyna 256", 33, 64}, {"Kalyna 256", 40, 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " key " + std::to_string(c.given));
        // EAX is included because it drives the block cipher through a further layer, where the
        // fitted key must arrive too.
        for (CipherModeId mode : {CipherModeId::ECB, CipherModeId::CBC, CipherModeId::EAX}) {
            CipherCall given{Bytes(c.given, '\x5A'), kIv16, {}, 0, mode, CipherPadding::Default};
            CipherCall spelled = given;
            // resize keeps the given bytes and adds zeros: 20 bytes of 5A become those 20 and
            // twelve zeros.
            spelled.key.resize(c.fitted, '\0');
            const CipherResult a = Encrypt(RowNamed(c.row), given, kText);
            ASSERT_EQ(a.result, 1) << a.error;
            // Equal output shows which key was really used; a round trip alone would also succeed
            // with a cipher that ignored its key.
            EXPECT_EQ(ToHex(a.output), ToHex(Encrypt(RowNamed(c.row), spelled, kText).output));
            EXPECT_TRUE(Decrypt(RowNamed(c.row), given, a.output).output == kText);
        }
    }
}

TEST(CipherKeying, EveryKeyLengthKeysEveryBlockRow)
{
    // ECB for every key length up to twice the longest: nothing may run unkeyed or crash.
    const Bytes block(384, 'b'); // a whole number of blocks for every row (ThreeWay's 12, Threefish's 128)
    for (size_t r = 0; r < 44; ++r) {
        const CipherTableRow& row = CipherTable[r];
        for (size_t length = 1; length <= 130; ++length) {
            // Each key is filled with its own length as the byte value. That is never zero between
            // 1 and 130, so no case uses an all-zero key.
            CipherCall call{
                Bytes(length, static_cast<char>(length)), {}, {}, 0, CipherModeId::ECB, CipherPadding::None};
            const CipherResult enc = Encrypt(row, call, block);
            // ASSERT ends the test at the first bad length, where EXPECT could report thousands of
            // failures.
            ASSERT_EQ(enc.result, 1) << row.name << " key " << length << ": " << enc.error;
            const CipherResult dec = Decrypt(row, call, enc.output);
            ASSERT_TRUE(dec.output == block) << row.name << " key " << length;
        }
    }
}

TEST(CipherKeying, IvIsFittedToTheMode)
{
    const Bytes zeros16(16, '\0');
    for (CipherModeId mode : {CipherModeId::CBC, CipherModeId::CFB, CipherModeId::OFB, CipherModeId::CTR}) {
        SCOPED_TRACE(CipherModeTable[static_cast<int>(mode)].shortName);
        const Bytes full = Encrypt(Aes(), AesCall(mode, kIv16), kText).output;
        // The four bytes beyond the 16-byte IV are cut off and must not change the result.
        EXPECT_EQ(ToHex(Encrypt(Aes(), AesCall(mode, kIv16 + "1234"), kText).output), ToHex(full));
        // Eight bytes are filled up on the right: a short IV equals the same bytes followed by
        // eight zeros.
        EXPECT_EQ(ToHex(Encrypt(Aes(), AesCall(mode, kIv16.substr(0, 8)), kText).output),
                  ToHex(Encrypt(Aes(), AesCall(mode, kIv16.substr(0, 8) + Bytes(8, '\0')), kText).output));
        // Data made with an all-zero IV still decrypts when the IV is left empty.
        const Bytes withZeroIv = Encrypt(Aes(), AesCall(mode, zeros16), kText).output;
        // Only decryption is tried with an empty IV here, because CFB, OFB and CTR refuse to
        // encrypt without one.
        EXPECT_TRUE(Decrypt(Aes(), AesCall(mode, ""), withZeroIv).output == kText);
    }
    // Blowfish: only the first 8 of 20 IV bytes count.
    CipherCall bf{kKey16, Bytes(20, 'i'), {}, 0, CipherModeId::CBC, CipherPadding::Default};
    CipherCall bf8 = bf;
    bf8.iv.resize(8);
    EXPECT_EQ(ToHex(Encrypt(RowNamed("Blowfish"), bf, kText).output),
              ToHex(Encrypt(RowNamed("Blowfish"), bf8, kText).output));
    // GCM takes a 1-byte IV as it is; CCM pads a 4-byte one to 7 and cuts a 16-byte one to 13.
    const CipherResult gcm1 = Encrypt(Aes(), AesCall(CipherModeId::GCM, "\x07"), kText);
    ASSERT_EQ(gcm1.result, 1) << gcm1.error;
    // The output must differ from the one for twelve zero bytes, so the single byte really counts
    // and is not swapped for the default nonce.
    EXPECT_NE(ToHex(gcm1.output), ToHex(Encrypt(Aes(), AesCall(CipherModeId::GCM, Bytes(12, '\0')), kText).output));
    EXPECT_TRUE(Decrypt(Aes(), AesCall(CipherModeId::GCM, "\x07"), gcm1.output).output == kText);
    EXPECT_EQ(ToHex(Encrypt(Aes(), AesCall(CipherModeId::CCM, "abcd"), kText).output),
              ToHex(Encrypt(Aes(), AesCall(CipherModeId::CCM, Bytes("abcd") + Bytes(3, '\0')), kText).output));
    // 13 bytes is the longest nonce CCM allows, and the last three bytes of kIv16 are dropped.
    EXPECT_EQ(ToHex(Encrypt(Aes(), AesCall(CipherModeId::CCM, kIv16), kText).output),
              ToHex(Encrypt(Aes(), AesCall(CipherModeId::CCM, kIv16.substr(0, 13)), kText).output));
}

TEST(CipherKeying, EncryptingWithAnEmptyNonceIsRefused)
{
    const char* expected =
        "Empty IV: encrypting in this mode needs a unique IV (nonce); enter one of at least one byte";
    // In the counter-based modes a repeated nonce under one key repeats the key stream, so a
    // silent default would make two messages share it.
    for (CipherModeId mode : {CipherModeId::CFB, CipherModeId::OFB, CipherModeId::CTR, CipherModeId::CCM,
                              CipherModeId::GCM, CipherModeId::EAX}) {
        SCOPED_TRACE(CipherModeTable[static_cast<int>(mode)].shortName);
        const CipherResult r = Encrypt(Aes(), AesCall(mode, ""), kText);
        EXPECT_EQ(r.result, 0);
        EXPECT_EQ(r.error, expected);
        EXPECT_TRUE(r.output.empty());
    }
    // CBC and ECB may run without one, and so may the stream rows that take no IV.
    EXPECT_EQ(Encrypt(Aes(), AesCall(CipherModeId::CBC, ""), kText).result, 1);
    // The stream rows ignore the mode, so ECB is only a filler.
    CipherCall stream{Bytes(32, 'k'), "", {}, 0, CipherModeId::ECB, CipherPadding::None};
    // ChaCha20 needs an IV and refuses like the block modes. WAKE-OFB has none and Rabbit can run
    // without one, so both go through.
    EXPECT_EQ(Encrypt(RowNamed("ChaCha20"), stream, kText).error, expected);
    EXPECT_EQ(Encrypt(RowNamed("WAKE-OFB BigEndian"), stream, kText).result, 1);
    EXPECT_EQ(Encrypt(RowNamed("Rabbit"), stream, kText).result, 1);

    // Decrypting keeps the zero-IV fitting: GCM data made with 12 zero bytes decrypts with none.
    const Bytes zeroNonce = Encrypt(Aes(), AesCall(CipherModeId::GCM, Bytes(12, '\0')), kText).output;
    // Two things must fit together: the empty IV has to become twelve zero bytes, and the tag has
    // to verify under it.
    const CipherResult dec = Decrypt(Aes(), AesCall(CipherModeId::GCM, ""), zeroNonce);
    EXPECT_EQ(dec.result, 1) << dec.error;
    EXPECT_EQ(dec.authOK, 1);
}

// --- Stream rows --------------------------------------------------------------------------------------------

TEST(StreamRows, RoundCountsByteOrdersAndIvUse)
{
    CipherCall call{Bytes(32, 'k'), Bytes(8, 'n'), {}, 0, CipherModeId::ECB, CipherPadding::None};
    const Bytes c8 = Encrypt(RowNamed("ChaCha8"), call, kText).output;
    const Bytes c12 = Encrypt(RowNamed("ChaCha12"), call, kText).output;
    const Bytes c20 = Encrypt(RowNamed("ChaCha20"), call, kText).output;
    // The three rows differ only in the number of rounds; comparing each pair would show two rows
    // bound to the same count.
    EXPECT_NE(c8, c12);
    EXPECT_NE(c12, c20);
    EXPECT_NE(c8, c20);

    for (const char* pair : {"Panama", "SEAL", "WAKE-OFB"}) {
        // The row names are put together from the cipher and the byte order, so they must match
        // the table's spelling exactly.
        const std::string le = std::string(pair) + " LittleEndian";
        const std::string be = std::string(pair) + " BigEndian";
        EXPECT_NE(Encrypt(RowNamed(le), call, kText).output, Encrypt(RowNamed(be), call, kText).output) << pair;
    }

    // WAKE-OFB takes no IV: any IV, or none, gives the same output.
    CipherCall noIv = call;
    noIv.iv.clear();
    EXPECT_EQ(Encrypt(RowNamed("WAKE-OFB LittleEndian"), call, kText).output,
              Encrypt(RowNamed("WAKE-OFB LittleEndian"), noIv, kText).output);

    // Rabbit: an IV of zeros still selects the IV variant.
    CipherCall zeroIv = call;
    // Eight zeros are a real IV, unlike an empty one. If zeros were treated as no IV, both outputs
    // below would be equal.
    zeroIv.iv = Bytes(8, '\0');
    // Rabbit's key has 16 bytes. All three calls are shortened so that they differ in the IV
    // alone; call keeps the short key for the HC-256 check below.
    call.key.resize(16);
    noIv.key.resize(16);
    zeroIv.key.resize(16);
    EXPECT_NE(Encrypt(RowNamed("Rabbit"), noIv, kText).output, Encrypt(RowNamed("Rabbit"), zeroIv, kText).output);

    // Encrypting twice is decrypting.
    const Bytes once = Encrypt(RowNamed("HC-256"), call, kText).output;
    // A stream cipher XORs the text with its key stream, so applying the same stream again removes
    // it.
    EXPECT_TRUE(Encrypt(RowNamed("HC-256"), call, once).output == kText);
}

// --- Error texts --------------------------------------------------------------------------------------------

TEST(CipherErrors, PaddingTheModeRefuses)
{
    struct
    {
        const char* row;
        CipherModeId mode;
        CipherPadding padding;
        const char* text;
    } cases[] = {
        {"AES", CipherModeId::OFB, CipherPadding::Pkcs5,
         "StreamTransformationFilter: PKCS_PADDING cannot be used with AES/OFB"},
        {"AES", CipherModeId::CTR, CipherPadding::W3c,
         "StreamTransformationFilter: W3C_PADDING cannot be used with AES/CTR"},
        {"AES", CipherModeId::CFB, CipherPadding::OneAndZeros,
         "StreamTransformationFilter: ONE_AND_ZEROS_PADDING cannot be used with AES/CFB"},
        {"AES", CipherModeId::GCM, CipherPadding::Pkcs5,
         "StreamTransformationFilter: PKCS_PADDING cannot be used with AES/GCM"},
        {"Salsa20", CipherModeId::ECB, CipherPadding::Pkcs5,
         "StreamTransformationFilter: PKCS_PADDING cannot be used with Salsa20"},
    };
    for (const auto& c : cases) {
        // One key and one IV for all cases: 32 and 16 bytes suit AES, and Salsa20 has its IV
        // fitted.
        CipherCall call{Bytes(32, 'k'), Bytes(16, 'i'), {}, 0, c.mode, c.padding};
        for (CipherDirection direction : {CipherDirection::Encrypt, CipherDirection::Decrypt}) {
            // The input is arbitrary, not real ciphertext. In GCM decryption its tag could not
            // verify, so getting the padding text shows that padding is refused first.
            const CipherResult r = RunEntry(RowNamed(c.row), call, Bytes(32, 'x'), direction);
            EXPECT_EQ(r.result, 0);
            EXPECT_EQ(r.error, c.text);
        }
    }
}

TEST(CipherErrors, BlocksAndPaddingOnDecryption)
{
    // 17 bytes are one block and one byte, which CBC cannot decrypt.
    const CipherResult partial = Decrypt(Aes(), AesCall(CipherModeId::CBC), Bytes(17, 'c'));
    EXPECT_EQ(partial.result, 0);
    EXPECT_EQ(partial.error, "StreamTransformationFilter: ciphertext length is not a multiple of block size");

    const CipherResult noPad = Encrypt(Aes(), AesCall(CipherModeId::ECB, "", CipherPadding::None), Bytes(15, 'p'));
    EXPECT_EQ(
        noPad.error,
        "StreamTransformationFilter: plaintext length is not a multiple of block size and NO_PADDING is specified");
    // A whole block without padding stays at 16 bytes; with PKCS padding it would grow by another
    // block.
    EXPECT_EQ(Encrypt(Aes(), AesCall(CipherModeId::ECB, "", CipherPadding::None), Bytes(16, 'p')).output.size(), 16u);

    // A block of random bytes almost never carries valid PKCS padding.
    const Bytes junk = Encrypt(Aes(), AesCall(CipherModeId::CBC, kIv16, CipherPadding::None), Bytes(32, 'j')).output;
    // The result is the same on each run: the decrypted last byte is 'j', or 106, and a pad length
    // in a 16-byte block is at most 16.
    EXPECT_EQ(Decrypt(Aes(), AesCall(CipherModeId::CBC, kIv16, CipherPadding::Pkcs5), junk).error,
              "StreamTransformationFilter: invalid PKCS #7 block padding found");
}

TEST(CipherErrors, InvalidDirectionTouchesNothing)
{
    for (CipherModeId mode : {CipherModeId::CBC, CipherModeId::GCM}) {
        // The two valid directions are Encrypt and Decrypt; 2 is neither. Both a plain and an
        // authenticated mode must notice it before they write.
        const CipherResult r = RunEntry(Aes(), AesCall(mode), kText, static_cast<CipherDirection>(2));
        EXPECT_EQ(r.result, 0);
        // The blank at the end belongs to the message.
        EXPECT_EQ(r.error, "Invalid Cipher operation ");
        EXPECT_TRUE(r.output.empty());
    }
    CipherCall stream{Bytes(32, 'k'), Bytes(8, 'n'), {}, 0, CipherModeId::ECB, CipherPadding::None};
    EXPECT_EQ(RunEntry(RowNamed("Sosemanuk"), stream, kText, static_cast<CipherDirection>(2)).error,
              "Invalid Cipher operation ");
}

TEST(CipherErrors, AuthenticatedLimits)
{
    CipherCall ccm = AesCall(CipherModeId::CCM);
    // Ten bytes cannot even hold the default tag of 16, so there is nothing to split into text and
    // tag.
    const CipherResult shortWindow = Decrypt(Aes(), ccm, Bytes(10, 'x'));
    EXPECT_EQ(shortWindow.result, 0);
    EXPECT_EQ(shortWindow.error, "Message size is less than required MAC size ");

    CipherCall gcm20 = AesCall(CipherModeId::GCM);
    gcm20.tagSize = 20;
    EXPECT_EQ(Encrypt(Aes(), gcm20, kText).error, "Invalid MAC size 20: GCM makes tags of at most 16 bytes here");
    // The same text as for encryption, and not an authentication failure: the size is judged
    // before the tag is looked at.
    const CipherResult dec20 = Decrypt(Aes(), gcm20, Bytes(60, 'x'));
    EXPECT_EQ(dec20.error, "Invalid MAC size 20: GCM makes tags of at most 16 bytes here");
    EXPECT_EQ(dec20.authOK, 0);

    CipherCall ccmOdd = AesCall(CipherModeId::CCM);
    // CCM encodes its tag size in steps of two, so 5 lies within the range but is not valid.
    ccmOdd.tagSize = 5;
    EXPECT_NE(Encrypt(Aes(), ccmOdd, kText).error.find("DigestSize must be 4, 6, 8, 10, 12, 14, or 16"),
              std::string::npos);

    // A 13-byte nonce leaves two bytes for the length: 65535 bytes at most.
    CipherCall ccm13 = AesCall(CipherModeId::CCM, kIv16.substr(0, 13));
    EXPECT_EQ(Encrypt(Aes(), ccm13, Bytes(65535, 'm')).result, 1);
    // 65536 is the first length that needs a third byte, so together with the line above it pins
    // the limit exactly.
    const CipherResult tooLong = Encrypt(Aes(), ccm13, Bytes(65536, 'm'));
    EXPECT_EQ(tooLong.result, 0);
    EXPECT_NE(tooLong.error.find("exceeds the maximum of 65535"), std::string::npos) << tooLong.error;
}

TEST(CipherErrors, NullErrorBufferStillReportsByResult)
{
    InputBlock in(kText);
    OutputBlock out;
    // The empty key makes this fail, and the message has nowhere to go: the return value must
    // carry the result alone.
    EXPECT_EQ(ProcessCipher_AES(in.Provider(), 0, kText.size(), out.Provider(), nullptr, 0, nullptr, 0, nullptr, 0, 0,
                                CipherModeId::CBC, CipherPadding::Default, CipherDirection::Encrypt, nullptr, nullptr,
                                0),
              0);
    // The counterpart: a null buffer by itself is no error, and a valid call still returns 1.
    EXPECT_EQ(ProcessCipher_Salsa20(in.Provider(), 0, kText.size(), out.Provider(), Data(kKey16), 16, Data(kIv16), 8,
                                    CipherPadding::Default, CipherDirection::Encrypt, nullptr, 0),
              1);
}

// --- Windows, reads and outputs -----------------------------------------------------------------------------

/** A memory block whose reads fail from a given offset on. */
class FailingInput : public CBufferDataProvider
{
public:
    // The bytes are copied into the object because callers pass a temporary, which is gone after
    // construction. SetBuffer must point at that copy.
    FailingInput(const Bytes& bytes, uint64_t failFrom) : m_bytes(bytes), m_failFrom(failFrom)
    {
        SetBuffer(m_bytes.data(), m_bytes.size());
        Open();
    }
    int Read(uint64_t offset, uint64_t count, void* destination, uint64_t* read) override
    {
        // A read fails as a whole as soon as its end passes the limit, even if its first bytes lie
        // before it.
        if (offset + count > m_failFrom) {
            // The count pointer may be null, so it is checked before zero is reported.
            if (read)
                *read = 0;
            return 0;
        }
        return CBufferDataProvider::Read(offset, count, destination, read);
    }

private:
    Bytes m_bytes;
    uint64_t m_failFrom;
};

TEST(CipherWindows, OnlyTheWindowIsReadAndReadErrorsNameTheirOffset)
{
    // The window is 43 bytes from offset 10. Dashes on both sides would change the ciphertext or
    // its length if they were read.
    const Bytes data = Bytes(10, '-') + kText + Bytes(5, '-');
    InputBlock in(data);
    OutputBlock windowed;
    char error[1024];
    ASSERT_EQ(ProcessCipher_AES(in.Provider(), 10, kText.size(), windowed.Provider(), Data(kKey16), 16, Data(kIv16), 16,
                                nullptr, 0, 0, CipherModeId::CTR, CipherPadding::None, CipherDirection::Encrypt,
                                nullptr, error, sizeof error),
              1)
        << error;
    // The expected value encrypts the text alone, from offset 0, so the window's position must not
    // enter the counter either.
    EXPECT_EQ(ToHex(windowed.Contents()),
              ToHex(Encrypt(Aes(), AesCall(CipherModeId::CTR, kIv16, CipherPadding::None), kText).output));

    // Reads go in chunks of 1 MiB: a failure in the second chunk names its offset.
    const uint64_t mib = 1 << 20;
    for (CipherModeId mode : {CipherModeId::CTR, CipherModeId::GCM}) {
        for (CipherDirection direction : {CipherDirection::Encrypt, CipherDirection::Decrypt}) {
            // The first read ends at 1048576, below the limit of 1048676, and succeeds. The second
            // would end 4096 bytes further and fails.
            FailingInput failing(Bytes(mib + 4096, 'z'), mib + 100);
            OutputBlock out;
            int32_t flag = -1;
            EXPECT_EQ(ProcessCipher_AES(&failing, 0, mib + 4096, out.Provider(), Data(kKey16), 16, Data(kIv16), 12,
                                        nullptr, 0, 0, mode, CipherPadding::None, direction, &flag, error,
                                        sizeof error),
                      0);
            // The offset named is where the failed chunk starts, not the place inside it where the
            // data ran out.
            EXPECT_STREQ(error, "Error reading offset 1048576");
            EXPECT_EQ(flag, 0);
        }
    }

    // A window running past the end of a file is an error, not a shorter result.
    TempDir dir;
    const std::string path = dir.Write("short.bin", kText);
    CFileDataProvider file;
    file.SetFileName(path.c_str());
    ASSERT_EQ(file.Open(), 1);
    OutputBlock out;
    // Asks for 53 bytes of a 43-byte file. The error names offset 43, where the data ended, and
    // not the start of the read.
    EXPECT_EQ(ProcessCipher_AES(&file, 0, kText.size() + 10, out.Provider(), Data(kKey16), 16, Data(kIv16), 16, nullptr,
                                0, 0, CipherModeId::CBC, CipherPadding::Default, CipherDirection::Encrypt, nullptr,
                                error, sizeof error),
              0);
    EXPECT_EQ(std::string(error), "Error reading offset " + std::to_string(kText.size()));
}

TEST(CipherWindows, AdditionalDataIsAuthenticatedButNeverWritten)
{
    CipherCall none = AesCall(CipherModeId::EAX);
    CipherCall empty = none;
    empty.authData = "";
    EXPECT_EQ(Encrypt(Aes(), none, kText).output, Encrypt(Aes(), empty, kText).output);
    CipherCall with = none;
    with.authData = "visible header";
    const Bytes out = Encrypt(Aes(), with, kText).output;
    // Only the 16-byte tag is added. The header enters the tag, not the length, so whoever
    // decrypts must be given it separately.
    EXPECT_EQ(out.size(), kText.size() + 16);
    EXPECT_EQ(out.find("visible header"), Bytes::npos);
}

TEST(CipherOutputs, FailedTagLeavesNoPlaintextInFilesOrBlocks)
{
    const Bytes big(300 * 1024, 'P'); // several chunks are written before the tag is checked
    CipherCall call = AesCall(CipherModeId::GCM);
    Bytes sealed = Encrypt(Aes(), call, big).output;
    // Damages the tag alone, so that the ciphertext still decrypts to the right text and anything
    // left over would be recognisable as 'P'.
    sealed.back() ^= 1;

    TempDir dir;
    const std::string inPath = dir.Write("sealed.bin", sealed);
    CFileDataProvider in;
    in.SetFileName(inPath.c_str());
    ASSERT_EQ(in.Open(), 1);
    CFileDataProvider out;
    out.SetFileName(dir.File("plain.bin").c_str());
    out.SetWritable(1);
    ASSERT_EQ(out.Open(), 1);
    char error[1024];
    // Set to neither result, so that the 0 expected below proves the flag was written.
    int32_t flag = -1;
    EXPECT_EQ(ProcessCipher_AES(&in, 0, sealed.size(), &out, Data(kKey16), 16, Data(kIv16), 16, nullptr, 0, 0,
                                CipherModeId::GCM, CipherPadding::None, CipherDirection::Decrypt, &flag, error,
                                sizeof error),
              0);
    EXPECT_STREQ(error, "Authentication Failure");
    EXPECT_EQ(flag, 0);
    // A file can be cut, so the failed call has to leave it at length zero while it is still open.
    EXPECT_EQ(out.GetSize(), 0u);
    out.Close();
    // Looks again through a fresh read after closing, in case buffered text reached the disk only
    // then.
    EXPECT_EQ(ReadFileBytes(dir.File("plain.bin")), "");

    // A caller's fixed block cannot shrink: it is zero-filled.
    Bytes block(big.size(), '#');
    CBufferDataProvider fixed;
    fixed.SetBuffer(block.data(), block.size());
    fixed.SetWritable(1);
    fixed.Open();
    // The block holds exactly the plaintext, 16 bytes less than the sealed input. It starts out
    // full of '#', so zeros at the end must come from the call.
    InputBlock memIn(sealed);
    EXPECT_EQ(ProcessCipher_AES(memIn.Provider(), 0, sealed.size(), &fixed, Data(kKey16), 16, Data(kIv16), 16, nullptr,
                                0, 0, CipherModeId::GCM, CipherPadding::None, CipherDirection::Decrypt, &flag, error,
                                sizeof error),
              0);
    // Compares the whole block: neither decrypted text nor any of the old '#' may remain.
    EXPECT_EQ(block, Bytes(block.size(), '\0'));
}

} // namespace
