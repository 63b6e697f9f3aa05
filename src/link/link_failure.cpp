/*
 * Turns a failed attempt into one sentence for the user. describeFailure() looks the reason up in
 * kFailureReasons: a row with a fixed text has its placeholders filled in, and a row without one
 * sends the received bytes to what(), which works out the likeliest cause. what() runs its tests
 * from the most specific shape to the most general, and each later test relies on the earlier ones
 * having failed, so their order matters.
 */
#include "link/link_failure.h"

#include <algorithm>
#include <span>

#include "link/crc.h"

namespace veltrane::link {

namespace {

constexpr std::uint8_t kRead = 3;
constexpr std::size_t kMostBytesShown = 16;

bool crcClosesFirst(const Bytes& bytes, std::size_t length) {
    // At least one byte must stand before the two CRC bytes; a smaller length would also wrap in
    // length - 2. Too few bytes count as no match.
    if (length < 3 || bytes.size() < length) return false;
    const auto crc = ComputeCrc16(std::span<const std::uint8_t>(bytes.data(), length - 2));
    return bytes[length - 2] == crc[0] && bytes[length - 1] == crc[1];
}

QString hexShown(const Bytes& bytes) {
    // 16 bytes are shown whole; of 17, the first 16 and " ...".
    if (bytes.size() <= kMostBytesShown) return QString::fromStdString(toHex(bytes));
    const Bytes first(bytes.begin(), bytes.begin() + kMostBytesShown);
    return QString::fromStdString(toHex(first)) + QStringLiteral(" ...");
}

QString bytesOf(std::size_t got, int expected) {
    return translated("link", "%1 of %2 bytes").arg(got).arg(expected);
}

// "1.9 s", "30 ms".
QString durationText(std::uint64_t us) {
    if (us >= 1000000)
        return translated("link", "%1 s")
            .arg(QString::number(static_cast<double>(us) / 1e6, 'f', 1));
    // Rounds to the nearest millisecond: 29500 us gives 30 ms, and 999500 us still reads 1000 ms
    // rather than 1.0 s.
    return translated("link", "%1 ms").arg((us + 500) / 1000);
}

bool startsWith(const Bytes& bytes, const Bytes& lead) {
    // An empty lead matches nothing; otherwise a failure without a recorded request would look
    // like an echo.
    return !lead.empty() && bytes.size() >= lead.size() &&
           std::equal(lead.begin(), lead.end(), bytes.begin());
}

// What a reply that came instead of a good one was; arrived is not empty and holds the first
// of the size bytes that came.
QString what(const Bytes& request, int expected, const Bytes& arrived, std::size_t size) {
    // A request too short to hold a function code gives 0.
    const std::uint8_t function = request.size() > 1 ? request[1] : 0;
    const auto want = static_cast<std::size_t>(expected);
    const QString standard =
        translated("link", "this device speaks standard Modbus, not the QZ318-RL framing");

    // Our own request ahead of more bytes: the line hands back what we send.
    if (size > request.size() && startsWith(arrived, request)) {
        return translated("link", "%1 bytes for a reply of %2, our own request first (%3)")
            .arg(size)
            .arg(expected)
            .arg(lineRepeatsRequestsText());
    }
    // A standard Modbus read reply: address, 3, a one-byte count, the data, the CRC.
    if (function == kRead && request.size() >= 6 && arrived.size() >= 5 && arrived[1] == kRead) {
        // The register count is the request's fifth and sixth bytes, high byte first. For 00 01
        // the standard reply has 2 * 1 + 5 = 7 bytes, one fewer than the 8 expected here.
        const std::size_t count = std::size_t{request[4]} << 8 | request[5];
        if (arrived[2] == (2 * count & 0xFF) && crcClosesFirst(arrived, 2 * count + 5) &&
            size == 2 * count + 5) {
            return translated("link", "%1; a one-byte count: %2")
                .arg(bytesOf(size, expected), standard);
        }
    }
    // A standard Modbus exception: address, function + 128, code, CRC.
    if (arrived.size() >= 5 && arrived[1] == (function | 0x80) && crcClosesFirst(arrived, 5)) {
        // For function 3 the second byte is 0x83. Only the first five bytes are checked, so bytes
        // after the exception do not hide it.
        return translated("link", "an exception reply (code %1): %2").arg(arrived[2]).arg(standard);
    }
    if (size > want) {
        // With 10 bytes for a reply of 8, a CRC that closes the first 8 and the right function
        // mean a good reply plus 2 surplus bytes.
        if (crcClosesFirst(arrived, want) && arrived[1] == function) {
            return translated("link",
                              "%1 bytes for a reply of %2: a good reply and %3 surplus "
                              "byte(s) (noise on the line, or a second device)")
                .arg(size)
                .arg(expected)
                .arg(size - want);
        }
        return translated("link",
                          "%1 bytes for a reply of %2 that make no good reply (noise on "
                          "the line, another device or another baud rate)")
            .arg(size)
            .arg(expected);
    }
    if (size < want) {
        return translated("link",
                          "%1; the reply stopped short (a loose connection, another device "
                          "or another baud rate)")
            .arg(bytesOf(size, expected));
    }
    // From here the length is right, so the content must be wrong. The first byte can be read
    // because the caller never passes an empty reply.
    if (arrived[0] != 1) {
        return translated("link", "a reply from device %1; the drive is device 1").arg(arrived[0]);
    }
    if (!crcClosesFirst(arrived, want)) {
        return translated("link",
                          "a reply with a bad CRC (noise on the line or another baud rate)");
    }
    // Tested after the CRC, so a function byte changed by noise is reported as a bad CRC and not
    // as another function.
    if (arrived[1] != function) {
        return translated("link", "a reply to function %1, not %2").arg(arrived[1]).arg(function);
    }
    return translated("link", "a reply that does not match the request");
}

}  // namespace

QString lineRepeatsRequestsText() {
    return translated("link", kLineRepeatsRequests);
}

QString portWentAwayText(const QString& reason) {
    const QString text = translated("link", kPortWentAway);
    return reason.isEmpty() ? text : text + QStringLiteral(": ") + reason;
}

const FailureReasonRow& failureRow(FailureReason reason) {
    for (const FailureReasonRow& row : kFailureReasons) {
        if (row.reason == reason) return row;
    }
    // Every reason has its row; a missing one fails the table test.
    return kFailureReasons[0];
}

QString describeFailure(const LinkFailure& failure) {
    // A null text means the bytes must be examined; an empty one means there is nothing to say and
    // gives an empty result.
    if (const char* said = failureRow(failure.reason).said) {
        QString text = *said != '\0' ? translated("link", said) : QString();
        // Placeholders are replaced after translation, so a translated text has to keep {line},
        // {bytes} and {after} exactly as written.
        text.replace(QStringLiteral("{line}"), lineRepeatsRequestsText());
        if (text.contains(QStringLiteral("{bytes}"))) {
            text.replace(QStringLiteral("{bytes}"), hexShown(failure.arrived));
        }
        if (text.contains(QStringLiteral("{after}"))) {
            text.replace(QStringLiteral("{after}"), durationText(failure.afterUs));
        }
        return text;
    }
    // The echo of a line known to repeat our requests is no part of the reply.
    Bytes reply = failure.arrived;
    // Takes the larger figure, so a count left at 0 cannot fall below the bytes held. The
    // subtraction below then cannot wrap.
    std::size_t size = std::max(failure.arrivedCount, failure.arrived.size());
    if (failure.echoingLine && startsWith(reply, failure.request)) {
        // With an 8-byte request and 15 bytes received, 7 remain and size drops to 7, so the reply
        // is measured against its own expected length.
        reply.erase(reply.begin(), reply.begin() + static_cast<long>(failure.request.size()));
        size -= failure.request.size();
    }
    if (reply.empty()) return {};
    return what(failure.request, failure.expected, reply, size) + QStringLiteral(" (") +
           hexShown(reply) + QLatin1Char(')');
}

}  // namespace veltrane::link
