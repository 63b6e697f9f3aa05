#pragma once

#include "link/translation.h"

#include <functional>

#include <QString>

#include "link/adapter_latency.h"
#include "link/progress.h"

namespace veltrane::ui::main {

inline constexpr const char* kNotConnected = QT_TRANSLATE_NOOP("ui_main", "Not connected");
inline constexpr const char* kConnectionLostStatus =
    QT_TRANSLATE_NOOP("ui_main", "Connection lost");
// The link's figures on the open connection (link::describeStats) in the panel's tooltip and
// Drive Information, and Drive Information's line while no port is open.
inline constexpr const char* kLinkFigures = QT_TRANSLATE_NOOP("ui_main", "Link: %1");
inline constexpr const char* kNoLinkFigures = QT_TRANSLATE_NOOP("ui_main", "Link: no port open");

// The connection as the status bar names it: "COM1 — /dev/ttyUSB0, 38400 8N2",
// "plant-7 — tcp://127.0.0.1:4711, 38400 8N2". port: the port's title (link::portTitle). The
// device is left out when it is unknown or the title names it already (on Windows "COM1", a
// kept port's address).
QString connectionText(const QString& port, const QString& device, const QString& settings);
// "38400,n,8,2" -> "38400 8N2"; a string that is not of that shape is shown as it is.
QString settingsText(const QString& settings);

// The first panel of the main window's status bar, as its controller writes it.
class StatusPanelView {
public:
    virtual ~StatusPanelView() = default;
    virtual void setStatusText(const QString& text) = 0;
    // The panel's tooltip: the longer story of what its text names.
    virtual void setStatusTip(const QString& tip) { static_cast<void>(tip); }
};

// What the first panel says: the connection, and while a multi-step drive command runs, what
// it is doing ("COM1 — /dev/ttyUSB0, 38400 8N2 · Reading parameters 5/16"). It only writes
// text: nothing here talks to the drive or waits.
class StatusPanel final : public link::ProgressListener {
public:
    explicit StatusPanel(StatusPanelView& view);

    // The device behind a port number; without one the text names the port only.
    void setPortDescriber(std::function<QString(int)> describe) {
        m_describe = std::move(describe);
    }
    // The title of a port number (link::portTitle); "COM<n>" without one.
    void setPortTitler(std::function<QString(int)> title) { m_title = std::move(title); }

    void connected(int portNumber, const QString& settings);
    // The line repeats our requests (learnt from the first replies after connecting):
    // ", echoing line (two-wire RS-485)" after the connection.
    void lineEchoes();
    // The fast link is on: ", fast link" after the connection.
    void setFastLink(bool on);
    // The adapter's latency timer with the fast link on: ", adapter holds replies 16 ms"
    // while it still holds each reply, with how to lower it in the tooltip.
    void setAdapterLatency(const link::AdapterLatency& latency);
    void disconnected();
    void lost();
    // The port that went away is there again: "COM1 is back".
    void portBack(const QString& portName);
    void progressChanged(const QString& text) override;

    const QString& text() const { return m_text; }

private:
    void update();

    StatusPanelView& m_view;
    std::function<QString(int)> m_describe;
    std::function<QString(int)> m_title;
    QString m_connection = link::translated("ui_main", kNotConnected);
    bool m_echoes = false;
    bool m_fastLink = false;
    link::AdapterLatency m_latency;
    QString m_progress;
    QString m_text;
};

}  // namespace veltrane::ui::main
