// SPDX-License-Identifier: GPL-3.0-or-later
// The hash column of the algorithm table: one function per digest, checksum and sum row.
#pragma once

#include <cstdint>
#include <string>

// Declares the functions that fill the hashFn column of the algorithm table for the digest,
// Adler-32 and sum rows; the Ed2k row's function is declared with the eD2k code instead. They
// share the signature of HashEntryFn, so the table can store their addresses and a caller can find
// a row by id or name and call through the pointer without knowing the algorithm. Control goes
// from the row to one function, which takes the provider and the window and hands back hex text.
// An empty string means failure, so callers must test for it before showing or comparing a digest.
class IDataProvider;
namespace CryptoPP {
// Named only by reference here, so the incomplete type is enough and includers of this header do
// not pull in Crypto++. Code that creates a hash object to pass in needs the library's own header.
class HashTransformation;
}

/**
 * The upper-case hex digest of the window [start, start + size) of data under hash, streamed through the
 * provider's Crypto++ source. hash must be freshly initialised and is left restarted. On a library exception
 * (a window that cannot be read included) the result is empty and errorText (cleared on entry, may be null)
 * holds the exception's text, cut to errorTextSize. Other exceptions pass. One thread per provider.
 */
std::string HashDataProviderRange(IDataProvider* data, uint64_t start, uint64_t size,
                                  CryptoPP::HashTransformation& hash, char* errorText, int errorTextSize);

// Row functions (HashEntryFn): the digest of the window as upper-case hex, or empty with errorText set.
// Each builds its own algorithm object, so calls on different providers may run side by side.
std::string ComputeHash_MD2(IDataProvider* data, uint64_t start, uint64_t size, char* errorText, int errorTextSize);
// For windows of up to 9,728,000 bytes the Ed2k row gives this same value, because a single
// chunk's digest is returned as it is. From 9,728,001 bytes on the two rows differ.
std::string ComputeHash_MD4(IDataProvider* data, uint64_t start, uint64_t size, char* errorText, int errorTextSize);
std::string ComputeHash_MD5(IDataProvider* data, uint64_t start, uint64_t size, char* errorText, int errorTextSize);
// A 160-bit digest: 20 bytes, so 40 hex digits.
std::string ComputeHash_SHA1(IDataProvider* data, uint64_t start, uint64_t size, char* errorText, int errorTextSize);
// SHA-224 is SHA-256 with other starting values and a shortened result, so its 56 digits are not a
// prefix of the SHA-256 row's 64.
std::string ComputeHash_SHA224(IDataProvider* data, uint64_t start, uint64_t size, char* errorText, int errorTextSize);
std::string ComputeHash_SHA256(IDataProvider* data, uint64_t start, uint64_t size, char* errorText, int errorTextSize);
std::string ComputeHash_SHA384(IDataProvider* data, uint64_t start, uint64_t size, char* errorText, int errorTextSize);
std::string ComputeHash_SHA512(IDataProvider* data, uint64_t start, uint64_t size, char* errorText, int errorTextSize);
// The table gives the four SHA-3 rows no keyed function: hmacFn is null and hmacSupported is 0, so
// a caller must check before offering a key.
std::string ComputeHash_SHA3_224(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                 int errorTextSize);
std::string ComputeHash_SHA3_256(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                 int errorTextSize);
std::string ComputeHash_SHA3_384(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                 int errorTextSize);
std::string ComputeHash_SHA3_512(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                 int errorTextSize);
// The table pairs this with ComputeHmac_Tiger, so the row can be used with or without a key.
std::string ComputeHash_Tiger(IDataProvider* data, uint64_t start, uint64_t size, char* errorText, int errorTextSize);
std::string ComputeHash_Whirlpool(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                  int errorTextSize);
// Keccak and SHA-3 share the permutation but pad the message differently. Keccak_224 and SHA3_224
// therefore give different digests of equal length for the same window, and one row cannot stand
// in for the other.
std::string ComputeHash_Keccak_224(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                   int errorTextSize);
std::string ComputeHash_Keccak_256(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                   int errorTextSize);
std::string ComputeHash_Keccak_384(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                   int errorTextSize);
std::string ComputeHash_Keccak_512(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                   int errorTextSize);
// RIPEMD-128 gives 32 hex digits, the same length as MD4 and MD5, so the length of a digest does
// not identify its row.
std::string ComputeHash_RIPEMD128(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                  int errorTextSize);
std::string ComputeHash_RIPEMD160(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                  int errorTextSize);
std::string ComputeHash_RIPEMD256(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                  int errorTextSize);
std::string ComputeHash_RIPEMD320(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                  int errorTextSize);
// BLAKE2s works on 32-bit words and BLAKE2b on 64-bit words. They are separate algorithms, and a
// digest from one cannot be checked with the other.
std::string ComputeHash_BLAKE2s(IDataProvider* data, uint64_t start, uint64_t size, char* errorText, int errorTextSize);
std::string ComputeHash_BLAKE2b(IDataProvider* data, uint64_t start, uint64_t size, char* errorText, int errorTextSize);
// The two Panama rows differ in byte order and have separate ids, 25 and 26. Their keyed column
// holds ComputeMac_ functions, not ComputeHmac_ ones.
std::string ComputeHash_PanamaLittleEndian(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                           int errorTextSize);
std::string ComputeHash_PanamaBigEndian(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                        int errorTextSize);
std::string ComputeHash_SM3(IDataProvider* data, uint64_t start, uint64_t size, char* errorText, int errorTextSize);
// SipHash is by design a keyed function, yet this entry has no key parameter. A caller with a key
// must go through the row's hmacFn, ComputeMac_SipHash_2_4_64.
std::string ComputeHash_SipHash_2_4_64(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                       int errorTextSize);
std::string ComputeHash_SipHash_2_4_128(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                        int errorTextSize);
std::string ComputeHash_SipHash_4_8_64(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                       int errorTextSize);
std::string ComputeHash_SipHash_4_8_128(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                        int errorTextSize);
// SHAKE is an extendable-output function, so the 128 names a security level and not the digest
// length.
std::string ComputeHash_SHAKE_128(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                  int errorTextSize);
std::string ComputeHash_SHAKE_256(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                  int errorTextSize);
std::string ComputeHash_LSH_256_224(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                    int errorTextSize);
std::string ComputeHash_LSH_256_256(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                    int errorTextSize);
// Gives as many digits as LSH_256_256 but comes from the 64-bit-word variant of LSH, so the values
// differ.
std::string ComputeHash_LSH_512_256(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                    int errorTextSize);
std::string ComputeHash_LSH_512_384(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                    int errorTextSize);
std::string ComputeHash_LSH_512_512(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                    int errorTextSize);
// The only row of kind HashKind_Checksum. It is called through hashFn just like the digests.
std::string ComputeHash_Adler32(IDataProvider* data, uint64_t start, uint64_t size, char* errorText, int errorTextSize);
// The sum rows carry crcIndex 0, which is also the index of "CRC-3 GSM". Tell CRC rows by their
// kind and not by crcIndex >= 0.
std::string ComputeHash_Sum_8_bits(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                   int errorTextSize);
std::string ComputeHash_Sum_16_bits_little_0_padding(IDataProvider* data, uint64_t start, uint64_t size,
                                                     char* errorText, int errorTextSize);
std::string ComputeHash_Sum_16_bits_big_0_padding(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                                  int errorTextSize);
std::string ComputeHash_Sum_32_bits_little_0_padding(IDataProvider* data, uint64_t start, uint64_t size,
                                                     char* errorText, int errorTextSize);
std::string ComputeHash_Sum_32_bits_big_0_padding(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                                  int errorTextSize);
std::string ComputeHash_Sum_64_bits_little_0_padding(IDataProvider* data, uint64_t start, uint64_t size,
                                                     char* errorText, int errorTextSize);
std::string ComputeHash_Sum_64_bits_big_0_padding(IDataProvider* data, uint64_t start, uint64_t size, char* errorText,
                                                  int errorTextSize);
