// The windows are measured with the faces the program maps the design's fonts to.

#include <gtest/gtest.h>

#include <QApplication>

#include "ui/toolkit/design_fonts.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    veltrane::ui::installDesignFonts();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
