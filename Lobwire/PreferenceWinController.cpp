/*
 * Keeps what the preferences view shows in m_state and the records behind it in _destinations, and
 * emits changed() when the view should read the state again. Loading fills both once from the
 * stored lists; after that refreshRows() rebuilds the table from the records each time one is
 * added, so row n stands for record n. A chosen unit goes through the shared converter and is
 * written out at once, while added records stay in memory. The shared instance is tied to the
 * add-destination window by two callbacks, one that appends a record and one that tests a name.
 */
#include "Lobwire/PreferenceWinController.h"

#include "Common/AppPreference.h"
#include "Common/BuildVariant.h"
#include "Common/BundleSupport.h"
#include "Common/IotTypes.h"
#include "Common/MeasurementUnitConverter.h"
#include "Lobwire/AddDestinationController.h"
#include "platform/SystemLog.h"
#include "platform/UserDefaults.h"

PreferenceWinController &PreferenceWinController::sharedInstance()
{
    // The lambda runs once, on the first call, so the opener is in place before a caller gets the
    // controller. The captured pointer stays valid because the object is never deleted.
    static PreferenceWinController *instance = [] {
        auto *controller = new PreferenceWinController; // kept until exit
        // Add opens the process's add-destination window, which hands its finds to
        // this list and asks it whether a name is taken.
        controller->setAddDestinationOpener([controller] {
            AddDestinationController::sharedInstance().showWindow(
                {[controller](const DestinationInfoPtr &record) { controller->addDestinationInfo(record); },
                 [controller](const QString &name) { return controller->isSameNameExists(name); }});
        });
        return controller;
    }();
    return *instance;
}

PreferenceWinController::PreferenceWinController(QObject *parent) : QObject(parent) {}

PreferenceWinController::~PreferenceWinController() = default;

void PreferenceWinController::loadWindow()
{
    if (m_window.isLoaded())
        return;
    // The state is filled before the view is loaded, so the view finds its texts, rows and units
    // ready. windowDidLoad() appends to _destinations without clearing it, so a second run would
    // list the stored records twice; the test above prevents that.
    windowDidLoad();
    m_window.load();
}

void PreferenceWinController::windowDidLoad()
{
    m_state.title = BSLocalizedString("Preferences");
    m_state.addTitle = BSLocalizedString("Add");
    m_state.deleteTitle = BSLocalizedString("Delete");
    m_state.editTitle = BSLocalizedString("Edit");
    m_state.nameColumnTitle = BSLocalizedString("Printer Name");
    m_state.protocolColumnTitle = BSLocalizedString("Protocol");
    m_state.unitTitle = BSLocalizedString("Unit systems");
    m_state.toolbarItems = {{kDestinationTab, BSLocalizedString("Recipient Settings...")},
                            {kUnitTab, BSLocalizedString("Unit systems")}};

    // The stored lists, AppleTalk first; a list that is not stored counts as empty.
    const AppPreference &preferences = AppPreference::sharedInstance();
    // The launcher shows the selected product's HTTP list only.
    const QStringList keys = variantPolicy().settingsPerProduct
                                 ? QStringList{httpDestinationListKey()}
                                 : QStringList{AppPreference::kDestinationsPapKey, AppPreference::kDestinationsHttpKey};
    for (const QString &key : keys) {
        if (const auto list = preferences.destinationInfoListForKey(key)) {
            for (const DestinationInfoPtr &info : *list) {
                // Null records are left out here and in addDestinationInfo(), which lets
                // refreshRows() and isSameNameExists() dereference the entries without a test.
                if (info)
                    _destinations.append(info);
            }
        }
    }
    refreshRows();
    fillUnitPopup();
    m_state.selectedTab = kDestinationTab;
}

void PreferenceWinController::fillUnitPopup()
{
    m_state.units.clear();
    m_state.units.append({BSLocalizedString("System Settings"), kSystemUnitChoice});
    const MeasurementUnitConverter *converter = MeasurementUnitConverter::sharedConverter();
    // Without a converter the popup holds the system item alone, at index 0, so that one is
    // chosen.
    if (!converter) {
        m_state.selectedUnit = 0;
        return;
    }
    for (const QString &unit : converter->allUnits())
        m_state.units.append({converter->localizedUnitName(unit), unit});
    // A stored "system" is answered with the computer's unit, whose item is chosen.
    const QString current = converter->defaultInputUnit();
    // Stays -1, no choice, when no item carries the current unit. With the items "system", "a" and
    // "b" and the current unit "b", the loop stops at 2.
    m_state.selectedUnit = -1;
    for (int index = 0; index < m_state.units.size(); ++index) {
        if (m_state.units.at(index).unit == current) {
            m_state.selectedUnit = index;
            break;
        }
    }
}

QString PreferenceWinController::rowName(const DestinationInfo &info)
{
    // The two-argument arg() fills both places in one pass, so a name that itself contains "%2" is
    // left as it is. The name "Laser" and the zone "srv" give "Laser (srv)".
    const QString name = info.isHttpType() ? QStringLiteral("%1 (%2)").arg(info.httpDestinationName(), info.nbpZone())
                                           : info.popupName();
    // The launcher's second line names the product.
    return variantPolicy().showsPrinterProduct ? name + u'\n' + lobsuite::iotName(info) : name;
}

void PreferenceWinController::refreshRows()
{
    m_state.destinations.clear();
    for (const DestinationInfoPtr &info : std::as_const(_destinations))
        m_state.destinations.append({rowName(*info), info->isHttpType() ? RowIcon::Http : RowIcon::AppleTalk});
}

void PreferenceWinController::showWindow()
{
    loadWindow();
    m_state.visible = true;
    emit changed();
}

void PreferenceWinController::windowWillClose()
{
    // A close reported for a hidden window neither logs nor signals.
    if (!m_state.visible)
        return;
    if (variantPolicy().logsWindowActions)
        platform::log::write(QStringLiteral("close preference window"));
    m_state.visible = false;
    emit changed();
}

void PreferenceWinController::addDestinationInfo(const DestinationInfoPtr &info)
{
    // Before the load the stored lists have not been read yet; a record taken then would end up
    // ahead of them.
    if (!info || !m_window.isLoaded())
        return;
    _destinations.append(info);
    refreshRows();
    emit changed();
}

bool PreferenceWinController::isSameNameExists(const QString &name) const
{
    // A null QString compares equal to an empty one, so without this test a null name would match
    // a record whose name is empty.
    if (name.isNull())
        return false;
    for (const DestinationInfoPtr &info : _destinations) {
        if (info->isHttpType() && info->httpDestinationName() == name)
            return true;
    }
    return false;
}

void PreferenceWinController::selectTab(const QString &identifier)
{
    if (identifier != kDestinationTab && identifier != kUnitTab)
        return;
    if (m_state.selectedTab == identifier)
        return;
    m_state.selectedTab = identifier;
    emit changed();
}

void PreferenceWinController::addDestination()
{
    // Calling an empty std::function throws, hence the test for a controller that was given no
    // opener.
    if (m_openAddDestination)
        m_openAddDestination();
}

// The list lives in memory only: neither takes effect (the launcher notes the click).
void PreferenceWinController::deleteDestination()
{
    if (variantPolicy().logsWindowActions)
        platform::log::write(QStringLiteral("deleteDestination"));
}

void PreferenceWinController::editDestination()
{
    if (variantPolicy().logsWindowActions)
        platform::log::write(QStringLiteral("editDestination"));
}

void PreferenceWinController::changeUnit(int index)
{
    // The index is used with at() below, which needs it in range: with three items 0 to 2 pass,
    // while -1 and 3 change nothing.
    if (index < 0 || index >= m_state.units.size())
        return;
    m_state.selectedUnit = index;
    // The popup keeps the new choice even when there is no converter to store it.
    if (MeasurementUnitConverter *converter = MeasurementUnitConverter::sharedConverter()) {
        converter->setDefaultInputUnit(m_state.units.at(index).unit);
        // On disk at once: another program's launch (the launcher, a droplet) reads it.
        platform::UserDefaults::standard().synchronize();
    }
    emit changed();
}
