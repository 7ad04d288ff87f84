/*
 * Keeps the launcher's printer popup in step with the product's stored row. Filling the popup
 * selects that row, while a user's pick goes the other way and stores the row first. Both paths
 * can end in selectPrinterPopup(), which hands the selected item's destination to AppPreference as
 * the current one. Listeners hear of it through changed(), which can fire twice in one pass.
 */
#include "Lobgate/core/LauncherPrinterPopup.h"

#include "Common/AppPreference.h"
#include "Common/BuildVariant.h"
#include "Lobgate/core/LauncherDefaults.h"
#include "platform/LogText.h"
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
        // Read before the refill, since the comparison below needs the title that was showing
        // until now.
        const QString before = m_popup.selectedTitle();
        AppPreference::sharedInstance().buildDestinationInfoListPupup(m_popup, nullptr);
        // One item per destination in list order: the popup's index is the list's row.
        // It shows the row Next hands over, never a title kept from before that Next
        // would not send.
        const int row = chosenDstListIndex(launcherSelectedProductCode());
        // A list that has shrunk can leave the stored row past its end: row 3 with 2 items gives
        // no selection.
        m_popup.selectedIndex = row < m_popup.count() ? row : kNoDestinationIndex;
        if (!m_popup.hasSelection() || m_popup.selectedTitle() != before)
            selectPrinterPopup(-1);
    } catch (const std::exception &exception) {
        platform::log::writef(QStringLiteral("### ## exception caught in _buildPrinterPupup %@ %@"),
                              {QStringLiteral("std::exception"), QString::fromUtf8(exception.what())});
    }
    emit changed();
}

void LauncherPrinterPopup::pickPrinter(int index)
{
    const QString code = launcherSelectedProductCode();
    if (code.isNull() || index < 0 || index >= m_popup.count())
        return;
    // Stored before the signal, because the controller's slot for chosenRowChanged() looks up the
    // stored row again to decide on Next.
    storeChosenDstListIndex(code, index);
    selectPrinterPopup(index);
    emit chosenRowChanged();
    emit changed();
}

void LauncherPrinterPopup::selectPrinterPopup(int index)
{
    if (index >= 0 && index < m_popup.count())
        m_popup.selectedIndex = index;
    platform::log::writef(QStringLiteral("selectPrinterPopup: %@"),
                          {platform::log::networkText(m_popup.selectedTitle())});
    if (!m_popup.hasSelection())
        return;
    const DestinationInfoPtr info =
        m_popup.items.at(m_popup.selectedIndex).representedObject.value<DestinationInfoPtr>();
    // value() gives a null pointer when the item holds no destination of this type; the current
    // destination then stays as it is.
    if (!info)
        return;
    const QString prefix = QStringLiteral("selectPrinterPopup: ");
    platform::log::write(prefix + platform::log::networkText(info->nbpObject()));
    platform::log::write(prefix + platform::log::networkText(info->nbpType()));
    platform::log::write(prefix + platform::log::networkText(info->nbpZone()));
    platform::log::write(prefix + platform::log::networkText(info->nbpProduct()));
    platform::log::write(prefix + QString::number(info->iotType()));
    platform::log::write(prefix + QString::number(info->iotSubType()));
    platform::log::write(prefix + platform::log::networkText(info->httpDestinationName()));
    AppPreference::sharedInstance().setDestinationInfo(info);
    emit changed();
}

} // namespace lobgate
