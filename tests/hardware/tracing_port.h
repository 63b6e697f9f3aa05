/*
 * Wraps another serial port and forwards the port calls to it, logging opens, closes, writes and
 * non-empty reads on the way. A request is logged before the wrapped port gets it and a reply once
 * it has been read, so entries stand in the order the caller made the exchange. requests() and
 * replies() filter that one log, while text() and save() turn it into something to read. Discards
 * and polls for waiting bytes leave no entry.
 */
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include "link/bytes.h"
#include "link/serial_port.h"

namespace veltrane::testing {

// The port with everything that crosses it written down: each write and each read with its
// time, so a failing check against a drive can be sent back and read frame by frame.
class TracingPort final : public link::SerialPort {
public:
    struct Entry {
        qint64 ms = 0;
        bool toDrive = false;
        link::Bytes bytes;
        QString note;  // open, close: no bytes
    };

    // The wrapped port is held by reference and must outlive this object. Entry times count from
    // this construction, not from open().
    explicit TracingPort(link::SerialPort& port) : m_port(port) { m_clock.start(); }

    link::OpenResult open(int portNumber, const QString& settings) override {
        note(QStringLiteral("open COM%1 %2").arg(portNumber).arg(settings));
        const link::OpenResult result = m_port.open(portNumber, settings);
        if (!result.ok) note(QStringLiteral("open failed: %1").arg(result.reason));
        return result;
    }
    void close() override {
        note(QStringLiteral("close"));
        m_port.close();
    }
    bool isOpen() const override { return m_port.isOpen(); }
    void discardOutput() override { m_port.discardOutput(); }
    void discardInput() override { m_port.discardInput(); }
    int bytesWaiting() override { return m_port.bytesWaiting(); }
    link::Bytes readAll() override {
        link::Bytes bytes = m_port.readAll();
        if (!bytes.empty()) m_entries.push_back({m_clock.elapsed(), false, bytes, {}});
        return bytes;
    }
    // Eight one-byte writes end as one entry: the flag stays true while the entry holds fewer than
    // 8 bytes and the eighth clears it, so a ninth byte starts the next request. A reply or a note
    // in between also ends the joining. The time kept is that of the first byte.
    void write(const link::Bytes& bytes) override {
        // The link writes a request a byte at a time; the trace keeps the request whole.
        if (!m_entries.empty() && m_entries.back().toDrive && m_pendingRequest) {
            auto& last = m_entries.back().bytes;
            last.insert(last.end(), bytes.begin(), bytes.end());
        } else {
            m_entries.push_back({m_clock.elapsed(), true, bytes, {}});
        }
        m_pendingRequest = m_entries.back().bytes.size() < 8;
        m_port.write(bytes);
    }

    const std::vector<Entry>& entries() const { return m_entries; }
    std::vector<link::Bytes> requests() const { return pick(true); }
    std::vector<link::Bytes> replies() const { return pick(false); }

    // "   1234 ms  > 01 03 00 00 00 01 84 0A", one line per frame, notes as "# ...".
    QString text() const {
        QString out;
        for (const Entry& e : m_entries) {
            if (!e.note.isEmpty()) {
                out += QStringLiteral("%1 ms  # %2\n").arg(e.ms, 7).arg(e.note);
                continue;
            }
            out += QStringLiteral("%1 ms  %2 %3\n")
                       .arg(e.ms, 7)
                       .arg(e.toDrive ? QLatin1Char('>') : QLatin1Char('<'))
                       .arg(QString::fromStdString(link::toHex(e.bytes)));
        }
        return out;
    }
    bool save(const QString& path) const {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return false;
        // The temporary stream flushes as this statement ends, while the file is still open.
        QTextStream(&file) << text();
        return true;
    }

private:
    void note(const QString& text) {
        m_entries.push_back({m_clock.elapsed(), false, {}, text});
        m_pendingRequest = false;
    }
    std::vector<link::Bytes> pick(bool toDrive) const {
        std::vector<link::Bytes> out;
        for (const Entry& e : m_entries) {
            // A note has toDrive false and no bytes, so without the first test it would count as
            // an empty reply.
            if (e.note.isEmpty() && e.toDrive == toDrive) out.push_back(e.bytes);
        }
        return out;
    }

    link::SerialPort& m_port;
    QElapsedTimer m_clock;
    std::vector<Entry> m_entries;
    bool m_pendingRequest = false;
};

}  // namespace veltrane::testing
