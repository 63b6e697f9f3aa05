// The toolkit's plain functions and its Qt services.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "ui/toolkit/access_keys.h"
#include "ui/toolkit/dialog_folder.h"
#include "ui/toolkit/file_filter.h"
#include "ui/toolkit/message_box_service.h"
#include "ui/toolkit/qt_file_dialogs.h"
#include "ui/toolkit/status_lamp_panel.h"
#include "ui/toolkit/twips.h"
#include "ui/toolkit/widget_busy_pointer.h"
#include "ui/toolkit/window_texts.h"

namespace veltrane::testing {
namespace {

// A caption keeps its text; the key marks its first letter of that kind, and an "&" of the
// text itself stays one drawn "&".
TEST(AccessKeys, MarkTheFirstLetterAndDrawTheCaptionAsDesigned) {
    // The key is given in lower case and matched whatever the caption's case: 'f' marks the "F" of
    // "Factory", and the key read back is again 'f'.
    struct Case {
        const char* caption;
        char key;
        const char* marked;
        char found;  // 0: no access key
    } const cases[] = {
        {"Open", 'o', "&Open", 'o'},
        {"Exit", 'x', "E&xit", 'x'},
        {"Restore Factory Setting", 'f', "Restore &Factory Setting", 'f'},
        {"Current Loop Tuning", 'l', "Current &Loop Tuning", 'l'},
        {"Compare", 'm', "Co&mpare", 'm'},
        {"Save & Go", 'g', "Save && &Go", 'g'},
        {"About", 'z', "About", 0},  // a letter the caption lacks marks nothing
    };
    // Each row goes round: the caption is marked, then stripped back to itself, then asked for its
    // key. "Save & Go" with 'g' becomes "Save && &Go", so both readers must step over the doubled
    // "&&" instead of taking it for the mark.
    for (const Case& c : cases) {
        const QString marked = ui::withAccessKey(std::string_view(c.caption), c.key);
        EXPECT_EQ(marked, QString::fromLatin1(c.marked)) << c.caption;
        EXPECT_EQ(ui::withoutAccessKey(marked), QString::fromLatin1(c.caption)) << c.caption;
        // A row whose found is 0 expects a null QChar, which is how accessKeyOf tells that a
        // caption has no key.
        EXPECT_EQ(ui::accessKeyOf(marked), c.found ? QChar(QLatin1Char(c.found)) : QChar())
            << c.caption;
    }
}

// The rows sit on both sides of half a pixel: 7 / 15 is 0.47 and gives 0, 8 / 15 is 0.53 and gives
// 1. Negative values mirror this, -7 giving 0 and -8 giving -1, so adding a half and cutting off
// would not do for them.
TEST(Twips, FifteenToAPixelRoundedToTheNearest) {
    const struct {
        int twips;
        int pixels;
    } cases[] = {
        {0, 0},      {15, 1},     {7, 0},     {8, 1},     {12900, 860}, {8805, 587}, {2835, 189},
        {2715, 181}, {4000, 267}, {1480, 99}, {1215, 81}, {-90, -6},    {-7, 0},     {-8, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(ui::twipsToPixels(c.twips), c.pixels) << c.twips;
    // All four numbers divide evenly by 15 (32, 48, 81, 21), so this line checks the order left,
    // top, width, height and not the rounding.
    EXPECT_EQ(ui::twipsRectToPixels(480, 720, 1215, 315), QRect(32, 48, 81, 21));
}

// The input is a flat list of name and pattern pairs split by "|", with ";" between the patterns
// of one pair. Qt wants "name (patterns)" with spaces between patterns and ";;" between pairs. A
// name that already ends in its pattern must not carry it twice, and an empty name is replaced by
// the pattern.
TEST(FileFilter, BecomesQtsForm) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"text(*.txt)|*.txt", "text (*.txt)"},
        {"Text files|*.txt|All files|*.*", "Text files (*.txt);;All files (*.*)"},
        {"Settings|*.txt;*.cfg", "Settings (*.txt *.cfg)"},
        {"|*.txt", "*.txt (*.txt)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ui::qtFileFilter(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
    }
    // The suffix comes from the pattern, without its "*." part. A wildcard such as "*.*" names no
    // suffix, so the result is empty and nothing can be appended to a typed name.
    EXPECT_EQ(ui::defaultSuffixOf(QStringLiteral("text(*.txt)|*.txt")), QStringLiteral("txt"));
    EXPECT_EQ(ui::defaultSuffixOf(QStringLiteral("All|*.*")), QString());
}

TEST(StatusLamp, ShowsTheBuiltInPicturesAndABlankForAMissingOne) {
    const QImage idle = ui::lampPicture(ui::kLampIdle).toImage();
    const QImage busy = ui::lampPicture(ui::kLampBusy).toImage();
    ASSERT_EQ(idle.size(), QSize(16, 16));
    ASSERT_EQ(busy.size(), QSize(16, 16));
    // The drawn lamps: a green and a red disc on a light background.
    const QColor idleCentre = idle.pixelColor(10, 10);
    // The colours are compared channel against channel, not with exact values, so the shade of a
    // lamp may change as long as green leads in the idle one and red in the busy one.
    const QColor busyCentre = busy.pixelColor(10, 10);
    EXPECT_GT(idleCentre.green(), idleCentre.red());
    EXPECT_GT(busyCentre.red(), busyCentre.green());
    EXPECT_NE(idle.pixelColor(0, 0), idleCentre) << "a picture, not a blank";

    // A name without a picture still has to yield a real image. The null check comes first because
    // reading pixels from a null image tells nothing.
    const QImage missing = ui::lampPicture(QStringLiteral("\\lamp09.bmp")).toImage();
    ASSERT_FALSE(missing.isNull());
    EXPECT_EQ(missing.pixelColor(0, 0), missing.pixelColor(8, 8)) << "a blank of one colour";

    ui::StatusLampPanel panel;
    panel.show(ui::kLampBusy);
    EXPECT_EQ(panel.current(), ui::kLampBusy);
    ASSERT_NE(panel.label(), nullptr);
    EXPECT_FALSE(panel.label()->pixmap().isNull());
    panel.show(QStringLiteral("\\nothing.bmp"));
    EXPECT_FALSE(panel.label()->pixmap().isNull()) << "a missing picture still shows something";
}

// makeMessageBox builds the box without running it, so its fields can be read here with no event
// loop and no click to wait for.
TEST(MessageBoxes, CarryTextTitleIconButtonsAndDetail) {
    auto box = ui::makeMessageBox({QStringLiteral("Com Not found! Please confirm connection and "
                                                  "reconnect!"),
                                   QStringLiteral("Com Err!"), ui::MessageButtons::Ok,
                                   ui::MessageIcon::Warning, QStringLiteral("/dev/ttyS4: busy")},
                                  nullptr);
    EXPECT_EQ(box->text(),
              QStringLiteral("Com Not found! Please confirm connection and reconnect!"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Com Err!"));
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    EXPECT_EQ(box->detailedText(), QStringLiteral("/dev/ttyS4: busy"));

    // The title is empty and the detail is left out of the braces, which makes it an empty string;
    // the box must then offer no detail text.
    auto question = ui::makeMessageBox({QStringLiteral("Are you sure to continue?"), QString(),
                                        ui::MessageButtons::YesNo, ui::MessageIcon::Information},
                                       nullptr);
    EXPECT_EQ(question->windowTitle(), QStringLiteral("QZ318RL")) << "no title: the program's";
    EXPECT_EQ(question->standardButtons(), QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(question->icon(), QMessageBox::Information);
    EXPECT_TRUE(question->detailedText().isEmpty());
}

// A box sizes itself to its text; a short text under a title must still leave the title bar
// room for the whole title beside the frame's buttons.
TEST(MessageBoxes, AreWideEnoughForTheirWholeTitle) {
    // The row "OK" under "Changes not in EEPROM" is the hard one: its text is far shorter than its
    // title, so a box sized by the text alone would cut the title.
    const struct {
        const char* text;
        const char* title;
    } cases[] = {
        {"Write EEprom OK!", "Prompt"},
        {"Download successfully!", "Prompt!"},
        {"OK", "Changes not in EEPROM"},
        {"Please check connection and restart!", "Com Error!"},
    };
    // The title is measured in the application's font made bold, as bold letters usually run wider
    // than the plain ones of the text.
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    const QFontMetrics metrics(titleFont);
    for (const auto& c : cases) {
        auto box = ui::makeMessageBox({QString::fromUtf8(c.text), QString::fromUtf8(c.title),
                                       ui::MessageButtons::Ok, ui::MessageIcon::Information},
                                      nullptr);
        // The box has its final width only after it is shown and its pending layout events have
        // run, so the width is read after both.
        box->show();
        QApplication::processEvents();
        const QString title = QString::fromUtf8(c.title);
        EXPECT_GE(box->width(), ui::titleBarWidth(metrics, title)) << c.title;
        // The room holds the title's text and the frame's buttons.
        EXPECT_GT(ui::titleBarWidth(metrics, title), metrics.horizontalAdvance(title) + 3 * 16)
            << c.title;
        box->hide();
    }
}

// The cursor is read from the widget itself, so an override cursor set for the whole application
// would not pass. After the busy time the widget must be back at the plain arrow.
TEST(BusyPointer, IsTheHourglassOverItsWindowOnly) {
    QWidget window;
    ui::WidgetBusyPointer pointer(&window);
    pointer.setBusy(true);
    EXPECT_EQ(window.cursor().shape(), Qt::WaitCursor);
    pointer.setBusy(false);
    EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
}

// Where the file dialogs start: the folder of the last file chosen while it is still there,
// else the documents folder, else the home folder; never the program's own folder.
TEST(DialogFolder, StartsInTheLastFolderChosenElseInTheDocuments) {
    struct Case {
        const char* name;
        QString lastChosen;  // a file chosen in an earlier dialog, none when empty
        QStringList folders;  // the folders that are there
        QString documents;
        QString start;
    } const cases[] = {
        {.name = "first run", .lastChosen = {}, .folders = {"/u/Documents", "/u"},
         .documents = "/u/Documents", .start = "/u/Documents"},
        {.name = "last folder", .lastChosen = "/u/line/drive.txt",
         .folders = {"/u/line", "/u/Documents", "/u"}, .documents = "/u/Documents",
         .start = "/u/line"},
        {.name = "last folder gone", .lastChosen = "/media/stick/drive.txt",
         .folders = {"/u/Documents", "/u"}, .documents = "/u/Documents",
         .start = "/u/Documents"},
        {.name = "no documents folder", .lastChosen = {}, .folders = {"/u"},
         .documents = "/u/Documents", .start = "/u"},
        {.name = "documents unknown", .lastChosen = {}, .folders = {"/u"}, .documents = {},
         .start = "/u"},
        {.name = "Windows", .lastChosen = "C:/Users/eng/Documents/sets/line.txt",
         .folders = {"C:/Users/eng/Documents/sets", "C:/Users/eng/Documents"},
         .documents = "C:/Users/eng/Documents", .start = "C:/Users/eng/Documents/sets"},
    };
    // Each case gets its own settings file in a temporary folder, so no folder chosen in one case
    // reaches the next and the user's real settings stay untouched.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QSettings settings(dir.filePath(QStringLiteral("Veltrane.conf")), QSettings::IniFormat);
        const QStringList folders = c.folders;
        // The last argument answers whether a folder exists, here from the case's list instead of
        // the disk. That lets one test cover a removed stick and Windows paths on any system. The
        // home folder is "/u" in every case.
        ui::DialogFolder folder(settings, c.documents, QStringLiteral("/u"),
                                [folders](const QString& path) { return folders.contains(path); });
        // An empty name stands for no earlier choice and must not count as a folder. Otherwise the
        // folder part is kept: "/u/line/drive.txt" gives "/u/line", which startFolder returns only
        // if the list contains it.
        folder.chosen(c.lastChosen);
        EXPECT_EQ(folder.startFolder().toStdString(), c.start.toStdString());
    }
}

// The last folder is kept in the settings: the next run of the program starts there too.
TEST(DialogFolder, TheLastFolderIsKeptForTheNextRun) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("Veltrane.conf"));
    // Every folder counts as present, so the result depends only on what was stored.
    const auto anyFolder = [](const QString&) { return true; };
    {
        // The inner block plays the first run: leaving it destroys the QSettings object, which
        // writes its pending changes to the file before the second one opens it.
        QSettings settings(file, QSettings::IniFormat);
        ui::DialogFolder folder(settings, QStringLiteral("/u/Documents"), QStringLiteral("/u"),
                                anyFolder);
        folder.chosen(QStringLiteral("/u/line/drive.txt"));
    }
    QSettings settings(file, QSettings::IniFormat);
    // The stored value is the folder, without the file's name.
    EXPECT_EQ(settings.value(QLatin1String(ui::DialogFolder::kSettingsKey)).toString(),
              QStringLiteral("/u/line"));
    ui::DialogFolder folder(settings, QStringLiteral("/u/Documents"), QStringLiteral("/u"),
                            anyFolder);
    EXPECT_EQ(folder.startFolder(), QStringLiteral("/u/line"));
}

// The real dialogs: Open starts in the documents folder the first time, not in the program's
// folder (the working directory here), and Save As where the file opened was.
TEST(QtFileDialogs, StartInTheDocumentsThenWhereTheLastFileWas) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows shows its own dialogs, which have no widget to look into";
#else
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString documents = dir.filePath(QStringLiteral("Documents"));
    const QString line = dir.filePath(QStringLiteral("line"));
    ASSERT_TRUE(QDir().mkpath(documents));
    ASSERT_TRUE(QDir().mkpath(line));
    // An empty file is enough, as the dialogs only return its name and nothing reads it.
    QFile set(line + QStringLiteral("/drive.txt"));
    ASSERT_TRUE(set.open(QIODevice::WriteOnly));
    set.close();
    QSettings settings(dir.filePath(QStringLiteral("Veltrane.conf")), QSettings::IniFormat);
    // The home folder is the temporary folder itself, not the documents folder, so a wrong fall
    // back to home would show up in the list of start folders.
    ui::DialogFolder folder(settings, documents, dir.path(),
                            [](const QString& path) { return QFileInfo(path).isDir(); });
    ui::QtFileDialogs dialogs(nullptr, folder);

    // Looks at the dialog once it is up, then picks a file in it (or cancels: empty).
    QStringList shownIn;
    // This must be called before the dialog is opened, because the opening call blocks until the
    // dialog closes. The zero timer fires inside the dialog's own event loop. The pick is captured
    // by value, since answer has returned by then.
    const auto answer = [&shownIn](const QString& pick) {
        QTimer::singleShot(0, [&shownIn, pick] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            // The folder is noted before a file is selected, because selecting a full path can
            // move the dialog to that file's folder.
            shownIn << dialog->directory().absolutePath();
            if (pick.isEmpty()) {
                dialog->reject();
            } else {
                dialog->selectFile(pick);
                // accept is protected in QFileDialog but public in QDialog; the call through the
                // base is virtual and still reaches the derived one.
                static_cast<QDialog*>(dialog)->accept();  // QFileDialog's own: it takes the name
            }
        });
    };
    // A cancelled dialog gives nullopt and must leave no folder behind, so the next Open starts in
    // the documents folder again.
    answer(QString());
    EXPECT_EQ(dialogs.openFileName(QStringLiteral("text(*.txt)|*.txt")), std::nullopt);
    answer(line + QStringLiteral("/drive.txt"));
    EXPECT_EQ(dialogs.openFileName(QStringLiteral("text(*.txt)|*.txt")),
              line + QStringLiteral("/drive.txt"));
    // Save As shares its folder with Open: it starts in "line" because the Open before it picked a
    // file there.
    answer(QString());
    EXPECT_EQ(dialogs.saveFileName(QStringLiteral("text(*.txt)|*.txt")), std::nullopt);
    EXPECT_EQ(shownIn, QStringList({documents, documents, line}));
#endif
}

}  // namespace
}  // namespace veltrane::testing
