#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <algorithm>

#include "TTickTimer.h"
#include "TTickTimerHandler.h"

namespace {

struct TickCounter {
    int ticks = 0;
    TTickTimer* sender = nullptr;
    TTickTimer::Callback Callback() {
        return [this](TTickTimer* t) {
            ++ticks;
            sender = t;
        };
    }
};

TEST(TickTimer, StartsStoppedAtOneSecondAndTicksOnTheEventLoop) {
    TTickTimer timer;
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 1000u);
    TickCounter counter;
    timer.SetOnTimer(counter.Callback());
    timer.SetInterval(10);
    EXPECT_FALSE(timer.Running());  // a stopped timer is not started by a new interval

    timer.SetEnabled(true);
    ASSERT_TRUE(timer.Enabled());
    EXPECT_EQ(SharedTimerHandler()->ActiveCount, 1u);
    // No tick can interrupt running code: only the event loop delivers them.
    QElapsedTimer busy;
    busy.start();
    while (busy.elapsed() < 30) {
    }
    EXPECT_EQ(counter.ticks, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.ticks >= 3; }, 2000));
    EXPECT_EQ(counter.sender, &timer);

    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(SharedTimerHandler()->ActiveCount, 0u);
    const int stoppedAt = counter.ticks;
    QTest::qWait(50);
    EXPECT_EQ(counter.ticks, stoppedAt);
}

TEST(TickTimer, IntervalZeroPausesButKeepsEnabled) {
    TTickTimer timer;
    TickCounter counter;
    timer.SetOnTimer(counter.Callback());
    timer.SetInterval(10);
    timer.SetEnabled(true);

    timer.SetInterval(0);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_FALSE(timer.Running());
    EXPECT_EQ(SharedTimerHandler()->ActiveCount, 0u);
    QTest::qWait(50);
    EXPECT_EQ(counter.ticks, 0);

    timer.SetInterval(10);
    EXPECT_TRUE(timer.Running());
    EXPECT_EQ(SharedTimerHandler()->ActiveCount, 1u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.ticks >= 1; }, 2000));

    // Enabling with a zero interval fails and leaves the timer stopped.
    TTickTimer zero;
    zero.SetInterval(0);
    EXPECT_FALSE(zero.Activate());
    EXPECT_FALSE(zero.Enabled());
}

TEST(TickTimer, SameIntervalDoesNotRestart) {
    TTickTimer timer;
    TickCounter counter;
    timer.SetOnTimer(counter.Callback());
    timer.SetInterval(100);
    timer.SetEnabled(true);
    // Re-setting the running period again and again must not keep pushing the tick away;
    // a restart on every call would starve it.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 400 && counter.ticks == 0) {
        timer.SetInterval(100);
        QTest::qWait(20);
    }
    EXPECT_GE(counter.ticks, 1);

    // A different period does restart: re-set well within its 150 ms, it never fires. A
    // trial in which the process itself stalled for most of a period proves nothing (the
    // tick may then fire rightly) and is run again.
    bool measured = false;
    for (int trial = 0; trial < 5 && !measured; ++trial) {
        counter.ticks = 0;
        timer.SetInterval(150);
        QElapsedTimer gap;
        gap.start();
        clock.restart();
        qint64 longestGap = 0;
        for (int n = 0; clock.elapsed() < 300; ++n) {
            timer.SetInterval(n % 2 ? 150 : 151);
            QTest::qWait(20);
            longestGap = std::max(longestGap, gap.restart());
        }
        if (longestGap < 120) {
            EXPECT_EQ(counter.ticks, 0);
            measured = true;
        }
    }
    EXPECT_TRUE(measured) << "the event loop never ran on time";
}

TEST(TickTimer, ClearingTheCallbackPausesButKeepsEnabled) {
    TTickTimer timer;
    TickCounter counter;
    timer.SetOnTimer(counter.Callback());
    timer.SetInterval(10);
    timer.SetEnabled(true);

    timer.SetOnTimer({});
    EXPECT_TRUE(timer.Enabled());
    EXPECT_FALSE(timer.Running());
    EXPECT_EQ(SharedTimerHandler()->ActiveCount, 0u);

    // A new callback alone does not restart it; enabling again does.
    timer.SetOnTimer(counter.Callback());
    QTest::qWait(50);
    EXPECT_EQ(counter.ticks, 0);
    timer.SetEnabled(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.ticks >= 1; }, 2000));
}

TEST(TickTimer, SharedHandlerLivesFromFirstToLastTimer) {
    ASSERT_EQ(SharedTimerHandler(), nullptr);
    {
        auto first = std::make_unique<TTickTimer>();
        ASSERT_NE(SharedTimerHandler(), nullptr);
        TTickTimerHandler* handler = SharedTimerHandler();
        {
            TTickTimer second;
            EXPECT_EQ(SharedTimerHandler(), handler);
            EXPECT_EQ(handler->UserCount, 2u);
            second.SetInterval(10);
            second.SetEnabled(true);
            EXPECT_EQ(handler->ActiveCount, 1u);
        }
        // Destroying a running timer stops it.
        EXPECT_EQ(handler->UserCount, 1u);
        EXPECT_EQ(handler->ActiveCount, 0u);
        first.reset();
        EXPECT_EQ(SharedTimerHandler(), nullptr);
    }
    TTickTimer again;
    ASSERT_NE(SharedTimerHandler(), nullptr);
    EXPECT_EQ(SharedTimerHandler()->UserCount, 1u);
    TickCounter counter;
    again.SetOnTimer(counter.Callback());
    again.SetInterval(10);
    again.SetEnabled(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.ticks >= 1; }, 2000));
}

TEST(TickTimer, CallbackMayDestroyTheLastTimer) {
    auto* timer = new TTickTimer;
    bool fired = false;
    timer->SetOnTimer([&](TTickTimer* t) {
        fired = true;
        delete t;
    });
    timer->SetInterval(5);
    timer->SetEnabled(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired; }, 2000));
    EXPECT_EQ(SharedTimerHandler(), nullptr);
    QTest::qWait(20);  // the handler's deferred deletion runs without touching the timer
    TTickTimer next;
    EXPECT_EQ(SharedTimerHandler()->UserCount, 1u);
}

}  // namespace
