/*
 * Checks the telnet layer in both directions. Encoding covers the doubling of FF and the framing
 * of commands and subnegotiations. Decoding feeds raw bytes to a Reader, which appends plain data
 * to one buffer and commands to an event list, and carries an unfinished sequence over to the next
 * feed.
 */
#include <gtest/gtest.h>

#include "link/telnet_codec.h"

namespace veltrane::link::telnet {
namespace {

TEST(TelnetCodec, DataOnTheWireHasEveryFfDoubled) {
    EXPECT_EQ(escapeData(fromHex("01 FF 02 FF FF")), fromHex("01 FF FF 02 FF FF FF FF"));
    EXPECT_EQ(escapeData(fromHex("01 03 00 00 00 01 84 0A")), fromHex("01 03 00 00 00 01 84 0A"));
    // The baud rate goes out as four bytes, highest first: 38400 is 0x9600, hence 00 00 96 00.
    EXPECT_EQ(comPortCommand(com::kSetBaudRate, baudRateValue(38400)),
              fromHex("FF FA 2C 01 00 00 96 00 FF F0"));
    // A value byte 0xFF inside a subnegotiation is doubled as well.
    EXPECT_EQ(comPortCommand(com::kSetBaudRate, baudRateValue(0x0100FF00)),
              fromHex("FF FA 2C 01 01 00 FF FF 00 FF F0"));
    EXPECT_EQ(negotiation(kWill, kComPortOption), fromHex("FF FB 2C"));
}

// Both input and expected data are hex text. The events must match in order and in each field:
// kind, command byte, option, payload.
struct ReaderCase {
    const char* name;
    const char* in;
    const char* data;
    std::vector<Event> events;
};

TEST(TelnetCodec, TheReaderSplitsDataFromCommands) {
    using K = Event::Kind;
    const ReaderCase cases[] = {
        {"plain data", "01 03 00 02 03 E8 E4 B4", "01 03 00 02 03 E8 E4 B4", {}},
        {"doubled FF is one data byte", "01 FF FF 02", "01 FF 02", {}},
        {"negotiation between data", "01 FF FD 2C 02", "01 02", {{K::Negotiation, kDo, 44, {}}}},
        {"the server's answer to SET-BAUDRATE",
         "FF FA 2C 65 00 00 96 00 FF F0",
         "",
         {{K::Subnegotiation, kSb, 44, fromHex("65 00 00 96 00")}}},
        {"FF inside a subnegotiation",
         "FF FA 2C 65 00 00 FF FF FF F0",
         "",
         {{K::Subnegotiation, kSb, 44, fromHex("65 00 00 FF")}}},
        {"NOP and GA",
         "FF F1 07 FF F9",
         "07",
         {{K::Command, 0xF1, 0, {}}, {K::Command, 0xF9, 0, {}}}},
        {"a command inside a subnegotiation ends it",
         "FF FA 2C 6B 00 FF FB 01 09",
         "09",
         {{K::Subnegotiation, kSb, 44, fromHex("6B 00")}, {K::Negotiation, kWill, 1, {}}}},
    };
    for (const ReaderCase& c : cases) {
        const Bytes in = fromHex(c.in);
        // Whole, and cut at every place.
        for (std::size_t cut = 0; cut <= in.size(); ++cut) {
            // A fresh Reader per cut keeps state from leaking between runs. Cuts at 0 and at the
            // full length also cover an empty first or second feed.
            Reader reader;
            Bytes data;
            std::vector<Event> events;
            reader.feed(in.data(), cut, data, events);
            reader.feed(in.data() + cut, in.size() - cut, data, events);
            EXPECT_EQ(data, fromHex(c.data)) << c.name << ", cut at " << cut;
            EXPECT_EQ(events, c.events) << c.name << ", cut at " << cut;
            EXPECT_FALSE(reader.midCommand()) << c.name;
        }
    }
}

// A peer that never sends FF F0 must not make the reader's memory grow without bound.
TEST(TelnetCodec, AnEndlessSubnegotiationIsCutNotKept) {
    Reader reader;
    Bytes data;
    std::vector<Event> events;
    Bytes in = fromHex("FF FA 2C 64");
    // The payload is 5001 bytes, the command 64 and 5000 x's, which is more than kMostPayload.
    in.insert(in.end(), 5000, 'x');
    reader.feed(in, data, events);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(reader.midCommand());
    // The end mark still delivers the subnegotiation, shortened to the limit and counted once as
    // cut, and the 01 after it is data again.
    reader.feed(fromHex("FF F0 01"), data, events);
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events[0].payload.size(), Reader::kMostPayload);
    EXPECT_EQ(reader.cutSubnegotiations(), 1);
    EXPECT_EQ(data, fromHex("01"));
}

}  // namespace
}  // namespace veltrane::link::telnet
