/*
 * Writes small application bundles to disk and checks what platform::Bundle finds in them:
 * Info.plist values, resource paths, translated strings and the chosen language. makeBundle lays
 * down the common English bundle, and the tests add or remove files around it with writeFile. Two
 * tests keep one Bundle object alive while folders, environment or locale change under it, because
 * answers it has kept must not go stale. The language depends on process-wide state, so the tests
 * that need a given one set it themselves.
 */
#include "platform/Bundle.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <functional>
#include <gtest/gtest.h>

using namespace platform;

namespace {
// Makes the parent folders first and replaces a file that is already there. ASSERT_TRUE needs a
// function returning void and leaves only this helper: the calling test is marked failed but runs
// on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    // Everything before the last slash: "/a/b/f.txt" gives "/a/b".
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Returns the path of the .app folder. Only English is present and it is also the development
// region; the lookups below count on both.
QString makeBundle()
{
    const QString b = testenv::freshDirectory(QStringLiteral("bundle")) + QStringLiteral("/Test.app");
    writeFile(b + QStringLiteral("/Contents/Info.plist"),
              "<plist><dict><key>CFBundleIdentifier</key><string>org.example.Test</string>"
              "<key>CFBundleExecutable</key><string>Test</string>"
              "<key>CFBundleDevelopmentRegion</key><string>en</string></dict></plist>");
    writeFile(b + QStringLiteral("/Contents/Resources/miscellaneous.plist"), "<plist><dict/></plist>");
    // Comments of both kinds, escaped quotes and an escaped newline give the strings parser its
    // awkward cases. The file holds the backslashes themselves, and the parser has to turn them
    // into characters.
    writeFile(b + QStringLiteral("/Contents/Resources/en.lproj/Localizable.strings"),
              "/* comment */\n\"msgHello\" = \"Hello, %@\";\n// line comment\n\"quoted\" = \"a \\\"b\\\"\\n\";\n");
    // The value differs from its key, so a real hit can be told from the fallback that answers the
    // key.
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
    // No such executable is written, so the path must be put together from CFBundleExecutable and
    // not searched for on disk.
    EXPECT_TRUE(bundle.executablePath().endsWith(QStringLiteral("/Contents/MacOS/Test")));
    EXPECT_FALSE(bundle.pathForResource(QStringLiteral("miscellaneous"), QStringLiteral("plist")).isEmpty());
    EXPECT_FALSE(bundle.pathForResource(QStringLiteral("only"), QStringLiteral("txt")).isEmpty()); // from en.lproj
    EXPECT_TRUE(bundle.pathForResource(QStringLiteral("absent"), QStringLiteral("plist")).isEmpty());

    struct Case
    {
        QString key, table, expected;
    };
    // An empty table name means Localizable. A missing entry and a missing table end the same way,
    // with the key as the answer.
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

// Lookups are answered from listings of the folders, kept between asks: a file
// added, removed or replaced after a lookup is seen at the next one.
TEST(Bundle, ResourceLookupsSeeTheFoldersAsTheyAreNow)
{
    const QString path = makeBundle();
    const QString resources = path + QStringLiteral("/Contents/Resources");
    // Made once, before any change, so each step meets the listings that earlier lookups have left
    // behind.
    const Bundle bundle(path);
    // Fixes the language so that en.lproj is the language folder searched, whatever the locale of
    // the machine.
    testenv::ScopedEnv language("LOBPRESS_LANGUAGE", "en");
    const auto add = [&](const QString &name) { writeFile(resources + u'/' + name, "x"); };
    const auto remove = [&](const QString &name) { ASSERT_TRUE(QFile::remove(resources + u'/' + name)); };
    // QFile::link takes the existing file first and the new link's name second.
    const auto link = [&](const QString &name, const QString &target) {
        ASSERT_TRUE(QFile::link(target, resources + u'/' + name));
    };

    // Steps build on each other and their order matters: "a name with its folder" finds the
    // Tray.png added one step earlier, and the alias points at the Icon.png of the second step.
    struct Step
    {
        const char *what;
        std::function<void()> change;
        QString name, type, subdirectory;
        QString expected; // below Resources; empty: not found
    };
    // A step without a change still needs something to call, as calling an empty std::function
    // throws.
    const auto none = [] {};
    const QString png = QStringLiteral("png");
    // Flag shows the search order: found in en.lproj, then in Resources itself once a copy is
    // there, back to en.lproj when that copy goes, and nowhere after both are gone.
    const Step steps[] = {
        {"absent", none, QStringLiteral("Icon"), png, {}, {}},
        {"added after a lookup",
         [&] { add(QStringLiteral("Icon.png")); },
         QStringLiteral("Icon"),
         png,
         {},
         QStringLiteral("Icon.png")},
        {"only in the language's folder",
         [&] { add(QStringLiteral("en.lproj/Flag.png")); },
         QStringLiteral("Flag"),
         png,
         {},
         QStringLiteral("en.lproj/Flag.png")},
        {"then also in Resources itself",
         [&] { add(QStringLiteral("Flag.png")); },
         QStringLiteral("Flag"),
         png,
         {},
         QStringLiteral("Flag.png")},
        {"removed from Resources",
         [&] { remove(QStringLiteral("Flag.png")); },
         QStringLiteral("Flag"),
         png,
         {},
         QStringLiteral("en.lproj/Flag.png")},
        {"removed everywhere",
         [&] { remove(QStringLiteral("en.lproj/Flag.png")); },
         QStringLiteral("Flag"),
         png,
         {},
         {}},
        {"in a subdirectory", [&] { add(QStringLiteral("Parts/Tray.png")); }, QStringLiteral("Tray"), png,
         QStringLiteral("Parts"), QStringLiteral("Parts/Tray.png")},
        {"a name with its folder", none, QStringLiteral("Parts/Tray"), png, {}, QStringLiteral("Parts/Tray.png")},
        {"the type in the name", none, QStringLiteral("Icon.png"), {}, {}, QStringLiteral("Icon.png")},
        {"a folder", none, QStringLiteral("Parts"), {}, {}, QStringLiteral("Parts")},
        {"a link to a file",
         [&] { link(QStringLiteral("Alias.png"), resources + QStringLiteral("/Icon.png")); },
         QStringLiteral("Alias"),
         png,
         {},
         QStringLiteral("Alias.png")},
        {"a broken link",
         [&] { link(QStringLiteral("Broken.png"), resources + QStringLiteral("/Nothing.png")); },
         QStringLiteral("Broken"),
         png,
         {},
         {}},
        {"case matters", none, QStringLiteral("icon"), png, {}, {}},
        {"no name", none, {}, png, {}, {}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        const QString found = bundle.pathForResource(step.name, step.type, step.subdirectory);
        // An empty expectation must not be joined to the path, or it would name the Resources
        // folder instead of no result.
        EXPECT_EQ(found, step.expected.isEmpty() ? QString() : resources + u'/' + step.expected);
    }
    // Asked without a type, the image lookup still finds the .png that the steps left in place.
    EXPECT_EQ(bundle.pathForImageResource(QStringLiteral("Icon")), resources + QStringLiteral("/Icon.png"));
    // A bundle without Contents finds nothing.
    const Bundle empty(testenv::freshDirectory(QStringLiteral("bundle-empty")));
    EXPECT_FALSE(empty.isValid());
    EXPECT_TRUE(empty.pathForResource(QStringLiteral("Icon"), png).isEmpty());
}

// The choice is kept between texts, yet follows LOBPRESS_LANGUAGE and the locale
// when they change under the same bundle.
TEST(Bundle, PreferredLocalizationFollowsTheLanguageAndTheLocale)
{
    const QString path = makeBundle();
    writeFile(path + QStringLiteral("/Contents/Resources/ja.lproj/Localizable.strings"),
              "\"msgHello\" = \"Konnichiwa, %@\";");
    const Bundle bundle(path);
    const QString onlyFrench = testenv::freshDirectory(QStringLiteral("french")) + QStringLiteral("/French.app");
    // This bundle has no Info.plist and so names no development region to fall back on. The empty
    // strings file is there just to make the fr.lproj folder.
    writeFile(onlyFrench + QStringLiteral("/Contents/Resources/fr.lproj/Localizable.strings"), "");
    const Bundle french(onlyFrench);

    struct Case
    {
        const char *language; // null: unset
        QLocale locale;
        const char *expected, *hello;
    };
    // LOBPRESS_LANGUAGE goes before the locale: "ja" wins under German and under English. Without
    // it the locale decides, and where neither is present, as with "fr" under German, English is
    // used.
    const Case cases[] = {
        {"ja", QLocale(QLocale::German), "ja", "Konnichiwa, %@"},
        {"en", QLocale(QLocale::German), "en", "Hello, %@"},
        {"fr", QLocale(QLocale::German), "en", "Hello, %@"}, // absent here: the development region
        {nullptr, QLocale(QLocale::Japanese, QLocale::Japan), "ja", "Konnichiwa, %@"},
        {nullptr, QLocale(QLocale::English, QLocale::UnitedStates), "en", "Hello, %@"},
        {"ja", QLocale(QLocale::English, QLocale::UnitedStates), "ja", "Konnichiwa, %@"},
    };
    // A default-constructed QLocale takes the current default, so this must be read before the
    // loop changes it.
    const QLocale saved;
    testenv::ScopedEnv language("LOBPRESS_LANGUAGE", QByteArray());
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.language ? c.language : "(unset)") + " / " + c.locale.name().toStdString());
        language.set(c.language ? QByteArray(c.language) : QByteArray());
        QLocale::setDefault(c.locale);
        EXPECT_EQ(bundle.preferredLocalization(), QLatin1String(c.expected));
        // Asked on every row, so a strings table kept from the language before would show up as
        // the wrong greeting.
        EXPECT_EQ(bundle.localizedString(QStringLiteral("msgHello")), QLatin1String(c.hello));
        // A bundle with none of the wanted languages shows its first.
        EXPECT_EQ(french.preferredLocalization(), QStringLiteral("fr"));
    }
    // The default locale belongs to the whole process and would carry over into later tests. The
    // loop uses EXPECT and not ASSERT, so a failed row does not skip this line.
    QLocale::setDefault(saved);
}

// main() must find the application's bundle even though the running program is a test. A path that
// does not exist can still be given to the constructor; isValid() is what reports it.
TEST(Bundle, MainBundleIsTheBuiltApplication)
{
    EXPECT_TRUE(Bundle::main().isValid());
    EXPECT_EQ(Bundle::main().bundleIdentifier(), QStringLiteral("com.orvanel.Lobpress"));
    EXPECT_FALSE(Bundle(QStringLiteral("/nonexistent/X.app")).isValid());
}
