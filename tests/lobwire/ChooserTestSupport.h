#pragma once
// What the destination chooser's tests share: the stored destination lists (put
// in place, and read back fresh from the user-defaults file as a new process
// would), records by name, and how the sheet's runs ended.

#include "Common/AppPreference.h"
#include "Common/DestinationInfo.h"
#include "Lobwire/ChooserSheetConroller.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QVariantList>

#include <memory>

namespace choosertest {

inline const QString kHttpKey = QStringLiteral("destinations_http");
inline const QString kPapKey = QStringLiteral("destinations_pap");

/// An HTTP destination: its display name, printer and server.
inline DestinationInfoPtr httpDestination(const QString &name, const QString &printer = QStringLiteral("PrinterA"),
                                          const QString &server = QStringLiteral("10.0.0.5"))
{
    DestinationInfoPtr record = DestinationInfo::create();
    record->setNbpType(DestinationInfo::kHttpType);
    record->setHttpDestinationName(name);
    record->setNbpObject(printer);
    record->setNbpZone(server);
    record->setHostName(server);
    return record;
}

/// One destination per name, each on a printer of its own name.
inline QList<DestinationInfoPtr> httpDestinations(const QStringList &names)
{
    QList<DestinationInfoPtr> list;
    for (const QString &name : names)
        list << httpDestination(name, QStringLiteral("P-") + name);
    return list;
}

/// Both lists gone from the user defaults.
inline void clearStoredLists()
{
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.setObject(kHttpKey, QVariant());
    defaults.setObject(kPapKey, QVariant());
    defaults.synchronize();
}

inline void storeList(const QString &key, const QList<DestinationInfoPtr> &list)
{
    AppPreference::sharedInstance().saveDestinationInfoList(list, key);
}

/// The list under the key as the defaults file holds it, read fresh; null when absent.
inline QVariant storedValue(const QString &key)
{
    return platform::UserDefaults::persistentDomainForName(platform::UserDefaults::standard().domain()).value(key);
}

/// The display names of the stored list, read fresh.
inline QStringList storedNames(const QString &key)
{
    QStringList names;
    for (const QVariant &element : storedValue(key).toList()) {
        if (const DestinationInfoPtr record = DestinationInfo::destinationInfoWithDictionary(element))
            names << record->objectNameForDisplay();
    }
    return names;
}

/// The printers (nbpObject) of the stored list, read fresh: AppleTalk records have
/// no display name of their own in the main application.
inline QStringList storedObjects(const QString &key)
{
    QStringList objects;
    for (const QVariant &element : storedValue(key).toList())
        objects << element.toMap().value(DestinationInfo::kNbpObject).toString();
    return objects;
}

inline QStringList objects(const QList<DestinationInfoPtr> &list)
{
    QStringList result;
    for (const DestinationInfoPtr &record : list)
        result << record->nbpObject();
    return result;
}

inline QStringList names(const QList<DestinationInfoPtr> &list)
{
    QStringList result;
    for (const DestinationInfoPtr &record : list)
        result << record->objectNameForDisplay();
    return result;
}

/// While it lives, the user defaults cannot be written: a plain file stands where
/// their folder was.
struct DefaultsUnwritable
{
    DefaultsUnwritable()
    {
        QDir().rename(folder, aside);
        QFile blocker(folder);
        blocker.open(QIODevice::WriteOnly);
    }
    ~DefaultsUnwritable()
    {
        QFile::remove(folder);
        QDir().rename(aside, folder);
    }
    const QString folder = platform::UserDefaults::defaultsDirectory();
    const QString aside = folder + QStringLiteral(".aside");
};

/// Counts the caller's "did end" calls.
struct SheetCalls
{
    int didEnd = 0;
    ChooserSheetConroller::DidEnd callback()
    {
        return [this] { ++didEnd; };
    }
};

} // namespace choosertest
