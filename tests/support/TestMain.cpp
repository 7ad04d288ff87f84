// main() of every test program: a QApplication on the offscreen platform (widgets
// can be made, nothing is shown), a private settings root, and Lobpress.app as the
// main bundle.

#include "TestEnvironment.h"
#include "platform/Bundle.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    testenv::usePrivateSettingsRoots();
    if (qEnvironmentVariableIsEmpty("LOBPRESS_MAIN_BUNDLE"))
        qputenv("LOBPRESS_MAIN_BUNDLE", testenv::bundleDirectory().toUtf8());

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
