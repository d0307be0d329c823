// SPDX-License-Identifier: GPL-3.0-or-later
// The writer against what may already stand at an output's name: refused before the work, replaced keeping the
// old file's owner, group, mode and links, or written over in place; links followed only where the user's own;
// nothing left by a killed run; key files never replace a file; error lines name the user's output.
#include "app/tabs/shared/RunOutput.h"
#include "data/IDataProvider.h"
#include "data/IDataProviderSink.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <functional>
#include <grp.h>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using tessarin::test::ReadFileBytes;
using tessarin::test::TempDir;

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;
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

/**
 * Runs body in a child process and returns what it wrote to the pipe; the child's exit code is body's. dropToNobody:
 * the child first becomes uid/gid 65534 with no other groups, where root's permission checks do not apply.
 */
std::string InChild(bool dropToNobody, const std::function<int(int fd)>& body, int* status)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return "pipe failed";
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        if (dropToNobody && (setgroups(0, nullptr) != 0 || setresgid(kNoGroup, kNoGroup, kNoGroup) != 0 ||
                             setresuid(kNobody, kNobody, kNobody) != 0))
            _exit(99);
        _exit(body(pipeFds[1]));
    }
    close(pipeFds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    waitpid(pid, status, 0);
    return text;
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
    const std::string text = InChild(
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

Node Look(const std::string& path)
{
    Node node;
    node.exists = lstat(path.c_str(), &node.st) == 0;
    if (node.exists && S_ISREG(node.st.st_mode))
        node.bytes = ReadFileBytes(path);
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
    InChild(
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
    const std::string lines = InChild(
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

} // namespace
