// Plug-in host option values over real plug-in panes: gathering for a job, the
// defaults taken once the panes are built, restoring into every pane with the
// loading progress, the check before a job is queued and its alert, and the texts
// of numbered profile items.

#include "PlugInTestApp.h"
#include "tests/options/ScriptedControl.h"

#include "Lobpress/plugins/LoadingProgress.h"
#include "platform/Alert.h"
#include "platform/Bundle.h"
#include "platform/SystemLog.h"

#include <QFile>
#include <QWidget>
#include <functional>
#include <ostream>
#include <vector>

using lobpress::plugins::PanePlugInMgr;

// Readable option values in failure messages.
static void PrintTo(const QVariantMap &values, std::ostream *os)
{
    *os << '{';
    // QMap iterates in key order, so two printed maps can be compared line by line. Values go
    // through toString, so a nested map would show as empty text.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        *os << ' ' << it.key().toStdString() << '=' << it.value().toString().toStdString();
    *os << " }";
}

namespace {

// The value the fixture panes' controls hold once built and before anything changes them.
const QString kDefault = QStringLiteral("Default");

// Counts the steps a restore gives the loading-progress window.
class RecordingProgress : public lobpress::LoadingProgress
{
public:
    // Keeps the size of each step and not just a count, so a test can check both with one
    // comparison.
    void incrementValue(double delta) override { steps.push_back(delta); }
    std::vector<double> steps;
};

// Shared by the tests of gathering, defaults, restore and profile texts, and the base of the
// consistency tests. A test calls loadHost first and then decides when the views are built,
// because that moment is what several tests are about.
class PanePlugInMgrValues : public ::testing::Test
{
protected:
    /// A host over copies of the named fixture panes, loaded; no view built yet.
    PanePlugInMgr &loadHost(const QStringList &fixtures)
    {
        // The plug-ins and the panes tree must be in place before the host is made and loads them.
        for (const QString &fixture : fixtures)
            app.addPlugIn(fixture);
        app.setPanesTree(PlugInTestApp::root({}));
        host = std::make_unique<PanePlugInMgr>(app.environment());
        // EXPECT and not ASSERT: an ASSERT returns without a value, which a function returning a
        // reference cannot do.
        EXPECT_TRUE(host->loadPlugIns());
        host->setLoadingProgress(&progress);
        return *host;
    }

    /// A new application bundle, for the next case of a table.
    void freshApp()
    {
        // The host goes first, as it was made from the environment of the application that is
        // replaced below. The recorded steps are cleared so that the next case counts from zero.
        host.reset();
        progress.steps.clear();
        app = PlugInTestApp();
    }

    /// What the application's idle timer does: one view per tick until the host says no.
    void buildViewsAsTheIdleTimerDoes()
    {
        // loadPanelView does the work in the condition: it answers true after building a view and
        // false once none is left, so the body stays empty.
        while (host->loadPanelView()) {}
    }

    // Reads from the rule engine and not from a pane, so it shows what a job would get.
    QString value(const char *keyword) { return host->vktlMgr().getStringValue(QString::fromLatin1(keyword)); }
    void userChanges(const char *keyword, const QString &text)
    {
        // The host takes the value first and the keyword second, the reverse of this helper.
        host->setStringValue(text, QString::fromLatin1(keyword));
    }
    // Fetching the view counts as a view request with the pane, which matters to tests that read
    // viewRequests. A property that was never set reads as 0.
    int viewProperty(const QString &pane, const char *name)
    {
        return host->panelViewOfBundleName(pane)->property(name).toInt();
    }

    // The order of the members is needed: the host is destroyed first, while the progress recorder
    // it points to and the application folder still exist.
    PlugInTestApp app;
    RecordingProgress progress;
    std::unique_ptr<PanePlugInMgr> host;
};

// ---------------------------------------------------------------- gathering

TEST_F(PanePlugInMgrValues, GatheringAnswersEveryValueUnlessTheServerSettingsAreUsed)
{
    loadHost({QStringLiteral("Page"), QStringLiteral("Quality")});
    buildViewsAsTheIdleTimerDoes();
    userChanges("PageOption", QStringLiteral("A4"));
    // One changed and one untouched option: both must be in the answer, so gathering is not
    // limited to what the user edited.
    const QVariantMap expected{{QStringLiteral("PageOption"), QStringLiteral("A4")},
                               {QStringLiteral("QualityOption"), kDefault}};
    // Only the server-setting flag counts; the others never change the answer.
    for (int jobFlag : {0, 1})
        for (int fileType : {0, 3})
            for (bool flags : {false, true}) {
                SCOPED_TRACE(testing::Message() << jobFlag << '/' << fileType << '/' << flags);
                EXPECT_EQ(host->gatherPrintOptionValues(jobFlag, fileType, false, flags, !flags), expected);
                // The server-settings flag wins over the values, whatever the other arguments are.
                // An empty map would be a different answer: options were gathered and there were
                // none.
                EXPECT_EQ(host->gatherPrintOptionValues(jobFlag, fileType, true, flags, !flags), std::nullopt)
                    << "no options at all, not an empty set";
            }
}

// ----------------------------------------------------------------- defaults

TEST_F(PanePlugInMgrValues, DefaultsAreTheValuesOfThePanesAsBuiltBeforeAnyChange)
{
    // One row per way of getting the views built. Each must lead to the same defaults.
    struct Case
    {
        const char *name;
        std::function<void()> beforeTheUserChanges;
    };
    // Defaults can be read only from built panes, so asking for them or restoring has to build the
    // views still missing. The rows start with both views, none, one of two, and none again.
    const Case cases[] = {
        {"views built by the idle timer", [this] { buildViewsAsTheIdleTimerDoes(); }},
        {"asked before any view was built", [this] { host->defaultSettings(); }},
        {"asked after one view was built",
         [this] {
             // Leaves one view built and one open; defaultSettings must build the second before it
             // takes the values, or QualityOption would be missing.
             host->loadPanelView();
             host->defaultSettings();
         }},
        {"a restore before any view was built",
         [this] {
             // The restore sets Restored, yet the defaults checked below still say Default. They
             // must therefore be taken after the views are built and before the restored values
             // are set.
             ASSERT_TRUE(host->restorePrintOptionValues(QVariantMap{{"QualityOption", "Restored"}}));
             ASSERT_EQ(value("QualityOption"), QStringLiteral("Restored"));
         }},
    };
    const QVariantMap defaults{{QStringLiteral("PageOption"), kDefault}, {QStringLiteral("QualityOption"), kDefault}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshApp();
        loadHost({QStringLiteral("Page"), QStringLiteral("Quality")});
        c.beforeTheUserChanges();
        // False means nothing is left to build, so the preparation did not stop halfway.
        EXPECT_FALSE(host->loadPanelView()) << "every view is built";
        // Comes before the defaults are read in the idle-timer row, which shows that they were
        // taken when the last view was built and not at the first question.
        userChanges("PageOption", QStringLiteral("Changed"));
        EXPECT_EQ(host->defaultSettings(), defaults);
        userChanges("QualityOption", QStringLiteral("Later"));
        QVariantMap answer = host->_defaultValueDictionary();
        EXPECT_EQ(answer, defaults) << "later edits leave the defaults alone";
        // Changes the returned map to show that the host's own defaults cannot be edited through
        // it.
        answer.insert(QStringLiteral("PageOption"), QStringLiteral("Edited by the caller"));
        EXPECT_EQ(host->defaultSettings(), defaults) << "each answer is the caller's own copy";
        EXPECT_EQ(host->_defaultOptionKeyword(QStringLiteral("PageOption")), kDefault);
        // An unknown keyword gives a null string, not an empty one.
        EXPECT_TRUE(host->_defaultOptionKeyword(QStringLiteral("NoSuchOption")).isNull());
    }
}

// Defaults are taken once per build of the panes, so a rebuild is the one step here that replaces
// them.
TEST_F(PanePlugInMgrValues, ARebuildTakesTheDefaultsAnew)
{
    loadHost({QStringLiteral("Page"), QStringLiteral("Quality")});
    buildViewsAsTheIdleTimerDoes();
    userChanges("PageOption", QStringLiteral("Changed"));
    ASSERT_EQ(host->defaultSettings().value(QStringLiteral("PageOption")), kDefault);

    ASSERT_TRUE(host->rebuildPanes(PlugInTestApp::kPpdName, QString()));
    // Panes loaded without a role are kept through a rebuild, with the user's value.
    userChanges("PageOption", QStringLiteral("After the rebuild"));
    // The control holds Changed when the rebuild takes the defaults, so Changed replaces Default.
    // The edit made after the rebuild comes too late to count.
    EXPECT_EQ(host->defaultSettings().value(QStringLiteral("PageOption")), QStringLiteral("Changed"));
}

TEST_F(PanePlugInMgrValues, TheFirstColourModelStandsForTheSecondWhereThePpdOffersIt)
{
    struct Case
    {
        const char *name;
        const char *ppd; // null: the product PPD
        const char *keyword;
        const char *held;
        QString expected;
    };
    // The replacement needs three things together: the keyword ColorModel, the value CMYK1 and a
    // PPD offering CMYK2. The first row has all three and gives CMYK2; each later row breaks one
    // of them and keeps the value as held.
    const Case cases[] = {
        {"product PPD offers CMYK2", nullptr, "ColorModel", "CMYK1", QStringLiteral("CMYK2")},
        {"PPD without CMYK2", "NoSecondCmyk.ppd", "ColorModel", "CMYK1", QStringLiteral("CMYK1")},
        {"another colour model", nullptr, "ColorModel", "Gray", QStringLiteral("Gray")},
        {"another option holding CMYK1", nullptr, "ColorMode", "CMYK1", QStringLiteral("CMYK1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshApp();
        // Runs before loadHost so that the host finds the other PPD. The file keeps the product
        // PPD's name, and the old one is removed first because QFile::copy does not overwrite.
        if (c.ppd) {
            const QString ppd = app.resources + QLatin1Char('/') + PlugInTestApp::kPpdName;
            ASSERT_TRUE(QFile::remove(ppd));
            ASSERT_TRUE(QFile::copy(QStringLiteral(LOBPRESS_TEST_DATA_DIR "/") + QLatin1String(c.ppd), ppd));
        }
        loadHost({QStringLiteral("Page")});
        ScriptedControl colour(QString::fromLatin1(c.keyword), QString::fromLatin1(c.keyword),
                               QString::fromLatin1(c.held));
        // Added before the defaults are first asked for, so the value it holds is taken as the
        // default of its keyword.
        host->vktlMgr().addControl(&colour);
        EXPECT_EQ(host->_defaultOptionKeyword(QString::fromLatin1(c.keyword)), c.expected);
        // The control lives on the stack of this loop pass while the host lives on, so the host
        // must let go of it before it is destroyed.
        host->vktlMgr().removeControl(&colour);
    }
}

// ------------------------------------------------------------------ restore

TEST_F(PanePlugInMgrValues, RestoreSetsTheValuesAndStepsTheProgressOncePerPane)
{
    struct Case
    {
        const char *name;
        QStringList fixtures;
        // No value means there is nothing to restore, which must succeed without touching a pane
        // or the progress.
        std::optional<QVariantMap> values;
        QStringList trayTold; // panes sent writeAutomaticPapaerTraySelection
    };
    const QVariantMap values{{QStringLiteral("PageOption"), QStringLiteral("A3")},
                             {QStringLiteral("QualityOption"), QStringLiteral("Fine")}};
    // The tray message is meant for the Page pane alone; the second row shows that a restore also
    // works when that pane is absent.
    const Case cases[] = {
        {"with a Page pane", {"Page", "Plain", "Quality"}, values, {"Page"}},
        {"without a Page pane", {"Plain", "Quality"}, values, {}},
        {"no values", {"Page", "Quality"}, std::nullopt, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshApp();
        loadHost(c.fixtures);
        buildViewsAsTheIdleTimerDoes();

        EXPECT_TRUE(host->restorePrintOptionValues(c.values));

        // Three panes give the steps 1, 1, 1. Without values no pane is visited and the list must
        // stay empty.
        const qsizetype panes = c.values ? c.fixtures.size() : 0;
        // Round brackets matter: they make a vector of that many steps of 1.0, where braces would
        // make a vector of two numbers.
        EXPECT_EQ(progress.steps, std::vector<double>(std::size_t(panes), 1.0));
        // The property counts the messages, so 1 also rules out a second one. In the row without
        // values even Page must show 0.
        for (const QString &pane : c.fixtures)
            EXPECT_EQ(viewProperty(pane, "writeAutomaticPapaerTraySelection"), c.trayTold.contains(pane) ? 1 : 0)
                << pane.toStdString();
        if (c.values && c.fixtures.contains(QStringLiteral("Quality"))) {
            EXPECT_EQ(value("QualityOption"), QStringLiteral("Fine"));
        }
    }
}

TEST_F(PanePlugInMgrValues, RestoreWithoutPanesOrProgressWindowDoesNothingAndSucceeds)
{
    // This host never loads its plug-ins, so there are no panes to restore into; that counts as
    // success.
    PanePlugInMgr bare(app.environment());
    EXPECT_TRUE(bare.restorePrintOptionValues(QVariantMap{{"PageOption", "A3"}}));

    loadHost({QStringLiteral("Page")});
    // Takes back the recorder that loadHost set. The restore must still set the value, and the
    // recorder must see nothing.
    host->setLoadingProgress(nullptr);
    EXPECT_TRUE(host->restorePrintOptionValues(QVariantMap{{"PageOption", "A3"}}));
    EXPECT_EQ(value("PageOption"), QStringLiteral("A3"));
    EXPECT_TRUE(progress.steps.empty());
}

TEST_F(PanePlugInMgrValues, AFailingPaneEndsTheRestoreWithOneAlertAndAnswersNo)
{
    // The panes are restored in the order of the fixtures, and a failure stops the loop: panes
    // before it have had their step, panes after it are not reached.
    struct Case
    {
        const char *name;
        QStringList fixtures;
        const char *failing;    // the pane whose failure ends the restore
        const char *skipped;    // a pane after it, whose view is not asked again
        std::size_t stepsTaken; // panes before the failing one
        QString logged;
    };
    // In the first row only Finish comes before Page, hence one step; in the second Page and
    // Quality come before Throws, hence two. The failing pane gets no step of its own.
    const Case cases[] = {
        {"the Page pane cannot choose its tray",
         {"Finish", "Page", "Quality"},
         "Page",
         "Quality",
         1,
         QStringLiteral("### ## exception caught in restorePrintOptionValues Exception: this pane cannot choose its "
                        "tray")},
        {"a pane cannot build its view",
         {"Page", "Quality", "Throws"},
         "Throws",
         nullptr,
         2,
         QStringLiteral("### ## exception caught in restorePrintOptionValues Exception: this pane cannot build its "
                        "view")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshApp();
        loadHost(c.fixtures);
        buildViewsAsTheIdleTimerDoes();
        // The property goes on the view, so the view must exist already. It is set only in the row
        // where Page is to fail; in the other row Page has to succeed.
        if (QWidget *page = host->panelViewOfBundleName(QStringLiteral("Page"));
            page && QLatin1String(c.failing) == "Page")
            page->setProperty("trayThrows", true);
        // This read is itself a view request and so is part of the number it returns.
        const int skippedRequests = c.skipped ? viewProperty(QString::fromLatin1(c.skipped), "viewRequests") : 0;

        // Both must exist before the restore starts, to catch its alert and its log line. Being
        // local to the loop pass, they start empty for each case.
        platform::ScriptedAlertPresenter alerts;
        platform::log::Capture log;
        EXPECT_FALSE(host->restorePrintOptionValues(QVariantMap{{"QualityOption", "Fine"}}));

        ASSERT_EQ(alerts.requests().size(), 1u) << "told once for the whole restore";
        // The alert's title is the name of the exception; its reason is looked for in the log
        // line.
        EXPECT_EQ(alerts.requests().front().messageText, QStringLiteral("Exception"));
        EXPECT_TRUE(log.contains(c.logged)) << log.lines().join(u'\n').toStdString();
        EXPECT_EQ(progress.steps.size(), c.stepsTaken);
        if (c.skipped) { // this read asks once more itself
            // If the first read gave 3, this one gives 4 when the restore left the pane alone, and
            // 5 if it had asked the pane for its view.
            EXPECT_EQ(viewProperty(QString::fromLatin1(c.skipped), "viewRequests"), skippedRequests + 1);
        }
        EXPECT_EQ(value("QualityOption"), QStringLiteral("Fine")) << "the values were set before the panes";
    }
}

// -------------------------------------------------------- consistency check

class PrintOptionConsistency : public PanePlugInMgrValues
{
protected:
    // Writes the strings file before the main bundle is pointed at the application folder. No
    // plug-ins are loaded, as the check works on the values passed to it.
    void SetUp() override
    {
        // The application's texts: some translated, one with printf-like characters.
        const QString folder = app.resources + QStringLiteral("/en.lproj");
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile strings(folder + QStringLiteral("/Localizable.strings"));
        ASSERT_TRUE(strings.open(QIODevice::WriteOnly));
        // Only three keys get a translation. For the others the key itself is the text, which lets
        // the tests name the expected line without a table of texts.
        strings.write("\"Alert_ChkMsg\" = \"Some settings are incomplete.\";\n"
                      "\"Alert_StockName\" = \"Choose a stock.\";\n"
                      "\"Alert_WaterMarkName\" = \"Choose a 100% %@ %d watermark.\";\n");
        // Closing writes out the buffered text, so the bundle finds the complete file.
        strings.close();
        platform::Bundle::setMainBundlePath(app.path);
        host = std::make_unique<PanePlugInMgr>(app.environment());
    }
    // The main bundle path is set through a static function and would otherwise stay in force for
    // later tests.
    void TearDown() override { platform::Bundle::setMainBundlePath(QString()); }

    // Members are built before SetUp runs, so the language already selects the en.lproj folder
    // when the texts are looked up.
    testenv::ScopedEnv language{"LOBPRESS_LANGUAGE", "en"};
};

// Takes each rule alone: with the trigger set, a missing or empty companion value must fail with
// one line, and a value given must pass without an alert.
TEST_F(PrintOptionConsistency, EachRuleAsksForItsCompanionValue)
{
    struct Rule
    {
        const char *option;
        const char *trigger;
        const char *required;
    };
    // RecordSpec is not in this table because its rule also depends on RecordDiv; the next test
    // covers it. Both ImpositionMode options ask for the same ImpositionTemplate.
    const Rule rules[] = {
        {"SecurityPrint", "True", "SecurityPrintPassword"},
        {"MailNotifyJobEnd", "True", "MailAddress"},
        {"OVInputSlot", "TrayStock", "StockName"},
        {"PhysicalPageRangeMode", "Appoint", "PhysicalPageRange"},
        {"LogicalPageRangeMode", "Appoint", "LogicalPageRange"},
        {"BlankPapersFrontTray", "TrayStock", "BlankPapersFrontStockName"},
        {"BlankPapersBackTray", "TrayStock", "BlankPapersBackStockName"},
        {"SeparatorsTray", "TrayStock", "SeparatorsStockName"},
        {"ImpositionMode", "Template", "ImpositionTemplate"},
        {"ImpositionMode_ImpositionCustomMode", "Template", "ImpositionTemplate"},
        {"Imposition1stTray", "TrayStock", "Imposition1stStockName"},
        {"ImpositionVariablePrintMode", "UseForm", "ImpositionFormName"},
        {"ImpositionPaginationMode", "Template", "ImpositionPaginationTemplate"},
        {"ImpositionWaterMark", "True", "ImpositionWaterMarkName"},
        {"PaginationMode", "Template", "PaginationTemplate"},
        {"VariablePrintMode", "UseForm", "FormName"},
        {"WaterMark", "True", "WaterMarkName"},
        {"OptionMemo", "True", "OptionMemoFile"},
        {"UserDefineMemo", "True", "UserDefineMemoFile"},
        {"MemoComment", "True", "MemoCommentContent"},
        {"ImageUserAdjust", "True", "ImageUserAdjustName"},
        {"TextUserAdjust", "True", "TextUserAdjustName"},
    };
    for (const Rule &rule : rules) {
        SCOPED_TRACE(rule.option);
        // The key of a rule's text is Alert_ followed by the required option. MailAddress, for
        // example, has no translation and gives the line Alert_MailAddress with a carriage return
        // at its end.
        const QString required = QString::fromLatin1(rule.required);
        // Untranslated keys show as themselves.
        const QString line = (required == QLatin1String("StockName") ? QStringLiteral("Choose a stock.")
                              : required == QLatin1String("WaterMarkName")
                                  ? QStringLiteral("Choose a 100% %@ %d watermark.")
                                  : QStringLiteral("Alert_") + required)
                             + u'\r';
        QVariantMap values{{QString::fromLatin1(rule.option), QString::fromLatin1(rule.trigger)}};
        // Two passes: an invalid QVariant leaves the companion out of the map, then an empty
        // string puts it in without content. Both must count as missing.
        for (const QVariant &missing : {QVariant(), QVariant(QStringLiteral(""))}) {
            if (missing.isValid())
                values.insert(required, missing);
            // A new presenter for each pass, so the count of one does not include the alert of the
            // pass before.
            platform::ScriptedAlertPresenter alerts;
            EXPECT_FALSE(host->isPrintOptionConsistencyCheck(values));
            ASSERT_EQ(alerts.requests().size(), 1u);
            EXPECT_EQ(alerts.requests().front().informativeText, line);
        }
        // Replaces the empty string left by the second pass. The text is arbitrary, since the rule
        // asks only for a value that is not empty.
        values.insert(required, QStringLiteral("given"));
        platform::ScriptedAlertPresenter alerts;
        EXPECT_TRUE(host->isPrintOptionConsistencyCheck(values));
        EXPECT_TRUE(alerts.requests().empty());
    }
}

// Covers what single rules cannot show: several failures share one alert, a line is not repeated,
// and the order is that of the rules.
TEST_F(PrintOptionConsistency, FailedRulesAreNamedInTheirOrderInOneAlert)
{
    struct Case
    {
        const char *name;
        QVariantMap values;
        QString informative; // null: consistent
    };
    // Triggers are compared with their case. RecordSpec counts only while RecordDiv is present,
    // not empty and not Off. In the last row the map itself is sorted and has BlankPapersFrontTray
    // first, yet the password line must lead.
    const Case cases[] = {
        {"nothing set", {}, QString()},
        {"security print without password",
         {{"SecurityPrint", "True"}, {"SecurityPrintPassword", ""}},
         QStringLiteral("Alert_SecurityPrintPassword\r")},
        {"lower-case true is not the trigger", {{"SecurityPrint", "true"}}, QString()},
        {"record spec while record division is off", {{"RecordDiv", "Off"}, {"RecordSpec", "True"}}, QString()},
        {"record spec without record division", {{"RecordSpec", "True"}}, QString()},
        {"record spec with an empty record division", {{"RecordDiv", ""}, {"RecordSpec", "True"}}, QString()},
        {"record spec with record division on",
         {{"RecordDiv", "Page"}, {"RecordSpec", "True"}},
         QStringLiteral("Alert_RecordSpecNumber\r")},
        {"record spec with its number",
         {{"RecordDiv", "Page"}, {"RecordSpec", "True"}, {"RecordSpecNumber", "3"}},
         QString()},
        {"both imposition modes on a template: one line",
         {{"ImpositionMode", "Template"}, {"ImpositionMode_ImpositionCustomMode", "Template"}},
         QStringLiteral("Alert_ImpositionTemplate\r")},
        {"stock and watermark: two lines, translated, % unchanged",
         {{"OVInputSlot", "TrayStock"}, {"WaterMark", "True"}},
         QStringLiteral("Choose a stock.\rChoose a 100% %@ %d watermark.\r")},
        {"table order, not key order",
         {{"SecurityPrint", "True"}, {"BlankPapersFrontTray", "TrayStock"}},
         QStringLiteral("Alert_SecurityPrintPassword\rAlert_BlankPapersFrontStockName\r")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        platform::ScriptedAlertPresenter alerts;
        // A null text stands for a consistent set, so the same field gives the expected answer and
        // the expected alert.
        EXPECT_EQ(host->isPrintOptionConsistencyCheck(c.values), c.informative.isNull());
        if (c.informative.isNull()) {
            EXPECT_TRUE(alerts.requests().empty());
            // Without an alert there is no front element to look at.
            continue;
        }
        ASSERT_EQ(alerts.requests().size(), 1u);
        const platform::AlertRequest &alert = alerts.requests().front();
        EXPECT_EQ(alert.messageText, QStringLiteral("Some settings are incomplete."));
        EXPECT_EQ(alert.informativeText, c.informative);
        EXPECT_EQ(alert.buttons, QStringList{QStringLiteral("OK")});
        EXPECT_FALSE(alert.sheet) << "application-modal";
    }
}

// ------------------------------------------------------- profile item texts

TEST_F(PanePlugInMgrValues, NumberedProfileItemsTakeTheirTextFromThePpdOrThePane)
{
    loadHost({QStringLiteral("Plain")});
    const platform::Bundle *bundle = host->_bundleForPlugInWithName(QStringLiteral("Plain"));
    ASSERT_NE(bundle, nullptr);
    // Maps a keyword to the format of its key in the profile. The number replaces %d:
    // ImageProfile%d_Name with 12 becomes ImageProfile12_Name. The last entry has no format, to
    // test that case.
    const QVariantMap info{
        {QStringLiteral("ImageProfile"), QVariantMap{{QStringLiteral("fmtProfileLeftValue"), "ImageProfile%d_Name"}}},
        {QStringLiteral("OVUserProfile"), QVariantMap{{QStringLiteral("fmtProfileLeftValue"), "%s-%d"}}},
        {QStringLiteral("OVNoFormat"), QVariantMap{}},
    };
    // The second key still contains %s: from the format %s-%d with 3 only the number is filled in,
    // giving %s-3.
    const QVariantMap profile{{QStringLiteral("ImageProfile12_Name"), QStringLiteral("Portraits")},
                              {QStringLiteral("%s-3"), QStringLiteral("Kept as text")}};
    struct Case
    {
        const char *name;
        const char *keyword;
        QString optionKeyword;
        QString optionText;
        bool withProfile;
        QString expected; // null: no text
    };
    // With a profile the text is the number, a hyphen and the name found: 12-Portraits. If the
    // format or the name is missing, the answer is null. Without a profile, Profile12 needs both a
    // number in the option text and a keyword that fits the PPD's numbering, so Other12 gives
    // null.
    const Case cases[] = {
        // The product PPD lists ImageProfile Auto, Profile1 ... Profile20.
        {"PPD prefixes", "ImageProfile", "Profile12", "Profile12", false, QStringLiteral("Profile12")},
        {"keyword outside the PPD's numbering", "ImageProfile", "Other12", "Profile12", false, QString()},
        {"no option text", "ImageProfile", "Profile12", QString(), false, QString()},
        {"option text without a number", "ImageProfile", "Profile12", "Auto", false, QString()},
        {"form numbers need no matching keyword", "OVFormNo", "None", "Form4", false, QStringLiteral("Form4")},
        {"not in the PPD: the pane's text for the prefix", "OVUserProfile", "FixtureOption3", "Fixture option3", false,
         QStringLiteral("Fixture option3")},
        {"not in the PPD, keyword without number", "OVUserProfile", "Custom", "Custom 7", false, QStringLiteral("7")},
        {"named by the profile", "ImageProfile", "Profile12", "Profile12", true, QStringLiteral("12-Portraits")},
        {"a pane's key format is not a printf format", "OVUserProfile", "FixtureOption3", "Fixture option3", true,
         QStringLiteral("3-Kept as text")},
        {"profile without that number", "ImageProfile", "Profile5", "Profile5", true, QString()},
        {"no profile information for the keyword", "OVFormNo", "Form4", "Form4", true, QString()},
        {"profile information without a key format", "OVNoFormat", "P1", "P1", true, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The pane is passed as null; the texts expected here come from the PPD, the bundle and
        // the profile.
        const QString text = host->_optionAliasForProfile(
            QString::fromLatin1(c.keyword), c.optionKeyword, c.optionText, bundle, nullptr, info,
            c.withProfile ? std::optional<QVariantMap>(profile) : std::nullopt);
        // Compared on its own because QString treats a null and an empty string as equal, so a
        // plain comparison would let an empty text pass for no text.
        EXPECT_EQ(text.isNull(), c.expected.isNull()) << text.toStdString();
        if (!c.expected.isNull()) {
            EXPECT_EQ(text, c.expected);
        }
    }
}

} // namespace
