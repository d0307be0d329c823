// SPDX-License-Identifier: GPL-3.0-or-later
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1

#include "hashing/DigestOperations.h"

#include "data/EngineErrors.h"
#include "data/IDataProviderSource.h"
#include "hashing/BasicSum.h"
#include "hashing/backends/Blake2Backend.h"

#include <cryptopp/adler32.h>
#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <cryptopp/keccak.h>
#include <cryptopp/lsh.h>
#include <cryptopp/md2.h>
#include <cryptopp/md4.h>
#include <cryptopp/md5.h>
#include <cryptopp/panama.h>
#include <cryptopp/ripemd.h>
#include <cryptopp/sha.h>
#include <cryptopp/sha3.h>
#include <cryptopp/shake.h>
#include <cryptopp/siphash.h>
#include <cryptopp/sm3.h>
#include <cryptopp/tiger.h>
#include <cryptopp/whrlpool.h>

using namespace CryptoPP;
using tessarin::engine::GuardOperation;

// Turns a range of a data provider into an uppercase hex digest, one function per algorithm. Each
// ComputeHash_ function only picks a hash type, and for SHAKE an output length; ComputeRow builds
// that hash object and HashDataProviderRange streams the range through it. The hash passed in must
// be at the start of a message, because bytes it has already taken would count towards the digest.
// Rows share no hash state, since each call constructs its own object.
std::string HashDataProviderRange(IDataProvider* data, uint64_t start, uint64_t size, HashTransformation& hash,
                                  char* errorText, int errorTextSize)
{
    // The empty string is the result handed over for a failure. It can't be mistaken for a digest
    // of the rows below, as the shortest of them, the 8-bit sum, already has two hex digits.
    return GuardOperation(errorText, errorTextSize, std::string(), [&] {
        // Declared before the source so that it outlives it: StringSink keeps a reference to this
        // string and appends to it.
        std::string digest;
        // Data runs from the source through HashFilter and HexEncoder into the string. HashFilter
        // forwards nothing until the message ends, then calls the hash's final and passes on the
        // full digest, not the message. The encoder's arguments mean uppercase, no grouping, no
        // separator and no terminator, so a byte 0x0A becomes "0A" and the result has exactly two
        // characters per digest byte. By Crypto++ convention an attached filter belongs to the one
        // before it, hence no delete; hash is only referenced and stays the caller's.
        IDataProviderSource source(data, start, size, true,
                                   new HashFilter(hash, new HexEncoder(new StringSink(digest), true, 0, "", "")));
        // The true argument above asks the source to pump everything while it is being
        // constructed, so the digest is already complete here.
        return digest;
    });
}

namespace {

// The hash must derive from HashTransformation and be constructible from args. Most rows pass
// none; the SHAKE rows pass one, the digest length in bytes. A new algorithm needs only a row that
// names its type.
template <class Hash, class... Args>
std::string ComputeRow(IDataProvider* data, uint64_t start, uint64_t size, char* errorText, int errorTextSize,
                       Args... args)
{
    // This outer guard is there for the hash's constructor, which runs before
    // HashDataProviderRange sets up its own guard. Both report into the same error buffer.
    return GuardOperation(errorText, errorTextSize, std::string(), [&] {
        // With no args this still defines a value-initialized variable, not a function
        // declaration: an empty pack doesn't change how the statement is parsed. A fresh object
        // for each call also means that a read failing midway can't leave half a message behind
        // for the next call.
        Hash hash(args...);
        // A failure inside the call comes back as an empty string, which is then returned as it
        // is.
        return HashDataProviderRange(data, start, size, hash, errorText, errorTextSize);
    });
}

} // namespace

// The Weak namespace is available for the MD classes only because CRYPTOPP_ENABLE_NAMESPACE_WEAK
// is defined ahead of the includes; keep that order. The digest is 16 bytes, so 32 hex digits, as
// for MD4 and MD5.
std::string ComputeHash_MD2(IDataProvider* data, uint64_t start, uint64_t size, char* errorText, int errorTextSize)
{
    return ComputeRow<Weak::MD2>(data, start, size, errorText, errorTextSize);
}

std::string ComputeHash_MD4(IDataProvider* data, uint64_t start, uint64_t size, char* errorText, int errorTextSize)
{
    return ComputeRow<Weak::MD4>(data, start, size, errorText, errorTextSize);
}

std::string ComputeHash_MD5(IDataProvider* data, uint64_t start, uint64_t size, char* errorText, int errorTextSize)
{
    return ComputeRow<Weak::MD5>(data, start, size, errorText, errorTextSize);
}

// 20 bytes, shown as 40 hex digits. In the SHA-2 and SHA-3 rows that follow, the number in the
// name is the digest length in bits: 224 gives 56 digits, 512 gives 128.
std::string ComputeHash_SHA1(IDataProvider* data, uint64_t start, uint64_t size, char* errorText, int errorTextSize)
{
    return ComputeRow<SHA1>(data, start, size, errorText, errorTextSize);
}

std::string ComputeHash_SHA224(IDataProvider* data, uint64_t start, uint64_t size, char* errorText, int errorTextSize)
{
    return ComputeRow<SHA224>(data, start, size, errorText, errorTextSize);
}

std::string ComputeHash_SHA256(IDataProvider* data, uint64_t start, uint64_t size, char* errorText, int errorTextSize)
{
    return ComputeRow<SHA256>(data, start, size, errorText, errorTextSize);
}

std::string ComputeHash_SHA384(IDataProvider* data, uint64_t start, uint64_t size, char* errorText, int errorTextSize)
{
    return ComputeRow<SHA384>(data, start, size, errorText, errorTextSize);
}

std::string ComputeHash_SHA512(IDataProvider* data, uint64_t start, uint64_t size, char* errorText, int errorTextSize)
{
    return ComputeRow<SHA512>(data, start, size, errorText, errorTextSize);
}

// SHA-3 and the Keccak rows further down use the same permutation but pad the message differently,
// so SHA3_224 and Keccak_224 disagree on the same input. The types aren't interchangeable.
std::string ComputeHash_SHA3_224(IDataProvider* data, uint64_t start, uint64_t size, char* errorText, int errorTextSize)
{
    return ComputeRow<SHA3_224>(data, start, size, errorText, errorTextSize);
}

std::string ComputeHash_SHA3_256(IDataProvider* data, uint64_t start, uint64_t size, char* errorText, int errorTextSize)
{
    return ComputeRow<SHA3_256>(data, start, size, errorText, errorTextSize);
}

std::string ComputeHash_SHA3_384(IDataProvider* data, uint64_t start, uint64_t size, char* errorText, int errorTextSize)
{
    return ComputeRow<SHA3_384>(data, start, size, errorText, errorTextSize);
}

std::string ComputeHash_SHA3_512(IDataProvider* data, uint64_t start, uint64_t size, char* errorText, int errorTextSize)
{
    return ComputeRow<SHA3_512>(data, start, size, errorText, errorTextSize);
}

// 24 bytes, 48 hex digits. Crypto++ pads Tiger with a first byte of 0x01; Tiger2, which starts
// with 0x80, gives other values.
std::string ComputeHash_Tiger(IDataProvider* data, uint64_t start, uint64_t size, char* errorText, int errorTextSize)
{
    return ComputeRow<Tiger>(data, start, size, errorText, errorTextSize);
}

std::string ComputeHash_Whirlpool(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                  int errorTextSize)
{
    return ComputeRow<Whirlpool>(data, start, size, errorText, errorTextSize);
}

// Keccak with its original padding, not the one standardised as SHA-3.
std::string ComputeHash_Keccak_224(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                   int errorTextSize)
{
    return ComputeRow<Keccak_224>(data, start, size, errorText, errorTextSize);
}

std::string ComputeHash_Keccak_256(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                   int errorTextSize)
{
    return ComputeRow<Keccak_256>(data, start, size, errorText, errorTextSize);
}

std::string ComputeHash_Keccak_384(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                   int errorTextSize)
{
    return ComputeRow<Keccak_384>(data, start, size, errorText, errorTextSize);
}

std::string ComputeHash_Keccak_512(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                   int errorTextSize)
{
    return ComputeRow<Keccak_512>(data, start, size, errorText, errorTextSize);
}

std::string ComputeHash_RIPEMD128(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                  int errorTextSize)
{
    return ComputeRow<RIPEMD128>(data, start, size, errorText, errorTextSize);
}

std::string ComputeHash_RIPEMD160(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                  int errorTextSize)
{
    return ComputeRow<RIPEMD160>(data, start, size, errorText, errorTextSize);
}

// As long as a SHA-256 digest, but built as a wider RIPEMD-128; its digest isn't a RIPEMD-128
// value with more bytes added. RIPEMD-320 relates to RIPEMD-160 in the same way.
std::string ComputeHash_RIPEMD256(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                  int errorTextSize)
{
    return ComputeRow<RIPEMD256>(data, start, size, errorText, errorTextSize);
}

std::string ComputeHash_RIPEMD320(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                  int errorTextSize)
{
    return ComputeRow<RIPEMD320>(data, start, size, errorText, errorTextSize);
}

// The hash type comes from the project's backend header and not from Crypto++. It fits ComputeRow
// because it can be passed as a HashTransformation.
std::string ComputeHash_BLAKE2s(IDataProvider* data, uint64_t start, uint64_t size, char* errorText, int errorTextSize)
{
    return ComputeRow<hashing_detail::EvpBlake2s>(data, start, size, errorText, errorTextSize);
}

std::string ComputeHash_BLAKE2b(IDataProvider* data, uint64_t start, uint64_t size, char* errorText, int errorTextSize)
{
    return ComputeRow<hashing_detail::EvpBlake2b>(data, start, size, errorText, errorTextSize);
}

// The template argument sets the byte order in which Panama reads and writes its words, so this
// row and the big-endian one give different digests for the same bytes.
std::string ComputeHash_PanamaLittleEndian(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                           int errorTextSize)
{
    return ComputeRow<Weak::PanamaHash<LittleEndian>>(data, start, size, errorText, errorTextSize);
}

std::string ComputeHash_PanamaBigEndian(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                        int errorTextSize)
{
    return ComputeRow<Weak::PanamaHash<BigEndian>>(data, start, size, errorText, errorTextSize);
}

std::string ComputeHash_SM3(IDataProvider* data, uint64_t start, uint64_t size, char* errorText, int errorTextSize)
{
    return ComputeRow<SM3>(data, start, size, errorText, errorTextSize);
}

// The template arguments are the rounds per 8-byte block, the final rounds, and whether the result
// has 128 bits instead of 64. SipHash is a keyed function, but these rows take no key from the
// caller: the object keeps the key its default constructor sets.
std::string ComputeHash_SipHash_2_4_64(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                       int errorTextSize)
{
    return ComputeRow<SipHash<2, 4, false>>(data, start, size, errorText, errorTextSize);
}

// 32 hex digits. The wider variant also changes the internal state, so its first half isn't the
// 64-bit result.
std::string ComputeHash_SipHash_2_4_128(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                        int errorTextSize)
{
    return ComputeRow<SipHash<2, 4, true>>(data, start, size, errorText, errorTextSize);
}

std::string ComputeHash_SipHash_4_8_64(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                       int errorTextSize)
{
    return ComputeRow<SipHash<4, 8, false>>(data, start, size, errorText, errorTextSize);
}

std::string ComputeHash_SipHash_4_8_128(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                        int errorTextSize)
{
    return ComputeRow<SipHash<4, 8, true>>(data, start, size, errorText, errorTextSize);
}

// SHAKE has no fixed digest length, so the row sets it: 32 bytes, 64 hex digits. A different
// number would cut or extend the same output stream, changing the length but not the leading
// digits.
std::string ComputeHash_SHAKE_128(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                  int errorTextSize)
{
    return ComputeRow<SHAKE128>(data, start, size, errorText, errorTextSize, 32u);
}

// 64 bytes here, so 128 hex digits.
std::string ComputeHash_SHAKE_256(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                  int errorTextSize)
{
    return ComputeRow<SHAKE256>(data, start, size, errorText, errorTextSize, 64u);
}

// In the LSH names the first number is the family, by internal state, and the second the digest
// length in bits. Crypto++ leaves the family out of most class names: LSH224 and LSH256 are of the
// 256 family, LSH384 and LSH512 of the 512 family.
std::string ComputeHash_LSH_256_224(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                    int errorTextSize)
{
    return ComputeRow<LSH224>(data, start, size, errorText, errorTextSize);
}

std::string ComputeHash_LSH_256_256(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                    int errorTextSize)
{
    return ComputeRow<LSH256>(data, start, size, errorText, errorTextSize);
}

// Same length as LSH_256_256 but a different function, so the family must stay in the type name
// here.
std::string ComputeHash_LSH_512_256(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                    int errorTextSize)
{
    return ComputeRow<LSH512_256>(data, start, size, errorText, errorTextSize);
}

std::string ComputeHash_LSH_512_384(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                    int errorTextSize)
{
    return ComputeRow<LSH384>(data, start, size, errorText, errorTextSize);
}

std::string ComputeHash_LSH_512_512(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                    int errorTextSize)
{
    return ComputeRow<LSH512>(data, start, size, errorText, errorTextSize);
}

// 8 hex digits, the second running sum before the first. The first starts at 1, so the single byte
// 61 gives 00620062.
std::string ComputeHash_Adler32(IDataProvider* data, uint64_t start, uint64_t size, char* errorText, int errorTextSize)
{
    return ComputeRow<Adler32>(data, start, size, errorText, errorTextSize);
}

// Plain byte sum modulo 256: bytes FF 02 give "01". One-byte words leave no remainder to pad.
std::string ComputeHash_Sum_8_bits(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                   int errorTextSize)
{
    return ComputeRow<BasicSum8>(data, start, size, errorText, errorTextSize);
}

// Bytes 01 02 03 are read as 0x0201 and 0x0003, giving "0204". Little-endian applies to reading
// only; the sum is written high byte first.
std::string ComputeHash_Sum_16_bits_little_0_padding(IDataProvider* data, uint64_t start, uint64_t size,
                                                     char* errorText, int errorTextSize)
{
    return ComputeRow<BasicSum16Little>(data, start, size, errorText, errorTextSize);
}

// The same bytes 01 02 03 are read here as 0x0102 and 0x0300, giving "0402": the padding zero
// lands in the low byte.
std::string ComputeHash_Sum_16_bits_big_0_padding(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                                  int errorTextSize)
{
    return ComputeRow<BasicSum16Big>(data, start, size, errorText, errorTextSize);
}

// Bytes 01 02 03 04 05 give 0x04030201 + 0x00000005, shown as "04030206".
std::string ComputeHash_Sum_32_bits_little_0_padding(IDataProvider* data, uint64_t start, uint64_t size,
                                                     char* errorText, int errorTextSize)
{
    return ComputeRow<BasicSum32Little>(data, start, size, errorText, errorTextSize);
}

// Bytes 01 02 03 04 05 give 0x01020304 + 0x05000000, shown as "06020304".
std::string ComputeHash_Sum_32_bits_big_0_padding(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                                  int errorTextSize)
{
    return ComputeRow<BasicSum32Big>(data, start, size, errorText, errorTextSize);
}

// The single byte 01 is padded to the word 1, shown as "0000000000000001".
std::string ComputeHash_Sum_64_bits_little_0_padding(IDataProvider* data, uint64_t start, uint64_t size,
                                                     char* errorText, int errorTextSize)
{
    return ComputeRow<BasicSum64Little>(data, start, size, errorText, errorTextSize);
}

// The single byte 01 becomes the word's top byte, shown as "0100000000000000".
std::string ComputeHash_Sum_64_bits_big_0_padding(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                                  int errorTextSize)
{
    return ComputeRow<BasicSum64Big>(data, start, size, errorText, errorTextSize);
}
