// SPDX-License-Identifier: GPL-3.0-or-later
// What reading a file costs the engines. A file in the page cache read through the data provider as the engines
// read it (ForEachWindowBlock), with no work on the bytes, beside a plain pread loop into a page-aligned block of
// the same size (and one 16 bytes past a page, where the allocator used to put the block); then XXH3-64,
// CRC-32C, MD5 and SHA-256 over the file through the Hash page's entry points, beside the same rows over the
// bytes in memory. TESSARIN_BENCH_FILE names the file (default: a fresh one under $TMPDIR, removed at exit);
// TESSARIN_BENCH_MIB its size when created (default 1024).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/bench_file.h"
#include "data/CBufferDataProvider.h"
#include "data/CFileDataProvider.h"
#include "data/ProviderWindowReader.h"
#include "hashing/CrcEngine.h"
#include "hashing/HashAlgorithmTable.h"
#include "hashing/backends/XxhashBackend.h"
#include "platform/sys/IoBlock.h"

namespace {

using tessarin::sys::IoBlock;

constexpr uint32_t kCrc32c = 98; // CRC-32/ISCSI in the catalogue
constexpr size_t kBlock = static_cast<size_t>(kWindowBlockSize);

/** The bench file's bytes in memory, for the rows over memory and to check what the readers deliver. */
IoBlock& Bytes()
{
    static IoBlock bytes;
    return bytes;
}

/** A pread loop over the file into block; hands each piece and its offset to sink. False on a failed read. */
template <class Sink>
bool PreadLoop(uint8_t* block, Sink&& sink)
{
    const int fd = open(tessarin::bench::BenchFilePath().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    uint64_t offset = 0;
    ssize_t n = 0;
    while ((n = pread(fd, block, kBlock, static_cast<off_t>(offset))) > 0) {
        sink(block, static_cast<size_t>(n), offset);
        offset += static_cast<uint64_t>(n);
    }
    close(fd);
    return n == 0 && offset == static_cast<uint64_t>(tessarin::bench::BenchFileSize());
}

/** The file through the data provider, as the engines read a window. */
template <class Sink>
bool ProviderLoop(Sink&& sink)
{
    CFileDataProvider file;
    if (!file.SetFileName(tessarin::bench::BenchFilePath().c_str()) || !file.Open())
        return false;
    uint64_t offset = 0;
    const bool complete = ForEachWindowBlock(&file, 0, file.GetSize(), [&](const uint8_t* data, size_t length) {
        sink(data, length, offset);
        offset += length;
    });
    file.Close();
    return complete && offset == static_cast<uint64_t>(tessarin::bench::BenchFileSize());
}

void Touch(const uint8_t* data, size_t, uint64_t)
{
    benchmark::DoNotOptimize(data);
}

// --- The rows, as the Hash page computes them (HashValues) ------------------------------------------------------

std::string Hex64(uint64_t value, int digits)
{
    char text[24];
    std::snprintf(text, sizeof text, "%0*" PRIx64, digits, value);
    return text;
}

std::string Xxh3Row(IDataProvider* data)
{
    const auto value = ComputeHash_xxHash3_64(data, 0, data->GetSize());
    return value ? Hex64(*value, 16) : std::string();
}

std::string Crc32cRow(IDataProvider* data)
{
    CCrcEngine engine;
    engine.InitFromCatalogue(kCrc32c);
    const auto value = engine.ComputeDataProvider(data, 0, data->GetSize());
    return value ? Hex64(*value, 8) : std::string();
}

template <uint32_t id>
std::string FunctionRow(IDataProvider* data)
{
    char error[1024];
    return FindHashAlgorithmById(id)->hashFn(data, 0, data->GetSize(), error, sizeof error);
}

using RowFn = std::string (*)(IDataProvider*);

struct Row
{
    const char* name;
    RowFn fn;
    std::vector<std::string> tool; // the peer whose output is the known answer; the file's path is appended
};

const Row kRows[] = {
    {"xxh3_64", Xxh3Row, {"xxhsum", "-H3"}},
    {"crc32c", Crc32cRow, {"rhash", "--crc32c", "--printf=%x{crc32c}"}},
    {"md5", FunctionRow<HashId_MD5>, {"md5sum"}},
    {"sha256", FunctionRow<HashId_SHA256>, {"sha256sum"}},
};

std::string RowOverFile(const Row& row)
{
    CFileDataProvider file;
    if (!file.SetFileName(tessarin::bench::BenchFilePath().c_str()) || !file.Open())
        return {};
    std::string value = row.fn(&file);
    file.Close();
    return value;
}

std::string RowOverMemory(const Row& row)
{
    CBufferDataProvider memory;
    memory.SetBuffer(Bytes().data(), Bytes().size());
    memory.Open();
    std::string value = row.fn(&memory);
    memory.Close();
    return value;
}

/** The hex value in a tool's output ("<hash>  <file>", "XXH3 (<file>) = <hash>", "<hash>"), in lower case. */
std::string ToolValue(std::string out)
{
    if (const size_t eq = out.rfind("= "); eq != std::string::npos)
        out = out.substr(eq + 2);
    out = out.substr(0, out.find(' '));
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// --- Known answers ----------------------------------------------------------------------------------------------

bool LoadBytes()
{
    Bytes() = IoBlock(static_cast<size_t>(tessarin::bench::BenchFileSize()));
    uint8_t* const out = Bytes().data();
    IoBlock block(kBlock);
    return PreadLoop(block.data(), [&](const uint8_t* data, size_t length, uint64_t offset) {
        std::memcpy(out + offset, data, length);
    });
}

bool CheckKnownAnswers()
{
    if (!LoadBytes()) {
        std::fprintf(stderr, "cannot read the bench file\n");
        return false;
    }
    // The provider delivers the file's bytes in order.
    bool same = true;
    const bool read = ProviderLoop([&](const uint8_t* data, size_t length, uint64_t offset) {
        same = same && std::memcmp(data, Bytes().data() + offset, length) == 0;
    });
    if (!read || !same) {
        std::fprintf(stderr, "the provider did not deliver the file\n");
        return false;
    }
    for (const Row& row : kRows) {
        std::vector<std::string> args = row.tool;
        args.push_back(tessarin::bench::BenchFilePath());
        const std::string theirs = ToolValue(tessarin::bench::RunTool(args));
        const std::string file = Lower(RowOverFile(row));
        const std::string memory = Lower(RowOverMemory(row));
        if (theirs.empty() || file != theirs || memory != theirs) {
            std::fprintf(stderr, "%s: %s %s, file %s, memory %s\n", row.name, row.tool[0].c_str(), theirs.c_str(),
                         file.c_str(), memory.c_str());
            return false;
        }
    }
    return true;
}

// --- Timed ------------------------------------------------------------------------------------------------------

/** The process's system time in seconds: the kernel's copy out of the page cache is most of it. */
double SystemSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_stime.tv_sec) + static_cast<double>(usage.ru_stime.tv_usec) / 1e6;
}

/** Times the iterations of run (false: failed) and reports bytes per second and system seconds per pass. */
template <class Run>
void Timed(benchmark::State& state, Run&& run)
{
    const double systemBefore = SystemSeconds();
    for (auto _ : state) {
        if (!run()) {
            state.SkipWithError("the read or the row failed");
            return;
        }
    }
    state.counters["sys_s"] = benchmark::Counter(SystemSeconds() - systemBefore, benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * tessarin::bench::BenchFileSize());
}

void PreadPastPage(benchmark::State& state, size_t past)
{
    IoBlock block(kBlock + past);
    Timed(state, [&] { return PreadLoop(block.data() + past, Touch); });
}

void BM_Read_PreadLoop_PageAligned(benchmark::State& state)
{
    PreadPastPage(state, 0);
}

void BM_Read_PreadLoop_16PastPage(benchmark::State& state)
{
    PreadPastPage(state, 16);
}

void BM_Read_Provider(benchmark::State& state)
{
    Timed(state, [] { return ProviderLoop(Touch); });
}

void RowFile(benchmark::State& state, const Row& row)
{
    Timed(state, [&] { return !RowOverFile(row).empty(); });
}

void RowMemory(benchmark::State& state, const Row& row)
{
    Timed(state, [&] { return !RowOverMemory(row).empty(); });
}

} // namespace

BENCHMARK(BM_Read_PreadLoop_PageAligned)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_Read_PreadLoop_16PastPage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_Read_Provider)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

#define IO_ROW(index, name)                                                                                            \
    BENCHMARK_CAPTURE(RowFile, name##_file, kRows[index])->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0); \
    BENCHMARK_CAPTURE(RowMemory, name##_memory, kRows[index])                                                          \
        ->Unit(benchmark::kMillisecond)                                                                                \
        ->UseRealTime()                                                                                                \
        ->MinTime(1.0)

IO_ROW(0, xxh3_64);
IO_ROW(1, crc32c);
IO_ROW(2, md5);
IO_ROW(3, sha256);

int main(int argc, char** argv)
{
    return tessarin::bench::RunOverBenchFile(argc, argv, CheckKnownAnswers);
}
