// SPDX-License-Identifier: GPL-3.0-or-later
// The Base64 page's worker (no window) encoding and decoding a 1 GiB file in the page cache into a file, beside
// coreutils' `base64 -w 72` and `base64 -d` on the same files, with the page's resident memory before and at
// its peak.
#include "app/CInputSource.h"
#include "app/tabs/base64/Base64Worker.h"
#include "bench/bench_file.h"
#include "platform/sys/Event.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

using namespace tessarin::bench;

/** The worker's answers when nobody is watching: no boxes, no cancel. */
class SilentReport final : public IBase64Report
{
public:
    void SetStatus(const std::string&) override {}
    void SetProgress(int) override {}
    bool ShowMessage(const std::string& text, RunMessage kind) override
    {
        if (kind == RunMessage::Error)
            errors += text;
        return false;
    }
    void ShowFilesInFolder(const std::string&, const std::vector<std::string>&) override {}
    const tessarin::sys::Event& CancelEvent() const override { return m_cancel; }
    void SetWaitCursor(bool) override {}
    void ShowResult(std::string) override {}

    std::string errors;

private:
    tessarin::sys::Event m_cancel{true, false};
};

/** The page's Encode or Decode of one file into another; false (with the reason on stderr) when it failed. */
bool RunPage(bool encode, const std::string& input, const std::string& output)
{
    Base64Request request;
    request.encode = encode;
    request.outputMode = OutputMode_File;
    request.outputText = output;
    SilentReport report;
    Base64Worker(request, *CInputSource::Create(InputType_File, input), report);
    if (!report.errors.empty())
        std::fprintf(stderr, "%s\n", report.errors.c_str());
    return report.errors.empty();
}

/** Runs a tool with its standard output into a file; true when it ended with 0. */
bool RunToolInto(const std::vector<std::string>& args, const std::string& output)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Scratch(const char* name)
{
    return BenchFolder() + "/tessarin-bench-base64-" + std::to_string(getpid()) + "-" + name;
}

/** The 1 GiB file's Base64 text as coreutils writes it: the input of both decoders. */
const std::string& EncodedBenchFile()
{
    static const std::string path = [] {
        const std::string encoded = Scratch("encoded.b64");
        return RunToolInto({"base64", "-w", "72", BenchFilePath()}, encoded) && ReadIntoPageCache(encoded) > 0
                   ? encoded
                   : std::string();
    }();
    return path;
}

// Known answers: on 3 MiB and a few short tails (an empty input is left out: the engine writes one line end
// for it where coreutils writes nothing), the page's text equals `base64 -w 72`'s byte for byte, and
// decoding it gives the bytes back.
bool CheckKnownAnswers()
{
    for (const std::uint64_t size : {std::uint64_t(1), std::uint64_t(53), std::uint64_t(54), std::uint64_t(3) << 20}) {
        const std::vector<uint8_t> bytes = PseudoRandomBytes(size);
        const std::string input = WriteCachedFile("tessarin-bench-base64-check", bytes);
        const std::string ours = Scratch("check.b64");
        const std::string theirs = Scratch("check-coreutils.b64");
        const std::string back = Scratch("check.bin");
        const bool ok = !input.empty() && RunPage(true, input, ours) &&
                        RunToolInto({"base64", "-w", "72", input}, theirs) && ReadAll(ours) == ReadAll(theirs) &&
                        RunPage(false, ours, back) && ReadAll(back) == std::string(bytes.begin(), bytes.end());
        for (const std::string& path : {input, ours, theirs, back})
            unlink(path.c_str());
        if (!ok) {
            std::fprintf(stderr, "known answer failed for %llu bytes\n", static_cast<unsigned long long>(size));
            return false;
        }
    }
    const bool encoded = !EncodedBenchFile().empty();
    sync();
    return encoded;
}

/** A field of /proc/self/status in MiB ("VmRSS", "VmHWM"); 0 when it cannot be read. */
double StatusMiB(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) == 0)
            return std::atof(line.c_str() + field.size() + 1) / 1024.0;
    }
    return 0;
}

/** Starts a new peak of resident memory at the present size. */
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

/**
 * Between timed runs: the output goes and the disk catches up with every write so far, so that no run pays
 * for the write-back of another's output.
 */
void SettleDisk(benchmark::State& state, const std::string& output)
{
    state.PauseTiming();
    unlink(output.c_str());
    sync();
    state.ResumeTiming();
}

void ReportBytes(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * BenchFileSize());
}

/** The page's memory: resident before the runs and at their peak; flat means the two stay close. */
void ReportMemory(benchmark::State& state, double before)
{
    state.counters["rss_before_MiB"] = before;
    state.counters["rss_peak_MiB"] = StatusMiB("VmHWM");
}

void BM_PageEncode(benchmark::State& state)
{
    const std::string output = Scratch("page.b64");
    ResetPeak();
    const double before = StatusMiB("VmRSS");
    for (auto _ : state) {
        if (!RunPage(true, BenchFilePath(), output))
            state.SkipWithError("the page's encode failed");
        SettleDisk(state, output);
    }
    ReportBytes(state);
    ReportMemory(state, before);
    unlink(output.c_str());
}

void BM_CoreutilsEncode(benchmark::State& state)
{
    const std::string output = Scratch("coreutils.b64");
    for (auto _ : state) {
        if (!RunToolInto({"base64", "-w", "72", BenchFilePath()}, output))
            state.SkipWithError("base64 -w 72 failed");
        SettleDisk(state, output);
    }
    ReportBytes(state);
    unlink(output.c_str());
}

void BM_PageDecode(benchmark::State& state)
{
    const std::string output = Scratch("page.bin");
    ResetPeak();
    const double before = StatusMiB("VmRSS");
    for (auto _ : state) {
        if (!RunPage(false, EncodedBenchFile(), output))
            state.SkipWithError("the page's decode failed");
        SettleDisk(state, output);
    }
    ReportBytes(state);
    ReportMemory(state, before);
    unlink(output.c_str());
}

void BM_CoreutilsDecode(benchmark::State& state)
{
    const std::string output = Scratch("coreutils.bin");
    for (auto _ : state) {
        if (!RunToolInto({"base64", "-d", EncodedBenchFile()}, output))
            state.SkipWithError("base64 -d failed");
        SettleDisk(state, output);
    }
    ReportBytes(state);
    unlink(output.c_str());
}

// Each pair runs back to back so that the machine's load weighs on both alike.
BENCHMARK(BM_PageEncode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CoreutilsEncode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PageDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CoreutilsDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    const int result = RunOverBenchFile(argc, argv, CheckKnownAnswers);
    if (!EncodedBenchFile().empty())
        unlink(EncodedBenchFile().c_str());
    return result;
}
