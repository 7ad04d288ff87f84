#pragma once
// The AppleTalk side of the destination chooser: the printers of one zone looked
// up on a worker thread through the Papwick tool, one lookup at a time, their
// records left in a result table that the chooser's poll collects on the main
// thread; and the details (host name, device type) a printer gets when it joins
// the destination list.
//
// The worker never touches the chooser: the result table, guarded by its own
// mutex, is all it shares. A lookup that ends when no sheet runs (the table is
// closed) drops its result.

#include "Common/DestinationInfo.h"
#include "Common/WorkerThreads.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

class ChooserZoneLookup : public QObject
{
    Q_OBJECT
public:
    /// The NBP object that matches every printer.
    static inline const QString kAnyObject = QStringLiteral("=");
    /// The most printers one lookup asks for.
    static constexpr qint32 kMaxToGet = 100;

    explicit ChooserZoneLookup(QObject *parent = nullptr);
    /// Waits for a lookup still running (the tool it runs is bounded).
    ~ChooserZoneLookup() override;

    /// Opens the result table (at sheet start) and closes it (at sheet end).
    void openResults();
    void closeResults();
    bool resultsOpen() const;

    /// Whether a lookup runs now.
    bool isRunning() const { return m_running.load(); }
    /// Starts the lookup of the zone on a worker thread with the NBP types; false
    /// (nothing started) while another one runs.
    bool start(const QString &zone, const QStringList &nbpTypes);
    /// Takes the zone's result out of the table; nullopt when the table is closed
    /// or holds nothing for the zone.
    std::optional<QList<DestinationInfoPtr>> takeResult(const QString &zone);

    /// The printers of the zone that answer the lookup, each with the zone set; a
    /// dictionary that makes no record is skipped.
    static QList<DestinationInfo> _nbpLookup(const QString &object, const QString &type, const QString &zone,
                                             qint32 maxToGet);
    /// Gives a printer joining the destination list its zone, then its host name,
    /// device type and subtype from the tool's host-name answer or, when that gives
    /// nothing, from its device-type answer.
    static void fillNodeDetails(DestinationInfo &node, const QString &zone);

signals:
    /// A lookup ended (with or without a result); on the main thread.
    void lookupEnded(const QString &zone);
    /// A lookup failed with an exception (already logged); on the main thread.
    void lookupFailed(const QString &name, const QString &reason);

private:
    void storeResult(const QString &zone, const QList<DestinationInfo> &found);

    mutable QMutex m_resultsMutex;
    std::optional<QHash<QString, QList<DestinationInfo>>> m_results;
    std::atomic_bool m_running{false};
    lobpress::WorkerThreads m_threads;
};

/// The worker of one lookup; lives on its own thread.
class ChooserZoneLookupWorker : public QObject
{
    Q_OBJECT
public:
    ChooserZoneLookupWorker(QString zone, QStringList nbpTypes) : m_zone(std::move(zone)), m_types(std::move(nbpTypes))
    {}
    void run();

signals:
    void found(const QString &zone, const QList<DestinationInfo> &printers);
    void failed(const QString &zone, const QString &name, const QString &reason);

private:
    QString m_zone;
    QStringList m_types;
};
