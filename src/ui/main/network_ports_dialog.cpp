/*
 * Lets the user edit the list of network ports held in a link::KeptPorts, together with the text
 * helpers that word its rows, problems and tooltip. Add and Change gather the fields through
 * readFields and hand the result to KeptPorts, while Remove passes only the chosen row. Each
 * returns a problem text that refuseOrShow either displays or, when empty, answers by rebuilding
 * the list with showPorts and refilling the fields with showChosen. List rows double as indexes
 * into KeptPorts, so the rows must stay in its order.
 */
#include "ui/main/network_ports_dialog.h"
#include "ui/toolkit/access_keys.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "link/network_address.h"
#include "link/reply_wait.h"
#include "link/translation.h"

namespace veltrane::ui::main {

QString networkPortsTip() {
    return link::translated(
               "ui_main",
               "Network ports: add, change or remove the serial device servers (%1, also behind "
               "TLS) kept in the settings and listed after the serial ports")
        .arg(link::schemeList(false, link::SchemeShown::Prefix));
}

// Name and address go in through one arg call, so a name that itself contains "%3" is shown as
// typed and not replaced by the address.
QString keptPortListText(const link::KeptPort& port, int number) {
    return QStringLiteral("%1  %2  %3").arg(number).arg(port.name, port.address);
}

// Only the first letter is raised, and the rest keeps its case, so names and addresses inside the
// problem stay as written: "the port x" becomes "The port x.".
QString keptPortProblemText(const QString& problem) {
    // A sentence: "%1." in English, "%1。" in Chinese.
    return link::translated("ui_main", "%1.", "a sentence ending")
        .arg(problem.left(1).toUpper() + problem.mid(1));
}

// Holds kept by reference, so it must outlive the dialog. Each button acts on it at once; closing
// the dialog takes nothing back.
NetworkPortsDialog::NetworkPortsDialog(link::KeptPorts& kept, QWidget* parent)
    : QDialog(parent),
      m_kept(kept),
      m_list(new QListWidget(this)),
      m_name(new QLineEdit(this)),
      m_address(new QLineEdit(this)),
      m_caFile(new QLineEdit(this)),
      m_certificate(new QLineEdit(this)),
      m_key(new QLineEdit(this)),
      m_pin(new QLineEdit(this)),
      m_replyWait(new QSpinBox(this)),
      m_reason(new QLabel(this)),
      m_add(new QPushButton(withAccessKey(link::translated("ui_main", "Add"), 'a'), this)),
      m_change(new QPushButton(withAccessKey(link::translated("ui_main", "Change"), 'h'), this)),
      m_remove(new QPushButton(withAccessKey(link::translated("ui_main", "Remove"), 'r'), this)) {
    setObjectName(QStringLiteral("NetworkPorts"));
    setWindowTitle(link::translated("ui_main", kNetworkPortsTitle));
    m_list->setObjectName(QStringLiteral("keptPorts"));
    m_name->setObjectName(QStringLiteral("portName"));
    m_address->setObjectName(QStringLiteral("portAddress"));
    m_caFile->setObjectName(QStringLiteral("tlsCa"));
    m_certificate->setObjectName(QStringLiteral("tlsCert"));
    m_key->setObjectName(QStringLiteral("tlsKey"));
    m_pin->setObjectName(QStringLiteral("tlsPin"));
    m_replyWait->setObjectName(QStringLiteral("replyWait"));
    m_reason->setObjectName(QStringLiteral("reason"));
    m_address->setPlaceholderText(link::schemeList(false, link::SchemeShown::Usage));
    m_address->setToolTip(link::allSchemesText());
    m_caFile->setPlaceholderText(link::translated("ui_main", "the system's authorities"));
    m_pin->setPlaceholderText(
        link::translated("ui_main", "SHA-256 fingerprint, for a server's own certificate"));
    // The lower bound of 0 lets readFields cast the value to unsigned without loss.
    m_replyWait->setRange(0, static_cast<int>(link::kMostReplyWaitMs));
    m_replyWait->setSingleStep(100);
    m_replyWait->setToolTip(link::translated("ui_main", kReplyWaitTip));
    m_reason->setWordWrap(true);
    QPalette palette = m_reason->palette();
    palette.setColor(QPalette::WindowText, QColor(0x99, 0x00, 0x00));
    m_reason->setPalette(palette);

    auto* fields = new QFormLayout;
    fields->addRow(link::translated("ui_main", "Name:"), m_name);
    fields->addRow(link::translated("ui_main", "Address:"), m_address);
    fields->addRow(link::translated("ui_main", "TLS authority (CA file):"), m_caFile);
    fields->addRow(link::translated("ui_main", "Client certificate:"), m_certificate);
    fields->addRow(link::translated("ui_main", "Client key:"), m_key);
    fields->addRow(link::translated("ui_main", "Pinned fingerprint:"), m_pin);
    // The caption's "&" makes Alt+W move to the spin box, since the form layout ties the label to
    // its field; the button access keys have to avoid that letter.
    fields->addRow(link::translated("ui_main", kReplyWaitCaption), m_replyWait);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_change);
    buttons->addWidget(m_remove);
    buttons->addStretch();
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        link::translated("ui_main",
                         "Kept network ports (the number is --port's on the command line):"),
        this));
    layout->addWidget(m_list);
    layout->addLayout(fields);
    layout->addWidget(m_reason);
    layout->addLayout(buttons);
    resize(520, 420);

    // The Close button has the reject role, so the box reports it as rejected and not as accepted.
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::currentRowChanged, this, [this] { showChosen(); });
    connect(m_add, &QPushButton::clicked, this, [this] {
        link::KeptPort port;
        if (!readFields(port)) return;
        // The two arguments may be evaluated in either order, and both give the last row. With
        // three ports before the add, the size is 3 or 4; row 3 is the last of four, and showPorts
        // lowers 4 to 3.
        refuseOrShow(m_kept.add(port), static_cast<int>(m_kept.list().size()));
    });
    connect(m_change, &QPushButton::clicked, this, [this] {
        const int row = m_list->currentRow();
        link::KeptPort port;
        // The row is tested first, so without a chosen port the fields are not even checked.
        if (row < 0 || !readFields(port)) return;
        refuseOrShow(m_kept.change(static_cast<std::size_t>(row), port), row);
    });
    connect(m_remove, &QPushButton::clicked, this, [this] {
        const int row = m_list->currentRow();
        if (row < 0) return;
        // Chooses the row above the removed one. Removing row 0 passes -1, which leaves no row
        // chosen and the fields as they were.
        refuseOrShow(m_kept.remove(static_cast<std::size_t>(row)), row - 1);
    });
    // Starts with no row chosen: the fields are blank, and Change and Remove are disabled.
    showPorts(-1);
}

void NetworkPortsDialog::showPorts(int select) {
    const link::KeptPortsReading reading = m_kept.read();
    const std::vector<link::KeptPort>& ports = reading.ports;
    // Blocked until the function returns, so that neither clear nor setCurrentRow runs showChosen
    // and overwrites the fields midway. A caller that wants the fields to follow must call
    // showChosen itself.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    for (std::size_t i = 0; i < ports.size(); ++i) {
        m_list->addItem(keptPortListText(ports[i], link::keptPortNumber(i)));
        if (!ports[i].problem.isEmpty()) {
            m_list->item(static_cast<int>(i))->setToolTip(keptPortProblemText(ports[i].problem));
        }
    }
    // Past the end means the last row; for an empty list this gives -1, no row.
    if (select >= static_cast<int>(ports.size())) select = static_cast<int>(ports.size()) - 1;
    m_list->setCurrentRow(select);
    m_change->setEnabled(select >= 0);
    m_remove->setEnabled(select >= 0);
    m_warnings.clear();
    for (const QString& warning : reading.warnings) m_warnings << keptPortProblemText(warning);
    m_reason->setText(m_warnings.join(QLatin1Char('\n')));
}

void NetworkPortsDialog::showChosen() {
    const int row = m_list->currentRow();
    const std::vector<link::KeptPort> ports = m_kept.list();
    m_change->setEnabled(row >= 0);
    m_remove->setEnabled(row >= 0);
    // The list was fetched anew, so the row is checked against its present size. Without a valid
    // row the fields keep their text.
    if (row < 0 || row >= static_cast<int>(ports.size())) return;
    const link::KeptPort& port = ports[static_cast<std::size_t>(row)];
    m_name->setText(port.name);
    m_address->setText(port.address);
    m_caFile->setText(port.tls.caFile);
    m_certificate->setText(port.tls.certificateFile);
    m_key->setText(port.tls.keyFile);
    // A pin that could not be read is shown as it was kept, so the user can correct it; readFields
    // refuses it while it stays malformed.
    m_pin->setText(port.tls.pinnedSha256.isEmpty()
                       ? port.malformedPin
                       : link::sha256FingerprintText(port.tls.pinnedSha256));
    m_replyWait->setValue(static_cast<int>(port.replyWaitMs));
    // What of the settings was not read stays in view, and what keeps this port from use.
    QStringList reasons = m_warnings;
    if (!port.problem.isEmpty()) reasons << keptPortProblemText(port.problem);
    m_reason->setText(reasons.join(QLatin1Char('\n')));
}

// Checks only the fingerprint; other faults are left to KeptPorts. An empty pin leaves
// pinnedSha256 untouched, so callers pass a fresh port. After false the port is partly filled and
// must not be kept.
bool NetworkPortsDialog::readFields(link::KeptPort& port) {
    port.name = m_name->text().trimmed();
    port.address = m_address->text().trimmed();
    port.tls.caFile = m_caFile->text().trimmed();
    port.tls.certificateFile = m_certificate->text().trimmed();
    port.tls.keyFile = m_key->text().trimmed();
    port.replyWaitMs = static_cast<std::uint32_t>(m_replyWait->value());
    const QString pin = m_pin->text().trimmed();
    if (!pin.isEmpty()) {
        QString why;
        const auto sha256 = link::parseSha256Fingerprint(pin, &why);
        if (!sha256) {
            m_reason->setText(link::translated("ui_main", "The fingerprint %1").arg(why));
            return false;
        }
        port.tls.pinnedSha256 = *sha256;
    }
    return true;
}

// On a problem only the reason changes: the fields and the chosen row stay, so the input can be
// corrected and tried again.
void NetworkPortsDialog::refuseOrShow(const QString& problem, int select) {
    if (!problem.isEmpty()) {
        m_reason->setText(problem);
        return;
    }
    m_reason->clear();
    showPorts(select);
    // Must follow showPorts, which sets the row and the warnings that showChosen reads.
    showChosen();
}

}  // namespace veltrane::ui::main
