// SPDX-License-Identifier: GPL-3.0-or-later
// The Hash page's Generate into one hash-list file (SHA256 and CRC-32) over a tree of many small files and one
// large file, from the worker's entry with a reporter that has no window, beside `rhash -r --sha256 --crc32`
// over the same tree. Both read from the page cache. Settings: TESSARIN_BENCH_DIR (where the tree goes),
// TESSARIN_BENCH_HASH_FILES (small files, default 10000), TESSARIN_BENCH_HASH_MIB (the large file, default 1024).
#include "app/CInputSource.h"
#include "app/tabs/hash/HashGenerateJob.h"
#include "app/tabs/hash/HashValues.h"
#include "bench/bench_file.h"
#include "framework/TextFiles.h"
#include "framework/TextUtils.h"
#include "platform/sys/Event.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace {

// Builds a temporary tree of files, proves once that the program's hash list and rhash agree on
// it, then times the two in turn. main owns the Tree and publishes it through g_tree, which the
// helpers read, so the pointer has to be set before any of them runs. Generate writes the list
// file, FromList and FromRhash bring both outputs into the same map form, and CheckKnownAnswers
// compares the maps. Only when they are equal are the two benchmarks registered and run.
constexpr uint32_t kCrc32Row = HashId_CrcFirst + 99; // CRC-32/ISO-HDLC, rhash's CRC32

// The fallback covers an unset or empty variable only. Text that is no number goes through atol
// and gives 0.
long EnvNumber(const char* name, long fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::atol(text) : fallback;
}

/** The tree: 100 files a folder in "d<k>/", sizes 0 to 8 KiB, and "big.bin". Removed with the fixture. */
struct Tree
{
    std::string root;
    std::string listPath;
    // Sum of the sizes passed to WriteFile; the benchmarks multiply it by their iterations for the
    // throughput.
    uint64_t bytes = 0;
    long files = 0;

    bool Make()
    {
        // mkdtemp replaces the X's in place, so it needs the string's own writable buffer. If it
        // fails, root stays empty and the destructor removes no folder.
        std::string pattern = tessarin::bench::BenchFolder() + "/tessarin-hashtree-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            return false;
        root = pattern + "/";
        // The list lies beside the tree and not in it. Inside, it would become one more input for
        // rhash and for the next Generate.
        listPath = pattern + ".list";
        files = EnvNumber("TESSARIN_BENCH_HASH_FILES", 10000);
        const std::vector<uint8_t> stream = tessarin::bench::PseudoRandomBytes(1 << 20);
        for (long i = 0; i < files; ++i) {
            const std::string folder = root + "d" + std::to_string(i / 100) + "/";
            std::filesystem::create_directories(folder);
            // Spreads the sizes without a random generator, so each run makes the same tree. File
            // 0 is empty; file 1 has 2654435761 % 8193 = 2077 bytes; 8192 is the largest possible.
            const size_t size = (static_cast<size_t>(i) * 2654435761u) % 8193;
            // Start of the file's slice of the shared 1 MiB stream. The modulus leaves room for
            // size bytes, so the slice ends inside the stream: file 1 takes 2077 bytes from offset
            // 40503.
            const size_t at = (static_cast<size_t>(i) * 40503u) % (stream.size() - size);
            if (!WriteFile(folder + "f" + std::to_string(i), stream.data() + at, size))
                return false;
        }
        const uint64_t big = static_cast<uint64_t>(EnvNumber("TESSARIN_BENCH_HASH_MIB", 1024)) << 20;
        const std::vector<uint8_t> large = tessarin::bench::PseudoRandomBytes(big);
        // The cache is warmed after the last write, so that the first timed pass finds the files
        // in memory like the later ones.
        return WriteFile(root + "big.bin", large.data(), large.size()) && WarmCache();
    }

    bool WriteFile(const std::string& path, const uint8_t* data, size_t size)
    {
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr)
            return false;
        // An empty file passes too: fwrite returns 0, which equals size.
        const bool ok = std::fwrite(data, 1, size, file) == size;
        bytes += size;
        // fclose comes first in the condition, so the file is closed even after a short write. It
        // also flushes the buffer, and a full disk may show only here.
        return std::fclose(file) == 0 && ok;
    }

    bool WarmCache() const
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
            if (entry.is_regular_file() && tessarin::bench::ReadIntoPageCache(entry.path().string()) < 0)
                return false;
        return true;
    }

    ~Tree()
    {
        // The overloads with an error_code do not throw, which matters in a destructor.
        std::error_code ec;
        if (!root.empty())
            std::filesystem::remove_all(root, ec);
        std::filesystem::remove(listPath, ec);
    }
};

Tree* g_tree = nullptr;

// Stands in for the page's window: status and progress calls are only counted, and the other calls
// do nothing or return an empty or false answer. Nothing here sets cancel, so a run goes to its
// end. The job holds a reference to the report, which must outlive it.
class CNoWindowReport final : public IHashReport
{
public:
    void SetStatus(const std::string&) override { ++updates; }
    void SetProgress(int) override { ++updates; }
    bool ShowMessage(const std::string&, RunMessage) override { return false; }
    void ShowFilesInFolder(const std::string&, const std::vector<std::string>&) override {}
    const tessarin::sys::Event& CancelEvent() const override { return cancel; }
    void ClearRowResults() override {}
    void SetRowResult(const HashAlgorithmEntry*, const std::string&, uint32_t) override {}
    bool OpenFile(const std::string&) override { return false; }
    std::optional<std::string> AskRootFolder(const std::string&, const std::string&) override { return {}; }
    long updates = 0;
    tessarin::sys::Event cancel;
};

HashJobOutcome Generate(CNoWindowReport& report)
{
    FolderFilters filters;
    filters.includeSubDirectories = true;
    auto source = CInputSource::Create(InputType_Folder, g_tree->root, filters);
    HashJobSettings s;
    s.outputMode = OutputMode_HashList;
    s.listPath = g_tree->listPath;
    s.rows = {FindHashAlgorithmById(HashId_SHA256), FindHashAlgorithmById(kCrc32Row)};
    // A new cache for each call, so no iteration gains from catalogue data kept in it by an
    // earlier one.
    CCrcCatalogCache catalog;
    return RunHashGenerate(s, *source, report, catalog);
}

std::string Rhash()
{
    return tessarin::bench::RunTool({"rhash", "-r", "--sha256", "--crc32", g_tree->root});
}

/** path -> "CRC SHA256", upper case, from our list file and from rhash's lines ("path  crc  sha256"). */
using Values = std::map<std::string, std::string>;

Values FromList()
{
    Values values;
    std::string text;
    if (!LoadTextFileAsWide(g_tree->listPath, text))
        return values;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // A carriage return left at the end would become part of the value, which could then never
        // equal rhash's.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t bar1 = line.find('|');
        // Without a first bar, bar1 + 1 wraps to 0 and this search finds nothing either, so one
        // test of bar2 rejects lines with fewer than two bars.
        const size_t bar2 = line.find('|', bar1 + 1);
        if (line.empty() || line[0] == '@' || bar2 == std::string::npos)
            continue;
        const std::string path = line.substr(0, bar1);
        const std::string value = line.substr(bar2 + 1);
        // A path has one line per algorithm, and both lines meet in this entry. The digest is
        // appended and the CRC put in front, so "CRC SHA256" results whichever line comes first.
        std::string& both = values[path];
        if (line.compare(bar1 + 1, 6, "SHA256") == 0)
            both += value;
        else
            both.insert(0, value.substr(2) + " ");
    }
    return values;
}

Values FromRhash(const std::string& out)
{
    // The tree's paths hold no blanks.
    Values values;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        // Splits at blanks; a line with fewer than three fields is left out, and the comparison of
        // the maps then shows the gap.
        std::istringstream fields(line);
        std::string path, crc, sha;
        if (fields >> path >> crc >> sha)
            values[path] = AsciiUpper(crc) + " " + AsciiUpper(sha);
    }
    return values;
}

// Known answers: SHA256 and CRC-32 of "123456789" (CRC catalogue, hashlib), then every file of the tree
// against rhash.
bool CheckKnownAnswers()
{
    const std::string check = g_tree->root + "check.txt";
    if (!g_tree->WriteFile(check, reinterpret_cast<const uint8_t*>("123456789"), 9))
        return false;
    CNoWindowReport report;
    const HashJobOutcome out = Generate(report);
    Values ours = FromList();
    // If the list lacks the file, the lookup adds an empty value, which fails this comparison.
    const bool checkOk = ours[check] == "CBF43926 15E2B0D3C33891EBB0F1EF609EC419420C20E320CE94C65FBC8C3312448EB225";
    const Values theirs = FromRhash(Rhash());
    // Removed only after both tools have read it, so that the timed runs see the tree without it.
    std::filesystem::remove(check);
    // The 2 stands for big.bin and check.txt: with the default 10000 small files the list must
    // hold 10002 paths. Counting them catches files that both tools missed, which equal maps would
    // not show.
    if (!out.listWritten || !checkOk || ours.size() != static_cast<size_t>(g_tree->files) + 2 || ours != theirs) {
        std::fprintf(stderr, "known answers: list %d, check %d, %zu files listed, %zu by rhash, equal %d\n",
                     out.listWritten, checkOk, ours.size(), theirs.size(), ours == theirs);
        for (const auto& [path, value] : ours) {
            const auto other = theirs.find(path);
            if (other == theirs.end() || other->second != value) {
                std::fprintf(stderr, "first difference: %s: %s / %s\n", path.c_str(), value.c_str(),
                             other == theirs.end() ? "(none)" : other->second.c_str());
                break;
            }
        }
        for (const auto& [path, value] : theirs)
            if (ours.find(path) == ours.end())
                std::fprintf(stderr, "only rhash: %s: %s\n", path.c_str(), value.c_str());
        return false;
    }
    return true;
}

// RUSAGE_CHILDREN counts a child only once it has ended and been waited for, so the difference of
// two readings covers the finished rhash runs between them.
double ChildCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    // The microseconds may add up to more than a second without harm: 1.7 s user and 0.6 s system
    // give 1 + 1300000 / 1e6 = 2.3.
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Covers all threads of this process, so cpu_s can exceed the elapsed time when work runs in
// parallel.
double SelfCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void GenerateHashList(benchmark::State& state)
{
    long updates = 0;
    const double cpu = SelfCpuSeconds();
    for (auto _ : state) {
        CNoWindowReport report;
        if (!Generate(report).listWritten)
            state.SkipWithError("the list was not written");
        // Keeps the count of the last iteration only; it is not a sum or a mean.
        updates = report.updates;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g_tree->bytes));
    state.counters["cpu_s"] = (SelfCpuSeconds() - cpu) / static_cast<double>(state.iterations());
    state.counters["updates"] = static_cast<double>(updates);
}

void RhashTree(benchmark::State& state)
{
    const double cpu = ChildCpuSeconds();
    for (auto _ : state) {
        if (Rhash().empty())
            state.SkipWithError("rhash failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g_tree->bytes));
    state.counters["cpu_s"] = (ChildCpuSeconds() - cpu) / static_cast<double>(state.iterations());
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Tree tree;
    g_tree = &tree;
    if (!tree.Make() || !CheckKnownAnswers()) {
        std::fprintf(stderr, "no tree in %s or known answers wrong: not timing\n",
                     tessarin::bench::BenchFolder().c_str());
        // Returning from main, unlike a call to exit, still runs the Tree's destructor and removes
        // the files.
        return 1;
    }
    // Two rounds, alternated, so that a machine busy with other work weighs on both alike.
    for (int round = 0; round < 2; ++round) {
        // Real time is needed for a fair comparison: rhash works in a child process, whose CPU
        // time the benchmark's own clock does not see.
        benchmark::RegisterBenchmark("Tree/RunHashGenerate_mode2", GenerateHashList)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
        benchmark::RegisterBenchmark("Tree/rhash_r_sha256_crc32", RhashTree)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
