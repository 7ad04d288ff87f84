// What the option window keeps and hands on: Save Settings into the user defaults
// (read again at the next start), the droplet's source for Save Applet, and the
// enabling of the save button's menu.

#include "Lobpress/window/OptionWinController.h"

#include "Common/Alerts.h"
#include "platform/UserDefaults.h"

namespace lobpress::window {

void OptionWinController::saveOptSetting()
{
    platform::UserDefaults &defaults = *m_services.defaults;
    defaults.setObject(kSameSettingForNextKey, m_state.sameSettingForNext);
    defaults.setObject(kUseServerSettingKey, m_state.useServerSetting);
    defaults.setObject(kWriteToFileKey, m_state.saveToFile);

    // With "Use settings in file or server" on there are no values and the saved
    // ones stay. Values that did not convert (a job password that could not be
    // encrypted) are not kept in the clear: the user hears why.
    const GatheredValues gathered = gatherPrintOptionValues(false);
    if (!gathered.conversionError.isEmpty())
        WarningAlert(gathered.conversionError);
    else if (gathered.values)
        defaults.setObject(kPrintOptionKey, *gathered.values);

    const DestinationInfoPtr destination =
        m_state.destinationPopup.representedObjectOfSelectedItem().value<DestinationInfoPtr>();
    if (destination)
        defaults.setObject(kDefaultDestinationKey, destination->toDictionary());
    if (m_state.profilePopup.hasSelection())
        defaults.setObject(kDefaultProfileKey, m_state.profilePopup.selectedTitle());
    defaults.synchronize();
}

bool OptionWinController::validateMenuItem(MenuItem item) const
{
    // A droplet needs a destination to print to.
    if (item == MenuItem::SaveApplet)
        return m_state.destinationPopup.count() > 0;
    return true;
}

AppletSource OptionWinController::appletSource()
{
    AppletSource source;
    source.profileTitle = m_state.profilePopup.selectedTitle();
    const DestinationInfoPtr destination =
        m_state.destinationPopup.representedObjectOfSelectedItem().value<DestinationInfoPtr>();
    if (destination)
        source.destinationText = destination->toString();
    source.printOption = gatherPrintOptionValues(false).values;
    source.useServerSetting = m_state.useServerSetting;
    source.writeToFile = m_state.saveToFile;
    source.sameSettingForNext = m_state.sameSettingForNext;
    return source;
}

void OptionWinController::saveApplet()
{
    if (!m_services.appletSaver || !validateMenuItem(MenuItem::SaveApplet))
        return;
    // A droplet whose options cannot be converted (a job password that could not be
    // encrypted) would carry them in the clear: the user hears why, and no panel.
    const QString error = gatherPrintOptionValues(false).conversionError;
    if (!error.isEmpty()) {
        WarningAlert(error);
        return;
    }
    m_services.appletSaver->saveApplet([this] { return appletSource(); });
}

} // namespace lobpress::window
