// SPDX-License-Identifier: GPL-3.0-or-later
// One contract for every reader of a provider window, in the data layer and in the engines: a window the
// provider cannot deliver in full is a failure, the first byte included, never a quiet result of fewer bytes;
// and no entry function lets an exception out, a failed allocation included.
#include "cipher/CipherFunctions.h"
#include "data/ProviderWindowReader.h"
#include "hashing/Base64Operations.h"
#include "hashing/DigestOperations.h"
#include "hashing/Ed2kHash.h"
#include "hashing/KeyedDigestOperations.h"
#include "hashing/backends/XxhashBackend.h"
#include "publickey/RsaOperations.h"

#include "data/IDataProviderSource.h"
#include "tests/data/DataTestSupport.h"
#include "tests/publickey/PkTestSupport.h"

#include <cryptopp/filters.h>

#include <gtest/gtest.h>

#include <functional>
#include <new>

namespace tessarin::test {
namespace {

// A reader's verdict over a window: whether it succeeded, and what it made of the bytes when it did.
struct Verdict
{
    bool ok;
    std::string result;
};

using Reader = std::function<Verdict(IDataProvider* provider, uint64_t size)>;

const uint8_t kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

struct ReaderCase
{
    const char* name;
    Reader read;
};

void PrintTo(const ReaderCase& c, std::ostream* os)
{
    *os << c.name;
}

// Entry functions with an error text: a failure is an empty result and a text.
template <class Run>
Verdict FromEntry(Run run)
{
    ErrorText error;
    std::string result = run(static_cast<char*>(error), static_cast<int>(sizeof error.text));
    const bool ok = error.Str().empty();
    EXPECT_TRUE(ok || result.empty()) << "a failure returns no result";
    return {ok, result};
}

std::string Output(int code, OutputBuffer& out)
{
    return code ? out.Bytes() : std::string();
}

const ReaderCase kReaders[] = {
    {"Store",
     [](IDataProvider* p, uint64_t n) {
         std::string bytes;
         try {
             IDataProviderSource source(p, 0, n, true, new CryptoPP::StringSink(bytes));
         } catch (const CryptoPP::Exception&) {
             return Verdict{false, ""};
         }
         return Verdict{true, bytes};
     }},
    {"ForEachWindowBlock",
     [](IDataProvider* p, uint64_t n) {
         std::string bytes;
         const bool ok = ForEachWindowBlock(
             p, 0, n, [&](const uint8_t* d, size_t length) { bytes.append(reinterpret_cast<const char*>(d), length); },
             4096);
         return Verdict{ok, ok ? bytes : std::string()};
     }},
    {"ToHexAnsi",
     [](IDataProvider* p, uint64_t n) {
         OutputBuffer out;
         return Verdict{p->ToHexAnsi(0, n, out.Get(), 0, nullptr) == 1, out.Bytes()};
     }},
    {"FromHexAnsi",
     [](IDataProvider* p, uint64_t n) {
         OutputBuffer out;
         uint64_t written = 0;
         const int ok = out.Get()->FromHexAnsi(0, p, 0, n, &written);
         return Verdict{ok == 1, out.Bytes()};
     }},
    {"Sha256", [](IDataProvider* p,
                  uint64_t n) { return FromEntry([&](char* e, int s) { return ComputeHash_SHA256(p, 0, n, e, s); }); }},
    {"HmacSha256",
     [](IDataProvider* p, uint64_t n) {
         return FromEntry([&](char* e, int s) { return ComputeHmac_SHA256(p, 0, n, kKey, sizeof kKey, e, s); });
     }},
    {"Ed2k", [](IDataProvider* p,
                uint64_t n) { return FromEntry([&](char* e, int s) { return ComputeHash_Ed2k(p, 0, n, e, s); }); }},
    {"xxHash64",
     [](IDataProvider* p, uint64_t n) {
         const auto value = ComputeHash_xxHash64(p, 0, n);
         return Verdict{value.has_value(), value ? std::to_string(*value) : std::string()};
     }},
    {"Base64",
     [](IDataProvider* p, uint64_t n) {
         return FromEntry([&](char* e, int s) {
             OutputBuffer out;
             return Output(EncodeBase64(p, 0, n, out.Get(), 0, e, s), out);
         });
     }},
    {"AesCtr",
     [](IDataProvider* p, uint64_t n) {
         return FromEntry([&](char* e, int s) {
             OutputBuffer out;
             const int code =
                 ProcessCipher_AES(p, 0, n, out.Get(), kKey, sizeof kKey, kKey, sizeof kKey, nullptr, 0, 0,
                                   CipherModeId::CTR, CipherPadding::None, CipherDirection::Encrypt, nullptr, e, s);
             return Output(code, out);
         });
     }},
    {"SignRsa",
     [](IDataProvider* p, uint64_t n) {
         return FromEntry([&](char* e, int s) {
             InputBuffer key(PkFixture("rsa_priv.pk8.der"));
             OutputBuffer out;
             return Output(SignRsa(key.Get(), 0, p, 0, n, out.Get(), 0, e, s), out);
         });
     }},
};

// The window is the whole pattern (hex digits, so FromHexAnsi has pairs to parse) unless a case says more.
constexpr size_t kBytes = 300000;

std::string HexPattern()
{
    std::string text = Pattern(kBytes);
    for (auto& c : text)
        c = "0123456789abcdef"[static_cast<unsigned char>(c) % 16];
    return text;
}

struct FaultCase
{
    const char* name;
    ReadFault fault;
    uint64_t limit;
    uint64_t extra; // bytes the window asks for beyond the data
};

const FaultCase kFaults[] = {
    {"FailsAtTheFirstByte", ReadFault::Failure, 0, 0},
    {"NothingAtTheFirstByte", ReadFault::EmptySuccess, 0, 0},
    {"FailsPartWay", ReadFault::Failure, kBytes / 2 + 1, 0},
    {"NothingPartWay", ReadFault::EmptySuccess, kBytes / 2 + 1, 0},
    {"FailsAtTheLastByte", ReadFault::Failure, kBytes - 1, 0},
    {"WindowPastTheEnd", ReadFault::None, UINT64_MAX, 10},
};

class WindowReaderContract : public ::testing::TestWithParam<std::tuple<ReaderCase, FaultCase>>
{};

TEST_P(WindowReaderContract, AWindowThatCannotBeDeliveredIsAFailure)
{
    const auto& [reader, fault] = GetParam();
    const std::string bytes = HexPattern();
    ScriptedProvider whole(bytes);
    whole.Open();
    ASSERT_TRUE(reader.read(&whole, bytes.size()).ok);

    ScriptedProvider faulty(bytes, fault.fault, fault.limit);
    faulty.Open();
    const Verdict verdict = reader.read(&faulty, bytes.size() + fault.extra);
    EXPECT_FALSE(verdict.ok) << "a result of part of the window passed for the whole";
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowReaderContract,
                         ::testing::Combine(::testing::ValuesIn(kReaders), ::testing::ValuesIn(kFaults)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

// A provider whose reads fail to allocate.
class OutOfMemoryProvider : public ScriptedProvider
{
public:
    using ScriptedProvider::ScriptedProvider;
    int Read(std::uint64_t, std::uint64_t, void*, std::uint64_t*) override { throw std::bad_alloc(); }
};

class EntryGuard : public ::testing::TestWithParam<ReaderCase>
{};

TEST_P(EntryGuard, AFailedAllocationIsAFailureNotAnEscape)
{
    const ReaderCase& reader = GetParam();
    OutOfMemoryProvider provider(HexPattern());
    provider.Open();
    Verdict verdict{true, ""};
    EXPECT_NO_THROW(verdict = reader.read(&provider, kBytes));
    EXPECT_FALSE(verdict.ok);
}

// The entry functions only: the store and the provider's own methods leave exceptions to their callers.
INSTANTIATE_TEST_SUITE_P(Entries, EntryGuard, ::testing::ValuesIn(std::begin(kReaders) + 4, std::end(kReaders)),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EntryGuard, TheTextOfAFailedAllocation)
{
    OutOfMemoryProvider provider(HexPattern());
    provider.Open();
    ErrorText error;
    EXPECT_EQ(ComputeHash_SHA256(&provider, 0, 10, error, sizeof error.text), "");
    EXPECT_EQ(error.Str(), "Not enough memory for the operation");
}

} // namespace
} // namespace tessarin::test
