// The option window as the program makes it (installOptionWindow) with the product's
// panes loaded: a favorite chosen in the popup reaches the panes' controls, the
// controls' own notifications mark it changed while the window's restores do not,
// and the tree style shows the tab tree of the real panes (rendered to
// tests/window/renders/OptionWindow-ProductPanesTree.png under the build folder).

#include "Common/AppPreference.h"
#include "Common/BundleSupport.h"
#include "Lobpress/options/ui/ComOrvanelKV2R4_PluginVKTLUI.h"
#include "Lobpress/options/ui/PluginFieldEditors.h"
#include "Lobpress/options/ui/PluginTextFields.h"
#include "Lobpress/plugins/PanePlugInMgr.h"
#include "Lobpress/plugins/ui/PrintOptionTreeDataSource.h"
#include "Lobpress/window/FavoriteWindowController.h"
#include "Lobpress/window/ui/FavoriteWindow.h"
#include "Lobpress/plugins/ui/PanePlugInControls.h"
#include "Lobpress/window/OptionWinController.h"
#include "Lobpress/window/ui/OptionWindow.h"
#include "Lobpress/window/ui/SmallWindows.h"
#include "platform/Alert.h"
#include "platform/NotificationCenter.h"
#include "support/FieldTesting.h"
#include "support/TestEnvironment.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLayout>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

using lobpress::window::OptionWinController;
using lobpress::window::OptionWindow;

/// The rule engine's name for the value a control announces.
const QString kParamaterKey = QStringLiteral("Paramater");

class OptionWinProductPanes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // As the program starts: the panes' control builder, the small windows, the
        // option window, then the product's bundles.
        lobpress::plugins::PanePlugInControls::installInSharedHost();
        installSmallWindows();
        installFavoriteWindow();
        controller = &lobpress::window::installOptionWindow();
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *found = qobject_cast<OptionWindow *>(widget))
                window = found;
        }
        ASSERT_TRUE(window);
        ASSERT_TRUE(host().loadPlugIns());
        ASSERT_FALSE(host().paneNames().isEmpty());
    }

    void TearDown() override
    {
        if (controller && controller->isShown())
            controller->cancelButton();
    }

    static lobpress::plugins::PanePlugInMgr &host() { return lobpress::plugins::PanePlugInMgr::sharedInstance(); }

    void show()
    {
        const QString document = testenv::freshDirectory(QStringLiteral("productpanes")) + QStringLiteral("/a.pdf");
        ASSERT_TRUE(testenv::writeFile(document, "%PDF-1.4\n%%EOF\n"));
        QStringList collected{document};
        controller->startToShowWindow(collected);
        ASSERT_TRUE(window->isVisible());
    }

    /// The entry field of the product pane's control for \a mainKeyword.
    VKTLTextField *textFieldOf(const QString &mainKeyword) const
    {
        for (auto *control : window->findChildren<ComOrvanelKV2R4_PluginVKTLUI *>())
            if (control->mainKeyword() == mainKeyword)
                return control->textField();
        return nullptr;
    }

    platform::ScriptedAlertPresenter alerts;
    OptionWinController *controller = nullptr;
    OptionWindow *window = nullptr;
};

TEST_F(OptionWinProductPanes, FavoriteReachesTheControlsAndTheirEditsMarkIt)
{
    // A favorite as the server tag form has it: five copies.
    AppPreference::sharedInstance().saveFavoriteOnFavoriteDirectory(QStringLiteral("Five copies"), QString(),
                                                                    {{QStringLiteral("PR_COPIES"), 5}});
    show();
    QComboBox *popup = window->favoritePopup();
    const int index = popup->findText(QStringLiteral("Five copies"));
    ASSERT_GE(index, 0);
    popup->setCurrentIndex(index);
    emit popup->activated(index);
    EXPECT_EQ(host().getStringValueFromKey(QStringLiteral("Copies")), QStringLiteral("5"));
    EXPECT_FALSE(controller->windowState().favoriteEdited) << "the restore's notifications are not edits";

    // A notification that names no option is no edit either.
    platform::NotificationCenter::defaultCenter().post(QStringLiteral("ShouldStartNewOperationNotification"));
    EXPECT_FALSE(controller->windowState().favoriteEdited);

    // The Copies control tells the rule engine of a value the user typed.
    host().setStringValue(QStringLiteral("7"), QStringLiteral("Copies"));
    platform::NotificationCenter::defaultCenter().post(QStringLiteral("Copies"), nullptr,
                                                       {{kParamaterKey, QStringLiteral("7")}});
    EXPECT_TRUE(controller->windowState().favoriteEdited);
    EXPECT_EQ(popup->currentText(), BSLocalizedString(OptionWinController::kFavoriteEditedFormatKey)
                                        .replace(QStringLiteral("%@"), QStringLiteral("Five copies")));

    emit popup->activated(popup->currentIndex());
    EXPECT_EQ(host().getStringValueFromKey(QStringLiteral("Copies")), QStringLiteral("5")) << "chosen again: back";
    EXPECT_EQ(popup->currentText(), QStringLiteral("Five copies"));
}

TEST_F(OptionWinProductPanes, TreeStyleListsTheProductsPanesAndRenders)
{
    show();
    window->setViewStyle(OptionWindow::TreeStyle);
    QAbstractItemModel *outline = window->outlineView()->model();
    ASSERT_TRUE(outline);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outline->rowCount() >= window->tabView()->count(); }));
    EXPECT_EQ(outline->index(0, 0).data().toString(), window->tabView()->tabText(0));
    const int last = window->tabView()->count() - 1;
    window->outlineView()->setCurrentIndex(outline->index(last, 0));
    EXPECT_EQ(window->tabView()->currentIndex(), last) << "the outline drives the tab view";

    window->resize(window->sizeHint().expandedTo(QSize(980, 760)));
    QApplication::processEvents();
    window->layout()->activate();
    const QString renders = QStringLiteral(LOBPRESS_BINARY_DIR "/tests/window/renders");
    QDir().mkpath(renders);
    EXPECT_TRUE(window->grab().save(renders + QStringLiteral("/OptionWindow-ProductPanesTree.png")));
    window->setViewStyle(OptionWindow::TabsStyle);
}

TEST_F(OptionWinProductPanes, TheJobPanesTextFieldsAreThePlugInClassesAndTheWindowHandsOutTheirEditors)
{
    show();
    struct Case
    {
        const char *mainKeyword;
        const char *className;
        bool ownEditor;
    };
    const Case cases[] = {
        {"MailAddress", "ComOrvanelKV2R4_PluginMailAddressTextField", true},
        {"AuthJobUserId", "ComOrvanelKV2R4_PluginNoEmptyTextField", true},
        {"AuthJobPassword", "ComOrvanelKV2R4_PluginKeloPasswordTextField", false},
        {"SecurityPrintPassword", "ComOrvanelKV2R4_PluginKeloPasswordTextField", false},
        {"RscPassword", "ComOrvanelKV2R4_PluginKeloPasswordTextField", false},
        {"JobName", "VKTLTextField", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mainKeyword);
        VKTLTextField *field = textFieldOf(QString::fromLatin1(c.mainKeyword));
        ASSERT_TRUE(field);
        EXPECT_STREQ(field->metaObject()->className(), c.className);
        EXPECT_EQ(window->windowWillReturnFieldEditor(field) != nullptr, c.ownEditor);
    }
}

TEST_F(OptionWinProductPanes, AnEmptyMailAddressHoldsTheFocusWithASheetOnTheOptionWindow)
{
    show();
    ASSERT_TRUE(fieldtest::activate(window));
    // The address is asked for once mail notification is on.
    host().setStringValueWithRestoreConfliction(QStringLiteral("True"), QStringLiteral("MailNotifyJobEnd"));
    VKTLTextField *mail = textFieldOf(QStringLiteral("MailAddress"));
    ASSERT_TRUE(mail);
    for (int i = 0; i < window->tabView()->count(); ++i)
        if (window->tabView()->widget(i)->isAncestorOf(mail))
            window->tabView()->setCurrentIndex(i);
    ASSERT_TRUE(mail->isVisible() && mail->isEnabled());

    struct Step
    {
        const char *text;
        bool held;
    };
    const Step steps[] = {{"", true}, {"ann@example.com", false}};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.text);
        alerts.clear();
        mail->setFocus();
        mail->clear();
        fieldtest::typeText(mail, QString::fromLatin1(step.text));
        QTest::keyClick(mail, Qt::Key_Tab);
        fieldtest::settle();
        ASSERT_EQ(alerts.requests().size(), step.held ? 1u : 0u);
        EXPECT_EQ(mail->hasFocus(), step.held);
        if (step.held) {
            EXPECT_EQ(
                alerts.requests()[0].informativeText,
                BSLocalizedString(QString::fromLatin1(ComOrvanelKV2R4_PluginMailAddressFieldEditor::kMessageKey)));
            EXPECT_TRUE(alerts.requests()[0].sheet);
            EXPECT_EQ(alerts.requests()[0].window, window);
        }
    }

    // Closing the window with the field empty lets it go without a sheet.
    alerts.clear();
    mail->setFocus();
    mail->clear();
    QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
    fieldtest::settle();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(alerts.requests().empty());
}

/// An option row of the option tree, with where it sits.
struct TreeRow
{
    QString text;
    QModelIndex index;
    bool differs = false;
};

QList<TreeRow> optionRows(const lobpress::plugins::PrintOptionTreeDataSource &tree, const QModelIndex &parent,
                          const QString &mainKeyword)
{
    QList<TreeRow> found;
    for (int row = 0; row < tree.rowCount(parent); ++row) {
        const QModelIndex index = tree.index(row, 0, parent);
        const QVariantMap item = tree.itemForIndex(index);
        if (item.value(QStringLiteral("optionMainKeyword")).toString() == mainKeyword)
            found.append({index.data().toString(), index, item.value(QStringLiteral("differedWithDefault")).toBool()});
        found += optionRows(tree, index, mainKeyword);
    }
    return found;
}

TEST_F(OptionWinProductPanes, TheFavoritesManagersTreeShowsTheFavoritesValuesAndOpensWhatDiffers)
{
    AppPreference &preferences = AppPreference::sharedInstance();
    preferences.saveFavoriteOnFavoriteDirectory(QStringLiteral("Five copies"), QString(),
                                                {{QStringLiteral("PR_COPIES"), 5}});
    preferences.saveFavoriteOnFavoriteDirectory(QStringLiteral("Poster run"), QString(),
                                                {{QStringLiteral("JJN"), QStringLiteral("Poster")}});
    preferences.saveFavoriteOnFavoriteDirectory(QStringLiteral("Long edge"), QString(),
                                                {{QStringLiteral("PR_DUPLEX"), 1}});
    show();
    FavoriteWindowController &favorites = FavoriteWindowController::sharedInstance();
    favorites.showSheet(window, QString(), [] {});
    auto *sheet = qobject_cast<FavoriteWindow *>(favorites.window());
    ASSERT_TRUE(sheet);
    lobpress::plugins::PrintOptionTreeDataSource &tree = *sheet->dataSource();
    QTreeView *view = sheet->treeView();

    struct Case
    {
        const char *favorite;
        const char *mainKeyword;
        const char *valueText;
        const char *otherKeyword; // an option left at its default
    };
    const Case cases[] = {
        {"Five copies", "Copies", "5", "JobName"},
        {"Poster run", "JobName", "Poster", "Copies"},
        // A choice shows its text in the pane, not its key.
        {"Long edge", "Duplex", "Long-edge binding", "JobName"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.favorite);
        int row = -1;
        for (int i = 0; i < favorites.windowState().rows.size(); ++i)
            if (favorites.windowState().rows.at(i).name() == QString::fromLatin1(c.favorite))
                row = i;
        ASSERT_GE(row, 0);
        ASSERT_TRUE(favorites.selectRow(row));
        QApplication::processEvents();

        const QList<TreeRow> changed = optionRows(tree, QModelIndex(), QString::fromLatin1(c.mainKeyword));
        ASSERT_EQ(changed.size(), 1);
        EXPECT_TRUE(changed[0].text.endsWith(QStringLiteral(": ") + QString::fromLatin1(c.valueText)))
            << changed[0].text.toStdString();
        EXPECT_TRUE(changed[0].differs);
        const QModelIndex pane = changed[0].index.parent();
        EXPECT_TRUE(tree.itemForIndex(pane).value(QStringLiteral("differedWithDefault")).toBool());
        for (QModelIndex up = pane; up.isValid(); up = up.parent())
            EXPECT_TRUE(view->isExpanded(up)) << up.data().toString().toStdString();

        const QList<TreeRow> same = optionRows(tree, QModelIndex(), QString::fromLatin1(c.otherKeyword));
        ASSERT_EQ(same.size(), 1);
        EXPECT_FALSE(same[0].differs);
        for (int top = 0; top < tree.rowCount(); ++top) {
            const QModelIndex index = tree.index(top, 0);
            bool leadsToChange = false;
            for (QModelIndex up = pane; up.isValid(); up = up.parent())
                leadsToChange = leadsToChange || up == index;
            EXPECT_EQ(view->isExpanded(index), leadsToChange) << index.data().toString().toStdString();
        }
        if (QString::fromLatin1(c.favorite) == QStringLiteral("Five copies")) {
            sheet->resize(sheet->size().expandedTo(QSize(720, 560)));
            QApplication::processEvents();
            const QString renders = QStringLiteral(LOBPRESS_BINARY_DIR "/tests/window/renders");
            QDir().mkpath(renders);
            EXPECT_TRUE(sheet->grab().save(renders + QStringLiteral("/Favorite-ProductPanes.png")));
        }
    }
    favorites.sheetCancel();
}

TEST_F(OptionWinProductPanes, TheFavoritesManagersTreeShowsLengthsAndScalesAsTheControlsShowThem)
{
    // A favorite stores lengths in 1/14400 inch and scales in tenths of a percent
    // from 100; its rows show what the pane's controls show for it: millimetres
    // under the "(mm)" label, the scale in percent. Creases are stored from the
    // sheet's other edge: on an A4 sheet (length 168378), one inch (14400) from the
    // edge the control measures from, and the middle.
    constexpr int kA4Length = 168378;
    constexpr int kOneInch = 14400;
    QVariantMap tags;
    tags.insert(QStringLiteral("PS_LEN"), kA4Length);
    tags.insert(QStringLiteral("PS_WID"), 119055);
    tags.insert(QStringLiteral("FN_CRPOS1"), kA4Length - kOneInch);
    tags.insert(QStringLiteral("FN_CRPOS2"), kA4Length / 2);
    tags.insert(QStringLiteral("PP_FWMAG"), 0);    // full scale
    tags.insert(QStringLiteral("PP_FLMAG"), -125); // 87.5 %
    AppPreference::sharedInstance().saveFavoriteOnFavoriteDirectory(QStringLiteral("Creased A4"), QString(), tags);
    show();
    FavoriteWindowController &favorites = FavoriteWindowController::sharedInstance();
    favorites.showSheet(window, QString(), [] {});
    auto *sheet = qobject_cast<FavoriteWindow *>(favorites.window());
    ASSERT_TRUE(sheet);
    int row = -1;
    for (int i = 0; i < favorites.windowState().rows.size(); ++i)
        if (favorites.windowState().rows.at(i).name() == QStringLiteral("Creased A4"))
            row = i;
    ASSERT_GE(row, 0);
    ASSERT_TRUE(favorites.selectRow(row));
    QApplication::processEvents();

    // The same favorite in the panes, as the option window restores it.
    host().restorePrintOptionValues(FavoriteWindowController::applicationHost().toOptionValues(tags));
    const struct
    {
        const char *mainKeyword;
        const char *row;
    } cases[] = {
        {"CreasePosition1", "Crease 1 (mm): 25.40"},
        {"CreasePosition2", "Crease 2 (mm): 148.50"},
        {"ChgPrintPaperSizeLength", "Length (mm): 297.00"},
        {"ChgPrintPaperSizeWidth", "Width (mm): 210.00"},
        {"PrintPositionFrontWidthMag", "Scale across (%): 100.0"},
        {"PrintPositionFrontLengthMag", "Scale along (%): 87.5"},
    };
    lobpress::plugins::PrintOptionTreeDataSource &tree = *sheet->dataSource();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mainKeyword);
        const QList<TreeRow> rows = optionRows(tree, QModelIndex(), QString::fromLatin1(c.mainKeyword));
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].text, QString::fromUtf8(c.row));
        const VKTLTextField *field = textFieldOf(QString::fromLatin1(c.mainKeyword));
        ASSERT_TRUE(field);
        EXPECT_TRUE(rows[0].text.endsWith(QStringLiteral(": ") + field->text())) << field->text().toStdString();
    }
    favorites.sheetCancel();
}

} // namespace
