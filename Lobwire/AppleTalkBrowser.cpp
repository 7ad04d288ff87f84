#include "Lobwire/AppleTalkBrowser.h"

#include "Common/AppPreference.h"
#include "Lobwire/PapwickWrapper.h"
#include "platform/Exception.h"
#include "platform/SystemLog.h"

#include <QMetaObject>

#include <exception>

namespace {

void logException(const QString &name, const QString &reason)
{
    platform::log::write(QStringLiteral("### ## exception %1 %2").arg(name, reason));
}

/// Runs \a step and logs what it raises; answers whether it ran to its end.
template <typename Step> bool guarded(Step step)
{
    try {
        step();
        return true;
    } catch (const platform::Exception &exception) {
        logException(exception.name(), exception.reason());
    } catch (const std::exception &exception) {
        logException(QStringLiteral("Exception"), QString::fromLocal8Bit(exception.what()));
    }
    return false;
}

} // namespace

QStringList AppleTalkBrowser::nbpTypes()
{
    const AppPreference &preference = AppPreference::sharedInstance();
    QStringList types{preference.nbpTypeWithAppName()};
    types += kSuiteNbpTypes;
    for (const QString &name : kApplicationNames)
        types.append(preference.nbpTypeWithAppName(name));
    types.removeAll(QString());
    types.removeAll(QStringLiteral(""));
    return types;
}

AppleTalkBrowser::Tool AppleTalkBrowser::papwickTool()
{
    return Tool{&PapwickWrapper::myZone, &PapwickWrapper::nbpLookup, &PapwickWrapper::getIotTypeForNode};
}

AppleTalkBrowser::AppleTalkBrowser(QObject *parent) : AppleTalkBrowser(papwickTool(), parent) {}

AppleTalkBrowser::AppleTalkBrowser(Tool tool, QObject *parent) : QObject(parent), m_tool(std::move(tool))
{
    qRegisterMetaType<QList<DestinationInfo>>();
}

AppleTalkBrowser::~AppleTalkBrowser()
{
    // Before this object goes: the jobs post their outcomes to it.
    m_threads.waitForAll();
}

void AppleTalkBrowser::start(const QStringList &types)
{
    if (m_started)
        return;
    m_started = true;
    m_threads.run([this, types] {
        QString zone = QStringLiteral("*");
        guarded([this, &zone] { zone = m_tool.myZone(); });
        QMetaObject::invokeMethod(
            this, [this, zone, types] { startLookups(zone, types); }, Qt::QueuedConnection);
    });
}

void AppleTalkBrowser::startLookups(const QString &zone, const QStringList &types)
{
    for (const QString &type : types) {
        m_threads.run([this, zone, type] {
            QList<DestinationInfo> printers;
            guarded([&] {
                const QList<QVariantMap> found = m_tool.nbpLookup(kLookupObject, type, zone, kMaxLookupResults);
                for (const QVariantMap &dictionary : found) {
                    if (const DestinationInfoPtr printer = DestinationInfo::destinationInfoWithDictionary(dictionary)) {
                        printer->setNbpZone(zone);
                        printers.append(*printer);
                    }
                }
            });
            QMetaObject::invokeMethod(
                this,
                [this, type, printers] {
                    if (!printers.isEmpty())
                        emit printersFound(type, printers);
                    emit lookupEnded(type);
                },
                Qt::QueuedConnection);
        });
    }
}

void AppleTalkBrowser::startDeviceTypeQuery(quint64 rowId, const DestinationInfo &printer)
{
    m_threads.run([this, rowId, printer] {
        qint32 code = 0;
        guarded([&] { code = m_tool.getIotTypeForNode(printer); });
        if (code != 0)
            QMetaObject::invokeMethod(
                this, [this, rowId, code] { emit deviceTypeFound(rowId, code); }, Qt::QueuedConnection);
    });
}
