// SPDX-License-Identifier: GPL-3.0-or-later
// Row functions over a 1 GiB file in the page cache, beside the same Crypto++ hash over the same bytes
// already in memory, and BLAKE2b beside `b2sum` on the same file. Set TESSARIN_BENCH_DIR to choose where the file goes
// (default: TMPDIR, else /tmp).
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1

#include "bench/bench_file.h"
#include "data/CBufferDataProvider.h"
#include "data/CFileDataProvider.h"
#include "hashing/DigestOperations.h"

#include <benchmark/benchmark.h>

#include <cryptopp/blake2.h>
#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <cryptopp/md5.h>
#include <cryptopp/sha.h>

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Measures what the program's row functions cost over a file, against the bare library hash over
// the same bytes in memory and the b2sum tool. The Fixture keeps the data twice, as a vector and
// as a cached file, and main publishes it through g_fixture. The BENCHMARK macros register before
// main starts, but their functions run only in RunSpecifiedBenchmarks, when g_fixture is set.
// CheckKnownAnswers comes before that and stops the program on a wrong digest, because the timed
// loops do not check their results.
constexpr uint64_t kFileSize = uint64_t(1) << 30;

struct Fixture
{
    // Must stay declared before path: members are initialised in declaration order, and path's
    // initialiser writes these bytes to the file.
    std::vector<CryptoPP::byte> bytes = tessarin::bench::PseudoRandomBytes(kFileSize);
    std::string path = tessarin::bench::WriteCachedFile("tessarin-bench-hashing", bytes);
    CFileDataProvider* file = nullptr;

    Fixture()
    {
        file = new CFileDataProvider();
        file->SetFileName(path.c_str());
        // An empty path ends the test before Open. The size comparison catches a file that was cut
        // short.
        if (path.empty() || !file->Open() || file->GetSize() != kFileSize) {
            std::fprintf(stderr, "cannot write the 1 GiB file in %s\n", tessarin::bench::BenchFolder().c_str());
            std::exit(1);
        }
    }
    ~Fixture()
    {
        // The provider is given up through Release rather than delete, and before its file is
        // unlinked.
        file->Release();
        unlink(path.c_str());
    }
};

Fixture* g_fixture = nullptr;

// The source pumps all its data in the constructor, so hex is complete when the statement ends. It
// owns the filters made with new and deletes them; hash and hex are only referenced. HexEncoder
// writes upper case by default.
template <class Hash>
std::string InMemoryHex()
{
    Hash hash;
    std::string hex;
    CryptoPP::StringSource(g_fixture->bytes.data(), g_fixture->bytes.size(), true,
                           new CryptoPP::HashFilter(hash, new CryptoPP::HexEncoder(new CryptoPP::StringSink(hex))));
    return hex;
}

// b2sum prints the digest in lower case, then the file name.
std::string B2sumHex()
{
    std::string out = tessarin::bench::RunTool({"b2sum", g_fixture->path});
    // Without a blank the whole text is kept, so no output gives an empty string, which B2sumFile
    // reports as a failure.
    std::string hex = out.substr(0, out.find(' '));
    for (char& c : hex)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return hex;
}

// Known answers first: the rows over "abc" (hashlib), then each row over the file equal to the library over
// the same bytes in memory.
bool CheckKnownAnswers()
{
    const char abc[] = "abc";
    auto* memory = new CBufferDataProvider();
    // The length 3 leaves out the terminating zero of the literal.
    memory->SetBuffer(abc, 3);
    memory->Open();
    const bool abcOk = ComputeHash_SHA256(memory, 0, 3, nullptr, 0) ==
                           "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD" &&
                       ComputeHash_MD5(memory, 0, 3, nullptr, 0) == "900150983CD24FB0D6963F7D28E17F72" &&
                       ComputeHash_BLAKE2b(memory, 0, 3, nullptr, 0) ==
                           "BA80A53F981C4D0D6A2797B69F12F6E94C212F14685AC4B74B12BB6FDBFFA2D17D87C5392AAB792DC252D5DE453"
                           "3CC9518D38AA8DBF1925AB92386EDD4009923";
    memory->Release();
    IDataProvider* file = g_fixture->file;
    // A wrong "abc" answer skips all of this. Otherwise it takes eight passes over 1 GiB: file and
    // memory for each of the three rows, then b2sum and the library once more.
    return abcOk && ComputeHash_SHA256(file, 0, kFileSize, nullptr, 0) == InMemoryHex<CryptoPP::SHA256>() &&
           ComputeHash_MD5(file, 0, kFileSize, nullptr, 0) == InMemoryHex<CryptoPP::Weak::MD5>() &&
           ComputeHash_BLAKE2b(file, 0, kFileSize, nullptr, 0) == InMemoryHex<CryptoPP::BLAKE2b>() &&
           B2sumHex() == InMemoryHex<CryptoPP::BLAKE2b>();
}

// The row is a template argument, so each one becomes a function of its own with the signature
// BENCHMARK expects.
template <std::string (*Row)(IDataProvider*, uint64_t, uint64_t, char*, int)>
void RowOverFile(benchmark::State& state)
{
    char error[1024];
    for (auto _ : state) {
        benchmark::DoNotOptimize(Row(g_fixture->file, 0, kFileSize, error, sizeof(error)));
    }
    // Needs 64 bits: four iterations make 4 * 1073741824 = 4294967296 bytes, one more than 32 bits
    // can hold.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

template <class Hash>
void LibraryInMemory(benchmark::State& state)
{
    // Sized by the hash type: 32 bytes for SHA256, 16 for MD5.
    CryptoPP::byte digest[Hash::DIGESTSIZE];
    for (auto _ : state) {
        Hash hash;
        hash.CalculateDigest(digest, g_fixture->bytes.data(), g_fixture->bytes.size());
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

BENCHMARK(RowOverFile<ComputeHash_SHA256>)
    ->Name("SHA256/ComputeHash_SHA256_file")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);
BENCHMARK(LibraryInMemory<CryptoPP::SHA256>)
    ->Name("SHA256/CryptoPP_in_memory")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);
BENCHMARK(RowOverFile<ComputeHash_MD5>)->Name("MD5/ComputeHash_MD5_file")->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(LibraryInMemory<CryptoPP::Weak::MD5>)
    ->Name("MD5/CryptoPP_in_memory")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);
BENCHMARK(RowOverFile<ComputeHash_BLAKE2b>)
    ->Name("BLAKE2b/ComputeHash_BLAKE2b_file")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);
BENCHMARK(LibraryInMemory<CryptoPP::BLAKE2b>)
    ->Name("BLAKE2b/CryptoPP_in_memory")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);

void B2sumFile(benchmark::State& state)
{
    for (auto _ : state) {
        if (B2sumHex().empty())
            state.SkipWithError("b2sum failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
// Timed by the wall clock, because b2sum hashes in a child process and this process's CPU time
// would show almost none of it.
BENCHMARK(B2sumFile)->Name("BLAKE2b/b2sum_file")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Fixture fixture;
    g_fixture = &fixture;
    if (!CheckKnownAnswers()) {
        std::fprintf(stderr, "known-answer check failed: not timing\n");
        // The fixture is a local of main, so this return also removes the 1 GiB file.
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
