// The launcher's controller without widgets: the product menu, its settings per
// product, the Next button's state, collecting documents through the print-order
// window, and Next: the hand-off file, then the open script.

#include "Common/AppPreference.h"
#include "Lobgate/core/LauncherDefaults.h"
#include "Lobgate/core/LobgateController.h"
#include "LobgateTestSupport.h"
#include "Lobpress/printorder/PrintOrderWinController.h"
#include "platform/Alert.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace lobgatetest;
using lobgate::LobgateController;

namespace {

// Each row holds the device key, the menu title, the product code and the varying part of the
// application's file name: T60 leads to "OV Lobsuite for T60.app". The order matters, since tests
// select by position and expect the titles in this order; position 2 is code 00003.
const QList<Product> kThreeProducts = {
    {QStringLiteral("4:1"), QStringLiteral("Tessaro 1200/2200 Press"), QStringLiteral("00001"),
     QStringLiteral("T1200")},
    {QStringLiteral("4:2"), QStringLiteral("Tessaro 60/160 Press"), QStringLiteral("00002"), QStringLiteral("T60")},
    {QStringLiteral("4:3"), QStringLiteral("Opalune Production Press"), QStringLiteral("00003"),
     QStringLiteral("Opalune")},
};

// A controller on a bundle of its own, with the launcher variant asking it for the
// product code, a print-order window of its own and a recorder as script runner.
struct Launcher
{
    // The lambda passed to scope reads controller, which is constructed later, so nothing may ask
    // for the product code while scope is being built. awakeFromNib is left to the tests: they
    // store lists, rows and the product position first, and it has to find them.
    explicit Launcher(const QString &bundle)
        : scope(bundle, [this] { return controller.selectedProductCode(); }),
          handOffFolder(
              testenv::freshDirectory(QStringLiteral("handoff-") + QFileInfo(QFileInfo(bundle).path()).fileName()))
    {
        controller.setPrintOrder(&printOrder);
        controller.setHandOff(lobgate::PrinterListHandOff(handOffFolder));
        // The runner keeps the script text and starts nothing. It reads runnerSucceeds at the
        // moment of the call, so a test can make the next run fail after the launcher has been
        // built.
        controller.setScriptRunner([this](const QString &text) {
            scripts.append(text);
            return lobgate::ScriptOutcome{runnerSucceeds, runnerSucceeds ? QString() : QStringLiteral("refused")};
        });
        // Counts the request to quit, so a successful Next does not end the test program.
        controller.setTerminate([this] { ++terminated; });
    }

    // Declared first, so it is constructed before the controller and destroyed after it.
    LauncherScope scope;
    // Named after the directory that holds the bundle: a bundle inside "drops" gives
    // "handoff-drops". Launchers alive at the same time need different bundle names, or they would
    // share this folder.
    QString handOffFolder;
    // The controller is given a pointer to this window, so the window is declared before it and
    // outlives it.
    PrintOrderWinController printOrder;
    LobgateController controller;
    QStringList scripts;
    bool runnerSucceeds = true;
    int terminated = 0;
};

// Puts a product's list where the launcher looks for it, under the key made from the code, without
// going through the chooser.
void saveList(const QString &code, const QList<DestinationInfoPtr> &list)
{
    AppPreference::sharedInstance().saveDestinationInfoList(list, lobgate::destinationsHttpKey(code));
}

// The row is not checked against the list, so tests can store -1 or a row past the end. It is a
// QVariant because a test case may also have no value at all.
void storeIndex(const QString &code, const QVariant &index)
{
    platform::UserDefaults::standard().setObject(lobgate::destinationsHttpIndexKey(code), index);
    platform::UserDefaults::standard().synchronize();
}

// Host and port are the same for each destination; the name and the queue made from it tell them
// apart, as in "A1" with "Queue A1".
DestinationInfoPtr destinationOf(const QString &code, const QString &name)
{
    return httpDestination(name, QStringLiteral("127.0.0.1:8080"), code, QStringLiteral("Queue ") + name);
}

} // namespace

// With no position stored, OVSelectedInitProduct from the bundle decides: 2 selects the third
// product, code 00003. The choice is written to the defaults during awakeFromNib, without waiting
// for the user to pick something.
TEST(LobgateControllerTest, FirstStartSelectsTheInitialProductAndStoresItsKeys)
{
    Launcher launcher(
        writeLauncherBundle(QStringLiteral("first"), kThreeProducts, {{QStringLiteral("OVSelectedInitProduct"), 2}}));
    launcher.controller.awakeFromNib();
    const auto &state = launcher.controller.windowState();
    EXPECT_EQ(state.productTitles,
              (QStringList{QStringLiteral("Tessaro 1200/2200 Press"), QStringLiteral("Tessaro 60/160 Press"),
                           QStringLiteral("Opalune Production Press")}));
    EXPECT_EQ(state.productIndex, 2);
    EXPECT_EQ(launcher.controller.selectedProductCode(), QStringLiteral("00003"));
    // The selected product has no list yet, so there is nothing Next could hand over.
    EXPECT_FALSE(state.nextEnabled);
    EXPECT_EQ(state.versionText, QStringLiteral("Version 1.0.7"));
    // The controller was made as a member of Launcher, not through sharedInstance(), which
    // nevertheless has to return it.
    EXPECT_EQ(LobgateController::sharedInstance(), &launcher.controller);

    // Read from the persistent domain, so the checks see what was written and not a value held in
    // the controller.
    const QVariantMap stored = platform::UserDefaults::persistentDomainForName(
        platform::UserDefaults::standard().domain());
    EXPECT_EQ(stored.value(QStringLiteral("selectedProduct_index")).toInt(), 2);
    // -1 stands for "no row chosen". The key is made for the selected product; 00001 was not
    // selected and gets none.
    EXPECT_EQ(stored.value(QStringLiteral("destinations_http_index00003")).toInt(), -1);
    EXPECT_FALSE(stored.contains(QStringLiteral("destinations_http_index00001")));
}

TEST(LobgateControllerTest, ProductsWithoutTheirApplicationAreNotOffered)
{
    QList<Product> products = kThreeProducts;
    // Without the middle product the offered positions are 0 and 1, so the initial position 2 is
    // one past the end. It is not moved to the nearest product.
    products[1].applicationPresent = false;
    Launcher launcher(
        writeLauncherBundle(QStringLiteral("missing"), products, {{QStringLiteral("OVSelectedInitProduct"), 2}}));
    launcher.controller.awakeFromNib();
    const auto &state = launcher.controller.windowState();
    EXPECT_EQ(state.productTitles,
              (QStringList{QStringLiteral("Tessaro 1200/2200 Press"), QStringLiteral("Opalune Production Press")}));
    // The stored position names no offered product: none is selected, and no
    // per-product key is formed.
    EXPECT_EQ(state.productIndex, -1);
    EXPECT_TRUE(launcher.controller.selectedProductCode().isNull());
    EXPECT_FALSE(state.nextEnabled);
    // Positions count the offered products, not the plist entries: 1 is now the Opalune press with
    // 00003, although 00002 stands at that place in the list.
    launcher.controller.selectedProduct(1);
    EXPECT_EQ(launcher.controller.selectedProductCode(), QStringLiteral("00003"));
}

TEST(LobgateControllerTest, WithoutProductsTheWindowOffersNone)
{
    // Two ways to end up without products: the plist is missing, or it is there but none of its
    // applications is.
    const struct
    {
        const char *name;
        bool withPlist;
    } cases[] = {{"noplist", false}, {"noapps", true}};
    for (const auto &c : cases) {
        QList<Product> products = kThreeProducts;
        for (Product &p : products)
            p.applicationPresent = false;
        Launcher launcher(writeLauncherBundle(QString::fromLatin1(c.name), products, {}, {}, c.withPlist));
        launcher.controller.awakeFromNib();
        EXPECT_FALSE(launcher.controller.windowState().hasProducts) << c.name;
        EXPECT_TRUE(launcher.controller.selectedProductCode().isNull()) << c.name;
        EXPECT_FALSE(launcher.controller.windowState().nextEnabled) << c.name;
        // Next is called although it is disabled. It must refuse by itself and run no script,
        // whatever the state of the button.
        EXPECT_FALSE(launcher.controller.clickedNextButton()) << c.name;
        EXPECT_TRUE(launcher.scripts.isEmpty()) << c.name;
    }
}

// Next is on when the stored row lies between 0 and the list's size minus 1. With two entries,
// rows 0 and 1 pass and 2 is just past the end; a row without a list, or a list without a row, is
// not enough.
TEST(LobgateControllerTest, NextNeedsAnEntryAtTheStoredRow)
{
    const struct
    {
        int listSize;
        QVariant index; // invalid: nothing stored
        bool enabled;
    } cases[] = {
        {0, QVariant(), false}, {2, QVariant(), false}, {2, -1, false}, {2, 0, true},
        {2, 1, true},           {2, 2, false},          {0, 0, false},  {1, 7, false},
    };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(round);
        // The bundles are named next0 to next7, so each case has its own bundle and hand-off
        // folder.
        Launcher launcher(writeLauncherBundle(QStringLiteral("next%1").arg(round++), kThreeProducts));
        QList<DestinationInfoPtr> list;
        for (int i = 0; i < c.listSize; ++i)
            list.append(destinationOf(QStringLiteral("00001"), QString::number(i)));
        // For size 0 nothing is saved, so these cases have no list at all, not a stored empty one.
        if (c.listSize > 0)
            saveList(QStringLiteral("00001"), list);
        // An invalid QVariant leaves the key unwritten, which is a different case from a stored
        // -1.
        if (c.index.isValid())
            storeIndex(QStringLiteral("00001"), c.index);
        launcher.controller.awakeFromNib();
        EXPECT_EQ(launcher.controller.windowState().nextEnabled, c.enabled);
        // The chooser's OK cannot switch Next on without an entry either.
        launcher.controller.nextButtonControl(true);
        EXPECT_EQ(launcher.controller.windowState().nextEnabled, c.enabled);
        // Switching off needs no entry to be checked: false turns Next off even where the stored
        // row is valid.
        launcher.controller.nextButtonControl(false);
        EXPECT_FALSE(launcher.controller.windowState().nextEnabled);
    }
}

// Lists and rows are stored per product code, so changing the product must swap both the popup's
// contents and the Next state, and coming back must find the first product as it was left.
TEST(LobgateControllerTest, EachProductKeepsItsOwnListAndRow)
{
    Launcher launcher(writeLauncherBundle(QStringLiteral("apart"), kThreeProducts));
    saveList(QStringLiteral("00001"), {destinationOf(QStringLiteral("00001"), QStringLiteral("A1")),
                                       destinationOf(QStringLiteral("00001"), QStringLiteral("A2"))});
    storeIndex(QStringLiteral("00001"), 1);
    saveList(QStringLiteral("00002"), {destinationOf(QStringLiteral("00002"), QStringLiteral("B1"))});
    launcher.controller.awakeFromNib();

    // Reads the popup anew at each call, so the same lambda serves before and after a change of
    // product.
    const auto popupTitles = [&launcher] {
        QStringList titles;
        for (const PopupItem &item : launcher.controller.printerPopup().popup().items)
            titles.append(item.title);
        return titles;
    };
    EXPECT_TRUE(launcher.controller.windowState().nextEnabled);
    EXPECT_EQ(popupTitles(), (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));
    // Rows count from 0: the stored 1 is the second entry.
    EXPECT_EQ(launcher.controller.printerPopup().popup().selectedTitle(), QStringLiteral("A2"));
    // The shared service must follow the popup, as other code asks it for the current destination.
    EXPECT_EQ(AppPreference::sharedInstance().getDestinationInfo()->httpDestinationName(), QStringLiteral("A2"));

    // Product B has a list but no chosen row; its popup shows its own list.
    launcher.controller.selectedProduct(1);
    EXPECT_FALSE(launcher.controller.windowState().nextEnabled);
    EXPECT_EQ(popupTitles(), QStringList{QStringLiteral("B1")});
    // The row is written behind the controller's back. nextButtonControl(true) makes it look at
    // the stored row again, and now it finds an entry.
    storeIndex(QStringLiteral("00002"), 0);
    launcher.controller.nextButtonControl(true);
    EXPECT_TRUE(launcher.controller.windowState().nextEnabled);

    // Back to A: its row is still 1.
    launcher.controller.selectedProduct(0);
    EXPECT_TRUE(launcher.controller.windowState().nextEnabled);
    EXPECT_EQ(lobgate::chosenDestination(QStringLiteral("00001"))->httpDestinationName(), QStringLiteral("A2"));
    // Asked by code, so it answers for 00002 although 00001 is the selected product.
    EXPECT_EQ(lobgate::chosenDestination(QStringLiteral("00002"))->httpDestinationName(), QStringLiteral("B1"));
    // 0 comes back although 00003 has neither list nor row, so a 0 from this function does not
    // prove that a row was chosen.
    EXPECT_EQ(lobgate::selectedDstListIndex(QStringLiteral("00003")), 0); // nothing stored
}

// After each step the name shown in the popup is compared with the one found in the file that Next
// writes. Checking both guards against a popup that shows one printer while the documents go to
// another.
TEST(LobgateControllerTest, ThePopupShowsTheDestinationNextHandsOver)
{
    Launcher launcher(writeLauncherBundle(QStringLiteral("shows-sends"), kThreeProducts));
    const QString code = QStringLiteral("00001");
    const auto a = [&code](const char *name) { return destinationOf(code, QString::fromLatin1(name)); };
    saveList(code, {a("A1"), a("A2"), a("A3")});
    storeIndex(code, 1);
    launcher.controller.awakeFromNib();
    lobgate::LauncherPrinterPopup &popup = launcher.controller.printerPopup();
    // The chooser as its OK leaves things: the list and the row stored, Next set by the
    // row, then the end action.
    popup.setChooserOpener([&launcher, &code](const std::function<void()> &didEnd) {
        // A stored row of -1 becomes false here and switches Next off; 0 or more asks for it to be
        // on.
        launcher.controller.nextButtonControl(lobgate::chosenDstListIndex(code) >= 0);
        didEnd();
    });

    // What Next writes into the hand-off file: the destination's name ends it.
    const auto nextSends = [&launcher]() -> QString {
        // A null string equals the empty text that a step uses for "nothing selected", so a
        // disabled Next and an empty popup are checked by the same comparison.
        if (!launcher.controller.windowState().nextEnabled)
            return QString();
        // A refused Next gives a text that matches no destination, so the failure shows up in the
        // comparison.
        if (!launcher.controller.clickedNextButton())
            return QStringLiteral("(Next failed)");
        // Next can be pressed again after each step, because quitting is merely counted; the last
        // script belongs to the latest press.
        return handedOverDestinationName(launcher.scripts.last());
    };
    const auto shown = [&popup] { return popup.popup().hasSelection() ? popup.popup().selectedTitle() : QString(); };
    ASSERT_EQ(shown(), QStringLiteral("A2"));
    ASSERT_EQ(nextSends(), QStringLiteral("A2"));

    // The steps share one launcher and build on each other, so their order is part of the test:
    // the pick of row 7 expects A1 because the step before it chose A1.
    const struct
    {
        const char *name;
        std::function<void()> act;
        QString shows; // empty: nothing selected, Next off
    } steps[] = {
        {"a pick in the popup", [&] { popup.pickPrinter(0); }, QStringLiteral("A1")},
        {"a pick outside the popup changes nothing", [&] { popup.pickPrinter(7); }, QStringLiteral("A1")},
        {"the chooser's OK with another row",
         [&] {
             // Stored before the click, because the opener above finishes at once and reads the
             // row at that moment.
             storeIndex(code, 2);
             popup.clickedDistinationSetting();
         },
         QStringLiteral("A3")},
        {"the chooser's OK with the same row", [&] { popup.clickedDistinationSetting(); }, QStringLiteral("A3")},
        {"the chooser's OK after deleting the shown row",
         [&] {
             // A3, the printer shown, is removed, and row 2 with it. Row 0 of the shortened list
             // is A1, which the popup has to show after it has been rebuilt.
             saveList(code, {a("A1"), a("A2")});
             storeIndex(code, 0);
             popup.clickedDistinationSetting();
         },
         QStringLiteral("A1")},
        {"the chooser's OK with no row",
         [&] {
             storeIndex(code, -1);
             popup.clickedDistinationSetting();
         },
         QString()},
        {"a pick after that", [&] { popup.pickPrinter(1); }, QStringLiteral("A2")},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(shown(), step.shows);
        EXPECT_EQ(nextSends(), step.shows);
        // Without a selection the test makes no demand on the service's current destination.
        if (!step.shows.isEmpty()) {
            EXPECT_EQ(AppPreference::sharedInstance().getDestinationInfo()->httpDestinationName(), step.shows);
        }
    }
}

// A drop opens the print-order window with the collected files first and the new ones after them
// in reverse order. The result reaches the collected list on OK and is discarded on Cancel.
TEST(LobgateControllerTest, DropsGoThroughThePrintOrderWindowLastFirst)
{
    Launcher launcher(writeLauncherBundle(QStringLiteral("drops"), kThreeProducts));
    launcher.controller.awakeFromNib();
    const QString folder = testenv::freshDirectory(QStringLiteral("documents"));
    const auto doc = [&folder](const char *name) {
        const QString path = folder + u'/' + QString::fromLatin1(name);
        // The dropped paths are real files with a PDF header, whereas tests that use chooseFiles
        // alone make do with invented paths.
        testenv::writeFile(path, "%PDF-1.4\n");
        return path;
    };
    const QString a = doc("a.pdf"), b = doc("b.pdf"), c = doc("c.pdf"), x = doc("x.pdf"), y = doc("y.pdf");

    // a, b, c on an empty launcher: shown c, b, a; OK keeps that order.
    launcher.controller.droppedFiles({a, b, c});
    // Checked first, since the edited list and the OK below have a meaning only while the window
    // is running.
    ASSERT_TRUE(launcher.printOrder.isRunning());
    EXPECT_EQ(launcher.printOrder.editedFilePathArray(), (QStringList{c, b, a}));
    launcher.printOrder.clickedOK();
    EXPECT_EQ(launcher.controller.filePathList(), (QStringList{c, b, a}));

    // Collected x, y, then a folder and a, b dropped: shown x, y, b, a; Cancel
    // leaves the collected list alone.
    launcher.controller.droppedFiles({x, y});
    launcher.printOrder.clickedOK();
    // x, y were shown last first under c, b, a: the collected list is c, b, a, y, x.
    EXPECT_EQ(launcher.controller.filePathList(), (QStringList{c, b, a, y, x}));

    // A second launcher starts with an empty list; the first still holds five files.
    Launcher fresh(writeLauncherBundle(QStringLiteral("drops2"), kThreeProducts));
    fresh.controller.awakeFromNib();
    // chooseFiles puts the files straight into the list in the order given, so x, y stay as they
    // are. The a, b dropped afterwards come out as b, a, and the folder is left out.
    fresh.controller.chooseFiles({x, y});
    fresh.controller.droppedFiles({folder, a, b});
    EXPECT_EQ(fresh.printOrder.editedFilePathArray(), (QStringList{x, y, b, a}));
    fresh.printOrder.clickedCancel();
    EXPECT_EQ(fresh.controller.filePathList(), (QStringList{x, y}));

    // OK with every row deleted: the list empties and the window closes.
    fresh.controller.droppedFiles({a});
    // The window now shows x, y and a, so rows 0 to 2 are the whole table. Select without Clear
    // adds to the selection, and the three calls together mark each row.
    fresh.printOrder.selectionModel().select(fresh.printOrder.tableDelegate().index(0, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    fresh.printOrder.selectionModel().select(fresh.printOrder.tableDelegate().index(1, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    fresh.printOrder.selectionModel().select(fresh.printOrder.tableDelegate().index(2, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    fresh.printOrder.clickedDelete();
    // OK must stay enabled for an empty table, or there would be no way to confirm that the list
    // is to be emptied.
    EXPECT_TRUE(fresh.printOrder.windowState().okEnabled);
    fresh.printOrder.clickedOK();
    EXPECT_TRUE(fresh.controller.filePathList().isEmpty());
    EXPECT_FALSE(fresh.controller.windowState().visible);
}

TEST(LobgateControllerTest, QuickFileMenuAdditionsBringTheWindowForwardOnce)
{
    Launcher launcher(writeLauncherBundle(QStringLiteral("menu"), kThreeProducts));
    launcher.controller.awakeFromNib();
    // The spy is connected before the files are added, so it would also count a signal sent too
    // early.
    QSignalSpy front(&launcher.controller, &LobgateController::bringToFront);
    launcher.controller.chooseFiles({QStringLiteral("/d/one"), QStringLiteral("/d/folder")});
    launcher.controller.chooseFiles({QStringLiteral("/d/two")});
    EXPECT_EQ(launcher.controller.filePathList(),
              (QStringList{QStringLiteral("/d/one"), QStringLiteral("/d/folder"), QStringLiteral("/d/two")}));
    // wait() reports signals that arrive while it runs. It would fail if chooseFiles sent the
    // signal directly, so the signal has to come later, from the event loop.
    ASSERT_TRUE(front.wait(5000));
    // Lets a second signal that is still queued arrive, so that a count of 1 really means that the
    // two additions were joined.
    QCoreApplication::processEvents();
    EXPECT_EQ(front.count(), 1);
}

TEST(LobgateControllerTest, NextHandsTheDestinationFileFirstThenTheDocuments)
{
    Launcher launcher(writeLauncherBundle(QStringLiteral("nextrun"), kThreeProducts));
    const auto chosen = destinationOf(QStringLiteral("00002"), QStringLiteral("Press room"));
    // The chosen destination stands in row 1 behind another one, so handing over the first entry
    // of the list would be noticed.
    saveList(QStringLiteral("00002"), {destinationOf(QStringLiteral("00002"), QStringLiteral("Other")), chosen});
    storeIndex(QStringLiteral("00002"), 1);
    // Stored before awakeFromNib, which then selects position 1, code 00002.
    platform::UserDefaults::standard().setObject(QStringLiteral("selectedProduct_index"), 1);
    launcher.controller.awakeFromNib();
    ASSERT_TRUE(launcher.controller.windowState().nextEnabled);
    // A quote and a backslash have a meaning of their own in a quoted script string. Both paths
    // must come back unchanged when the script is read.
    const QStringList documents{QStringLiteral("/d/a \"b\".pdf"), QStringLiteral("/d/c\\d.ps")};
    launcher.controller.chooseFiles(documents);

    EXPECT_TRUE(launcher.controller.clickedNextButton());
    EXPECT_EQ(launcher.terminated, 1);
    ASSERT_EQ(launcher.scripts.size(), 1);
    const auto script = readOpenScript(launcher.scripts.first());
    ASSERT_TRUE(script);
    EXPECT_TRUE(script->application.endsWith(QStringLiteral("/Contents/Resources/OV Lobsuite for T60.app")));
    ASSERT_EQ(script->paths.size(), 3);
    // The start of the file name is fixed here; what follows it is left open.
    EXPECT_TRUE(script->paths.first().startsWith(launcher.handOffFolder + QStringLiteral("/__VKTL_PRINTER_LIST__")));
    EXPECT_EQ(script->paths.mid(1), documents);
    QFile handOff(script->paths.first());
    ASSERT_TRUE(handOff.open(QIODevice::ReadOnly));
    // The file holds exactly the text form in UTF-8, with nothing before or after it. That form
    // leaves out the product code, so the product is conveyed by the application that is opened.
    EXPECT_EQ(handOff.readAll(), chosen->toString().toUtf8());
}

TEST(LobgateControllerTest, FailedHandOffStopsNextAndKeepsTheDocuments)
{
    Launcher launcher(writeLauncherBundle(QStringLiteral("failwrite"), kThreeProducts));
    saveList(QStringLiteral("00001"), {destinationOf(QStringLiteral("00001"), QStringLiteral("A"))});
    storeIndex(QStringLiteral("00001"), 0);
    // The folder "gone" is never created, so writing the hand-off file fails. This replaces the
    // working hand-off set by Launcher.
    launcher.controller.setHandOff(lobgate::PrinterListHandOff(launcher.handOffFolder + QStringLiteral("/gone")));
    launcher.controller.awakeFromNib();
    launcher.controller.chooseFiles({QStringLiteral("/d/a.pdf")});
    // Has to exist before Next is pressed, so that the alert is recorded here.
    platform::ScriptedAlertPresenter alerts;

    EXPECT_FALSE(launcher.controller.clickedNextButton());
    // The script would name a hand-off file that was not written, so it must not run at all.
    EXPECT_TRUE(launcher.scripts.isEmpty());
    EXPECT_EQ(launcher.terminated, 0);
    // Stops the test if there is no alert, because front() on an empty list is undefined.
    ASSERT_EQ(alerts.requests().size(), 1u);
    EXPECT_TRUE(alerts.requests().front().informativeText.contains(QStringLiteral("/gone")));
    EXPECT_EQ(launcher.controller.filePathList(), QStringList{QStringLiteral("/d/a.pdf")});
}

TEST(LobgateControllerTest, FailedScriptLeavesTheLauncherAsItWas)
{
    Launcher launcher(writeLauncherBundle(QStringLiteral("failscript"), kThreeProducts));
    saveList(QStringLiteral("00001"), {destinationOf(QStringLiteral("00001"), QStringLiteral("A"))});
    storeIndex(QStringLiteral("00001"), 0);
    launcher.controller.awakeFromNib();
    launcher.controller.chooseFiles({QStringLiteral("/d/a.pdf")});
    // From here on the runner answers "refused"; everything up to the script still works.
    launcher.runnerSucceeds = false;
    EXPECT_FALSE(launcher.controller.clickedNextButton());
    // One script was passed on, so the failure comes from running it and not from an earlier step.
    EXPECT_EQ(launcher.scripts.size(), 1);
    EXPECT_EQ(launcher.terminated, 0);
    EXPECT_TRUE(launcher.controller.windowState().nextEnabled);
    // The documents and the enabled Next stay, so the user can try again without collecting the
    // files anew.
    EXPECT_EQ(launcher.controller.filePathList(), QStringList{QStringLiteral("/d/a.pdf")});
}

TEST(LobgateControllerTest, TheMenuIsLocalizedWithTheLaunchersName)
{
    // Here the controller is declared before the scope, so the lambda's reference is valid for the
    // scope's whole life.
    LobgateController controller;
    LauncherScope scope(QStringLiteral(LOBGATE_BUNDLE_DIR), [&controller] { return controller.selectedProductCode(); });
    controller.awakeFromNib();
    const Menu &menu = controller.mainMenu();
    // Stops the test if a menu is missing, because the entries are indexed directly below.
    ASSERT_EQ(menu.items.size(), 2u);
    EXPECT_EQ(menu.items[ApplicationMenuIndex].submenuTitle, QStringLiteral("Lobgate"));
    EXPECT_EQ(menu.items[FileMenuIndex].submenuTitle, QStringLiteral("File"));
    // Items are looked up by action, so their order within the menus may change without breaking
    // the test; the titles are the English ones.
    const struct
    {
        const char *action;
        const char *title;
    } items[] = {
        {"about:", "About Lobgate"},    {"_showPreferencePanel:", "Preferences..."},
        {"terminate:", "Quit Lobgate"}, {"chooseFiles:", "Choose Files..."},
        {"performClose:", "Close"},
    };
    for (const auto &i : items) {
        const MenuItem *found = MenuUtil::findMenuItem_withAction(menu.items, QString::fromLatin1(i.action));
        // Must stop the test on a missing item, because the next line dereferences the pointer.
        ASSERT_NE(found, nullptr) << i.action;
        EXPECT_EQ(found->title, QString::fromLatin1(i.title)) << i.action;
    }
}
