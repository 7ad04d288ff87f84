// Plug-in host: loading real plug-in bundles (roles, untreed, nested, broken ones,
// refused ones), the pane-building tick, rebuilds, window events and the
// rule-engine registry of replaced panes.

#include "PlugInTestApp.h"

#include "platform/Bundle.h"
#include "platform/Exception.h"
#include "platform/SystemLog.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <unistd.h>

using lobpress::plugins::PanePlugInInterface;
using lobpress::plugins::PanePlugInMgr;

namespace {

const QString kRefusedLine = QStringLiteral("### ## plug-in refused: ");

/// The view a fixture pane made, found without asking the pane again.
QWidget *builtView(const QString &bundleName, const QString &role = QString())
{
    for (QWidget *widget : QApplication::allWidgets())
        if (widget->objectName() == bundleName && widget->property("role").toString() == role)
            return widget;
    return nullptr;
}

int viewProperty(PanePlugInMgr &host, const QString &paneName, const char *name)
{
    QWidget *view = host.panelViewOfBundleName(paneName);
    return view ? view->property(name).toInt() : -1;
}

class PanePlugInMgrTest : public ::testing::Test
{
protected:
    PanePlugInMgr &makeHost()
    {
        host = std::make_unique<PanePlugInMgr>(app.environment());
        return *host;
    }

    PlugInTestApp app;
    std::unique_ptr<PanePlugInMgr> host;
};

// ------------------------------------------------------------------ loading

TEST_F(PanePlugInMgrTest, EveryUsableBundleBelowThePlugInsFolderBecomesAPane)
{
    struct Case
    {
        const char *fixture;
        const char *folder;
        bool registered;
        const char *logged; // why a refused bundle is not a pane, for whoever installed it
    };
    const Case cases[] = {
        {"Plain", "", true, nullptr},
        {"Outer", "", true, nullptr}, // and the Nested bundle inside it
        {"Finish", "Vendor/Deep", true, nullptr},
        {"Throws", "", true, nullptr}, // registered; it only has no view
        {"NoFactory", "", false, "NoFactory.so exports no lobpress_plugin_factory"},
        {"WrongVersion", "", false, "WrongVersion.so is built for plug-in interface"},
        {"EarlierVersion", "", false, "EarlierVersion.so is built for plug-in interface"},
        {"NotAPane", "", false, "is not an option pane"},
        {"Refuses", "", false, nullptr}, // its own answer, nothing to explain
    };
    for (const Case &c : cases)
        app.addPlugIn(QString::fromLatin1(c.fixture), QString::fromLatin1(c.folder));
    app.setPanesTree(PlugInTestApp::root({PlugInTestApp::item(QStringLiteral("Plain"))}));

    platform::log::Capture log;
    PanePlugInMgr &mgr = makeHost();
    EXPECT_FALSE(mgr.hasPlugInTable());
    ASSERT_TRUE(mgr.loadPlugIns());
    for (const Case &c : cases) {
        const auto refusedBecause = [&c](const QString &line) {
            return line.contains(kRefusedLine) && line.contains(QString::fromLatin1(c.logged));
        };
        if (c.logged) {
            EXPECT_TRUE(std::ranges::any_of(log.lines(), refusedBecause)) << c.fixture << "\n"
                                                                          << log.lines().join(u'\n').toStdString();
        }
    }
    const QStringList names = mgr.paneNames();
    for (const Case &c : cases)
        EXPECT_EQ(names.contains(QString::fromLatin1(c.fixture)), c.registered) << c.fixture;
    EXPECT_TRUE(names.contains(QStringLiteral("Nested")));
    EXPECT_EQ(names.size(), 5) << names.join(u',').toStdString();
    EXPECT_EQ(mgr.panelNameOfBundleName(QStringLiteral("Outer")), QStringLiteral("Outer"));
    EXPECT_EQ(mgr.panelViewOfBundleName(QStringLiteral("Throws")), nullptr);
    EXPECT_EQ(mgr.panelViewOfBundleName(QStringLiteral("Missing")), nullptr);
    ASSERT_NE(mgr._bundleForPlugInWithName(QStringLiteral("Nested")), nullptr);
    EXPECT_TRUE(mgr._bundleForPlugInWithName(QStringLiteral("Nested"))
                    ->bundlePath()
                    .endsWith(QStringLiteral("Outer.bundle/Contents/PlugIns/Nested.bundle")));
}

TEST_F(PanePlugInMgrTest, PlugInCodeThatThrowsSkipsOnlyItsOwnBundle)
{
    struct Case
    {
        const char *fixture;
        const char *step;
        const char *exception;
    };
    // They sort before the good bundles, so loading must go on after each.
    const Case cases[] = {
        {"ConstructorThrows", "creating its principal class", "std::bad_alloc"},
        {"ConstructorThrowsInt", "creating its principal class", "an exception of type int"},
        {"FactoryThrows", "lobpress_plugin_factory", "this factory is broken"},
        {"NameThrows", "panelName", "this pane has no name"},
    };
    for (const Case &c : cases)
        app.addPlugIn(QString::fromLatin1(c.fixture));
    app.addPlugIn(QStringLiteral("Plain"));
    app.addPlugIn(QStringLiteral("WillShowThrows"));

    platform::log::Capture log;
    PanePlugInMgr &mgr = makeHost();
    ASSERT_TRUE(mgr.loadPlugIns());
    EXPECT_EQ(mgr.paneNames(), QStringList({QStringLiteral("Plain"), QStringLiteral("WillShowThrows")}));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fixture);
        const QString line = log.lines().filter(QString::fromLatin1(c.fixture) + QStringLiteral(".bundle")).value(0);
        EXPECT_TRUE(line.startsWith(QStringLiteral("### ## plug-in "))) << log.lines().join(u'\n').toStdString();
        EXPECT_TRUE(
            line.contains(QStringLiteral(" failed in %1: %2").arg(QLatin1String(c.step), QLatin1String(c.exception))))
            << line.toStdString();
    }

    // A pane that throws in willShow leaves the others theirs, and the host ready.
    mgr.willShowAllBundle();
    EXPECT_TRUE(mgr.isInitializedNetworkData());
    EXPECT_EQ(viewProperty(mgr, QStringLiteral("Plain"), "willShow"), 1);
    EXPECT_EQ(viewProperty(mgr, QStringLiteral("WillShowThrows"), "willShow"), 1);
    EXPECT_TRUE(log.containsPart(QStringLiteral("plug-in WillShowThrows failed in willShow: this pane cannot show")))
        << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(mgr.panelNameOfBundleName(QStringLiteral("Plain")), QStringLiteral("Plain"));
}

TEST_F(PanePlugInMgrTest, ABundleNamedInRolesIsOnePanePerRoleAndKnowsItsRole)
{
    app.addPlugIn(QStringLiteral("Finish"));
    app.addPlugIn(QStringLiteral("Plain"));
    app.addPlugIn(QStringLiteral("Outer")); // named nowhere in the tree
    const QVariantMap back{{QStringLiteral("mainKeyword"), QStringLiteral("OVFinish")},
                           {QStringLiteral("back"), PlugInTestApp::item(QStringLiteral("Finish+Back"))}};
    QVariantMap finishing = PlugInTestApp::item(QStringLiteral("Finish+Front"));
    finishing.insert(QStringLiteral("dependency"), back);
    const QVariantMap tree = PlugInTestApp::root({PlugInTestApp::item(QStringLiteral("Plain"), {finishing})});
    app.setPanesTree(tree);

    PanePlugInMgr &mgr = makeHost();
    ASSERT_TRUE(mgr.loadPlugIns());
    EXPECT_EQ(mgr.paneNames(),
              (QStringList{QStringLiteral("Finish+Back"), QStringLiteral("Finish+Front"), QStringLiteral("Nested"),
                           QStringLiteral("Outer"), QStringLiteral("Plain")}));

    PanePlugInInterface *front = mgr.paneControllerOfBundleName(QStringLiteral("Finish+Front"));
    PanePlugInInterface *rear = mgr.paneControllerOfBundleName(QStringLiteral("Finish+Back"));
    ASSERT_TRUE(front && rear);
    EXPECT_NE(front, rear);
    EXPECT_EQ(mgr.roleName(front), QStringLiteral("Front"));
    EXPECT_EQ(mgr.roleName(rear), QStringLiteral("Back"));
    EXPECT_TRUE(mgr.roleName(mgr.paneControllerOfBundleName(QStringLiteral("Plain"))).isNull());
    EXPECT_TRUE(mgr.roleName(nullptr).isNull());
    // The pane asked its role while building its view.
    EXPECT_NE(builtView(QStringLiteral("Finish"), QStringLiteral("Front")), nullptr);

    QStringList named;
    mgr._populatePlugInNamesArray(named, tree);
    EXPECT_EQ(named,
              (QStringList{QStringLiteral("Plain"), QStringLiteral("Finish+Front"), QStringLiteral("Finish+Back")}));
}

TEST_F(PanePlugInMgrTest, LoadingAgainKeepsPlainPanesAndRenewsRolePanes)
{
    app.addPlugIn(QStringLiteral("Finish"));
    app.addPlugIn(QStringLiteral("Plain"));
    app.setPanesTree(PlugInTestApp::root({PlugInTestApp::item(QStringLiteral("Finish+Front"))}));
    PanePlugInMgr &mgr = makeHost();
    ASSERT_TRUE(mgr.loadPlugIns());
    PanePlugInInterface *plain = mgr.paneControllerOfBundleName(QStringLiteral("Plain"));
    QPointer<QWidget> plainView = mgr.panelViewOfBundleName(QStringLiteral("Plain"));
    QPointer<QWidget> oldFrontView = mgr.panelViewOfBundleName(QStringLiteral("Finish+Front"));

    ASSERT_TRUE(mgr.loadPlugIns());
    EXPECT_EQ(mgr.paneControllerOfBundleName(QStringLiteral("Plain")), plain);
    PanePlugInInterface *renewed = mgr.paneControllerOfBundleName(QStringLiteral("Finish+Front"));
    ASSERT_NE(renewed, nullptr);
    EXPECT_NE(mgr.panelViewOfBundleName(QStringLiteral("Finish+Front")), oldFrontView.data());
    EXPECT_EQ(mgr.roleName(renewed), QStringLiteral("Front"));
    // The replaced pane goes once the event loop is back, with its view.
    QTRY_VERIFY(oldFrontView.isNull());
    EXPECT_FALSE(plainView.isNull());
}

TEST_F(PanePlugInMgrTest, LoadingByNameAnswersOnlyAPaneItRegistered)
{
    app.addPlugIn(QStringLiteral("Plain"));
    app.addPlugIn(QStringLiteral("Refuses"));
    PanePlugInMgr &mgr = makeHost();
    // Refused by its own initializePanel: discarded, so nothing to hand out.
    EXPECT_EQ(mgr._loadPaneControllerWithName(QStringLiteral("Refuses")), nullptr);
    EXPECT_FALSE(mgr.hasPlugInTable());
    EXPECT_EQ(mgr._loadPaneControllerWithName(QStringLiteral("Missing")), nullptr);

    PanePlugInInterface *plain = mgr._loadPaneControllerWithName(QStringLiteral("Plain"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(mgr.paneControllerOfBundleName(QStringLiteral("Plain")), plain);
    EXPECT_EQ(mgr._loadPaneControllerWithName(QStringLiteral("Plain")), nullptr) << "registered once only";
}

TEST_F(PanePlugInMgrTest, WithoutAPanesTreeEveryBundleLoadsWithoutRole)
{
    app.addPlugIn(QStringLiteral("Finish"));
    PanePlugInMgr &mgr = makeHost();
    platform::log::Capture log;
    ASSERT_TRUE(mgr.loadPlugIns());
    EXPECT_EQ(mgr.paneNames(), QStringList{QStringLiteral("Finish")});
    EXPECT_FALSE(mgr.panesTreeDictionary().has_value());
    EXPECT_EQ(log.lines().count(QStringLiteral("### Error: panesTreeDictionary does not loaded.")), 2)
        << "logged at every attempt";
}

// ------------------------------------------------------------------ trust

TEST_F(PanePlugInMgrTest, BundlesOthersCouldHaveChangedAreRefusedAndLogged)
{
    const bool root = ::geteuid() == 0;
    const uid_t stranger = 65534;
    struct Case
    {
        const char *what;
        const char *folder;
        std::function<void(const QString &bundle)> spoil;
        const char *because;
        bool needsRoot;
    };
    const auto chmodPath = [](const QString &path, mode_t mode) {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    };
    const Case cases[] = {
        {"shared object writable by all", "",
         [&](const QString &b) { chmodPath(b + QStringLiteral("/Contents/Plain.so"), 0757); },
         "is writable by other users", false},
        {"bundle folder writable by its group", "", [&](const QString &b) { chmodPath(b, 0775); },
         "is writable by other users", false},
        {"a folder above the bundle writable by all", "Vendor",
         [&](const QString &b) { chmodPath(QFileInfo(b).path(), 0777); }, "is writable by other users", false},
        {"Info.plist owned by a stranger", "",
         [&](const QString &b) {
             ASSERT_EQ(
                 ::chown(QFile::encodeName(b + QStringLiteral("/Contents/Info.plist")).constData(), stranger, stranger),
                 0);
         },
         "is owned by user 65534, neither the installing user", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && !root)
            continue; // only root can give a file away
        PlugInTestApp own;
        app = own;
        const QString bundle = app.addPlugIn(QStringLiteral("Plain"), QString::fromLatin1(c.folder));
        c.spoil(bundle);
        platform::log::Capture log;
        PanePlugInMgr &mgr = makeHost();
        EXPECT_FALSE(mgr.loadPlugIns());
        EXPECT_TRUE(log.containsPart(kRefusedLine)) << log.lines().join(u'\n').toStdString();
        EXPECT_TRUE(log.containsPart(QString::fromLatin1(c.because))) << log.lines().join(u'\n').toStdString();
    }
}

TEST_F(PanePlugInMgrTest, ALinkOutOfThePlugInsFolderIsNotFollowed)
{
    const QString outside = QStringLiteral(LOBPRESS_PLUGIN_FIXTURES_DIR "/Plain.bundle");
    ASSERT_TRUE(QFile::link(outside, app.plugIns + QStringLiteral("/Plain.bundle")));
    platform::log::Capture log;
    PanePlugInMgr &mgr = makeHost();
    EXPECT_FALSE(mgr.loadPlugIns());
    EXPECT_TRUE(log.containsPart(QStringLiteral("is a symbolic link")));
}

// ---------------------------------------------------------------- building

TEST_F(PanePlugInMgrTest, OneViewPerTickThenNo)
{
    PanePlugInMgr &empty = makeHost();
    EXPECT_FALSE(empty.loadPanelView()) << "no table yet";

    app.addPlugIn(QStringLiteral("Plain"));
    app.addPlugIn(QStringLiteral("Finish"));
    app.setPanesTree(PlugInTestApp::root(
        {PlugInTestApp::item(QStringLiteral("Finish+Front")), PlugInTestApp::item(QStringLiteral("Finish+Back"))}));
    PanePlugInMgr &mgr = makeHost();
    ASSERT_TRUE(mgr.loadPlugIns());
    ASSERT_EQ(mgr.paneNames().size(), 3);
    EXPECT_EQ(builtView(QStringLiteral("Plain")), nullptr) << "loading builds no view";
    for (int tick = 1; tick <= 3; ++tick)
        EXPECT_TRUE(mgr.loadPanelView()) << tick;
    EXPECT_FALSE(mgr.loadPanelView());
    EXPECT_FALSE(mgr.loadPanelView());
    const std::pair<const char *, const char *> panes[] = {{"Plain", ""}, {"Finish", "Front"}, {"Finish", "Back"}};
    for (const auto &[name, role] : panes) {
        QWidget *view = builtView(QString::fromLatin1(name), QString::fromLatin1(role));
        ASSERT_NE(view, nullptr) << name << role;
        EXPECT_EQ(view->property("viewRequests").toInt(), 1) << name << role;
    }
}

TEST_F(PanePlugInMgrTest, APaneWhoseViewThrowsDoesNotStopTheTicks)
{
    app.addPlugIn(QStringLiteral("Plain"));
    app.addPlugIn(QStringLiteral("Throws"));
    PanePlugInMgr &mgr = makeHost();
    ASSERT_TRUE(mgr.loadPlugIns());
    EXPECT_TRUE(mgr.loadPanelView());
    EXPECT_TRUE(mgr.loadPanelView());
    EXPECT_FALSE(mgr.loadPanelView());
    EXPECT_NE(builtView(QStringLiteral("Plain")), nullptr);
    EXPECT_EQ(mgr.safeInvokePanelViewFor(nullptr), nullptr);
    EXPECT_NE(mgr.paneControllerOfBundleName(QStringLiteral("Throws")), nullptr);
}

TEST_F(PanePlugInMgrTest, RebuildReopensOnlyAnOpenPpdAndRereadsTheTree)
{
    app.addPlugIn(QStringLiteral("Finish"));
    app.setPanesTree(PlugInTestApp::root({PlugInTestApp::item(QStringLiteral("Finish+Front"))}));
    PanePlugInMgr &mgr = makeHost();
    ASSERT_TRUE(mgr.loadPlugIns());
    ASSERT_EQ(mgr.paneNames(), QStringList{QStringLiteral("Finish+Front")});

    // Before any PPD was opened: success, and still none open.
    app.setPanesTree(PlugInTestApp::root({PlugInTestApp::item(QStringLiteral("Finish+Back"))}));
    EXPECT_TRUE(mgr.rebuildPanes(QStringLiteral("Missing.ppd"), QString()));
    EXPECT_FALSE(mgr.hasOpenPpd());
    // The tree was read again; a pane the new tree no longer names stays registered.
    EXPECT_EQ(mgr.paneNames(), (QStringList{QStringLiteral("Finish+Back"), QStringLiteral("Finish+Front")}));
    // Every pane was asked for its view.
    ASSERT_NE(builtView(QStringLiteral("Finish"), QStringLiteral("Back")), nullptr);
    ASSERT_NE(builtView(QStringLiteral("Finish"), QStringLiteral("Front")), nullptr);

    ASSERT_NE(mgr.ppdInformation(), nullptr);
    EXPECT_TRUE(mgr.rebuildPanes(PlugInTestApp::kPpdName, QString()));
    EXPECT_TRUE(mgr.hasOpenPpd());
    EXPECT_FALSE(mgr.rebuildPanes(QStringLiteral("Missing.ppd"), QString()));
    EXPECT_FALSE(mgr.hasOpenPpd());
    // The configured PPD comes back at the next ask.
    EXPECT_NE(mgr.ppdInformation(), nullptr);
}

TEST_F(PanePlugInMgrTest, AReplacedPaneTakesItsControlsOutOfTheRuleEngine)
{
    app.addPlugIn(QStringLiteral("Finish"));
    app.addPlugIn(QStringLiteral("Plain"));
    app.setPanesTree(PlugInTestApp::root(
        {PlugInTestApp::item(QStringLiteral("Finish+Front")), PlugInTestApp::item(QStringLiteral("Finish+Back"))}));
    PanePlugInMgr &mgr = makeHost();
    ASSERT_TRUE(mgr.loadPlugIns());
    const auto buildAll = [&] {
        for (const QString &name : mgr.paneNames())
            mgr.buildPaneUi(mgr.paneControllerOfBundleName(name), mgr._bundleForPlugInWithName(name));
    };
    const auto registered = [&](const char *keyword) {
        return mgr.vktlMgr().getControlsDictionary().value(QString::fromLatin1(keyword)).size();
    };
    buildAll();
    ASSERT_EQ(registered("FinishOption"), 2);
    ASSERT_EQ(registered("PlainOption"), 1);

    ASSERT_TRUE(mgr.rebuildPanes(PlugInTestApp::kPpdName, QString()));
    EXPECT_EQ(registered("FinishOption"), 0) << "the replaced panes' controls are gone";
    EXPECT_EQ(registered("PlainOption"), 1) << "a kept pane keeps its controls";
    buildAll();
    EXPECT_EQ(registered("FinishOption"), 2) << "only the new panes' controls";
    // Every registered control is alive once the replaced panes are deleted.
    QApplication::processEvents();
    EXPECT_EQ(mgr.vktlMgr().getAllValueDictionary().value(QStringLiteral("FinishOption")).toString(),
              QStringLiteral("Default"));
}

// ------------------------------------------------------------ window events

TEST_F(PanePlugInMgrTest, PaneWideCallsBeforeAnyPaneRaiseTheTableException)
{
    PanePlugInMgr &mgr = makeHost();
    const std::function<void()> calls[] = {
        [&] { mgr.updateEnabledStates(0, false, false, false); },
        [&] { mgr.updateProfilesOfAllBundles(QStringLiteral("/p.cps")); },
        [&] { mgr._setProfilePath(QStringLiteral("/p.cps")); },
    };
    for (const auto &call : calls) {
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const platform::Exception &e) {
            EXPECT_EQ(e.name(), PanePlugInMgr::kInternalInconsistencyException);
            EXPECT_EQ(e.reason(), QStringLiteral("## plug-in table is nil"));
        }
    }
    // Telling the panes to show needs no table.
    mgr.willShowAllBundle();
    EXPECT_TRUE(mgr.isInitializedNetworkData());
}

TEST_F(PanePlugInMgrTest, WindowEventsReachEveryPane)
{
    app.addPlugIn(QStringLiteral("Plain"));
    app.addPlugIn(QStringLiteral("Outer"));
    PanePlugInMgr &mgr = makeHost();
    ASSERT_TRUE(mgr.loadPlugIns());
    EXPECT_FALSE(mgr.isInitializedNetworkData());

    mgr.willShowAllBundle();
    EXPECT_TRUE(mgr.isInitializedNetworkData());
    mgr.updateEnabledStates(1, true, false, true);
    mgr._setProfilePath(QStringLiteral("/profiles/a.cps"));
    mgr.updateProfilesOfAllBundles(QStringLiteral("/profiles/a.cps"));
    EXPECT_EQ(mgr.currentProfilePath(), QStringLiteral("/profiles/a.cps"));
    for (const QString &pane : {QStringLiteral("Plain"), QStringLiteral("Outer")}) {
        EXPECT_EQ(viewProperty(mgr, pane, "willShow"), 1) << pane.toStdString();
        EXPECT_EQ(viewProperty(mgr, pane, "profileUiInformations"), 2) << pane.toStdString();
    }
    mgr.updateProfileByBundleName(QStringLiteral("Missing"), QStringLiteral("/other.cps"));
    EXPECT_EQ(mgr.currentProfilePath(), QStringLiteral("/profiles/a.cps")) << "no pane, no change";
}

TEST_F(PanePlugInMgrTest, ApplicationSettingsComeFromTheInfoPlistFile)
{
    struct Case
    {
        const char *what;
        QVariantMap info;
        bool podFileExists;
        QString uiFilePath; // relative to Resources, empty: none
        bool tabTree, hiddenCopies;
    };
    const Case cases[] = {
        {"nothing set", {}, false, {}, false, false},
        {"host control plist present",
         {{QStringLiteral("OVPOD"), QStringLiteral("HostUI")},
          {QStringLiteral("OVTabTreeView"), true},
          {QStringLiteral("isHiddenNumCopies"), true}},
         true,
         QStringLiteral("HostUI.plist"),
         true,
         true},
        {"host control plist named but missing",
         {{QStringLiteral("OVPOD"), QStringLiteral("HostUI")}},
         false,
         {},
         false,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PlugInTestApp own;
        app = own;
        app.setInfo(c.info);
        if (c.podFileExists) {
            ASSERT_TRUE(platform::plist::writeFile(app.resources + QStringLiteral("/HostUI.plist"), QVariantMap()));
        }
        PanePlugInMgr &mgr = makeHost();
        EXPECT_EQ(mgr.isPOD(), c.info.value(QStringLiteral("OVPOD")).toString());
        EXPECT_EQ(mgr.getUIFilePath(), c.uiFilePath.isEmpty() ? QString() : app.resources + u'/' + c.uiFilePath);
        EXPECT_EQ(mgr.getTabTreeView(), c.tabTree);
        EXPECT_EQ(mgr.isHiddenNumCopies(), c.hiddenCopies);
        EXPECT_FALSE(mgr.isHiddenDuplex());
        EXPECT_FALSE(mgr.isHiddenCollate());
    }
}

TEST(PanePlugInMgrNames, PaneNamesSplitAtTheFirstPlus)
{
    struct Case
    {
        const char *pane, *bundle, *role; // role null: none
    };
    const Case cases[] = {
        {"Finish+Front", "Finish", "Front"},
        {"Finish", "Finish", nullptr},
        {"Finish+Front+Left", "Finish", "Front+Left"},
        {"Finish+", "Finish", ""},
    };
    for (const Case &c : cases) {
        QString bundle, role;
        PanePlugInMgr::_separateBundleName(QString::fromLatin1(c.pane), &bundle, &role);
        EXPECT_EQ(bundle, QString::fromLatin1(c.bundle)) << c.pane;
        EXPECT_EQ(role.isNull(), c.role == nullptr) << c.pane;
        if (c.role) {
            EXPECT_EQ(role, QString::fromLatin1(c.role)) << c.pane;
        }
    }
    EXPECT_EQ(PanePlugInMgr::_composeBundleName(QStringLiteral("Finish"), QStringLiteral("Back")),
              QStringLiteral("Finish+Back"));
}

} // namespace
