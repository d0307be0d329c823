// SPDX-License-Identifier: GPL-3.0-or-later
// xxHash rows over a large file against `xxhsum -H0..-H3` on the same file, in one run.
// TESSARIN_BENCH_FILE names the file (default: a fresh one under $TMPDIR, removed at exit);
// TESSARIN_BENCH_MIB its size when created (default 1024).
#include <benchmark/benchmark.h>

#include <cinttypes>
#include <cstdio>
#include <string>

#include "bench/bench_file.h"
#include "data/CFileDataProvider.h"
#include "hashing/backends/XxhashBackend.h"

namespace {

// Times the application's own xxHash routine and the xxhsum tool over one shared file, so both
// rows of a pair report throughput for the same bytes. Each Contender ties an algorithm id to the
// switch that makes xxhsum compute the same hash. EngineFile hashes in process through
// RowOverFile, while XxhsumFile starts the tool once per iteration. main hands CheckKnownAnswers
// to the shared runner; it compares both sides as text for the four contenders and stops at the
// first mismatch.
struct Contender
{
    uint32_t type;
    const char* option; // xxhsum's algorithm switch
};

const Contender kXxh32{XxHashType_XXH32, "-H0"};
const Contender kXxh64{XxHashType_XXH64, "-H1"};
const Contender kXxh3_128{XxHashType_XXH3_128, "-H2"};
const Contender kXxh3_64{XxHashType_XXH3_64, "-H3"};

bool RowOverFile(uint32_t type, const std::string& path, XxHashResult& result)
{
    CFileDataProvider file;
    if (!file.SetFileName(path.c_str()) || !file.Open())
        return false;
    // A null return means that hashing failed; the file is closed either way before the result is
    // reported.
    const bool done = RunXxHash(&file, &result, type, 0, file.GetSize()) != nullptr;
    file.Close();
    return done;
}

// The value as xxhsum prints it: lower-case hex, 128-bit values high half first.
std::string AsXxhsumText(uint32_t type, const XxHashResult& r)
{
    char text[40];
    // The widths are minimums that keep leading zeros: a low of 0x1a2b becomes "00001a2b" for
    // XXH32 and "0000000000001a2b" for XXH64.
    if (type == XxHashType_XXH32)
        std::snprintf(text, sizeof(text), "%08" PRIx64, r.low);
    else if (type == XxHashType_XXH3_128)
        std::snprintf(text, sizeof(text), "%016" PRIx64 "%016" PRIx64, r.high, r.low);
    else
        std::snprintf(text, sizeof(text), "%016" PRIx64, r.low);
    return text;
}

// xxhsum prints "<hash>  <file>", or "XXH3 (<file>) = <hash>" for -H3.
std::string XxhsumValue(const Contender& c, const std::string& path)
{
    const std::string out = tessarin::bench::RunTool({"xxhsum", c.option, path});
    if (out.empty())
        return {};
    const size_t begin = out.find_first_not_of(' ');
    if (c.type == XxHashType_XXH3_64) {
        // The last "= " is taken, so a path containing one does no harm: "XXH3 (a= b) = 01ef"
        // gives "01ef". All that follows is kept, so a trailing newline would fail the comparison.
        const size_t eq = out.rfind("= ");
        return eq == std::string::npos ? std::string() : out.substr(eq + 2);
    }
    return out.substr(begin, out.find(' ', begin) - begin);
}

void EngineFile(benchmark::State& state, Contender c)
{
    for (auto _ : state) {
        XxHashResult result;
        if (!RowOverFile(c.type, tessarin::bench::BenchFilePath(), result)) {
            // SkipWithError only marks the run as failed; the return is what leaves the loop.
            state.SkipWithError("driver failed to read the file");
            return;
        }
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * tessarin::bench::BenchFileSize());
}

void XxhsumFile(benchmark::State& state, Contender c)
{
    for (auto _ : state) {
        // Process start and output capture fall inside the measured time.
        if (tessarin::bench::RunTool({"xxhsum", c.option, tessarin::bench::BenchFilePath()}).empty()) {
            state.SkipWithError("xxhsum failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * tessarin::bench::BenchFileSize());
}

bool CheckKnownAnswers()
{
    for (const Contender& c : {kXxh32, kXxh64, kXxh3_128, kXxh3_64}) {
        XxHashResult ours;
        const bool done = RowOverFile(c.type, tessarin::bench::BenchFilePath(), ours);
        const std::string theirs = XxhsumValue(c, tessarin::bench::BenchFilePath());
        if (!done || theirs.empty() || AsXxhsumText(c.type, ours) != theirs) {
            std::fprintf(stderr, "xxhsum %s: %s, driver %s\n", c.option, theirs.c_str(),
                         AsXxhsumText(c.type, ours).c_str());
            return false;
        }
    }
    return true;
}

} // namespace

// Wall-clock time is needed because xxhsum works in a process of its own, whose CPU time is not
// counted in this one.
#define XX_PAIR(name, contender)                                                                                       \
    BENCHMARK_CAPTURE(EngineFile, name, contender)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);        \
    BENCHMARK_CAPTURE(XxhsumFile, name##_xxhsum, contender)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0)

XX_PAIR(xxh32, kXxh32);
XX_PAIR(xxh64, kXxh64);
XX_PAIR(xxh3_128, kXxh3_128);
XX_PAIR(xxh3_64, kXxh3_64);

int main(int argc, char** argv)
{
    return tessarin::bench::RunOverBenchFile(argc, argv, CheckKnownAnswers);
}
