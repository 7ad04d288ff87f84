#pragma once
// What the HTTP destination dialog's tests share: the local print server without
// any proxy of the machine's environment, a record of how a run of the dialog
// ended, and a bounded wait for the worker's outcome.

#include "Common/BundleSupport.h"
#include "Common/DestinationInfo.h"
#include "Lobwire/HttpAuthWinController.h"
#include "lobpress/PrintServerFixture.h"
#include "support/TestEnvironment.h"

#include <QTest>

#include <functional>
#include <memory>

namespace httpauthtest {

/// Long enough for any request on loopback, short of a hang.
inline constexpr int kBoundMs = 20000;

inline bool waitFor(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, kBoundMs);
}

/// No proxy from the environment of the machine running the tests.
struct NoSystemProxy
{
    testenv::ScopedEnv http{"http_proxy", QByteArray()};
    testenv::ScopedEnv httpUpper{"HTTP_PROXY", QByteArray()};
    testenv::ScopedEnv noProxy{"no_proxy", QByteArray()};
    testenv::ScopedEnv noProxyUpper{"NO_PROXY", QByteArray()};
};

/// How one run of the dialog ended.
struct DialogRun
{
    bool ended = false;
    bool filled = false;
};

/// Opens the dialog over \a record and answers the run's outcome, filled in when it ends.
inline std::shared_ptr<DialogRun> open(HttpAuthWinController &controller, const DestinationInfoPtr &record,
                                       const QList<DestinationInfoPtr> &list, bool forAdd)
{
    auto run = std::make_shared<DialogRun>();
    controller.openHttpAuthWin(record, list, forAdd, [run](bool filled) {
        run->ended = true;
        run->filled = filled;
    });
    return run;
}

/// A destination named \a name on \a server's address.
inline DestinationInfoPtr destinationOn(const QString &name, const QString &address)
{
    DestinationInfoPtr record = DestinationInfo::create();
    record->setHttpDestinationName(name);
    record->setNbpZone(address);
    return record;
}

inline QString localized(const char *key)
{
    return BSLocalizedString(QString::fromLatin1(key));
}

/// Printer names with the application's product code in front.
inline const QString kOwnCode = QStringLiteral("00001");

} // namespace httpauthtest
