// SPDX-License-Identifier: GPL-3.0-or-later
// CRC engine over a large file against `rhash --crc32` / `--crc32c` on the same file, in one run.
// TESSARIN_BENCH_FILE names the file (default: a fresh one under $TMPDIR, removed at exit);
// TESSARIN_BENCH_MIB its size when created (default 1024).
#include <benchmark/benchmark.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "bench/bench_file.h"
#include "data/CFileDataProvider.h"
#include "hashing/CrcEngine.h"

namespace {

// These values are what InitFromCatalogue takes to select a model; the set covers both bit orders
// and the widths 16, 32 and 64.
constexpr uint32_t kCrc32 = 99;  // CRC-32/ISO-HDLC, reflected
constexpr uint32_t kCrc32c = 98; // CRC-32/ISCSI, reflected
constexpr uint32_t kBzip2 = 95;  // CRC-32/BZIP2, MSB-first
constexpr uint32_t kCrc64 = 110; // CRC-64/XZ, reflected
constexpr uint32_t kCrc16 = 79;  // CRC-16/XMODEM, MSB-first

// Opens and closes the file on each call, so a timed call includes that cost as well as reading
// and computing. Gives nullopt when the name or the open is refused.
std::optional<uint64_t> EngineOverFile(const CCrcEngine& engine, const std::string& path)
{
    CFileDataProvider file;
    if (!file.SetFileName(path.c_str()) || !file.Open())
        return std::nullopt;
    const auto value = engine.ComputeDataProvider(&file, 0, file.GetSize());
    file.Close();
    return value;
}

// The engine is set up once, before the loop, so model initialisation stays out of the measured
// time.
void EngineFile(benchmark::State& state, uint32_t model)
{
    const std::string& path = tessarin::bench::BenchFilePath();
    auto engine = std::make_unique<CCrcEngine>();
    engine->InitFromCatalogue(model);
    for (auto _ : state) {
        const auto value = EngineOverFile(*engine, path);
        if (!value) {
            // SkipWithError only marks the run as failed; the return is what leaves the loop.
            state.SkipWithError("engine failed to read the file");
            return;
        }
        benchmark::DoNotOptimize(*value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * tessarin::bench::BenchFileSize());
}

// Each iteration starts a new process, so the time includes process start-up and reading its
// output through the pipe. RunTool reports failure as an empty string.
void RhashFile(benchmark::State& state, const char* option)
{
    const std::string& path = tessarin::bench::BenchFilePath();
    for (auto _ : state) {
        if (tessarin::bench::RunTool({"rhash", option, "--printf=%x{crc32}", path}).empty()) {
            state.SkipWithError("rhash failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * tessarin::bench::BenchFileSize());
}

// Times the computation alone, with no file access: 1 << 20 is 1,048,576 bytes, filled before the
// loop.
void EngineMemory(benchmark::State& state, uint32_t model)
{
    const std::vector<uint8_t> data(1 << 20, 0x5A);
    auto engine = std::make_unique<CCrcEngine>();
    engine->InitFromCatalogue(model);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine->ComputeBuffer(data.data(), data.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}

// Known answers first: the check value of the catalogue, then the engine against rhash on the bench file.
bool CheckKnownAnswers()
{
    CCrcEngine engine;
    engine.InitFromCatalogue(kCrc32);
    // Length 9 leaves out the literal's terminating zero, which would change the CRC.
    if (engine.ComputeBuffer(reinterpret_cast<const uint8_t*>("123456789"), 9) != 0xCBF43926) {
        std::fprintf(stderr, "CRC-32 check value wrong\n");
        return false;
    }
    const std::string& path = tessarin::bench::BenchFilePath();
    for (const auto& [model, option, field] :
         {std::tuple{kCrc32, "--crc32", "%x{crc32}"}, std::tuple{kCrc32c, "--crc32c", "%x{crc32c}"}}) {
        // The one engine is initialised again for each model, replacing the CRC-32 setup used
        // above.
        engine.InitFromCatalogue(model);
        const auto ours = EngineOverFile(engine, path);
        const std::string theirs = tessarin::bench::RunTool({"rhash", option, std::string("--printf=") + field, path});
        char text[32];
        // Padded to eight lowercase digits to compare as text with rhash: 0x1A2B becomes 00001a2b.
        std::snprintf(text, sizeof(text), "%08" PRIx64, ours.value_or(0));
        // A failed read prints as 00000000, so ours is tested separately. If rhash cannot run,
        // theirs is empty and never equals text, which ends the program before any timing.
        if (!ours || theirs != text) {
            std::fprintf(stderr, "%s: engine %s, rhash %s\n", option, text, theirs.c_str());
            return false;
        }
    }
    return true;
}

} // namespace

// Wall-clock time is needed for a fair comparison, because rhash works in a child process whose
// CPU time is not counted in this one's.
BENCHMARK_CAPTURE(EngineFile, crc32_iso_hdlc, kCrc32)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK_CAPTURE(RhashFile, rhash_crc32, "--crc32")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK_CAPTURE(EngineFile, crc32c_iscsi, kCrc32c)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK_CAPTURE(RhashFile, rhash_crc32c, "--crc32c")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK_CAPTURE(EngineFile, crc32_bzip2_msb, kBzip2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK_CAPTURE(EngineFile, crc64_xz, kCrc64)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
// These run within this process and keep the library's default time unit and minimum time.
BENCHMARK_CAPTURE(EngineMemory, crc32_1MiB, kCrc32);
BENCHMARK_CAPTURE(EngineMemory, crc16_xmodem_1MiB, kCrc16);
BENCHMARK_CAPTURE(EngineMemory, crc64_xz_1MiB, kCrc64);

int main(int argc, char** argv)
{
    // The bench file is prepared before CheckKnownAnswers is called; until then BenchFilePath() is
    // empty.
    return tessarin::bench::RunOverBenchFile(argc, argv, CheckKnownAnswers);
}
