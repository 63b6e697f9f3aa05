#include <gtest/gtest.h>

#include "link/rfc2217_client.h"

namespace veltrane::link {
namespace {

PortSettings driveLine() {
    PortSettings settings;
    parsePortSettings(QStringLiteral("38400,n,8,2"), settings);
    return settings;
}

// What ser2net sends as a client connects to its telnet(rfc2217) port: WILL SGA, DO SGA,
// WILL ECHO, DONT ECHO, DO BINARY, WILL BINARY, DO COM-PORT-OPTION.
const char* kSer2netGreeting = "FF FB 03 FF FD 03 FF FB 01 FF FE 01 FF FD 00 FF FB 00 FF FD 2C";
const char* kSettingsAsked =
    "FF FA 2C 01 00 00 96 00 FF F0 FF FA 2C 02 08 FF F0 FF FA 2C 03 01 FF F0 "
    "FF FA 2C 04 02 FF F0";
const char* kSettingsConfirmed =
    "FF FA 2C 65 00 00 96 00 FF F0 FF FA 2C 66 08 FF F0 FF FA 2C 67 01 FF F0 "
    "FF FA 2C 68 02 FF F0";

TEST(Rfc2217Client, OffersTheComPortOptionAndBinaryBothWays) {
    Rfc2217Client client(driveLine());
    EXPECT_EQ(toHex(client.start()), "FF FB 2C FF FB 00 FF FD 00 FF FB 03 FF FD 03");
    EXPECT_EQ(client.phase(), Rfc2217Client::Phase::Negotiating);
    // Nothing to purge before the server has taken the option.
    EXPECT_TRUE(client.purge(telnet::com::kPurgeBoth).empty());
}

TEST(Rfc2217Client, SetsTheLineOnceTheServerTakesTheOptionAndChecksTheAnswers) {
    Rfc2217Client client(driveLine());
    client.start();
    Bytes data;
    // Echo is refused; the options already asked for are not answered again; the settings
    // follow the server's DO COM-PORT-OPTION.
    const Bytes answer = client.receive(fromHex(kSer2netGreeting), data);
    EXPECT_EQ(toHex(answer), "FF FE 01 " + toHex(fromHex(kSettingsAsked)));
    EXPECT_TRUE(data.empty());
    EXPECT_TRUE(client.comPortAccepted());
    EXPECT_TRUE(client.binaryBothWays());
    EXPECT_EQ(client.phase(), Rfc2217Client::Phase::Negotiating);
    EXPECT_EQ(client.problem(),
              QStringLiteral("the server did not confirm the line's baud rate, data bits, "
                             "parity, stop bits"));
    // A modem-state notification and a repeated DO SGA need nothing; data is kept.
    EXPECT_TRUE(client.receive(fromHex("FF FA 2C 6B 00 FF F0 FF FD 03 01 02"), data).empty());
    EXPECT_EQ(data, fromHex("01 02"));
    EXPECT_TRUE(client.receive(fromHex(kSettingsConfirmed), data).empty());
    EXPECT_EQ(client.phase(), Rfc2217Client::Phase::Ready);
    EXPECT_EQ(toHex(client.purge(telnet::com::kPurgeBoth)), "FF FA 2C 0C 03 FF F0");
    client.receive(fromHex("FF FA 2C 70 03 FF F0"), data);
    EXPECT_EQ(client.purgesAnswered(), 1);
}

TEST(Rfc2217Client, ASettingTheServerDidNotMakeFailsTheOpen) {
    struct Case {
        const char* answer;
        const char* problem;
    };
    const Case cases[] = {
        {"FF FA 2C 65 00 00 25 80 FF F0", "the server set 9600 baud where 38400 was asked"},
        {"FF FA 2C 66 07 FF F0", "the server set 7 data bits where 8 were asked"},
        {"FF FA 2C 67 03 FF F0", "the server set even parity where no parity was asked"},
        {"FF FA 2C 68 01 FF F0", "the server set 1 stop bit where 2 stop bits were asked"},
        {"FF FA 2C 65 00 96 00 FF F0", "the server's answer to SET-BAUDRATE is malformed"},
        {"FF FC 2C",
         "the server refused RFC 2217's com port option: it does not let a client "
         "set up its serial line"},
    };
    for (const Case& c : cases) {
        Rfc2217Client client(driveLine());
        client.start();
        Bytes data;
        if (std::string(c.answer) == "FF FC 2C") {
            client.receive(fromHex("FF FE 2C"), data);  // DONT COM-PORT-OPTION
        } else {
            client.receive(fromHex("FF FD 2C"), data);
            client.receive(fromHex(c.answer), data);
        }
        EXPECT_EQ(client.phase(), Rfc2217Client::Phase::Failed) << c.answer;
        EXPECT_EQ(client.problem(), QString::fromLatin1(c.problem)) << c.answer;
    }
}

TEST(Rfc2217Client, RefusesOptionsItDoesNotKnowAndNeverAnswersTwice) {
    Rfc2217Client client(driveLine());
    client.start();
    Bytes data;
    // DO TERMINAL-TYPE (24), WILL STATUS (5): refused.
    EXPECT_EQ(toHex(client.receive(fromHex("FF FD 18 FF FB 05"), data)), "FF FC 18 FF FE 05");
    // The server agrees to binary both ways: no answer, nothing to loop on.
    EXPECT_TRUE(client.receive(fromHex("FF FD 00 FF FB 00"), data).empty());
    // Having agreed, a server that stops sending binary is acknowledged once.
    EXPECT_EQ(toHex(client.receive(fromHex("FF FC 00"), data)), "FF FE 00");
    EXPECT_TRUE(client.receive(fromHex("FF FC 00"), data).empty());
    EXPECT_FALSE(client.binaryBothWays());
}

// A request is answered only when it changes what the two sides agreed: the first time,
// never for a repeat, so a server that asks again and again gets one answer and, past the
// bound, is a server that keeps negotiating.
TEST(Rfc2217Client, ARepeatedRequestIsAnsweredOnceAndAFloodOfThemEndsTheServer) {
    struct Case {
        const char* request;  // sent over and over, after the server's greeting
        const char* first;    // the one answer, hex ("" for none)
    };
    const Case cases[] = {
        {.request = "FF FD 01", .first = "FF FC 01"},  // DO ECHO: refused once
        {.request = "FF FB 01", .first = ""},          // WILL ECHO: refused in the greeting
        {.request = "FF FB 05", .first = "FF FE 05"},  // WILL STATUS: refused once
        {.request = "FF FB 2C", .first = "FF FD 2C"},  // WILL COM-PORT: taken once
        {.request = "FF FD 03", .first = ""},          // DO SGA: agreed in the greeting
        {.request = "FF FD 2C", .first = ""},          // DO COM-PORT: agreed, line set up
        {.request = "FF FE 18", .first = ""},          // DONT TERMINAL-TYPE: never offered
        {.request = "FF FC 18", .first = ""},          // WONT TERMINAL-TYPE: never asked
    };
    for (const Case& c : cases) {
        Rfc2217Client client(driveLine());
        client.start();
        Bytes data;
        client.receive(fromHex(kSer2netGreeting), data);
        EXPECT_EQ(toHex(client.receive(fromHex(c.request), data)), c.first) << c.request;
        for (int i = 0; i < Rfc2217Client::kMostUnansweredRequests - 1; ++i) {
            ASSERT_TRUE(client.receive(fromHex(c.request), data).empty()) << c.request;
        }
        // Two more in one read: past the bound, whatever the greeting counted.
        Bytes flood;
        for (int i = 0; i < 2; ++i) {
            const Bytes one = fromHex(c.request);
            flood.insert(flood.end(), one.begin(), one.end());
        }
        EXPECT_TRUE(client.receive(flood, data).empty()) << c.request;
        EXPECT_TRUE(client.keepsNegotiating()) << c.request;
    }
    // What changes the agreement each time is answered each time: a server that turns
    // binary on and off is told so every time (and the port's bound on what it sends stops
    // one that never reads the answers).
    Rfc2217Client client(driveLine());
    client.start();
    Bytes data;
    client.receive(fromHex(kSer2netGreeting), data);
    for (int i = 0; i < 2 * Rfc2217Client::kMostUnansweredRequests; ++i) {
        ASSERT_EQ(toHex(client.receive(fromHex("FF FC 00 FF FB 00"), data)), "FF FE 00 FF FD 00");
    }
    EXPECT_FALSE(client.keepsNegotiating());
    // A greeting and the line's set-up are far from the bound.
    Rfc2217Client usual(driveLine());
    usual.start();
    usual.receive(fromHex(kSer2netGreeting), data);
    usual.receive(fromHex(kSettingsConfirmed), data);
    EXPECT_EQ(usual.phase(), Rfc2217Client::Phase::Ready);
    EXPECT_FALSE(usual.keepsNegotiating());
}

TEST(Rfc2217Client, AnswersARequestForItsSignature) {
    Rfc2217Client client(driveLine());
    client.start();
    Bytes data;
    EXPECT_EQ(toHex(client.receive(fromHex("FF FA 2C 64 FF F0"), data)),
              "FF FA 2C 00 56 65 6C 74 72 61 6E 65 FF F0");
    client.receive(fromHex("FF FA 2C 64 73 65 72 32 6E 65 74 FF F0"), data);
    EXPECT_EQ(client.serverSignature(), QStringLiteral("ser2net"));
}

TEST(Rfc2217Client, SaysWhetherTheServerSpokeTelnetAtAll) {
    Rfc2217Client client(driveLine());
    client.start();
    Bytes data;
    client.receive(fromHex("01 03 00 02"), data);  // bytes, but no telnet: a raw port
    EXPECT_FALSE(client.heardTelnet());
    EXPECT_EQ(client.problem(), QStringLiteral("the server did not answer the telnet "
                                               "negotiation; is it a raw TCP port (tcp://)?"));
    client.receive(fromHex("FF FB 01"), data);
    EXPECT_TRUE(client.heardTelnet());
    EXPECT_EQ(client.problem(), QStringLiteral("the server speaks telnet but did not take RFC "
                                               "2217's com port option"));
}

}  // namespace
}  // namespace veltrane::link
