// SPDX-License-Identifier: GPL-3.0-or-later
// SHA-256 of a 1 GiB file (in the page cache) through IDataProviderSource, beside the same bytes hashed in memory.
#include "bench/bench_file.h"
#include "data/CFileDataProvider.h"
#include "data/IDataProviderSource.h"

#include <cryptopp/files.h>
#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <cryptopp/sha.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

// 2^30 = 1,073,741,824 bytes. The expected digest belongs to this size and to the fill pattern in
// Fixture, so changing either requires a new digest.
constexpr std::uint64_t kSize = std::uint64_t(1) << 30;
// python3: sha256 of the 1 GiB made of the 251-byte cycle (i * 131 + 7) mod 251.
constexpr const char* kExpected = "AFF7BF9FA0F49403AF83E8BFCFACE1C576EB91F801F0DB296E1D67443ED71E70";

// Holds the same bytes twice, in memory and in a file, so that every contender hashes identical
// input.
struct Fixture
{
    std::string bytes;
    std::string path;

    Fixture()
    {
        bytes.resize(kSize);
        for (std::uint64_t i = 0; i < kSize; ++i) {
            // Gives 7, 138, 18 for i = 0, 1, 2 (262 + 7 = 269, less 251) and repeats from i = 251.
            bytes[i] = static_cast<char>((i % 251 * 131 + 7) % 251);
        }
        path = tessarin::bench::WriteCachedFile(
            "tessarin-bench-data", std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        if (path.empty()) {
            std::fprintf(stderr, "cannot write the 1 GiB file in %s\n", tessarin::bench::BenchFolder().c_str());
            std::exit(1);
        }
    }
    ~Fixture() { ::unlink(path.c_str()); }
};

// Built on the first call, which Run makes before its timed loop; destroyed at normal exit, which
// removes the file.
Fixture& Data()
{
    static Fixture fixture;
    return fixture;
}

std::string HashInMemory()
{
    CryptoPP::SHA256 hash;
    std::string digest;
    // The true argument pumps all input inside the constructor, so digest is complete after this
    // statement. The source owns the chained filters, but hash is only referenced and must outlive
    // it. HexEncoder writes uppercase by default, matching kExpected.
    CryptoPP::StringSource(reinterpret_cast<const CryptoPP::byte*>(Data().bytes.data()), Data().bytes.size(), true,
                           new CryptoPP::HashFilter(hash, new CryptoPP::HexEncoder(new CryptoPP::StringSink(digest))));
    return digest;
}

std::string HashThroughProvider()
{
    CFileDataProvider file;
    file.SetFileName(Data().path.c_str());
    file.Open();
    CryptoPP::SHA256 hash;
    std::string digest;
    // Declared after file and hash, so it is destroyed before the objects it refers to.
    IDataProviderSource source(
        &file, 0, file.GetSize(), true,
        new CryptoPP::HashFilter(hash, new CryptoPP::HexEncoder(new CryptoPP::StringSink(digest))));
    return digest;
}

std::string HashThroughFileSource()
{
    CryptoPP::SHA256 hash;
    std::string digest;
    // The library's own file reader with the same filter chain, as a baseline for the provider.
    CryptoPP::FileSource(Data().path.c_str(), true,
                         new CryptoPP::HashFilter(hash, new CryptoPP::HexEncoder(new CryptoPP::StringSink(digest))));
    return digest;
}

// The first Hash() call is untimed: it builds the fixture if needed and stops a wrong result from
// being measured.
template <std::string (*Hash)()>
void Run(benchmark::State& state)
{
    if (Hash() != kExpected) {
        state.SkipWithError("wrong digest");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(Hash());
    }
    // Three iterations, for example, count as 3 GiB.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}

void BM_Sha256_InMemory(benchmark::State& state)
{
    Run<HashInMemory>(state);
}
void BM_Sha256_IDataProviderSource(benchmark::State& state)
{
    Run<HashThroughProvider>(state);
}
void BM_Sha256_CryptoppFileSource(benchmark::State& state)
{
    Run<HashThroughFileSource>(state);
}

// With UseRealTime, the minimum of three seconds is measured in wall-clock time, which includes
// waiting for file reads.
BENCHMARK(BM_Sha256_InMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_Sha256_IDataProviderSource)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_Sha256_CryptoppFileSource)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

} // namespace

BENCHMARK_MAIN();
