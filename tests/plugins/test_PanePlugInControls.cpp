// The host's operations on the panes' widgets, on real widgets: plain controls read
// and written as option values, controls filled from the product PPD, option views
// found and set up, menu and profile items, images and delayed actions.

#include "PlugInTestApp.h"

#include "Common/PasswordScrambler.h"
#include "Lobpress/options/ui/ComOrvanelKV2R4_PluginVKTLUI.h"
#include "Lobpress/options/ui/VKTLSecureTextField.h"
#include "Lobpress/plugins/ui/PanePlugInControls.h"
#include "platform/Bundle.h"
#include "platform/Plist.h"
#include "TestEnvironment.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>

using lobpress::plugins::PanePlugInControls;
using lobpress::plugins::PanePlugInMgr;

namespace {

const QString kKeywords = QStringLiteral("optionKeywords");

class PanePlugInControlsTest : public ::testing::Test
{
protected:
    PanePlugInControlsTest() : host(app.environment()), controls(host) {}

    PlugInTestApp app;
    PanePlugInMgr host;
    PanePlugInControls controls;
};

QVariantMap keywordsObject(const QStringList &keywords)
{
    return {{kKeywords, keywords}, {QStringLiteral("mainKeyword"), QStringLiteral("K")}};
}

TEST_F(PanePlugInControlsTest, ASliderStandsLowestForItsLastChoice)
{
    QSlider slider;
    slider.setRange(0, 2);
    slider.setProperty("representedObject", keywordsObject({"A", "B", "C"}));
    controls._setValueToControl(&slider, QStringLiteral("B"));
    EXPECT_EQ(slider.value(), 1);
    slider.setValue(0);
    EXPECT_EQ(controls.getValueFromControl(&slider), QVariant(QStringLiteral("C")));
    controls._setValueToControl(&slider, QStringLiteral("A"));
    EXPECT_EQ(slider.value(), 2);
    controls._setValueToControl(&slider, QStringLiteral("Z"));
    EXPECT_EQ(slider.value(), 2) << "an unknown keyword moves nothing";

    QSlider bare;
    EXPECT_FALSE(controls.getValueFromControl(&bare).isValid()) << "no keywords, no value";
}

TEST_F(PanePlugInControlsTest, CheckBoxesReadAndWriteTheirKeywords)
{
    struct Case
    {
        const char *what;
        QVariant keywords; // invalid: no keyword list
        QVariant written;
        bool on;
        QVariant read;
    };
    const QVariant offOn = QStringList{"Off", "On"};
    const Case cases[] = {
        {"on keyword", offOn, QStringLiteral("On"), true, QStringLiteral("On")},
        {"off keyword", offOn, QStringLiteral("Off"), false, QStringLiteral("Off")},
        {"unknown keyword turns it off", offOn, QStringLiteral("Maybe"), false, QStringLiteral("Off")},
        {"one keyword only", QStringList{"On"}, QStringLiteral("On"), false, QVariant()},
        {"boolean text True", QVariant(), QStringLiteral("True"), true, true},
        {"boolean text true is not True", QVariant(), QStringLiteral("true"), false, false},
        {"boolean number", QVariant(), 1, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QCheckBox box;
        box.setChecked(!c.on);
        QVariantMap object{{QStringLiteral("mainKeyword"), QStringLiteral("K")}};
        if (c.keywords.isValid())
            object.insert(kKeywords, c.keywords);
        box.setProperty("representedObject", object);
        controls._setValueToControl(&box, c.written);
        EXPECT_EQ(box.isChecked(), c.on);
        EXPECT_EQ(controls.getValueFromControl(&box), c.read);
    }
}

TEST_F(PanePlugInControlsTest, SecretsTravelOnlyScrambled)
{
    for (bool ownField : {true, false}) {
        SCOPED_TRACE(ownField ? "secure option field" : "password line edit");
        std::unique_ptr<QLineEdit> typed(ownField ? new VKTLSecureTextField : new QLineEdit);
        std::unique_ptr<QLineEdit> shown(ownField ? new VKTLSecureTextField : new QLineEdit);
        typed->setEchoMode(QLineEdit::Password);
        shown->setEchoMode(QLineEdit::Password);
        typed->setText(QStringLiteral("s3cret"));
        const QString value = controls.getValueFromControl(typed.get()).toString();
        EXPECT_FALSE(value.isEmpty());
        EXPECT_FALSE(value.contains(QStringLiteral("s3cret")));
        EXPECT_EQ(decryptString(secureValueKey(), value), QStringLiteral("s3cret"));
        controls._setValueToControl(shown.get(), value);
        EXPECT_EQ(shown->text(), QStringLiteral("s3cret"));
    }
}

TEST_F(PanePlugInControlsTest, PlainTextFieldsTakeTextsAndNumbers)
{
    QLineEdit field;
    controls._setValueToControl(&field, QStringLiteral("Job 1"));
    EXPECT_EQ(controls.getValueFromControl(&field), QVariant(QStringLiteral("Job 1")));
    controls._setValueToControl(&field, 12);
    EXPECT_EQ(field.text(), QStringLiteral("12"));
    controls._setValueToControl(&field, QVariant());
    EXPECT_EQ(field.text(), QStringLiteral("12")) << "no value, no change";
}

TEST_F(PanePlugInControlsTest, ControlsFilledFromThePpd)
{
    QComboBox popup;
    popup.addItem(QStringLiteral("stale"));
    controls._buildControl(&popup, QStringLiteral("PageSize"), QString());
    ASSERT_EQ(popup.count(), 3);
    EXPECT_EQ(popup.itemText(1), QStringLiteral("A3"));
    controls._setValueToControl(&popup, QStringLiteral("Letter"));
    EXPECT_EQ(popup.currentIndex(), 2);
    EXPECT_EQ(controls.getValueFromControl(&popup), QVariant(QStringLiteral("Letter")));
    controls._setValueToControl(&popup, QStringLiteral("B9"));
    EXPECT_EQ(popup.currentIndex(), 2) << "an unknown keyword selects nothing else";
    EXPECT_EQ(controls.representedObject(&popup, QStringLiteral("mainKeyword")), QVariant(QStringLiteral("PageSize")));

    QComboBox unknown;
    unknown.addItem(QStringLiteral("kept"));
    controls._buildControl(&unknown, QStringLiteral("NoSuchOption"), QString());
    EXPECT_EQ(unknown.count(), 1) << "an option the PPD lacks leaves the popup as it was";

    QSlider slider;
    controls._buildControl(&slider, QStringLiteral("PageSize"), QStringLiteral("Size"));
    EXPECT_EQ(slider.maximum(), 2);
    slider.setValue(2);
    EXPECT_EQ(controls.getValueFromControl(&slider), QVariant(QStringLiteral("A4")));

    QWidget matrix;
    auto *group = new QButtonGroup(&matrix);
    for (int i = 0; i < 3; ++i)
        group->addButton(new QRadioButton(&matrix));
    controls._buildControl(&matrix, QStringLiteral("PageSize"), QString());
    EXPECT_EQ(group->buttons().at(2)->text(), QStringLiteral("Letter"));
    controls._setValueToControl(&matrix, QStringLiteral("A3"));
    EXPECT_TRUE(group->buttons().at(1)->isChecked());
    EXPECT_EQ(controls.getValueFromControl(&matrix), QVariant(QStringLiteral("A3")));
}

TEST_F(PanePlugInControlsTest, OptionViewsAreFoundDirectlyAndThroughTabsOnly)
{
    QWidget pane;
    auto *direct = new ComOrvanelKV2R4_PluginVKTLUI(&pane);
    auto *tabs = new QTabWidget(&pane);
    auto *page1 = new QWidget;
    auto *inTab = new ComOrvanelKV2R4_PluginVKTLUI(page1);
    auto *page2 = new QWidget;
    auto *nested = new QTabWidget(page2);
    auto *nestedPage = new QWidget;
    auto *inNestedTab = new ComOrvanelKV2R4_PluginVKTLUI(nestedPage);
    nested->addTab(nestedPage, QStringLiteral("inner"));
    tabs->addTab(page1, QStringLiteral("one"));
    tabs->addTab(page2, QStringLiteral("two"));
    auto *box = new QGroupBox(&pane);
    new ComOrvanelKV2R4_PluginVKTLUI(box); // inside a box: not looked for

    EXPECT_EQ(controls.getVKTLUIControls(&pane), (QList<ComOrvanelKV2R4_PluginVKTLUI *>{direct, inTab, inNestedTab}));
    EXPECT_TRUE(controls.getVKTLUIControls(nullptr).isEmpty());
}

TEST_F(PanePlugInControlsTest, SetupNamesControlsByTheirToolTips)
{
    QWidget pane;
    auto *named = new ComOrvanelKV2R4_PluginVKTLUI(&pane);
    named->setToolTip(QStringLiteral("copies"));
    auto *unnamed = new ComOrvanelKV2R4_PluginVKTLUI(&pane);
    const QVariantMap descriptions{
        {QStringLiteral("copies"), QVariantMap{{QStringLiteral("mainKeyword"), QStringLiteral("OVCopies")},
                                               {QStringLiteral("control_type"), QStringLiteral("CheckBox")}}}};
    QVariantMap output;
    EXPECT_TRUE(controls.setupVKTLUIControls({named, unnamed}, descriptions, output, nullptr));
    EXPECT_TRUE(named->toolTip().isEmpty());
    EXPECT_EQ(named->mainKeyword(), QStringLiteral("OVCopies"));
    EXPECT_TRUE(unnamed->mainKeyword().isEmpty()) << "skipped";
    ASSERT_EQ(output.keys(), QStringList{QStringLiteral("copies")});
    EXPECT_EQ(output.value(QStringLiteral("copies")).value<QObject *>(), named);
}

// A control's child controls come from the descriptions its pane gave for its
// controls (the host's when the host names a file of its own), so the pane's
// UI.plist is parsed once: what the pane gave is used even when its file says
// otherwise.
TEST_F(PanePlugInControlsTest, ChildControlsComeFromTheirOwnPanesDescriptions)
{
    const QString root = testenv::freshDirectory(QStringLiteral("children"));
    // Two check boxes, the parent with one child, each naming its option keyword.
    const auto descriptions = [](const char *childKeyword) {
        return QByteArray("<plist version=\"1.0\"><dict>"
                          "<key>Parent</key><dict><key>control_type</key><string>CheckBox</string>"
                          "<key>mainKeyword</key><string>OVParent</string>"
                          "<key>other_controls</key><array><string>Child</string></array></dict>"
                          "<key>Child</key><dict><key>control_type</key><string>CheckBox</string>"
                          "<key>mainKeyword</key><string>")
               + childKeyword + "</string></dict></dict></plist>";
    };
    const QString hostApp = root + QStringLiteral("/Host.app");
    ASSERT_TRUE(testenv::writeFile(hostApp + QStringLiteral("/Contents/Resources/Shared.plist"),
                                   descriptions("OVChildOfHost")));
    ASSERT_TRUE(testenv::writeFile(hostApp + QStringLiteral("/Contents/PlugIns/A.plugin/Contents/Resources/UI.plist"),
                                   descriptions("OVChildOfA")));
    ASSERT_TRUE(testenv::writeFile(hostApp + QStringLiteral("/Contents/PlugIns/B.plugin/Contents/Resources/UI.plist"),
                                   descriptions("OVChildOfB")));
    const platform::Bundle a(hostApp + QStringLiteral("/Contents/PlugIns/A.plugin"));
    const platform::Bundle b(hostApp + QStringLiteral("/Contents/PlugIns/B.plugin"));

    struct Case
    {
        const char *what;
        const platform::Bundle *pane;
        bool hostNamesItsFile;
        const char *givenChildKeyword; // null: the pane gives what its UI.plist holds
        QStringList childKeywords;     // of the pane's two parent controls, in order
        bool givesParentOnly = false;  // the pane gives its placed control's description alone
    };
    const Case cases[] = {
        {"pane A", &a, false, nullptr, {QStringLiteral("OVChildOfA"), QStringLiteral("OVChildOfA")}},
        {"pane B", &b, false, nullptr, {QStringLiteral("OVChildOfB"), QStringLiteral("OVChildOfB")}},
        {"what the pane gave",
         &a,
         false,
         "OVChildGiven",
         {QStringLiteral("OVChildGiven"), QStringLiteral("OVChildGiven")}},
        {"the host's file",
         &a,
         true,
         "OVChildGiven",
         {QStringLiteral("OVChildOfHost"), QStringLiteral("OVChildOfHost")}},
        {"a pane that gave its placed control alone",
         &b,
         false,
         "OVChildGiven",
         {QStringLiteral("OVChildOfB"), QStringLiteral("OVChildOfB")},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(testenv::writeFile(
            hostApp + QStringLiteral("/Contents/Info.plist"),
            c.hostNamesItsFile
                ? QByteArray("<plist version=\"1.0\"><dict><key>OVPOD</key><string>Shared</string></dict></plist>")
                : QByteArray("<plist version=\"1.0\"><dict/></plist>")));
        const auto given = c.givenChildKeyword
                               ? platform::plist::parse(descriptions(c.givenChildKeyword))
                               : platform::plist::readFile(c.pane->resourcePath() + QStringLiteral("/UI.plist"));
        ASSERT_TRUE(given);
        QVariantMap gave = given->toMap();
        if (c.givesParentOnly)
            gave = {{QStringLiteral("Parent"), gave.value(QStringLiteral("Parent"))}};
        QWidget pane;
        QList<ComOrvanelKV2R4_PluginVKTLUI *> parents;
        for (int i = 0; i < 2; ++i) {
            parents << new ComOrvanelKV2R4_PluginVKTLUI(&pane);
            parents.last()->setToolTip(QStringLiteral("Parent"));
        }
        QVariantMap output;
        ASSERT_TRUE(controls.setupVKTLUIControls(parents, gave, output, c.pane));
        QStringList childKeywords;
        for (ComOrvanelKV2R4_PluginVKTLUI *parent : parents)
            for (auto *child : parent->findChildren<ComOrvanelKV2R4_PluginVKTLUI *>())
                childKeywords << child->mainKeyword();
        EXPECT_EQ(childKeywords, c.childKeywords);
    }
}

TEST_F(PanePlugInControlsTest, ProfileItemsContinueAfterTheLastNumber)
{
    const auto items = [](const QComboBox &popup) {
        QStringList out;
        for (int i = 0; i < popup.count(); ++i)
            out << popup.itemText(i) + u'='
                       + popup.itemData(i).toMap().value(QStringLiteral("optionKeyword")).toString();
        return out;
    };
    QComboBox popup;
    popup.addItem(QStringLiteral("Profile 12"),
                  QVariantMap{{QStringLiteral("optionKeyword"), QStringLiteral("Profile12")}});
    controls._addProfileItem(QStringLiteral("OVProfile"), &popup, 15, QStringLiteral("Profile%d"), nullptr);
    EXPECT_EQ(items(popup), (QStringList{"Profile 12=Profile12", "Profile 13=Profile13", "Profile 14=Profile14",
                                         "Profile 15=Profile15"}));
    controls._addProfileItem(QStringLiteral("OVProfile"), &popup, 15, QStringLiteral("Profile%d"), nullptr);
    EXPECT_EQ(popup.count(), 4) << "again: only numbers after the last one";

    QComboBox atMax;
    atMax.addItem(QStringLiteral("Profile 12"),
                  QVariantMap{{QStringLiteral("optionKeyword"), QStringLiteral("Profile12")}});
    controls._addProfileItem(QStringLiteral("OVProfile"), &atMax, 12, QStringLiteral("Profile%d"), nullptr);
    EXPECT_EQ(atMax.count(), 1);

    QComboBox empty;
    const platform::Bundle bundle(app.addPlugIn(QStringLiteral("Plain")));
    controls._addProfileItem(QStringLiteral("OVProfile"), &empty, 2, QStringLiteral("FixtureOption%d"), &bundle);
    EXPECT_EQ(items(empty), (QStringList{"Fixture option1=FixtureOption1", "Fixture option2=FixtureOption2"}));

    QComboBox noNumber;
    noNumber.addItem(QStringLiteral("Auto"), QVariantMap{{QStringLiteral("optionKeyword"), QStringLiteral("Auto")}});
    controls._addProfileItem(QStringLiteral("OVProfile"), &noNumber, 1, QStringLiteral("P%d"), nullptr);
    EXPECT_EQ(items(noNumber), (QStringList{"Auto=Auto", "1=1"}));
}

TEST_F(PanePlugInControlsTest, MenuItemsImagesAndDelayedActions)
{
    QMenu menu;
    controls.addMenuItem(&menu, QStringLiteral("PageSize"), QStringLiteral("A3 sheet"), QStringLiteral("A3"));
    ASSERT_EQ(menu.actions().size(), 1);
    QAction *item = menu.actions().first();
    EXPECT_EQ(item->text(), QStringLiteral("A3 sheet"));
    EXPECT_EQ(controls.representedObjectOfMenuItem(item, QStringLiteral("optionKeyword")),
              QVariant(QStringLiteral("A3")));
    controls.setMenuItem(item, QStringLiteral("PageSize"), QString(), QStringLiteral("A4"));
    EXPECT_EQ(item->text(), QStringLiteral("A3 sheet")) << "all four are needed";
    QAction plain(QStringLiteral("plain"));
    EXPECT_FALSE(controls.representedObjectOfMenuItem(&plain, QStringLiteral("optionKeyword")).isValid());

    const platform::Bundle bundle(app.addPlugIn(QStringLiteral("Plain")));
    EXPECT_FALSE(controls.imageWithName(QStringLiteral("Fixture"), &bundle).isNull());
    EXPECT_TRUE(controls.imageWithName(QStringLiteral("Missing"), &bundle).isNull());
    EXPECT_TRUE(controls.imageWithName(QStringLiteral("Fixture"), nullptr).isNull());

    QCheckBox box;
    QSignalSpy clicked(&box, &QAbstractButton::clicked);
    controls.delayedAction(&box);
    EXPECT_EQ(clicked.count(), 0) << "not while the caller runs";
    ASSERT_TRUE(clicked.wait());
    EXPECT_EQ(clicked.count(), 1);
}

} // namespace
