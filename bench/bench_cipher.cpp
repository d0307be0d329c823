// SPDX-License-Identifier: GPL-3.0-or-later
// AES-256 in CTR and GCM over a 1 GiB file in the page cache, through the cipher table's entry from a file
// provider to a file provider, beside the same Crypto++ cipher over the same bytes in memory and beside the
// bare cost of reading and writing those bytes through the page cache. The output file is overwritten in place
// on every run, so the figures show the cipher path rather than the file system allocating pages.
#include "bench/bench_file.h"
#include "cipher/CipherTable.h"
#include "data/CBufferDataProvider.h"
#include "data/CExpandableBufferDataProvider.h"
#include "data/CFileDataProvider.h"

#include <benchmark/benchmark.h>
#include <cryptopp/aes.h>
#include <cryptopp/gcm.h>
#include <cryptopp/modes.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kFileSize = 1ull << 30;
constexpr size_t kCopyChunk = 1 << 20;

// NIST SP 800-38A F.5.5 (CTR-AES256), first two blocks.
const uint8_t kKey[32] = {0x60, 0x3d, 0xeb, 0x10, 0x15, 0xca, 0x71, 0xbe, 0x2b, 0x73, 0xae,
                          0xf0, 0x85, 0x7d, 0x77, 0x81, 0x1f, 0x35, 0x2c, 0x07, 0x3b, 0x61,
                          0x08, 0xd7, 0x2d, 0x98, 0x10, 0xa3, 0x09, 0x14, 0xdf, 0xf4};
const uint8_t kCounter[16] = {0xf0, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7,
                              0xf8, 0xf9, 0xfa, 0xfb, 0xfc, 0xfd, 0xfe, 0xff};
const char* const kPlainHex = "6BC1BEE22E409F96E93D7E117393172AAE2D8A571E03AC9C9EB76FAC45AF8E51";
const char* const kCtrHex = "601EC313775789A5B7A7F504BBF3D228F443E3CA4D62B59ACA84E990CACAF5C5";
// python3-cryptography: AESGCM(key).encrypt(bytes.fromhex("cafebabefacedbaddecaf888"), plain, None)
const uint8_t kNonce[12] = {0xca, 0xfe, 0xba, 0xbe, 0xfa, 0xce, 0xdb, 0xad, 0xde, 0xca, 0xf8, 0x88};
const char* const kGcmHex = "CCE65692C1064EED7FA3046AA46BD8EAA9C7AA990B4F968BAE83CAE728C04F8C"
                            "2B20200EA73FEB1C19810C0CD8FD13D2";

std::string Hex(const uint8_t* data, size_t size)
{
    std::string out;
    char pair[3];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(pair, sizeof pair, "%02X", data[i]);
        out += pair;
    }
    return out;
}

std::vector<uint8_t> FromHex(const char* hex)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex + i, 2), nullptr, 16)));
    return out;
}

const CipherTableRow& AesRow()
{
    return CipherTable[2];
}

int RunAes(IDataProvider* in, uint64_t size, IDataProvider* out, CipherModeId mode, char* error)
{
    const bool gcm = mode == CipherModeId::GCM;
    return AesRow().entry.block(in, 0, size, out, kKey, sizeof kKey, gcm ? kNonce : kCounter,
                                gcm ? sizeof kNonce : sizeof kCounter, nullptr, 0, 0, mode, CipherPadding::None,
                                CipherDirection::Encrypt, nullptr, error, 1024);
}

/** The entry must give the published answers before anything is timed. */
bool KnownAnswersHold()
{
    std::vector<uint8_t> plain = FromHex(kPlainHex);
    for (CipherModeId mode : {CipherModeId::CTR, CipherModeId::GCM}) {
        CBufferDataProvider in;
        in.SetBuffer(plain.data(), plain.size());
        in.Open();
        CExpandableBufferDataProvider out;
        out.Reset(4096);
        out.SetWritable(1);
        out.Open();
        char error[1024];
        if (!RunAes(&in, plain.size(), &out, mode, error)) {
            std::fprintf(stderr, "known answer failed: %s\n", error);
            return false;
        }
        const std::string got = Hex(out.GetBuffer(), static_cast<size_t>(out.GetSize()));
        if (got != (mode == CipherModeId::CTR ? kCtrHex : kGcmHex)) {
            std::fprintf(stderr, "known answer differs: %s\n", got.c_str());
            return false;
        }
    }
    return true;
}

/**
 * The 1 GiB input file and the output it is overwritten into (both written in full once and in the page cache, so
 * every run reads and overwrites cached pages), and the input's bytes in memory.
 */
struct Fixture
{
    std::vector<uint8_t> bytes = tessarin::bench::PseudoRandomBytes(kFileSize);
    std::string input = tessarin::bench::WriteCachedFile("tessarin-bench-input", bytes);
    std::string output = tessarin::bench::WriteCachedFile("tessarin-bench-output", bytes);

    Fixture()
    {
        if (input.empty() || output.empty()) {
            Remove();
            std::abort();
        }
    }

    ~Fixture() { Remove(); }

    void Remove()
    {
        for (const std::string& path : {input, output}) {
            if (!path.empty())
                unlink(path.c_str());
        }
    }
};

Fixture& Files()
{
    static Fixture fixture;
    return fixture;
}

void EntryFileToFile(benchmark::State& state, CipherModeId mode)
{
    Fixture& f = Files();
    char error[1024];
    for (auto _ : state) {
        CFileDataProvider in;
        in.SetFileName(f.input.c_str());
        in.Open();
        CFileDataProvider out;
        out.SetFileName(f.output.c_str());
        out.SetCreationDisposition(CFileDataProvider::kOpenAlways); // overwrite in place: no truncation per run
        out.SetWritable(1);
        out.Open();
        if (!RunAes(&in, kFileSize, &out, mode, error)) {
            state.SkipWithError(error);
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

template <class Mode>
void LibraryInMemory(benchmark::State& state, bool gcm)
{
    Fixture& f = Files();
    std::vector<uint8_t> out(kFileSize);
    for (auto _ : state) {
        typename Mode::Encryption cipher;
        cipher.SetKeyWithIV(kKey, sizeof kKey, gcm ? kNonce : kCounter, gcm ? sizeof kNonce : sizeof kCounter);
        cipher.ProcessString(out.data(), f.bytes.data(), f.bytes.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

/** What moving the bytes through the page cache costs on its own: pread and pwrite in 1 MiB pieces. */
void PageCacheCopy(benchmark::State& state)
{
    Fixture& f = Files();
    std::vector<uint8_t> buffer(kCopyChunk);
    for (auto _ : state) {
        const int in = open(f.input.c_str(), O_RDONLY);
        const int out = open(f.output.c_str(), O_WRONLY | O_CREAT, 0600);
        for (uint64_t off = 0; off < kFileSize; off += kCopyChunk) {
            if (pread(in, buffer.data(), kCopyChunk, static_cast<off_t>(off)) < 0 ||
                pwrite(out, buffer.data(), kCopyChunk, static_cast<off_t>(off)) < 0)
                std::abort();
        }
        close(in);
        close(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

void BM_AES256_CTR_Entry_FileToFile(benchmark::State& s)
{
    EntryFileToFile(s, CipherModeId::CTR);
}
void BM_AES256_CTR_Library_InMemory(benchmark::State& s)
{
    LibraryInMemory<CryptoPP::CTR_Mode<CryptoPP::AES>>(s, false);
}
void BM_AES256_GCM_Entry_FileToFile(benchmark::State& s)
{
    EntryFileToFile(s, CipherModeId::GCM);
}
void BM_AES256_GCM_Library_InMemory(benchmark::State& s)
{
    LibraryInMemory<CryptoPP::GCM<CryptoPP::AES>>(s, true);
}
void BM_PageCache_ReadWrite_NoCipher(benchmark::State& s)
{
    PageCacheCopy(s);
}

/**
 * The two runs back to back in every iteration, so that a busy machine slows both alike: the time is the entry's,
 * and the counters give both means and their ratio (entry / in memory).
 */
template <class Mode>
void EntryBesideLibrary(benchmark::State& state, CipherModeId mode)
{
    Fixture& f = Files();
    const bool gcm = mode == CipherModeId::GCM;
    std::vector<uint8_t> out(kFileSize);
    char error[1024];
    double memorySeconds = 0;
    double entrySeconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        typename Mode::Encryption cipher;
        cipher.SetKeyWithIV(kKey, sizeof kKey, gcm ? kNonce : kCounter, gcm ? sizeof kNonce : sizeof kCounter);
        cipher.ProcessString(out.data(), f.bytes.data(), f.bytes.size());
        benchmark::DoNotOptimize(out.data());
        auto t1 = std::chrono::steady_clock::now();
        CFileDataProvider in;
        in.SetFileName(f.input.c_str());
        in.Open();
        CFileDataProvider file;
        file.SetFileName(f.output.c_str());
        file.SetCreationDisposition(CFileDataProvider::kOpenAlways);
        file.SetWritable(1);
        file.Open();
        if (!RunAes(&in, kFileSize, &file, mode, error)) {
            state.SkipWithError(error);
            break;
        }
        auto t2 = std::chrono::steady_clock::now();
        memorySeconds += std::chrono::duration<double>(t1 - t0).count();
        entrySeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["in_memory_ms"] = memorySeconds / n * 1000;
    state.counters["entry_ms"] = entrySeconds / n * 1000;
    state.counters["ratio"] = entrySeconds / memorySeconds;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

void BM_AES256_CTR_EntryBesideLibrary(benchmark::State& s)
{
    EntryBesideLibrary<CryptoPP::CTR_Mode<CryptoPP::AES>>(s, CipherModeId::CTR);
}
void BM_AES256_GCM_EntryBesideLibrary(benchmark::State& s)
{
    EntryBesideLibrary<CryptoPP::GCM<CryptoPP::AES>>(s, CipherModeId::GCM);
}

BENCHMARK(BM_AES256_CTR_Library_InMemory)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_AES256_CTR_Entry_FileToFile)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_AES256_GCM_Library_InMemory)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_AES256_GCM_Entry_FileToFile)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_PageCache_ReadWrite_NoCipher)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_AES256_CTR_EntryBesideLibrary)->Unit(benchmark::kMillisecond)->Iterations(8)->UseManualTime();
BENCHMARK(BM_AES256_GCM_EntryBesideLibrary)->Unit(benchmark::kMillisecond)->Iterations(8)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    if (!KnownAnswersHold())
        return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Files(); // build the 1 GiB file before the first timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
