// Each caption of each window fits the box the design gives it, with the faces the program
// maps "MS Sans Serif" and "宋体" to. A caption that another control of the design lies over
// must fit the part left uncovered ("Proportional Gain :" ends where the gain box begins).

#include <functional>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>

#include <QSettings>
#include <QTemporaryDir>
#include "link/language.h"
#include "support/main_window_rig.h"

#include "ui/compare/compare_window.h"
#include "ui/config_table/config_table_window.h"
#include "ui/current_loop/current_loop_window.h"
#include "ui/diagnostics/error_log_window.h"
#include "ui/diagnostics/offset_window.h"
#include "ui/journal/changes_window.h"
#include "ui/main/about_window.h"
#include "ui/main/connection_dialog.h"
#include "ui/main/drive_information_window.h"
#include "ui/main/main_window.h"
#include "ui/main/network_ports_dialog.h"
#include "ui/property/property_window.h"
#include "ui/toolkit/design_fonts.h"
#include "ui/toolkit/status_lamp_panel.h"

namespace veltrane::testing {
namespace {

// What the windows are made with: the shared state and link on the simulated drive, and a
// main window for the dialogs that talk to its controller.
struct WindowEnvironment : MainWindowRig {
    ui::UiContext& context = rig.context();
    QTemporaryDir dataFolder;  // the configuration table's database
    // The network ports the connection dialog lists, kept in a file of the test's own.
    QSettings keptSettings{dataFolder.filePath(QStringLiteral("Veltrane.conf")),
                           QSettings::IniFormat};
    link::KeptPorts kept{keptSettings};
};

struct WindowRow {
    const char* name;
    std::function<QWidget*(WindowEnvironment&)> make;  // null: the main window itself
    // Captions (object names) the design itself cuts: another control lies over them so far
    // that no face of the design's size could show them whole.
    std::set<QString> cutByDesign;
};

// One row per window the program can show.
const std::vector<WindowRow>& windowRows() {
    static const std::vector<WindowRow> rows = {
        {"main window", nullptr, {}},
        {"connection dialog",
         [](WindowEnvironment& env) -> QWidget* {
             auto& controller = env.window.controller();
             return new ui::main::Form2(env.context, controller, controller.commands(),
                                        [](int) { return QStringLiteral("/dev/ttyUSB0"); });
         },
         {}},
        {"connection dialog with a network port",
         [](WindowEnvironment& env) -> QWidget* {
             auto& controller = env.window.controller();
             env.kept.add({QStringLiteral("plant-7"), QStringLiteral("tcp://127.0.0.1:4001"), {}});
             return new ui::main::Form2(
                 env.context, controller, controller.commands(),
                 [](int) { return QStringLiteral("/dev/ttyUSB0"); }, nullptr, {}, {}, &env.kept);
         },
         {}},
        {"network ports",
         [](WindowEnvironment& env) -> QWidget* {
             env.kept.add({QStringLiteral("plant-7"), QStringLiteral("tcp://127.0.0.1:4001"), {}});
             return new ui::main::NetworkPortsDialog(env.kept);
         },
         {}},
        {"drive information",
         [](WindowEnvironment&) -> QWidget* { return new ui::main::FrmDriveInformation; },
         {}},
        {"about", [](WindowEnvironment&) -> QWidget* { return new ui::main::Info; }, {}},
        {"current loop",
         [](WindowEnvironment& env) -> QWidget* {
             return new ui::current_loop::CurrentLoopWindow(env.context);
         },
         {}},
        {"property",
         [](WindowEnvironment& env) -> QWidget* { return new ui::property::Form3(env.context); },
         {}},
        {"error log",
         [](WindowEnvironment& env) -> QWidget* { return new ui::diagnostics::Form4(env.context); },
         {}},
        {"offset",
         [](WindowEnvironment& env) -> QWidget* { return new ui::diagnostics::Form7(env.context); },
         {}},
        {"configuration table",
         [](WindowEnvironment& env) -> QWidget* {
             return new ui::config_table::Form5(
                 env.context, env.dataFolder.filePath(QStringLiteral("QZ318RL1.db")));
         },
         {}},
        {"changes",
         [](WindowEnvironment& env) -> QWidget* {
             return new ui::journal::ChangesWindow(env.context,
                                                   env.window.controller().journal());
         },
         {}},
        {"compare",
         [](WindowEnvironment& env) -> QWidget* {
             return new ui::compare::CompareWindow(env.context,
                                                   env.window.controller().journal(),
                                                   env.window.fileDialogs(), [] { return true; });
         },
         {}},
    };
    return rows;
}

struct Caption {
    QString text;
    QRect box;  // where the text is drawn, in the widget's coordinates
    int flags = Qt::TextShowMnemonic;
};

// The caption of a control and the part of it the text is drawn in; nothing for a control
// that shows no caption.
std::optional<Caption> captionOf(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        if (label->text().isEmpty()) return std::nullopt;
        const int margin = label->margin() + std::max(label->indent(), 0);
        // A label with a buddy draws "&F" as an underlined F, as a button does.
        Caption caption{label->text(), label->contentsRect().adjusted(margin, 0, -margin, 0),
                        (label->wordWrap() ? int(Qt::TextWordWrap) : 0) |
                            (label->buddy() != nullptr ? int(Qt::TextShowMnemonic) : 0)};
        return caption;
    }
    if (auto* tool = qobject_cast<QToolButton*>(widget)) {
        // A tool bar's button draws its text inside its bevel.
        if (tool->text().isEmpty() || tool->toolButtonStyle() == Qt::ToolButtonIconOnly) {
            return std::nullopt;
        }
        const int bevel = tool->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tool);
        return Caption{tool->text(), tool->rect().adjusted(bevel, bevel, -bevel, -bevel)};
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        if (button->text().isEmpty()) return std::nullopt;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        QStyle::SubElement element = QStyle::SE_PushButtonContents;
        if (qobject_cast<QCheckBox*>(button)) element = QStyle::SE_CheckBoxContents;
        if (qobject_cast<QRadioButton*>(button)) element = QStyle::SE_RadioButtonContents;
        return Caption{button->text(), button->style()->subElementRect(element, &option, button)};
    }
    if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        if (group->title().isEmpty()) return std::nullopt;
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxLabel;
        const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                           QStyle::SC_GroupBoxLabel, group);
        return Caption{group->title(),
                       QRect(label.topLeft(), QSize(group->width(), label.height()))};
    }
    return std::nullopt;
}

// The part of the widget's rect (in its parent) that later siblings do not cover from the
// right: controls made after it lie over it.
int uncoveredRight(QWidget* widget) {
    QWidget* parent = widget->parentWidget();
    int right = widget->geometry().right();
    if (parent == nullptr) return right;
    const QObjectList& siblings = parent->children();
    const qsizetype at = siblings.indexOf(widget);
    for (qsizetype i = at + 1; i < siblings.size(); ++i) {
        auto* other = qobject_cast<QWidget*>(siblings[i]);
        if (other == nullptr || other->isWindow() || other->isHidden()) continue;
        const QRect o = other->geometry();
        if (!o.intersects(widget->geometry())) continue;
        if (o.left() > widget->geometry().left()) right = std::min(right, o.left() - 1);
    }
    return right;
}

QString describe(QWidget* widget) {
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

// Every caption that does not fit, as a sentence.
QStringList captionsThatDoNotFit(QWidget* window, const std::set<QString>& cutByDesign) {
    QStringList problems;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        if (widget->isWindow() || !widget->isVisibleTo(window)) continue;
        const std::optional<Caption> caption = captionOf(widget);
        if (!caption) continue;
        if (cutByDesign.count(widget->objectName()) > 0) continue;
        QRect box = caption->box;
        // Cut at the first control the design lays over it.
        const int covered = widget->geometry().right() - uncoveredRight(widget);
        box.setRight(box.right() - covered);
        const QFontMetrics metrics = widget->fontMetrics();
        const QRect needed =
            metrics.boundingRect(QRect(0, 0, std::max(box.width(), 1), 10000),
                                 caption->flags | Qt::AlignLeft | Qt::AlignTop, caption->text);
        // One line needs the face's height. A caption that wraps needs as many lines as the
        // box holds, counted in line spacings, since the laid-out height of a line may round
        // a pixel above the face's height (under GDI it does).
        const int spacing = std::max(metrics.lineSpacing(), 1);
        const int linesNeeded = (needed.height() + spacing / 2) / spacing;
        const int linesShown = std::max(box.height() / spacing, 1);
        if (needed.width() > box.width() || metrics.height() > box.height() ||
            linesNeeded > linesShown) {
            problems << QStringLiteral("%1 \"%2\" needs %3x%4 px, has %5x%6 (%7 %8 pt)")
                            .arg(describe(widget), caption->text)
                            .arg(needed.width())
                            .arg(needed.height())
                            .arg(box.width())
                            .arg(box.height())
                            .arg(QFontInfo(widget->font()).family())
                            .arg(widget->font().pointSizeF());
        }
    }
    return problems;
}

#ifdef Q_OS_WIN
// Windows carries the faces the design is drawn in there; Wine has neither "Microsoft Sans
// Serif" nor "宋体" (SimSun), and there the captions cannot be measured as Windows shows them.
QStringList missingWindowsFaces() {
    QStringList missing;
    for (const ui::DesignFontFamily& design : ui::designFontFamilies()) {
        const QString face = design.substitutes.value(0, design.family);
        if (!QFontDatabase::hasFamily(face)) missing << face;
    }
    return missing;
}
#endif

TEST(DesignFonts, MapTheDesignFamiliesToInstalledFaces) {
#ifdef Q_OS_WIN
    const QStringList missing = missingWindowsFaces();
    if (!missing.isEmpty()) {
        GTEST_SKIP() << "not installed here: " << missing.join(QStringLiteral(", ")).toStdString();
    }
#endif
    for (const ui::DesignFontFamily& design : ui::designFontFamilies()) {
        const QString used = QFontInfo(ui::designFont(design.family, 8.25)).family();
#ifdef Q_OS_WIN
        // The first face Windows draws the family in, never the bitmap "MS Sans Serif".
        const QString face = design.substitutes.value(0, design.family);
        EXPECT_TRUE(used == face || used == design.family)
            << design.family.toStdString() << " is drawn in " << used.toStdString();
#else
        EXPECT_TRUE(used == design.family || design.substitutes.contains(used))
            << design.family.toStdString() << " is drawn in " << used.toStdString()
            << "; install fonts-liberation and fonts-noto-cjk (scripts/setup.sh)";
#endif
    }
    // Sizes stay as designed.
    EXPECT_DOUBLE_EQ(QFontInfo(ui::designFont(QStringLiteral("MS Sans Serif"), 8.25)).pointSizeF(),
                     8.25);
}

// The windows in a language, installed before they are made; English again after.
struct InstalledLanguage {
    explicit InstalledLanguage(const char* code)
        : files(link::installLanguage(QString::fromLatin1(code))) {}
    ~InstalledLanguage() { link::installLanguage(QStringLiteral("en")); }
    InstalledLanguage(const InstalledLanguage&) = delete;
    InstalledLanguage& operator=(const InstalledLanguage&) = delete;
    const QStringList files;  // the translations loaded
};

// Every window in each language the program speaks, with its real translation.
class CaptionFit : public ::testing::TestWithParam<const char*> {};

TEST_P(CaptionFit, EveryCaptionFitsItsBox) {
#ifdef Q_OS_WIN
    const QStringList missing = missingWindowsFaces();
    if (!missing.isEmpty()) {
        GTEST_SKIP() << "not installed here: " << missing.join(QStringLiteral(", ")).toStdString();
    }
#endif
    const InstalledLanguage language(GetParam());
    if (QLatin1String(GetParam()) != QLatin1String("en")) {
        ASSERT_FALSE(language.files.isEmpty()) << "no translation of " << GetParam() << " embedded";
    }
    for (const WindowRow& row : windowRows()) {
        SCOPED_TRACE(row.name);
        WindowEnvironment env;
        std::unique_ptr<QWidget> made(row.make ? row.make(env) : nullptr);
        QWidget* window = made ? made.get() : &env.window;
        // Rendering polishes every control, so fonts and style metrics are the ones on screen.
        const QPixmap picture = window->grab();
        ASSERT_FALSE(picture.isNull());
        const QStringList problems = captionsThatDoNotFit(window, row.cutByDesign);
        EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, CaptionFit, ::testing::Values("en", "zh_CN"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace veltrane::testing
