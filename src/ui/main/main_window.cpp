#include "ui/main/main_window.h"
#include "ui/toolkit/window_texts.h"

#include <vector>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QToolTip>

#include "link/language.h"
#include "link/port_names.h"
#include "link/translation.h"
#include "ui/main/about_window.h"
#include "ui/main/connection_dialog.h"
#include "ui/main/drive_information_window.h"
#include "ui/main/info_windows.h"
#include "ui/main/keyboard_reach.h"
#include "ui/main/product_icon.h"
#include "ui/main/user_guide.h"
#include "ui/toolkit/access_keys.h"
#include "ui/toolkit/close_guard.h"
#include "ui/toolkit/twips.h"
#include "ui/toolkit/window_keys.h"

namespace veltrane::ui::main {

QRect mainWindowGeometry(const QRect& screen) {
    QRect place(QPoint(0, 0), twipsSizeToPixels(12900, 8805));
    place.moveCenter(screen.center());
    return place;
}

MDIForm1::MDIForm1(UiContext context, StatusLampPanel& lamp, QWidget* parent)
    : QMainWindow(parent),
      m_context(context),
      m_area(new QMdiArea(this)),
      m_busy(this),
      m_dialogs(this),
      m_describePort(link::resolvePortDevice),
      m_listPorts(link::numberedPorts),
      m_controller(context, *this) {
    setObjectName(QStringLiteral("MDIForm1"));
    setWindowTitle(link::translated("ui_main", "Veltrane for QZ318-RL"));
    setWindowIcon(productIcon());
    // The area keeps the system's application-workspace colour.
    m_area->setObjectName(QStringLiteral("MDIClient"));
    // A tool window taller than the work area (the property window) is reached by scrolling.
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_area);
    KeepFocusInView(*m_area);
    buildMenus();
    ReachMenuBarFromKeyboard(*this);
    // The "Config Drive" entry stays hidden and disabled; Ctrl+Shift+T opens its window.
    auto* configDrive = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T), this);
    connect(configDrive, &QShortcut::activated, this,
            [this] { m_controller.choose(MenuEntry::ConfigDrive); });
    buildStatusBar(lamp);
    addChangesEntry();
    addCompareEntry();
    addRecorderEntry();
    addUserGuideEntry();
    addLanguageEntry();
    registerOwnWindows();
    m_controller.setPortDescriber(m_describePort);

    const QScreen* screen = QGuiApplication::primaryScreen();
    setGeometry(mainWindowGeometry(screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768)));

    m_controller.load();
}

MDIForm1::~MDIForm1() {
    // Windows still loaded go while the controller they refer to is still here.
    std::vector<QPointer<QWidget>> windows;
    for (auto& [kind, window] : m_loaded) windows.push_back(window);
    // Closed frames whose deletion is still pending count too: they hold windows that refer
    // to the controller.
    for (QMdiSubWindow* frame : m_area->findChildren<QMdiSubWindow*>()) windows.emplace_back(frame);
    m_loaded.clear();
    for (const QPointer<QWidget>& window : windows) delete window.data();
}

namespace {

QAction* addedEntry(QMenu& menu, const AddedEntry& entry) {
    QAction* action = menu.addAction(withAccessKey(link::translated("ui_main", entry.caption.data()), entry.accessKey));
    action->setObjectName(QString::fromLatin1(entry.name.data(), qsizetype(entry.name.size())));
    return action;
}

}  // namespace

void MDIForm1::buildMenus() {
    for (const MenuDesign& design : menuDesign()) {
        QMenu* menu = menuBar()->addMenu(withAccessKey(link::translated("ui_main", design.caption.data()), design.accessKey));
        menu->setObjectName(QString::fromLatin1(design.name.data(), qsizetype(design.name.size())));
        for (const MenuItemDesign& item : design.entries) {
            QAction* action = menu->addAction(withAccessKey(link::translated("ui_main", item.caption.data()), item.accessKey));
            action->setObjectName(
                QString::fromLatin1(item.name.data(), qsizetype(item.name.size())));
            action->setVisible(item.visible);
            action->setEnabled(item.enabled);
            const MenuEntry entry = item.entry;
            connect(action, &QAction::triggered, this,
                    [this, entry] { m_controller.choose(entry); });
            m_actions[entry] = action;
        }
        if (design.name == "MyDrive") {
            // Not in the window design: the fast link for the windows, off unless chosen.
            menu->addSeparator();
            m_fastLink = addedEntry(*menu, kFastLinkEntry);
            m_fastLink->setCheckable(true);
            m_fastLink->setToolTip(
                link::translated("ui_main", "Take each reply as soon as it is complete; the requests stay "
                                 "the same"));
            connect(m_fastLink, &QAction::triggered, this, [this](bool checked) {
                m_controller.setFastLink(checked);
                if (m_fastLinkChosen) m_fastLinkChosen(checked);
            });
        }
    }
}

void MDIForm1::setFastLink(bool on) {
    if (m_fastLink) m_fastLink->setChecked(on);
    m_controller.setFastLink(on);
}

void MDIForm1::addChangesEntry() {
    // The journal of changes, at the end of the View menu; the drive's writes are named by
    // the command that runs them, or else by the window the user works in.
    QMenu* view = menuBar()->findChild<QMenu*>(QStringLiteral("View"));
    if (view == nullptr) return;
    m_changes = addedEntry(*view, kChangesEntry);
    m_changes->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));
    connect(m_changes, &QAction::triggered, this, [this] { showWindow(WindowKind::Changes); });
    m_controller.journal().setSourceNamer([this] { return writerName(); });
}

void MDIForm1::addCompareEntry() {
    // After "Changes": two parameter sets side by side; shown only where its window is
    // registered.
    QMenu* view = menuBar()->findChild<QMenu*>(QStringLiteral("View"));
    if (view == nullptr) return;
    m_compare = addedEntry(*view, kCompareEntry);
    m_compare->setVisible(false);
    connect(m_compare, &QAction::triggered, this, [this] { showWindow(WindowKind::Compare); });
}

void MDIForm1::addRecorderEntry() {
    // The recorder, after "Changes": a window of its own beside the tool windows.
    QMenu* view = menuBar()->findChild<QMenu*>(QStringLiteral("View"));
    if (view == nullptr) return;
    m_recorder = addedEntry(*view, kRecorderEntry);
    m_recorder->setEnabled(false);  // until the port is open
    connect(m_recorder, &QAction::triggered, this, [this] { showWindow(WindowKind::Recorder); });
}

void MDIForm1::addLanguageEntry() {
    // At the end of the View menu: each language under its own name, the run's checked.
    QMenu* view = menuBar()->findChild<QMenu*>(QStringLiteral("View"));
    if (view == nullptr) return;
    view->addSeparator();
    m_language = view->addMenu(withAccessKey(
        link::translated("ui_main", kLanguageEntry.caption.data()), kLanguageEntry.accessKey));
    m_language->setObjectName(QString::fromLatin1(kLanguageEntry.name.data(),
                                                  qsizetype(kLanguageEntry.name.size())));
    m_language->menuAction()->setObjectName(m_language->objectName());
    auto* group = new QActionGroup(m_language);
    for (const link::Language& language : link::languages()) {
        const QString code =
            QString::fromLatin1(language.code.data(), qsizetype(language.code.size()));
        QAction* action = m_language->addAction(
            QString::fromUtf8(language.name.data(), qsizetype(language.name.size())));
        action->setObjectName(QStringLiteral("Language_") + code);
        action->setCheckable(true);
        group->addAction(action);
        connect(action, &QAction::triggered, this,
                [this, code] { m_controller.chooseLanguage(code); });
    }
}

void MDIForm1::setLanguage(const QString& current,
                           std::function<void(const QString&)> remember) {
    m_controller.setLanguage(current, std::move(remember));
    if (m_language == nullptr) return;
    for (QAction* action : m_language->actions())
        action->setChecked(action->objectName() == QStringLiteral("Language_") + current);
}

void MDIForm1::addUserGuideEntry() {
    // Help, "User Guide" (F1), before "About": the guide in the system's browser.
    QMenu* help = menuBar()->findChild<QMenu*>(QStringLiteral("MyHelp"));
    if (help == nullptr) return;
    m_userGuide = new QAction(
        withAccessKey(link::translated("ui_main", kUserGuideEntry.caption.data()),
                      kUserGuideEntry.accessKey),
        help);
    m_userGuide->setObjectName(QString::fromLatin1(kUserGuideEntry.name.data(),
                                                   qsizetype(kUserGuideEntry.name.size())));
    m_userGuide->setShortcut(QKeySequence(Qt::Key_F1));
    help->insertAction(help->actions().value(0), m_userGuide);
    connect(m_userGuide, &QAction::triggered, this, [this] { openUserGuide(); });
}

QString MDIForm1::userGuideFile() const {
    return userGuidePath({QCoreApplication::applicationDirPath(), QStringLiteral(VELTRANE_BUILD_GUIDE),
                          QStringLiteral(VELTRANE_SOURCE_GUIDE), m_controller.language()},
                         [](const QString& file) { return QFileInfo::exists(file); });
}

void MDIForm1::openUserGuide() {
    const QString path = userGuideFile();
    if (path.isEmpty() || !m_openUrl(QUrl::fromLocalFile(path))) {
        m_context.messages.show(ui::Message(
            path.isEmpty() ? userGuideMissingText()
                           : link::translated("ui_main", "The user guide could not be opened: %1").arg(path),
            link::translated("ui_main", "User Guide"), ui::MessageButtons::Ok, ui::MessageIcon::Warning));
    }
}

QString MDIForm1::writerName() const {
    if (!m_controller.runningCommand().isEmpty()) return m_controller.runningCommand();
    if (const QMdiSubWindow* active = m_area->activeSubWindow()) {
        // The caption without what a window adds while it works ("Current Loop Tuning -
        // Test 3/25: ...").
        if (const QWidget* window = active->widget())
            return window->windowTitle().section(QStringLiteral(" - "), 0, 0);
    }
    return link::translated("ui_main", "Drive");
}

void MDIForm1::buildStatusBar(StatusLampPanel& lamp) {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    // The first panel names the connection and what a running drive command is doing; it
    // takes the room the lamp leaves, so the lamp stays put while the text changes.
    m_panel1 = new QLabel(bar);
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    m_panel1->setMinimumWidth(twipsToPixels(1440));
    m_panel1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(m_panel1, 1);
    // Its tooltip adds the link's figures when it is shown (eventFilter).
    m_panel1->installEventFilter(this);
    // Beside the text that says the port is back, until it is used or withdrawn.
    m_reconnect = new QPushButton(bar);
    m_reconnect->setObjectName(QStringLiteral("reconnect"));
    m_reconnect->setToolTip(link::translated(
        "ui_main", "Open the port again as Connect To Drive > Open does and read the set"));
    m_reconnect->hide();
    connect(m_reconnect, &QPushButton::clicked, this, [this] { m_controller.reconnect(); });
    bar->addWidget(m_reconnect);
    if (QLabel* picture = lamp.label()) bar->addWidget(picture);
    lamp.show(kLampIdle);
    // What a power-off would lose, beside the lamp; it costs the drive nothing.
    m_notInEeprom = new QPushButton(bar);
    m_notInEeprom->setObjectName(QStringLiteral("NotInEeprom"));
    m_notInEeprom->setFlat(true);
    m_notInEeprom->setFocusPolicy(Qt::NoFocus);
    m_notInEeprom->setCursor(Qt::PointingHandCursor);
    m_notInEeprom->setToolTip(
        link::translated("ui_main",
                         "Values the drive holds in RAM only: lost at power-off unless "
                         "committed (Save To Drive). Click to see them in View > Changes."));
    QPalette palette = m_notInEeprom->palette();
    palette.setColor(QPalette::ButtonText, QColor(0x99, 0x00, 0x00));
    m_notInEeprom->setPalette(palette);
    m_notInEeprom->hide();
    bar->addWidget(m_notInEeprom);
    connect(m_notInEeprom, &QPushButton::clicked, this,
            [this] { showWindow(WindowKind::Changes); });
}

void MDIForm1::registerOwnWindows() {
    registerWindow(
        WindowKind::Connection,
        [this](QWidget* parent) -> QWidget* {
            return new Form2(m_context, m_controller, m_controller.commands(), m_describePort,
                             parent, m_listPorts, m_probePorts, m_keptPorts);
        },
        SubWindowFrame::Fixed);
    registerWindow(
        WindowKind::DriveInformation,
        [this](QWidget* parent) -> QWidget* {
            return new FrmDriveInformation(parent, [this] { return m_controller.linkFigures(); });
        },
        SubWindowFrame::FixedImmovable);
    registerWindow(
        WindowKind::About, [](QWidget* parent) -> QWidget* { return new Info(parent); },
        SubWindowFrame::FixedImmovable);
}

void MDIForm1::registerWindow(WindowKind kind, WindowFactory factory, SubWindowFrame frame) {
    m_factories[kind] = Registration{std::move(factory), frame};
    if (kind == WindowKind::Compare && m_compare != nullptr) m_compare->setVisible(true);
}

void MDIForm1::setPortDescriber(std::function<QString(int)> describe,
                                Form2::PortLister listPorts) {
    m_describePort = std::move(describe);
    m_listPorts = std::move(listPorts);
    m_controller.setPortDescriber(m_describePort);
}

void MDIForm1::offerReconnect(const QString& portName) {
    m_reconnect->setText(link::translated("ui_main", "Reconnect %1").arg(portName));
    m_reconnect->setVisible(!portName.isEmpty());
}

void MDIForm1::setStatusTip(const QString& tip) {
    m_panel1->setToolTip(tip);
}

QString MDIForm1::statusToolTip() const {
    QString tip = m_panel1 != nullptr ? m_panel1->toolTip() : QString();
    const QString figures = m_controller.linkFigures();
    if (!figures.isEmpty()) tip += (tip.isEmpty() ? QString() : QStringLiteral("\n")) + figures;
    return tip;
}

bool MDIForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_panel1 && event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), statusToolTip(), m_panel1);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MDIForm1::setStatusText(const QString& text) {
    if (m_panel1 == nullptr) return;  // the status bar is built after the controller
    m_panel1->setText(text);
    // A long device name may not fit: the whole text is one hover away.
    m_panel1->setToolTip(text);
}

void MDIForm1::setNotInEepromText(const QString& text) {
    if (m_notInEeprom == nullptr) return;  // the status bar is built after the controller
    m_notInEeprom->setText(text);
    m_notInEeprom->setVisible(!text.isEmpty());
}

QAction* MDIForm1::entryAction(MenuEntry entry) const {
    const auto found = m_actions.find(entry);
    return found == m_actions.end() ? nullptr : found->second;
}

void MDIForm1::setEntryEnabled(MenuEntry entry, bool enabled) {
    if (QAction* action = entryAction(entry)) action->setEnabled(enabled);
    // The recorder reads what the offset window reads, from the moment it opens: it follows
    // the port as "Offset" does.
    if (entry == MenuEntry::ZeroPointDebug && m_recorder != nullptr) m_recorder->setEnabled(enabled);
}

std::vector<WindowKind> MDIForm1::registeredKinds() const {
    std::vector<WindowKind> kinds;
    for (const auto& [kind, registration] : m_factories) {
        if (registration.factory) kinds.push_back(kind);
    }
    return kinds;
}

bool MDIForm1::hasWindow(WindowKind kind) const {
    const auto found = m_factories.find(kind);
    return found != m_factories.end() && found->second.factory;
}

QWidget* MDIForm1::loadedWindow(WindowKind kind) const {
    const auto found = m_loaded.find(kind);
    if (found == m_loaded.end() || !found->second) return nullptr;
    // A top-level window that has closed is hidden until it is deleted.
    const bool topLevel = kind == WindowKind::Offset || kind == WindowKind::Recorder;
    if (topLevel && !found->second->isVisible()) return nullptr;
    return found->second.data();
}

Form2* MDIForm1::connectionDialog() const {
    auto* frame = qobject_cast<QMdiSubWindow*>(loadedWindow(WindowKind::Connection));
    return frame ? qobject_cast<Form2*>(frame->widget()) : nullptr;
}

void MDIForm1::bringToFront(QWidget* window) {
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window); frame && frame->mdiArea() == m_area) {
        if (frame->isMinimized()) frame->showNormal();
        m_area->setActiveSubWindow(frame);
        frame->raise();
        return;
    }
    if (window->isMinimized()) window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

void MDIForm1::forget(WindowKind kind, QWidget* window) {
    const auto found = m_loaded.find(kind);
    if (found != m_loaded.end() && found->second == window) m_loaded.erase(found);
}

void MDIForm1::showWindow(WindowKind kind) {
    if (QWidget* loaded = loadedWindow(kind)) {
        bringToFront(loaded);
        return;
    }
    const auto registration = m_factories.find(kind);
    if (registration == m_factories.end() || !registration->second.factory) return;
    QWidget* content = registration->second.factory(this);
    if (!content) return;

    if (kind == WindowKind::Offset || kind == WindowKind::Recorder) {
        // The offset window and the recorder stand on their own beside the main window.
        content->setParent(this, Qt::Window);
        content->setAttribute(Qt::WA_DeleteOnClose);
        // Esc and Ctrl+W close it as its close box does; Return presses buttons.
        InstallWindowKeys(*content, dynamic_cast<KeyMeanings*>(content), false);
        m_loaded[kind] = content;
        content->show();
        return;
    }

    auto* frame = qobject_cast<MdiSubWindow*>(content);
    if (!frame) frame = new MdiSubWindow(content, registration->second.frame);
    m_area->addSubWindow(frame);
    m_loaded[kind] = frame;
    connect(frame, &MdiSubWindow::closed, this, [this, kind, frame] { forget(kind, frame); });
    if (kind == WindowKind::DriveInformation || kind == WindowKind::About) {
        frame->placeAt(twipsToPixels(kInfoWindowLeftTwips, kInfoWindowTopTwips));
    }
    frame->show();
    if (frame->frame() == SubWindowFrame::Sizable) {
        // The area places a new window where it overlaps the others least, which beside a
        // large window can be past the area's edge; a window of our own size opens inside
        // the area instead (the design's windows keep their place and size).
        frame->setGeometry(fitInside(frame->geometry(), m_area->viewport()->rect()));
    }
    m_area->setActiveSubWindow(frame);
    // Chosen by keys, the menu bar hands the keyboard back to where it was once its menu has
    // closed, after the window came: the window takes it from there.
    QMetaObject::invokeMethod(
        frame,
        [frame, bar = QPointer<QMenuBar>(menuBar())] {
            QWidget* now = QApplication::focusWidget();
            if (now != nullptr && now != bar.data()) return;
            if (frame->mdiArea() != nullptr && frame->mdiArea()->activeSubWindow() == frame) {
                FocusFirstControl(*frame);
            }
        },
        Qt::QueuedConnection);
}

void MDIForm1::portLost(const QString& reason) {
    m_controller.portLost(reason);
    if (Form2* dialog = connectionDialog()) {
        if (!dialog->controller().isReading()) dialog->controller().load();
    }
}

void MDIForm1::closeLater() {
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
}

void MDIForm1::closeEvent(QCloseEvent* event) {
    // A tool window in the middle of a sequence refuses outright; the close is not held back.
    for (QMdiSubWindow* frame : m_area->subWindowList()) {
        auto* guard = dynamic_cast<CloseGuard*>(frame->widget());
        if (guard != nullptr && !guard->allowsProgramClose()) {
            event->ignore();
            return;
        }
    }
    if (!m_controller.queryClose()) {
        event->ignore();
        return;
    }
    if (m_controller.isShutDown()) {
        event->accept();
        return;
    }
    // Changes the drive holds in RAM only are asked about before anything closes; the
    // commit comes after the tool windows' own close handling, as the last write.
    const MainWindowController::CloseChoice choice = m_controller.askAboutNotInEeprom(MainWindowController::Closing::Program);
    if (choice == MainWindowController::CloseChoice::Stay) {
        event->ignore();
        return;
    }
    // The child windows close first, each with its own close handling; one that refuses
    // keeps the main window open.
    m_area->closeAllSubWindows();
    bool refused = false;
    for (QMdiSubWindow* frame : m_area->subWindowList()) refused = refused || frame->isVisible();
    for (const WindowKind kind : {WindowKind::Offset, WindowKind::Recorder}) {
        if (QWidget* window = loadedWindow(kind)) refused = !window->close() || refused;
    }
    if (refused) {
        event->ignore();
        return;
    }
    if (choice == MainWindowController::CloseChoice::CommitThenClose &&
        !m_controller.commitNotInEeprom()) {
        event->ignore();
        return;
    }
    m_controller.shutDown();
    event->accept();
}

}  // namespace veltrane::ui::main
