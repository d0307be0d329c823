// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/QuitRequests.h"

#include "platform/sys/SystemError.h"
#include "platform/sys/Thread.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tessarin::ui {
namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kQuitSignalCount = sizeof kQuitSignals / sizeof kQuitSignals[0];

volatile sig_atomic_t g_writeEnd = -1;

void OnQuitSignal(int)
{
    // Async-signal-safe only: the GUI thread does the work. A full pipe already holds a request.
    const int saved = errno;
    const char byte = 1;
    if (g_writeEnd >= 0)
        (void)!::write(g_writeEnd, &byte, 1);
    errno = saved;
}

} // namespace

struct QuitRequests::Bridge
{
    int pipe[2] = {-1, -1};
    struct sigaction previous[kQuitSignalCount] = {};
    int installed = 0;
    std::unique_ptr<QSocketNotifier> notifier;
    QMetaObject::Connection sessionEnd;
};

QuitRequests::QuitRequests(std::function<void()> onQuit) : m_bridge(std::make_unique<Bridge>())
{
    Bridge& bridge = *m_bridge;
    if (::pipe2(bridge.pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        m_error = "cannot make the pipe for the quit signals: " + tessarin::sys::SystemErrorText(errno);
        return;
    }
    bridge.notifier = std::make_unique<QSocketNotifier>(bridge.pipe[0], QSocketNotifier::Read);
    QObject::connect(bridge.notifier.get(), &QSocketNotifier::activated, bridge.notifier.get(),
                     [fd = bridge.pipe[0], onQuit] {
                         char bytes[16];
                         ssize_t n = 0;
                         while ((n = ::read(fd, bytes, sizeof bytes)) > 0)
                             for (ssize_t i = 0; i < n; ++i)
                                 onQuit();
                     });
    g_writeEnd = bridge.pipe[1];
    struct sigaction action
    {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (; bridge.installed < kQuitSignalCount; ++bridge.installed) {
        // A signal ignored at the start stays ignored: started with nohup, the program outlives the terminal.
        struct sigaction current
        {};
        if (sigaction(kQuitSignals[bridge.installed], nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
            bridge.previous[bridge.installed] = current;
            continue;
        }
        if (sigaction(kQuitSignals[bridge.installed], &action, &bridge.previous[bridge.installed]) != 0) {
            m_error = "cannot catch the quit signals: " + tessarin::sys::SystemErrorText(errno);
            while (bridge.installed > 0) {
                --bridge.installed;
                sigaction(kQuitSignals[bridge.installed], &bridge.previous[bridge.installed], nullptr);
            }
            break;
        }
    }
    // The session manager asks for the session's data before a logout: the program closes, saving its settings,
    // once the request's own handling has returned.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QSocketNotifier* context = bridge.notifier.get();
        bridge.sessionEnd = QObject::connect(
            application, &QGuiApplication::commitDataRequest, context,
            [context, onQuit](QSessionManager&) { QMetaObject::invokeMethod(context, onQuit, Qt::QueuedConnection); });
    }
}

QuitRequests::~QuitRequests()
{
    Bridge& bridge = *m_bridge;
    QObject::disconnect(bridge.sessionEnd);
    g_writeEnd = -1;
    // The program's end waits for its threads, one of them perhaps inside a copy over an older file that must not be
    // cut: a request from now on is dropped by the handler, which stays.
    if (!tessarin::sys::ThreadsRunning())
        for (int i = 0; i < bridge.installed; ++i)
            sigaction(kQuitSignals[i], &bridge.previous[i], nullptr);
    bridge.notifier.reset();
    for (int fd : bridge.pipe)
        if (fd >= 0)
            ::close(fd);
}

} // namespace tessarin::ui
