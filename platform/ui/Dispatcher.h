// SPDX-License-Identifier: GPL-3.0-or-later
// The one road from worker threads to the GUI thread: post (queued) or invoke and wait.
#pragma once

#include <functional>
#include <optional>
#include <type_traits>

class QObject;

namespace tessarin::ui {

/**
 * Widgets live on the GUI thread only; workers reach them through these calls. Posted and invoked calls run in
 * the order they were made. The GUI thread itself never waits here: InvokeOnGui runs at once when called on it.
 * When the application has gone (or goes while a worker waits), queued calls are dropped and InvokeOnGui
 * returns false, so a worker never waits for a GUI that no longer runs.
 */
class Dispatcher
{
public:
    /** Creates the dispatcher of the running QApplication; call once on the GUI thread (safe to repeat). */
    static void Install();
    static bool IsGuiThread();

    /** Queues fn to run on the GUI thread; returns false when there is no GUI to run it. */
    static bool Post(std::function<void()> fn);
    /** As Post; fn is skipped when context has been destroyed by the time it would run. */
    static bool Post(QObject* context, std::function<void()> fn);

    /** Runs fn on the GUI thread and waits for it; true when it ran. */
    static bool InvokeOnGui(std::function<void()> fn);

    /** Runs fn on the GUI thread and returns its result, or fallback when it could not run. */
    template <class F, class R = std::invoke_result_t<F>>
    static R Invoke(F&& fn, R fallback)
    {
        std::optional<R> result;
        InvokeOnGui([&] { result.emplace(fn()); });
        return result ? std::move(*result) : std::move(fallback);
    }
};

} // namespace tessarin::ui
