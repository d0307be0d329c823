// SPDX-License-Identifier: GPL-3.0-or-later
// The one road from worker threads to the GUI thread: post (queued) or invoke and wait, each optionally guarded by
// the life of the object the call works on.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace tessarin::ui {

/** What a queued call keeps of an object's Lifetime: whether the object still lives. Cheap to copy. */
class LifeToken
{
public:
    LifeToken() = default;
    bool IsAlive() const { return m_alive && m_alive->load(std::memory_order_acquire); }

private:
    friend class Lifetime;
    explicit LifeToken(std::shared_ptr<const std::atomic<bool>> alive) : m_alive(std::move(alive)) {}
    std::shared_ptr<const std::atomic<bool>> m_alive;
};

/**
 * An object's life as the calls queued for it see it: a call guarded by its token runs only while it lives. The
 * owner ends it on the GUI thread (in its destructor, before anything the calls touch goes), so a guarded call,
 * which runs on the GUI thread too, never meets a half-destroyed object.
 */
class Lifetime
{
public:
    Lifetime() = default;
    ~Lifetime() { End(); }
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    void End() { m_alive->store(false, std::memory_order_release); }
    bool IsAlive() const { return m_alive->load(std::memory_order_acquire); }
    LifeToken Token() const { return LifeToken(m_alive); }

private:
    std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
};

/**
 * Widgets live on the GUI thread only; workers reach them through these calls. Posted and invoked calls run in
 * the order they were made. The GUI thread itself never waits here: an invoke runs at once when called on it.
 * When the application has gone (or goes while a worker waits), queued calls are dropped and an invoke returns
 * false, so a worker never waits for a GUI that no longer runs. A call guarded by a LifeToken is skipped (an
 * invoke returns false) when its object has ended by the time the call would run.
 */
class Dispatcher
{
public:
    /** Creates the dispatcher of the running QApplication; call once on the GUI thread (safe to repeat). */
    static void Install();
    static bool IsGuiThread();

    /** Queues fn to run on the GUI thread; returns false when there is no GUI to run it. */
    static bool Post(std::function<void()> fn);
    static bool Post(const LifeToken& life, std::function<void()> fn);
    /** Runs fn at once on the GUI thread (when life lives), else queues it as Post. */
    static bool RunOrPost(const LifeToken& life, std::function<void()> fn);

    /** Runs fn on the GUI thread and waits for it; true when it ran. */
    static bool InvokeOnGui(std::function<void()> fn);
    static bool InvokeOnGui(const LifeToken& life, std::function<void()> fn);

    /** Runs fn on the GUI thread and returns its result, or fallback when it could not run. */
    template <class F, class R = std::invoke_result_t<F>>
    static R Invoke(F&& fn, R fallback)
    {
        std::optional<R> result;
        InvokeOnGui([&] { result.emplace(fn()); });
        return result ? std::move(*result) : std::move(fallback);
    }
    template <class F, class R = std::invoke_result_t<F>>
    static R Invoke(const LifeToken& life, F&& fn, R fallback)
    {
        std::optional<R> result;
        InvokeOnGui(life, [&] { result.emplace(fn()); });
        return result ? std::move(*result) : std::move(fallback);
    }
};

} // namespace tessarin::ui
