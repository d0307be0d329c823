// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/Shell.h"

#include "platform/ui/Dispatcher.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <mutex>

namespace tessarin::ui {

namespace {
std::mutex g_lock;
ShellSeam::Hook g_hook;

bool CallHook(const std::string& action, const std::vector<std::string>& paths, bool& result)
{
    ShellSeam::Hook hook;
    {
        std::lock_guard lock(g_lock);
        hook = g_hook;
    }
    if (!hook)
        return false;
    result = hook(action, paths);
    return true;
}

QUrl ToUrl(const std::string& pathOrUrl)
{
    const QString text = QString::fromStdString(pathOrUrl);
    // A path that exists, or one without a scheme, is a local file; anything else a link.
    if (QFileInfo::exists(text) || !text.contains(':'))
        return QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath());
    return QUrl(text);
}

// The middle process's exit codes beside the opener's own (1 to 124); kOpenerWorked: it ended well or still runs.
constexpr int kOpenerWorked = 0;
constexpr int kOpenerSignalled = 125;
constexpr int kOpenerNotStarted = 126;
constexpr int kNoSecondProcess = 127;

std::string LastLine(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    const std::size_t start = text.find_last_of('\n');
    return start == std::string::npos ? text : text.substr(start + 1);
}

/**
 * Runs the opener at path on target and waits for its end, two seconds at most. A middle process does the waiting and
 * then ends, so an opener that keeps a file manager in its foreground is handed to init instead of being waited for or
 * killed. Only async-signal-safe calls run after the fork, as this process has other threads.
 */
std::string RunOpener(const std::string& path, const std::string& opener, const std::string& target)
{
    const int errors = memfd_create("tessarin-opener-errors", MFD_CLOEXEC);
    if (errors < 0)
        return std::string("cannot start ") + opener + ": " + std::strerror(errno);
    const int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    std::string program = path, argument = target;
    char* const argv[] = {program.data(), argument.data(), nullptr};
    sigset_t none;
    sigemptyset(&none);
    const pid_t middle = fork();
    if (middle == 0) {
        const pid_t child = fork();
        if (child == 0) {
            // The opener starts as from a shell: with no signal blocked or ignored that this program set so.
            sigprocmask(SIG_SETMASK, &none, nullptr);
            signal(SIGPIPE, SIG_DFL);
            signal(SIGXFSZ, SIG_DFL);
            if (devNull >= 0)
                dup2(devNull, 0);
            dup2(errors, 2);
            execv(argv[0], argv);
            _exit(kOpenerNotStarted);
        }
        if (child < 0)
            _exit(kNoSecondProcess);
        const timespec step{0, 50 * 1000 * 1000};
        for (int i = 0; i < 40; ++i) {
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child) {
                if (!WIFEXITED(status))
                    _exit(kOpenerSignalled);
                _exit(WEXITSTATUS(status) >= kOpenerSignalled ? kOpenerSignalled - 1 : WEXITSTATUS(status));
            }
            nanosleep(&step, nullptr);
        }
        _exit(kOpenerWorked);
    }
    const int forkError = errno;
    if (devNull >= 0)
        close(devNull);
    int status = 0;
    if (middle > 0)
        while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
        }
    std::string said(4096, '\0');
    const ssize_t n = pread(errors, said.data(), said.size(), 0);
    said.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    close(errors);
    if (middle < 0)
        return "cannot start " + opener + ": " + std::strerror(forkError);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == kNoSecondProcess)
        return "cannot start " + opener + ": no new process could be made";
    const int code = WEXITSTATUS(status);
    if (code == kOpenerWorked)
        return {};
    if (code == kOpenerNotStarted)
        return "cannot start " + opener;
    said = LastLine(said);
    if (!said.empty())
        return said;
    return opener + (code == kOpenerSignalled ? " was killed" : " ended with code " + std::to_string(code));
}
} // namespace

bool OpenWithDefaultProgram(const std::string& pathOrUrl)
{
    bool result = false;
    if (CallHook("open", {pathOrUrl}, result))
        return result;
    if (pathOrUrl.empty())
        return false;
    return Dispatcher::Invoke([&] { return QDesktopServices::openUrl(ToUrl(pathOrUrl)); }, false);
}

std::string OpenFolder(const std::string& folder)
{
    bool result = false;
    if (CallHook("open", {folder}, result))
        return result ? std::string() : "Cannot open the folder " + folder;
    const QString opener = QStandardPaths::findExecutable("xdg-open");
    if (opener.isEmpty()) {
        // Qt's opener knows the desktop portal and a few desktops' own tools.
        const QUrl url = QUrl::fromLocalFile(QFileInfo(QString::fromStdString(folder)).absoluteFilePath());
        if (Dispatcher::Invoke([&] { return QDesktopServices::openUrl(url); }, false))
            return {};
        return "Cannot open the folder " + folder +
               ": no program to open it was found (xdg-open, of the package xdg-utils, is not installed)";
    }
    const std::string reason = RunOpener(opener.toStdString(), "xdg-open", folder);
    return reason.empty() ? reason : "Cannot open the folder " + folder + ": " + reason;
}

std::string ShowItemsInFileManager(const std::vector<std::string>& paths)
{
    bool result = false;
    if (CallHook("show", paths, result))
        return result ? std::string() : "Cannot show the files in a file manager";
    if (paths.empty())
        return {};
    QStringList uris;
    for (const auto& p : paths)
        uris << QUrl::fromLocalFile(QFileInfo(QString::fromStdString(p)).absoluteFilePath()).toString();
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                       "org.freedesktop.FileManager1", "ShowItems");
    call << uris << QString();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return {};
    }
    // No file manager answers on the bus: open the folder of the first file instead.
    return OpenFolder(QFileInfo(QString::fromStdString(paths.front())).absolutePath().toStdString());
}

void ShellSeam::SetHook(Hook hook)
{
    std::lock_guard lock(g_lock);
    g_hook = std::move(hook);
}

} // namespace tessarin::ui
