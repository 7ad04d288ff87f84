/*
 * Looks up the printers of one zone on a worker thread and holds the result, keyed by zone, until
 * someone collects it. start() launches the worker, whose found signal stores the list through
 * storeResult(); takeResult() later removes it as shared records. The result map is reached from
 * more than one thread, so its accesses hold the mutex. It exists only between openResults() and
 * closeResults(), while the running flag admits one lookup at a time.
 */
#include "Lobwire/ChooserZoneLookup.h"

#include "Lobwire/PapwickReplies.h"
#include "Lobwire/PapwickWrapper.h"
#include "platform/Exception.h"
#include "platform/SystemLog.h"

#include <QMutexLocker>

#include <exception>

ChooserZoneLookup::ChooserZoneLookup(QObject *parent) : QObject(parent) {}

ChooserZoneLookup::~ChooserZoneLookup()
{
    // The worker's found handler runs on its own thread and uses this object's mutex and map, so
    // the threads must end before those members are destroyed.
    m_threads.waitForAll();
}

void ChooserZoneLookup::openResults()
{
    QMutexLocker lock(&m_resultsMutex);
    // Replaces a map that is already open, so results left uncollected are dropped.
    m_results.emplace();
}

void ChooserZoneLookup::closeResults()
{
    QMutexLocker lock(&m_resultsMutex);
    m_results.reset();
}

bool ChooserZoneLookup::resultsOpen() const
{
    QMutexLocker lock(&m_resultsMutex);
    return m_results.has_value();
}

bool ChooserZoneLookup::start(const QString &zone, const QStringList &nbpTypes)
{
    // Marked running before the thread exists, so that no second lookup, OK or
    // Cancel slips in between.
    bool idle = false;
    if (!m_running.compare_exchange_strong(idle, true))
        return false;
    auto *worker = new ChooserZoneLookupWorker(zone, nbpTypes);
    // The result is stored on the worker's thread, before the lookup counts as ended.
    connect(
        worker, &ChooserZoneLookupWorker::found, worker,
        [this](const QString &z, const QList<DestinationInfo> &printers) { storeResult(z, printers); },
        Qt::DirectConnection);
    // Queued, so lookupFailed is emitted on this object's thread and not on the worker's.
    connect(
        worker, &ChooserZoneLookupWorker::failed, this,
        [this](const QString &, const QString &name, const QString &reason) { emit lookupFailed(name, reason); },
        Qt::QueuedConnection);
    m_threads.start(worker, &ChooserZoneLookupWorker::run, [this, zone] {
        // Cleared before the signal, so a directly connected slot can already start the next
        // lookup.
        m_running.store(false);
        emit lookupEnded(zone);
    });
    return true;
}

void ChooserZoneLookup::storeResult(const QString &zone, const QList<DestinationInfo> &found)
{
    QMutexLocker lock(&m_resultsMutex);
    if (m_results) // a lookup that outlived its sheet drops its result
        m_results->insert(zone, found);
}

// Hands out a zone's result once, since the entry is erased under the same lock. Nullopt means
// nothing is stored for the zone; an empty list means a lookup finished and found no printers.
std::optional<QList<DestinationInfoPtr>> ChooserZoneLookup::takeResult(const QString &zone)
{
    QList<DestinationInfo> found;
    {
        QMutexLocker lock(&m_resultsMutex);
        if (!m_results)
            return std::nullopt;
        const auto entry = m_results->constFind(zone);
        if (entry == m_results->constEnd())
            return std::nullopt;
        found = entry.value();
        m_results->erase(entry);
    }
    // The shared records are built after the lock is released, so a worker waiting to store is
    // held up only by the copy above.
    QList<DestinationInfoPtr> records;
    records.reserve(found.size());
    for (const DestinationInfo &printer : std::as_const(found))
        records << std::make_shared<DestinationInfo>(printer);
    return records;
}

QList<DestinationInfo> ChooserZoneLookup::_nbpLookup(const QString &object, const QString &type, const QString &zone,
                                                     qint32 maxToGet)
{
    QList<DestinationInfo> found;
    for (const QVariantMap &dictionary : PapwickWrapper::nbpLookup(object, type, zone, maxToGet)) {
        const DestinationInfoPtr record = DestinationInfo::destinationInfoWithDictionary(dictionary);
        if (!record)
            continue;
        record->setNbpZone(zone);
        // Copied by value, so the list that crosses threads shares no record pointer with the
        // worker.
        found << *record;
    }
    return found;
}

void ChooserZoneLookup::fillNodeDetails(DestinationInfo &node, const QString &zone)
{
    node.setNbpZone(zone);
    const std::optional<QString> text = PapwickWrapper::getHostNameForNode(node);
    // A reply that parses settles the matter, even if incomplete: with only a host name in it, the
    // type fields keep their old values. The type code is asked for only when there is no reply or
    // it can't be parsed.
    if (const auto items = text ? papwick::parseHostNameReply(*text) : std::nullopt) {
        if (items->hostName)
            node.setHostName(*items->hostName);
        if (items->iotType)
            node.setIotType(*items->iotType);
        if (items->iotSubType)
            node.setIotSubType(*items->iotSubType);
        return;
    }
    const papwick::IotTypeParts parts = papwick::splitIotTypeCode(PapwickWrapper::getIotTypeForNode(node));
    node.setIotType(parts.iotType);
    node.setIotSubType(parts.iotSubType);
}

void ChooserZoneLookupWorker::run()
{
    try {
        QList<DestinationInfo> printers;
        for (const QString &type : std::as_const(m_types))
            printers << ChooserZoneLookup::_nbpLookup(ChooserZoneLookup::kAnyObject, type, m_zone,
                                                      ChooserZoneLookup::kMaxToGet);
        // Reached only after every type has been asked: if the second of two lookups throws, the
        // first one's printers are discarded and failed is emitted instead.
        emit found(m_zone, printers);
    } catch (const platform::Exception &exception) {
        platform::log::write(QStringLiteral("### ## exception %1 %2").arg(exception.name(), exception.reason()));
        emit failed(m_zone, exception.name(), exception.reason());
    } catch (const std::exception &exception) {
        const QString reason = QString::fromLocal8Bit(exception.what());
        platform::log::write(QStringLiteral("### ## exception %1 %2").arg(QStringLiteral("std::exception"), reason));
        emit failed(m_zone, QStringLiteral("std::exception"), reason);
    }
}
