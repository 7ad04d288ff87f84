// Opening plug-in bundles: what each kind of broken bundle is refused for, and
// that a good one creates a pane anew for every ask.

#include "PlugInTestApp.h"

#include "Lobpress/plugins/PlugInBundle.h"

#include <unistd.h>

using lobpress::plugins::PlugInBundle;
using Failure = PlugInBundle::Failure;

namespace {

// Runs PlugInBundle::open and createPaneController against fixture bundles laid out by a
// PlugInTestApp of each test's own. A failure can come at two stages: open reports it in the
// struct it returns, with a null bundle, while a bundle that opened can still fail to give a pane,
// which it tells through the Failure pointer and a null result. The first two tests are tables of
// expected failures, the second writing its own folders to vary Info.plist; the last asks one
// bundle twice.
TEST(PlugInBundle, EachBrokenBundleIsRefusedForItsOwnReason)
{
    PlugInTestApp app;
    struct Case
    {
        const char *fixture;
        Failure atOpen;
        Failure atCreate; // when it opened
    };
    const Case cases[] = {
        {"Plain", Failure::None, Failure::None},
        {"NoFactory", Failure::NoFactory, Failure::None},
        {"WrongVersion", Failure::WrongVersion, Failure::None},
        {"EarlierVersion", Failure::WrongVersion, Failure::None},
        {"NotAPane", Failure::None, Failure::NotAPane},
        {"FactoryThrows", Failure::Threw, Failure::None},
        {"ConstructorThrows", Failure::None, Failure::Threw},
        {"ConstructorThrowsInt", Failure::None, Failure::Threw},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fixture);
        const QString path = app.addPlugIn(QString::fromLatin1(c.fixture));
        PlugInBundle::Opened opened = PlugInBundle::open(app.plugIns, path, ::geteuid());
        EXPECT_EQ(opened.failure, c.atOpen) << opened.reason.toStdString();
        // Ends the whole test on a mismatch, since the lines below use the bundle. The NotAPane
        // row goes on from here: it opens with None, then creation gives NotAPane and no pane.
        ASSERT_EQ(opened.bundle != nullptr, c.atOpen == Failure::None);
        if (!opened.bundle)
            continue;
        EXPECT_EQ(opened.bundle->name(), QString::fromLatin1(c.fixture));
        // Starts at a value no row expects, so the check below fails if createPaneController
        // leaves it unwritten; success has to store None.
        Failure why = Failure::CannotLoad;
        auto pane = opened.bundle->createPaneController(&why);
        EXPECT_EQ(why, c.atCreate);
        EXPECT_EQ(pane != nullptr, c.atCreate == Failure::None);
    }
}

TEST(PlugInBundle, InfoPlistNamesOnlyASharedObjectInsideContents)
{
    PlugInTestApp app;
    struct Case
    {
        const char *what;
        QVariantMap info; // null: no Info.plist at all
        Failure failure;
    };
    const QString exe = QStringLiteral("CFBundleExecutable");
    const Case cases[] = {
        {"no Info.plist", {}, Failure::NotABundle},
        {"no executable named",
         {{QStringLiteral("NSPrincipalClass"), QStringLiteral("FixturePane")}},
         Failure::NoExecutable},
        {"executable missing", {{exe, QStringLiteral("Gone")}}, Failure::NoExecutable},
        {"executable outside Contents",
         {{exe, QStringLiteral("../../Plain.bundle/Contents/Plain")}},
         Failure::NoExecutable},
        {"not a shared object", {{exe, QStringLiteral("Info")}}, Failure::NoExecutable},
    };
    // Gives each row its own folder, Broken1 to Broken5, so a later row cannot pick up an earlier
    // row's Info.plist.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString bundle = app.plugIns + QStringLiteral("/Broken%1.bundle").arg(++n);
        // mkpath creates folders under the process's umask; the chmod calls pin both to 0755 so
        // the result does not vary with it.
        QDir().mkpath(bundle + QStringLiteral("/Contents"));
        ::chmod(QFile::encodeName(bundle).constData(), 0755);
        ::chmod(QFile::encodeName(bundle + QStringLiteral("/Contents")).constData(), 0755);
        if (!c.info.isEmpty()) {
            ASSERT_TRUE(platform::plist::writeFile(bundle + QStringLiteral("/Contents/Info.plist"), c.info));
        }
        const PlugInBundle::Opened opened = PlugInBundle::open(app.plugIns, bundle, ::geteuid());
        EXPECT_EQ(opened.failure, c.failure) << opened.reason.toStdString();
        EXPECT_EQ(opened.bundle, nullptr);
    }
}

TEST(PlugInBundle, EveryAskCreatesANewPane)
{
    PlugInTestApp app;
    const QString path = app.addPlugIn(QStringLiteral("Plain"));
    PlugInBundle::Opened opened = PlugInBundle::open(app.plugIns, path, ::geteuid());
    ASSERT_TRUE(opened.bundle);
    auto first = opened.bundle->createPaneController();
    auto second = opened.bundle->createPaneController();
    ASSERT_TRUE(first && second);
    // Both panes are still held here, so equal addresses could only mean one shared object.
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->panelName(), QStringLiteral("Plain"));
}

} // namespace
