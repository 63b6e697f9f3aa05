/*
 * Drives the real window, Form5, against the simulated drive and checks what a user would see:
 * cells, widths, label texts, control positions and the way in from the main window. A click on
 * the read button runs the whole read before it returns, so results are checked right after it.
 * Whatever must be seen during a read is scheduled on the virtual clock beforehand. The last test
 * needs neither window nor drive and checks where the database goes.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

#include "harness.h"
#include "parameters/qt_print.h"
#include "support/rig.h"
#include "ui/config_table/config_table_window.h"
#include "ui/config_table/sqlite_config_store.h"
#include "ui/main/main_window.h"
#include "ui/toolkit/status_lamp_panel.h"

namespace veltrane::ui::config_table {
namespace {

// Built on TableRig and not Harness, so the registers are not preset. The rig and the folder
// belong to the fixture and so outlive a window declared in a test body.
struct WindowFixture : ::testing::Test, test::TableRig {};

TEST_F(WindowFixture, AfterAReadTheGridShowsFifteenRowsUnderTheFourHeaders) {
    // Register 31 belongs to row 2, counted from 0. Its raw 2560 must show as 2.5 in CurrentValue,
    // so the grid holds a converted value.
    rig.drive.model().setReg(31, 2560);
    Form5 window(rig.context(), databasePath());
    window.show();
    window.button(ConfigButton::readdata)->click();

    QTableView* grid = window.grid();
    QAbstractItemModel* model = grid->model();
    ASSERT_EQ(model->rowCount(), 15);
    ASSERT_EQ(model->columnCount(), 5);
    const QStringList headers{QString(), QStringLiteral("Parameters"),
                              QStringLiteral("CurrentValue"), QStringLiteral("Availablein"),
                              QStringLiteral("Default")};
    for (int column = 1; column < 5; ++column) {
        EXPECT_EQ(model->headerData(column, Qt::Horizontal).toString(), headers[column]);
    }
    // The fixed column has width 0; the others 1800, 1200, 1800, 1200 twips.
    EXPECT_TRUE(grid->isColumnHidden(0));
    // One pixel is 15 twips: 1800 / 15 = 120 and 1200 / 15 = 80.
    EXPECT_EQ(grid->columnWidth(1), 120);
    EXPECT_EQ(grid->columnWidth(2), 80);
    EXPECT_EQ(grid->columnWidth(3), 120);
    EXPECT_EQ(grid->columnWidth(4), 80);
    EXPECT_EQ(model->index(2, 1).data().toString(), QStringLiteral(u"用户设置电流值"));
    EXPECT_EQ(model->index(2, 2).data().toString(), QStringLiteral("2.5"));
    EXPECT_EQ(model->index(2, 3).data().toString(), QStringLiteral(u"0.1--5.6 单位0.1A"));
    EXPECT_EQ(model->index(8, 4).data().toString(), QStringLiteral("128"));
    EXPECT_EQ(grid->currentIndex().row(), 14);  // the last record is the current one
    EXPECT_EQ(window.label()->text(), QStringLiteral("Readed Data OK!"));
    EXPECT_TRUE(window.isEnabled());
    window.close();
}

// Whether a text shows whole in Label1, in its own face.
bool fitsLabel(const QLabel* label, const QString& text) {
    // A text exactly as wide as the place still fits.
    return label->fontMetrics().horizontalAdvance(text) <= label->contentsRect().width();
}

TEST_F(WindowFixture, EveryTextOfTheStatusLabelShowsWholeInItsPlace) {
    Form5 window(rig.context(), databasePath());
    window.show();
    const QLabel* label = window.label();
    // The title in the design's box, 2430, 720, 4800 x 420 twips.
    EXPECT_EQ(label->geometry(), QRect(162, 48, 320, 28));
    // Asking for far more than the window has gives the widest place allowed. QRect::right() is
    // left + width - 1, so in a window 672 wide the last pixel column is 665, six stay free, and
    // the place is 504 wide.
    const QRect widest = statusLabelPlace(100000);
    EXPECT_EQ(widest.topLeft(), QPoint(162, 48));
    EXPECT_EQ(widest.right(), window.width() - 7);
    EXPECT_LT(widest.bottom(), window.grid()->geometry().top());
    // The stop text is tried with 255, the highest register among the rows, for a number of three
    // digits.
    for (const QString& text : {QString::fromUtf8(kWindowCaption), QString::fromUtf8(kReadingLabel),
                                QString::fromUtf8(kReadOkLabel), QString::fromUtf8(kWritingLabel),
                                QString::fromUtf8(kRestoringLabel), readStoppedLabel(255)}) {
        const int advance = label->fontMetrics().horizontalAdvance(text);
        EXPECT_LE(advance, widest.width() - label->margin() * 2) << text.toStdString();
    }

    // A drive that stops answering at register 64, as a user met it.
    rig.drive.setFault({sim::Fault::SilentFromRegister, 64});
    QString whileReading;
    bool fitWhileReading = false;
    // Queued before the click, because the click returns only when the read is over. It fires 200
    // ms in and takes the text and its fit at that moment.
    rig.clock.at(rig.clock.nowUs() + 200'000, [&] {
        whileReading = label->text();
        fitWhileReading = fitsLabel(label, whileReading);
    });
    window.button(ConfigButton::readdata)->click();
    EXPECT_EQ(whileReading, kReadingLabel);
    EXPECT_TRUE(fitWhileReading);
    EXPECT_EQ(label->text(), QStringLiteral("Stopped at register 64: no answer"));
    EXPECT_TRUE(fitsLabel(label, label->text()));
    EXPECT_EQ(label->toolTip(),
              QStringLiteral(u"Reading stopped at register 64 (低速振动抑制幅值1): the drive did "
                             u"not answer. It and the rows after it keep their previous values."));
    // The next command's text stands alone again.
    rig.drive.setFault({});
    window.button(ConfigButton::readdata)->click();
    EXPECT_EQ(label->text(), kReadOkLabel);
    EXPECT_TRUE(label->toolTip().isEmpty());
    window.close();
}

TEST_F(WindowFixture, TheDesignedControlsAreInTheirPlaces) {
    Form5 window(rig.context(), databasePath());
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("QZ318-RL Config"));
    EXPECT_EQ(window.size(), QSize(672, 351));  // 10080 x 5265 twips
    EXPECT_EQ(window.grid()->geometry(), QRect(6, 90, 481, 249));
    EXPECT_EQ(window.button(ConfigButton::readdata)->geometry(), QRect(501, 96, 160, 37));
    EXPECT_EQ(window.button(ConfigButton::reset)->text(),
              QStringLiteral("Restore Factory Setting"));
    EXPECT_EQ(window.button(ConfigButton::EEProm)->geometry().left(), 498);
    const QStringList toolbar{QStringLiteral("Read From Disk"), QStringLiteral("Save To Disk"),
                              QStringLiteral("Write EPROM"), QStringLiteral("Exit")};
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(window.toolbarButton(i)->text(), toolbar[i - 1]);
    EXPECT_EQ(window.label()->text(), QStringLiteral("QZ318-RL Config"));
    EXPECT_TRUE(window.label()->font().bold());
    EXPECT_EQ(window.timer()->interval(), 200);
    EXPECT_TRUE(window.timer()->isActive());
    window.close();
    // Closing must also stop the timer, which runs while the window is open.
    EXPECT_FALSE(window.timer()->isActive());
}

TEST_F(WindowFixture, CtrlShiftTOpensTheWindowWhileTheMenuEntryStaysHidden) {
    ui::StatusLampPanel lamp;
    main::MDIForm1 mainWindow(rig.context(), lamp);
    const QString path = databasePath();
    // Registered before the shortcut fires, since the main window makes the form through this
    // function.
    mainWindow.registerWindow(main::WindowKind::ConfigDrive, [this, path](QWidget* parent) {
        return static_cast<QWidget*>(new Form5(rig.context(), path, parent));
    });
    mainWindow.show();
    QAction* entry = mainWindow.entryAction(main::MenuEntry::ConfigDrive);
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->isVisible());
    EXPECT_FALSE(entry->isEnabled());

    QShortcut* shortcut = nullptr;
    // A disabled action does not react to its own keys, so the combination must belong to a
    // separate QShortcut, found here by its key.
    for (QShortcut* candidate : mainWindow.findChildren<QShortcut*>()) {
        if (candidate->key() == QKeySequence(QStringLiteral("Ctrl+Shift+T"))) shortcut = candidate;
    }
    ASSERT_NE(shortcut, nullptr);
    // Emitting the signal needs no key event, so the result does not depend on keyboard focus.
    Q_EMIT shortcut->activated();

    auto* frame =
        qobject_cast<QMdiSubWindow*>(mainWindow.loadedWindow(main::WindowKind::ConfigDrive));
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(qobject_cast<Form5*>(frame->widget()), nullptr);
    // 2000 / 15 = 133.3 and 500 / 15 = 33.3, both cut to whole pixels. The position is that of the
    // frame around the form.
    EXPECT_EQ(frame->pos(), QPoint(133, 33));  // 2000, 500 twips
    EXPECT_FALSE(rig.windows.ToolWindowOpen);
    frame->close();
}

// The table's scratch database is kept where a user may write, whatever folder the program was
// installed in (Program Files is not writable): %APPDATA%\Veltrane on Windows,
// $XDG_DATA_HOME/Veltrane (~/.local/share) here.
TEST(ConfigDatabase, LivesInTheUsersApplicationDataFolder) {
    // The application name is shared by the whole process. It is put back as soon as the path is
    // taken, before a failed ASSERT could leave the test and pass the changed name on to later
    // ones.
    const QString testName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("Veltrane"));
    const QFileInfo path(defaultConfigDatabasePath());
    QCoreApplication::setApplicationName(testName);

    EXPECT_EQ(path.fileName(), QStringLiteral("QZ318RL1.db"));
#ifdef Q_OS_WIN
    // Qt paths use forward slashes, so the variable is converted before comparing; case is
    // ignored, as in Windows file names.
    const QString appData = QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA"));
    ASSERT_FALSE(appData.isEmpty());
    EXPECT_EQ(
        path.absolutePath().compare(appData + QStringLiteral("/Veltrane"), Qt::CaseInsensitive), 0)
        << path.absolutePath().toStdString() << " is not in " << appData.toStdString();
#else
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // Covers an unset variable as well as an empty one.
    if (dataHome.isEmpty()) dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    EXPECT_EQ(path.absolutePath(), dataHome + QStringLiteral("/Veltrane"));
#endif
}

}  // namespace
}  // namespace veltrane::ui::config_table
