#include <gtest/gtest.h>

#include <QGuiApplication>

// The end-to-end runs start programs with QProcess, which wants an application object; the
// step PNG's text wants fonts, so a GUI one, offscreen.
int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
