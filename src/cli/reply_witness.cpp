/*
 * Passes serial traffic through to another port while keeping the bytes that arrive, and puts a
 * failed reply into words. write starts an attempt, readAll and discardInput gather what came for
 * it, and finishAttempt judges it once against the request in the link state. An attempt judged
 * bad is stored for lastFailure. DescribeArrival is separate from that state: it takes a request,
 * the expected length and the arrived bytes, and picks the first explanation that fits.
 */
#include "cli/reply_witness.h"

#include <span>

#include "link/crc.h"

namespace veltrane::cli {

namespace {

constexpr std::uint8_t kRead = 3;
constexpr std::size_t kMostBytesShown = 16;

// length counts the two CRC bytes, so the CRC is computed over length - 2 bytes. Bytes after
// length are ignored, which lets a caller test the front of an overlong reply.
bool crcClosesFirst(const link::Bytes& bytes, std::size_t length) {
    if (length < 3 || bytes.size() < length) return false;
    const auto crc = link::ComputeCrc16(std::span<const std::uint8_t>(bytes.data(), length - 2));
    return bytes[length - 2] == crc[0] && bytes[length - 1] == crc[1];
}

QString hexShown(const link::Bytes& bytes) {
    if (bytes.size() <= kMostBytesShown) return QString::fromStdString(link::toHex(bytes));
    const link::Bytes first(bytes.begin(), bytes.begin() + kMostBytesShown);
    return QString::fromStdString(link::toHex(first)) + QStringLiteral(" ...");
}

QString bytesOf(std::size_t got, int expected) {
    return QStringLiteral("%1 of %2 bytes").arg(got).arg(expected);
}

// The order of the tests matters: the standard Modbus forms come before the length tests, which
// would otherwise call them merely short or overlong.
QString what(const link::Bytes& request, int expected, const link::Bytes& arrived) {
    const std::uint8_t function = request.size() > 1 ? request[1] : 0;
    const std::size_t size = arrived.size();
    const auto want = static_cast<std::size_t>(expected);
    const QString standard =
        QStringLiteral("this device speaks standard Modbus, not the QZ318-RL framing");

    // A standard Modbus read reply: address, 3, a one-byte count, the data, the CRC.
    if (function == kRead && request.size() >= 6 && size >= 5 && arrived[1] == kRead) {
        // The register count is in bytes 4 and 5 of the request, high byte first. For one register
        // the standard reply has a count byte of 2 and 2 * 1 + 5 = 7 bytes.
        const std::size_t count = std::size_t{request[4]} << 8 | request[5];
        if (arrived[2] == (2 * count & 0xFF) && crcClosesFirst(arrived, 2 * count + 5) &&
            size == 2 * count + 5) {
            return bytesOf(size, expected) + QStringLiteral("; a one-byte count: ") + standard;
        }
    }
    // A standard Modbus exception: address, function + 128, code, CRC.
    if (size >= 5 && arrived[1] == (function | 0x80) && crcClosesFirst(arrived, 5)) {
        return QStringLiteral("an exception reply (code %1): ").arg(arrived[2]) + standard;
    }
    if (size > want) {
        // The CRC test goes first because it refuses lengths under 3. With 8 bytes wanted and 10
        // arrived, a good front part means 2 surplus bytes.
        if (crcClosesFirst(arrived, want) && arrived[1] == function) {
            return QStringLiteral("%1 bytes for a reply of %2: a good reply and %3 surplus "
                                  "byte(s) (noise on the line, or a second device)")
                .arg(size)
                .arg(expected)
                .arg(size - want);
        }
        return QStringLiteral("%1 bytes for a reply of %2 that make no good reply (noise on "
                              "the line, another device or another baud rate)")
            .arg(size)
            .arg(expected);
    }
    if (size < want) {
        return bytesOf(size, expected) +
               QStringLiteral("; the reply stopped short (a loose connection, another device "
                              "or another baud rate)");
    }
    // From here on the length is right, so the reply is checked field by field. Reading arrived[0]
    // relies on the caller passing at least one byte.
    if (arrived[0] != 1) {
        return QStringLiteral("a reply from device %1; the drive is device 1").arg(arrived[0]);
    }
    if (!crcClosesFirst(arrived, want)) {
        return QStringLiteral("a reply with a bad CRC (noise on the line or another baud rate)");
    }
    if (arrived[1] != function) {
        return QStringLiteral("a reply to function %1, not %2").arg(arrived[1]).arg(function);
    }
    return QStringLiteral("a reply that does not match the request");
}

}  // namespace

// Appends to what readAll has gathered, so a reply taken in pieces is judged as a whole.
void ReplyWitness::takeWaiting() {
    if (!m_port.isOpen() || m_port.bytesWaiting() <= 0) return;
    const link::Bytes left = m_port.readAll();
    m_arrived.insert(m_arrived.end(), left.begin(), left.end());
}

void ReplyWitness::finishAttempt() {
    // Makes a second call harmless: discardInput and the write after it both end the attempt, but
    // it is judged once.
    if (!m_pending) return;
    m_pending = false;
    // The link state still holds the request this reply was for.
    const link::Bytes request(m_state.RequestBuffer.begin(), m_state.RequestBuffer.end());
    const int expected = m_state.ExpectedReplyLength;
    // Good means the expected length, the request's first two bytes repeated and a matching CRC.
    const bool good = m_arrived.size() == static_cast<std::size_t>(expected) &&
                      m_arrived[0] == request[0] && m_arrived[1] == request[1] &&
                      crcClosesFirst(m_arrived, m_arrived.size());
    // A later good reply does not clear this, so the record can be older than the last request.
    if (!good) m_lastFailure = Failure{request, expected, m_arrived};
}

void ReplyWitness::discardInput() {
    // What a request leaves behind is part of its reply, or of what came instead.
    takeWaiting();
    finishAttempt();
    // The next write then counts as the start of a new request.
    m_writing = false;
    m_port.discardInput();
}

link::Bytes ReplyWitness::readAll() {
    link::Bytes bytes = m_port.readAll();
    m_arrived.insert(m_arrived.end(), bytes.begin(), bytes.end());
    m_writing = false;
    return bytes;
}

void ReplyWitness::write(const link::Bytes& bytes) {
    // True only for the first write after a read or a discard. Further bytes of the same request
    // skip this block, so they do not clear the record.
    if (!m_writing) {
        finishAttempt();
        m_arrived.clear();  // a new request: a new reply
        m_pending = true;
    }
    m_writing = true;
    m_port.write(bytes);
}

// Without these two calls, a reply that fell short and was never read would be missing from the
// answer. The bytes taken here are gone from the port.
std::optional<ReplyWitness::Failure> ReplyWitness::lastFailure() {
    takeWaiting();
    finishAttempt();
    return m_lastFailure;
}

// The raw bytes follow the explanation, so the user can check it against what really arrived.
QString DescribeArrival(const link::Bytes& request, int expected, const link::Bytes& arrived) {
    return what(request, expected, arrived) + QStringLiteral(" (") + hexShown(arrived) +
           QLatin1Char(')');
}

}  // namespace veltrane::cli
