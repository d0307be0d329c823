// SPDX-License-Identifier: GPL-3.0-or-later
// No block that carried a key or a plain text out of a file gives it back to the allocator: each reader is driven
// over a file holding a recognisable key, and every block freed meanwhile is searched for the key in any form.
#include "data/CFileDataProvider.h"
#include "data/IDataProviderSource.h"
#include "hashing/Base64Operations.h"
#include "hashing/backends/XxhashBackend.h"
#include "platform/sys/IoBlock.h"
#include "platform/sys/ReplacingFile.h"

#include "tests/support/ExpandableOutput.h"
#include "tests/support/TempDir.h"

#include <cryptopp/filters.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace tessarin::test {
namespace {

// A 32-byte key and its text forms (xxd -p -u; base64 -w0).
constexpr std::string_view kKey = "K3y!-never-left-in-freed-memory.";
constexpr std::string_view kKeyHex = "4B3379212D6E657665722D6C6566742D696E2D66726565642D6D656D6F72792E";
constexpr std::string_view kKeyBase64 = "SzN5IS1uZXZlci1sZWZ0LWluLWZyZWVkLW1lbW9yeS4=";
constexpr std::string_view kForms[] = {kKey, kKeyHex, kKeyBase64};

// What the blocks freed while a case ran held: how many there were, and which forms of the key were still in them.
struct FreedBlocks
{
    std::mutex mutex;
    int count = 0;
    std::vector<std::string> keys;
};

FreedBlocks g_freed;

void Observe(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::lock_guard<std::mutex> lock(g_freed.mutex);
    ++g_freed.count;
    for (const std::string_view form : kForms) {
        if (bytes.find(form) != std::string_view::npos)
            g_freed.keys.emplace_back(form);
    }
}

struct FreedBlockCase
{
    const char* name;
    std::string_view file; // what the file holds
    std::string output;
    // Drives the component over the opened file; what it made goes into output.
    bool (*run)(IDataProvider* file, ExpandableOutput& output);
};

void PrintTo(const FreedBlockCase& c, std::ostream* os)
{
    *os << c.name;
}

const FreedBlockCase kCases[] = {
    // A key file, as every key of a few bytes is read: through the store and its small read cache.
    {"KeyFileThroughTheStore", kKey, std::string(kKey),
     [](IDataProvider* file, ExpandableOutput& output) {
         std::string bytes;
         IDataProviderSource source(file, 0, kKey.size(), true, new CryptoPP::StringSink(bytes));
         std::uint64_t written = 0;
         return output.provider.Write(0, bytes.size(), bytes.data(), &written) == 1;
     }},
    // A private key's .hex copy: the hex writer's read and text blocks.
    {"HexCopyOfAKey", kKey, std::string(kKeyHex) + '\0',
     [](IDataProvider* file, ExpandableOutput& output) {
         return file->ToHexAnsi(0, kKey.size(), &output.provider, 0, "") == 1;
     }},
    // A key given as hex text: read a character at a time through a small cache.
    {"KeyFromHexText", kKeyHex, std::string(kKey),
     [](IDataProvider* file, ExpandableOutput& output) {
         std::uint64_t written = 0;
         return output.provider.FromHexAnsi(0, file, 0, kKeyHex.size(), &written) == 1;
     }},
    // The key pages' Base64 of a key, both ways: the filters' output blocks.
    {"Base64OfAKey", kKey, std::string(kKeyBase64) + "\n",
     [](IDataProvider* file, ExpandableOutput& output) {
         return EncodeBase64(file, 0, kKey.size(), &output.provider, 0, nullptr, 0) == 1;
     }},
    {"KeyFromBase64Text", kKeyBase64, std::string(kKey),
     [](IDataProvider* file, ExpandableOutput& output) {
         return DecodeBase64(file, 0, kKeyBase64.size(), &output.provider, 0, nullptr, 0) == 1;
     }},
    // A hash of a plain text (xxhsum -H3): the hash readers' block.
    {"HashOfAPlainText", kKey, "695CD7F91CA55D89",
     [](IDataProvider* file, ExpandableOutput& output) {
         const auto value = ComputeHash_xxHash3_64(file, 0, kKey.size());
         if (!value)
             return false;
         char text[17];
         std::snprintf(text, sizeof(text), "%016llX", static_cast<unsigned long long>(*value));
         std::uint64_t written = 0;
         return output.provider.Write(0, 16, text, &written) == 1;
     }},
    // A plain output written over an older file that has a second link: the writer's copy block.
    {"CopyOverAnOlderOutput", kKey, std::string(kKey),
     [](IDataProvider*, ExpandableOutput& output) {
         const TempDir dir;
         const std::string older = dir.Write("older.bin", std::string(3 * kKey.size(), 'o'));
         if (link(older.c_str(), dir.File("link").c_str()) != 0)
             return false;
         tessarin::sys::ReplacingFile file;
         if (!file.Open(older) || !file.Write(kKey) || !file.Commit())
             return false;
         const std::string bytes = ReadFileBytes(dir.File("link"));
         std::uint64_t written = 0;
         return output.provider.Write(0, bytes.size(), bytes.data(), &written) == 1;
     }},
};

class FreedBlocksTest : public ::testing::TestWithParam<FreedBlockCase>
{
protected:
    void SetUp() override
    {
        const std::lock_guard<std::mutex> lock(g_freed.mutex);
        g_freed.count = 0;
        g_freed.keys.clear();
        tessarin::sys::SetIoBlockFreeObserver(Observe);
    }
    void TearDown() override { tessarin::sys::SetIoBlockFreeObserver(nullptr); }
};

TEST_P(FreedBlocksTest, HoldNoKeyOnceFreed)
{
    const FreedBlockCase& c = GetParam();
    const TempDir dir;
    CFileDataProvider file;
    ASSERT_EQ(file.SetFileName(dir.Write("key", c.file).c_str()), 1);
    ASSERT_EQ(file.Open(), 1);
    {
        ExpandableOutput output;
        ASSERT_TRUE(c.run(&file, output));
        EXPECT_EQ(output.Bytes(), c.output);
    }
    file.Close();

    const std::lock_guard<std::mutex> lock(g_freed.mutex);
    EXPECT_GT(g_freed.count, 0) << "the key passed through no block";
    EXPECT_TRUE(g_freed.keys.empty()) << "a freed block still held " << g_freed.keys.front();
}

INSTANTIATE_TEST_SUITE_P(Readers, FreedBlocksTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tessarin::test
