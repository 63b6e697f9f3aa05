#include "ui/toolkit/status_lamp_panel.h"
#include "ui/toolkit/window_texts.h"

#include <QLabel>

// Qt's resource registration lives at global scope; the pictures are in a static library,
// which the linker would otherwise leave out.
static void initToolkitResources() {
    Q_INIT_RESOURCE(toolkit);
}

namespace veltrane::ui {

namespace {

constexpr int kLampSize = 16;

QString resourcePath(const QString& name) {
    QString file = name;
    // Resource paths are case-sensitive and take one fixed prefix, so "\Lamp01.bmp" has to become
    // ":/veltrane/lamp01.bmp".
    while (file.startsWith(QLatin1Char('\\')) || file.startsWith(QLatin1Char('/'))) {
        file.remove(0, 1);
    }
    return QStringLiteral(":/veltrane/") + file.toLower();
}

}  // namespace

QColor lampBlankColour(const QString& name) {
    if (name == kLampIdle) return QColor(0, 176, 64);
    if (name == kLampBusy) return QColor(224, 32, 32);
    return QColor(160, 160, 160);
}

QPixmap lampPicture(const QString& name) {
    // The static's initialiser registers the resources once, on the first call and before the load
    // below needs them.
    static const bool registered = (initToolkitResources(), true);
    (void)registered;
    QPixmap picture;
    if (!name.isEmpty() && picture.load(resourcePath(name)) && !picture.isNull()) return picture;
    QPixmap blank(kLampSize, kLampSize);
    blank.fill(lampBlankColour(name));
    return blank;
}

StatusLampPanel::StatusLampPanel() : m_label(new QLabel) {
    m_label->setObjectName(QStringLiteral("StatusLamp"));
    m_label->setFixedSize(kLampSize + 4, kLampSize + 4);
    m_label->setAlignment(Qt::AlignCenter);
}

StatusLampPanel::~StatusLampPanel() {
    // Still ours when no window took it.
    if (m_label && !m_label->parent()) delete m_label.data();
}

void StatusLampPanel::show(const QString& picture) {
    // The name is kept even when the label is gone, so current() still follows the link.
    m_current = picture;
    if (m_label) m_label->setPixmap(lampPicture(picture));
}

QLabel* StatusLampPanel::label() const {
    return m_label.data();
}

}  // namespace veltrane::ui
