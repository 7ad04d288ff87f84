#include "Lobgate/core/LauncherPrinterPopup.h"

#include "Common/AppPreference.h"
#include "Common/BuildVariant.h"
#include "Lobgate/core/LauncherDefaults.h"
#include "platform/SystemLog.h"

#include <exception>

namespace lobgate {

LauncherPrinterPopup::LauncherPrinterPopup(QObject *parent) : QObject(parent) {}

void LauncherPrinterPopup::clickedDistinationSetting()
{
    if (m_openChooser)
        m_openChooser([this] { buildPrinterPopup(); });
}

void LauncherPrinterPopup::buildPrinterPopup()
{
    try {
        // YES: the title selected before is still there and stays selected, and the
        // current destination stays what it is.
        if (AppPreference::sharedInstance().buildDestinationInfoListPupup(m_popup, nullptr)) {
            emit changed();
            return;
        }
        // Otherwise the popup names the row the chooser chose (the destination Next
        // hands over), else the first item, and that becomes current.
        if (const DestinationInfoPtr chosen = chosenDestination(launcherSelectedProductCode()))
            m_popup.selectWithTitle(chosen->popupName(), -1);
        selectPrinterPopup(-1);
    } catch (const std::exception &exception) {
        platform::log::writef(QStringLiteral("### ## exception caught in _buildPrinterPupup %@ %@"),
                              {QStringLiteral("std::exception"), QString::fromUtf8(exception.what())});
    }
    emit changed();
}

void LauncherPrinterPopup::selectPrinterPopup(int index)
{
    if (index >= 0 && index < m_popup.count())
        m_popup.selectedIndex = index;
    platform::log::writef(QStringLiteral("selectPrinterPopup: %@"), {m_popup.selectedTitle()});
    if (!m_popup.hasSelection())
        return;
    const DestinationInfoPtr info =
        m_popup.items.at(m_popup.selectedIndex).representedObject.value<DestinationInfoPtr>();
    if (!info)
        return;
    const QString prefix = QStringLiteral("selectPrinterPopup: ");
    platform::log::write(prefix + info->nbpObject());
    platform::log::write(prefix + info->nbpType());
    platform::log::write(prefix + info->nbpZone());
    platform::log::write(prefix + info->nbpProduct());
    platform::log::write(prefix + QString::number(info->iotType()));
    platform::log::write(prefix + QString::number(info->iotSubType()));
    platform::log::write(prefix + info->httpDestinationName());
    AppPreference::sharedInstance().setDestinationInfo(info);
    emit changed();
}

} // namespace lobgate
