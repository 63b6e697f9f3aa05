// The main of the test binaries that make windows: an application object, under the offscreen
// platform unless another is named, since windows are made but never put on a screen (on
// Windows under the Windows platform, since the offscreen one has no fonts there). Built
// twice: once plain, once with the faces the program maps the design's fonts to, for the
// suites that measure what the windows show.

#include <gtest/gtest.h>

#include <QApplication>

#ifdef VELTRANE_TEST_DESIGN_FONTS
#include "ui/toolkit/design_fonts.h"
#endif

int main(int argc, char** argv) {
#ifndef Q_OS_WIN
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    QApplication application(argc, argv);
#ifdef VELTRANE_TEST_DESIGN_FONTS
    veltrane::ui::installDesignFonts();
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
