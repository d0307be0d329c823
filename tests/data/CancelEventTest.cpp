// SPDX-License-Identifier: GPL-3.0-or-later
// A run's cancel event attached to a provider: once set, every read fails and says why; writes go on.
#include "data/CBufferDataProvider.h"
#include "data/CDataProviderCache.h"
#include "data/CExpandableBufferDataProvider.h"
#include "data/CFileDataProvider.h"
#include "platform/sys/Event.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <string>

namespace tessarin::test {
namespace {

// Checks that setting one event stops direct, cached and positioned reads on file, buffer and
// expandable providers, while a write still goes through. Each table entry builds an opened
// provider over the bytes below; the parameterised test then reads, sets the event, expects
// failures, detaches the event and reads again. The buffer provider works on these bytes in place,
// so they must outlive it, while the expandable one takes a copy.
const std::string kBytes = Pattern(100);

struct ProviderCase
{
    const char* name;
    // An open provider over kBytes; dir keeps a file alive.
    std::function<std::unique_ptr<IDataProvider, void (*)(IDataProvider*)>(TempDir& dir)> make;
};

void PrintTo(const ProviderCase& c, std::ostream* os)
{
    *os << c.name;
}

// Serves as the unique_ptr deleter: providers are reference counted, so an owner gives up its
// reference through Release instead of calling delete.
void ReleaseProvider(IDataProvider* p)
{
    p->Release();
}

const ProviderCase kProviders[] = {
    {"File",
     [](TempDir& dir) {
         auto* p = new CFileDataProvider;
         p->SetFileName(dir.Write("in.bin", kBytes).c_str());
         p->Open();
         return std::unique_ptr<IDataProvider, void (*)(IDataProvider*)>(p, ReleaseProvider);
     }},
    {"Buffer",
     [](TempDir&) {
         auto* p = new CBufferDataProvider;
         p->SetBuffer(kBytes.data(), kBytes.size());
         p->Open();
         return std::unique_ptr<IDataProvider, void (*)(IDataProvider*)>(p, ReleaseProvider);
     }},
    {"ExpandableBuffer",
     [](TempDir&) {
         auto* p = new CExpandableBufferDataProvider;
         p->SetBufferCopy(kBytes.data(), kBytes.size());
         p->SetWritable(1);
         p->Open();
         return std::unique_ptr<IDataProvider, void (*)(IDataProvider*)>(p, ReleaseProvider);
     }},
};

class CancelEvent : public ::testing::TestWithParam<ProviderCase>
{};

TEST_P(CancelEvent, EveryReadFailsOnceTheEventIsSetAndSaysItWasTheCancel)
{
    TempDir dir;
    auto provider = GetParam().make(dir);
    // Declared after the provider and so destroyed before it, which is one more reason to detach
    // it at the end of the test.
    tessarin::sys::Event cancel;
    provider->SetCancelEvent(&cancel);
    CDataProviderCache cache(64);
    char out[16] = {};
    std::uint64_t n = 0;
    ASSERT_EQ(provider->Read(0, 10, out, &n), 1);
    ASSERT_EQ(provider->ReadCached(&cache, 0, 10, out, &n), 1); // fills the cache
    EXPECT_FALSE(provider->IsCanceled());

    cancel.Set();
    EXPECT_TRUE(provider->IsCanceled());
    // Cleared first so that the ECANCELED expected below must come from the cancelled read.
    errno = 0;
    n = 99;
    EXPECT_EQ(provider->Read(10, 10, out, &n), 0);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(errno, ECANCELED);
    n = 99;
    // Asks for the very range the cached read above fetched, so the bytes are at hand and the
    // cancel alone can refuse them.
    EXPECT_EQ(provider->ReadCached(&cache, 0, 10, out, &n), 0) << "a cache hit outlasted the cancel";
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(provider->ReadAtPosition(5, out, &n), 0);

    // Detached (the next run), the provider reads again.
    provider->SetCancelEvent(nullptr);
    EXPECT_FALSE(provider->IsCanceled());
    ASSERT_EQ(provider->Read(20, 10, out, &n), 1);
    EXPECT_EQ(std::string(out, 10), kBytes.substr(20, 10));
}

INSTANTIATE_TEST_SUITE_P(Cases, CancelEvent, ::testing::ValuesIn(kProviders),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CancelEventOutput, WritesAreNotRefused)
{
    tessarin::sys::Event cancel(true, true);
    // Declared after the event, so it is destroyed while the event it points to still exists.
    CExpandableBufferDataProvider out;
    out.Reset(16);
    out.SetWritable(1);
    out.Open();
    out.SetCancelEvent(&cancel);
    std::uint64_t written = 0;
    EXPECT_EQ(out.Write(0, 3, "abc", &written), 1);
    EXPECT_EQ(written, 3u);
}

} // namespace
} // namespace tessarin::test
