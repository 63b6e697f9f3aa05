// The windows' events held back while the link is busy: once per kind, after the transaction
// that was waiting, and only while their owner lives.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/rig.h"
#include "ui/toolkit/held_events.h"

namespace veltrane::testing {
namespace {

using link::TxResult;

constexpr int kStart = 0;
constexpr int kStop = 1;

TEST(HeldEvents, AClickInsideAWaitIsHeldOnceAndRunsAfterTheTransactionHasEnded) {
    Rig rig;
    ui::HeldEvents held(rig.link);
    std::vector<int> ran;
    bool readReturned = false;
    std::vector<bool> taken;
    bool clicked = false;
    rig.clock.everyEvents([&] {
        if (clicked) return;
        clicked = true;
        ASSERT_TRUE(rig.link.isBusy());
        // Start twice, then Stop, all inside the read's wait.
        for (const int kind : {kStart, kStart, kStop}) {
            taken.push_back(held.hold(kind, [&, kind] {
                EXPECT_TRUE(readReturned) << "ran before the waiting read had its reply";
                EXPECT_FALSE(held.isHeld(kind));
                // Not inside a wait: its own transaction goes on the wire.
                EXPECT_EQ(rig.link.write(kind == kStart ? 120 : 121, 1), TxResult::Done);
                ran.push_back(kind);
            }));
        }
        EXPECT_TRUE(held.isHeld(kStart));
        EXPECT_TRUE(held.isHeld(kStop));
    });
    EXPECT_EQ(rig.link.read(0), TxResult::Done);
    readReturned = true;
    rig.clock.clearEvents();
    EXPECT_EQ(taken, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(ran.empty());
    ASSERT_EQ(rig.drive.requests().size(), 1U);

    rig.clock.runPosted();
    EXPECT_EQ(ran, (std::vector<int>{kStart, kStop}));
    const auto requests = rig.drive.requests();
    ASSERT_EQ(requests.size(), 3U);
    EXPECT_EQ(requests[1][1], 6);
    EXPECT_EQ(requests[1][3], 120);
    EXPECT_EQ(requests[2][3], 121);
    EXPECT_FALSE(held.isHeld(kStart));
    EXPECT_FALSE(rig.link.isBusy());
}

TEST(HeldEvents, AKindIsFreeAgainOnceItsEventHasRun) {
    Rig rig;
    ui::HeldEvents held(rig.link);
    int runs = 0;
    {
        link::DriveLink::Sequence sequence(rig.link);
        EXPECT_TRUE(held.hold(kStart, [&] { ++runs; }));
        EXPECT_FALSE(held.hold(kStart, [&] { runs += 100; }));
    }
    rig.clock.runPosted();
    EXPECT_EQ(runs, 1);
    {
        link::DriveLink::Sequence sequence(rig.link);
        EXPECT_TRUE(held.hold(kStart, [&] { ++runs; }));
    }
    rig.clock.runPosted();
    EXPECT_EQ(runs, 2);
    // The link idle, with nothing held before it: the event runs at once.
    EXPECT_TRUE(held.hold(kStart, [&] { ++runs; }));
    EXPECT_EQ(runs, 3);
    EXPECT_FALSE(held.isHeld(kStart));
}

TEST(HeldEvents, AnEventWhoseOwnerHasGoneIsDropped) {
    Rig rig;
    auto held = std::make_unique<ui::HeldEvents>(rig.link);
    bool ran = false;
    {
        link::DriveLink::Sequence sequence(rig.link);
        EXPECT_TRUE(held->hold(kStop, [&] { ran = true; }));
        held.reset();  // the window closed while the sequence ran
    }
    rig.clock.runPosted();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(rig.drive.requests().empty());
}

}  // namespace
}  // namespace veltrane::testing
