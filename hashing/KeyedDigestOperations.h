// SPDX-License-Identifier: GPL-3.0-or-later
// The keyed column of the algorithm table: HMAC over the row's hash, or the algorithm's own MAC.
#pragma once

#include <cstdint>
#include <string>

// Declares one function per keyed algorithm, all with the same signature, so that a table can hold
// them as plain pointers and a caller can choose one at run time. A caller passes the provider,
// the window, the raw key and an error buffer, and tests the returned string: the shortest tag
// here is 8 bytes, or 16 hex digits, so empty can only mean failure. The provider type is just
// forward-declared because it is passed by pointer. Algorithms differ in the key lengths they
// accept and in the length of their result.
class IDataProvider;

// Row functions (KeyedHashEntryFn): the keyed digest of the window [start, start + size) of data under
// keyLength raw bytes of key, as upper-case hex; or empty, with the library's text in errorText (cleared on
// entry, may be null), e.g. for a SipHash key that is not 16 bytes long. Each call builds its own keyed
// object, which wipes its key material when destroyed.
std::string ComputeHmac_MD2(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key, uint32_t keyLength,
                            char* errorText, int errorTextSize);
// An HMAC is as long as its hash's digest: 16 bytes here, so 32 hex digits.
std::string ComputeHmac_MD4(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key, uint32_t keyLength,
                            char* errorText, int errorTextSize);
std::string ComputeHmac_MD5(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key, uint32_t keyLength,
                            char* errorText, int errorTextSize);
// 20 bytes, 40 hex digits. The key may have any length, zero included, as for the other HMAC rows.
std::string ComputeHmac_SHA1(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key, uint32_t keyLength,
                             char* errorText, int errorTextSize);
// 28 bytes, 56 hex digits.
std::string ComputeHmac_SHA224(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                               uint32_t keyLength, char* errorText, int errorTextSize);
std::string ComputeHmac_SHA256(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                               uint32_t keyLength, char* errorText, int errorTextSize);
// 48 bytes, 96 hex digits.
std::string ComputeHmac_SHA384(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                               uint32_t keyLength, char* errorText, int errorTextSize);
// 64 bytes, 128 hex digits, the longest result in this set, shared with Whirlpool, SHAKE-256 and
// LSH-512-512.
std::string ComputeHmac_SHA512(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                               uint32_t keyLength, char* errorText, int errorTextSize);
// 24 bytes, 48 hex digits.
std::string ComputeHmac_Tiger(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                              uint32_t keyLength, char* errorText, int errorTextSize);
std::string ComputeHmac_Whirlpool(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                                  uint32_t keyLength, char* errorText, int errorTextSize);
// 16 bytes, as long as the MD4 and MD5 rows, so length alone does not identify the algorithm.
std::string ComputeHmac_RIPEMD128(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                                  uint32_t keyLength, char* errorText, int errorTextSize);
std::string ComputeHmac_RIPEMD160(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                                  uint32_t keyLength, char* errorText, int errorTextSize);
std::string ComputeHmac_RIPEMD256(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                                  uint32_t keyLength, char* errorText, int errorTextSize);
// 40 bytes, 80 hex digits.
std::string ComputeHmac_RIPEMD320(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                                  uint32_t keyLength, char* errorText, int errorTextSize);
// Takes a key of any length and gives 32 bytes, 64 hex digits.
std::string ComputeMac_PanamaLittleEndian(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                                          uint32_t keyLength, char* errorText, int errorTextSize);
// The same key and window give a different tag than the little-endian row, so both sides of a
// comparison must use one byte order.
std::string ComputeMac_PanamaBigEndian(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                                       uint32_t keyLength, char* errorText, int errorTextSize);
// The key must be exactly 16 bytes; 15 or 17 give the empty string and an error text. Success is
// 16 hex digits.
std::string ComputeMac_SipHash_2_4_64(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                                      uint32_t keyLength, char* errorText, int errorTextSize);
// Same 16-byte key rule, with 32 hex digits.
std::string ComputeMac_SipHash_2_4_128(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                                       uint32_t keyLength, char* errorText, int errorTextSize);
// Not interchangeable with the 2-4 row, though key and result lengths agree.
std::string ComputeMac_SipHash_4_8_64(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                                      uint32_t keyLength, char* errorText, int errorTextSize);
std::string ComputeMac_SipHash_4_8_128(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                                       uint32_t keyLength, char* errorText, int errorTextSize);
// 32 bytes, 64 hex digits: twice what the 128 in the name suggests, as that number is the strength
// and not the output length.
std::string ComputeHmac_SHAKE_128(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                                  uint32_t keyLength, char* errorText, int errorTextSize);
// 64 bytes, 128 hex digits.
std::string ComputeHmac_SHAKE_256(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                                  uint32_t keyLength, char* errorText, int errorTextSize);
// In the LSH names the first number is the family and the second the output in bits: 224 bits are
// 56 hex digits.
std::string ComputeHmac_LSH_256_224(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                                    uint32_t keyLength, char* errorText, int errorTextSize);
std::string ComputeHmac_LSH_256_256(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                                    uint32_t keyLength, char* errorText, int errorTextSize);
// As long as the LSH-256-256 result, 64 hex digits, but from the other family and so a different
// value.
std::string ComputeHmac_LSH_512_256(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                                    uint32_t keyLength, char* errorText, int errorTextSize);
std::string ComputeHmac_LSH_512_384(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                                    uint32_t keyLength, char* errorText, int errorTextSize);
std::string ComputeHmac_LSH_512_512(IDataProvider* data, uint64_t start, uint64_t size, const uint8_t* key,
                                    uint32_t keyLength, char* errorText, int errorTextSize);
