// veltrane-guide-pictures: draws the user guide's pictures. Each picture is the program's own
// main window (or the offset window, which stands apart) against the in-process simulated
// drive on a virtual clock, in a known state, at the main window's own size, with the design's
// fonts. With --guide it also checks the guide: every picture a page names is drawn, and every
// window the program can show is in at least one picture.
//
//   veltrane-guide-pictures --out DIR [--guide DIR]

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTime>

#include "app/tool_windows.h"
#include "link/drive_link.h"
#include "link/kept_ports.h"
#include "link/language.h"
#include "link/port_names.h"
#include "link/virtual_clock.h"
#include "parameters/app_state.h"
#include "parameters/drive_records.h"
#include "parameters/parameter_file_format.h"
#include "parameters/register_map.h"
#include "sim/sim_port.h"
#include "ui/compare/compare_window.h"
#include "ui/config_table/config_table_window.h"
#include "ui/current_loop/current_loop_window.h"
#include "ui/current_loop/plot_picture.h"
#include "ui/diagnostics/offset_window.h"
#include "ui/main/connection_dialog.h"
#include "ui/main/main_window.h"
#include "ui/main/product_icon.h"
#include "ui/toolkit/design_fonts.h"
#include "ui/toolkit/link_messages.h"
#include "ui/toolkit/status_lamp_panel.h"
#include "ui/recorder/recorder_window.h"
#include "ui/toolkit/ui_context.h"

namespace {

using veltrane::ui::main::MDIForm1;
using veltrane::ui::main::MenuEntry;
using veltrane::ui::main::WindowKind;

// The name a window has in the checker's messages. A new kind of window fails the build here
// until it is named, and then the check until a picture shows it.
QString kindName(WindowKind kind) {
    switch (kind) {
        case WindowKind::Connection:
            return QStringLiteral("connection dialog");
        case WindowKind::DriveInformation:
            return QStringLiteral("drive information");
        case WindowKind::About:
            return QStringLiteral("about");
        case WindowKind::ErrorLog:
            return QStringLiteral("error log");
        case WindowKind::CurrentLoop:
            return QStringLiteral("current-loop tuning");
        case WindowKind::Property:
            return QStringLiteral("property");
        case WindowKind::Offset:
            return QStringLiteral("offset");
        case WindowKind::ConfigDrive:
            return QStringLiteral("configuration table");
        case WindowKind::Changes:
            return QStringLiteral("changes");
        case WindowKind::Recorder:
            return QStringLiteral("recorder");
        case WindowKind::Compare:
            return QStringLiteral("compare");
    }
    return QStringLiteral("window %1").arg(static_cast<int>(kind));
}

// Messages go to standard error: a picture's scene never expects one.
class PrintedMessages final : public veltrane::ui::MessageService {
public:
    veltrane::ui::MessageAnswer show(const veltrane::ui::Message& message) override {
        std::fprintf(stderr, "veltrane-guide-pictures: message \"%s\" titled \"%s\"\n",
                     qPrintable(message.text), qPrintable(message.title));
        return message.buttons != veltrane::ui::MessageButtons::Ok
                   ? veltrane::ui::MessageAnswer::Yes
                   : veltrane::ui::MessageAnswer::Ok;
    }
};

// The program as the user starts it, against a drive at its factory settings on port 1.
struct Scene {
    Scene() {
        veltrane::app::registerToolWindows(window, context);
        window.setPortDescriber([](int n) {
            return n == 1 ? QStringLiteral("/dev/ttyUSB0 (USB-RS485 adapter)") : QString();
        });
        // One network port kept: the connection dialog lists it after the twelve and shows
        // "Net…".
        keptPorts.add({QStringLiteral("plant-7"), QStringLiteral("rfc2217://192.168.1.20:4001"), {}});
        window.setKeptPorts(&keptPorts);
        drive.model().setReg(0, 1000);
        drive.model().setReg(1, 200);
        // The journal's times of day: a fixed morning, a second per line.
        window.controller().journal().setClock(
            [this] { return QTime(9, 30, 0).addSecs(m_lines++); });
        window.show();
    }
    // The connection dialog's "Open" on port 1 at 38400 baud: the port opens and the set is read.
    void connect() {
        window.controller().choose(MenuEntry::ConnectToDerive);
        if (auto* dialog = window.connectionDialog()) dialog->openPort()->click();
    }
    template <typename Window>
    Window* content(WindowKind kind) {
        QWidget* loaded = window.loadedWindow(kind);
        if (auto* frame = qobject_cast<QMdiSubWindow*>(loaded)) loaded = frame->widget();
        return qobject_cast<Window*>(loaded);
    }

    veltrane::parameters::AppState state;
    veltrane::link::VirtualClock clock{1000};
    veltrane::sim::SimPort drive{clock};
    PrintedMessages messages;
    veltrane::ui::StatusLampPanel lamp;
    veltrane::ui::LinkMessages linkMessages{messages, lamp};
    veltrane::link::DriveLink link{state.link, drive, clock, linkMessages};
    veltrane::ui::ToolWindows windows;
    veltrane::ui::UiContext context{state, link, messages, lamp, windows};
    QTemporaryDir settingsFolder;
    QSettings settings{settingsFolder.filePath(QStringLiteral("Veltrane.conf")),
                       QSettings::IniFormat};
    veltrane::link::KeptPorts keptPorts{settings};
    MDIForm1 window{context, lamp};
    int m_lines = 0;
};

// Only the first box varies between tests. The other two stay at 200 and 2, so curves laid over
// each other differ by that one gain.
void runStepTest(veltrane::ui::current_loop::CurrentLoopWindow& loop, const char* gain) {
    loop.textBox(0)->setText(QString::fromLatin1(gain));
    loop.textBox(1)->setText(QStringLiteral("200"));
    loop.textBox(2)->setText(QStringLiteral("2"));
    loop.testButton()->click();
}

// One entry of the picture list: the file name is both the name written under --out and the key by
// which main() compares the picture with the guide's pages.
struct Picture {
    const char* file;
    // Brings the scene to the state the picture shows; returns the window to draw, or null for
    // the main window.
    std::function<QWidget*(Scene&)> stage;
};

// The current-loop window after three step tests with rising gains: the newest curve over
// two earlier ones and the legend that names them.
veltrane::ui::current_loop::CurrentLoopWindow* currentLoopAfterThreeTests(Scene& scene) {
    scene.connect();
    scene.window.controller().choose(MenuEntry::I_test);
    auto* loop =
        scene.content<veltrane::ui::current_loop::CurrentLoopWindow>(WindowKind::CurrentLoop);
    // The callers pass this null on, and main() then draws the main window as it stands. The
    // missing tool window comes to light in the guide check, not here.
    if (loop == nullptr) return nullptr;
    // On the scale of simulateStep() these gains are 0.8, 2.0 and 4.4 V per ampere, so the three
    // curves lie well apart.
    for (const char* gain : {"400", "1000", "2200"}) runStepTest(*loop, gain);
    return loop;
}

const std::vector<Picture>& pictures() {
    static const std::vector<Picture> all = {
        {"main-window.png",
         [](Scene& scene) -> QWidget* {
             scene.connect();
             return nullptr;
         }},
        {"connection-dialog.png",
         [](Scene& scene) -> QWidget* {
             scene.window.controller().choose(MenuEntry::ConnectToDerive);
             return nullptr;
         }},
        {"current-loop.png",
         [](Scene& scene) -> QWidget* {
             auto* loop = currentLoopAfterThreeTests(scene);
             if (loop == nullptr) return nullptr;
             loop->drawTick();
             loop->drawTick();
             return nullptr;
         }},
        {"current-loop-zoom.png",
         [](Scene& scene) -> QWidget* {
             auto* loop = currentLoopAfterThreeTests(scene);
             if (loop == nullptr) return nullptr;
             // A box dragged with the left button around the rise.
             QWidget* plot = loop->plotPicture();
             const auto mouse = [plot](QEvent::Type type, QPoint at, Qt::MouseButton button,
                                       Qt::MouseButtons held) {
                 QMouseEvent event(type, QPointF(at), plot->mapToGlobal(QPointF(at)), button, held,
                                   Qt::NoModifier);
                 QApplication::sendEvent(plot, &event);
             };
             mouse(QEvent::MouseButtonPress, {2, 40}, Qt::LeftButton, Qt::LeftButton);
             mouse(QEvent::MouseMove, {110, 110}, Qt::NoButton, Qt::LeftButton);
             mouse(QEvent::MouseButtonRelease, {110, 110}, Qt::LeftButton, Qt::NoButton);
             loop->drawTick();
             loop->drawTick();
             return nullptr;
         }},
        {"property.png",
         [](Scene& scene) -> QWidget* {
             scene.connect();
             scene.window.controller().choose(MenuEntry::P_test);
             return nullptr;
         }},
        {"property-pulse-generator.png",
         [](Scene& scene) -> QWidget* {
             // The whole window, its lower part with the pulse generator too, as scrolling
             // the work area shows it.
             scene.connect();
             scene.window.controller().choose(MenuEntry::P_test);
             return scene.window.loadedWindow(WindowKind::Property);
         }},
        {"error-log.png",
         [](Scene& scene) -> QWidget* {
             for (std::size_t k = 0; k < 10; ++k) scene.drive.model().setErrorRecord(k, 0);
             scene.drive.model().setErrorRecord(0, 0x0009);  // over current, phase error
             scene.drive.model().setErrorRecord(3, 0x0002);  // over voltage
             scene.connect();
             scene.window.controller().choose(MenuEntry::ErrorLog);
             return nullptr;
         }},
        {"offset.png",
         [](Scene& scene) -> QWidget* {
             scene.connect();
             scene.drive.model().setReadingsFrozen(true);
             // The readings in the table's order; one without a value here reads 0.
             const std::uint16_t readings[] = {512, 130, 1023, 700, 680, 2048, 2051, 0};
             const auto& table = veltrane::parameters::kReadings;
             for (std::size_t i = 0; i < std::size(readings) && i < table.size(); ++i)
                 scene.drive.model().setReg(table[i].reg, readings[i]);
             scene.window.controller().choose(MenuEntry::ZeroPointDebug);
             auto* offset = scene.content<veltrane::ui::diagnostics::Form7>(WindowKind::Offset);
             if (offset == nullptr) return nullptr;
             offset->cmdBegin()->click();
             offset->controller().PollOffsets();
             offset->cmdBegin()->click();  // stopped again: the readings stay
             return offset;
         }},
        {"config-table.png",
         [](Scene& scene) -> QWidget* {
             scene.connect();
             scene.window.controller().choose(MenuEntry::ConfigDrive);
             auto* table =
                 scene.content<veltrane::ui::config_table::Form5>(WindowKind::ConfigDrive);
             if (table != nullptr)
                 table->button(veltrane::ui::config_table::ConfigButton::readdata)->click();
             return nullptr;
         }},
        {"drive-information.png",
         [](Scene& scene) -> QWidget* {
             // Connected, so that the link's figures below the fixed texts are the connect's.
             scene.connect();
             scene.window.controller().choose(MenuEntry::DriveInformation);
             return nullptr;
         }},
        {"about.png",
         [](Scene& scene) -> QWidget* {
             scene.window.controller().choose(MenuEntry::contactUs);
             return nullptr;
         }},
        {"changes.png",
         [](Scene& scene) -> QWidget* {
             scene.connect();
             scene.window.controller().choose(MenuEntry::I_test);
             if (auto* loop = scene.content<veltrane::ui::current_loop::CurrentLoopWindow>(
                     WindowKind::CurrentLoop)) {
                 for (const char* gain : {"800", "1200"}) runStepTest(*loop, gain);
             }
             // Revert runs only while no tool window is open.
             if (QWidget* frame = scene.window.loadedWindow(WindowKind::CurrentLoop))
                 frame->close();
             scene.window.changesAction()->trigger();
             return nullptr;
         }},
        {"compare.png",
         [](Scene& scene) -> QWidget* {
             scene.connect();
             // The microstep and the current as the property window writes them.
             scene.link.write(veltrane::parameters::reg::kMicroStep, 16);
             scene.link.write(veltrane::parameters::reg::kUserCurrent, 2560);
             scene.state.DriveParameters[veltrane::parameters::entry::kMicroStep] = 16.0F;
             scene.state.DriveParameters[veltrane::parameters::entry::kUserCurrent] = 2.5F;
             scene.window.compareAction()->trigger();
             return nullptr;
         }},
        {"recorder.png",
         [](Scene& scene) -> QWidget* {
             scene.connect();
             scene.window.setFastLink(true);
             for (std::size_t k = 0; k < 10; ++k) scene.drive.model().setErrorRecord(k, 0);
             // Over voltage 6 s into the recording, as in a fast deceleration.
             scene.clock.at(scene.clock.nowUs() + 6'000'000,
                            [&scene] { scene.drive.model().raiseFault(0x0002); });
             scene.window.recorderAction()->trigger();
             auto* recorder =
                 scene.content<veltrane::ui::recorder::RecorderWindow>(WindowKind::Recorder);
             if (recorder == nullptr) return nullptr;
             // The sample timer's ticks for 10 s of the drive's time.
             const std::uint64_t end = scene.clock.nowUs() + 10'000'000;
             while (scene.clock.nowUs() < end) recorder->controller().SampleTick();
             recorder->controller().togglePause();
             recorder->controller().setCursor(0, 2.0);
             recorder->controller().setCursor(1, 7.5);
             recorder->refresh();
             return recorder;
         }},
    };
    return all;
}

// The pictures the guide's pages name ("pictures/NAME.png").
std::set<QString> namedPictures(const QString& guideDir) {
    // A set, so a picture named on several pages is checked and reported once.
    std::set<QString> names;
    // Only the file name is captured: "pictures/about.png" gives "about.png", the same form as the
    // names in the picture list. A slash is not among the allowed characters, so a picture in a
    // deeper folder does not match.
    static const QRegularExpression reference(QStringLiteral("pictures/([A-Za-z0-9_.-]+\\.png)"));
    const QDir dir(guideDir);
    // Takes the pages directly in the folder, not those in folders below it. A page that cannot be
    // opened adds no names.
    for (const QString& page : dir.entryList({QStringLiteral("*.md")}, QDir::Files)) {
        QFile file(dir.filePath(page));
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpressionMatch& match : reference.globalMatch(text))
            names.insert(match.captured(1));
    }
    return names;
}

QString pageText(const QDir& guide, const QString& page) {
    QFile file(guide.filePath(page));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The claims of the guide that the program decides: each text the program shows or writes
// stands on its page as the program has it, in the guide's language (a Chinese page quotes a
// caption in corner brackets). Returns the number of claims that do not hold.
int checkGuideClaims(const QDir& guide, bool chinese) {
    Scene scene;
    scene.window.controller().choose(MenuEntry::ConnectToDerive);
    const QString dialogCaption = scene.window.connectionDialog()
                                      ? scene.window.connectionDialog()->windowTitle()
                                      : QString();
    // A file line as "Save as" writes it, without its line end: the page says "CR LF".
    QString line = veltrane::parameters::FormatParameterLine(
        veltrane::parameters::ParameterNameAsHeld(0), 1000.0F);
    const bool crlf = line.endsWith(QStringLiteral("\r\n"));
    line.chop(2);
    const struct {
        const char* page;
        QString text;
        const char* what;
    } claims[] = {
        {"connect.md",
         chinese ? QStringLiteral("「%1」").arg(dialogCaption)
                 : QLatin1Char('"') + dialogCaption + QLatin1Char('"'),
         "the connection dialog's caption"},
        {"connect.md",
         chinese ? QStringLiteral("对话框列出 \"COM1\" .. \"COM12\"")
                 : QStringLiteral("\"COM1\" .. \"COM12\", then one entry for each port"),
         "the ports the dialog lists"},
        {"connect.md",
         (chinese ? QStringLiteral("编号 1..%1") : QStringLiteral("A number 1..%1"))
             .arg(veltrane::link::kHighestPortNumber),
         "the port numbers"},
        {"parameter-set.md", QLatin1Char('`') + line + QLatin1Char('`'), "the file's line"},
        {"parameter-set.md", crlf ? QStringLiteral("CR LF") : QStringLiteral("LF"),
         "the file's line end"},
    };
    int failures = 0;
    for (const auto& claim : claims) {
        if (!pageText(guide, QString::fromLatin1(claim.page)).contains(claim.text)) {
            std::fprintf(stderr, "veltrane-guide-pictures: %s does not say %s: %s\n", claim.page,
                         claim.what, qPrintable(claim.text));
            ++failures;
        }
    }
    return failures;
}

}  // namespace

int main(int argc, char** argv) {
    // Always offscreen: the pictures do not depend on the desktop they are drawn on.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Veltrane"));
    QApplication::setWindowIcon(veltrane::ui::main::productIcon());
    veltrane::ui::installDesignFonts();
    // The configuration table keeps its grid in the application-data folder: a scratch one.
    QStandardPaths::setTestModeEnabled(true);

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Draws the user guide's pictures."));
    options.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"),
                                       QStringLiteral("Write the pictures into <dir>."),
                                       QStringLiteral("dir"));
    const QCommandLineOption guideOption(
        QStringLiteral("guide"),
        QStringLiteral("Check the guide's pages in <dir> against the pictures and the windows."),
        QStringLiteral("dir"));
    // The Chinese guide's pictures: --language zh_CN --out docs/guide/zh_CN/pictures.
    const QCommandLineOption languageOption(
        QStringLiteral("language"),
        QStringLiteral("Draw the windows in <language> (en, the default, or zh_CN)."),
        QStringLiteral("language"), QStringLiteral("en"));
    options.addOption(outOption);
    options.addOption(guideOption);
    options.addOption(languageOption);
    options.process(application);
    const QString language = veltrane::link::knownLanguage(options.value(languageOption));
    if (language.isEmpty()) {
        std::fprintf(stderr, "veltrane-guide-pictures: no such language: %s\n",
                     qPrintable(options.value(languageOption)));
        return 2;
    }
    veltrane::link::installLanguage(language);
    if (!options.isSet(outOption)) {
        std::fprintf(stderr, "veltrane-guide-pictures: --out DIR is required\n");
        return 2;
    }
    const QDir out(options.value(outOption));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "veltrane-guide-pictures: cannot make %s\n", qPrintable(out.path()));
        return 2;
    }

    QElapsedTimer elapsed;
    elapsed.start();
    int failures = 0;
    std::set<QString> drawn;
    std::map<QString, std::set<WindowKind>> shown;  // by picture
    std::vector<WindowKind> every;
    for (const Picture& picture : pictures()) {
        Scene scene;
        every = scene.window.registeredKinds();
        QWidget* target = picture.stage(scene);
        if (target == nullptr) target = &scene.window;
        QCoreApplication::sendPostedEvents();
        for (WindowKind kind : every) {
            QWidget* loaded = scene.window.loadedWindow(kind);
            if (loaded != nullptr && loaded->isVisible() &&
                (target == &scene.window || loaded == target))
                shown[QString::fromLatin1(picture.file)].insert(kind);
        }
        const QImage image = target->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QString path = out.filePath(QString::fromLatin1(picture.file));
        // Quality 0: the PNG writer's strongest compression.
        if (!image.save(path, "PNG", 0)) {
            std::fprintf(stderr, "veltrane-guide-pictures: cannot write %s\n", qPrintable(path));
            ++failures;
            continue;
        }
        drawn.insert(QString::fromLatin1(picture.file));
        std::printf("%s %dx%d\n", qPrintable(path), image.width(), image.height());
    }
    std::printf("%zu pictures in %lld ms\n", drawn.size(),
                static_cast<long long>(elapsed.elapsed()));

    if (options.isSet(guideOption)) {
        const std::set<QString> named = namedPictures(options.value(guideOption));
        if (named.empty()) {
            std::fprintf(stderr, "veltrane-guide-pictures: the guide in %s names no picture\n",
                         qPrintable(options.value(guideOption)));
            ++failures;
        }
        const QDir guide(options.value(guideOption));
        for (const QString& name : named) {
            if (!QFile::exists(guide.filePath(QStringLiteral("pictures/") + name))) {
                std::fprintf(stderr,
                             "veltrane-guide-pictures: the guide names pictures/%s, which is "
                             "missing from %s (scripts/render-guide-pictures.sh draws it)\n",
                             qPrintable(name), qPrintable(guide.path()));
                ++failures;
            }
            if (drawn.count(name) == 0) {
                std::fprintf(stderr,
                             "veltrane-guide-pictures: the guide names pictures/%s, which is "
                             "not drawn\n",
                             qPrintable(name));
                ++failures;
            }
        }
        for (const QString& name : drawn) {
            if (named.count(name) == 0) {
                std::fprintf(stderr,
                             "veltrane-guide-pictures: pictures/%s is drawn but no page of the "
                             "guide shows it\n",
                             qPrintable(name));
                ++failures;
            }
        }
        failures += checkGuideClaims(guide, language == QStringLiteral("zh_CN"));
        // A window counts as shown when a picture the guide names shows it.
        std::set<WindowKind> inGuide;
        for (const QString& name : named) {
            const auto found = shown.find(name);
            if (found != shown.end()) inGuide.insert(found->second.begin(), found->second.end());
        }
        for (WindowKind kind : every) {
            if (inGuide.count(kind) == 0) {
                std::fprintf(stderr,
                             "veltrane-guide-pictures: the %s window is in no picture of the "
                             "guide\n",
                             qPrintable(kindName(kind)));
                ++failures;
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
