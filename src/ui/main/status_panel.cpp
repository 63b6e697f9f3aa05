/*
 * Builds the single line of text in the status bar from parts stored separately: the connection,
 * the echo and fast-link notes, the adapter's latency and the progress of a command. Each event
 * changes its own part and calls update(), which joins the whole line again and passes it to the
 * view. Every change of the connection clears the echo note, because the echo is learnt anew on
 * each line, while the fast-link note stays until setFastLink changes it.
 */
#include "ui/main/status_panel.h"

#include <QStringList>

#include "link/kept_ports.h"

namespace veltrane::ui::main {

QString settingsText(const QString& settings) {
    // baud, parity letter, data bits, stop bits
    const QStringList parts = settings.split(QLatin1Char(','));
    // Checked before any part is indexed. The parity is not trimmed first, so "38400, n,8,2" has a
    // two-character parity part and comes back unchanged.
    if (parts.size() != 4 || parts[1].size() != 1) return settings;
    return QStringLiteral("%1 %2%3%4")
        .arg(parts[0].trimmed(), parts[2].trimmed(), parts[1].toUpper(), parts[3].trimmed());
}

QString connectionText(const QString& port, const QString& device, const QString& settings) {
    const QString line = settingsText(settings);
    if (device.isEmpty() || device.compare(port, Qt::CaseInsensitive) == 0 ||
        port.endsWith(QStringLiteral(" \u2014 ") + device)) {
        return QStringLiteral("%1, %2").arg(port, line);
    }
    return QStringLiteral("%1 \u2014 %2, %3").arg(port, device, line);
}

// Nothing is written to the view here. m_text starts empty, so the first update() sends its text
// even when that is still "Not connected".
StatusPanel::StatusPanel(StatusPanelView& view) : m_view(view) {}

void StatusPanel::connected(int portNumber, const QString& settings) {
    const QString device = m_describe ? m_describe(portNumber) : QString();
    const QString title = m_title ? m_title(portNumber) : link::portTitle(portNumber, {});
    m_connection = connectionText(title, device, settings);
    m_echoes = false;
    update();
}

void StatusPanel::lineEchoes() {
    m_echoes = true;
    update();
}

void StatusPanel::setFastLink(bool on) {
    m_fastLink = on;
    update();
}

void StatusPanel::setAdapterLatency(const link::AdapterLatency& latency) {
    m_latency = latency;
    // The tooltip goes straight to the view, even with the fast link off or the text unchanged;
    // update() handles only the text.
    m_view.setStatusTip(link::latencyAdvice(latency));
    update();
}

void StatusPanel::disconnected() {
    m_latency = {};
    m_view.setStatusTip({});
    m_connection = link::translated("ui_main", kNotConnected);
    m_echoes = false;
    update();
}

void StatusPanel::lost() {
    m_connection = link::translated("ui_main", kConnectionLostStatus);
    m_echoes = false;
    update();
}

void StatusPanel::portBack(const QString& portName) {
    m_connection = link::translated("ui_main", "%1 is back").arg(portName);
    m_echoes = false;
    update();
}

void StatusPanel::progressChanged(const QString& text) {
    m_progress = text;
    update();
}

void StatusPanel::update() {
    QString text = m_connection;
    // Short: the panel shares the bar with the lamp; the trace and the messages say more.
    if (m_echoes) text += link::translated("ui_main", ", echoing line (two-wire RS-485)");
    if (m_fastLink) text += link::translated("ui_main", ", fast link");
    // The latency is stored whatever the link's state, so it may arrive before or after
    // setFastLink(true).
    if (m_fastLink && m_latency.holdsReplies()) {
        text += link::translated("ui_main", ", adapter holds replies %1 ms").arg(m_latency.timerMs);
    }
    if (!m_progress.isEmpty()) text += QStringLiteral(" \u00b7 ") + m_progress;
    if (text == m_text) return;
    m_text = text;
    m_view.setStatusText(m_text);
}

}  // namespace veltrane::ui::main
