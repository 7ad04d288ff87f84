#include "Lobwire/AddDestinationLauncherReply.h"

#include "Common/IotTypes.h"
#include "Lobwire/HttpAuthPrinterList.h"
#include "platform/SystemLog.h"

namespace adddestination {

namespace {

const QString kPrinterKey = QStringLiteral("Y_PRINTER");

/// A value quoted for one log line: a server's text may hold line ends and quotes.
QString quoted(const QString &value)
{
    QString out;
    out.reserve(value.size() + 2);
    out += u'"';
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'"': out += QStringLiteral("\\\""); break;
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        default: out += c;
        }
    }
    out += u'"';
    return out;
}

} // namespace

QString replyDescription(const std::optional<QVariantMap> &reply)
{
    if (!reply)
        return QStringLiteral("(null)");
    QString text = QStringLiteral("{");
    for (auto it = reply->cbegin(); it != reply->cend(); ++it)
        text += it.key() + QStringLiteral(" = ") + quoted(it.value().toString()) + QStringLiteral("; ");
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
        platform::log::writef(QStringLiteral("printer_%d: \"%@\""), {QString::number(index), entry});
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
