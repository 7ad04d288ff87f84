// main() of every test program: a QApplication on the offscreen platform (widgets
// can be made, nothing is shown), a private settings root, and Lobpress.app as the
// main bundle.

#include "TestEnvironment.h"
#include "platform/Bundle.h"

#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    const QString root = testenv::root();
    const auto setRoot = [&](const char *var, const QString &sub) {
        const QString path = root + QStringLiteral("/") + sub;
        QDir().mkpath(path);
        qputenv(var, path.toUtf8());
    };
    setRoot("LOBPRESS_USER_LIBRARY", QStringLiteral("home/Library"));
    setRoot("LOBPRESS_LOCAL_LIBRARY", QStringLiteral("machine/Library"));
    setRoot("LOBPRESS_DEFAULTS_DIR", QStringLiteral("home/defaults"));
    setRoot("LOBPRESS_VAR_TMP", QStringLiteral("var-tmp"));
    setRoot("XDG_CONFIG_HOME", QStringLiteral("home/config"));
    if (qEnvironmentVariableIsEmpty("LOBPRESS_MAIN_BUNDLE"))
        qputenv("LOBPRESS_MAIN_BUNDLE", testenv::bundleDirectory().toUtf8());

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
