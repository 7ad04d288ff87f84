#include "platform/Bundle.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace platform;

namespace {
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString makeBundle()
{
    const QString b = testenv::freshDirectory(QStringLiteral("bundle")) + QStringLiteral("/Test.app");
    writeFile(b + QStringLiteral("/Contents/Info.plist"),
              "<plist><dict><key>CFBundleIdentifier</key><string>org.example.Test</string>"
              "<key>CFBundleExecutable</key><string>Test</string>"
              "<key>CFBundleDevelopmentRegion</key><string>en</string></dict></plist>");
    writeFile(b + QStringLiteral("/Contents/Resources/miscellaneous.plist"), "<plist><dict/></plist>");
    writeFile(b + QStringLiteral("/Contents/Resources/en.lproj/Localizable.strings"),
              "/* comment */\n\"msgHello\" = \"Hello, %@\";\n// line comment\n\"quoted\" = \"a \\\"b\\\"\\n\";\n");
    writeFile(b + QStringLiteral("/Contents/Resources/en.lproj/UI.strings"), "\"Yes\" = \"Oui\";");
    writeFile(b + QStringLiteral("/Contents/Resources/en.lproj/only.txt"), "x");
    return b;
}
} // namespace

TEST(Bundle, InfoResourcesAndStrings)
{
    const Bundle bundle(makeBundle());
    ASSERT_TRUE(bundle.isValid());
    EXPECT_EQ(bundle.bundleIdentifier(), QStringLiteral("org.example.Test"));
    EXPECT_TRUE(bundle.executablePath().endsWith(QStringLiteral("/Contents/MacOS/Test")));
    EXPECT_FALSE(bundle.pathForResource(QStringLiteral("miscellaneous"), QStringLiteral("plist")).isEmpty());
    EXPECT_FALSE(bundle.pathForResource(QStringLiteral("only"), QStringLiteral("txt")).isEmpty()); // from en.lproj
    EXPECT_TRUE(bundle.pathForResource(QStringLiteral("absent"), QStringLiteral("plist")).isEmpty());

    struct Case
    {
        QString key, table, expected;
    };
    const Case cases[] = {
        {QStringLiteral("msgHello"), QString(), QStringLiteral("Hello, %@")},
        {QStringLiteral("quoted"), QString(), QStringLiteral("a \"b\"\n")},
        {QStringLiteral("Yes"), QStringLiteral("UI"), QStringLiteral("Oui")},
        {QStringLiteral("msgMissing"), QString(), QStringLiteral("msgMissing")}, // a missing entry answers its key
        {QStringLiteral("Yes"), QStringLiteral("NoSuchTable"), QStringLiteral("Yes")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(bundle.localizedString(c.key, QString(), c.table), c.expected) << c.key.toStdString();
}

TEST(Bundle, MainBundleIsTheBuiltApplication)
{
    EXPECT_TRUE(Bundle::main().isValid());
    EXPECT_EQ(Bundle::main().bundleIdentifier(), QStringLiteral("com.orvanel.Lobpress"));
    EXPECT_FALSE(Bundle(QStringLiteral("/nonexistent/X.app")).isValid());
}
