// SPDX-License-Identifier: GPL-3.0-or-later
// CWorkingPage: the outcome of a run (finished, cancelled, failed by the body or by an exception shown in a box),
// and a page deleted while its worker waits inside a control read, which must neither hang nor be touched again.
#include "tests/ui/UiTestSupport.h"

#include "framework/ui/CWorkingPage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <thread>

namespace tessarin::test {
namespace {

inline constexpr ControlTemplate kWorkPageControls[] = {
    {ControlKind::Edit, kDemoName, "typed text", 4, 4, 120, 14, style::TabStop},
};
inline constexpr DialogTemplate kWorkPageTemplate{"", 200, 40, dialogstyle::Child, kWorkPageControls};

struct StatusHost : IWorkingPageHost
{
    void SetStatusText(const std::string& text) override
    {
        status = text;
        ++statusCalls;
    }
    int statusCalls = 0;
    void SetProgress(int percentage) override { progress = percentage; }
    std::string status;
    int progress = -1;
};

class TestPage : public CWorkingPage
{
public:
    explicit TestPage(IWorkingPageHost* host) : CWorkingPage(host) {}
    void OnInputTypeChanged(InputType) override {}
    using CWorkingPage::StartWorker;
    int commandsEnabled = -1;
    std::vector<WorkerOutcome> ended;

protected:
    void SetCommandsEnabled(bool enabled) override { commandsEnabled = enabled ? 1 : 0; }
    void OnWorkerEnded(WorkerOutcome outcome) override { ended.push_back(outcome); }
};

/** Ends the process when a step hangs, so that a deadlock fails the test instead of stalling the suite. */
class Watchdog
{
public:
    explicit Watchdog(int seconds)
        : m_thread([this, seconds] {
              if (!m_done.Wait(seconds * 1000)) {
                  std::fprintf(stderr, "the GUI thread hung waiting for a worker\n");
                  std::_Exit(1);
              }
          })
    {}
    ~Watchdog()
    {
        m_done.Set();
        m_thread.join();
    }

private:
    sys::Event m_done{true, false};
    std::thread m_thread;
};

class WorkingPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MessageBoxSeam::Reset();
        page = std::make_unique<TestPage>(&host);
        ASSERT_NE(page->CreateModelessIndirect(&parent, kWorkPageTemplate, 0), nullptr);
    }
    void TearDown() override
    {
        page.reset();
        Settle();
    }
    QWidget parent;
    StatusHost host;
    std::unique_ptr<TestPage> page;
};

TEST_F(WorkingPage, EachRunEndsWithItsOutcome)
{
    struct Case
    {
        const char* name;
        std::function<void(CWorker&)> body;
        bool cancel;
        WorkerOutcome outcome;
        const char* box; // the error box shown, or null
    };
    const Case cases[] = {
        {"finished", [](CWorker& w) { w.SetProgress(100); }, false, WorkerOutcome::Finished, nullptr},
        {"cancelled",
         [](CWorker& w) {
             while (!w.IsCancelRequested())
                 std::this_thread::sleep_for(std::chrono::milliseconds(1));
         },
         true, WorkerOutcome::Cancelled, nullptr},
        {"failed by the body", [](CWorker& w) { w.Fail("Error opening file"); }, false, WorkerOutcome::Failed,
         "Error opening file"},
        {"failed silently", [](CWorker& w) { w.Fail(); }, false, WorkerOutcome::Failed, nullptr},
        {"exception", [](CWorker&) { throw std::runtime_error("disk on fire"); }, false, WorkerOutcome::Failed,
         "The operation stopped on an unexpected error:\r\ndisk on fire"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxSeam::Reset();
        MessageBoxSeam::SetNextAnswer(IDOK);
        page->ended.clear();
        ASSERT_TRUE(page->StartWorker(c.body));
        EXPECT_EQ(page->commandsEnabled, 0);
        EXPECT_TRUE(page->IsBusy());
        EXPECT_FALSE(page->StartWorker([](CWorker&) {})) << "one worker per page";
        if (c.cancel) {
            page->RequestCancel();
            EXPECT_EQ(host.status, "Canceling operation please wait...");
        }
        ASSERT_TRUE(PumpUntil([&] { return !page->IsWorkerRunning(); }, 5000));
        EXPECT_EQ(page->GetLastOutcome(), c.outcome);
        EXPECT_EQ(page->ended, std::vector<WorkerOutcome>{c.outcome});
        EXPECT_EQ(page->commandsEnabled, 1);
        EXPECT_FALSE(page->IsBusy());
        const auto boxes = MessageBoxSeam::Record();
        if (c.box) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.box);
            EXPECT_EQ(boxes[0].caption, "Error");
            EXPECT_TRUE(boxes[0].onGuiThread);
        } else {
            EXPECT_TRUE(boxes.empty()) << boxes[0].text;
        }
    }
    EXPECT_EQ(host.progress, 100);
    EXPECT_FALSE(page->IsCancelRequested()) << "each run has a cancel event of its own";
}

// A run over many small files sets a status per file: while the GUI thread is busy they wait as one update,
// which shows the latest text, instead of queueing one event each.
TEST_F(WorkingPage, ManyStatusTextsReachTheHostAsTheLatestOnly)
{
    constexpr int kTexts = 200000;
    host.statusCalls = 0;
    std::atomic<bool> sent{false};
    ASSERT_TRUE(page->StartWorker([&sent](CWorker& w) {
        for (int i = 1; i <= kTexts; ++i)
            w.SetStatusText("Processing f" + std::to_string(i) + "...");
        sent = true;
    }));
    // The GUI thread takes no events until the worker has sent everything.
    while (!sent)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(PumpUntil([&] { return !page->IsWorkerRunning(); }, 10000));
    Settle();
    EXPECT_EQ(host.status, "Processing f" + std::to_string(kTexts) + "...");
    EXPECT_EQ(host.statusCalls, 1);
}

// The worker waits inside a read of the page's edit control while the GUI thread deletes the page: the deletion
// returns at once, the read is dropped, and the worker ends within a second without touching the page.
TEST_F(WorkingPage, DeletedWhileItsWorkerIsInsideAControlRead)
{
    std::atomic<bool> reading{false};
    std::atomic<bool> ended{false};
    std::atomic<int> reads{0};
    auto lastText = std::make_shared<std::string>();
    TestPage* raw = page.get();
    ASSERT_TRUE(page->StartWorker([&, raw, lastText](CWorker& worker) {
        while (!worker.IsCancelRequested()) {
            reading = true;
            // The page's own helper, as a worker may call it: it waits for the GUI thread.
            *lastText = raw->GetDlgItemText(kDemoName);
            ++reads;
        }
        EXPECT_FALSE(worker.IsPageAlive());
        EXPECT_FALSE(worker.OnGui([] { ADD_FAILURE() << "a call reached the deleted page"; }));
        worker.SetStatusText("late");
        worker.SetProgress(50);
        ended = true;
    }));
    ASSERT_TRUE(PumpUntil([&] { return reads.load() > 0; }, 5000));
    EXPECT_EQ(*lastText, "typed text");
    // Let the worker queue its next read, then delete the page without serving it.
    while (!reading.exchange(false))
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    {
        Watchdog watchdog(5);
        page.reset();
    }
    ASSERT_TRUE(PumpUntil([&] { return ended.load(); }, 1000));
    Settle();
    EXPECT_EQ(host.status, "") << "nothing of a deleted page's run reaches its host";
    EXPECT_EQ(host.progress, -1);
}

} // namespace
} // namespace tessarin::test
