// SPDX-License-Identifier: GPL-3.0-or-later
// The large input file shared by the CRC and xxHash benchmarks, and a runner for the reference tools.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace tessarin::bench {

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
 * pseudo-random bytes to a new file under $TMPDIR. Then reads it once, so every contender starts from the
 * page cache.
 */
inline bool PrepareBenchFile()
{
    BenchFile& file = TheBenchFile();
    if (const char* given = std::getenv("TESSARIN_BENCH_FILE"); given != nullptr && *given != '\0') {
        file.path = given;
    } else {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/tessarin-bench-XXXXXX";
        const int fd = mkstemp(pattern.data());
        if (fd < 0)
            return false;
        file.path = pattern;
        file.created = true;
        const char* mib = std::getenv("TESSARIN_BENCH_MIB");
        const long count = mib != nullptr ? std::atol(mib) : 1024;
        std::vector<uint64_t> block((1 << 20) / sizeof(uint64_t));
        uint64_t x = 0x9E3779B97F4A7C15u;
        for (long i = 0; i < count; ++i) {
            for (uint64_t& word : block) {
                x ^= x << 13;
                x ^= x >> 7;
                x ^= x << 17;
                word = x;
            }
            if (write(fd, block.data(), block.size() * sizeof(uint64_t)) !=
                static_cast<ssize_t>(block.size() * sizeof(uint64_t))) {
                close(fd);
                return false;
            }
        }
        close(fd);
    }
    const int fd = open(file.path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    std::vector<char> buffer(1 << 20);
    int64_t total = 0;
    for (ssize_t n; (n = read(fd, buffer.data(), buffer.size())) > 0;)
        total += n;
    close(fd);
    file.size = total;
    return total > 0;
}

inline void RemoveBenchFile()
{
    if (TheBenchFile().created)
        unlink(TheBenchFile().path.c_str());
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
