// The destination, profile and favorite popups of the option window, built as
// PopupState so that the window's controller keeps them without widgets.

#include "Common/AppPreference.h"

#include "Common/BuildVariant.h"
#include "Common/BundleSupport.h"
#include "Common/FavoriteFile.h"
#include "platform/Exception.h"
#include "platform/SystemLog.h"

#include <QFileInfo>

#include <exception>
#include <unistd.h>

namespace {

const QString kNoneTitle = QStringLiteral("none");
const QString kDefaultFavoriteTitle = QStringLiteral("DefaultFavorite");

/// Folders after the first are the classic domain's: their entries show the
/// "Classic" image; the second one's favorites also say so in their names.
constexpr int kOwnFolderIndex = 0;
constexpr int kClassicNamedFolderIndex = 1;

/// The first item of the profile and favorite popups stands for "no file".
PopupItem noFileItem(const QString &title, PopupIcon icon)
{
    PopupItem item;
    item.title = title;
    item.representedObject = QStringLiteral("");
    item.icon = icon;
    return item;
}

bool isReadableFile(const QString &path)
{
    return ::access(QFile::encodeName(path).constData(), R_OK) == 0;
}

// Logs an exception caught while a popup was being built; the popup keeps the
// items made so far.
void logPopupException(const QString &function, const QString &name, const QString &reason)
{
    platform::log::writef(QStringLiteral("### ## exception caught in %@ %@ %@"), {function, name, reason});
}

} // namespace

bool AppPreference::buildDestinationInfoListPupup(PopupState &popup, const DestinationInfoPtr &infoInScript)
{
    if (variantPolicy().settingsPerProduct)
        return buildProductDestinationPopup(popup, infoInScript);
    try {
        const QString remembered = popup.selectedTitle();
        // Only the run's own destination is offered: the saved lists feed the
        // destination chooser, not this popup.
        popup.removeAllItems();
        if (!infoInScript)
            return popup.selectWithTitle(remembered, 0);

        PopupItem item;
        item.title = infoInScript->popupName();
        item.representedObject = QVariant::fromValue(infoInScript);
        popup.addItem(item);
        setDestinationInfo(infoInScript);
        popup.selectWithTitle(item.title, 0);
        return false;
    } catch (const std::exception &) {
        return true;
    }
}

bool AppPreference::buildProductDestinationPopup(PopupState &popup, const DestinationInfoPtr &infoInScript)
{
    try {
        const QString remembered = popup.selectedTitle();
        popup.removeAllItems();
        const QString key = kDestinationsHttpKey + launcherSelectedProductCode();
        // The popup names destinations and hands on addresses: no password is read for it
        // (a Secret Service round trip per row, seconds for a long list).
        const auto list = destinationInfoListForKey(key, PasswordRead::OnDemand);
        for (const DestinationInfoPtr &info : list.value_or(QList<DestinationInfoPtr>())) {
            if (!info)
                continue;
            popup.addItem({info->popupName(), QVariant::fromValue(info), PopupIcon::None, QString(), false});
        }
        if (!infoInScript) {
            if (remembered.isNull())
                return false;
            return popup.selectWithTitle(remembered, 0);
        }
        // The run's own destination joins the product's list when it is not there;
        // this build leaves the current destination to the popup's selection.
        if (popup.indexOfItemWithTitle(infoInScript->popupName()) >= 0)
            return true;
        popup.addItem(
            {infoInScript->popupName(), QVariant::fromValue(infoInScript), PopupIcon::None, QString(), false});
        popup.selectedIndex = popup.count() - 1;
        return false;
    } catch (const std::exception &exception) {
        logPopupException(QStringLiteral("buildDestinationInfoListPupup"), QStringLiteral("std::exception"),
                          QString::fromUtf8(exception.what()));
        return true;
    }
}

void AppPreference::buildProfilePopup(PopupState &popup, const QString &selectTitle) const
{
    try {
        popup.removeAllItems();
        popup.addItem(noFileItem(BSLocalizedString(kNoneTitle), PopupIcon::None));

        const QStringList folders = profileFolderPathArray(true);
        // The spot-colour folders are not listed here; asking creates them, so that
        // all three settings folders exist once the popup has been shown.
        spotColorFolderPathArray(true);
        spotColorDataUserFolderPathArray(true);

        for (int index = 0; index < folders.size(); ++index) {
            const QStringList files = _pathArrayForOneProfileFolder(folders.at(index));
            if (!files.isEmpty() && popup.count() > 0)
                popup.addSeparator();
            for (const QString &path : files) {
                if (!isReadableFile(path))
                    continue;
                PopupItem item;
                item.title = QFileInfo(path).completeBaseName();
                item.representedObject = path;
                if (index == kOwnFolderIndex) {
                    item.icon = PopupIcon::FileIcon;
                    item.iconPath = path;
                } else {
                    item.icon = PopupIcon::Classic;
                    item.iconPath = clasicIcon();
                }
                popup.addItem(item);
            }
        }

        if (selectTitle.isNull())
            popup.selectedIndex = popup.count() > 0 ? 0 : -1;
        else
            popup.selectedIndex = popup.indexOfItemWithTitle(selectTitle);
    } catch (const platform::Exception &e) {
        logPopupException(QStringLiteral("buildProfilePopup"), e.name(), e.reason());
    } catch (const std::exception &e) {
        logPopupException(QStringLiteral("buildProfilePopup"), QStringLiteral("std::exception"),
                          QString::fromLocal8Bit(e.what()));
    }
}

void AppPreference::buildFavoritePopup(PopupState &popup) const
{
    try {
        popup.removeAllItems();
        popup.addItem(noFileItem(BSLocalizedString(kDefaultFavoriteTitle), PopupIcon::GenericDocument));

        const QStringList folders = favoriteFolderPathArray(true);
        for (int index = 0; index < folders.size(); ++index) {
            const QStringList files = _pathArrayForOneFavoriteFolder(folders.at(index));
            if (!files.isEmpty() && popup.count() > 0)
                popup.addSeparator();
            for (const QString &path : files) {
                PopupItem item;
                item.title = FavoriteFile::nameWithPath(path);
                item.representedObject = path;
                if (index == kOwnFolderIndex) {
                    item.icon = PopupIcon::FileIcon;
                    item.iconPath = path;
                } else {
                    if (index == kClassicNamedFolderIndex)
                        item.title = FavoriteFile::nameAppendingClassic(item.title);
                    item.icon = PopupIcon::Classic;
                    item.iconPath = clasicIcon();
                }
                popup.addItem(item);
            }
        }
        popup.selectedIndex = popup.count() > 0 ? 0 : -1;
    } catch (const platform::Exception &e) {
        logPopupException(QStringLiteral("buildFavoritePopup"), e.name(), e.reason());
    } catch (const std::exception &e) {
        logPopupException(QStringLiteral("buildFavoritePopup"), QStringLiteral("std::exception"),
                          QString::fromLocal8Bit(e.what()));
    }
}
