/*
 * Tests the simulated drive on its own, with no port or controller in between. Requests go
 * straight into the model together with a time in microseconds, so hours of drive behaviour can be
 * played by passing larger numbers. The effects are checked in the error records, the protection
 * state and the decoded replies.
 */
#include <gtest/gtest.h>

#include "sim/drive_events.h"
#include "sim/drive_model.h"
#include "support/frames.h"

namespace veltrane::sim {
namespace {

// For function 3 the last argument is the number of registers to read; for function 6 it is the
// value to write.
link::Bytes request(std::uint8_t function, std::uint16_t reg, std::uint16_t value) {
    return testing::requestFrame(function, reg, value);
}

std::uint16_t readOne(DriveModel& model, std::uint16_t reg, std::uint64_t nowUs) {
    const link::Bytes reply = model.handleRequest(request(3, reg, 1), nowUs).allBytes();
    // The value sits in reply bytes 4 and 5, high byte first: 0x01 and 0x02 give 0x0102, or 258.
    // at() throws if the reply is too short.
    return static_cast<std::uint16_t>(reply.at(4) << 8 | reply.at(5));
}

TEST(SimulatedDrive, RaisedFaultBecomesRecord0AndIsClearedOrReleasedByRegister16) {
    DriveModel model;
    model.restart();  // out of protection; the bench records stay
    // Noted beforehand because a new fault moves the records along by one: what is at 8 now must
    // be at 9 afterwards.
    const std::uint16_t oldest = model.errorRecord(8);
    model.raiseFault(0x0004);
    EXPECT_EQ(model.errorRecord(0), 0x0004);
    EXPECT_EQ(model.errorRecord(1), 0x0001);  // the earlier newest moved down
    EXPECT_EQ(model.errorRecord(9), oldest);
    EXPECT_TRUE(model.inProtection());

    model.handleRequest(request(6, 16, 0), 0);  // release: the records stay
    EXPECT_FALSE(model.inProtection());
    EXPECT_EQ(model.errorRecord(0), 0x0004);
    model.raiseFault(0x0008);
    model.handleRequest(request(6, 16, 1), 0);  // clear
    EXPECT_FALSE(model.inProtection());
    for (std::size_t k = 0; k < DriveModel::kErrorRecords; ++k) EXPECT_EQ(model.errorRecord(k), 0);
}

TEST(SimulatedDrive, OnItsOwnTheDriveTripsNowAndThenAndItsDebugFlagComesAndGoes) {
    DriveModel quiet;
    quiet.handleRequest(request(6, 16, 1), 0);
    quiet.handleRequest(request(3, 16, 10), 100 * kFaultPeriodUs);
    EXPECT_EQ(quiet.errorRecord(0), 0);  // off unless asked for

    DriveModel model;
    model.setRaisesFaults(true);
    model.handleRequest(request(6, 16, 1), 0);
    // One microsecond short of a full period, so no fault is due yet.
    model.handleRequest(request(3, 16, 10), kFaultPeriodUs - 1);
    EXPECT_EQ(model.errorRecord(0), 0);
    // A single request after a long gap must catch up on both missed periods, with the later fault
    // as record 0.
    model.handleRequest(request(3, 16, 10), 2 * kFaultPeriodUs);
    EXPECT_EQ(model.errorRecord(0), FaultRecord(1));
    EXPECT_EQ(model.errorRecord(1), FaultRecord(0));
    EXPECT_TRUE(model.inProtection());

    EXPECT_EQ(readOne(model, 41, 1'000'000), 0);
    EXPECT_EQ(readOne(model, 41, 25'000'000), 1);
    // The analog input follows its slow wave.
    EXPECT_NE(readOne(model, 34, 1'000'000), readOne(model, 34, 5'000'000));
}

}  // namespace
}  // namespace veltrane::sim
