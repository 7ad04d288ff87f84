#pragma once
// Private state of AppPreference, shared by its source files.

#include "Common/AppPreference.h"

#include <QMutex>
#include <QSet>
#include <QString>
#include <optional>

struct AppPreference::Private
{
    mutable QMutex mutex;
    DestinationInfoPtr destinationInfo;            ///< the current destination
    mutable std::optional<bool> japanesePreferred; ///< decided on first use
    bool credentialNoticeShown = false;            ///< "password not saved" told once
    /// Items whose password could not be read (store locked or away): an empty
    /// password in their record means "unknown", not "cleared", so saving keeps them.
    QSet<QString> unreadPasswordItems;
};
