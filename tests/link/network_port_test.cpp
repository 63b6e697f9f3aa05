// The network port (and the port that opens by name) against small servers on loopback, each a
// script in its own thread: what goes on the wire, and what the user is told when a server does not
// do its part.

#include <functional>
#include <limits>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "link/kept_ports.h"
#include "link/line_port.h"
#include "link/network_port.h"
#include "link/qt_wait_host.h"
#include "link/telnet_codec.h"
#include "support/loopback_server.h"

namespace veltrane::link {
namespace {

// The limit in milliseconds for one wait of a script or of receive(). Waits that succeed end
// sooner, so only a failing test takes this long.
constexpr int kWaitMs = 5000;
const QString kSettings = QStringLiteral("38400,n,8,2");

// A server on 127.0.0.1 that accepts one client and runs script on it in its own thread;
// what the script sent is on its way before the connection goes.
class ScriptedServer : public testing::LoopbackServer {
public:
    explicit ScriptedServer(std::function<void(QTcpSocket&)> script)
        : LoopbackServer(kWaitMs, [script = std::move(script)](QTcpSocket& client) {
              script(client);
              if (client.state() == QAbstractSocket::ConnectedState) {
                  client.flush();
                  client.waitForBytesWritten(kWaitMs);
              }
          }) {}
};

// Reads from the client until want bytes have come, the client has closed the connection,
// or kWaitMs has passed.
Bytes readAtLeast(QTcpSocket& socket, std::size_t want) {
    QByteArray got;
    QElapsedTimer timer;
    timer.start();
    while (static_cast<std::size_t>(got.size()) < want && timer.elapsed() < kWaitMs) {
        // Waits in slices of 50 ms so that the time limit and a closed connection are noticed, and
        // only when nothing is buffered, since waitForReadyRead waits for new data.
        if (socket.bytesAvailable() == 0) socket.waitForReadyRead(50);
        // Takes everything there is, so the result can be longer than want. The comparisons in the
        // tests then also show bytes the client should not have sent.
        got += socket.readAll();
        // A closed connection ends the loop only once its last bytes have been read.
        if (socket.state() != QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0) {
            break;
        }
    }
    return Bytes(got.begin(), got.end());
}

// What the client sends until it closes the connection.
Bytes readUntilClosed(QTcpSocket& socket) {
    // No client can send this many bytes, which leaves the closing and kWaitMs to end the read.
    return readAtLeast(socket, std::numeric_limits<std::size_t>::max());
}

void send(QTcpSocket& socket, const char* hex) {
    const Bytes bytes = fromHex(hex);
    socket.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    // write() only fills a buffer, and no event loop runs in the script's thread to empty it.
    socket.flush();
}

// The client's offer, the settings it asks for, and the server's confirmation of them.
const char* kOffer = "FF FB 2C FF FB 00 FF FD 00 FF FB 03 FF FD 03";
// The four parts of "38400,n,8,2" as com port commands, each between FF FA 2C and FF F0: the baud
// rate 00 00 96 00 (9600 hex is 38400), 8 data bits, parity 1 for none and 2 stop bits.
const char* kSettingsAsked =
    "FF FA 2C 01 00 00 96 00 FF F0 FF FA 2C 02 08 FF F0 FF FA 2C 03 01 FF F0 "
    "FF FA 2C 04 02 FF F0";
// The same values come back under the command number plus 100: 01 returns as 65 hex and 04 as 68.
const char* kConfirmed =
    "FF FA 2C 65 00 00 96 00 FF F0 FF FA 2C 66 08 FF F0 FF FA 2C 67 01 FF F0 "
    "FF FA 2C 68 02 FF F0";

// A good RFC 2217 server up to the end of the line's set-up.
void setUpLine(QTcpSocket& socket, std::vector<Bytes>& seen) {
    // Reading before each answer fixes the order: the offer becomes the first entry of seen, the
    // settings the second. A client that left one out would hold the script for kWaitMs and leave
    // a short entry.
    seen.push_back(readAtLeast(socket, fromHex(kOffer).size()));
    send(socket, "FF FD 2C FF FD 00 FF FB 00 FF FD 03 FF FB 03");
    seen.push_back(readAtLeast(socket, fromHex(kSettingsAsked).size()));
    send(socket, kConfirmed);
}

QString address(const char* scheme, quint16 port) {
    return QStringLiteral("%1://127.0.0.1:%2").arg(QLatin1String(scheme)).arg(port);
}

// Waits on the port for n data bytes as the link does, on real time.
Bytes receive(NetworkPort& port, std::size_t n) {
    QtWaitHost host;
    // Microseconds: 5000 ms times 1000 is 5,000,000. The ULL suffix keeps the product in 64 bits.
    const std::uint64_t deadlineUs = host.microsecondCount() + kWaitMs * 1000ULL;
    while (static_cast<std::size_t>(port.bytesWaiting()) < n &&
           host.microsecondCount() < deadlineUs) {
        // A false return on an open port only means that nothing has come yet, so the loop goes
        // on. On a closed port no more can come.
        if (!port.waitForInput(host, deadlineUs) && !port.isOpen()) break;
    }
    // Returns whatever is there, which may be fewer bytes than n after a timeout or a loss, or
    // more.
    return port.readAll();
}

TEST(NetworkPort, Rfc2217SetsTheLineAndDoublesFfBothWays) {
    // Declared before the server because the script's thread writes to it. The test reads it only
    // after finish(), when that thread has ended.
    std::vector<Bytes> seen;
    ScriptedServer server([&seen](QTcpSocket& socket) {
        setUpLine(socket, seen);
        // The request after purging both buffers, 0xFF doubled; then a reply with 0xFF in it.
        seen.push_back(readAtLeast(socket, 7 + 4));
        // FF FF is one data byte, so the client must see 01 FF 03. The rest confirms the purge (0C
        // plus 100 is 70 hex) and has to be counted by purgesAnswered instead of showing up as
        // data.
        send(socket, "01 FF FF 03 FF FA 2C 70 03 FF F0");
        readUntilClosed(socket);
    });
    const QString name = address("rfc2217", server.port());
    // The resolver ignores the port number, so open(1, ...) reaches this test's server.
    NetworkPort port([name](int) { return name; });
    const OpenResult opened = port.open(1, kSettings);
    ASSERT_TRUE(opened.ok) << opened.reason.toStdString();
    EXPECT_EQ(port.deviceName(), name);
    port.discardOutput();
    port.discardInput();
    port.write(fromHex("01 FF 02"));
    EXPECT_EQ(receive(port, 3), fromHex("01 FF 03"));
    EXPECT_EQ(port.purgesAnswered(), 1);
    // Closing comes first: the script sits in readUntilClosed until the client leaves, and
    // finish() waits for the script.
    port.close();
    server.finish();
    ASSERT_EQ(seen.size(), 3U);
    EXPECT_EQ(toHex(seen[0]), toHex(fromHex(kOffer)));
    EXPECT_EQ(toHex(seen[1]), toHex(fromHex(kSettingsAsked)));
    // The two discards travel as a single purge command with the value 3, for both buffers, and it
    // goes out ahead of the request. In the request FF is doubled.
    EXPECT_EQ(toHex(seen[2]), "FF FA 2C 0C 03 FF F0 01 FF FF 02");
}

// The same bytes as in the test above, but FF stays single in both directions. The discards put
// nothing on the wire, or those bytes would show up in seen before 01.
TEST(NetworkPort, ARawPortPassesEveryByteAsItIs) {
    Bytes seen;
    ScriptedServer server([&seen](QTcpSocket& socket) {
        seen = readAtLeast(socket, 3);
        send(socket, "01 FF 03");
        readUntilClosed(socket);
    });
    const QString name = address("tcp", server.port());
    NetworkPort port([name](int) { return name; });
    ASSERT_TRUE(port.open(1, kSettings).ok);
    port.discardOutput();
    port.discardInput();
    port.write(fromHex("01 FF 02"));
    EXPECT_EQ(receive(port, 3), fromHex("01 FF 03"));
    port.close();
    server.finish();
    EXPECT_EQ(seen, fromHex("01 FF 02"));
}

// A kept port opened by its number asks the link for its extra reply wait (the windows put it
// on the link as they open the port); the same server opened by its address asks for none.
TEST(NetworkPort, AKeptPortsOpenReportsItsExtraReplyWait) {
    QTemporaryDir folder;
    QSettings settings(folder.filePath(QStringLiteral("Veltrane.conf")), QSettings::IniFormat);
    KeptPorts kept(settings);
    for (const bool byNumber : {true, false}) {
        SCOPED_TRACE(byNumber);
        ScriptedServer server([](QTcpSocket& socket) { readUntilClosed(socket); });
        const QString name = address("tcp", server.port());
        settings.clear();
        ASSERT_EQ(kept.add({.name = "plant-7", .address = name, .replyWaitMs = 1500}), "");
        LinePort line([name](int) { return name; });
        line.setKeptPorts(&kept);
        const OpenResult opened = line.open(byNumber ? kFirstKeptPortNumber : 1, kSettings);
        ASSERT_TRUE(opened.ok) << opened.reason.toStdString();
        EXPECT_TRUE(line.isNetwork());
        EXPECT_EQ(opened.replyWaitMs, byNumber ? 1500u : 0u);
        line.close();
        server.finish();
    }
}

struct RefusedOpen {
    const char* name;
    const char* scheme;
    std::function<void(QTcpSocket&)> script;
    const char* reason;  // after "rfc2217://127.0.0.1:PORT: "
};

// Every case must fail inside open(), leave the port closed and give a reason that starts with the
// address.
TEST(NetworkPort, AServerThatDoesNotDoItsPartIsNamedInTheReason) {
    const RefusedOpen cases[] = {
        {"a raw port behind rfc2217://", "rfc2217",
         [](QTcpSocket& socket) { readUntilClosed(socket); },  // reads, says nothing
         "the server did not answer the telnet negotiation; is it a raw TCP port (tcp://)?"},
        {"the baud rate the server made", "rfc2217",
         [](QTcpSocket& socket) {
             readAtLeast(socket, fromHex(kOffer).size());
             send(socket, "FF FD 2C");
             readAtLeast(socket, fromHex(kSettingsAsked).size());
             // 2580 hex is 9600. This one wrong confirmation is enough to fail the open, though
             // the other three settings are not answered.
             send(socket, "FF FA 2C 65 00 00 25 80 FF F0");
             readUntilClosed(socket);
         },
         "the server set 9600 baud where 38400 was asked"},
        {"a telnet server without the com port option", "rfc2217",
         [](QTcpSocket& socket) {
             readAtLeast(socket, fromHex(kOffer).size());
             // Refuses option 2C but accepts binary mode, so the server clearly speaks telnet and
             // the reason must differ from the one for a raw port.
             send(socket, "FF FE 2C FF FD 00");
             readUntilClosed(socket);
         },
         "the server refused RFC 2217's com port option: it does not let a client set up its "
         "serial line"},
        {"a server that turns the client away", "rfc2217",
         [](QTcpSocket& socket) { socket.write("Port already in use\r\n"); },
         "the server closed the connection while the line was set up (it said \"Port already "
         "in use\")"},
    };
    for (const RefusedOpen& c : cases) {
        ScriptedServer server(c.script);
        const QString name = address(c.scheme, server.port());
        NetworkPort port([name](int) { return name; });
        port.setTimeouts({3000, 500});
        QElapsedTimer timer;
        timer.start();
        const OpenResult opened = port.open(1, kSettings);
        EXPECT_FALSE(opened.ok) << c.name;
        EXPECT_EQ(opened.reason, name + QStringLiteral(": ") + QString::fromLatin1(c.reason))
            << c.name;
        // The silent server is the case that has to run into a time limit. Staying under 3000 ms
        // shows that open() did not use up the larger value set above.
        EXPECT_LT(timer.elapsed(), 3000) << c.name;
        EXPECT_FALSE(port.isOpen()) << c.name;
    }
}

TEST(NetworkPort, ARefusedConnectionSaysSoAtOnce) {
    const quint16 closedPort = testing::freeLoopbackPort();
    ASSERT_NE(closedPort, 0);
    const QString name = address("tcp", closedPort);
    NetworkPort port([name](int) { return name; });
    const OpenResult opened = port.open(1, kSettings);
    EXPECT_FALSE(opened.ok);
    EXPECT_EQ(opened.reason, name + QStringLiteral(": the connection was refused"));
    EXPECT_EQ(opened.hint, QStringLiteral("Check that the device server runs and that %1 is its "
                                          "port.")
                               .arg(closedPort));
}

TEST(NetworkPort, AClosedConnectionIsALostLineReportedOnce) {
    ScriptedServer server([](QTcpSocket& socket) {
        readAtLeast(socket, 1);
        socket.disconnectFromHost();
    });
    const QString name = address("tcp", server.port());
    NetworkPort port([name](int) { return name; });
    // Collects each signal, so the comparison at the end also proves that the later write did not
    // report the loss a second time.
    QStringList lost;
    QObject::connect(&port, &NetworkPort::lost, &port,
                     [&lost](const QString& reason) { lost << reason; });
    ASSERT_TRUE(port.open(1, kSettings).ok);
    port.write(fromHex("01"));
    // The byte asked for never comes. The call is here to let the port notice the closing, which
    // ends the wait.
    receive(port, 1);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.bytesWaiting(), 0);
    port.write(fromHex("02"));  // harmless on a lost line
    EXPECT_EQ(lost,
              QStringList{QStringLiteral("the server at %1 closed the connection").arg(name)});
    EXPECT_EQ(port.lossReason(), lost.value(0));
}

TEST(NetworkPort, WhatTheServerSaidAsItClosedIsPartOfTheReason) {
    ScriptedServer server([](QTcpSocket& socket) {
        socket.write("Port's device already in use\r\n");
        socket.flush();
        socket.disconnectFromHost();
    });
    const QString name = address("tcp", server.port());
    NetworkPort port([name](int) { return name; });
    ASSERT_TRUE(port.open(1, kSettings).ok);  // a raw port has nothing to wait for
    // Once the script has ended, both the text and the closing are under way before the port first
    // looks for input.
    server.finish();
    // 1000 is far more than the 30 bytes sent, so the wait cannot end on the data and runs on to
    // the closing.
    receive(port, 1000);  // until the connection closes
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.lossReason(), QStringLiteral("the server at %1 closed the connection (it said "
                                                "\"Port's device already in use\")")
                                     .arg(name));
}

TEST(NetworkPort, ARawClientToATelnetServerIsToldToUseRfc2217) {
    ScriptedServer server([](QTcpSocket& socket) {
        send(socket, "FF FB 03 FF FD 03 FF FB 01");
        readUntilClosed(socket);
    });
    const QString name = address("tcp", server.port());
    NetworkPort port([name](int) { return name; });
    ASSERT_TRUE(port.open(1, kSettings).ok);
    port.write(fromHex("01 03 00 00 00 01 84 0A"));
    receive(port, 8);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.lossReason(),
              QStringLiteral("the server at %1 speaks telnet; for an RFC 2217 server use "
                             "rfc2217://127.0.0.1:%2")
                  .arg(name)
                  .arg(server.port()));
}

// The wrong side of TLS, each way. A server without TLS (one that forwards our greeting to a
// silent line) is named as one, with the address to use; a server behind TLS that answers our
// request with its alert is named as one, with the tcp+tls:// address.
TEST(NetworkPort, TheWrongSideOfTlsIsNamedWithTheAddressToUse) {
    {
        ScriptedServer server([](QTcpSocket& socket) { readUntilClosed(socket); });
        NetworkPort port([&server](int) { return address("tcp+tls", server.port()); });
        port.setTimeouts({.connectMs = 300});
        const OpenResult opened = port.open(1, kSettings);
        EXPECT_FALSE(opened.ok);
        EXPECT_EQ(opened.reason,
                  QStringLiteral("%1: the server does not speak TLS; without TLS the port is %2")
                      .arg(address("tcp+tls", server.port()), address("tcp", server.port())));
    }
    // As openssl's s_server answers: an alert of record version 3.0, "unexpected message".
    ScriptedServer server([](QTcpSocket& socket) {
        readAtLeast(socket, 8);
        send(socket, "15 03 00 00 02 02 0A");
        socket.disconnectFromHost();
    });
    const QString name = address("tcp", server.port());
    NetworkPort port([name](int) { return name; });
    ASSERT_TRUE(port.open(1, kSettings).ok);
    port.write(fromHex("01 03 00 00 00 01 84 0A"));
    receive(port, 7);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.lossReason(), QStringLiteral("the server at %1 speaks TLS; behind TLS the port "
                                                "is %2")
                                     .arg(name, address("tcp+tls", server.port())));
}

}  // namespace
}  // namespace veltrane::link
