// main() of every test program: a QApplication on the offscreen platform (widgets
// can be made, nothing is shown; besides its own 800x600 screen it has the screens
// of ScreenTesting.h), a private settings root, and Lobpress.app as the
// main bundle.

#include "ScreenTesting.h"
#include "TestEnvironment.h"
#include "platform/Bundle.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform's own screen first (the one windows open on; the
    // platform may name another its primary screen, so ask a window its screen), and
    // the screens a window is tried on (ScreenTesting.h) after it.
    QTemporaryFile screens(QDir::tempPath() + QStringLiteral("/lobpress-screens-XXXXXX.json"));
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && screens.open()) {
        screens.write(testenv::offscreenScreensConfiguration());
        screens.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens.fileName()));
    }

    testenv::usePrivateSettingsRoots();
    if (qEnvironmentVariableIsEmpty("LOBPRESS_MAIN_BUNDLE"))
        qputenv("LOBPRESS_MAIN_BUNDLE", testenv::bundleDirectory().toUtf8());

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
