// SPDX-License-Identifier: GPL-3.0-or-later
// The authenticated modes against GCM as the standard defines it (counter wrap, every IV length, every row),
// the tag checked before any plaintext is written (a process killed while it decrypts), and tag sizes.
#include "CipherTestSupport.h"

#include "cipher/CipherFunctions.h"
#include "data/CFileDataProvider.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>

using namespace tessarin::test;

namespace {

// --- GCM: NIST SP 800-38D -------------------------------------------------------------------------------------

// J0 of these IVs ends in ffffffff, so the first counter block wraps to ...00000000 within the low 32 bits.
// AES: python3-cryptography's AESGCM. ARIA: OpenSSL's ARIA-GCM through libcrypto, IV solved for a chosen J0
// (tests/data/cipher/make_gcm_wrap_vector.py).
struct WrapVector
{
    const char* row;
    const char* key;
    const char* iv;
    // Hex like the other fields, and empty when there is no additional data; 6164 stands for the
    // two bytes "ad".
    const char* aad;
    const char* plain;
    // The ciphertext followed by the 16-byte tag, so it is 32 digits longer than plain. It is
    // compared as a string with what ToHex returns, so the case of the digits matters.
    const char* sealed;
};

// The IVs have 16 bytes because a 12-byte IV always gives a J0 ending in 00000001, which would
// need about 2^32 blocks to wrap. The one-block row uses only the wrapped counter 00000000; the
// three-block rows go on to 00000001 and 00000002. A carry that ran into the upper 96 bits would
// already spoil the first ciphertext block.
const WrapVector kWrapVectors[] = {
    {"AES", "00112233445566778899AABBCCDDEEFF", "1A552E67CDC4DC1A33B824874EBF0BED", "",
     "00000000000000000000000000000000", "948CA37A8E6649E88AEFFB1C598F360718BABA2CD34F10EE0E673223B4F1099B"},
    {"AES", "00112233445566778899AABBCCDDEEFF", "1A552E67CDC4DC1A33B824874EBF0BED", "6164",
     "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F202122232425262728292A2B2C2D2E2F",
     "948DA1798A634FEF82E6F11755823808106610526AB5F6AB2479B741888598C1B6ADD71D82630CCAB1E585256ABBB405"
     "19CE08A4DA3DF5443338A3B8546B7F0C"},
    {"ARIA", "000102030405060708090A0B0C0D0E0F", "24367FEE555E001AE36BE1F8641FB1A9", "686561646572",
     "404142434445464748494A4B4C4D4E4F505152535455565758595A5B5C5D5E5F606162636465666768696A6B6C6D6E6F",
     "A61B3406F753657DCC81EAE8B617558317AB39453EA66D86B568FAD71EB3372F7BFE1AF45807E56D488B106A731EE804"
     "F6AB2CD33395649434D9327BA0B339CD"},
};

TEST(GcmCounter, FirstCounterWrapsWithinItsLow32Bits)
{
    for (const auto& v : kWrapVectors) {
        SCOPED_TRACE(std::string(v.row) + " aad " + v.aad);
        // Tag size 0 asks for the full tag, which is what the vectors hold.
        const CipherCall call{FromHex(v.key), FromHex(v.iv), FromHex(v.aad), 0, CipherModeId::GCM, CipherPadding::None};
        const CipherResult enc = Encrypt(RowNamed(v.row), call, FromHex(v.plain));
        ASSERT_EQ(enc.result, 1) << enc.error;
        EXPECT_EQ(ToHex(enc.output), v.sealed);
        // Opens the vector's bytes and not enc.output, so that an error made alike in both
        // directions cannot cancel itself out.
        const CipherResult dec = Decrypt(RowNamed(v.row), call, FromHex(v.sealed));
        ASSERT_EQ(dec.result, 1) << dec.error;
        EXPECT_EQ(dec.authOK, 1);
        EXPECT_EQ(ToHex(dec.output), v.plain);
    }
}

// A reference GCM written from the standard, over the row's own block cipher (its ECB through the entry): it
// shares only the block cipher with the engine's GCM, and checks what no published vector covers for most rows.
using Block = std::array<uint8_t, 16>;

// Addition in GF(2^128), which is also subtraction. The first argument is taken by value and
// serves as the working copy.
Block Xor(Block a, const Block& b)
{
    for (int i = 0; i < 16; ++i)
        a[i] ^= b[i];
    return a;
}

// Bit i of a block is bit 7 - i % 8 of byte i / 8; R = 11100001 || 0^120.
Block Multiply(const Block& x, const Block& y)
{
    // Shift-and-add multiplication: v holds y times the i-th power of the field's variable, and z
    // gathers the v of each bit set in x.
    Block z{};
    Block v = y;
    for (int i = 0; i < 128; ++i) {
        if ((x[i / 8] >> (7 - i % 8)) & 1)
            z = Xor(z, v);
        // Read before the shift destroys it. This bit is the highest power, and multiplying by the
        // variable pushes it out of the block; it comes back as the E1 folded into byte 0.
        const bool lsb = v[15] & 1;
        // Goes from the last byte to the first so that v[j - 1] is still unshifted when its low
        // bit moves into v[j]. Bytes 01 00 at the front become 00 80.
        for (int j = 15; j > 0; --j)
            v[j] = static_cast<uint8_t>((v[j] >> 1) | (v[j - 1] << 7));
        v[0] >>= 1;
        if (lsb)
            v[0] ^= 0xE1;
    }
    return z;
}

// Works because a nonzero x raised to 2^128 - 1 is one, so one power less is the inverse. Zero has
// no inverse and gives zero, so callers need a nonzero argument.
Block Inverse(Block x)
{
    // x^(2^128 - 2): square-and-multiply over the exponent's 127 ones followed by one zero.
    Block result{};
    result[0] = 0x80; // the field's one
    // After each round with a multiplication the exponent is 1, 3, 7 and so on up to 2^127 - 1;
    // the last round only squares, which doubles it to 2^128 - 2.
    for (int bit = 127; bit >= 0; --bit) {
        result = Multiply(result, result);
        if (bit != 0)
            result = Multiply(result, x);
    }
    return result;
}

// Short input is filled up with zeros on the right, which is the padding GHASH wants for a last
// partial block; input beyond 16 bytes is dropped.
Block ToBlock(const Bytes& b)
{
    Block out{};
    std::memcpy(out.data(), b.data(), std::min<size_t>(16, b.size()));
    return out;
}

Bytes FromBlock(const Block& b)
{
    return Bytes(reinterpret_cast<const char*>(b.data()), 16);
}

// Holds one key and its hash key H. Seal is the whole encryption: PreCounter turns the IV into J0,
// Encipher makes the key stream, and Ghash with Lengths makes the tag. H and PreCounter are public
// as well, because the tests solve for an IV that leads to a chosen J0.
class ReferenceGcm
{
public:
    // H is the encryption of the zero block. It is set in the body because Encipher reads m_row
    // and m_key, which must be initialised first.
    ReferenceGcm(const CipherTableRow& row, Bytes key) : m_row(row), m_key(std::move(key)) { m_h = Encipher(Block{}); }

    Block H() const { return m_h; }

    // ECB without padding on exactly one block is the bare block cipher, so nothing of the
    // engine's GCM code is involved.
    Block Encipher(const Block& in) const
    {
        const CipherCall ecb{m_key, {}, {}, 0, CipherModeId::ECB, CipherPadding::None};
        return ToBlock(Encrypt(m_row, ecb, FromBlock(in)).output);
    }

    // Folds each block into y and multiplies by H. Passing an earlier result as y continues the
    // hash, and empty data returns y unchanged. A partial last block is zero-padded, so each call
    // starts on a block boundary.
    Block Ghash(const Bytes& data, Block y = {}) const
    {
        for (size_t i = 0; i < data.size(); i += 16)
            y = Multiply(Xor(y, ToBlock(data.substr(i, 16))), m_h);
        return y;
    }

    // The closing GHASH block: two 64-bit big-endian counts in bits, not bytes. Three bytes of
    // additional data and 70 of ciphertext give 24 and 560, so byte 7 is 18 and bytes 14 and 15
    // are 02 30.
    static Block Lengths(uint64_t aBits, uint64_t cBits)
    {
        Block l{};
        for (int i = 0; i < 8; ++i) {
            l[7 - i] = static_cast<uint8_t>(aBits >> (8 * i));
            l[15 - i] = static_cast<uint8_t>(cBits >> (8 * i));
        }
        return l;
    }

    Block PreCounter(const Bytes& iv) const
    {
        // The 12-byte case skips the hash and appends the counter 1. The length 4 is given
        // explicitly because the literal starts with zero bytes and would otherwise count as
        // empty.
        if (iv.size() == 12)
            return ToBlock(iv + Bytes("\0\0\0\1", 4));
        // For other lengths the IV is hashed, then its bit length with zero for the additional
        // data.
        return Multiply(Xor(Ghash(iv), Lengths(0, iv.size() * 8)), m_h);
    }

    Bytes Seal(const Bytes& iv, const Bytes& aad, const Bytes& plain) const
    {
        const Block j0 = PreCounter(iv);
        // The counter is advanced before each use, so J0 itself never enciphers text and stays
        // reserved for masking the tag.
        Block counter = j0;
        Bytes out;
        for (size_t i = 0; i < plain.size(); i += 16) {
            // The increment happens in the condition: a byte that becomes 00 carries on to the one
            // before it, and any other value stops the loop. Last bytes 00 FF become 01 00. The
            // bound k >= 12 drops a carry out of the low 32 bits, as GCM demands.
            for (int k = 15; k >= 12 && ++counter[k] == 0; --k) {
            }
            const Block pad = Encipher(counter);
            for (size_t k = 0; k < 16 && i + k < plain.size(); ++k)
                out.push_back(static_cast<char>(plain[i + k] ^ pad[k]));
        }
        // Additional data first, then ciphertext, each padded to whole blocks separately; hashing
        // them as one joined string would give another tag.
        Block s = Ghash(out, Ghash(aad));
        s = Multiply(Xor(s, Lengths(aad.size() * 8, out.size() * 8)), m_h);
        return out + FromBlock(Xor(s, Encipher(j0)));
    }

private:
    // Only a reference, so the row must outlive this object.
    const CipherTableRow& m_row;
    Bytes m_key;
    Block m_h;
};

TEST(GcmCounter, EveryRowFollowsTheStandardForEveryIvLength)
{
    const Bytes aad = "hdr";
    Bytes plain;
    // 70 bytes make four whole blocks and a partial one of six, so the padding of the last block
    // is exercised too.
    for (int i = 0; i < 70; ++i)
        plain.push_back(static_cast<char>(i * 7 + 1));
    int rows = 0;
    for (const auto& row : CipherTable) {
        if (!row.isBlockCipher)
            continue;
        // One byte is enough to learn whether the row supports GCM. The engine's own error
        // decides, so no list of block sizes has to be kept here.
        const CipherCall probe{Bytes(16, 'k'), Bytes(12, 'n'), {}, 0, CipherModeId::GCM, CipherPadding::None};
        if (Encrypt(row, probe, "x").error.find("block size of underlying block cipher is not 16") != std::string::npos)
            continue; // GCM needs 16-byte blocks
        ++rows;
        SCOPED_TRACE(row.name);
        const Bytes key = Bytes(16, 'k');
        const ReferenceGcm gcm(row, key);
        // A 16-byte IV whose J0 is ...ffffffff: J0 = IV * H^2 + L * H, solved for the IV.
        Block target{};
        // Only the last four bytes are needed for the wrap. With FF in bytes 1 to 11 as well, a
        // carry that wrongly left the low 32 bits would run through to byte 0 and turn 42 into 43.
        target.fill(0xFF);
        target[0] = 0x42;
        const Block h = gcm.H();
        // PreCounter computes (IV * H + L) * H for 16 bytes, with L the block for 128 bits. Adding
        // L * H to the target and dividing by H^2 therefore gives the IV.
        const Block wrapIv = Multiply(Xor(target, Multiply(ReferenceGcm::Lengths(0, 128), h)), Inverse(Multiply(h, h)));
        // Confirms the solved IV first; without this an arithmetic slip would quietly test an
        // ordinary counter.
        ASSERT_EQ(gcm.PreCounter(FromBlock(wrapIv)), target);

        // 12 takes the short path of PreCounter and the others are hashed: 1 and 8 as one padded
        // block, 16 as exactly one, and 61 as three blocks and a padded rest of 13 bytes.
        for (const Bytes& iv :
             {Bytes(1, 'i'), Bytes(8, 'i'), Bytes(12, 'i'), Bytes(16, 'i'), Bytes(61, 'i'), FromBlock(wrapIv)}) {
            SCOPED_TRACE("iv " + ToHex(iv));
            const CipherCall call{key, iv, aad, 0, CipherModeId::GCM, CipherPadding::None};
            const Bytes expected = gcm.Seal(iv, aad, plain);
            const CipherResult enc = Encrypt(row, call, plain);
            ASSERT_EQ(enc.result, 1) << enc.error;
            EXPECT_EQ(ToHex(enc.output), ToHex(expected));
            // Decrypts the reference's output, so decryption is checked even where encryption went
            // wrong.
            const CipherResult dec = Decrypt(row, call, expected);
            EXPECT_EQ(dec.authOK, 1) << dec.error;
            EXPECT_EQ(ToHex(dec.output), ToHex(plain));
        }
    }
    // Keeps the test from passing emptily should the probe skip nearly all rows.
    EXPECT_GE(rows, 10);
}

// A window larger than a chunk is deciphered on two threads, each half of every chunk from its own place of the
// counter; here the counter's low 32 bits wrap inside the window's second chunk.
TEST(GcmCounter, LargeWindowsDecipherAcrossTheCounterWrap)
{
    const CipherTableRow& row = RowNamed("AES");
    const Bytes key(16, 'k');
    const ReferenceGcm gcm(row, key);
    // Block 70000 starts at byte 1,120,000, which lies in the second chunk of 1 MiB (1,048,576
    // bytes).
    const uint32_t wrapBlock = 70000;
    Block target{};
    target.fill(0xFF);
    target[0] = 0x42;
    // Block b uses low + b + 1. Block 69999 therefore gets FFFFFFFF, and block 70000 is the first
    // to get 00000000.
    const uint32_t low = 0xFFFFFFFFu - wrapBlock;
    for (int i = 0; i < 4; ++i)
        target[12 + i] = static_cast<uint8_t>(low >> (24 - 8 * i));
    const Block h = gcm.H();
    // The same equation for the IV as in the test above, with a different J0.
    const Bytes iv =
        FromBlock(Multiply(Xor(target, Multiply(ReferenceGcm::Lengths(0, 128), h)), Inverse(Multiply(h, h))));
    ASSERT_EQ(gcm.PreCounter(iv), target);

    // Three whole chunks and seven bytes, so the last chunk is tiny and ends in a partial block.
    Bytes plain((3 << 20) + 7, '\0');
    // i * 131 alone would repeat every 256 bytes; the slow i / 4099 term makes distant places
    // differ, so swapped chunks would be noticed.
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<char>((i * 131 + i / 4099) & 0xFF);
    const CipherCall call{key, iv, "hdr", 0, CipherModeId::GCM, CipherPadding::None};
    const CipherResult sealed = Encrypt(row, call, plain);
    ASSERT_EQ(sealed.result, 1) << sealed.error;
    // Blocks around the wrap against the standard's counter blocks: block b is enciphered under inc32^(b+1)(J0).
    for (uint32_t b : {0u, wrapBlock - 1, wrapBlock, wrapBlock + 1, 190000u}) {
        SCOPED_TRACE(b);
        Block counter = target;
        // Unsigned 32-bit arithmetic wraps just as the GCM counter does, so no special case is
        // needed past the wrap.
        const uint32_t value = low + b + 1;
        for (int i = 0; i < 4; ++i)
            counter[12 + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
        const Block pad = gcm.Encipher(counter);
        for (size_t k = 0; k < 16; ++k) {
            const size_t at = size_t{b} * 16 + k;
            EXPECT_EQ(static_cast<uint8_t>(sealed.output[at]), static_cast<uint8_t>(plain[at] ^ pad[k]));
        }
    }
    const CipherResult opened = Decrypt(row, call, sealed.output);
    EXPECT_EQ(opened.authOK, 1) << opened.error;
    // Compared as a truth value so that a failure does not print megabytes of text.
    EXPECT_TRUE(opened.output == plain);
}

// --- The tag before the plaintext -------------------------------------------------------------------------------

/** A file input that kills its own process when a read reaches killAt. */
class KillingInput : public CFileDataProvider
{
public:
    // killAt is compared with the start of a read, so a read that begins before it and runs past
    // it is still served.
    explicit KillingInput(uint64_t killAt) : m_killAt(killAt) {}
    int Read(uint64_t offset, uint64_t count, void* destination, uint64_t* read) override
    {
        // SIGKILL cannot be caught: no destructor, flush or cleanup runs afterwards, and the
        // output file stays as it was at this moment.
        if (offset >= m_killAt)
            raise(SIGKILL);
        return CFileDataProvider::Read(offset, count, destination, read);
    }

private:
    uint64_t m_killAt;
};

// Decryption has to read the whole input for the tag before it writes. The child dies during that
// first reading, so one byte in the output file would prove that text was written unchecked.
TEST(AuthenticatedDecryption, KilledHalfwayThroughATamperedFileLeavesNoPlaintext)
{
    const Bytes key(16, 'K');
    const Bytes nonce = FromHex("101112131415161718191A1B");
    Bytes plain;
    // The letters repeat every 23 bytes, so any leftover piece of 86 bytes or more contains the
    // 64-byte prefix searched for below.
    for (int i = 0; i < 8 << 20; ++i)
        plain.push_back(static_cast<char>('A' + i % 23));
    for (CipherModeId mode : {CipherModeId::GCM, CipherModeId::EAX, CipherModeId::CCM}) {
        SCOPED_TRACE(CipherModeTable[static_cast<int>(mode)].shortName);
        // CCM shares 15 bytes between nonce and length field, so the 8-byte nonce leaves seven
        // bytes for the length.
        const CipherCall call{
            key, mode == CipherModeId::CCM ? nonce.substr(0, 8) : nonce, "aad", 16, mode, CipherPadding::None};
        Bytes sealed = Encrypt(RowNamed("AES"), call, plain).output;
        // Also makes sure that sealed is not empty before its last byte is changed.
        ASSERT_EQ(sealed.size(), plain.size() + 16);
        // One flipped bit in the tag: every ciphertext byte is still right, so the damage shows
        // only once all of it has been read.
        sealed.back() ^= 0x01;

        TempDir dir;
        const std::string inPath = dir.Write("sealed.bin", sealed);
        const std::string outPath = dir.File("plain.bin");
        // The kill has to hit a separate process, because the parent must live on to look at the
        // file.
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            KillingInput in(sealed.size() / 2);
            in.SetFileName(inPath.c_str());
            CFileDataProvider out;
            out.SetFileName(outPath.c_str());
            out.SetWritable(1);
            // The child leaves through _exit and not by a return or an assertion, which would let
            // it carry on with the remaining tests. Status 3 tells a failed open from the expected
            // kill.
            if (!in.Open() || !out.Open())
                _exit(3);
            char error[1024];
            RowNamed("AES").entry.block(&in, 0, sealed.size(), &out, Data(key), key.size(), Data(call.iv),
                                        call.iv.size(), Data(call.authData), call.authData.size(), 16, mode,
                                        CipherPadding::None, CipherDirection::Decrypt, nullptr, error, sizeof error);
            // Reached only if no read started in the second half; the signal check in the parent
            // then fails.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        const Bytes left = ReadFileBytes(outPath);
        EXPECT_EQ(left.find(plain.substr(0, 64)), Bytes::npos) << left.size() << " bytes of plaintext left";
        // Stricter than the search above: not even partial or garbled output may be there.
        EXPECT_EQ(left, "");
    }
}

TEST(AuthenticatedDecryption, ChangedInputBetweenCheckAndWriteIsCaught)
{
    // The plaintext is written in a second reading: a window that differs from what was checked fails, in every
    // mode, threaded (3 MiB) or not (300 KiB).
    class ChangingInput : public CBufferDataProvider
    {
    public:
        // The provider points into its own m_bytes, so the object must stay where it is while it
        // is in use. The bytes are moved in first and the buffer is set on the member, not on the
        // parameter.
        explicit ChangingInput(Bytes bytes) : m_bytes(std::move(bytes))
        {
            SetBuffer(m_bytes.data(), m_bytes.size());
            Open();
        }
        int Read(uint64_t offset, uint64_t count, void* destination, uint64_t* read) override
        {
            // Only reads at offset 0 are counted, so later chunks do not disturb the count. The
            // first such read is the tag check and passes unchanged; the second opens the writing
            // pass and flips a bit.
            if (offset == 0 && m_reads++ == 1)
                m_bytes[5] ^= 1; // the second reading reads another first byte
            return CBufferDataProvider::Read(offset, count, destination, read);
        }

    private:
        Bytes m_bytes;
        int m_reads = 0;
    };
    const Bytes key(16, 'K');
    for (const size_t size : {size_t{3} << 20, size_t{300} << 10}) {
        for (CipherModeId mode : {CipherModeId::GCM, CipherModeId::EAX, CipherModeId::CCM}) {
            SCOPED_TRACE(std::string(CipherModeTable[static_cast<int>(mode)].shortName) + " " + std::to_string(size));
            const CipherCall call{key, FromHex("101112131415161718191A1B"), {}, 0, mode, CipherPadding::None};
            const Bytes plain(size, 'p');
            const Bytes sealed = Encrypt(RowNamed("AES"), call, plain).output;
            // Shows that the unchanged data opens, so the failure below comes from the change
            // alone.
            ASSERT_EQ(Decrypt(RowNamed("AES"), call, sealed).output, plain);

            ChangingInput in(sealed);
            OutputBlock out;
            char error[1024];
            // Starts at a value that is neither result, so the 0 expected later must have been
            // written by the call.
            int32_t flag = -1;
            // Called directly because this test needs its own input provider.
            EXPECT_EQ(ProcessCipher_AES(&in, 0, sealed.size(), out.Provider(), Data(key), key.size(), Data(call.iv),
                                        call.iv.size(), nullptr, 0, 0, mode, CipherPadding::None,
                                        CipherDirection::Decrypt, &flag, error, sizeof error),
                      0);
            EXPECT_STREQ(error, "Authentication Failure");
            EXPECT_EQ(flag, 0);
            // The plaintext is nothing but 'p', so a run of 64 would mean that decrypted text was
            // left behind.
            EXPECT_EQ(out.Contents().find(Bytes(64, 'p')), Bytes::npos);
        }
    }
}

// --- Tag sizes --------------------------------------------------------------------------------------------------

TEST(AuthenticatedTagSizes, RefusedWithAClearTextOrAccepted)
{
    const Bytes text = "tag sizes";
    struct Case
    {
        const char* row;
        CipherModeId mode;
        int32_t tag;
        const char* encryptError; // "" when encryption succeeds
    };
    // Three groups: sizes that are negative or above the maximum, sizes of 1 and 3 that are too
    // short for a new tag, and sizes that work. The EAX maximum follows the block size, so 9 is
    // too long for IDEA with its 8-byte block while AES goes up to 16.
    const Case cases[] = {
        {"AES", CipherModeId::GCM, -1, "Invalid MAC size -1: a MAC size cannot be negative"},
        {"AES", CipherModeId::EAX, -16, "Invalid MAC size -16: a MAC size cannot be negative"},
        {"AES", CipherModeId::CCM, -4, "Invalid MAC size -4: a MAC size cannot be negative"},
        {"AES", CipherModeId::GCM, 17, "Invalid MAC size 17: GCM makes tags of at most 16 bytes here"},
        {"AES", CipherModeId::EAX, 17, "Invalid MAC size 17: EAX makes tags of at most 16 bytes here"},
        {"IDEA", CipherModeId::EAX, 9, "Invalid MAC size 9: EAX makes tags of at most 8 bytes here"},
        {"AES", CipherModeId::CCM, 18, "Invalid MAC size 18: CCM makes tags of at most 16 bytes here"},
        {"AES", CipherModeId::GCM, 1, "MAC size 1 is too short: new tags need at least 4 bytes"},
        {"AES", CipherModeId::EAX, 3, "MAC size 3 is too short: new tags need at least 4 bytes"},
        {"AES", CipherModeId::GCM, 4, ""},
        {"AES", CipherModeId::EAX, 4, ""},
        {"AES", CipherModeId::CCM, 4, ""},
        {"IDEA", CipherModeId::EAX, 8, ""},
        {"AES", CipherModeId::GCM, 16, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " " + CipherModeTable[static_cast<int>(c.mode)].shortName + " " +
                     std::to_string(c.tag));
        const CipherCall call{Bytes(16, 'k'), Bytes(12, 'n'), {}, c.tag, c.mode, CipherPadding::None};
        const CipherResult enc = Encrypt(RowNamed(c.row), call, text);
        EXPECT_EQ(enc.error, c.encryptError);
        // A first character other than the terminator means that an error is expected; these rows
        // end here because there is nothing to decrypt.
        if (*c.encryptError) {
            EXPECT_EQ(enc.result, 0);
            EXPECT_EQ(enc.output, "");
            continue;
        }
        ASSERT_EQ(enc.result, 1);
        EXPECT_EQ(enc.output.size(), text.size() + static_cast<size_t>(c.tag));
        const CipherResult dec = Decrypt(RowNamed(c.row), call, enc.output);
        EXPECT_EQ(dec.authOK, 1) << dec.error;
    }

    // Short tags made elsewhere still open: the full tag cut to 1..3 bytes verifies.
    const CipherCall full{Bytes(16, 'k'), Bytes(12, 'n'), {}, 0, CipherModeId::GCM, CipherPadding::None};
    // A shorter GCM tag is the beginning of the full one, so cutting the sealed text yields valid
    // short tags without asking the engine to make them.
    const Bytes sealed = Encrypt(RowNamed("AES"), full, text).output;
    for (int32_t tag : {1, 2, 3}) {
        CipherCall shortTag = full;
        shortTag.tagSize = tag;
        // Sizes 1 to 3 are refused only for encryption. Each passes here because the length cut
        // off matches the tagSize given in the call.
        const CipherResult dec = Decrypt(RowNamed("AES"), shortTag, sealed.substr(0, text.size() + tag));
        EXPECT_EQ(dec.result, 1) << dec.error;
        EXPECT_EQ(dec.authOK, 1);
        EXPECT_EQ(dec.output, text);
        // The same data with a negative size: decryption must refuse it by its sign and not treat
        // it as a short tag.
        const CipherResult negative = Decrypt(
            RowNamed("AES"), CipherCall{full.key, full.iv, {}, -tag, CipherModeId::GCM, CipherPadding::None}, sealed);
        EXPECT_EQ(negative.result, 0);
        EXPECT_EQ(negative.error, "Invalid MAC size -" + std::to_string(tag) + ": a MAC size cannot be negative");
    }
}

} // namespace
