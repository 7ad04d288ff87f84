// The product's own option panes, as Lobpress loads them: the pane bundles of the
// built Lobpress.app/Contents/PlugIns, every pane view built with real option
// controls, the product PPD through libcups and the rule engine. Each pane is
// rendered to <build>/tests/plugins/renders/panes/<Pane>.png.

#include "PlugInTestApp.h"

#include "Common/NetworkNames.h"
#include "Common/PasswordScrambler.h"
#include "Lobpress/options/EncryptionLibrary.h"
#include "Lobpress/options/PpdFile.h"
#include "Lobpress/options/PrintOptionConverter.h"
#include "Lobpress/options/ui/ComOrvanelKV2R4_PluginVKTLUI.h"
#include "Lobpress/plugins/ui/PanePlugInControls.h"
#include "platform/Alert.h"
#include "platform/NotificationCenter.h"
#include "platform/Plist.h"
#include "platform/SystemLog.h"
#include "printservice/SoapStandIn.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QScrollArea>
#include <QSet>
#include <QTest>
#include <QTimer>

using lobpress::plugins::PanePlugInControls;
using lobpress::plugins::PanePlugInMgr;

namespace {

const QString kPlugIns = testenv::bundleDirectory() + QStringLiteral("/Contents/PlugIns");
const QString kRenders = QStringLiteral(LOBPRESS_BINARY_DIR "/tests/plugins/renders/panes");

// Keywords of the option set that no user sets: the conversion writes them from
// the panes' own keys (the joined imposition mode, the punch pair, the graphics
// treatment, the outline level, the trays' stock types), or the server alone uses them.
const QSet<QString> kNotSetByUsers = {"PageRegion",
                                      "Punch",
                                      "PunchHoles",
                                      "ImpositionMode",
                                      "ImpositionCustomMode",
                                      "OutlineEmphasis",
                                      "GraphicsTreatmentBase",
                                      "GraphicsTreatmentMode",
                                      "ColorMode",
                                      "Fitting",
                                      "SheetDirection",
                                      "FinishSheetDirection",
                                      "ImpositionAutoDuplex",
                                      "CreepSetting",
                                      "RotationAngle",
                                      "FascicleMode",
                                      "NupLayout",
                                      "StockType",
                                      "BlankPapersFrontStockType",
                                      "BlankPapersBackStockType",
                                      "SeparatorsStockType",
                                      "Imposition1stStockType",
                                      "CoverPageStockType",
                                      "CalibrationJob",
                                      "LayoutRepeatX",
                                      "LayoutRepeatY",
                                      "FinishFixedForm",
                                      "FinishedSizeName",
                                      "FinishedSizeHeight",
                                      "FinishedSizeWidth",
                                      "LayoutBaseFile",
                                      "CreepTotalOffset",
                                      "CreepInitialOffsetX",
                                      "BackMargin",
                                      "NumberOfFascicle",
                                      "FixedForm",
                                      "SheetSizeName",
                                      "SheetSizeHeight",
                                      "SheetSizeWidth"};
// Server keywords a pane writes itself, in hidden controls that follow a user's choice.
const QSet<QString> kHiddenCompanions = {"__OVSaveFile_FileType__", "__OVSaveFile_DPI__"};
// The panes' own keys, which the conversion joins or splits.
const QSet<QString> kPaneKeys = {"ImpositionMode_ImpositionCustomMode",
                                 "ImpositionNup_NumOfPages",
                                 "ImpositionNup_Fitting",
                                 "ImpositionBooklet_Fitting",
                                 "ImpositionBooklet_LayoutBaseFile",
                                 "ImpositionBooklet_CreepTotalOffset",
                                 "Punch_PunchHoles"};

// The product's panes as Lobpress loads them, every view built.
struct Product
{
    /// `destination` (not owned) is the current destination's server address.
    explicit Product(const QString *destination = nullptr) : host(environment(destination)), controls(host)
    {
        host.setControlHost(&controls);
        loaded = host.loadPlugIns();
        while (host.loadPanelView()) {}
    }

    PanePlugInMgr::Environment environment(const QString *destination)
    {
        PanePlugInMgr::Environment env; // the configuration's panes tree and PPD
        env.applicationBundlePath = testenv::bundleDirectory();
        if (destination)
            env.destinationAddress = [destination] { return *destination; };
        env.ruleEngine.alertPresenter = &alerts;
        return env;
    }

    /// The pane's controls' view: the one its scroll area scrolls.
    QWidget *view(const QString &pane)
    {
        QWidget *shown = host.panelViewOfBundleName(pane);
        if (auto *scrolled = qobject_cast<QScrollArea *>(shown))
            return scrolled->widget();
        return shown;
    }

    /// Every option control view of the pane, children included.
    QList<ComOrvanelKV2R4_PluginVKTLUI *> optionControls(const QString &pane)
    {
        QList<ComOrvanelKV2R4_PluginVKTLUI *> all = controls.getVKTLUIControls(view(pane));
        for (qsizetype i = 0; i < all.size(); ++i)
            all += all.at(i)->children();
        return all;
    }

    ComOrvanelKV2R4_PluginVKTLUI *control(const QString &pane, const QString &keyword)
    {
        for (ComOrvanelKV2R4_PluginVKTLUI *one : optionControls(pane))
            if (one->mainKeyword() == keyword)
                return one;
        return nullptr;
    }

    platform::ScriptedAlertPresenter alerts;
    PanePlugInMgr host;
    PanePlugInControls controls;
    bool loaded = false;
};

// The keywords a pane's resources name: its layout's controls and their children.
QStringList keywordsInResources(const QString &pane)
{
    QString bundle, role;
    PanePlugInMgr::_separateBundleName(pane, &bundle, &role);
    const QString resources = kPlugIns + QLatin1Char('/') + bundle + QStringLiteral(".bundle/Contents/Resources/");
    const QVariantMap descriptions = platform::plist::readDictionary(resources + "UI.plist").value_or(QVariantMap());
    QVariantMap layout = platform::plist::readDictionary(resources + "PaneLayout.plist").value_or(QVariantMap());
    if (!role.isEmpty())
        layout = layout.value("roles").toMap().value(role).toMap();
    QStringList names;
    for (const QVariant &column : layout.value("columns").toList())
        names += column.toStringList();
    QStringList keywords;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QVariantMap description = descriptions.value(names.at(i)).toMap();
        keywords << description.value("mainKeyword").toString();
        names += description.value("other_controls").toStringList();
    }
    return keywords;
}

QStringList tabPanes(const QVariantMap &tree)
{
    QStringList names;
    for (const QVariant &item : tree.value("items").toList())
        names << item.toMap().value("bundleName").toString();
    return names;
}

class ProductPanesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Job passwords are encrypted on the way to the server: a key of the tests' own.
        QProcess::execute("/bin/sh", {LOBPRESS_SOURCE_DIR "/scripts/make-encryption-key.sh"});
        PrintOptionConverter::sharedInstance().setConvertTablePath(QString());
    }
    static void TearDownTestSuite() { encryption::unloadEncDec(); }
};

TEST_F(ProductPanesTest, EveryPaneOfTheTreeLoadsAndHoldsTheControlsOfItsKeywords)
{
    platform::log::Capture log;
    Product product;
    ASSERT_TRUE(product.loaded) << "no pane bundle in " << kPlugIns.toStdString();
    const std::optional<QVariantMap> tree = product.host.panesTreeDictionary();
    ASSERT_TRUE(tree.has_value()) << "the configuration names no panes tree in the bundle";
    EXPECT_FALSE(log.containsPart("panesTreeDictionary does not loaded"));

    const QStringList panes = tabPanes(*tree);
    EXPECT_TRUE(panes.contains("Page")) << "the tray selection goes to the pane named Page";
    QStringList loaded = product.host.paneNames();
    QStringList expected = panes;
    loaded.sort();
    expected.sort();
    EXPECT_EQ(loaded, expected) << "every bundle of the tree, in its roles, and nothing else";

    for (const QString &pane : panes) {
        SCOPED_TRACE(pane.toStdString());
        QWidget *view = product.view(pane);
        ASSERT_NE(view, nullptr);
        EXPECT_FALSE(product.host.panelNameOfBundleName(pane).isEmpty());
        EXPECT_FALSE(product.host.panelNameOfBundleName(pane).startsWith("PaneTitle")) << "an untranslated title";
        QStringList shown;
        for (ComOrvanelKV2R4_PluginVKTLUI *control : product.optionControls(pane)) {
            shown << control->mainKeyword();
            EXPECT_FALSE(control->findChildren<QWidget *>().isEmpty()) << control->mainKeyword().toStdString();
            EXPECT_TRUE(control->toolTip().isEmpty()) << "set up by its name";
        }
        QStringList inResources = keywordsInResources(pane);
        shown.sort();
        inResources.sort();
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown, inResources);
    }
}

TEST_F(ProductPanesTest, EveryOptionAUserSetsIsInExactlyOnePane)
{
    Product product;
    ASSERT_TRUE(product.loaded);
    // The option set: the product PPD (through libcups) and the convert table.
    const auto ppd = PpdFile::initWithContentsOfFile(testenv::bundleDirectory() + "/Contents/Resources/Lobpress.ppd");
    ASSERT_NE(ppd, nullptr);
    QSet<QString> userSet = kPaneKeys;
    for (const QString &keyword : ppd->defaultValueDictionary().keys())
        userSet << keyword;
    for (const QString &keyword : PrintOptionConverter::sharedInstance().convertTable().keys())
        userSet << keyword;
    userSet -= kNotSetByUsers;
    userSet -= kHiddenCompanions;
    ASSERT_GT(userSet.size(), 100);

    QMap<QString, QStringList> panesOf;
    for (const QString &pane : product.host.paneNames())
        for (ComOrvanelKV2R4_PluginVKTLUI *control : product.optionControls(pane))
            panesOf[control->mainKeyword()] << pane;
    for (const QString &keyword : userSet)
        EXPECT_EQ(panesOf.value(keyword).size(), 1)
            << keyword.toStdString() << " in " << panesOf.value(keyword).join(", ").toStdString();
    for (const QString &pane : product.host.paneNames())
        for (ComOrvanelKV2R4_PluginVKTLUI *control : product.optionControls(pane))
            EXPECT_EQ(control->isHidden(), kHiddenCompanions.contains(control->mainKeyword()))
                << control->mainKeyword().toStdString();
    for (auto it = panesOf.cbegin(); it != panesOf.cend(); ++it) {
        EXPECT_TRUE(userSet.contains(it.key()) || kHiddenCompanions.contains(it.key()))
            << it.key().toStdString() << " is not an option users set";
        EXPECT_EQ(it.value().size(), 1) << it.key().toStdString();
    }
}

TEST_F(ProductPanesTest, EveryPaneRendersWithNothingCutOffOrOverlapping)
{
    Product product;
    ASSERT_TRUE(product.loaded);
    QDir().mkpath(kRenders);
    for (const QString &pane : product.host.paneNames()) {
        SCOPED_TRACE(pane.toStdString());
        QWidget *view = product.view(pane);
        ASSERT_NE(view, nullptr);
        const QList<ComOrvanelKV2R4_PluginVKTLUI *> top = product.controls.getVKTLUIControls(view);
        for (qsizetype i = 0; i < top.size(); ++i) {
            EXPECT_TRUE(view->rect().contains(top.at(i)->geometry())) << top.at(i)->mainKeyword().toStdString();
            for (qsizetype j = i + 1; j < top.size(); ++j)
                EXPECT_FALSE(top.at(i)->geometry().intersects(top.at(j)->geometry()))
                    << top.at(i)->mainKeyword().toStdString() << " and " << top.at(j)->mainKeyword().toStdString();
        }
        // Every widget a control shows lies inside the pane.
        for (QWidget *widget : view->findChildren<QWidget *>()) {
            if (!widget->isVisibleTo(view) || widget->size().isEmpty())
                continue;
            const QRect inView(widget->mapTo(view, QPoint(0, 0)), widget->size());
            EXPECT_TRUE(view->rect().contains(inView))
                << widget->metaObject()->className() << " " << widget->objectName().toStdString() << " of "
                << widget->parentWidget()->toolTip().toStdString();
        }
        const QString file = kRenders + QLatin1Char('/') + pane + QStringLiteral(".png");
        EXPECT_TRUE(view->grab().save(file)) << file.toStdString();
    }
}

// A value other than the default for every option the panes show, consistent with
// the product's rules (values of options that only apply to the choices made keep
// their defaults: the booklet's keys under an N-up imposition).
QVariantMap nonDefaultValues(Product &product)
{
    const QString secret = encryptString(secureValueKey(), QStringLiteral("pw-1234"));
    QVariantMap chosen{
        {"ChgPrintPaperSizeType", "Custom"},
        {"ChgPrintPaperSizeLength", "420.00"},
        {"ChgPrintPaperSizeWidth", "297.00"},
        {"ImpositionMode_ImpositionCustomMode", "Nup"},
        {"ImpositionNup_NumOfPages", "8up"},
        {"ImpositionNup_Fitting", "True"},
        {"OVInputSlot", "TrayStock"},
        {"BlankPapersFrontTray", "Tray3"},
        {"PrinterMode", "Halftone1200dpi"},
        {"IQImageSettingToText", "On"}, // a 1200 dpi job sends the 1200 dpi settings for both
        {"IQImageSettingToText1200dpi", "On"},
        {"IndividualGraphicsScreen", "Screen3"},
        {"IndividualGraphicsScreen1200dpi", "Screen3"},
        {"OVSRGBAuto", "True"},
        {"OVRGBColorCorrect", "AdobeRGB"},
        {"AuthJobUserIdType", "Input"},
        {"CreaseNum", "4"},
        {"Punch_PunchHoles", "BottomHolesMulti"},
        {"GraphicsTreatmentEx", "JobText"},
        {"OutlineEmphasisLevel", "Emphasis2"},
        {"MailAddress", "operator@example.com"},
        {"OVGamma", "1.8"},
        {"MinimumLineWidthValue", "0.250"},
        {"OVSaveFile", "PDF300dpi"},
        {"__OVSaveFile_FileType__", "PDF"},
        {"__OVSaveFile_DPI__", "300"},
    };
    QVariantMap values;
    int n = 0;
    for (const QString &pane : product.host.paneNames()) {
        for (ComOrvanelKV2R4_PluginVKTLUI *control : product.optionControls(pane)) {
            const QString keyword = control->mainKeyword();
            const ControlDescription &d = control->description();
            const QString type = d.text("control_type");
            QString value;
            if (chosen.contains(keyword))
                value = chosen.value(keyword).toString();
            else if (keyword.startsWith("ImpositionBooklet_"))
                value = control->getDefault();
            else if (d.has("server_list"))
                value = keyword + " on the server"; // a name no list here offers: kept as it came
            else if (type == "SecureTextField_text")
                value = secret;
            else if (type == "TextField_text")
                value = QStringLiteral("%1 text %2").arg(keyword).arg(++n);
            else if (type == "TextField_number") {
                // A value inside the range, written with the range's decimals.
                const QString low = control->minValue();
                const qsizetype point = low.indexOf('.');
                const int decimals = point < 0 ? 0 : int(low.size() - point - 1);
                const double middle = (low.toDouble() + control->maxValue().toDouble()) / 3 + 0.5 * (++n % 5);
                value = QString::number(middle, 'f', decimals);
            } else if (type == "CheckBox")
                value = control->getDefault() == "True" ? "False" : "True";
            else {
                // The last choice that is not the default.
                for (int i = d.choiceCount() - 1; i >= 0 && value.isEmpty(); --i)
                    if (d.choiceValue(i) != control->getDefault())
                        value = d.choiceValue(i);
            }
            values.insert(keyword, value);
        }
    }
    return values;
}

TEST_F(ProductPanesTest, ValuesRoundTripThroughGatherConversionAndRestore)
{
    std::optional<QVariantMap> set;
    {
        Product first;
        ASSERT_TRUE(first.loaded);
        const QVariantMap values = nonDefaultValues(first);
        ASSERT_GT(values.size(), 100);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            first.host.setStringValue(it.value().toString(), it.key());
        set = first.host.gatherPrintOptionValues(0, 0, false, false, false);
        ASSERT_TRUE(set.has_value());
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            EXPECT_EQ(set->value(it.key()).toString(), it.value().toString()) << it.key().toStdString();
    }

    // To the job's canonical form and the server's tag form, and back.
    PrintOptionConverter &converter = PrintOptionConverter::sharedInstance();
    QVariantMap canonical = *set;
    ASSERT_TRUE(PrintOptionConverter::convertToCanonicalPpdKeyword(canonical, true));
    const QVariantMap tags = converter.toInputMgrFormat(canonical);
    EXPECT_NE(tags.value("SEC_PWD"), set->value("SecurityPrintPassword")) << "passwords travel encrypted";
    QVariantMap back = converter.toPpdKeywordFormat(tags);
    const QVariantMap table = converter.convertTable();
    for (auto it = canonical.cbegin(); it != canonical.cend(); ++it)
        if (!table.contains(it.key()) && !back.contains(it.key()))
            back.insert(it.key(), it.value()); // keys without a tag never leave this side
    ASSERT_TRUE(PrintOptionConverter::convertToInternalPpdKeyword(back));

    Product second;
    ASSERT_TRUE(second.loaded);
    ASSERT_TRUE(second.host.restorePrintOptionValues(back));
    const std::optional<QVariantMap> again = second.host.gatherPrintOptionValues(0, 0, false, false, false);
    ASSERT_TRUE(again.has_value());
    int compared = 0;
    for (auto it = set->cbegin(); it != set->cend(); ++it) {
        ++compared;
        EXPECT_EQ(again->value(it.key()).toString(), it.value().toString()) << it.key().toStdString();
    }
    EXPECT_GT(compared, 100);
    EXPECT_TRUE(second.alerts.requests().empty()) << "a consistent set restores without asking";
}

TEST_F(ProductPanesTest, AnImpositionChosenOnLayoutSetsThePaperOfPage)
{
    Product product;
    ASSERT_TRUE(product.loaded);
    ComOrvanelKV2R4_PluginVKTLUI *paper = product.control("Page", "ChgPrintPaperSizeType");
    ComOrvanelKV2R4_PluginVKTLUI *imposition = product.control("Layout", "ImpositionMode_ImpositionCustomMode");
    ASSERT_NE(paper, nullptr);
    ASSERT_NE(imposition, nullptr);
    ASSERT_EQ(paper->getStringValue(), "NoChange");

    struct Case
    {
        const char *choice;
        int answer;
        const char *imposition;
        const char *paper;
    };
    const Case cases[] = {
        {"N-up", platform::AlertSecondButtonReturn, "Off", "NoChange"}, // No: the choice is taken back
        {"Booklet", platform::AlertFirstButtonReturn, "Booklet", "A3"}, // Yes: the Page pane follows
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.choice);
        product.alerts.clear();
        product.alerts.queueAnswer(c.answer);
        QComboBox *popup = imposition->popupButton();
        ASSERT_NE(popup, nullptr);
        const int index = popup->findText(c.choice);
        ASSERT_GE(index, 0);
        popup->setCurrentIndex(index);
        emit popup->activated(index);
        ASSERT_EQ(product.alerts.requests().size(), 1u);
        EXPECT_TRUE(product.alerts.requests().front().informativeText.contains("Output paper size")
                    || product.alerts.requests().front().messageText.contains("Output paper size"));
        EXPECT_EQ(imposition->getStringValue(), c.imposition);
        EXPECT_EQ(paper->getStringValue(), c.paper);
        EXPECT_EQ(product.host.getStringValueFromKey("ChgPrintPaperSizeType"), c.paper);
    }
}

TEST_F(ProductPanesTest, TheSaveFileChoiceReachesTheServerAsItsTypeAndResolution)
{
    Product product;
    ASSERT_TRUE(product.loaded);
    ComOrvanelKV2R4_PluginVKTLUI *saveFile = product.control("Color", "OVSaveFile");
    ASSERT_NE(saveFile, nullptr);
    struct Case
    {
        const char *shown;
        const char *value;
        const char *fileTypeTag;
        const char *dpiTag;
    };
    const Case cases[] = {
        {"TIFF, 600 dpi", "TIFF600dpi", "1", "600"},
        {"PDF, 1200 dpi", "PDF1200dpi", "2", "1200"},
        {"None", "None", "0", "600"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        QComboBox *popup = saveFile->popupButton();
        const int index = popup->findText(c.shown);
        ASSERT_GE(index, 0);
        popup->setCurrentIndex(index);
        emit popup->activated(index);
        QVariantMap canonical = *product.host.gatherPrintOptionValues(0, 0, false, false, false);
        EXPECT_EQ(canonical.value("OVSaveFile").toString(), c.value);
        ASSERT_TRUE(PrintOptionConverter::convertToCanonicalPpdKeyword(canonical, true));
        const QVariantMap tags = PrintOptionConverter::sharedInstance().toInputMgrFormat(canonical);
        EXPECT_EQ(tags.value("SP_SAVEFT").toString(), c.fileTypeTag);
        EXPECT_EQ(tags.value("SP_TFDPI").toString(), c.dpiTag);
        EXPECT_EQ(PrintOptionConverter::sharedInstance().toPpdKeywordFormat(tags).value("OVSaveFile").toString(),
                  c.value);
    }
    EXPECT_TRUE(product.alerts.requests().empty());
}

TEST_F(ProductPanesTest, ARestoredTrayThePpdDoesNotOfferBecomesAutomatic)
{
    // Settings saved for another printer may name a tray this product lacks: after
    // the restore the Page pane selects the tray automatically, for the job as well.
    const struct
    {
        const char *restored;
        const char *shown;
    } cases[] = {{"Tray3", "Tray3"}, {"TrayStock", "TrayStock"}, {"Tray12", "Auto"}, {"LargeCapacity", "Auto"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.restored);
        Product product;
        ASSERT_TRUE(product.loaded);
        ASSERT_TRUE(product.host.restorePrintOptionValues(QVariantMap{{"OVInputSlot", c.restored}}));
        EXPECT_EQ(product.host.getStringValueFromKey("OVInputSlot"), c.shown);
        EXPECT_EQ(product.control("Page", "OVInputSlot")->getStringValue(), c.shown);
        EXPECT_EQ(product.host.gatherPrintOptionValues(0, 0, false, false, false)->value("OVInputSlot").toString(),
                  c.shown);
    }
}

// The values a popup offers, in its order.
QStringList offeredValues(const ComOrvanelKV2R4_PluginVKTLUI *popup)
{
    QStringList values;
    for (const PopupPair &pair : popup->popupButtonArray())
        values << pair.value(1);
    return values;
}

// The query client's time-out for a silent server: long enough that asking every
// list of a silent server would show, short enough for a quick test.
constexpr double kSilentTimeoutSeconds = 2.0;

/// Tells the panes that the window shows, as the option window does, and checks
/// what reached the server: `requests` requests; with one (a silent server), the
/// window waited one time-out at most, its event loop running meanwhile.
void tellPanesTheWindowShows(Product &product, SoapStandIn &server, qsizetype requests)
{
    constexpr int kTickMs = 50;
    server.clearRequests();
    // The wait runs the event loop: the window's timers go on meanwhile.
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start(kTickMs);
    QElapsedTimer waited;
    waited.start();
    product.host.willShowAllBundle();
    tick.stop();
    if (requests == 1) {
        // A silent server costs one time-out, not one per list.
        EXPECT_LT(waited.elapsed(), 2 * kSilentTimeoutSeconds * 1000) << "waited past one time-out";
        EXPECT_GT(ticks, 0) << "the event loop ran while the server was silent";
    }
    EXPECT_EQ(server.requests().size(), requests) << "each list once, and none after a silent one";
}

TEST_F(ProductPanesTest, TheTrayAndFinishingPopupsFollowTheDestinationsServer)
{
    const QStringList trays{"OVInputSlot",    "BlankPapersFrontTray", "BlankPapersBackTray",
                            "SeparatorsTray", "CoverPageTray",        "Imposition1stTray"};
    const auto trayPane = [](const QString &keyword) -> QString {
        if (keyword == "OVInputSlot")
            return "Page";
        return keyword == "Imposition1stTray" ? "Layout" : "Sheets";
    };
    // Every list the panes ask while they are told: feeders, stackers and devices,
    // and the fourteen resource lists of the Layout, Quality, Colour, Stamp and Job panes.
    constexpr int kListsAsked = 3 + 14;
    SoapStandIn server;
    const auto answerWith = [&server](const QString &devices) {
        server.setControl({{"fixtures", QJsonObject{{"getFeederInfoList", "feeder_press.xml"},
                                                    {"getStackerInfoList", "stacker_press.xml"},
                                                    {"getPrePostDeviceList", devices}}}});
    };
    QString destination = QStringLiteral("127.0.0.1");
    Product product(&destination);
    ASSERT_TRUE(product.loaded);
    ComOrvanelKV2R4_PluginVKTLUI *punch = product.control("Finishing", "Punch_PunchHoles");
    ASSERT_TRUE(punch);
    const int allPunches = punch->popupButton()->count();
    ComOrvanelKV2R4_PluginVKTLUI *outputTray = product.control("Finishing", "OVOutputBin");
    ASSERT_TRUE(outputTray);
    // Staple, fold and crease popups, each with values the finishers below can and
    // cannot make, and the control below it in the pane's column.
    const struct
    {
        const char *keyword;
        QStringList probed;
        const char *below;
    } pruned[] = {
        {"Staple", {"TopLeftCorner", "LeftEdge", "Saddle", "TopCenter", "TopEdge4"}, "Fold"},
        {"Fold", {"Bifold", "ZfoldRightBind", "C_TrifoldInside"}, "TopAndTailTrimFinishSize"},
        {"CreaseMode", {"SaddleFold"}, "CreaseNum"},
    };

    struct Case
    {
        const char *what;
        std::function<void()> setUp;
        QStringList trays;   // empty: the PPD's full choices
        QStringList punches; // offered among the two-hole and three-hole ones; empty: hidden
        int requests;        // requests that reached the server while the panes were told
        QStringList outputs; // the output trays offered; empty: the PPD's full choices
        QStringList others;  // offered among the staple, fold and crease values probed;
                             // "hidden:<keyword>" for a popup hidden; empty: all offered
    };
    QHash<QString, qsizetype> fullChoices;
    for (const auto &popup : pruned) {
        ComOrvanelKV2R4_PluginVKTLUI *control = product.control("Finishing", popup.keyword);
        ASSERT_TRUE(control);
        fullChoices.insert(popup.keyword, control->popupButton()->count());
    }
    const QStringList serverOutputs{"Auto", "Stackertray", "Stackertray2", "Autochange"};
    const QStringList serverTrays{"Auto",    "Tray1",           "Tray2",     "Tray3",
                                  "TrayMSI", "TrayJobSameTray", "TrayStock", "TraySystemSetting"};
    // Only the capabilities a server reports prune: one it does not name is one it
    // said nothing about, and the positions that need it stay.
    const Case cases[] = {
        {"a press with a two-hole punch and an edge stapler",
         [&] { answerWith("prepost_finishers.xml"); },
         serverTrays,
         {"LeftHoles2", "RightHoles2"},
         kListsAsked,
         serverOutputs,
         {}},
        {"a folder and creaser with a corner stapler and no punch",
         [&] { answerWith("prepost_folder_creaser.xml"); },
         serverTrays,
         {"LeftHoles3"},
         kListsAsked,
         serverOutputs,
         {}},
        {"every staple and fold capability reported: one stapler, no folder",
         [&] { answerWith("prepost_full_report.xml"); },
         serverTrays,
         {"LeftHoles2", "RightHoles2", "LeftHoles3"},
         kListsAsked,
         serverOutputs,
         {"LeftEdge", "hidden:Fold", "SaddleFold"}},
        {"finishers named without a word on their capabilities",
         [&] { answerWith("getPrePostDeviceList.xml"); },
         serverTrays,
         {"LeftHoles2", "RightHoles2", "LeftHoles3"},
         kListsAsked,
         serverOutputs,
         {}},
        {"a booklet maker and a stacker, nothing more",
         [&] { answerWith("prepost_devices_only.xml"); },
         serverTrays,
         {"LeftHoles2", "RightHoles2", "LeftHoles3"},
         kListsAsked,
         serverOutputs,
         {}},
        {"another destination without a server",
         [&] { destination = QString(); },
         {},
         {"LeftHoles2", "RightHoles2", "LeftHoles3"},
         0,
         {},
         {}},
        {"a server that never answers",
         [&] {
             destination = QStringLiteral("127.0.0.1");
             WebServiceClient::setRequestTimeoutForTesting(kSilentTimeoutSeconds);
             server.setControl({{"mode", "silent"}});
         },
         {},
         {"LeftHoles2", "RightHoles2", "LeftHoles3"},
         1,
         {},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.setUp();
        tellPanesTheWindowShows(product, server, c.requests);
        for (const QString &keyword : trays) {
            SCOPED_TRACE(keyword.toStdString());
            ComOrvanelKV2R4_PluginVKTLUI *tray = product.control(trayPane(keyword), keyword);
            ASSERT_TRUE(tray);
            const QStringList offered = offeredValues(tray);
            if (c.trays.isEmpty()) {
                EXPECT_TRUE(offered.contains("Tray9") && offered.contains("TrayInterposer"))
                    << offered.join(',').toStdString();
            } else {
                EXPECT_EQ(offered, c.trays);
            }
        }
        EXPECT_EQ(punch->isHidden(), c.punches.isEmpty());
        if (!c.punches.isEmpty()) {
            const QStringList offered = offeredValues(punch);
            for (const char *value : {"LeftHoles2", "RightHoles2", "LeftHoles3"}) {
                EXPECT_EQ(offered.contains(value), c.punches.contains(value)) << value;
            }
            EXPECT_TRUE(offered.contains("None"));
            if (c.punches.size() == 3) {
                EXPECT_EQ(punch->popupButton()->count(), allPunches);
            }
        }
        const QStringList outputs = offeredValues(outputTray);
        if (c.outputs.isEmpty()) {
            EXPECT_TRUE(outputs.contains("Pdl") && outputs.contains("Toptray")) << outputs.join(',').toStdString();
        } else {
            EXPECT_EQ(outputs, c.outputs);
        }
        for (const auto &popup : pruned) {
            SCOPED_TRACE(popup.keyword);
            ComOrvanelKV2R4_PluginVKTLUI *control = product.control("Finishing", popup.keyword);
            ASSERT_TRUE(control);
            const bool hidden = c.others.contains(QStringLiteral("hidden:") + popup.keyword);
            EXPECT_EQ(control->isHidden(), hidden);
            // A hidden popup leaves no gap: the control below takes its place.
            const QWidget *below = product.control("Finishing", popup.below);
            ASSERT_TRUE(below);
            if (hidden) {
                EXPECT_EQ(below->y(), control->y());
                continue;
            }
            EXPECT_GE(below->y(), control->y() + control->height());
            const QStringList offered = offeredValues(control);
            EXPECT_TRUE(offered.contains("None"));
            const bool prunedHere = std::any_of(c.others.cbegin(), c.others.cend(), [&](const QString &value) {
                return popup.probed.contains(value) || value.startsWith("hidden:");
            });
            for (const QString &value : popup.probed) {
                EXPECT_EQ(offered.contains(value), !prunedHere || c.others.contains(value)) << value.toStdString();
            }
            if (!prunedHere) {
                EXPECT_EQ(control->popupButton()->count(), fullChoices.value(popup.keyword))
                    << "the PPD's full choices";
            }
        }
        if (QLatin1String(c.what) == QLatin1String("a press with a two-hole punch and an edge stapler")) {
            QDir().mkpath(kRenders);
            for (const char *pane : {"Page", "Finishing"})
                EXPECT_TRUE(product.view(pane)->grab().save(kRenders + "/" + pane + "-ServerDevices.png"));
        }
    }
    WebServiceClient::setRequestTimeoutForTesting(0);
}

TEST_F(ProductPanesTest, TheResourcePopupsOfferTheDestinationsServerLists)
{
    constexpr int kListsAsked = 3 + 14; // devices and trays, then the resource lists
    // Each resource popup, and the values the press below lists for it (after the
    // popup's own empty "none" choice).
    const struct
    {
        const char *pane;
        const char *keyword;
        QStringList listed;
    } popups[] = {
        {"Color", "CalibrationFile", {"Coated 2026-06", "Uncoated"}},
        {"Color", "DeviceLinkProfile", {"Press to proof"}},
        {"Color", "NormalizerFile", {"PDF/X-4"}},
        {"Color", "TrappingFile", {"Light trap"}},
        {"Quality", "ImageUserAdjustName", {"Soft skin", "High contrast"}},
        {"Quality", "TextUserAdjustName", {"Soft skin", "High contrast"}},
        {"Quality", "DensityAdjustProfile", {"Dense blacks"}},
        {"Stamp", "MemoCommentFont", {"Ryumin-Light", "GothicMB101-Bold"}},
        {"Stamp", "PaginationTemplate", {"Folio bottom"}},
        {"Stamp", "FormName", {"Invoice"}},
        // A name with control characters and a huge one are left out: made fit,
        // they would name watermarks the server does not have.
        {"Stamp", "WaterMarkName", {"CONFIDENTIAL"}},
        {"Stamp", "OptionMemoFile", {"Proof note"}},
        {"Stamp", "UserDefineMemoFile", {"Approved"}},
        {"Layout", "ImpositionTemplate", {"Saddle 4-up", "Cards 8-up"}},
        {"Layout", "ImpositionFormName", {"Invoice"}},
        {"Layout", "ImpositionPaginationTemplate", {"Folio bottom"}},
        {"Layout", "ImpositionWaterMarkName", {"CONFIDENTIAL"}},
        {"Job", "JobFolder", {"Hot", "Proofs"}},
    };
    const QJsonObject press{{"getCalibFileList", "calib_press.xml"},
                            {"getDeviceLinkFileList", "devicelink_press.xml"},
                            {"getUserTrcProfileList", "trc_press.xml"},
                            {"getDensityAdjustProfileList", "density_press.xml"},
                            {"getFontList", "font_press.xml"},
                            {"getJobFolderList", "jobfolder_press.xml"},
                            {"GetJobResourceList:2", "jobres_imposition.xml"},
                            {"GetJobResourceList:3", "jobres_normalizer.xml"},
                            {"GetJobResourceList:4", "jobres_trapping.xml"},
                            {"GetJobResourceList:6", "jobres_watermark.xml"},
                            {"GetJobResourceList:9", "jobres_form.xml"},
                            {"GetJobResourceList:14", "jobres_pagination.xml"},
                            {"GetJobResourceList:15", "jobres_customnote.xml"},
                            {"GetJobResourceList:16", "jobres_note.xml"}};
    // The same server with nothing in its calibration and job-resource lists.
    QJsonObject empty = press;
    for (auto it = empty.begin(); it != empty.end(); ++it)
        if (it.key().startsWith("GetJobResourceList"))
            *it = "jobres_none.xml";
    empty.insert("getCalibFileList", "calib_none.xml");
    const QStringList emptyLists{"CalibrationFile",
                                 "NormalizerFile",
                                 "TrappingFile",
                                 "PaginationTemplate",
                                 "FormName",
                                 "WaterMarkName",
                                 "OptionMemoFile",
                                 "UserDefineMemoFile",
                                 "ImpositionTemplate",
                                 "ImpositionFormName",
                                 "ImpositionPaginationTemplate",
                                 "ImpositionWaterMarkName"};

    SoapStandIn server;
    QString destination = QStringLiteral("127.0.0.1");
    Product product(&destination);
    ASSERT_TRUE(product.loaded);
    struct Case
    {
        const char *what;
        std::function<void()> setUp;
        int requests;                // requests that reached the server while the panes were told
        bool listed;                 // the press's names are offered
        QStringList ownChoicesAlone; // popups (with a listing server) that offer only their own choice
    };
    const Case cases[] = {
        {"a press with its resources",
         [&] {
             server.setControl({{"fixtures", press}});
         },
         kListsAsked,
         true,
         {}},
        {"a server with empty lists",
         [&] {
             server.setControl({{"fixtures", empty}});
         },
         kListsAsked, true, emptyLists},
        {"another destination without a server", [&] { destination = QString(); }, 0, false, {}},
        {"a server that never answers",
         [&] {
             destination = QStringLiteral("127.0.0.1");
             WebServiceClient::setRequestTimeoutForTesting(kSilentTimeoutSeconds);
             server.setControl({{"mode", "silent"}});
         },
         1,
         false,
         {}},
        {"the press again",
         [&] {
             WebServiceClient::setRequestTimeoutForTesting(0);
             server.setControl({{"fixtures", press}});
         },
         kListsAsked,
         true,
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.setUp();
        tellPanesTheWindowShows(product, server, c.requests);
        for (const auto &popup : popups) {
            SCOPED_TRACE(popup.keyword);
            ComOrvanelKV2R4_PluginVKTLUI *control = product.control(popup.pane, popup.keyword);
            ASSERT_TRUE(control);
            EXPECT_FALSE(control->isHidden());
            const QStringList offered = offeredValues(control);
            const bool alone = !c.listed || c.ownChoicesAlone.contains(popup.keyword);
            // The empty "none" choice first, whatever the server says.
            EXPECT_EQ(offered, QStringList{QString()} + (alone ? QStringList() : popup.listed));
            for (const QString &value : offered)
                EXPECT_TRUE(lobpress::isAcceptableNetworkName(value)) << value.size();
        }
    }
    // The fonts show their display names and carry their font names.
    ComOrvanelKV2R4_PluginVKTLUI *font = product.control("Stamp", "MemoCommentFont");
    EXPECT_GE(font->popupButton()->findText("Gothic MB101 Bold"), 0);
    EXPECT_EQ(font->popupButton()->itemText(0), "As the server sets it");
    EXPECT_EQ(product.control("Job", "JobFolder")->popupButton()->itemText(0), "Common folder");

    // A name picked from the server's list goes out with the job and comes back.
    const struct
    {
        const char *pane;
        const char *keyword;
        const char *shown;
        const char *value;
        const char *tag;
    } picks[] = {
        {"Layout", "ImpositionTemplate", "Cards 8-up", "Cards 8-up", "IMP_TMPL"},
        {"Stamp", "MemoCommentFont", "Gothic MB101 Bold", "GothicMB101-Bold", "MM_CMTFONT"},
        {"Color", "CalibrationFile", "Uncoated", "Uncoated", "CL_CALIB"},
        {"Job", "JobFolder", "Proofs", "Proofs", "JOB_FOLDER"},
    };
    for (const auto &pick : picks) {
        QComboBox *popup = product.control(pick.pane, pick.keyword)->popupButton();
        const int index = popup->findText(pick.shown);
        ASSERT_GE(index, 0) << pick.shown;
        popup->setCurrentIndex(index);
        emit popup->activated(index);
    }
    QVariantMap canonical = *product.host.gatherPrintOptionValues(0, 0, false, false, false);
    ASSERT_TRUE(PrintOptionConverter::convertToCanonicalPpdKeyword(canonical, true));
    const QVariantMap tags = PrintOptionConverter::sharedInstance().toInputMgrFormat(canonical);
    QVariantMap back = PrintOptionConverter::sharedInstance().toPpdKeywordFormat(tags);
    ASSERT_TRUE(PrintOptionConverter::convertToInternalPpdKeyword(back));
    for (const auto &pick : picks) {
        SCOPED_TRACE(pick.keyword);
        EXPECT_EQ(tags.value(pick.tag).toString(), pick.value);
        EXPECT_EQ(back.value(pick.keyword).toString(), pick.value);
    }
    // Restored where the server lists them, they are selected; where no server
    // answers, they are shown as they came (the font by its font name) and go out
    // with the next job all the same.
    for (const bool withServer : {true, false}) {
        SCOPED_TRACE(withServer ? "restored with the server" : "restored without a server");
        QString address = withServer ? QStringLiteral("127.0.0.1") : QString();
        Product again(&address);
        ASSERT_TRUE(again.loaded);
        again.host.willShowAllBundle();
        ASSERT_TRUE(again.host.restorePrintOptionValues(back));
        const QVariantMap gathered = *again.host.gatherPrintOptionValues(0, 0, false, false, false);
        for (const auto &pick : picks) {
            SCOPED_TRACE(pick.keyword);
            EXPECT_EQ(gathered.value(pick.keyword).toString(), pick.value);
            QComboBox *popup = again.control(pick.pane, pick.keyword)->popupButton();
            EXPECT_EQ(popup->currentText(), withServer ? pick.shown : pick.value);
        }
        EXPECT_TRUE(again.alerts.requests().empty());
    }
    QDir().mkpath(kRenders);
    for (const char *pane : {"Color", "Quality", "Stamp", "Layout", "Job"})
        EXPECT_TRUE(product.view(pane)->grab().save(kRenders + "/" + pane + "-ServerResources.png"));
}

TEST_F(ProductPanesTest, AResourcePopupTakesATypedName)
{
    // No server: the popups offer only their own choice, and a name is typed.
    QString destination;
    Product product(&destination);
    ASSERT_TRUE(product.loaded);
    product.host.willShowAllBundle();
    QWidget *pane = product.view("Color")->window(); // the scroll area the pane shows in
    pane->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pane));
    ComOrvanelKV2R4_PluginVKTLUI *control = product.control("Color", "CalibrationFile");
    ASSERT_TRUE(control);
    QComboBox *popup = control->popupButton();
    ASSERT_TRUE(popup->isEditable());
    QLineEdit *field = popup->lineEdit();
    ASSERT_TRUE(field->isEnabled());
    int posted = 0;
    platform::NotificationCenter::defaultCenter().addObserver(&product, "CalibrationFile", nullptr,
                                                              [&](const platform::Notification &) { ++posted; });
    const auto type = [&](const QString &text) {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    };
    constexpr int kTextFieldByteLimit = 255; // the free-text fields' limit
    const QString overLimit(kTextFieldByteLimit + 1, QLatin1Char('x'));
    const struct
    {
        QString typed;
        QString value; // the option's value
        QString shown; // what the popup shows after editing ends ("none" is the empty field's hint)
    } cases[] = {
        {"Coated 2027-01", "Coated 2027-01", "Coated 2027-01"},
        {popup->itemText(0), "", ""}, // the "none" text is the empty value
        {"Ryumin  two spaces", "Ryumin  two spaces", "Ryumin  two spaces"},
        {"", "", ""},
        // The text fields' byte limit: the keystroke past it never reaches the text.
        {overLimit, overLimit.left(kTextFieldByteLimit), overLimit.left(kTextFieldByteLimit)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.left(20).toStdString());
        const int before = posted;
        const QString was = control->getStringValue();
        type(c.typed);
        EXPECT_EQ(control->getStringValue(), c.value);
        EXPECT_EQ(popup->currentText(), c.shown);
        if (c.value.isEmpty()) {
            EXPECT_EQ(field->placeholderText(), popup->itemText(0));
            EXPECT_EQ(control->getSelectedOptionText(), popup->itemText(0));
        }
        EXPECT_EQ(posted > before, was != c.value);
        const QVariantMap gathered = *product.host.gatherPrintOptionValues(0, 0, false, false, false);
        EXPECT_EQ(gathered.value("CalibrationFile").toString(), c.value);
    }
    // Leaving the field ends editing as Return does, and the name goes out with the job.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, "Uncoated rough");
    field->clearFocus();
    EXPECT_EQ(control->getStringValue(), "Uncoated rough");
    QVariantMap canonical = *product.host.gatherPrintOptionValues(0, 0, false, false, false);
    ASSERT_TRUE(PrintOptionConverter::convertToCanonicalPpdKeyword(canonical, true));
    EXPECT_EQ(PrintOptionConverter::sharedInstance().toInputMgrFormat(canonical).value("CL_CALIB").toString(),
              "Uncoated rough");
    // "None" picked from the list, or restored: the field is empty again with the
    // choice's text as its hint, and what is typed next is a name of its own.
    popup->setCurrentIndex(0);
    emit popup->activated(0);
    EXPECT_EQ(control->getStringValue(), "");
    EXPECT_EQ(popup->currentText(), "");
    type("Uncoated rough");
    ASSERT_TRUE(product.host.restorePrintOptionValues(QVariantMap{{"CalibrationFile", ""}}));
    EXPECT_EQ(popup->currentIndex(), 0);
    EXPECT_EQ(popup->currentText(), "");
    QTest::keyClicks(field, "Fresh");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(control->getStringValue(), "Fresh");
    platform::NotificationCenter::defaultCenter().removeObserver(&product);
    QDir().mkpath(kRenders);
    type("A name the server does not list");
    EXPECT_TRUE(pane->grab().save(kRenders + "/Color-TypedResourceName.png"));
}

TEST_F(ProductPanesTest, WhatAResourcePopupShowsAsPickedIsWhatTheJobCarries)
{
    constexpr int kListsAsked = 3 + 14; // devices and trays, then the resource lists
    SoapStandIn server;
    // A server that lists the pairs of its entries in orders of its own, with a
    // profile named as the popup's own "None", two fonts of one display name, names
    // with a TAB, a right-to-left override or past 255 characters, and one list
    // whose reply is no XML at all.
    server.setControl({{"fixtures", QJsonObject{{"getCalibFileList", "calib_pair_orders.xml"},
                                                {"getDeviceLinkFileList", "devicelink_pair_orders.xml"},
                                                {"getFontList", "font_same_names.xml"},
                                                {"getUserTrcProfileList", "not_xml.xml"},
                                                {"getPrePostDeviceList", "prepost_devices_only.xml"}}}});
    QString destination = QStringLiteral("127.0.0.1");
    Product product(&destination);
    ASSERT_TRUE(product.loaded);
    // The unreadable reply ends its own list: every other list is still asked.
    tellPanesTheWindowShows(product, server, kListsAsked);

    const struct
    {
        const char *pane;
        const char *keyword;
        QStringList texts;  // after the popup's own choice
        QStringList values; // the same
    } popups[] = {
        // The file name is the value whatever the pair order; the entry without one is left out.
        {"Color", "CalibrationFile", {"Calib_B.cal", "Calib_A.cal"}, {"Calib_B.cal", "Calib_A.cal"}},
        // Names with a TAB, an override or past the limit are left out, not altered;
        // a comment's override is never shown.
        {"Color",
         "DeviceLinkProfile",
         {"Press to proof", "None", "Shown clean"},
         {"Press to proof", "None", "Shown clean"}},
        // A display name is only shown: it loses its override; a font name with a
        // TAB would go back altered, and its font is left out.
        {"Stamp",
         "MemoCommentFont",
         {"Helvetica", "Helvetica", "GothicMB101"},
         {"Helvetica", "Helvetica-Narrow", "GothicMB101-Bold"}},
        {"Quality", "ImageUserAdjustName", {}, {}},
        {"Quality", "DensityAdjustProfile", {"dens1"}, {"dens1"}},
    };
    for (const auto &popup : popups) {
        SCOPED_TRACE(popup.keyword);
        ComOrvanelKV2R4_PluginVKTLUI *control = product.control(popup.pane, popup.keyword);
        ASSERT_TRUE(control);
        QStringList texts;
        for (int i = 1; i < control->popupButton()->count(); ++i)
            texts << control->popupButton()->itemText(i);
        EXPECT_EQ(texts, popup.texts);
        EXPECT_EQ(offeredValues(control), QStringList{QString()} + popup.values);
        for (const QString &value : offeredValues(control))
            EXPECT_FALSE(lobpress::hasControlCharacters(value)) << value.toStdString();
    }
    EXPECT_EQ(product.control("Color", "DeviceLinkProfile")->popupButton()->itemText(0), "None");

    // Picked, and the field's editing ended with Return: the popup shows the item
    // picked, and the job carries that item's value.
    QWidget *color = product.view("Color")->window(); // the scroll areas the panes show in
    QWidget *stamp = product.view("Stamp")->window();
    color->show();
    stamp->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(stamp));
    const struct
    {
        const char *pane;
        const char *keyword;
        int index;
        const char *value;
        const char *tag;
    } picks[] = {
        {"Color", "CalibrationFile", 1, "Calib_B.cal", "CL_CALIB"},
        {"Color", "DeviceLinkProfile", 2, "None", "CL_DEVLINK"},
        {"Color", "DeviceLinkProfile", 0, "", "CL_DEVLINK"},
        {"Color", "DeviceLinkProfile", 2, "None", "CL_DEVLINK"},
        {"Stamp", "MemoCommentFont", 2, "Helvetica-Narrow", "MM_CMTFONT"},
        {"Stamp", "MemoCommentFont", 1, "Helvetica", "MM_CMTFONT"},
        {"Stamp", "MemoCommentFont", 2, "Helvetica-Narrow", "MM_CMTFONT"},
    };
    for (const auto &pick : picks) {
        SCOPED_TRACE(std::string(pick.keyword) + " " + std::to_string(pick.index));
        ComOrvanelKV2R4_PluginVKTLUI *control = product.control(pick.pane, pick.keyword);
        QComboBox *popup = control->popupButton();
        popup->setCurrentIndex(pick.index);
        emit popup->activated(pick.index);
        EXPECT_EQ(control->getStringValue(), pick.value);
        QTest::keyClick(popup->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(popup->currentIndex(), pick.index);
        EXPECT_EQ(control->getStringValue(), pick.value);
        EXPECT_EQ(control->getSelectedOptionText(), popup->itemText(pick.index));
        QVariantMap canonical = *product.host.gatherPrintOptionValues(0, 0, false, false, false);
        EXPECT_EQ(canonical.value(pick.keyword).toString(), pick.value);
        ASSERT_TRUE(PrintOptionConverter::convertToCanonicalPpdKeyword(canonical, true));
        const QVariantMap tags = PrintOptionConverter::sharedInstance().toInputMgrFormat(canonical);
        EXPECT_EQ(tags.value(pick.tag).toString(), pick.value);
    }
    // Text typed decides only where it matches no item; typed as an item shows, it
    // is that item (the first of that text), unless it is the text of the item
    // picked. The font field takes typing once the memo comment is on.
    product.host.setStringValue(QStringLiteral("True"), QStringLiteral("MemoComment"));
    QComboBox *font = product.control("Stamp", "MemoCommentFont")->popupButton();
    ASSERT_TRUE(font->lineEdit()->isEnabled());
    for (const auto &[typed, value] :
         {std::pair{"Helvetica", "Helvetica-Narrow"}, std::pair{"Courier", "Courier"},
          std::pair{"Helvetica", "Helvetica"}, std::pair{"GothicMB101", "GothicMB101-Bold"},
          std::pair{"Helvetica", "Helvetica"}}) {
        SCOPED_TRACE(typed);
        font->lineEdit()->selectAll();
        QTest::keyClick(font->lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(font->lineEdit(), typed);
        QTest::keyClick(font->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(product.control("Stamp", "MemoCommentFont")->getStringValue(), value);
    }
    color->hide();
    stamp->hide();
}

} // namespace
