// The widget tests need an application object; the controller tests run under it too.

#include <gtest/gtest.h>

#include <QApplication>

#include "ui/toolkit/design_fonts.h"

int main(int argc, char** argv) {
    // Windows are made but never put on a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The windows' design faces, as the program maps them.
    veltrane::ui::installDesignFonts();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
