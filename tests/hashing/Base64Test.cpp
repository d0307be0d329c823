// SPDX-License-Identifier: GPL-3.0-or-later
// Base64 of a window into a provider: RFC 4648 vectors, the line layout of `base64 -w 72`, the URL-safe
// form, round trips and damaged text.
#include "hashing/Base64Operations.h"

#include "tests/hashing/HashTestProviders.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using tessarin::test::BufferBytes;
using tessarin::test::OpenBuffer;
using tessarin::test::OpenFile;
using tessarin::test::OpenOutputBuffer;
using tessarin::test::PatternBytes;

// Drives the Base64 encoder and decoder over in-memory and file inputs and compares their result
// code, output bytes and error text with fixed expectations. Encode and Decode wrap a string in an
// input provider and hand it to RunCoder, which calls the coder with a fresh output buffer and
// packs what came back into a Coded. The parameterised suites feed tables of good and damaged text
// through these helpers; the plain tests cover empty input, line layout, the two alphabets, round
// trips and windows.
struct Coded
{
    int result;
    std::string output;
    std::string error;
};

// Takes the coder as a function pointer, so both directions share one harness. The caller keeps
// ownership of `input`; the output provider lives only for this call, so its bytes are copied into
// the result.
Coded RunCoder(int (*op)(IDataProvider*, uint64_t, uint64_t, IDataProvider*, int, char*, int), IDataProvider* input,
               uint64_t start, uint64_t size, int url)
{
    auto output = OpenOutputBuffer();
    // Starts non-empty so that a coder which leaves the buffer untouched on success is caught: the
    // vectors test expects "" there.
    char error[1024] = "stale";
    const int result = op(input, start, size, output.get(), url, error, sizeof(error));
    return {result, BufferBytes(*output), error};
}

// `url` goes straight to the coder: 0 gives lines ended by line feeds, 1 gives the URL-safe text
// without them.
Coded Encode(const std::string& bytes, int url)
{
    auto input = OpenBuffer(bytes);
    return RunCoder(EncodeBase64, input.get(), 0, bytes.size(), url);
}

Coded Decode(const std::string& text, int url)
{
    auto input = OpenBuffer(text);
    return RunCoder(DecodeBase64, input.get(), 0, text.size(), url);
}

struct VectorCase
{
    const char* bytes;
    const char* standard; // as `base64 -w 72` prints it
    const char* url;      // as `basenc --base64url -w 0` prints it
};

// GoogleTest finds this overload by argument-dependent lookup and prints the parameter with it,
// not as raw bytes.
void PrintTo(const VectorCase& c, std::ostream* os)
{
    *os << '"' << c.bytes << '"';
}

class Base64Vectors : public ::testing::TestWithParam<VectorCase>
{};

TEST_P(Base64Vectors, EncodesAndDecodes)
{
    const VectorCase& c = GetParam();
    const Coded standard = Encode(c.bytes, 0);
    EXPECT_EQ(standard.result, 1);
    // The table leaves out the closing line feed of the standard form, so "Zg==" is expected as
    // "Zg==\n".
    EXPECT_EQ(standard.output, std::string(c.standard) + "\n");
    EXPECT_EQ(standard.error, "");
    const Coded url = Encode(c.bytes, 1);
    EXPECT_EQ(url.result, 1);
    EXPECT_EQ(url.output, c.url);

    // This text has no final line feed, so the decoder must not depend on one.
    EXPECT_EQ(Decode(c.standard, 0).output, c.bytes);
    EXPECT_EQ(Decode(c.url, 1).output, c.bytes);
}

// RFC 4648, section 10.
const VectorCase kRfc4648[] = {
    {"f", "Zg==", "Zg=="},
    {"fo", "Zm8=", "Zm8="},
    {"foo", "Zm9v", "Zm9v"},
    {"foob", "Zm9vYg==", "Zm9vYg=="},
    {"fooba", "Zm9vYmE=", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
};

// Test names must be unique within the suite; the byte lengths 1 to 6 serve only while no two
// vectors share a length.
INSTANTIATE_TEST_SUITE_P(Rfc4648, Base64Vectors, ::testing::ValuesIn(kRfc4648),
                         [](const auto& info) { return "len" + std::to_string(std::string(info.param.bytes).size()); });

TEST(Base64, EmptyInput)
{
    // The line encoder ends every message with its line feed, an empty one too.
    EXPECT_EQ(Encode("", 0).output, "\n");
    EXPECT_EQ(Encode("", 1).output, "");
    // Empty text counts as success with no bytes, not as a failure.
    const Coded decoded = Decode("", 0);
    EXPECT_EQ(decoded.result, 1);
    EXPECT_EQ(decoded.output, "");
}

TEST(Base64, LinesOf72AsBase64Prints)
{
    const std::string dir = tessarin::test::TestDataDir() + "/hash/";
    // Made with `base64 -w 72` and `basenc --base64url -w 0` from the 1000 pattern bytes.
    const std::string standard = tessarin::test::ReadFileBytes(dir + "pattern1000.b64");
    const std::string url = tessarin::test::ReadFileBytes(dir + "pattern1000.b64url");
    ASSERT_FALSE(standard.empty());
    ASSERT_FALSE(url.empty());
    EXPECT_EQ(Encode(PatternBytes(1000), 0).output, standard);
    EXPECT_EQ(Encode(PatternBytes(1000), 1).output, url);
    EXPECT_EQ(Decode(standard, 0).output, PatternBytes(1000));
    EXPECT_EQ(Decode(url, 1).output, PatternBytes(1000));

    // 54 bytes fill one line exactly; one more byte starts a second line.
    const std::string line54 = Encode(PatternBytes(54), 0).output;
    // 54 bytes are 18 groups of three, so 72 characters plus the line feed.
    EXPECT_EQ(line54.size(), 73u);
    EXPECT_EQ(line54, standard.substr(0, 72) + "\n");
    const std::string line55 = Encode(PatternBytes(55), 0).output;
    // 73 for the full line, 4 for the padded group of the 55th byte, 1 for its line feed. A fatal
    // check, since substr(75) throws on a string shorter than that.
    ASSERT_EQ(line55.size(), 78u);
    EXPECT_EQ(line55.substr(0, 73), line54);
    EXPECT_EQ(line55.substr(75), "==\n");
}

TEST(Base64, AlphabetsDifferOnlyInTwoCharacters)
{
    // FB FF splits into the six-bit values 62, 63 and 60; only the first two have different
    // characters in the two alphabets.
    EXPECT_EQ(Encode("\xFB\xFF", 0).output, "+/8=\n");
    EXPECT_EQ(Encode("\xFB\xFF", 1).output, "-_8=");
    EXPECT_EQ(Decode("-_8=", 1).output, "\xFB\xFF");
    // Blanks and line ends inside the text are passed over.
    EXPECT_EQ(Decode("Zm9v Ym\r\nFy\n", 0).output, "foobar");
}

TEST(Base64, RoundTripsEverySmallLengthAndAFileWindow)
{
    for (size_t n = 0; n < 200; ++n) {
        const std::string bytes = PatternBytes(n);
        for (int url : {0, 1}) {
            EXPECT_EQ(Decode(Encode(bytes, url).output, url).output, bytes) << n << " bytes, url " << url;
        }
    }
    tessarin::test::TempDir dir;
    const std::string bytes = PatternBytes(70001);
    auto file = OpenFile(dir.Write("in.bin", bytes));
    // The window covers offsets 3 to 69999 of a 70001-byte file, so ignoring the start or running
    // on to the end of the file changes the result.
    const Coded encoded = RunCoder(EncodeBase64, file.get(), 3, 70000 - 3, 0);
    EXPECT_EQ(encoded.result, 1);
    EXPECT_EQ(Decode(encoded.output, 0).output, bytes.substr(3, 70000 - 3));
}

// Offsets in `error` count from 0: in "Zm9vYmFy*Zm9v" the good characters take 0 to 7, so the star
// is at 8.
struct BadCase
{
    const char* name;
    const char* text;
    int url;
    const char* decodedBefore; // what the text before the fault decodes to
    const char* error;
};

void PrintTo(const BadCase& c, std::ostream* os)
{
    *os << c.name;
}

class Base64BadInput : public ::testing::TestWithParam<BadCase>
{};

// Decoding is not all or nothing: groups completed before the fault stay in the output. In "Zm9vY"
// the first four characters give "foo", while the lone Y holds six bits, too few for a byte.
TEST_P(Base64BadInput, FailsWithTextAndWritesNothingPastTheFault)
{
    const BadCase& c = GetParam();
    const Coded decoded = Decode(c.text, c.url);
    EXPECT_EQ(decoded.result, 0);
    EXPECT_EQ(decoded.error, c.error);
    EXPECT_EQ(decoded.output, c.decodedBefore);
}

const BadCase kBad[] = {
    {"ForeignCharacter", "Zm9vYmFy*Zm9v", 0, "foobar", "Base64 decoding: invalid character 0x2A at offset 8"},
    {"UrlTextToStandardDecoder", "Zm9v-_8=", 0, "foo", "Base64 decoding: invalid character 0x2D at offset 4"},
    {"StandardTextToUrlDecoder", "Zm9v+/8=", 1, "foo", "Base64 decoding: invalid character 0x2B at offset 4"},
    {"NonAscii", "Zm9v\xC3\xA9", 0, "foo", "Base64 decoding: invalid character 0xC3 at offset 4"},
    {"OneCharacterIntoAGroup", "Zm9vY", 0, "foo", "Base64 decoding: the text ends one character into a group of four"},
};

INSTANTIATE_TEST_SUITE_P(Bad, Base64BadInput, ::testing::ValuesIn(kBad),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Base64, WindowPastTheEndOfMemory)
{
    const std::string bytes = "foobar";
    auto memory = OpenBuffer(bytes);
    // Asks for 10 bytes of a 6-byte block. The six that exist form two whole groups, hence eight
    // characters without padding.
    const Coded fromMemory = RunCoder(EncodeBase64, memory.get(), 0, 10, 1);
    EXPECT_EQ(fromMemory.result, 0);
    EXPECT_EQ(fromMemory.error, "IDataProviderStore: error reading from DataProvider");
    // The bytes that exist were encoded before the failure, and stay.
    EXPECT_EQ(fromMemory.output, "Zm9vYmFy");
}

} // namespace
