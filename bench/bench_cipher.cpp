// SPDX-License-Identifier: GPL-3.0-or-later
// AES-256 in CTR and GCM over a 1 GiB file in the page cache, through the cipher table's entry from a file
// provider to a file provider, beside the same Crypto++ cipher over the same bytes in memory, beside
// `openssl enc -aes-256-ctr` file to file, and beside the bare cost of reading and writing those bytes. Every
// output is created anew on every run, as the program does. BM_AES256_AllInOneRun times every contender in each
// iteration, so that a busy machine slows them alike, and reports each mean and each ratio to the library, from the
// means and from the fastest runs.
#include "app/tabs/shared/RunOutput.h"
#include "bench/bench_file.h"
#include "cipher/CipherTable.h"
#include "data/CBufferDataProvider.h"
#include "data/CExpandableBufferDataProvider.h"
#include "data/CFileDataProvider.h"
#include "platform/sys/IoBlock.h"

#include <benchmark/benchmark.h>
#include <cryptopp/aes.h>
#include <cryptopp/ccm.h>
#include <cryptopp/eax.h>
#include <cryptopp/gcm.h>
#include <cryptopp/modes.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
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

int RunAes(IDataProvider* in, uint64_t size, IDataProvider* out, CipherModeId mode, char* error,
           CipherDirection direction = CipherDirection::Encrypt)
{
    const bool gcm = mode == CipherModeId::GCM;
    int32_t authOK = 0;
    const int ok = AesRow().entry.block(in, 0, size, out, kKey, sizeof kKey, gcm ? kNonce : kCounter,
                                        gcm ? sizeof kNonce : sizeof kCounter, nullptr, 0, 0, mode, CipherPadding::None,
                                        direction, &authOK, error, 1024);
    return gcm && direction == CipherDirection::Decrypt ? ok && authOK : ok;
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
        std::vector<uint8_t> sealed = FromHex(mode == CipherModeId::CTR ? kCtrHex : kGcmHex);
        CBufferDataProvider back;
        back.SetBuffer(sealed.data(), sealed.size());
        back.Open();
        CExpandableBufferDataProvider opened;
        opened.Reset(4096);
        opened.SetWritable(1);
        opened.Open();
        if (!RunAes(&back, sealed.size(), &opened, mode, error, CipherDirection::Decrypt) ||
            Hex(opened.GetBuffer(), static_cast<size_t>(opened.GetSize())) != kPlainHex) {
            std::fprintf(stderr, "decryption known answer failed: %s\n", error);
            return false;
        }
    }
    return true;
}

/**
 * The 1 GiB input file, its GCM encryption (ciphertext and tag, for the decryptions) and the folder's output
 * path, which every run creates anew; the files sit in the page cache. The input's bytes stay in memory.
 */
struct Fixture
{
    std::vector<uint8_t> bytes = tessarin::bench::PseudoRandomBytes(kFileSize);
    std::vector<uint8_t> sealedBytes = Seal(bytes);
    std::string input = tessarin::bench::WriteCachedFile("tessarin-bench-input", bytes);
    std::string sealed = tessarin::bench::WriteCachedFile("tessarin-bench-sealed", sealedBytes);
    std::string output = input.empty() ? std::string() : input + ".out";

    Fixture()
    {
        if (input.empty() || sealed.empty()) {
            Remove();
            std::abort();
        }
    }

    ~Fixture() { Remove(); }

    static std::vector<uint8_t> Seal(const std::vector<uint8_t>& plain)
    {
        std::vector<uint8_t> out(plain.size() + 16);
        CryptoPP::GCM<CryptoPP::AES>::Encryption gcm;
        gcm.SetKeyWithIV(kKey, sizeof kKey, kNonce, sizeof kNonce);
        gcm.EncryptAndAuthenticate(out.data(), out.data() + plain.size(), 16, kNonce, sizeof kNonce, nullptr, 0,
                                   plain.data(), plain.size());
        return out;
    }

    void Remove()
    {
        for (const std::string& path : {input, sealed, output}) {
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
        unlink(f.output.c_str()); // a new file every run, as the program makes
        CFileDataProvider out;
        out.SetFileName(f.output.c_str());
        out.SetWritable(1);
        out.Open();
        if (!RunAes(&in, kFileSize, &out, mode, error)) {
            state.SkipWithError(error);
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

/**
 * As the pages write: through the one output writer, over the output of the previous run (the common case of
 * running a command again), which is replaced whole at the end. Its first blocks must be the library's.
 */
void EntryThroughRunOutput(benchmark::State& state)
{
    Fixture& f = Files();
    char error[1024];
    for (auto _ : state) {
        CFileDataProvider in;
        in.SetFileName(f.input.c_str());
        in.Open();
        CRunOutput out;
        if (!out.Create(f.output)) {
            state.SkipWithError(out.ErrorText().c_str());
            break;
        }
        if (!RunAes(&in, kFileSize, out.Data(), CipherModeId::CTR, error)) {
            state.SkipWithError(error);
            break;
        }
        if (!out.Commit()) {
            state.SkipWithError(out.ErrorText().c_str());
            break;
        }
    }
    uint8_t head[64] = {}, expected[64] = {};
    CryptoPP::CTR_Mode<CryptoPP::AES>::Encryption ctr;
    ctr.SetKeyWithIV(kKey, sizeof kKey, kCounter, sizeof kCounter);
    ctr.ProcessData(expected, f.bytes.data(), sizeof expected);
    const int fd = open(f.output.c_str(), O_RDONLY | O_CLOEXEC);
    const bool same = fd >= 0 && pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head) &&
                      std::memcmp(head, expected, sizeof head) == 0;
    if (fd >= 0)
        close(fd);
    if (!same)
        state.SkipWithError("the written output is not the library's");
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
    tessarin::sys::IoBlock buffer(kCopyChunk);
    for (auto _ : state) {
        const int in = open(f.input.c_str(), O_RDONLY);
        unlink(f.output.c_str());
        const int out = open(f.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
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
void BM_AES256_CTR_Entry_RunOutputOverTheLastOne(benchmark::State& s)
{
    EntryThroughRunOutput(s);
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

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

/**
 * Puts every file contender in the same state before it is timed: a previous output, written in large pieces, has
 * just been removed, so the pages its output takes were in use a moment ago. On a virtual machine that hands free
 * memory back to its host, a page that sat free for a while costs a fault on the host at its first touch, several
 * times the copy; without this, whichever contender follows a pause or another process's small writes pays for
 * it. The run still creates its output anew.
 */
void SettleOutput(const std::string& output)
{
    static const tessarin::sys::IoBlock piece = [] {
        tessarin::sys::IoBlock block(kCopyChunk);
        std::memset(block.data(), 0x5A, block.size());
        return block;
    }();
    unlink(output.c_str());
    const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        std::abort();
    for (uint64_t off = 0; off < kFileSize; off += kCopyChunk) {
        if (pwrite(fd, piece.data(), piece.size(), static_cast<off_t>(off)) < 0)
            std::abort();
    }
    close(fd);
    unlink(output.c_str());
}

/** Runs the entry from the file inPath to a new file at the fixture's output path (removed beforehand). */
bool EntryFromFile(const std::string& inPath, uint64_t size, CipherModeId mode, CipherDirection direction, char* error)
{
    CFileDataProvider in;
    in.SetFileName(inPath.c_str());
    CFileDataProvider out;
    out.SetFileName(Files().output.c_str());
    out.SetWritable(1);
    if (!in.Open() || !out.Open()) {
        std::snprintf(error, 1024, "cannot open the files");
        return false;
    }
    return RunAes(&in, size, &out, mode, error, direction) == 1;
}

/** Runs the entry between two memory blocks: the engine's own cost, without the file system's. */
bool EntryInMemory(std::vector<uint8_t>& input, uint64_t size, std::vector<uint8_t>& output, CipherModeId mode,
                   CipherDirection direction, char* error)
{
    CBufferDataProvider in;
    in.SetBuffer(input.data(), size);
    in.Open();
    CBufferDataProvider out;
    out.SetBuffer(output.data(), output.size());
    out.SetWritable(1);
    out.Open();
    return RunAes(&in, size, &out, mode, error, direction) == 1;
}

/**
 * Every contender in every iteration: the library in memory (CTR, GCM encryption and decryption), the entry file
 * to file (CTR both ways, GCM both ways) and between memory blocks, openssl enc CTR file to file. The counters give
 * each mean in ms and each entry's ratio to its library figure (GCM decryption: to the library's one-pass decryption).
 */
void AllInOneRun(benchmark::State& state)
{
    Fixture& f = Files();
    std::vector<uint8_t> out(kFileSize + 16); // room for a tag
    char error[1024];
    enum
    {
        kLibCtr,
        kLibGcmEnc,
        kLibGcmDec,
        kCtrEnc,
        kCtrDec,
        kGcmEnc,
        kGcmDec,
        kOpensslCtr,
        kMemCtrEnc,
        kMemGcmEnc,
        kMemGcmDec,
        kCount
    };
    double seconds[kCount] = {};
    double best[kCount];
    std::fill(std::begin(best), std::end(best), 1e9);
    const auto record = [&](int slot, double taken) {
        seconds[slot] += taken;
        best[slot] = std::min(best[slot], taken);
    };
    const std::string keyHex = Hex(kKey, sizeof kKey);
    const std::string ivHex = Hex(kCounter, sizeof kCounter);
    size_t iteration = 0;
    for (auto _ : state) {
        ++iteration;
        auto t = std::chrono::steady_clock::now();
        {
            CryptoPP::CTR_Mode<CryptoPP::AES>::Encryption ctr;
            ctr.SetKeyWithIV(kKey, sizeof kKey, kCounter, sizeof kCounter);
            ctr.ProcessString(out.data(), f.bytes.data(), f.bytes.size());
            benchmark::DoNotOptimize(out.data());
        }
        record(kLibCtr, Seconds(t));
        t = std::chrono::steady_clock::now();
        {
            CryptoPP::GCM<CryptoPP::AES>::Encryption gcm;
            gcm.SetKeyWithIV(kKey, sizeof kKey, kNonce, sizeof kNonce);
            gcm.ProcessString(out.data(), f.bytes.data(), f.bytes.size());
            uint8_t tag[16];
            gcm.TruncatedFinal(tag, sizeof tag);
            benchmark::DoNotOptimize(out.data());
        }
        record(kLibGcmEnc, Seconds(t));
        t = std::chrono::steady_clock::now();
        {
            CryptoPP::GCM<CryptoPP::AES>::Decryption gcm;
            gcm.SetKeyWithIV(kKey, sizeof kKey, kNonce, sizeof kNonce);
            if (!gcm.DecryptAndVerify(out.data(), f.sealedBytes.data() + kFileSize, 16, kNonce, sizeof kNonce, nullptr,
                                      0, f.sealedBytes.data(), kFileSize)) {
                state.SkipWithError("library GCM decryption failed");
                break;
            }
            benchmark::DoNotOptimize(out.data());
        }
        record(kLibGcmDec, Seconds(t));

        struct EntryRun
        {
            int slot;
            const std::string* input;
            uint64_t size;
            CipherModeId mode;
            CipherDirection direction;
        };
        const EntryRun runs[] = {
            {kCtrEnc, &f.input, kFileSize, CipherModeId::CTR, CipherDirection::Encrypt},
            {kCtrDec, &f.input, kFileSize, CipherModeId::CTR, CipherDirection::Decrypt},
            {kGcmEnc, &f.input, kFileSize, CipherModeId::GCM, CipherDirection::Encrypt},
            {kGcmDec, &f.sealed, kFileSize + 16, CipherModeId::GCM, CipherDirection::Decrypt},
        };
        // The order turns with every iteration, so that no contender always runs first after the library's runs.
        bool failed = false;
        for (size_t k = 0; k < std::size(runs); ++k) {
            const EntryRun& run = runs[(k + iteration) % std::size(runs)];
            SettleOutput(f.output);
            t = std::chrono::steady_clock::now();
            if (!EntryFromFile(*run.input, run.size, run.mode, run.direction, error)) {
                state.SkipWithError(error);
                failed = true;
                break;
            }
            record(run.slot, Seconds(t));
        }
        if (failed)
            break;

        const EntryRun inMemory[] = {
            {kMemCtrEnc, nullptr, kFileSize, CipherModeId::CTR, CipherDirection::Encrypt},
            {kMemGcmEnc, nullptr, kFileSize, CipherModeId::GCM, CipherDirection::Encrypt},
            {kMemGcmDec, nullptr, kFileSize + 16, CipherModeId::GCM, CipherDirection::Decrypt},
        };
        for (const EntryRun& run : inMemory) {
            std::vector<uint8_t>& source = run.slot == kMemGcmDec ? f.sealedBytes : f.bytes;
            t = std::chrono::steady_clock::now();
            if (!EntryInMemory(source, run.size, out, run.mode, run.direction, error)) {
                state.SkipWithError(error);
                failed = true;
                break;
            }
            record(run.slot, Seconds(t));
        }
        if (failed)
            break;

        SettleOutput(f.output);
        t = std::chrono::steady_clock::now();
        if (tessarin::bench::RunTool({"openssl", "enc", "-aes-256-ctr", "-K", keyHex, "-iv", ivHex, "-in", f.input,
                                      "-out", f.output}) != "" ||
            access(f.output.c_str(), F_OK) != 0) {
            state.SkipWithError("openssl enc failed");
            break;
        }
        record(kOpensslCtr, Seconds(t));
    }
    const double n = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    const char* names[kCount] = {"lib_ctr_ms",       "lib_gcm_enc_ms",   "lib_gcm_dec_ms",   "entry_ctr_enc_ms",
                                 "entry_ctr_dec_ms", "entry_gcm_enc_ms", "entry_gcm_dec_ms", "openssl_ctr_ms",
                                 "mem_ctr_enc_ms",   "mem_gcm_enc_ms",   "mem_gcm_dec_ms"};
    for (int i = 0; i < kCount; ++i)
        state.counters[names[i]] = seconds[i] / n * 1000;
    // Each ratio from the means, and from the fastest runs: on a shared host the fastest come nearest to what each
    // contender costs (a run that meets memory the host took back pays for faulting it in again).
    const struct
    {
        const char* name;
        int contender;
        int reference;
    } ratios[] = {
        {"ratio_ctr_enc", kCtrEnc, kLibCtr},           {"ratio_ctr_dec", kCtrDec, kLibCtr},
        {"ratio_gcm_enc", kGcmEnc, kLibGcmEnc},        {"ratio_gcm_dec", kGcmDec, kLibGcmDec},
        {"ctr_vs_openssl", kCtrEnc, kOpensslCtr},      {"mem_ratio_ctr_enc", kMemCtrEnc, kLibCtr},
        {"mem_ratio_gcm_enc", kMemGcmEnc, kLibGcmEnc}, {"mem_ratio_gcm_dec", kMemGcmDec, kLibGcmDec},
    };
    for (const auto& ratio : ratios) {
        state.counters[ratio.name] = seconds[ratio.contender] / seconds[ratio.reference];
        state.counters[std::string("best_") + ratio.name] = best[ratio.contender] / best[ratio.reference];
    }
}

void BM_AES256_AllInOneRun(benchmark::State& s)
{
    AllInOneRun(s);
}

/**
 * Authenticated decryption between memory blocks: the entry, which checks the tag before it writes anything,
 * beside the library's one-pass DecryptAndVerify over the same sealed bytes, alternating in every iteration.
 * Counters: each mean in ms, the entry's ratio to the library, and the ratio of the fastest runs. The window is
 * large enough for the threads.
 */
constexpr uint64_t kAeadSize = 256ull << 20;

template <class Mode>
void AeadDecryptInMemory(benchmark::State& state, CipherModeId mode, size_t nonceLength)
{
    const std::vector<uint8_t> plain = tessarin::bench::PseudoRandomBytes(kAeadSize);
    const uint8_t* nonce = kCounter;
    const bool ccm = mode == CipherModeId::CCM;
    // The library's streaming calls, not EncryptAndAuthenticate: Crypto++ 8.7's EAX gives a tag of its own there
    // when the additional data is empty.
    std::vector<uint8_t> sealed(kAeadSize + 16);
    {
        typename Mode::Encryption enc;
        enc.SetKeyWithIV(kKey, sizeof kKey, nonce, nonceLength);
        if (enc.NeedsPrespecifiedDataLengths())
            enc.SpecifyDataLengths(0, kAeadSize, 0);
        enc.ProcessString(sealed.data(), plain.data(), kAeadSize);
        enc.TruncatedFinal(sealed.data() + kAeadSize, 16);
    }
    std::vector<uint8_t> out(kAeadSize + 16);
    double library = 0;
    double entry = 0;
    double libraryBest = 1e9;
    double entryBest = 1e9;
    char error[1024];
    for (auto _ : state) {
        auto t = std::chrono::steady_clock::now();
        {
            typename Mode::Decryption dec;
            dec.SetKeyWithIV(kKey, sizeof kKey, nonce, nonceLength);
            if (dec.NeedsPrespecifiedDataLengths())
                dec.SpecifyDataLengths(0, kAeadSize, 0);
            dec.ProcessString(out.data(), sealed.data(), kAeadSize);
            if (!dec.TruncatedVerify(sealed.data() + kAeadSize, 16)) {
                state.SkipWithError("library decryption failed");
                break;
            }
            benchmark::DoNotOptimize(out.data());
        }
        const double libraryRun = Seconds(t);
        library += libraryRun;
        libraryBest = std::min(libraryBest, libraryRun);

        t = std::chrono::steady_clock::now();
        CBufferDataProvider in;
        in.SetBuffer(sealed.data(), sealed.size());
        in.Open();
        CBufferDataProvider target;
        target.SetBuffer(out.data(), out.size());
        target.SetWritable(1);
        target.Open();
        int32_t authOK = 0;
        const int ok = AesRow().entry.block(&in, 0, sealed.size(), &target, kKey, sizeof kKey, nonce, nonceLength,
                                            nullptr, 0, ccm ? 16 : 0, mode, CipherPadding::None,
                                            CipherDirection::Decrypt, &authOK, error, sizeof error);
        const double entryRun = Seconds(t);
        entry += entryRun;
        entryBest = std::min(entryBest, entryRun);
        if (!ok || !authOK || std::memcmp(out.data(), plain.data(), 64) != 0) {
            state.SkipWithError(ok ? "entry decryption gave other bytes" : error);
            break;
        }
    }
    const double n = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["lib_dec_ms"] = library / n * 1000;
    state.counters["entry_dec_ms"] = entry / n * 1000;
    state.counters["ratio_dec"] = entry / library;
    // On a busy machine the fastest runs come nearest to what each costs.
    state.counters["ratio_dec_best"] = entryBest / libraryBest;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kAeadSize * 2));
}

void BM_AES256_GCM_Decrypt_EntryVsLibrary_InMemory(benchmark::State& s)
{
    AeadDecryptInMemory<CryptoPP::GCM<CryptoPP::AES>>(s, CipherModeId::GCM, 12);
}
void BM_AES256_EAX_Decrypt_EntryVsLibrary_InMemory(benchmark::State& s)
{
    AeadDecryptInMemory<CryptoPP::EAX<CryptoPP::AES>>(s, CipherModeId::EAX, 16);
}
void BM_AES256_CCM_Decrypt_EntryVsLibrary_InMemory(benchmark::State& s)
{
    // An 8-byte nonce leaves CCM a 7-byte length field: room for the 256 MiB message.
    AeadDecryptInMemory<CryptoPP::CCM<CryptoPP::AES, 16>>(s, CipherModeId::CCM, 8);
}

BENCHMARK(BM_AES256_CTR_Library_InMemory)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_AES256_CTR_Entry_FileToFile)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_AES256_CTR_Entry_RunOutputOverTheLastOne)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_AES256_GCM_Library_InMemory)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_AES256_GCM_Entry_FileToFile)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_PageCache_ReadWrite_NoCipher)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_AES256_AllInOneRun)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();
BENCHMARK(BM_AES256_GCM_Decrypt_EntryVsLibrary_InMemory)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_AES256_EAX_Decrypt_EntryVsLibrary_InMemory)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_AES256_CCM_Decrypt_EntryVsLibrary_InMemory)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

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
