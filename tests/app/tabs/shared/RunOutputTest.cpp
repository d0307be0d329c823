// SPDX-License-Identifier: GPL-3.0-or-later
// The writer against what may already stand at an output's name: refused before the work, replaced keeping the
// old file's owner, group, mode, links, access list and attributes, or written over in place; links followed only
// where the user's own; nothing left by a killed run; the copy in place losing nothing to a kill, a full disk
// (copy-on-write or without fallocate too; a refused reservation gives back what it took), a file-size limit, a
// second copy at once, another program's lock on the file or a swapped file; key files never replace a file; error
// lines name the user's output.
#include "app/tabs/shared/RunOutput.h"
#include "data/IDataProvider.h"
#include "data/IDataProviderSink.h"
#include "platform/sys/Event.h"
#include "tests/support/LockHolder.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/fs.h>
#include <linux/loop.h>
#include <linux/magic.h>
#include <linux/seccomp.h>
#include <map>
#include <optional>
#include <sched.h>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <vector>

using tessarin::test::kNobody;
using tessarin::test::kNoGroup;
using tessarin::test::ReadFileBytes;
using tessarin::test::RunInChild;
using tessarin::test::TempDir;

#ifndef SYS_fchmodat2
#define SYS_fchmodat2 452
#endif

namespace {

constexpr unsigned kKeep = static_cast<unsigned>(-1); ///< lchown: the owner or group as it is (root's, here)
const std::string kNewData = "new data";

bool WriteAll(CRunOutput& output, const std::string& bytes)
{
    std::uint64_t written = 0;
    return output.Data()->Write(0, bytes.size(), bytes.data(), &written) == 1 && written == bytes.size();
}

struct Outcome
{
    bool created = false;
    bool committed = false;
    std::string error;
};

Outcome WriteOutput(const std::string& path)
{
    Outcome out;
    CRunOutput output;
    out.created = output.Create(path);
    out.committed = out.created && WriteAll(output, kNewData) && output.Commit();
    out.error = output.ErrorText();
    return out;
}

void Send(int fd, const std::string& text)
{
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

Outcome WriteOutputAsNobody(const std::string& path)
{
    int status = 0;
    const std::string text = RunInChild(
        true,
        [&](int fd) {
            const Outcome out = WriteOutput(path);
            Send(fd, std::string(1, out.created ? '1' : '0') + (out.committed ? '1' : '0') + out.error);
            return 0;
        },
        &status);
    Outcome out;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.size() < 2) {
        out.error = "child failed: " + text;
        return out;
    }
    out.created = text[0] == '1';
    out.committed = text[1] == '1';
    out.error = text.substr(2);
    return out;
}

struct Node
{
    bool exists = false;
    struct stat st
    {};
    std::string bytes;
};

/** The whole file, read a block at a time (ReadFileBytes goes a byte at a time, slow for the large cases). */
std::string ReadWhole(const std::string& path)
{
    std::string bytes;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    char block[1 << 16];
    for (ssize_t n; (n = read(fd, block, sizeof block)) > 0;)
        bytes.append(block, static_cast<std::size_t>(n));
    close(fd);
    return bytes;
}

Node Look(const std::string& path)
{
    Node node;
    node.exists = lstat(path.c_str(), &node.st) == 0;
    if (node.exists && S_ISREG(node.st.st_mode))
        node.bytes = ReadWhole(path);
    return node;
}

std::string MakeFolder(const std::string& path, mode_t mode, uid_t uid = kKeep, gid_t gid = kKeep)
{
    mkdir(path.c_str(), 0700);
    chmod(path.c_str(), mode);
    if (lchown(path.c_str(), uid, gid) != 0)
        return std::string();
    return path;
}

std::string MakeFile(const std::string& path, mode_t mode, uid_t uid = kKeep, gid_t gid = kKeep)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        return std::string();
    fputs("older contents, longer than the new data", file);
    fclose(file);
    chmod(path.c_str(), mode);
    if (lchown(path.c_str(), uid, gid) != 0)
        return std::string();
    return path;
}

int CountEntries(const std::string& folder)
{
    int count = 0;
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(d))
            count += std::string_view(entry->d_name) != "." && std::string_view(entry->d_name) != "..";
        closedir(d);
    }
    return count;
}

enum class Expect
{
    Refused,  ///< before any work, with the reason; the name keeps what it held
    Replaced, ///< a new file at the name, with the old one's owner, group and mode
    InPlace,  ///< the same file written over, owner, group, mode and links as they were
    Followed, ///< the user's link stays; what it leads to is replaced as in Replaced
    LinkGone, ///< the link is replaced by the new file; what it led to stays as it was
};

struct Case
{
    const char* name;
    bool asNobody;
    Expect expect;
    const char* reason; ///< Refused: the text after "Error creating file <path>: "; "{folder}" for the case's folder
    /** Builds the case in folder; returns the output's path and sets watch (the file to check), "" to skip. */
    std::function<std::string(const std::string& folder, std::string& watch)> setup;
};

TEST(RunOutput, AnExistingNameIsRefusedReplacedOrWrittenInPlaceAsItIs)
{
    const bool root = geteuid() == 0;
    TempDir dir;
    chmod(dir.Path().c_str(), 0755); // the unprivileged child reaches its folders
    const Case cases[] = {
        {"character device", false, Expect::Refused, "not a regular file",
         [](const std::string& f, std::string&) {
             const std::string path = f + "/null";
             return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 ? path : std::string();
         }},
        {"FIFO", false, Expect::Refused, "not a regular file",
         [](const std::string& f, std::string&) {
             const std::string path = f + "/fifo";
             return mkfifo(path.c_str(), 0666) == 0 ? path : std::string();
         }},
        {"socket", false, Expect::Refused, "not a regular file",
         [](const std::string& f, std::string&) {
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             const std::string path = f + "/socket";
             if (path.size() >= sizeof address.sun_path)
                 return std::string();
             path.copy(address.sun_path, path.size());
             const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
             const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
             close(fd);
             return bound ? path : std::string();
         }},
        {"the user's own file", true, Expect::Replaced, "",
         [](const std::string& f, std::string&) { return MakeFile(f + "/out", 0640, kNobody, kNoGroup); }},
        {"0444 file", true, Expect::Refused, "Permission denied",
         [](const std::string& f, std::string&) { return MakeFile(f + "/out", 0444, kNobody, kNoGroup); }},
        {"another owner's 0644 file", true, Expect::Refused, "Permission denied",
         [](const std::string& f, std::string&) { return MakeFile(f + "/out", 0644); }},
        {"another owner's file the user may write", true, Expect::InPlace, "",
         [](const std::string& f, std::string&) { return MakeFile(f + "/out", 0666); }},
        {"a group the user cannot set", true, Expect::InPlace, "",
         [](const std::string& f, std::string&) { return MakeFile(f + "/out", 0660, kNobody, 0); }},
        {"two hard links", false, Expect::InPlace, "",
         [](const std::string& f, std::string& watch) {
             const std::string path = MakeFile(f + "/out", 0640);
             watch = f + "/second";
             return link(path.c_str(), watch.c_str()) == 0 ? path : std::string();
         }},
        {"read-only folder", true, Expect::Refused, "folder {folder}: Permission denied",
         [](const std::string& f, std::string&) {
             chmod(f.c_str(), 0755);
             return MakeFile(f + "/out", 0644, kNobody, kNoGroup);
         }},
        {"read-only folder, new name", true, Expect::Refused, "folder {folder}: Permission denied",
         [](const std::string& f, std::string&) {
             chmod(f.c_str(), 0755);
             return f + "/out";
         }},
        {"sticky shared folder, another user's file", true, Expect::InPlace, "",
         [](const std::string& f, std::string&) {
             chmod(f.c_str(), 01777);
             return MakeFile(f + "/out", 0666);
         }},
        {"the user's own link", false, Expect::Followed, "",
         [](const std::string& f, std::string& watch) {
             watch = MakeFile(f + "/real", 0640);
             return symlink("real", (f + "/out").c_str()) == 0 ? f + "/out" : std::string();
         }},
        {"another owner's link", true, Expect::LinkGone, "",
         [](const std::string& f, std::string& watch) {
             watch = MakeFile(f + "/victim", 0666);
             return symlink(watch.c_str(), (f + "/out").c_str()) == 0 ? f + "/out" : std::string();
         }},
        {"the user's link in a sticky shared folder", false, Expect::LinkGone, "",
         [](const std::string& f, std::string& watch) {
             chmod(f.c_str(), 01777);
             watch = MakeFile(f + "/victim", 0666);
             return symlink(watch.c_str(), (f + "/out").c_str()) == 0 ? f + "/out" : std::string();
         }},
        {"another owner's link in a sticky shared folder", true, Expect::Refused, "Operation not permitted",
         [](const std::string& f, std::string& watch) {
             chmod(f.c_str(), 01777);
             watch = MakeFile(f + "/victim", 0666);
             return symlink(watch.c_str(), (f + "/out").c_str()) == 0 ? f + "/out" : std::string();
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.asNobody && !root)
            continue; // needs root to prepare and to become another user
        const std::string folder = MakeFolder(dir.File("case" + std::to_string(++n)), 0777);
        ASSERT_FALSE(folder.empty());
        std::string watch;
        const std::string path = c.setup(folder, watch);
        if (path.empty())
            continue; // not permitted here (mknod, bind)
        if (watch.empty())
            watch = path;
        const Node before = Look(path);
        const Node watchedBefore = Look(watch);
        const int entries = CountEntries(folder);

        const Outcome out = c.asNobody ? WriteOutputAsNobody(path) : WriteOutput(path);
        const Node after = Look(path);
        const Node watched = Look(watch);
        switch (c.expect) {
        case Expect::Refused: {
            std::string reason = c.reason;
            if (const std::size_t at = reason.find("{folder}"); at != std::string::npos)
                reason.replace(at, 8, folder);
            EXPECT_FALSE(out.created);
            EXPECT_EQ(out.error, "Error creating file " + path + ": " + reason);
            EXPECT_EQ(after.exists, before.exists);
            EXPECT_EQ(after.st.st_ino, before.st.st_ino);
            EXPECT_EQ(after.st.st_mode, before.st.st_mode);
            EXPECT_EQ(watched.bytes, watchedBefore.bytes);
            break;
        }
        case Expect::Replaced:
        case Expect::InPlace:
        case Expect::Followed:
            EXPECT_TRUE(out.committed) << out.error;
            EXPECT_EQ(watched.bytes, kNewData);
            EXPECT_EQ(watched.st.st_uid, watchedBefore.st.st_uid);
            EXPECT_EQ(watched.st.st_gid, watchedBefore.st.st_gid);
            EXPECT_EQ(watched.st.st_mode, watchedBefore.st.st_mode);
            EXPECT_EQ(watched.st.st_nlink, watchedBefore.st.st_nlink);
            if (c.expect == Expect::InPlace) {
                EXPECT_EQ(watched.st.st_ino, watchedBefore.st.st_ino);
            } else {
                EXPECT_NE(watched.st.st_ino, watchedBefore.st.st_ino) << "renamed into place";
            }
            if (c.expect == Expect::Followed) {
                EXPECT_TRUE(S_ISLNK(after.st.st_mode));
            }
            break;
        case Expect::LinkGone:
            EXPECT_TRUE(out.committed) << out.error;
            EXPECT_TRUE(S_ISREG(after.st.st_mode));
            EXPECT_EQ(after.bytes, kNewData);
            EXPECT_EQ(watched.bytes, watchedBefore.bytes);
            break;
        }
        EXPECT_EQ(CountEntries(folder), entries) << "nothing left beside the output";
    }
}

TEST(RunOutput, AKilledRunLeavesNothingBehind)
{
    TempDir dir;
    const std::string older = dir.Write("out.bin", "older output");
    const std::string fresh = dir.File("new.bin");
    int status = 0;
    RunInChild(
        false,
        [&](int) {
            CRunOutput replacing, created;
            if (!replacing.Create(older) || !created.Create(fresh, OutputAccess::Private))
                return 1;
            const std::string piece(1 << 20, 'x');
            if (!WriteAll(replacing, piece) || !WriteAll(created, piece))
                return 2;
            kill(getpid(), SIGKILL);
            return 3;
        },
        &status);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(dir.EntryCount(), 1);
    EXPECT_EQ(ReadFileBytes(older), "older output");
}

TEST(RunOutput, AKeyFileNeverReplacesAFile)
{
    TempDir dir;
    const std::string taken = dir.Write("taken.pem", "someone's key");
    CRunOutput refused;
    EXPECT_FALSE(refused.Create(taken, OutputAccess::Private, OutputCommit::NeverReplace));
    EXPECT_EQ(refused.ErrorText(), "Error creating file " + taken + ": File exists");

    // A file that appears at the name while the key is made stays, and the key file fails.
    const std::string path = dir.File("private.pem");
    CRunOutput output;
    ASSERT_TRUE(output.Create(path, OutputAccess::Private, OutputCommit::NeverReplace)) << output.ErrorText();
    ASSERT_TRUE(WriteAll(output, "generated key"));
    dir.Write("private.pem", "appeared meanwhile");
    EXPECT_FALSE(output.Commit());
    EXPECT_EQ(output.ErrorText(), "Error writing file " + path + ": File exists");
    EXPECT_EQ(ReadFileBytes(path), "appeared meanwhile");
    EXPECT_EQ(dir.EntryCount(), 2);

    CRunOutput fresh;
    const std::string other = dir.File("public.pem");
    ASSERT_TRUE(fresh.Create(other, OutputAccess::Normal, OutputCommit::NeverReplace));
    ASSERT_TRUE(WriteAll(fresh, "generated key"));
    ASSERT_TRUE(fresh.Commit()) << fresh.ErrorText();
    EXPECT_EQ(ReadFileBytes(other), "generated key");
    EXPECT_EQ(dir.EntryCount(), 3);
}

TEST(RunOutput, AFailedWriteNamesTheUsersOutputWithTheReason)
{
    TempDir dir;
    const std::string path = dir.File("big.bin.b64");
    int status = 0;
    // A file size limit stands in for a full disk: the writes fail with EFBIG.
    const std::string lines = RunInChild(
        false,
        [&](int fd) {
            const rlimit limit{4096, 4096};
            signal(SIGXFSZ, SIG_IGN);
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return 1;
            CRunOutput output;
            if (!output.Create(path))
                return 2;
            std::string engine;
            try {
                IDataProviderSink sink(output.Data());
                const std::string bytes(64 * 1024, 'x');
                sink.Put(reinterpret_cast<const CryptoPP::byte*>(bytes.data()), bytes.size());
            } catch (const CryptoPP::Exception& e) {
                engine = e.what();
            }
            const bool committed = output.Commit();
            Send(fd, engine + "\n" + (committed ? "committed" : output.ErrorText()));
            return 0;
        },
        &status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::size_t cut = lines.find('\n');
    ASSERT_NE(cut, std::string::npos) << lines;
    EXPECT_EQ(lines.substr(0, cut), "IDataProviderSink: error writing to DataProvider " + path + ": File too large");
    EXPECT_EQ(lines.substr(cut + 1), "Error writing file " + path + ": File too large");
    EXPECT_EQ(dir.EntryCount(), 0);
}

// --- The copy in place and what a replaced file keeps ---

#if defined(__x86_64__)
constexpr std::uint32_t kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t kAuditArch = AUDIT_ARCH_AARCH64;
#else
constexpr std::uint32_t kAuditArch = 0;
#endif

/**
 * From now on (in a child) the system calls given fail with error, as a file system that refuses them; with action
 * SECCOMP_RET_KILL_PROCESS the process ends at the first of them instead.
 */
bool RefuseSystemCalls(std::initializer_list<long> calls, int error, std::uint32_t action = SECCOMP_RET_ERRNO)
{
    if (kAuditArch == 0)
        return false;
    std::vector<sock_filter> program = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    for (const long call : calls) {
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(call), 0, 1));
        program.push_back(BPF_STMT(BPF_RET | BPF_K, action | static_cast<std::uint32_t>(error)));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

/**
 * From now on (in a child) each call of the system call given whose argument arg (0-5) is value takes action: with
 * SECCOMP_RET_KILL_PROCESS the process ends there (a kill at a known point of the work), with SECCOMP_RET_ERRNO |
 * error the call fails so.
 */
bool CatchCall(long call, unsigned arg, std::uint64_t value, std::uint32_t action)
{
    if (kAuditArch == 0 || arg > 5)
        return false;
    // Both architectures are little-endian: an argument's low half comes first.
    const std::uint32_t at = static_cast<std::uint32_t>(offsetof(seccomp_data, args) + 8 * arg);
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 0, 7),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(call), 0, 5),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, at),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(value), 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, at + 4),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(value >> 32), 0, 1),
        BPF_STMT(BPF_RET | BPF_K, action),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog filter{static_cast<unsigned short>(std::size(program)), program};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

/** Every extended attribute of path (the name itself), by name; an access list is "system.posix_acl_access". */
std::map<std::string, std::string> Attributes(const std::string& path)
{
    std::map<std::string, std::string> attributes;
    std::string names(4096, '\0');
    const ssize_t size = llistxattr(path.c_str(), names.data(), names.size());
    for (std::size_t at = 0; size > 0 && at < static_cast<std::size_t>(size); at = names.find('\0', at) + 1) {
        const std::string name = names.c_str() + at;
        std::string value(4096, '\0');
        const ssize_t n = lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
        attributes[name] = n >= 0 ? value.substr(0, static_cast<std::size_t>(n)) : "?";
    }
    return attributes;
}

/**
 * A POSIX access list as the kernel keeps it in system.posix_acl_access: version 2, then per entry its tag,
 * permissions and id, little-endian. This one is a 0640 file's with u:daemon:rw added (getfacl: user::rw-,
 * user:daemon:rw-, group::r--, mask::rw-, other::---): its mode reads 0660, the group bits being the mask.
 */
std::string DaemonMayWriteAccessList()
{
    struct Entry
    {
        std::uint16_t tag, permissions;
        std::uint32_t id;
    };
    constexpr std::uint32_t kNone = 0xFFFFFFFF;
    const Entry entries[] = {{0x01, 6, kNone}, {0x02, 6, 1}, {0x04, 4, kNone}, {0x10, 6, kNone}, {0x20, 0, kNone}};
    std::string bytes;
    auto put = [&](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes += static_cast<char>(value >> (8 * i) & 0xFF);
    };
    put(2, 4);
    for (const Entry& e : entries) {
        put(e.tag, 2);
        put(e.permissions, 2);
        put(e.id, 4);
    }
    return bytes;
}

std::string Pattern(std::size_t size, char letter)
{
    std::string bytes(size, letter);
    for (std::size_t i = 0; i < size; i += 4096)
        bytes[i] = static_cast<char>('0' + i / 4096 % 10); // a block copied to the wrong place shows
    return bytes;
}

/** The visible name a failed or killed copy in place keeps the finished data under: <output>.<12 hex>.tmp. */
std::string KeptNameIn(const std::string& folder, const std::string& output)
{
    std::string kept;
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(d)) {
            const std::string name = entry->d_name;
            if (name.size() == output.size() + 17 && name.rfind(output + ".", 0) == 0 &&
                name.compare(name.size() - 4, 4, ".tmp") == 0)
                kept = folder + "/" + name;
        }
        closedir(d);
    }
    return kept;
}

/** The writer copies over an older file a MiB at a time. */
constexpr std::size_t kCopyPiece = 1 << 20;

enum class Trouble
{
    None,
    Killed,               ///< the process ends as it writes the second MiB over the older file, the first written
    FullDisk,             ///< once the outputs are closed the files may not grow past the older size (EFBIG, as ENOSPC)
    FullDiskNoFallocate,  ///< the same on a file system without fallocate
    Swapped,              ///< once the outputs are closed, the name is made a link of another user's file
    ModesRefused,         ///< fchmod fails, as on a mount that keeps no modes
    KilledAfterReserving, ///< the process ends at its first read of the finished data, right after the reservation
    RunsOutWhileReserving, ///< the file system runs out at a reservation from 5 MiB on, as if another took the room
    NoFallocate,           ///< a file system without fallocate
    NoClone,               ///< a file system that cannot share blocks between files
    AssumedCopyOnWrite,    ///< taken for a copy-on-write file system that cannot share blocks
    AssumedCopyOnWriteNoFallocate, ///< the same without fallocate (ZFS 2.1)
    AssumedXfsNoReflink,           ///< taken for an XFS that answers a clone with EOPNOTSUPP, as one without reflink
    AssumedXfsCloneRefused,        ///< taken for an XFS that refuses this clone otherwise (EINVAL), as one with reflink
    FreedRightBefore,              ///< no shared blocks; a file larger than the output written and removed before
    TwoWriters,                    ///< two outputs at once over the one older file, in rounds
    LockedPastTheBound,            ///< another process holds a lock on the older file past the wait's bound
    LockedThenCanceled,            ///< ... and the run is cancelled once its wait is shown
    LockedThenReleased,            ///< ... and lets go once the wait is shown
    LockedNotWaitedFor,            ///< ... while the commit runs where it must not wait (the window's thread)
};

bool IsLocked(Trouble trouble)
{
    return trouble == Trouble::LockedPastTheBound || trouble == Trouble::LockedThenCanceled ||
           trouble == Trouble::LockedThenReleased || trouble == Trouble::LockedNotWaitedFor;
}

/** Where a case's folder is. */
enum class Ground
{
    Folder, ///< the test's folder as it is
    Tmpfs,  ///< a tmpfs of its own
    Btrfs,  ///< a 256 MiB btrfs of its own, on a loop device
    Ext2,   ///< a 16 MiB ext2 of 1 KiB blocks (no fallocate), on a loop device
    Xfs,    ///< a 300 MiB XFS made without reflink, on a loop device
    Ext4,   ///< a 32 MiB ext4 of 4 KiB blocks, 5 % of them kept for root, on a loop device
};

struct CopyCase
{
    const char* name;
    Trouble trouble;
    bool asNobody;
    int links;           ///< of the older output: two make the writer copy in place
    std::size_t oldSize; ///< of the older output
    std::size_t newSize; ///< of the new one
    bool secondOutput;   ///< an item of two outputs, the second over an older file with two links, committed after
    /** A failure's reason, before "; the older file is unchanged; the finished data is in "; "{free}": the free
     * space in KiB right before the commit. */
    const char* reason;
    std::function<bool(const std::string& path)> prepare; ///< attributes of the older output; false: not here
    Ground ground = Ground::Folder;
    long freeKiB = -1; ///< free space left once the outputs are closed (FreedRightBefore: before); 0: full; -1: as is
};

struct Older
{
    Node node;
    std::map<std::string, std::string> attributes;
};

Older LookOlder(const std::string& path)
{
    return {Look(path), Attributes(path)};
}

/** The same file with the same data (its links may be others: a swap adds and removes one). */
void ExpectUnchanged(const Older& before, const std::string& path)
{
    const Older after = LookOlder(path);
    EXPECT_EQ(after.node.st.st_ino, before.node.st.st_ino) << path;
    EXPECT_EQ(after.node.st.st_size, before.node.st.st_size) << path;
    EXPECT_TRUE(after.node.bytes == before.node.bytes) << path << ": the older data was written over";
}

/** Gives back the blocks of length bytes at at in the file, keeping its size. */
bool PunchHole(const std::string& path, off_t at, off_t length)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    const bool punched = fd >= 0 && fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, at, length) == 0;
    return (fd >= 0 ? close(fd) == 0 : false) && punched;
}

/** Holes at 1-4 MiB and 5-8 MiB of an older file of 8 MiB and more: data before, between and after them. */
bool HolesBetweenData(const std::string& path)
{
    return PunchHole(path, 1 << 20, 3 << 20) && PunchHole(path, 5 << 20, 3 << 20);
}

/** The free space of folder's file system for an ordinary user once all is on the disk; 0 where unknown. */
std::uint64_t FreeOnDisk(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct statvfs fs
    {};
    const bool known = fd >= 0 && syncfs(fd) == 0 && fstatvfs(fd, &fs) == 0;
    if (fd >= 0)
        close(fd);
    return known ? static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize : 0;
}

/** "2,160": bytes in KiB, rounded down, as the refusal gives them. */
std::string KiBFigure(std::uint64_t bytes)
{
    std::string digits = std::to_string(bytes / 1024);
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits;
}

/** text against pattern, where a '*' stands for any run of characters. */
bool Matches(std::string_view text, std::string_view pattern)
{
    const std::size_t star = pattern.find('*');
    if (star == std::string_view::npos)
        return text == pattern;
    if (text.substr(0, star) != pattern.substr(0, star))
        return false;
    for (std::size_t at = star; at <= text.size(); ++at)
        if (Matches(text.substr(at), pattern.substr(star + 1)))
            return true;
    return false;
}

/**
 * Fills the file system of folder until at most free bytes are left (its block maps may take a few blocks more),
 * or until it is full: by fallocate, quick, else by writing.
 */
bool LeaveFree(const std::string& folder, std::uint64_t free)
{
    const int fd = open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const std::string block(1 << 20, 'f');
    off_t end = 0;
    std::uint64_t step = UINT64_MAX;
    for (struct statvfs fs{}; step >= 4096 && statvfs(folder.c_str(), &fs) == 0;) {
        const std::uint64_t now = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
        if (free != 0 && now <= free)
            break;
        step = std::min(step, free == 0 ? now : now - free);
        if (fallocate(fd, 0, end, static_cast<off_t>(step)) == 0) {
            end += static_cast<off_t>(step);
        } else if (errno == EOPNOTSUPP) {
            const ssize_t n = pwrite(fd, block.data(), std::min<std::uint64_t>(step, block.size()), end);
            if (n > 0)
                end += n;
            else
                step /= 2;
        } else {
            step /= 2; // nearly full: smaller pieces
        }
    }
    close(fd);
    return free == 0 || step >= 4096;
}

/**
 * Leaves free bytes free (as the file system counts them once committed), then writes a file of size bytes and
 * removes it, each step committed: btrfs's free-space figure then runs ahead of what is free once the run's own
 * data is flushed, as after a kept copy was removed.
 */
bool FreeRightBefore(const std::string& folder, std::uint64_t free, std::size_t size)
{
    const int filler = open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    struct statvfs fs
    {};
    bool ok = filler >= 0 && syncfs(filler) == 0 && fstatvfs(filler, &fs) == 0;
    const std::uint64_t now = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
    ok = ok && now > free && fallocate(filler, 0, 0, static_cast<off_t>(now - free)) == 0;
    const std::string big = folder + "/big";
    const int fd = ok ? open(big.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600) : -1;
    const std::string block(1 << 20, 'b');
    ok = ok && fd >= 0 && syncfs(fd) == 0;
    for (std::size_t done = 0; ok && done < size; done += block.size())
        ok = write(fd, block.data(), std::min(block.size(), size - done)) ==
             static_cast<ssize_t>(std::min(block.size(), size - done));
    ok = ok && syncfs(fd) == 0 && unlink(big.c_str()) == 0 && syncfs(fd) == 0;
    for (const int open : {filler, fd})
        if (open >= 0)
            close(open);
    return ok;
}

/** Makes path, a folder or an empty file, no-copy-on-write (chattr +C): its files then keep no checksums. */
bool SetNoCopyOnWrite(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    bool ok = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags |= FS_NOCOW_FL;
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
         (flags & FS_NOCOW_FL) != 0;
    if (fd >= 0)
        close(fd);
    return ok;
}

/** The test process's mounts are its own: a case may mount a file system over its folder. */
bool OwnMounts()
{
    static const bool own =
        unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return own;
}

/** A file system mounted over a folder for one case, gone with it (a loop device is freed with the mount). */
class OwnFileSystem
{
public:
    OwnFileSystem(Ground ground, const std::string& folder, const std::string& image)
    {
        if (ground == Ground::Folder)
            return;
        if (geteuid() != 0) {
            m_skip = "needs root to mount a file system, and runs as another user";
            return;
        }
        if (!OwnMounts()) {
            m_skip = "needs a mount namespace of its own, and unshare(CLONE_NEWNS) is refused here";
            return;
        }
        if (ground == Ground::Tmpfs) {
            if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=16m,mode=0777") != 0)
                m_skip = std::string("needs a tmpfs, and its mount is refused: ") + strerror(errno);
            else
                m_folder = folder;
            return;
        }
        struct Image
        {
            int mib;
            const char* type;
            const char* options; ///< of mkfs.<type>
            const char* package;
        };
        // XFS is made no smaller than 300 MiB; a sparse image file costs only what is written.
        const Image made = ground == Ground::Btrfs  ? Image{256, "btrfs", "-q -f", "btrfs-progs"}
                           : ground == Ground::Xfs  ? Image{300, "xfs", "-q -f -m reflink=0", "xfsprogs"}
                           : ground == Ground::Ext4 ? Image{32, "ext4", "-q -F -b 4096", "e2fsprogs"}
                                                    : Image{16, "ext2", "-q -F -b 1024 -m 0", "e2fsprogs"};
        const int fd = open(image.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(made.mib) << 20) != 0) {
            m_skip = "needs an image file in the test's folder: " + std::string(strerror(errno));
            if (fd >= 0)
                close(fd);
            return;
        }
        // Where root's search path lacks the system folders, mkfs is still found.
        const std::string tool = std::string("mkfs.") + made.type;
        const std::string shell = "PATH=\"$PATH:/usr/sbin:/sbin\" ";
        if (std::system((shell + "command -v " + tool + " >/dev/null 2>&1").c_str()) != 0) {
            close(fd);
            m_skip = "needs " + tool + " (package " + made.package + "), not found";
            return;
        }
        if (std::system((shell + tool + " " + made.options + " " + image + " >/dev/null 2>&1").c_str()) != 0) {
            close(fd);
            m_skip = "needs " + tool + " to make a file system on an image file, and it failed";
            return;
        }
        std::string device, why;
        const int loop = AttachLoop(fd, device, why);
        close(fd);
        if (loop < 0) {
            m_skip = "needs a free loop device, and found none: " + why;
            return;
        }
        const bool mounted = mount(device.c_str(), folder.c_str(), made.type, 0, nullptr) == 0;
        const int error = errno;
        close(loop); // the device goes with the mount, or now
        if (!mounted) {
            m_skip = std::string("needs the kernel's ") + made.type + ", and its mount is refused: " + strerror(error);
            return;
        }
        chmod(folder.c_str(), 0777);
        m_folder = folder;
    }
    ~OwnFileSystem()
    {
        if (!m_folder.empty())
            umount2(m_folder.c_str(), MNT_DETACH);
    }
    OwnFileSystem(const OwnFileSystem&) = delete;
    OwnFileSystem& operator=(const OwnFileSystem&) = delete;
    /** Why the case cannot run here; empty when it can. */
    const std::string& Skip() const { return m_skip; }

private:
    /** The open loop device over image, freed at its last close when not mounted; -1 with why when none. */
    static int AttachLoop(int image, std::string& device, std::string& why)
    {
        const int control = open("/dev/loop-control", O_RDWR | O_CLOEXEC);
        if (control < 0) {
            why = std::string("/dev/loop-control: ") + strerror(errno);
            return -1;
        }
        int attached = -1;
        for (int attempt = 0; attempt < 8 && attached < 0; ++attempt) {
            const int number = ioctl(control, LOOP_CTL_GET_FREE);
            if (number < 0) {
                why = std::string("/dev/loop-control gives no free one: ") + strerror(errno);
                break;
            }
            device = "/dev/loop" + std::to_string(number);
            const int loop = open(device.c_str(), O_RDWR | O_CLOEXEC);
            if (loop < 0) {
                why = device + ": " + strerror(errno);
                break;
            }
            loop_config config{};
            config.fd = static_cast<unsigned>(image);
            config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
            if (ioctl(loop, LOOP_CONFIGURE, &config) == 0) {
                attached = loop;
            } else {
                why = device + " takes no image: " + strerror(errno);
                close(loop); // taken meanwhile by another: the next free one
            }
        }
        close(control);
        return attached;
    }

    std::string m_folder;
    std::string m_skip;
};

struct Writer
{
    bool committed = false;
    std::string error;
};

/**
 * Two outputs (two pages) closed, then committed at once over one file; rounds times. Each round the file must
 * hold one whole output that says it is in place, and an output that fails keeps its data beside it.
 */
void ExpectTwoWritersTakeTurns(const std::string& folder, const std::string& path, int rounds)
{
    const std::string data[2] = {Pattern(3 << 20, 'a'), Pattern(2 << 20, 'b')};
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Writer writers[2];
        std::atomic<int> ready{0};
        auto write = [&](int i) {
            CRunOutput output;
            const bool closed = output.Create(path) && WriteAll(output, data[i]) && output.Close();
            ++ready;
            while (ready.load() < 2)
                std::this_thread::yield();
            writers[i].committed = closed && output.Commit();
            writers[i].error = output.ErrorText();
        };
        std::thread first(write, 0), second(write, 1);
        first.join();
        second.join();
        const std::string now = ReadWhole(path);
        EXPECT_TRUE((writers[0].committed && now == data[0]) || (writers[1].committed && now == data[1]))
            << "the file holds no whole output that says it is in place: " << writers[0].error << " / "
            << writers[1].error;
        EXPECT_EQ(ReadWhole(folder + "/second"), now);
        for (int i = 0; i < 2; ++i) {
            if (writers[i].committed)
                continue;
            const std::size_t at = writers[i].error.rfind("the finished data is in ");
            ASSERT_NE(at, std::string::npos) << writers[i].error;
            const std::string kept = writers[i].error.substr(at + 24);
            EXPECT_TRUE(ReadWhole(kept) == data[i]);
            unlink(kept.c_str());
        }
    }
}

TEST(RunOutput, TheCopyInPlaceLosesNothingAndAReplacedFileKeepsItsAccessListAndAttributes)
{
    const bool root = geteuid() == 0;
    TempDir dir;
    chmod(dir.Path().c_str(), 0755);
    const std::string fullDisk = "File too large";
    std::string notHere; ///< cases this machine cannot run, and why
    const CopyCase cases[] = {
        // A kill, crash or logout: the whole new output is kept under a visible name.
        {"killed during the copy", Trouble::Killed, false, 2, 5 << 20, 4 << 20, false, "", nullptr},
        // The space is reserved before the first byte goes over the older file: it keeps every byte and its size.
        {"full disk during the copy", Trouble::FullDisk, false, 2, 300 << 10, 420 << 10, false, fullDisk.c_str(),
         nullptr},
        {"full disk during the copy, no fallocate", Trouble::FullDiskNoFallocate, false, 2, 300 << 10, 420 << 10, false,
         fullDisk.c_str(), nullptr},
        // An item of two outputs stops at the first: the second is not written over its older file.
        {"full disk during the copy, two outputs", Trouble::FullDisk, false, 2, 300 << 10, 420 << 10, true,
         fullDisk.c_str(), nullptr},
        // The file written is the one checked: a link put at the name meanwhile is not written through.
        {"swapped file", Trouble::Swapped, false, 2, 4 << 10, 3 << 10, false,
         "another file took its name during the work", nullptr},
        // A new file without them would lose the list (daemon could no longer write, and the group, whose bits
        // are the list's mask, would gain write) or the attribute.
        {"access list", Trouble::None, true, 1, 4 << 10, 3 << 10, false, "",
         [](const std::string& path) {
             const std::string list = DaemonMayWriteAccessList();
             return chmod(path.c_str(), 0640) == 0 &&
                    lsetxattr(path.c_str(), "system.posix_acl_access", list.data(), list.size(), 0) == 0;
         }},
        {"attribute", Trouble::None, true, 1, 4 << 10, 3 << 10, false, "",
         [](const std::string& path) {
             const std::string origin = "https://example.org/input.txt";
             return lsetxattr(path.c_str(), "user.origin", origin.data(), origin.size(), 0) == 0;
         }},
        // The new file cannot take the mode: never 0600 in place of 0644.
        {"modes refused", Trouble::ModesRefused, false, 1, 4 << 10, 3 << 10, false, "", nullptr},
        // Until the first byte of the copy the older file keeps its size: it does not grow with zeros.
        {"killed right after the reservation", Trouble::KilledAfterReserving, false, 2, 300 << 10, 420 << 10, false, "",
         nullptr},
        // Copies over one file take turns: it ends as one whole output.
        {"two writers", Trouble::TwoWriters, false, 2, 300 << 10, 0, false, "", nullptr},
        // Another program writing the older file: the wait ends by itself at its bound, the finished data kept ...
        {"locked by another program past the bound", Trouble::LockedPastTheBound, false, 2, 4 << 10, 3 << 10, false,
         "another program is writing it", nullptr},
        // ... at once on a cancel, with nothing written over it and nothing kept ...
        {"locked by another program, cancelled during the wait", Trouble::LockedThenCanceled, false, 2, 4 << 10,
         3 << 10, false, "", nullptr},
        // ... and, let go within the bound, the copy goes over it.
        {"locked by another program, let go during the wait", Trouble::LockedThenReleased, false, 2, 4 << 10, 3 << 10,
         false, "", nullptr},
        // Where nothing may wait, the lock is refused at once, the finished data kept as at the bound.
        {"locked by another program, not waited for", Trouble::LockedNotWaitedFor, false, 2, 4 << 10, 3 << 10, false,
         "another program is writing it", nullptr},
        // Without fallocate the free space must hold the growth, its block maps and a few blocks (2,084 KiB here).
        {"no fallocate, room enough", Trouble::NoFallocate, false, 2, 2 << 20, 4 << 20, false, "", nullptr,
         Ground::Tmpfs, 2160},
        {"no fallocate, too little room", Trouble::NoFallocate, false, 2, 2 << 20, 4 << 20, false,
         "not enough free space to be sure of the copy: 2,084 KiB needed, 1,024 KiB free", nullptr, Ground::Tmpfs,
         1024},
        // The same on ext2 itself, with the room that the user had (2,161 KiB for 2,048 KiB of growth).
        {"ext2, room enough", Trouble::None, false, 2, 2 << 20, 4 << 20, false, "", nullptr, Ground::Ext2, 2161},
        // Copy-on-write, as the file system's type tells: every block written over takes a new one, so the whole
        // new size must be taken in a scratch file first ...
        {"copy-on-write file system, by its type, room enough", Trouble::AssumedCopyOnWrite, false, 2, 300 << 10,
         420 << 10, false, "", nullptr},
        {"copy-on-write file system, by its type", Trouble::AssumedCopyOnWrite, false, 2, 2 << 20, 4 << 20, false,
         "not enough free space to be sure of the copy: 4,132 KiB needed, 2,160 KiB free", nullptr, Ground::Tmpfs,
         2160},
        // ... or, without fallocate, be free.
        {"copy-on-write file system without fallocate, by its type", Trouble::AssumedCopyOnWriteNoFallocate, false, 2,
         2 << 20, 4 << 20, false, "not enough free space to be sure of the copy: 4,132 KiB needed, 2,160 KiB free",
         nullptr, Ground::Tmpfs, 2160},
        // XFS overwrites in place unless blocks are shared, which one made without reflink never has, as its
        // answer to the clone tells: the copy takes only the room it grows by, as on ext4 ...
        {"XFS without reflink, by its answer to the clone", Trouble::AssumedXfsNoReflink, false, 2, 4 << 20, 4 << 20,
         false, "", nullptr, Ground::Tmpfs, 2160},
        // ... one that refuses this clone for another reason can share blocks: the whole new size must be taken.
        {"XFS refusing the clone otherwise", Trouble::AssumedXfsCloneRefused, false, 2, 2 << 20, 4 << 20, false,
         "not enough free space to be sure of the copy: 4,132 KiB needed, 2,160 KiB free", nullptr, Ground::Tmpfs,
         2160},
        // A real XFS without reflink: the older file's own blocks are room enough for an output of its size (XFS
        // would set the whole range aside a second time for a reservation over them) ...
        {"XFS without reflink, the same size with less free", Trouble::None, false, 2, 12 << 20, 12 << 20, false, "",
         nullptr, Ground::Xfs, 4096},
        // ... a longer output takes the room it grows by, and a sparse older file that of its holes.
        {"XFS without reflink, too little room to grow", Trouble::None, false, 2, 2 << 20, 4 << 20, false,
         "not enough free space to be sure of the copy: 2,084 KiB needed, {free} KiB free", nullptr, Ground::Xfs, 1024},
        {"XFS without reflink, a sparse older file", Trouble::None, false, 2, 4 << 20, 4 << 20, false,
         "not enough free space to be sure of the copy: 2,084 KiB needed, {free} KiB free",
         [](const std::string& path) { return PunchHole(path, 1 << 20, 2 << 20); }, Ground::Xfs, 1024},
        // A sparse older file on a nearly full ext4: refused before a block is taken, with the free space there
        // was as an ordinary user counts it ...
        {"ext4, a sparse older file", Trouble::None, true, 2, (8 << 20) + 100, 8 << 20, false,
         "not enough free space to be sure of the copy: 6,184 KiB needed, {free} KiB free", HolesBetweenData,
         Ground::Ext4, 2048},
        // ... and a reservation that runs out part way (another program took the room meanwhile) gives back every
        // block it took: ext4 keeps the holes it filled before it ran out.
        {"ext4, a sparse older file, the room taken during the reservation", Trouble::RunsOutWhileReserving, true, 2,
         (8 << 20) + 100, 8 << 20, false,
         "not enough free space to be sure of the copy: 6,184 KiB needed, {free} KiB free", HolesBetweenData,
         Ground::Ext4},
        // A full btrfs: the finished data's blocks are shared with the older file (its short tail copied) ...
        {"full btrfs", Trouble::None, false, 2, 60 << 20, (40 << 20) + 100, false, "", nullptr, Ground::Btrfs, 0},
        // A longer one ending in a part block: shared up to the older file's end and past it.
        {"full btrfs, a longer output", Trouble::None, false, 2, (4 << 20) + 10, (6 << 20) + 100, false, "", nullptr,
         Ground::Btrfs, 0},
        // A no-copy-on-write folder or older file (btrfs shares blocks only between files that both are or both
        // are not): the new file is made as the older one, and its blocks are shared.
        {"full btrfs, a no-copy-on-write folder", Trouble::None, false, 2, 60 << 20, (40 << 20) + 100, false, "",
         [](const std::string& path) { return SetNoCopyOnWrite(path.substr(0, path.rfind('/'))); }, Ground::Btrfs, 0},
        {"full btrfs, a no-copy-on-write older file", Trouble::None, false, 2, 60 << 20, (40 << 20) + 100, false, "",
         [](const std::string& path) {
             const std::string bytes = ReadWhole(path);
             FILE* file =
                 truncate(path.c_str(), 0) == 0 && SetNoCopyOnWrite(path) ? fopen(path.c_str(), "r+b") : nullptr;
             const bool written = file && fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
             return (file ? fclose(file) == 0 : false) && written;
         },
         Ground::Btrfs, 0},
        // ... or, where they cannot be, nothing is written over it ...
        {"full btrfs, no shared blocks", Trouble::NoClone, false, 2, 60 << 20, 40 << 20, false,
         "not enough free space to be sure of the copy: 41,032 KiB needed, * KiB free", nullptr, Ground::Btrfs, 0},
        // ... also where btrfs's free-space figure, run ahead after a file was removed, says there is room.
        {"btrfs, no shared blocks, a file removed right before", Trouble::FreedRightBefore, false, 2, 60 << 20,
         42525583, false, "not enough free space to be sure of the copy: 41,608 KiB needed, * KiB free", nullptr,
         Ground::Btrfs, 47104},
    };
    int n = 0;
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.asNobody && !root)
            continue;
        const std::string folder = MakeFolder(dir.File("copy" + std::to_string(++n)), 0777);
        ASSERT_FALSE(folder.empty());
        const OwnFileSystem own(c.ground, folder, dir.File("image" + std::to_string(n)));
        if (!own.Skip().empty()) {
            notHere += std::string("\n") + c.name + ": " + own.Skip();
            continue;
        }
        const uid_t owner = c.asNobody ? kNobody : kKeep;
        const std::string path = folder + "/out.b64";
        ASSERT_TRUE(dir.Write(path.substr(dir.Path().size() + 1), Pattern(c.oldSize, 'o')) == path);
        ASSERT_EQ(chmod(path.c_str(), 0644), 0);
        ASSERT_EQ(lchown(path.c_str(), owner, c.asNobody ? kNoGroup : kKeep), 0);
        if (c.prepare && !c.prepare(path)) {
            notHere += std::string("\n") + c.name +
                       ": needs the file system to keep the attribute, and it refused: " + strerror(errno);
            continue;
        }
        const std::string second = folder + "/second";
        if (c.links == 2) {
            ASSERT_EQ(link(path.c_str(), second.c_str()), 0);
        }
        const std::string path2 = folder + "/out.hex";
        if (c.secondOutput) {
            dir.Write(path2.substr(dir.Path().size() + 1), Pattern(c.oldSize, 'p'));
            ASSERT_EQ(link(path2.c_str(), (folder + "/second.hex").c_str()), 0);
        }
        const std::string victim = dir.Write("victim" + std::to_string(n), "another user's file");
        const Older before = LookOlder(path);
        const Older before2 = LookOlder(path2);
        const Older victimBefore = LookOlder(victim);
        const int entries = CountEntries(folder) + (c.freeKiB >= 0 ? 1 : 0); // the filler
        const std::string bytes = Pattern(c.newSize, 'n');
        if (c.trouble == Trouble::TwoWriters) {
            ExpectTwoWritersTakeTurns(folder, path, 20);
            EXPECT_EQ(CountEntries(folder), entries) << "nothing left beside the output";
            continue;
        }

        std::optional<tessarin::test::LockHolder> holder;
        if (IsLocked(c.trouble)) {
            holder.emplace(path);
            ASSERT_TRUE(holder->Held());
        }

        Outcome out;
        std::uint64_t freeBefore = 0;
        int status = 0;
        const std::string text = RunInChild(
            c.asNobody,
            [&](int fd) {
                if (c.trouble == Trouble::ModesRefused &&
                    !RefuseSystemCalls({SYS_fchmod, SYS_fchmodat, SYS_fchmodat2}, EPERM))
                    return 98;
                if (c.trouble == Trouble::FullDiskNoFallocate && !RefuseSystemCalls({SYS_fallocate}, EOPNOTSUPP))
                    return 98;
                if (c.trouble == Trouble::FreedRightBefore &&
                    !FreeRightBefore(folder, static_cast<std::uint64_t>(c.freeKiB) << 10, c.newSize + (4 << 20)))
                    return 6;
                CRunOutput first, next;
                if (!first.Create(path) || !WriteAll(first, bytes) || !first.Close())
                    return 2;
                if (c.secondOutput &&
                    (!next.Create(path2) || !WriteAll(next, Pattern(c.oldSize / 2, 'm')) || !next.Close()))
                    return 3;
                if (c.freeKiB >= 0 && c.trouble != Trouble::FreedRightBefore &&
                    !LeaveFree(folder, static_cast<std::uint64_t>(c.freeKiB) << 10))
                    return 6;
                const bool xfs =
                    c.trouble == Trouble::AssumedXfsNoReflink || c.trouble == Trouble::AssumedXfsCloneRefused;
                const bool assumed = xfs || c.trouble == Trouble::AssumedCopyOnWrite ||
                                     c.trouble == Trouble::AssumedCopyOnWriteNoFallocate;
                if (assumed)
                    tessarin::sys::SetAssumedFileSystemType(xfs ? XFS_SUPER_MAGIC : BTRFS_SUPER_MAGIC);
                if ((c.trouble == Trouble::NoFallocate || c.trouble == Trouble::AssumedCopyOnWriteNoFallocate) &&
                    !RefuseSystemCalls({SYS_fallocate}, EOPNOTSUPP))
                    return 98;
                if ((assumed || c.trouble == Trouble::NoClone || c.trouble == Trouble::FreedRightBefore) &&
                    !RefuseSystemCalls({SYS_ioctl}, c.trouble == Trouble::AssumedXfsCloneRefused ? EINVAL : EOPNOTSUPP))
                    return 98;
                if (c.trouble == Trouble::KilledAfterReserving &&
                    !RefuseSystemCalls({SYS_pread64}, 0, SECCOMP_RET_KILL_PROCESS))
                    return 98;
                if (c.trouble == Trouble::RunsOutWhileReserving &&
                    !CatchCall(SYS_fallocate, 2, 5 << 20, SECCOMP_RET_ERRNO | ENOSPC))
                    return 98;
                if (c.trouble == Trouble::Killed && !CatchCall(SYS_pwrite64, 3, kCopyPiece, SECCOMP_RET_KILL_PROCESS))
                    return 98;
                if (c.trouble == Trouble::FullDisk || c.trouble == Trouble::FullDiskNoFallocate) {
                    const rlim_t size = (c.oldSize + c.newSize) / 2;
                    const rlimit limit{size, size};
                    signal(SIGXFSZ, SIG_IGN);
                    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                        return 4;
                }
                if (c.trouble == Trouble::Swapped && (link(victim.c_str(), (path + ".swap").c_str()) != 0 ||
                                                      rename((path + ".swap").c_str(), path.c_str()) != 0))
                    return 5;
                // The wait, bounded short here (it would fail at the bound where a cancel or a release is
                // ignored), shown once, with the output's name.
                tessarin::sys::Event cancel;
                std::optional<tessarin::sys::LockWaitScope> waiting;
                int waits = 0;
                if (IsLocked(c.trouble)) {
                    tessarin::sys::SetLockWaitBound(c.trouble == Trouble::LockedPastTheBound
                                                        ? std::chrono::milliseconds(200)
                                                        : std::chrono::milliseconds(10000));
                    waiting.emplace(
                        &cancel,
                        [&](const std::string& shown, bool begins) {
                            waits += begins && shown == path;
                            if (begins && c.trouble == Trouble::LockedThenCanceled)
                                cancel.Set();
                            if (begins && c.trouble == Trouble::LockedThenReleased)
                                holder->Release();
                        },
                        c.trouble != Trouble::LockedNotWaitedFor);
                }
                // Measured where the case's file system is its own: a shared one changes with other tests.
                const std::uint64_t free = c.ground != Ground::Folder ? FreeOnDisk(folder) : 0;
                CRunOutput* failed = CommitInOrder({&first, c.secondOutput ? &next : nullptr});
                if (IsLocked(c.trouble) && waits != (c.trouble == Trouble::LockedNotWaitedFor ? 0 : 1)) {
                    Send(fd, "the wait was shown " + std::to_string(waits) + " times");
                    return 7;
                }
                if (c.trouble == Trouble::LockedThenCanceled && !(failed && failed->Canceled())) {
                    Send(fd, "the commit does not say it was cancelled");
                    return 8;
                }
                Send(fd, std::string(1, failed ? '0' : '1') + std::to_string(free) + "\n" +
                             (failed ? failed->ErrorText() : ""));
                return 0;
            },
            &status);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 98) {
            notHere += std::string("\n") + c.name + ": needs system call filters (seccomp), refused here";
            continue;
        }
        if (c.trouble == Trouble::Killed || c.trouble == Trouble::KilledAfterReserving) {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS) << status << text;
        } else {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0 && !text.empty()) << status << text;
            out.committed = text[0] == '1';
            const std::size_t cut = text.find('\n');
            ASSERT_NE(cut, std::string::npos) << text;
            freeBefore = std::stoull(text.substr(1, cut - 1));
            out.error = text.substr(cut + 1);
        }
        out.created = true;

        const std::string kept = KeptNameIn(folder, "out.b64");
        if (c.trouble == Trouble::Killed) {
            EXPECT_FALSE(kept.empty()) << "the new output, whole under a name of its own";
            EXPECT_TRUE(ReadWhole(kept) == bytes) << "the kept output is not the new one";
            // The kill landed inside the copy: the older file holds the first MiB of the new output, then its own.
            const std::string now = ReadWhole(second);
            EXPECT_TRUE(now.size() == before.node.bytes.size() &&
                        now.compare(0, kCopyPiece, bytes, 0, kCopyPiece) == 0 &&
                        now.compare(kCopyPiece, std::string::npos, before.node.bytes, kCopyPiece) == 0)
                << "the older file is not half written";
            EXPECT_EQ(CountEntries(folder), entries + 1);
        } else if (c.trouble == Trouble::KilledAfterReserving) {
            EXPECT_TRUE(ReadWhole(kept) == bytes) << "the kept output is not the new one";
            ExpectUnchanged(before, path);
            ExpectUnchanged(before, second);
            EXPECT_EQ(CountEntries(folder), entries + 1);
        } else if (c.trouble == Trouble::LockedThenCanceled) {
            EXPECT_FALSE(out.committed);
            EXPECT_EQ(out.error, "Error writing file " + path + ": Operation canceled; the older file is unchanged");
            ExpectUnchanged(before, path);
            ExpectUnchanged(before, second);
            EXPECT_EQ(CountEntries(folder), entries) << "nothing kept beside the output";
        } else if (*c.reason) {
            EXPECT_FALSE(out.committed);
            std::string reason = c.reason;
            if (const std::size_t at = reason.find("{free}"); at != std::string::npos)
                reason.replace(at, 6, KiBFigure(freeBefore));
            EXPECT_TRUE(Matches(out.error, "Error writing file " + path + ": " + reason +
                                               "; the older file is unchanged; the finished data is in " + kept))
                << out.error;
            // A refused reservation gives back what it took (btrfs's free figure is an estimate).
            EXPECT_EQ(Look(second).st.st_blocks, before.node.st.st_blocks) << "the older file's allocation";
            if (c.ground != Ground::Folder && c.ground != Ground::Btrfs) {
                EXPECT_EQ(KiBFigure(FreeOnDisk(folder)), KiBFigure(freeBefore)) << "the free space";
            }
            EXPECT_TRUE(ReadWhole(kept) == bytes) << "the kept output is not the new one";
            ExpectUnchanged(c.trouble == Trouble::Swapped ? victimBefore : before,
                            c.trouble == Trouble::Swapped ? victim : path);
            ExpectUnchanged(before, second);
            if (c.trouble != Trouble::Swapped) {
                EXPECT_EQ(Look(path).st.st_nlink, 2u);
            }
            if (c.secondOutput) {
                ExpectUnchanged(before2, path2);
                EXPECT_EQ(KeptNameIn(folder, "out.hex"), "") << "the second output is dropped, not kept";
            }
            EXPECT_EQ(CountEntries(folder), entries + 1);
        } else {
            EXPECT_TRUE(out.committed) << out.error;
            const Older after = LookOlder(path);
            EXPECT_TRUE(after.node.bytes == bytes);
            EXPECT_EQ(after.node.st.st_size, static_cast<off_t>(c.newSize));
            if (c.links == 2) {
                EXPECT_TRUE(ReadWhole(second) == bytes) << "the second link";
            }
            EXPECT_EQ(after.node.st.st_mode, before.node.st.st_mode);
            EXPECT_EQ(after.node.st.st_uid, before.node.st.st_uid);
            EXPECT_EQ(after.attributes, before.attributes);
            EXPECT_EQ(CountEntries(folder), entries) << "nothing left beside the output";
        }
    }
    // Said only when all that ran passed: a skip never hides a failure.
    if (!notHere.empty() && !HasFailure())
        GTEST_SKIP() << "not run here, for want of what each case needs:" << notHere;
}

} // namespace
