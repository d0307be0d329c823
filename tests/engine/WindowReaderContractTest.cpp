// SPDX-License-Identifier: GPL-3.0-or-later
// One contract for every reader of a provider window, in the data layer and in the engines: a window the
// provider cannot deliver in full is a failure, the first byte included, never a quiet result of fewer bytes;
// no entry function lets an exception out, a failed allocation included; and blocks are read into and written
// from on a page boundary.
#include "cipher/CipherFunctions.h"
#include "data/CExpandableBufferDataProvider.h"
#include "data/ProviderWindowReader.h"
#include "hashing/Base64Operations.h"
#include "hashing/BinXmlNamesHash.h"
#include "hashing/CrcEngine.h"
#include "hashing/DigestOperations.h"
#include "hashing/Ed2kHash.h"
#include "hashing/KeyedDigestOperations.h"
#include "hashing/backends/RhashBackend.h"
#include "hashing/backends/XxhashBackend.h"
#include "platform/sys/Event.h"
#include "publickey/RsaOperations.h"

#include "data/IDataProviderSource.h"
#include "tests/data/DataTestSupport.h"
#include "tests/publickey/PkTestSupport.h"

#include <cryptopp/filters.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <functional>
#include <new>
#include <optional>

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
    // What the window holds, made from the plain bytes (null: the plain bytes): a decryption reads sealed bytes.
    std::string (*seal)(const std::string& plain) = nullptr;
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

// AES in an authenticated mode, 16-byte tags, both ways through the entry.
int RunAead(IDataProvider* p, uint64_t n, IDataProvider* out, CipherModeId mode, CipherDirection direction,
            int32_t* authOK, char* e, int s)
{
    const size_t nonceLength = mode == CipherModeId::CCM ? 8 : 12;
    return ProcessCipher_AES(p, 0, n, out, kKey, sizeof kKey, kKey, nonceLength, kKey, 3, 16, mode, CipherPadding::None,
                             direction, authOK, e, s);
}

template <CipherModeId Mode>
std::string Seal(const std::string& plain)
{
    InputBuffer in(plain);
    CExpandableBufferDataProvider out;
    out.Reset(plain.size() + 16);
    out.SetWritable(1);
    out.Open();
    char error[256];
    EXPECT_EQ(RunAead(in.Get(), plain.size(), &out, Mode, CipherDirection::Encrypt, nullptr, error, sizeof error), 1)
        << error;
    return std::string(reinterpret_cast<const char*>(out.GetBuffer()), static_cast<size_t>(out.GetSize()));
}

template <CipherModeId Mode>
Verdict Open(IDataProvider* p, uint64_t n)
{
    return FromEntry([&](char* e, int s) {
        OutputBuffer out;
        int32_t authOK = 0;
        const int code = RunAead(p, n, out.Get(), Mode, CipherDirection::Decrypt, &authOK, e, s);
        EXPECT_EQ(code, authOK);
        return Output(code, out);
    });
}

template <class Value>
Verdict FromValue(const std::optional<Value>& value)
{
    return {value.has_value(), value ? std::to_string(*value) : std::string()};
}

const ReaderCase kMoreReaders[] = {
    {"Crc32",
     [](IDataProvider* p, uint64_t n) {
         CCrcEngine crc;
         EXPECT_TRUE(crc.InitFromCatalogue(93));
         return FromValue(crc.ComputeDataProvider(p, 0, n));
     }},
    {"BinXmlNames", [](IDataProvider* p, uint64_t n) { return FromValue(ComputeHash_MS_BinXml_Names_Hash(p, 0, n)); }},
    {"xxHash3_64", [](IDataProvider* p, uint64_t n) { return FromValue(ComputeHash_xxHash3_64(p, 0, n)); }},
    {"RhashHas160",
     [](IDataProvider* p, uint64_t n) {
         const std::string digest = ComputeHash_HAS_160(p, 0, n);
         return Verdict{!digest.empty(), digest};
     }},
    {"AesGcmOpen", Open<CipherModeId::GCM>, Seal<CipherModeId::GCM>},
    {"AesEaxOpen", Open<CipherModeId::EAX>, Seal<CipherModeId::EAX>},
    {"AesCcmOpen", Open<CipherModeId::CCM>, Seal<CipherModeId::CCM>},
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

void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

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
    const std::string bytes = reader.seal ? reader.seal(HexPattern()) : HexPattern();
    ScriptedProvider whole(bytes);
    whole.Open();
    ASSERT_TRUE(reader.read(&whole, bytes.size()).ok);

    ScriptedProvider faulty(bytes, fault.fault, fault.limit);
    faulty.Open();
    const Verdict verdict = reader.read(&faulty, bytes.size() + fault.extra);
    EXPECT_FALSE(verdict.ok) << "a result of part of the window passed for the whole";
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<ReaderCase, FaultCase>>& info)
{
    return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowReaderContract,
                         ::testing::Combine(::testing::ValuesIn(kReaders), ::testing::ValuesIn(kFaults)), CaseName);
INSTANTIATE_TEST_SUITE_P(MoreCases, WindowReaderContract,
                         ::testing::Combine(::testing::ValuesIn(kMoreReaders), ::testing::ValuesIn(kFaults)), CaseName);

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
    OutOfMemoryProvider provider(reader.seal ? reader.seal(HexPattern()) : HexPattern());
    provider.Open();
    Verdict verdict{true, ""};
    EXPECT_NO_THROW(verdict = reader.read(&provider, kBytes));
    EXPECT_FALSE(verdict.ok);
}

// The entry functions only: the store and the provider's own methods leave exceptions to their callers.
INSTANTIATE_TEST_SUITE_P(Entries, EntryGuard, ::testing::ValuesIn(std::begin(kReaders) + 4, std::end(kReaders)),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(MoreEntries, EntryGuard, ::testing::ValuesIn(kMoreReaders),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EntryGuard, TheTextOfAFailedAllocation)
{
    OutOfMemoryProvider provider(HexPattern());
    provider.Open();
    ErrorText error;
    EXPECT_EQ(ComputeHash_SHA256(&provider, 0, 10, error, sizeof error.text), "");
    EXPECT_EQ(error.Str(), "Not enough memory for the operation");
}

// A run's cancel event, attached to the input, set by the input itself at its second read (mid-way through a
// window of several reads): every reader must fail within a read or two.
class CancelingProvider : public ScriptedProvider
{
public:
    explicit CancelingProvider(std::string bytes) : ScriptedProvider(std::move(bytes)) { SetCancelEvent(&cancel); }

    int Read(std::uint64_t offset, std::uint64_t count, void* destination, std::uint64_t* read) override
    {
        if (++m_reads == 2)
            cancel.Set();
        if (cancel.IsSet())
            ++readsAfterCancel;
        return ScriptedProvider::Read(offset, count, destination, read);
    }

    tessarin::sys::Event cancel;
    int readsAfterCancel = 0;

private:
    int m_reads = 0;
};

class CanceledRead : public ::testing::TestWithParam<ReaderCase>
{};

TEST_P(CanceledRead, TheReaderStopsAtTheCancelWithNoResult)
{
    const ReaderCase& reader = GetParam();
    // Several of the largest reads any reader makes (a cipher's 1 MiB chunk).
    std::string plain = HexPattern();
    while (plain.size() < (std::size_t{5} << 20))
        plain += plain;
    CancelingProvider provider(reader.seal ? reader.seal(plain) : plain);
    provider.Open();
    const Verdict verdict = reader.read(&provider, provider.GetSize());
    ASSERT_TRUE(provider.cancel.IsSet()) << "the window was read in one piece";
    EXPECT_FALSE(verdict.ok); // an entry function's failure also leaves no result (FromEntry checks)
    EXPECT_TRUE(provider.IsCanceled());
    EXPECT_LE(provider.readsAfterCancel, 2) << "the reader went on after the cancel";
}

INSTANTIATE_TEST_SUITE_P(Cases, CanceledRead, ::testing::ValuesIn(kReaders),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(MoreCases, CanceledRead, ::testing::ValuesIn(kMoreReaders),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Where the blocks lie ---------------------------------------------------------------------------------------
// The kernel copies between the page cache and a block several times slower, on some processors, when the block
// starts a few bytes past a page boundary, so every block that a file is read into or written from starts on one.

bool OnAPage(const void* address)
{
    return reinterpret_cast<std::uintptr_t>(address) % static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE)) == 0;
}

// Notes where each read puts its bytes.
class ReadPlacementProvider : public ScriptedProvider
{
public:
    using ScriptedProvider::ScriptedProvider;

    int Read(std::uint64_t offset, std::uint64_t count, void* destination, std::uint64_t* read) override
    {
        ++readCount;
        offPage += OnAPage(destination) ? 0 : 1;
        return ScriptedProvider::Read(offset, count, destination, read);
    }

    int readCount = 0;
    int offPage = 0;
};

class BlockPlacement : public ::testing::TestWithParam<ReaderCase>
{};

TEST_P(BlockPlacement, EveryReadLandsOnAPage)
{
    const ReaderCase& reader = GetParam();
    // A window smaller than any block, and one of several blocks (a cipher's pooled chunk among them).
    for (const size_t size : {size_t{100}, kBytes}) {
        const std::string plain = HexPattern().substr(0, size);
        ReadPlacementProvider provider(reader.seal ? reader.seal(plain) : plain);
        provider.Open();
        ASSERT_TRUE(reader.read(&provider, provider.GetSize()).ok) << size;
        ASSERT_GT(provider.readCount, 0);
        EXPECT_EQ(provider.offPage, 0) << "of " << provider.readCount << " reads of a window of " << size;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockPlacement, ::testing::ValuesIn(kReaders),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(MoreCases, BlockPlacement, ::testing::ValuesIn(kMoreReaders),
                         [](const auto& info) { return std::string(info.param.name); });

// Notes where each write of a page or more comes from; smaller pieces (a tag, a signature) cost no copy to speak of.
class WritePlacementOutput : public CExpandableBufferDataProvider
{
public:
    WritePlacementOutput()
    {
        Reset(4096);
        SetWritable(1);
        Open();
    }

    int Write(std::uint64_t offset, std::uint64_t count, const void* data, std::uint64_t* written) override
    {
        if (count >= static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE))) {
            ++blockWrites;
            offPage += OnAPage(data) ? 0 : 1;
        }
        return CExpandableBufferDataProvider::Write(offset, count, data, written);
    }

    int blockWrites = 0;
    int offPage = 0;
};

struct WriterCase
{
    const char* name;
    bool (*write)(IDataProvider* input, IDataProvider* output);
    std::string (*seal)(const std::string& plain) = nullptr; // as ReaderCase
};

void PrintTo(const WriterCase& c, std::ostream* os)
{
    *os << c.name;
}

const WriterCase kWriters[] = {
    {"AesCtr",
     [](IDataProvider* in, IDataProvider* out) {
         char e[1024];
         return ProcessCipher_AES(in, 0, in->GetSize(), out, kKey, sizeof kKey, kKey, sizeof kKey, nullptr, 0, 0,
                                  CipherModeId::CTR, CipherPadding::None, CipherDirection::Encrypt, nullptr, e,
                                  sizeof e) == 1;
     }},
    {"AesGcmOpen",
     [](IDataProvider* in, IDataProvider* out) {
         int32_t authOK = 0;
         char e[1024];
         return RunAead(in, in->GetSize(), out, CipherModeId::GCM, CipherDirection::Decrypt, &authOK, e, sizeof e) == 1;
     },
     Seal<CipherModeId::GCM>},
    {"Base64Encode",
     [](IDataProvider* in, IDataProvider* out) {
         char e[1024];
         return EncodeBase64(in, 0, in->GetSize(), out, 0, e, sizeof e) == 1;
     }},
    {"Base64Decode", // hex digits are Base64 digits too
     [](IDataProvider* in, IDataProvider* out) {
         char e[1024];
         return DecodeBase64(in, 0, in->GetSize(), out, 0, e, sizeof e) == 1;
     }},
    {"ToHexAnsi",
     [](IDataProvider* in, IDataProvider* out) { return in->ToHexAnsi(0, in->GetSize(), out, 0, nullptr) == 1; }},
};

class WritePlacement : public ::testing::TestWithParam<WriterCase>
{};

TEST_P(WritePlacement, EveryBlockWrittenStartsOnAPage)
{
    const WriterCase& writer = GetParam();
    ScriptedProvider input(writer.seal ? writer.seal(HexPattern()) : HexPattern());
    input.Open();
    WritePlacementOutput output;
    ASSERT_TRUE(writer.write(&input, &output));
    ASSERT_GT(output.blockWrites, 0);
    EXPECT_EQ(output.offPage, 0) << "of " << output.blockWrites << " writes";
}

INSTANTIATE_TEST_SUITE_P(Cases, WritePlacement, ::testing::ValuesIn(kWriters),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tessarin::test
