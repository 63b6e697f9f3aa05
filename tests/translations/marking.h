#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

class QWidget;

// The marking check: under the pseudo-language every translation is its English source
// between "⟦" and "⟧", so a text shown without the marks did not go through translation.
namespace veltrane::testing {

// What may show unmarked: not texts but values, port names and the drive's units
// ({.texts = {"COM1", "mA"}, .patterns = {QRegularExpression("QZ318-RL")}}). Digits,
// punctuation and blanks always may.
struct MarkingAllowance {
    QStringList texts;
    QList<QRegularExpression> patterns;
};

// Port names, devices and line settings as the status bar and the dialogs show them:
// "COM1 — /dev/ttyS0, 38400 8N2", "tcp://10.0.0.5:4001".
MarkingAllowance portValues();

// Installs the pseudo-language for the program's texts (and nothing for Qt's own).
void installPseudoLanguage();
// Back to English.
void installSourceLanguage();

// What of text is not marked, after the marked parts and the allowed ones are taken out;
// empty when the text is marked throughout.
QString unmarkedPart(const QString& text, const MarkingAllowance& allowed = {});
// Every visible text under root (root included) that is not marked, each as
// "QLabel Form2/Label1 text: \"Baud\"": window titles, labels, buttons, menus and their
// entries, tooltips, status tips, the status bar's message, group boxes, tabs, combo-box
// items, spin-box prefixes and suffixes, placeholders, item views' headers and cells.
// Qt's own widgets (object names "qt_...") and standard dialog buttons are Qt's to translate.
QStringList unmarkedTexts(const QWidget& root, const MarkingAllowance& allowed = {});

}  // namespace veltrane::testing
