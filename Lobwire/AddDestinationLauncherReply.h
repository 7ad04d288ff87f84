#pragma once
// What the launcher's add-destination window makes of a server's printer-list reply.
// The launcher keeps every printer name whole (product code included), fills the
// device type from the product the code names, and carries no proxy or login: a
// destination is its name, its server address and its printer. Each name of the
// list is logged, and so is a reply that leads nowhere, with the reply itself.

#include "Common/DestinationInfo.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace adddestination {

/// What a reply came to.
struct LauncherPrinters
{
    enum class Kind {
        Printers,          ///< at least one printer this program supports
        NoSuitablePrinter, ///< a list, but nothing in it this program supports
        NoPrinterList,     ///< no reply, or a reply without a printer list
    };
    Kind kind = Kind::NoPrinterList;
    QList<DestinationInfo> printers;
};

/// The records of the reply's supported printers, named \a name on \a serverAddress
/// (as the user typed them). Logs "printer_%d: \"%@\"" for each name of the list
/// (the first 64; then one line counts the rest), and "## no suitable printer %@"
/// or "## fail to get printer-list %@" with the reply when nothing comes of it.
/// The server's texts are escaped and bounded in those lines (platform/LogText.h).
LauncherPrinters launcherPrintersOfReply(const std::optional<QVariantMap> &reply, const QString &name,
                                         const QString &serverAddress, const QStringList &supportedPrefixes);

/// The reply as one log line: "{KEY = "value"; ...}", keys in order, each text
/// escaped and bounded, at most 32 entries; "(null)" for no reply.
QString replyDescription(const std::optional<QVariantMap> &reply);

} // namespace adddestination
