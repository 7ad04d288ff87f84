// The option tree in a real QTreeView: which part of the panes tree it shows, row
// texts, icons and gray panes, which rows can be selected, the refresh that opens
// exactly the branches leading to differing items, the column widening, the values
// and profile it keeps, and the same tree over a real plug-in host. Renders
// tests/plugins/renders/PrintOptionTree.png under the build folder.

#include "PlugInTestApp.h"
#include "TreeHostFake.h"

#include "Lobpress/plugins/ui/PrintOptionTreeDataSource.h"
#include "TestEnvironment.h"
#include "platform/Exception.h"

#include <QDir>
#include <QHeaderView>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

using lobpress::plugins::PrintOptionTreeDataSource;
using namespace treeitems;

namespace {

// Drives a PrintOptionTreeDataSource bound to a QTreeView, with a fake host supplying the panes
// tree and the loaded panes. A test binds a tree, which fills the rows, and then calls
// updatePrintOption or updateProfilePath; their second argument decides whether the tree is
// refreshed as well. Results are read back through the model's indexes and the view's expansion,
// selection and column width. The last test stands apart from the fixture and puts a loaded
// plug-in host behind the same model.
class PrintOptionTreeTest : public ::testing::Test
{
protected:
    // Only these three bundle names count as loaded, each with the name its row shows. A test gets
    // a gray row by naming any other pane, such as Missing.
    PrintOptionTreeTest()
    {
        view.resize(260, 300);
        view.setHeaderHidden(true);
        host.loadedPanes = {{"Page", "Paper"}, {"Finish", "Finishing"}, {"ColorDetailsRGB_", "RGB"}};
    }

    // The host must hold the tree before the model is bound, since binding is what makes the model
    // take it up; a test that changes the tree binds again.
    void bind(const QVariantMap &tree, bool expandDependency = false)
    {
        host.tree = tree;
        model.setOutlineView(&view, expandDependency);
    }

    QStringList texts(const QModelIndex &parent = QModelIndex()) const
    {
        QStringList all;
        for (int row = 0; row < model.rowCount(parent); ++row)
            all.append(model.index(row, 0, parent).data().toString());
        return all;
    }

    // Walks down from the invisible root, so {0, 1} is the second child of the first top row. Each
    // row must exist: an invalid index stands for the root, and the next step would count from the
    // top again.
    QModelIndex at(const QList<int> &rows) const
    {
        QModelIndex index;
        for (int row : rows)
            index = model.index(row, 0, index);
        return index;
    }

    // Copies of a QIcon share their cache key, so this tells whether the row hands out that very
    // icon, not whether two pictures look alike.
    bool sameIcon(const QModelIndex &index, const QIcon &icon) const
    {
        return index.data(Qt::DecorationRole).value<QIcon>().cacheKey() == icon.cacheKey();
    }

    // Declared before the model, which is constructed from it; destruction runs in reverse, so the
    // view goes first and the host last.
    TreeHostFake host;
    PrintOptionTreeDataSource model{host};
    QTreeView view;
};

TEST_F(PrintOptionTreeTest, TheCurrentSettingsItemChoosesWhatIsShown)
{
    const QVariantMap current = named("CurrentSetting", {pane("Page"), pane("Finish")});
    struct Case
    {
        const char *name;
        QVariantList rootItems;
        QStringList rows;
    };
    // The position of CurrentSetting among the root items decides. In the first row its children
    // Page and Finish become the top rows Paper and Finishing, and the RGB pane is left out.
    // Standing alone it is both first and last, and counts as first; otherwise nothing would be
    // shown.
    const Case cases[] = {
        {"first: only its subtree", {current, pane("ColorDetailsRGB_")}, {"Paper", "Finishing"}},
        {"last: everything but it", {pane("ColorDetailsRGB_"), named("Group"), current}, {"RGB", "Group"}},
        {"between: the whole tree",
         {pane("ColorDetailsRGB_"), current, named("Group")},
         {"RGB", "CurrentSetting", "Group"}},
        {"alone: only its subtree", {current}, {"Paper", "Finishing"}},
        {"no tree at all", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bind(root(c.rootItems));
        EXPECT_EQ(texts(), c.rows);
    }
    // Differs from the last row above, where a root existed but had no items: here the host has no
    // tree, and rebinding must also drop the rows shown before.
    host.tree.reset();
    model.setOutlineView(&view, false);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(PrintOptionTreeTest, RowsTakeTheirTextsAndIconsFromTheItemOrItsPane)
{
    QVariantMap aliasedPane = aliased("Shown name");
    aliasedPane.insert("bundleName", "Page");
    // Has no name of its own, only a child with a plug-in name: Stamp_front is expected to show as
    // Stamp after two spaces.
    QVariantMap plugInGroup{{"items", QVariantList{QVariantMap{{"plugInName", "Stamp_front"}}}}};
    bind(root({aliasedPane, named("Group"), pane("Page"), pane("ColorDetailsRGB_"), pane("Missing"),
               differing(pane("Finish")), plugInGroup, QVariantMap{}}));
    enum Icon { Folder, Normal, Differs };
    struct Case
    {
        QString text;
        Icon icon;
        bool gray;
    };
    const Case cases[] = {
        {"Shown name", Normal, false},                             // the alias wins over the pane's name
        {"Group", Folder, false},      {"Paper", Folder, false},   // the pane's own name
        {"RGB", Normal, false},                                    // a colour detail pane
        {"Missing", Folder, true},                                 // not loaded: its localized bundle name, in gray
        {"Finishing", Differs, false}, {"  Stamp", Normal, false}, // the plug-in its first child names
        {"", Normal, false},
    };
    // Guards the loop below, which uses the row number as an index into the table.
    ASSERT_EQ(model.rowCount(), int(std::size(cases)));
    for (int row = 0; row < model.rowCount(); ++row) {
        const Case &c = cases[row];
        SCOPED_TRACE(c.text.toStdString());
        const QModelIndex index = model.index(row, 0);
        EXPECT_EQ(index.data().toString(), c.text);
        const QIcon &icon = c.icon == Folder   ? model.folderIcon()
                            : c.icon == Normal ? model.normalItemIcon()
                                               : model.differWithDefaultIcon();
        EXPECT_TRUE(sameIcon(index, icon));
        EXPECT_EQ(model.isGrayed(index), c.gray);
        // Rows that are not gray give no foreground at all, leaving the colour to the view.
        EXPECT_EQ(index.data(Qt::ForegroundRole).isValid(), c.gray);
    }
    // Null icons all have the same cache key, so without these checks the icon comparisons above
    // could pass with no icons at all.
    EXPECT_FALSE(model.folderIcon().isNull());
    EXPECT_FALSE(model.normalItemIcon().isNull());
    EXPECT_FALSE(model.differWithDefaultIcon().isNull());
}

TEST_F(PrintOptionTreeTest, APaneTheHostHasNotLoadedCannotBeSelected)
{
    bind(root({pane("Missing"), pane("Page"), named("Group")}));
    // The clicks below need a laid-out window, because visualRect supplies their position in the
    // viewport.
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    struct Case
    {
        int row;
        bool selectable;
    };
    for (const Case &c : {Case{0, false}, Case{1, true}, Case{2, true}}) {
        SCOPED_TRACE(c.row);
        const QModelIndex index = model.index(c.row, 0);
        EXPECT_EQ(bool(model.flags(index) & Qt::ItemIsSelectable), c.selectable);
        // Clears what the previous click selected, so the check sees only the effect of this one.
        view.clearSelection();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(index).center());
        EXPECT_EQ(view.selectionModel()->isSelected(index), c.selectable);
    }
}

TEST_F(PrintOptionTreeTest, ARefreshOpensExactlyTheBranchesLeadingToDifferingItems)
{
    // Paper > Sizes > Custom (differs) two levels down; Finishing > Staple; Group >
    // Finishing (differs, with children of its own).
    bind(root({pane("Page", {named("Sizes", {differing(named("Custom")), named("Standard")}), named("Trays")}),
               pane("Finish", {named("Staple")}), named("Group", {differing(pane("Finish", {named("Punch")}))})}));
    view.show();
    // Opens everything first, so the refresh has to close branches too; otherwise the rows
    // expected closed would pass untouched.
    view.expandAll();
    model.updatePrintOption(QVariantMap{{"PageSize", "A4"}}, true);

    struct Case
    {
        const char *name;
        QList<int> path;
        bool open;
    };
    const Case cases[] = {
        {"Paper", {0}, true},
        {"Sizes", {0, 0}, true},
        {"Custom", {0, 0, 0}, false},
        {"Trays", {0, 1}, false},
        {"Finishing", {1}, false},
        {"Group", {2}, true},
        {"Group/Finishing", {2, 0}, false}, // differs itself, but nothing below it does
    };
    // Looks every path up anew, as indexes from before a refresh may no longer hold. An ASSERT in
    // here leaves only the lambda, and the test goes on.
    const auto check = [&] {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            ASSERT_TRUE(at(c.path).isValid());
            EXPECT_EQ(view.isExpanded(at(c.path)), c.open);
        }
    };
    check();
    // After every refresh, whatever the user opened meanwhile.
    view.expandAll();
    // Making a row current also selects it, which gives the refresh a selection to clear.
    view.setCurrentIndex(at({1}));
    model.updateProfilePath(std::nullopt, true);
    check();
    EXPECT_FALSE(view.selectionModel()->hasSelection());
    // Without finish nothing is read again.
    view.expandAll();
    model.updatePrintOption(QVariantMap(), false);
    // Finishing leads to nothing that differs, so a refresh would have closed it; still open, it
    // shows that none took place.
    EXPECT_TRUE(view.isExpanded(at({1})));
}

TEST_F(PrintOptionTreeTest, ATextWiderThanItsColumnWidensItByFortyPixels)
{
    view.resize(120, 200);
    const QString longText = QStringLiteral("A rather long option group name");
    const QString grayText = QStringLiteral("An even longer name of a pane that is not loaded here");
    // The refresh opens Top alone. The gray text and the doubled text under Closed are both longer
    // than the one under Top, so counting either would give a wider column than expected.
    bind(root({named("Top", {differing(aliased(longText))}), pane(grayText),
               named("Closed", {aliased(longText + longText)})}));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    model.updatePrintOption(std::nullopt, true);

    const QFontMetrics metrics(view.font());
    // One level down, below top rows with their own branch marks.
    const int expected = 2 * view.indentation() + metrics.horizontalAdvance(longText) + 40;
    EXPECT_EQ(view.columnWidth(0), expected);
    // Rules out a column that merely fills the view.
    EXPECT_GT(view.columnWidth(0), view.viewport()->width());

    // A gray text never widens; an opened branch widens for its rows.
    view.expand(at({2}));
    EXPECT_EQ(view.columnWidth(0), 2 * view.indentation() + metrics.horizontalAdvance(longText + longText) + 40);
}

TEST_F(PrintOptionTreeTest, ItemsAreResolvedAsTheBindingAsks)
{
    for (bool expand : {false, true}) {
        // Forgets the flags of the previous binding, which were recorded with the other value.
        host.resolveFlags.clear();
        bind(root({pane("Page", {named("Sizes")})}), expand);
        // With no flags recorded the count below would compare 0 with 0 and pass.
        ASSERT_FALSE(host.resolveFlags.isEmpty());
        EXPECT_EQ(host.resolveFlags.count(expand), host.resolveFlags.size());
    }
}

TEST_F(PrintOptionTreeTest, ValuesAndProfileAreKeptAsGiven)
{
    bind(root({pane("Page")}));
    const QVariantMap values{{"PageSize", "A4"}};
    model.updatePrintOption(values, false);
    // An absent value means no change, so the map given before must survive; the profile path
    // follows the same rule below.
    model.updatePrintOption(std::nullopt, false);
    EXPECT_EQ(model.currentPrintOption(), values);

    const QString cps = testenv::freshDirectory("tree-profile") + "/Glossy.cps";
    ASSERT_TRUE(testenv::writeFile(cps, "NAME=Glossy\nGamma=1.8\n"));
    model.updateProfilePath(cps, false);
    ASSERT_TRUE(model.profileDictionary().has_value());
    EXPECT_EQ(model.profileDictionary()->value("Gamma").toString(), QStringLiteral("1.8"));
    model.updateProfilePath(std::nullopt, false);
    EXPECT_TRUE(model.profileDictionary().has_value());
    model.updateProfilePath(QString(""), false);
    EXPECT_FALSE(model.profileDictionary().has_value());
    // A file that is gone is the caller's to report; no profile is left behind.
    model.updateProfilePath(cps, false);
    EXPECT_THROW(model.updateProfilePath(cps + ".missing", true), platform::Exception);
    EXPECT_FALSE(model.profileDictionary().has_value());
    // A folder exists but cannot be read as a profile file. Unlike the missing path this must not
    // throw, yet the profile is dropped all the same.
    const QString unreadable = testenv::freshDirectory("tree-profile-folder");
    model.updateProfilePath(cps, false);
    model.updateProfilePath(unreadable, false);
    EXPECT_FALSE(model.profileDictionary().has_value());
}

TEST_F(PrintOptionTreeTest, TheTreeWithItsIconsRenders)
{
    bind(root({pane("Page", {named("Sizes", {differing(aliased("Custom size")), aliased("Standard sizes")}),
                             pane("ColorDetailsRGB_")}),
               pane("Finish", {named("Staple")}), pane("Missing")}));
    view.resize(300, 220);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Opens Paper and Sizes, as Custom size differs, so the picture shows nested rows along with
    // the gray one.
    model.updatePrintOption(std::nullopt, true);
    const QString renders = QStringLiteral(LOBPRESS_BINARY_DIR "/tests/plugins/renders");
    // Saving an image does not create missing folders.
    QDir().mkpath(renders);
    // Checks only that the picture could be written; its content is not compared.
    EXPECT_TRUE(view.grab().save(renders + QStringLiteral("/PrintOptionTree.png")));
}

TEST(PrintOptionTreeOverTheHost, RowsNameTheHostsLoadedPanes)
{
    PlugInTestApp app;
    app.addPlugIn(QStringLiteral("Plain"));
    // No bundle is added for NotInstalled, so its row must fall back to the bundle name, in gray
    // and not selectable.
    app.setPanesTree(PlugInTestApp::root({PlugInTestApp::item("Plain"), PlugInTestApp::item("NotInstalled")}));
    lobpress::plugins::PanePlugInMgr host(app.environment());
    // Loading comes before the model is bound, so Plain is already a loaded pane when its row is
    // read.
    ASSERT_TRUE(host.loadPlugIns());
    lobpress::plugins::PanePlugInMgrTreeHost treeHost(host);
    PrintOptionTreeDataSource model(treeHost);
    QTreeView view;
    model.setOutlineView(&view, false);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("Plain"));
    EXPECT_FALSE(model.isGrayed(model.index(0, 0)));
    EXPECT_EQ(model.index(1, 0).data().toString(), QStringLiteral("NotInstalled"));
    EXPECT_TRUE(model.isGrayed(model.index(1, 0)));
    EXPECT_FALSE(model.flags(model.index(1, 0)) & Qt::ItemIsSelectable);
}

} // namespace
