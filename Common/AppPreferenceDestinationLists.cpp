// The destination lists of the user defaults. Passwords never go into the defaults:
// each one is an item of the credential store, identified by the list's key and the
// destination's server address, printer name and display name.

#include "Common/AppPreference.h"
#include "Common/AppPreference_p.h"

#include "Common/BundleSupport.h"
#include "platform/Alert.h"
#include "platform/CredentialStore.h"
#include "platform/SystemLog.h"
#include "platform/UserDefaults.h"

#include <QMutexLocker>
#include <QSet>

namespace {

namespace credentials = platform::credentials;

// Items are found again by these attribute names, so changing one leaves passwords stored earlier
// unmatched.
const QString kListAttribute = QStringLiteral("list");
const QString kServerAttribute = QStringLiteral("server");
const QString kPrinterAttribute = QStringLiteral("printer");
const QString kNameAttribute = QStringLiteral("name");

const char *const kNoticeMessage = "The password could not be saved.";
const char *const kNoticeInformative =
    "No password store (Secret Service) is available, and Lobpress never keeps passwords "
    "in its settings. Enter the password again when the server asks for it.";

// Every store, find and remove in this file goes through this one mapping. A destination whose
// zone, object or name changes therefore maps to a different item, and its old item is no longer
// found for it.
credentials::Attributes itemAttributes(const QString &listKey, const DestinationInfo &info)
{
    return {{kListAttribute, listKey},
            {kServerAttribute, info.nbpZone()},
            {kPrinterAttribute, info.nbpObject()},
            {kNameAttribute, info.httpDestinationName()}};
}

// Flattens the attributes into one string for use in sets. The NUL separator keeps neighbouring
// values apart: "ab","c" and "a","bc" would both read "abc" without it.
QString itemIdentity(const credentials::Attributes &attributes)
{
    return QStringList(attributes.values()).join(QChar(0));
}

QString itemLabel(const DestinationInfo &info)
{
    // The three values go in through one arg() call, so a "%2" inside a destination name stays
    // literal text.
    return QStringLiteral("Lobpress: %1 (%2 %3)").arg(info.httpDestinationName(), info.nbpZone(), info.nbpObject());
}

} // namespace

namespace {

// Stores one password; on failure the user is told once per process (the caller
// passes the flag that remembers it).
bool storePassword(const QString &listKey, const DestinationInfo &info, QMutex &mutex, bool &noticeShown)
{
    const credentials::Status status = credentials::store(itemAttributes(listKey, info), itemLabel(info),
                                                          info.password());
    if (status == credentials::Status::Ok)
        return true;
    platform::log::write(QStringLiteral("### ## fail to store the password of \"%1\"").arg(info.httpDestinationName()));
    bool tell = false;
    {
        // Testing and setting the flag under one lock lets just one of several failing threads
        // show the alert. The lock ends before the alert runs, so nobody waits on the mutex while
        // it is open.
        QMutexLocker lock(&mutex);
        tell = !noticeShown;
        noticeShown = true;
    }
    if (tell) {
        platform::AlertRequest request;
        request.style = platform::AlertStyle::Warning;
        request.messageText = BSLocalizedString(kNoticeMessage);
        request.informativeText = BSLocalizedString(kNoticeInformative);
        platform::runAlert(request);
    }
    return false;
}

} // namespace

// Gives nullopt when the key holds no list, which differs from an empty list. Skip returns the
// records as parsed, without touching the credential store or migrating; OnDemand marks records
// for readPendingPassword; other modes read each missing password now.
std::optional<QList<DestinationInfoPtr>> AppPreference::destinationInfoListForKey(const QString &key,
                                                                                  PasswordRead read) const
{
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    const QVariant stored = defaults.objectForKey(key);
    if (stored.typeId() != QMetaType::QVariantList)
        return std::nullopt;

    QVariantList elements = stored.toList();
    bool migrated = false;
    QList<DestinationInfoPtr> list;
    // Iterates by reference because migration edits the elements in place. An element that doesn't
    // parse is left out of the result but stays in the array, so the write-back below keeps it.
    for (QVariant &element : elements) {
        DestinationInfoPtr info = DestinationInfo::destinationInfoWithDictionary(element);
        if (!info)
            continue;
        if (read == PasswordRead::Skip) {
            list << info;
            continue;
        }
        QVariantMap dictionary = element.toMap();
        const bool oldPasswordInDefaults = dictionary.contains(DestinationInfo::kPassword);
        if (dictionary.contains(DestinationInfo::kPassword)) {
            // Written by an earlier version: the record keeps it, and it moves out of
            // the defaults once the credential store holds it.
            const bool moved = info->password().isEmpty()
                               || storePassword(key, *info, d->mutex, d->credentialNoticeShown);
            // If the store refused the password, the element keeps it and the next load that isn't
            // Skip tries again. An empty old password has nothing to move, so its key is simply
            // dropped.
            if (moved) {
                dictionary.remove(DestinationInfo::kPassword);
                element = dictionary;
                migrated = true;
            }
        }
        // A password just migrated is still in the record, so it isn't looked up again. Deferral
        // applies only to elements that had no password key.
        if (info->password().isEmpty()) {
            if (read == PasswordRead::OnDemand && !oldPasswordInDefaults)
                info->setPasswordPending(true);
            else
                readPassword(key, *info);
        }
        list << info;
    }
    if (migrated) {
        defaults.setObject(key, elements);
        defaults.synchronize();
    }
    return list;
}

// Returns whether the store answered, not whether a password was found: NotFound also gives true.
// Any other failure records the item in unreadPasswordItems, so that a later save doesn't take the
// empty password for one the user cleared.
bool AppPreference::readPassword(const QString &key, DestinationInfo &info) const
{
    info.setPasswordPending(false);
    const credentials::Attributes attributes = itemAttributes(key, info);
    credentials::Status status = credentials::Status::NotFound;
    const auto password = credentials::find(attributes, &status);
    if (password)
        info.setPassword(*password);
    const bool answered = status == credentials::Status::Ok || status == credentials::Status::NotFound;
    QMutexLocker lock(&d->mutex);
    if (answered)
        d->unreadPasswordItems.remove(itemIdentity(attributes));
    else
        d->unreadPasswordItems.insert(itemIdentity(attributes));
    return answered;
}

bool AppPreference::readPendingPassword(const QString &key, DestinationInfo &info) const
{
    if (!info.isPasswordPending())
        return true;
    return readPassword(key, info);
}

// Works in a fixed order: collect the old items, store the new passwords, write the list, and only
// then remove items nobody uses. The old list must be read before setObject replaces it.
bool AppPreference::saveDestinationInfoList(const QList<DestinationInfoPtr> &list, const QString &key)
{
    platform::UserDefaults &defaults = platform::UserDefaults::standard();

    // Items of destinations the old list held; those that the new list no longer
    // gives a password are removed below.
    QList<credentials::Attributes> stale;
    for (const QVariant &element : defaults.arrayForKey(key)) {
        if (const DestinationInfoPtr old = DestinationInfo::destinationInfoWithDictionary(element))
            stale << itemAttributes(key, *old);
    }

    QVariantList elements;
    QList<credentials::Attributes> kept;
    for (const DestinationInfoPtr &info : list) {
        if (!info)
            continue;
        elements << info->toDictionary();
        const credentials::Attributes attributes = itemAttributes(key, *info);
        if (info->isPasswordPending()) {
            kept << attributes; // never read here: its item stays as it is
        } else if (info->password().isEmpty()) {
            // An empty password that isn't pending counts as cleared, so its item becomes a
            // candidate for removal.
            stale << attributes;
        } else {
            if (storePassword(key, *info, d->mutex, d->credentialNoticeShown)) {
                QMutexLocker lock(&d->mutex);
                d->unreadPasswordItems.remove(itemIdentity(attributes));
            }
            // Kept even when storing failed, so an item already under these attributes isn't
            // removed.
            kept << attributes;
        }
    }

    defaults.setObject(key, elements);
    if (!defaults.synchronize())
        return false; // the stored list still names them: their items stay

    QSet<QString> removed;
    // Kept wins over stale. If the old list held A and B and the new one holds A with a password
    // and C, then A and B are stale, A and C are kept, and only B is removed. The removed set
    // handles an item listed twice, once from the old list and once as cleared.
    for (const credentials::Attributes &attributes : std::as_const(stale)) {
        const QString identity = itemIdentity(attributes);
        if (kept.contains(attributes) || removed.contains(identity))
            continue;
        {
            QMutexLocker lock(&d->mutex);
            if (d->unreadPasswordItems.contains(identity))
                continue; // never read, so never cleared by the user
        }
        removed.insert(identity);
        credentials::remove(attributes);
    }
    return true;
}
