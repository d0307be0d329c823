// SPDX-License-Identifier: GPL-3.0-or-later
// The large files of the benchmarks (written once, then read into the page cache so that every contender
// starts from memory), and a runner for the reference tools.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "platform/sys/IoBlock.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace tessarin::bench {

/** Where the large files go: TESSARIN_BENCH_DIR, else TMPDIR, else /tmp. */
inline std::string BenchFolder()
{
    for (const char* name : {"TESSARIN_BENCH_DIR", "TMPDIR"}) {
        if (const char* dir = std::getenv(name); dir != nullptr && *dir != '\0')
            return dir;
    }
    return "/tmp";
}

/** size bytes of xorshift64 words (little-endian) from a fixed seed: the same stream in every benchmark. */
inline std::vector<uint8_t> PseudoRandomBytes(uint64_t size)
{
    std::vector<uint8_t> bytes(size);
    uint64_t x = 0x9E3779B97F4A7C15u;
    for (uint64_t i = 0; i < size; i += 8) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        for (uint64_t k = 0; k < 8 && i + k < size; ++k)
            bytes[i + k] = static_cast<uint8_t>(x >> (8 * k));
    }
    return bytes;
}

/** Reads a file through once so that it sits in the page cache; its size, or -1 when it cannot be read. */
inline int64_t ReadIntoPageCache(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return -1;
    tessarin::sys::IoBlock buffer(1 << 20);
    int64_t total = 0;
    ssize_t n = 0;
    while ((n = read(fd, buffer.data(), buffer.size())) > 0)
        total += n;
    close(fd);
    return n < 0 ? -1 : total;
}

/**
 * Writes bytes to a new file "<name>-XXXXXX" in BenchFolder() and reads it back into the page cache.
 * Returns its path; empty (and nothing left behind) on failure.
 */
inline std::string WriteCachedFile(std::string_view name, std::span<const uint8_t> bytes)
{
    std::string path = BenchFolder() + "/" + std::string(name) + "-XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0)
        return {};
    bool written = true;
    for (size_t done = 0; written && done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        written = n > 0;
        done += written ? static_cast<size_t>(n) : 0;
    }
    // Flushed, so that the benchmark's own writes never wait behind the write-back of its fixtures.
    written = fsync(fd) == 0 && written;
    written = close(fd) == 0 && written;
    if (!written || ReadIntoPageCache(path) != static_cast<int64_t>(bytes.size())) {
        unlink(path.c_str());
        return {};
    }
    return path;
}

/** The file the CRC and xxHash benchmarks read. */
struct BenchFile
{
    std::string path;
    int64_t size = 0;
    bool created = false;
};

inline BenchFile& TheBenchFile()
{
    static BenchFile file;
    return file;
}

inline const std::string& BenchFilePath()
{
    return TheBenchFile().path;
}

inline int64_t BenchFileSize()
{
    return TheBenchFile().size;
}

/**
 * Uses TESSARIN_BENCH_FILE when it names a file, else writes TESSARIN_BENCH_MIB (default 1024) MiB of
 * PseudoRandomBytes to a new file in BenchFolder(). Either way the file is then in the page cache.
 */
inline bool PrepareBenchFile()
{
    BenchFile& file = TheBenchFile();
    if (const char* given = std::getenv("TESSARIN_BENCH_FILE"); given != nullptr && *given != '\0') {
        file.path = given;
        file.size = ReadIntoPageCache(file.path);
    } else {
        const char* mib = std::getenv("TESSARIN_BENCH_MIB");
        const long count = mib != nullptr ? std::atol(mib) : 1024;
        file.path = WriteCachedFile("tessarin-bench", PseudoRandomBytes(static_cast<uint64_t>(count) << 20));
        file.created = !file.path.empty();
        file.size = file.created ? static_cast<int64_t>(count) << 20 : 0;
    }
    return file.size > 0;
}

inline void RemoveBenchFile()
{
    if (TheBenchFile().created)
        unlink(TheBenchFile().path.c_str());
}

/** main() of a benchmark over the bench file: prepares it, checks the known answers, times, removes it. */
inline int RunOverBenchFile(int argc, char** argv, bool (*checkKnownAnswers)())
{
    benchmark::Initialize(&argc, argv);
    const bool ready = PrepareBenchFile() && checkKnownAnswers();
    if (ready) {
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    RemoveBenchFile();
    return ready ? 0 : 1;
}

/** Runs a tool found on PATH and returns its standard output without the trailing line end; empty on failure. */
inline std::string RunTool(const std::vector<std::string>& args)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof(buffer))) > 0;)
        out.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    if (spawned != 0)
        return {};
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

} // namespace tessarin::bench
