#pragma once
// What the Save Applet tests share: a copy of the built bundle that carries a
// stand-in droplet maker, made once per test program and used as the main bundle
// while a test runs, and the stand-in's switch.
//
// The stand-in reads the hand-off (path.txt and Script.txt in the newest hand-off
// folder below $TMPDIR, the test's own), then writes the droplet (a bundle folder
// holding the script it received), or, with LOBPRESS_TEST_MAKER_WRITES_NOTHING
// set, ends with a failure status without writing anything.

#include "TestEnvironment.h"
#include "platform/Bundle.h"
#include "platform/Plist.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <unistd.h>

namespace applet {

/// Where the stand-in leaves the script it was handed, inside the droplet.
inline const QString kReceivedScript = QStringLiteral("/Contents/Resources/Script.txt");

inline QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

/// A copy of the built bundle's Info.plist and resources (the program and the
/// plug-ins are not needed here), with the stand-in maker or with no maker at all.
inline QString copyOfBundle(const QString &name, bool withMaker)
{
    const QString copy = testenv::freshDirectory(name) + QStringLiteral("/Lobpress.app");
    const QString contents = copy + QStringLiteral("/Contents");
    EXPECT_TRUE(QDir().mkpath(contents));
    EXPECT_TRUE(QFile::copy(testenv::bundleDirectory() + QStringLiteral("/Contents/Info.plist"),
                            contents + QStringLiteral("/Info.plist")));
    EXPECT_EQ(
        QProcess::execute(QStringLiteral("cp"),
                          {QStringLiteral("-R"), testenv::bundleDirectory() + QStringLiteral("/Contents/Resources"),
                           contents + QStringLiteral("/Resources")}),
        0);
    const QString maker = contents + QStringLiteral("/Resources/Lobforge.app");
    QDir(maker).removeRecursively(); // the real maker, once the bundle carries one
    if (!withMaker)
        return copy;
    EXPECT_TRUE(QDir().mkpath(maker + QStringLiteral("/Contents/MacOS")));
    EXPECT_TRUE(platform::plist::writeFile(
        maker + QStringLiteral("/Contents/Info.plist"),
        QVariantMap{{QStringLiteral("CFBundleExecutable"), QStringLiteral("Lobforge")},
                    {QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.orvanel.Lobforge")}}));
    const QString program = maker + QStringLiteral("/Contents/MacOS/Lobforge");
    EXPECT_TRUE(testenv::writeFile(program, "#!/bin/sh\n"
                                            "[ -n \"$LOBPRESS_TEST_MAKER_WRITES_NOTHING\" ] && exit 1\n"
                                            "handoff=$(ls -dt \"${TMPDIR:-/tmp}\"/lobpress-applet-* | head -n 1)\n"
                                            "target=$(cat \"$handoff/path.txt\")\n"
                                            "mkdir -p \"$target/Contents/Resources\" &&\n"
                                            "cp \"$handoff/Script.txt\" \"$target/Contents/Resources/Script.txt\"\n"));
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return copy;
}

/// The bundle with the stand-in maker in its resources (made once).
inline QString bundleWithStandInMaker()
{
    static const QString bundle = copyOfBundle(QStringLiteral("applet-bundle"), true);
    return bundle;
}

/// The bundle without a droplet maker (made once).
inline QString bundleWithoutMaker()
{
    static const QString bundle = copyOfBundle(QStringLiteral("applet-bundle-nomaker"), false);
    return bundle;
}

/// While it lives, the main bundle is a copy with the stand-in maker (or none), and the
/// temporary folder (where the hand-off goes, without a runtime folder) is one of
/// the test's own.
class MakerScope
{
public:
    explicit MakerScope(const QString &temporary, bool withMaker = true)
        : m_tmpdir("TMPDIR", temporary.toUtf8()), m_runtime("XDG_RUNTIME_DIR", QByteArray())
    {
        platform::Bundle::setMainBundlePath(withMaker ? bundleWithStandInMaker() : bundleWithoutMaker());
    }
    ~MakerScope() { platform::Bundle::setMainBundlePath(QString()); }
    MakerScope(const MakerScope &) = delete;
    MakerScope &operator=(const MakerScope &) = delete;

private:
    testenv::ScopedEnv m_tmpdir;
    testenv::ScopedEnv m_runtime;
};

} // namespace applet
