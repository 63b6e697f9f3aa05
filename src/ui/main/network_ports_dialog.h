#pragma once

#include <QDialog>
#include <QStringList>

#include "link/kept_ports.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace veltrane::ui::main {

// "Network Ports": the device servers kept in the program's settings, reached from the
// connection dialog's "Net…" button. Add keeps the fields as a new port, Change puts
// them in place of the chosen one, Remove forgets it; what cannot be kept is refused with its
// reason below the fields (a malformed address in the command line's words). There too: what
// of the settings was not read, and why the chosen port may not be used.
class NetworkPortsDialog final : public QDialog {
    Q_OBJECT
public:
    NetworkPortsDialog(link::KeptPorts& kept, QWidget* parent = nullptr);

    QListWidget* portList() const { return m_list; }
    QLineEdit* nameBox() const { return m_name; }
    QLineEdit* addressBox() const { return m_address; }
    QLineEdit* caFileBox() const { return m_caFile; }
    QLineEdit* certificateBox() const { return m_certificate; }
    QLineEdit* keyBox() const { return m_key; }
    QLineEdit* pinBox() const { return m_pin; }
    QSpinBox* replyWaitBox() const { return m_replyWait; }
    QLabel* reasonLabel() const { return m_reason; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* changeButton() const { return m_change; }
    QPushButton* removeButton() const { return m_remove; }

private:
    void showPorts(int select);
    void showChosen();
    // The fields as a port; false with the reason shown when the fingerprint is no
    // fingerprint.
    bool readFields(link::KeptPort& port);
    void refuseOrShow(const QString& problem, int select);

    link::KeptPorts& m_kept;
    QListWidget* m_list;
    QLineEdit* m_name;
    QLineEdit* m_address;
    QLineEdit* m_caFile;
    QLineEdit* m_certificate;
    QLineEdit* m_key;
    QLineEdit* m_pin;
    QSpinBox* m_replyWait;
    QLabel* m_reason;
    QStringList m_warnings;  // what of the settings was not read, as shown
    QPushButton* m_add;
    QPushButton* m_change;
    QPushButton* m_remove;
};

// How a kept port is listed: "1001  plant-7  rfc2217+tls://10.0.0.7:4001".
QString keptPortListText(const link::KeptPort& port, int number);
// A kept port's problem, or what of the settings was not read, as the windows show it: a
// sentence ("The network port plant-7 (1001) is not used: ...").
QString keptPortProblemText(const QString& problem);

inline constexpr const char* kNetworkPortsCaption = QT_TRANSLATE_NOOP("ui_main", "Net\u2026");
inline constexpr const char* kNetworkPortsTitle = QT_TRANSLATE_NOOP("ui_main", "Network Ports");
inline constexpr const char* kReplyWaitCaption =
    QT_TRANSLATE_NOOP("ui_main", "Extra reply &wait (ms):");
inline constexpr const char* kReplyWaitTip = QT_TRANSLATE_NOOP(
    "ui_main",
    "Added to the wait for every reply while this port is open, for a drive behind a slow "
    "network; 0 for none (the round trip the program measures is waited for anyway). "
    "--reply-wait on the command line takes its place.");
// "Network ports: add, change or remove the serial device servers (tcp:// or rfc2217://, also
// behind TLS) kept in the settings and listed after the serial ports".
QString networkPortsTip();

}  // namespace veltrane::ui::main
