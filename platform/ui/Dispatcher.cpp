// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/Dispatcher.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace tessarin::ui {

namespace {

/** The state a waiting worker shares with its queued call. */
struct Waiter
{
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    bool ran = false;
};

const QEvent::Type kCallEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

/** One queued call. Qt deletes undelivered events with their receiver, which releases a waiting worker. */
class CallEvent : public QEvent
{
public:
    CallEvent(std::function<void()> fn, std::optional<LifeToken> life, std::shared_ptr<Waiter> waiter)
        : QEvent(kCallEvent), m_fn(std::move(fn)), m_life(std::move(life)), m_waiter(std::move(waiter))
    {}
    ~CallEvent() override { Finish(false); }

    void Run()
    {
        bool ran = false;
        if (!m_life || m_life->IsAlive()) {
            m_fn();
            ran = true;
        }
        Finish(ran);
    }

private:
    void Finish(bool ran)
    {
        if (!m_waiter)
            return;
        {
            std::lock_guard lock(m_waiter->lock);
            m_waiter->finished = true;
            m_waiter->ran = ran;
        }
        m_waiter->done.notify_all();
        m_waiter.reset();
    }

    std::function<void()> m_fn;
    std::optional<LifeToken> m_life;
    std::shared_ptr<Waiter> m_waiter;
};

std::mutex g_lock;
bool g_gone = false;

class DispatcherObject : public QObject
{
public:
    using QObject::QObject;
    ~DispatcherObject() override
    {
        // No call is queued from here on; the ones already queued are dropped by QObject's destructor.
        std::lock_guard lock(g_lock);
        g_gone = true;
    }
    bool event(QEvent* event) override
    {
        if (event->type() != kCallEvent)
            return QObject::event(event);
        static_cast<CallEvent*>(event)->Run();
        return true;
    }
};

QPointer<DispatcherObject> g_object;

bool Enqueue(std::unique_ptr<CallEvent> event)
{
    std::lock_guard lock(g_lock);
    if (!g_object || g_gone)
        return false;
    QCoreApplication::postEvent(g_object.data(), event.release());
    return true;
}

/** Every application gets its dispatcher as it starts, on the GUI thread, before any worker can ask. */
void InstallAtStart()
{
    Dispatcher::Install();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallAtStart)

void Dispatcher::Install()
{
    std::lock_guard lock(g_lock);
    if (g_object || !QCoreApplication::instance())
        return;
    g_gone = false;
    // A child of the application: it goes with it, and its queued calls are dropped (waiters released).
    g_object = new DispatcherObject(QCoreApplication::instance());
}

bool Dispatcher::IsGuiThread()
{
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool Dispatcher::Post(std::function<void()> fn)
{
    if (IsGuiThread())
        Install();
    return Enqueue(std::make_unique<CallEvent>(std::move(fn), std::nullopt, nullptr));
}

bool Dispatcher::Post(const LifeToken& life, std::function<void()> fn)
{
    if (IsGuiThread())
        Install();
    return Enqueue(std::make_unique<CallEvent>(std::move(fn), life, nullptr));
}

bool Dispatcher::RunOrPost(const LifeToken& life, std::function<void()> fn)
{
    if (!IsGuiThread())
        return Post(life, std::move(fn));
    if (!life.IsAlive())
        return false;
    fn();
    return true;
}

namespace {
bool InvokeAndWait(std::function<void()> fn, std::optional<LifeToken> life)
{
    if (Dispatcher::IsGuiThread()) {
        if (life && !life->IsAlive())
            return false;
        fn();
        return true;
    }
    auto waiter = std::make_shared<Waiter>();
    if (!Enqueue(std::make_unique<CallEvent>(std::move(fn), std::move(life), waiter)))
        return false;
    std::unique_lock lock(waiter->lock);
    waiter->done.wait(lock, [&] { return waiter->finished; });
    return waiter->ran;
}
} // namespace

bool Dispatcher::InvokeOnGui(std::function<void()> fn)
{
    return InvokeAndWait(std::move(fn), std::nullopt);
}

bool Dispatcher::InvokeOnGui(const LifeToken& life, std::function<void()> fn)
{
    return InvokeAndWait(std::move(fn), life);
}

} // namespace tessarin::ui
