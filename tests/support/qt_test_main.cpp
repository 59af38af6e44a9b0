#include <QApplication>
#include <gtest/gtest.h>

// The window tests need a QApplication, and test discovery runs this binary too, outside ctest's
// environment: so the offscreen platform is chosen here unless the caller chose one.
int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef _WIN32
    // Offscreen on Windows, Qt reads the fonts of one folder alone: the system's, as the window
    // finds them with the system's own platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR"))
        qputenv("QT_QPA_FONTDIR", qgetenv("SystemRoot") + "\\Fonts");
#endif
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
