#include "Lobwire/AddDestinationLauncherReply.h"

#include "Common/IotTypes.h"
#include "Lobwire/HttpAuthPrinterList.h"
#include "platform/LogText.h"
#include "platform/SystemLog.h"

namespace adddestination {

namespace {

const QString kPrinterKey = QStringLiteral("Y_PRINTER");

/// The reply's entries a log line shows; a reply of thousands of keys is cut.
constexpr qsizetype kMaxLoggedReplyEntries = 32;
/// The printer names logged one by one; the rest are counted.
constexpr qsizetype kMaxLoggedPrinterNames = 64;

} // namespace

QString replyDescription(const std::optional<QVariantMap> &reply)
{
    if (!reply)
        return QStringLiteral("(null)");
    QString text = QStringLiteral("{");
    qsizetype shown = 0;
    for (auto it = reply->cbegin(); it != reply->cend() && shown < kMaxLoggedReplyEntries; ++it, ++shown) {
        text += platform::log::networkText(it.key()) + QStringLiteral(" = \"")
                + platform::log::networkText(it.value().toString()) + QStringLiteral("\"; ");
    }
    if (shown < reply->size())
        text += QStringLiteral("...(%1 more) ").arg(reply->size() - shown);
    text += u'}';
    return text;
}

LauncherPrinters launcherPrintersOfReply(const std::optional<QVariantMap> &reply, const QString &name,
                                         const QString &serverAddress, const QStringList &supportedPrefixes)
{
    LauncherPrinters result;
    // A reply without the key has no list at all; an empty value is an empty list.
    if (!reply || !reply->contains(kPrinterKey)) {
        platform::log::writef(QStringLiteral("## fail to get printer-list %@"), {replyDescription(reply)});
        return result;
    }
    const QStringList entries = httpauth::parsePrinters(reply->value(kPrinterKey).toString());
    for (qsizetype index = 0; index < entries.size(); ++index) {
        const QString &entry = entries.at(index);
        if (index < kMaxLoggedPrinterNames) {
            platform::log::writef(QStringLiteral("printer_%d: \"%@\""),
                                  {QString::number(index), platform::log::networkText(entry)});
        } else if (index == kMaxLoggedPrinterNames) {
            platform::log::writef(QStringLiteral("printer_%d...: %@ more not logged"),
                                  {QString::number(index), QString::number(entries.size() - index)});
        }
        if (!httpauth::checkName(entry, supportedPrefixes))
            continue;
        DestinationInfo printer;
        printer.setHttpDestinationName(name);
        printer.setNbpZone(serverAddress);
        printer.setNbpType(DestinationInfo::kHttpType);
        printer.setNbpObject(entry);
        lobsuite::setupIotType(printer);
        result.printers.append(printer);
    }
    if (result.printers.isEmpty()) {
        platform::log::writef(QStringLiteral("## no suitable printer %@"), {replyDescription(reply)});
        result.kind = LauncherPrinters::Kind::NoSuitablePrinter;
        return result;
    }
    result.kind = LauncherPrinters::Kind::Printers;
    return result;
}

} // namespace adddestination
