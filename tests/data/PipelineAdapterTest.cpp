// SPDX-License-Identifier: GPL-3.0-or-later
// The Crypto++ store, source and sink over providers, driven through real pipelines.
#include "data/CBufferDataProvider.h"
#include "data/CExpandableBufferDataProvider.h"
#include "data/CFileDataProvider.h"
#include "data/IDataProviderSink.h"
#include "data/IDataProviderSource.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/TempDir.h"

#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <cryptopp/sha.h>

#include <gtest/gtest.h>

#include <string>

using tessarin::test::COpenedBuffer;
using tessarin::test::Pattern;
using tessarin::test::ReadFault;
using tessarin::test::ScriptedProvider;
using tessarin::test::ShrinkFile;
using tessarin::test::TempDir;

namespace {

// Runs source → HashFilter(SHA-256) → HexEncoder → string, as the hash rows do; returns the digest or the
// error text prefixed with "!".
std::string Sha256Of(IDataProvider* provider, std::uint64_t start, std::uint64_t size)
{
    std::string digest;
    try {
        CryptoPP::SHA256 hash;
        // The true argument pumps the whole window inside the constructor, so any read error is
        // thrown here and caught below. The source owns the filter chain, but the chain only
        // refers to hash and digest, so both have to be declared before it and outlive it.
        IDataProviderSource source(
            provider, start, size, true,
            new CryptoPP::HashFilter(hash, new CryptoPP::HexEncoder(new CryptoPP::StringSink(digest))));
    } catch (const CryptoPP::Exception& e) {
        // The exclamation mark cannot occur in hex output, so one string comparison tells an error
        // from a digest. Whatever digest holds at that point is dropped.
        return std::string("!") + e.what();
    }
    return digest;
}

// A store over a window, used on its own (a source's retrieval calls reach its attachment, not the store).
void InitStore(IDataProviderStore& store, IDataProvider* provider, std::uint64_t start, std::uint64_t size)
{
    // Crypto++ looks named values up by string and checks their exact type, so the casts to lword
    // and the IDataProvider pointer type of the parameter matter as much as the names.
    store.IsolatedInitialize(CryptoPP::MakeParameters("IDataProvider", provider)(
        "Start", static_cast<CryptoPP::lword>(start))("Size", static_cast<CryptoPP::lword>(size)));
}

// Carries the prefix that Sha256Of adds, so it compares directly with its result; a test that
// catches the exception itself skips the first character.
const char kReadError[] = "!IDataProviderStore: error reading from DataProvider";
// An empty window still yields a digest, because the message end reaches the hash filter even when
// no byte does. Upper case, as HexEncoder writes by default.
const char kEmptySha256[] = "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855";

// Digests from python3 hashlib.sha256 over the same Pattern bytes.
struct WindowCase
{
    const char* name;
    std::size_t fileSize;
    std::uint64_t start;
    std::uint64_t size;
    // Both expectations may also hold an error text such as kReadError, since Sha256Of returns
    // either through the same string.
    const char* fileDigest;   // through a file provider
    const char* bufferDigest; // through a buffer provider
};

// GoogleTest finds this overload by argument type and prints the case's name in messages instead
// of dumping the bytes of the struct.
void PrintTo(const WindowCase& c, std::ostream* os)
{
    *os << c.name;
}

// Sizes are lengths, not end offsets: Tail10 covers bytes 90 to 99, while PastTheEnd asks for 90
// to 109 of 100, so ten bytes exist and ten do not. UnalignedMiddle covers 4095 to 304094.
const WindowCase kWindows[] = {
    {"Whole100", 100, 0, 100, "2D7D7E6608F22256FF70CF40CCC65CD356B383C909E5161880354EDC6C6D958E",
     "2D7D7E6608F22256FF70CF40CCC65CD356B383C909E5161880354EDC6C6D958E"},
    {"Head50", 100, 0, 50, "C27C8D448A34E0F24D7D71CC99E995580AF3844023C5A322C63862C6D0C9C004",
     "C27C8D448A34E0F24D7D71CC99E995580AF3844023C5A322C63862C6D0C9C004"},
    {"Tail10", 100, 90, 10, "DD6FEB45E08D640DFB1ABC18C545BFAC7F43467D50376D8B2E75B9C4BEF6F8C3",
     "DD6FEB45E08D640DFB1ABC18C545BFAC7F43467D50376D8B2E75B9C4BEF6F8C3"},
    {"EmptyWindowInside", 100, 10, 0, kEmptySha256, kEmptySha256},
    {"EmptyWindowAtEnd", 100, 100, 0, kEmptySha256, kEmptySha256},
    // A window that runs past the data is refused for both kinds, after the bytes that exist.
    {"PastTheEnd", 100, 90, 20, kReadError, kReadError},
    {"StartBeyondTheEnd", 100, 200, 5, kReadError, kReadError},
    {"ManyBlocks", 1048576 + 123, 0, 1048576 + 123, "0A5F07EE22A62B262EF0F065436B8DBD3A40A27A088B3CAB24F507FBA876EB16",
     "0A5F07EE22A62B262EF0F065436B8DBD3A40A27A088B3CAB24F507FBA876EB16"},
    {"UnalignedMiddle", 1048576 + 123, 4095, 300000, "5AD874E4AD8B387DD6CBE36903E276DF80C69A22A3A8DF7BF663E869A0F94561",
     "5AD874E4AD8B387DD6CBE36903E276DF80C69A22A3A8DF7BF663E869A0F94561"},
};

class SourceWindow : public ::testing::TestWithParam<WindowCase>
{};

TEST_P(SourceWindow, DeliversTheWindowFromAFileAndFromABuffer)
{
    const auto& c = GetParam();
    TempDir dir;
    const std::string bytes = Pattern(c.fileSize);
    CFileDataProvider file;
    file.SetFileName(dir.Write("in.bin", bytes).c_str());
    EXPECT_EQ(Sha256Of(&file, c.start, c.size), c.fileDigest);
    EXPECT_EQ(file.IsOpen(), 1) << "the store opens a closed provider and leaves it open";

    COpenedBuffer buffer(bytes);
    EXPECT_EQ(Sha256Of(&buffer, c.start, c.size), c.bufferDigest);
}

// The lambda turns each case's name into the test's name, so names must be unique within the table
// and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, SourceWindow, ::testing::ValuesIn(kWindows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IDataProviderStore, AProviderThatCannotOpenIsAReadError)
{
    TempDir dir;
    CFileDataProvider missing;
    missing.SetFileName(dir.File("missing.bin").c_str());
    // A failed open gives the same text as a failed read, so a caller cannot tell the two apart by
    // the message.
    EXPECT_EQ(Sha256Of(&missing, 0, 10), kReadError);
    EXPECT_EQ(missing.IsOpen(), 0);
}

TEST(IDataProviderStore, WithoutSizeReadsToTheProvidersEnd)
{
    const std::string bytes = Pattern(100);
    COpenedBuffer buffer(bytes);
    IDataProviderStore store;
    // The cast is needed because the value is stored under its static type: a COpenedBuffer
    // pointer would not match a lookup for an IDataProvider pointer.
    store.IsolatedInitialize(CryptoPP::MakeParameters("IDataProvider", static_cast<IDataProvider*>(&buffer))(
        "Start", static_cast<CryptoPP::lword>(90)));
    // With no Size given, the window is what lies after Start: 100 - 90 = 10 bytes.
    EXPECT_EQ(store.MaxRetrievable(), 10u);
    std::string rest;
    CryptoPP::StringSink sink(rest);
    store.TransferAllTo(sink);
    EXPECT_EQ(rest, bytes.substr(90));
}

// A provider that "succeeds" with nothing, or fails, part-way: the store must throw after what arrived,
// never hash short data as a success nor spin.
struct ReadFaultCase
{
    const char* name;
    ReadFault fault;
    // The number of bytes the provider delivers before the fault sets in; the test expects exactly
    // this prefix at the sink.
    std::uint64_t limit;
};

void PrintTo(const ReadFaultCase& c, std::ostream* os)
{
    *os << c.name;
}

// The window is 1048699 bytes. A limit of 300001 stops at an odd offset well inside it, and
// 1048576 + 100 leaves just the last 23 bytes undelivered.
const ReadFaultCase kReadFaults[] = {
    {"EmptySuccessAtStart", ReadFault::EmptySuccess, 0},       {"FailureAtStart", ReadFault::Failure, 0},
    {"EmptySuccessMidBlock", ReadFault::EmptySuccess, 300001}, {"FailureMidBlock", ReadFault::Failure, 300001},
    {"FailureInSmallTail", ReadFault::Failure, 1048576 + 100},
};

class StoreReadFault : public ::testing::TestWithParam<ReadFaultCase>
{};

// A string sink that counts the message ends reaching it.
class EndCountingSink : public CryptoPP::StringSink
{
public:
    // The count is kept by reference because the source owns and destroys this sink, and the test
    // reads the count after that.
    EndCountingSink(std::string& text, int& ends) : CryptoPP::StringSink(text), m_ends(ends) {}
    size_t Put2(const CryptoPP::byte* in, size_t length, int messageEnd, bool blocking) override
    {
        // messageEnd is a propagation count, not a flag, and can be negative, so any nonzero value
        // is counted as one end.
        m_ends += messageEnd ? 1 : 0;
        return CryptoPP::StringSink::Put2(in, length, messageEnd, blocking);
    }

private:
    int& m_ends;
};

TEST_P(StoreReadFault, ThrowsTheReadErrorAfterDeliveringWhatArrived)
{
    const auto& c = GetParam();
    const std::string bytes = Pattern(1048576 + 123);
    ScriptedProvider provider(bytes, c.fault, c.limit);
    provider.Open();
    std::string delivered;
    int ends = 0;
    try {
        IDataProviderSource source(&provider, 0, bytes.size(), true, new EndCountingSink(delivered, ends));
        FAIL() << "no error";
    } catch (const CryptoPP::Exception& e) {
        // The + 1 steps over the exclamation mark, which belongs to Sha256Of and not to the
        // exception's own text.
        EXPECT_STREQ(e.what(), kReadError + 1);
        EXPECT_EQ(e.GetErrorType(), CryptoPP::Exception::IO_ERROR);
    }
    // Compared inside EXPECT_TRUE so that a mismatch reports a length and does not print up to a
    // megabyte of binary data.
    EXPECT_TRUE(delivered == bytes.substr(0, c.limit)) << delivered.size() << " bytes delivered";
    EXPECT_EQ(ends, 0) << "the message must not end before the error: a signer would sign what it had";
    // Bounds the retries: a store that kept asking after an empty success would go far beyond this
    // for a window of about 1 MiB.
    EXPECT_LT(provider.reads.size(), 20u);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoreReadFault, ::testing::ValuesIn(kReadFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IDataProviderStore, AFileThatShrinksWhileReadIsAnError)
{
    TempDir dir;
    const std::string path = dir.Write("shrinks.bin", Pattern(1048576));
    CFileDataProvider file;
    file.SetFileName(path.c_str());
    // The file has to be open before it is cut, so that the size and the later reads belong to the
    // same open provider.
    ASSERT_EQ(file.Open(), 1);
    // The window was taken while the file was 1 MiB; then the file is cut to 1000 bytes.
    const std::uint64_t size = file.GetSize();
    ASSERT_TRUE(ShrinkFile(path, 1000));
    EXPECT_EQ(Sha256Of(&file, 0, size), kReadError);
}

TEST(IDataProviderStore, SkipStopsAtTheLastByteOfTheWindow)
{
    const std::string bytes = Pattern(200);
    COpenedBuffer buffer(bytes);
    IDataProviderStore store;
    // The window covers bytes 50 to 149 of the 200.
    InitStore(store, &buffer, 50, 100);
    try {
        // Skipping all 100 bytes would put the position just past the window, which the store
        // refuses.
        store.Skip(100);
        FAIL() << "no error";
    } catch (const CryptoPP::InvalidArgument& e) {
        EXPECT_STREQ(e.what(), "IDataProviderStore: maximum seek offset exceeded");
    }
    // The refused call must not have moved the position: 99 from the start of the window lands on
    // byte 149, the only one left to transfer.
    EXPECT_EQ(store.Skip(99), 99u);
    std::string rest;
    CryptoPP::StringSink sink(rest);
    store.TransferAllTo(sink);
    EXPECT_EQ(rest, bytes.substr(149, 1));
}

TEST(IDataProviderStore, PeekLeavesThePositionAndCopyRangeDoesNotConsume)
{
    const std::string bytes = Pattern(10000);
    COpenedBuffer buffer(bytes);
    IDataProviderStore source;
    InitStore(source, &buffer, 7, 9000);
    CryptoPP::byte b = 0;
    EXPECT_EQ(source.Peek(b), 1u);
    EXPECT_EQ(b, static_cast<CryptoPP::byte>(bytes[7]));
    // Still the full 9000, so the peeked byte was not consumed.
    EXPECT_EQ(source.MaxRetrievable(), 9000u);

    std::string copied;
    CryptoPP::StringSink copySink(copied);
    // The range counts from the store's current position, not from the provider's start: 7 + 100 =
    // 107.
    source.CopyRangeTo(copySink, 100, 5000);
    EXPECT_TRUE(copied == bytes.substr(107, 5000));

    std::string all;
    CryptoPP::StringSink sink(all);
    // Starts again at byte 7, which shows that neither the peek nor the copy advanced the store.
    source.TransferAllTo(sink);
    EXPECT_TRUE(all == bytes.substr(7, 9000));
}

TEST(IDataProviderStore, ATargetThatBlocksGetsThePendingBytesFirst)
{
    // A target that refuses the first offer of every put once, then accepts.
    class Hesitant : public CryptoPP::Bufferless<CryptoPP::Sink>
    {
    public:
        // Put2 returns how many bytes were not processed. Returning the full length reports a
        // block, and the caller has to offer the same bytes again.
        size_t Put2(const CryptoPP::byte* in, size_t length, int, bool) override
        {
            if (m_refuse) {
                m_refuse = false;
                return length;
            }
            // Rearmed after each accepted put, so every new block is refused once. A store that
            // dropped or reordered its pending bytes would make got differ from the input.
            m_refuse = true;
            got.append(reinterpret_cast<const char*>(in), length);
            return 0;
        }
        std::string got;

    private:
        bool m_refuse = true;
    };
    const std::string bytes = Pattern(700000);
    COpenedBuffer buffer(bytes);
    IDataProviderStore source;
    InitStore(source, &buffer, 0, bytes.size());
    Hesitant target;
    while (source.MaxRetrievable() > 0 || source.AnyRetrievable()) {
        // Set afresh on each pass, because TransferTo2 takes the count by reference and overwrites
        // it with what it moved.
        CryptoPP::lword n = CryptoPP::LWORD_MAX;
        source.TransferTo2(target, n, CryptoPP::DEFAULT_CHANNEL, false);
        // Ends the loop once everything has arrived, whatever the store still reports as
        // retrievable.
        if (target.got.size() == bytes.size()) {
            break;
        }
    }
    EXPECT_TRUE(target.got == bytes);
}

TEST(IDataProviderStore, ReadsPast4GiBOfASparseFile)
{
    TempDir dir;
    const std::string path = dir.File("sparse.bin");
    // The cast comes before the shift, since shifting a 32-bit int by 32 is undefined.
    const std::uint64_t fourGiB = std::uint64_t(1) << 32;
    {
        CFileDataProvider out;
        out.SetFileName(path.c_str());
        out.SetWritable(1);
        ASSERT_EQ(out.Open(), 1);
        const std::string marker = "\x40\x41\x42\x43\x44\x45\x46\x47\x48\x49\x4A\x4B\x4C\x4D\x4E\x4F";
        // The 16 marker bytes straddle the boundary, eight below 4 GiB and eight from it on, so an
        // offset cut to 32 bits would misplace the second half.
        ASSERT_EQ(out.Write(fourGiB - 8, marker.size(), marker.data(), nullptr), 1);
        // 5 * 4 GiB / 4 is 5 GiB, so the file ends at 5 GiB + 4096. The parts never written read
        // as zeros.
        ASSERT_EQ(out.SetSize(5 * fourGiB / 4 + 4096), 1);
    }
    CFileDataProvider in;
    in.SetFileName(path.c_str());
    EXPECT_EQ(in.GetSize(), 5 * fourGiB / 4 + 4096);
    // python3: sha256(b"\0" * 8 + bytes(range(0x40, 0x50)) + b"\0" * 8)
    EXPECT_EQ(Sha256Of(&in, fourGiB - 16, 32), "72F2156140EF8871743D12C72094B54AE0064B40A9CD0846283B4475F898DDB9");
    EXPECT_EQ(Sha256Of(&in, 5 * fourGiB / 4 + 4096, 0), kEmptySha256);
    // Only 96 of the 200 bytes asked for exist (4096 - 4000), so the window is refused at this
    // offset as it is in a small file.
    EXPECT_EQ(Sha256Of(&in, 5 * fourGiB / 4 + 4000, 200), kReadError);
}

// The sink: straight writes from offset 0, the two sink errors through a real pipeline.
std::string RunIntoSink(IDataProvider* out, const std::string& input)
{
    try {
        // The source owns the sink but not the provider behind it, so out can still be examined
        // after the pipeline is gone.
        CryptoPP::StringSource src(input, true, new IDataProviderSink(out));
    } catch (const CryptoPP::Exception& e) {
        return std::string("!") + e.what();
    }
    return "ok";
}

TEST(IDataProviderSink, OpensAClosedExpandableProviderAndWritesMessagesInTurn)
{
    CExpandableBufferDataProvider out;
    out.Reset(4096);
    {
        IDataProviderSink sink(&out);
        EXPECT_EQ(out.IsOpen(), 1);
        EXPECT_EQ(out.IsWritable(), 1);
        sink.Put(reinterpret_cast<const CryptoPP::byte*>("first"), 5);
        sink.MessageEnd();
        sink.Put(reinterpret_cast<const CryptoPP::byte*>("second"), 6);
        sink.MessageEnd();
        // A message end does not rewind the offset: the second message follows the first, 5 + 6 =
        // 11.
        EXPECT_EQ(sink.GetWriteOffset(), 11u);
    }
    EXPECT_EQ(out.IsOpen(), 1) << "the sink never closes its provider";
    // The length is passed explicitly because the buffer holds raw bytes with no terminator.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out.GetBuffer()), out.GetSize()), "firstsecond");
}

TEST(IDataProviderSink, HexEncodesAWindowIntoAFile)
{
    TempDir dir;
    const std::string bytes = Pattern(100);
    CBufferDataProvider in;
    in.SetBuffer(bytes.data(), bytes.size());
    in.Open();
    CFileDataProvider out;
    out.SetFileName(dir.File("out.hex").c_str());
    {
        IDataProviderSource src(&in, 0, 3, true, new CryptoPP::HexEncoder(new IDataProviderSink(&out)));
    }
    // The sink leaves the provider open, so the test closes it before reading the file back by its
    // path.
    out.Close();
    // Three input bytes become six hex digits.
    EXPECT_EQ(tessarin::test::ReadFileBytes(dir.File("out.hex")), "078A12");
}

struct SinkErrorCase
{
    const char* name;
    int kind; // 0 no provider, 1 read-only buffer, 2 full fixed buffer, 3 closed file that cannot be created
    const char* expected;
};

void PrintTo(const SinkErrorCase& c, std::ostream* os)
{
    *os << c.name;
}

const SinkErrorCase kSinkErrors[] = {
    {"NoProvider", 0, "!IDataProviderSink: output stream not opened"},
    {"ReadOnlyProvider", 1, "!IDataProviderSink: error writing to DataProvider"},
    {"BufferTooSmall", 2, "!IDataProviderSink: error writing to DataProvider"},
    {"FileInMissingFolder", 3, "!IDataProviderSink: error writing to DataProvider "},
};

class SinkError : public ::testing::TestWithParam<SinkErrorCase>
{};

TEST_P(SinkError, ReachesThePipelineOwnerAsItsText)
{
    const auto& c = GetParam();
    TempDir dir;
    std::string block(8, '\0');
    CBufferDataProvider buffer;
    CFileDataProvider file;
    // Stays null for kind 0, which has no branch in the switch.
    IDataProvider* out = nullptr;
    switch (c.kind) {
    case 1:
        buffer.SetBuffer(block.data(), block.size());
        buffer.Open(); // open but not writable: the sink leaves an open provider as it is
        out = &buffer;
        break;
    case 2:
        // Left closed, unlike the case above, so the sink opens it for writing and the failure
        // comes from its size: 8 bytes for an input of 20.
        buffer.SetBuffer(block.data(), block.size());
        out = &buffer;
        break;
    case 3:
        file.SetFileName(dir.File("missing/out.bin").c_str());
        out = &file;
        break;
    }
    std::string expected = c.expected;
    if (c.kind == 3) {
        // The path and the system's reason follow the text; an empty message fails the same way.
        expected += dir.File("missing/out.bin") + ": No such file or directory";
        // No byte is put here, so the error has to come from failing to open the file and not from
        // a write.
        EXPECT_EQ(RunIntoSink(out, ""), expected);
    }
    EXPECT_EQ(RunIntoSink(out, Pattern(20)), expected);
    if (c.kind == 2) {
        // Relies on Pattern(8) being the first eight bytes of Pattern(20).
        EXPECT_EQ(block, Pattern(8)) << "the bytes that fitted stay written";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SinkError, ::testing::ValuesIn(kSinkErrors),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
