// SPDX-License-Identifier: GPL-3.0-or-later
// SIGTERM, SIGHUP and SIGINT (a logout, a service manager, kill, Ctrl+C in the terminal that started the program)
// and the desktop session's end ask the program to close, as its window's close button does. The signal handler
// only writes a byte to a pipe; a notifier on the GUI thread reads it and calls the program's own close there.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace tessarin::ui {

/** While alive, the quit requests reach onQuit on the GUI thread, once per request. One at a time. */
class QuitRequests
{
public:
    /** GUI thread, after the QApplication exists. */
    explicit QuitRequests(std::function<void()> onQuit);
    /**
     * Puts the signals' earlier handlers back; while a thread of the program still runs (its end waits for it), a
     * request is dropped instead, for good.
     */
    ~QuitRequests();
    QuitRequests(const QuitRequests&) = delete;
    QuitRequests& operator=(const QuitRequests&) = delete;

    /** Empty when the handlers are in place, else why not (the signals then end the program as before). */
    const std::string& ErrorText() const { return m_error; }

private:
    struct Bridge;
    std::unique_ptr<Bridge> m_bridge;
    std::string m_error;
};

} // namespace tessarin::ui
