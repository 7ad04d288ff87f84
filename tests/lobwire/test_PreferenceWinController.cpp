// The preferences window's logic without widgets: the destination list read from
// the user defaults and grown by the add-destination window, the name test that
// window asks before it adds, and the unit choice, stored where the unit converter
// reads it.

#include "Common/AppPreference.h"
#include "Common/BundleSupport.h"
#include "Common/DestinationInfo.h"
#include "Common/MeasurementUnitConverter.h"
#include "Lobwire/PreferenceWinController.h"
#include "platform/UserDefaults.h"

#include <QLocale>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

const QString kUnitKey = QStringLiteral("MeasurementUnit");

DestinationInfoPtr httpDestination(const QString &name, const QString &server)
{
    DestinationInfoPtr info = DestinationInfo::create();
    info->setNbpType(DestinationInfo::kHttpType);
    info->setHttpDestinationName(name);
    info->setNbpZone(server);
    info->setNbpObject(QStringLiteral("00001PrinterA"));
    return info;
}

void storeList(const QString &key, const QList<DestinationInfoPtr> &list)
{
    QVariantList stored;
    for (const DestinationInfoPtr &info : list)
        stored.append(info->toDictionary());
    platform::UserDefaults::standard().setObject(key, stored);
}

class PreferenceWinControllerTest : public ::testing::Test
{
protected:
    void SetUp() override { clearStored(); }
    void TearDown() override
    {
        clearStored();
        QLocale::setDefault(QLocale::system());
        MeasurementUnitConverter::resetSharedConverter();
    }
    static void clearStored()
    {
        platform::UserDefaults &defaults = platform::UserDefaults::standard();
        defaults.removeObject(QStringLiteral("destinations_http"));
        defaults.removeObject(QStringLiteral("destinations_pap"));
        defaults.removeObject(kUnitKey);
        MeasurementUnitConverter::resetSharedConverter();
    }
    int unitIndex(const PreferenceWinController &controller, const QString &unit)
    {
        const auto &units = controller.windowState().units;
        for (int index = 0; index < units.size(); ++index) {
            if (units.at(index).unit == unit)
                return index;
        }
        return -1;
    }
};

} // namespace

TEST_F(PreferenceWinControllerTest, LoadsTitlesToolbarAndStoredDestinations)
{
    // No AppleTalk list stored at all, two HTTP destinations.
    storeList(QStringLiteral("destinations_http"),
              {httpDestination(QStringLiteral("Office"), QStringLiteral("10.0.0.5")),
               httpDestination(QStringLiteral("Print room"), QStringLiteral("fe80::1"))});
    PreferenceWinController controller;
    EXPECT_TRUE(controller.destinations().isEmpty());
    controller.showWindow();

    const auto &state = controller.windowState();
    EXPECT_TRUE(state.visible);
    EXPECT_EQ(state.title, BSLocalizedString(QStringLiteral("Preferences")));
    EXPECT_EQ(state.editTitle, BSLocalizedString(QStringLiteral("Edit")));
    EXPECT_EQ(state.nameColumnTitle, BSLocalizedString(QStringLiteral("Printer Name")));
    EXPECT_EQ(state.protocolColumnTitle, BSLocalizedString(QStringLiteral("Protocol")));
    ASSERT_EQ(state.toolbarItems.size(), 2);
    EXPECT_EQ(state.toolbarItems.at(0).identifier, QStringLiteral("PreferencesDistination"));
    EXPECT_EQ(state.toolbarItems.at(0).label, BSLocalizedString(QStringLiteral("Recipient Settings...")));
    EXPECT_EQ(state.toolbarItems.at(1).identifier, QStringLiteral("PreferencesUnit"));
    EXPECT_EQ(state.toolbarItems.at(1).label, BSLocalizedString(QStringLiteral("Unit systems")));
    EXPECT_EQ(state.selectedTab, PreferenceWinController::kDestinationTab);

    ASSERT_EQ(state.destinations.size(), 2);
    EXPECT_EQ(state.destinations.at(0).name, QStringLiteral("Office (10.0.0.5)"));
    EXPECT_EQ(state.destinations.at(0).icon, PreferenceWinController::RowIcon::Http);
    EXPECT_EQ(state.destinations.at(1).name, QStringLiteral("Print room (fe80::1)"));
    EXPECT_FALSE(state.deleteEnabled);
    EXPECT_FALSE(state.editEnabled);

    // Tabs: only the two known identifiers select anything.
    controller.selectTab(PreferenceWinController::kUnitTab);
    EXPECT_EQ(controller.windowState().selectedTab, PreferenceWinController::kUnitTab);
    controller.selectTab(QStringLiteral("Elsewhere"));
    EXPECT_EQ(controller.windowState().selectedTab, PreferenceWinController::kUnitTab);

    // The list is read once per window: later changes to the defaults are not seen,
    // and the window writes nothing back.
    storeList(QStringLiteral("destinations_http"), {});
    controller.showWindow();
    EXPECT_EQ(controller.windowState().destinations.size(), 2);
    EXPECT_EQ(platform::UserDefaults::standard().arrayForKey(QStringLiteral("destinations_http")).size(), 0);
}

TEST_F(PreferenceWinControllerTest, BothStoredListsAppleTalkFirst)
{
    storeList(QStringLiteral("destinations_pap"), {httpDestination(QStringLiteral("Old"), QStringLiteral("10.0.0.1"))});
    storeList(QStringLiteral("destinations_http"),
              {httpDestination(QStringLiteral("New"), QStringLiteral("10.0.0.2"))});
    PreferenceWinController controller;
    controller.loadWindow();
    ASSERT_EQ(controller.destinations().size(), 2);
    EXPECT_EQ(controller.destinations().at(0)->httpDestinationName(), QStringLiteral("Old"));
    EXPECT_EQ(controller.destinations().at(1)->httpDestinationName(), QStringLiteral("New"));
}

TEST_F(PreferenceWinControllerTest, AddedDestinationsAndTheNameTest)
{
    PreferenceWinController controller;
    // Before the window has loaded there is no list to add to.
    controller.addDestinationInfo(httpDestination(QStringLiteral("Early"), QStringLiteral("10.0.0.9")));
    EXPECT_FALSE(controller.isSameNameExists(QStringLiteral("Early")));

    controller.loadWindow();
    QSignalSpy changed(&controller, &PreferenceWinController::changed);
    controller.addDestinationInfo(nullptr);
    EXPECT_EQ(changed.count(), 0);
    controller.addDestinationInfo(httpDestination(QStringLiteral("Office"), QStringLiteral("10.0.0.5")));
    // No duplicate test: the same record twice makes two rows.
    controller.addDestinationInfo(httpDestination(QStringLiteral("Office"), QStringLiteral("10.0.0.5")));
    EXPECT_EQ(changed.count(), 2);
    ASSERT_EQ(controller.windowState().destinations.size(), 2);
    EXPECT_EQ(controller.windowState().destinations.at(1).name, QStringLiteral("Office (10.0.0.5)"));

    const struct
    {
        QString name;
        bool exists;
    } cases[] = {
        {QStringLiteral("Office"), true},    {QStringLiteral("office"), false}, // case-sensitive
        {QStringLiteral("Office "), false},  {QStringLiteral(""), false},       {QString(), false},
        {QStringLiteral("10.0.0.5"), false}, // the server address is not the name
    };
    for (const auto &c : cases)
        EXPECT_EQ(controller.isSameNameExists(c.name), c.exists) << c.name.toStdString();

    // Add opens the add-destination window; Delete and Edit change nothing.
    int opened = 0;
    controller.setAddDestinationOpener([&opened] { ++opened; });
    controller.addDestination();
    controller.deleteDestination();
    controller.editDestination();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(controller.destinations().size(), 2);
}

TEST_F(PreferenceWinControllerTest, UnitChoiceIsStoredAndTheConverterFollows)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    PreferenceWinController controller;
    controller.loadWindow();

    // "System Settings" first, then the table's units by name, each with its short name.
    const auto &units = controller.windowState().units;
    ASSERT_EQ(units.size(), 5);
    EXPECT_EQ(units.at(0).title, BSLocalizedString(QStringLiteral("System Settings")));
    EXPECT_EQ(units.at(0).unit, QStringLiteral("system"));
    EXPECT_EQ(units.at(1).unit, QStringLiteral("Centimeters"));
    EXPECT_EQ(units.at(1).title, QStringLiteral("cm"));
    EXPECT_EQ(units.at(3).unit, QStringLiteral("Milimeters"));
    // Nothing stored: "system", answered with the computer's unit, whose item is chosen.
    EXPECT_EQ(controller.windowState().selectedUnit, unitIndex(controller, QStringLiteral("Centimeters")));

    const struct
    {
        QString unit;
        double oneUnitInMillimeters;
    } cases[] = {
        {QStringLiteral("Inches"), 25.4},
        {QStringLiteral("Points"), 25.4 / 72.0},
        {QStringLiteral("system"), 10.0}, // the German locale measures in centimetres
        {QStringLiteral("Milimeters"), 1.0},
    };
    for (const auto &c : cases) {
        controller.changeUnit(unitIndex(controller, c.unit));
        // Saved: a fresh read of the stored defaults has it ...
        const QVariantMap onDisk = platform::UserDefaults::persistentDomainForName(
            platform::UserDefaults::standard().domain());
        EXPECT_EQ(onDisk.value(kUnitKey).toString(), c.unit);
        // ... and a converter made afresh converts from it.
        auto fresh = MeasurementUnitConverter::create();
        ASSERT_NE(fresh, nullptr);
        EXPECT_NEAR(fresh->convert(1.0), c.oneUnitInMillimeters, 1e-9) << c.unit.toStdString();
        // The shared converter the option controls use follows at once.
        EXPECT_NEAR(MeasurementUnitConverter::sharedConverter()->convert(1.0), c.oneUnitInMillimeters, 1e-9);
    }

    // A window loaded later selects the stored unit.
    controller.changeUnit(unitIndex(controller, QStringLiteral("Inches")));
    MeasurementUnitConverter::resetSharedConverter();
    PreferenceWinController later;
    later.loadWindow();
    EXPECT_EQ(later.windowState().selectedUnit, unitIndex(later, QStringLiteral("Inches")));

    // Indexes outside the popup store nothing.
    later.changeUnit(-1);
    later.changeUnit(99);
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey(kUnitKey), QStringLiteral("Inches"));
}
