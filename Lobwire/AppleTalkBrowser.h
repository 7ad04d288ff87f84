#pragma once
// The AppleTalk side of the add-destination window's browser: the NBP lookups of
// the printers of this application's types in the machine's own zone, and the
// device type of each printer found, all through the AppleTalk tool (PapwickWrapper)
// on threads of their own. Their outcomes arrive as signals on the thread the
// browser lives on.
//
// Every lookup reports its end, after a failure too (a tool that fails, or a step
// that raises), so a window that waits for the first end never waits for good.

#include "Common/DestinationInfo.h"
#include "Common/WorkerThreads.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class AppleTalkBrowser : public QObject
{
    Q_OBJECT
public:
    /// The NBP lookups ask for every object of a type.
    static inline const QString kLookupObject = QStringLiteral("=");
    /// The most printers one lookup asks for.
    static constexpr qint32 kMaxLookupResults = 100;
    /// The product suites whose printers are looked up besides the applications' own.
    static inline const QStringList kSuiteNbpTypes{QStringLiteral("Orvanel TMVK Lobsuite"),
                                                   QStringLiteral("Orvanel TMVK Lobsuite3")};
    /// The applications whose NBP types (their entries in miscellaneous.plist) are looked up.
    static inline const QStringList kApplicationNames{
        QStringLiteral("OVRTS Lobpress"), QStringLiteral("OVRTS Lobpress2"), QStringLiteral("OVRTS Lobpress3")};

    /// The AppleTalk tool's three questions (PapwickWrapper's by default; tests give
    /// their own). Each runs on a worker thread and may raise.
    struct Tool
    {
        std::function<QString()> myZone;
        std::function<QList<QVariantMap>(const QString &object, const QString &type, const QString &zone,
                                         qint32 maxToGet)>
            nbpLookup;
        std::function<qint32(const DestinationInfo &printer)> getIotTypeForNode;
    };
    /// PapwickWrapper's answers.
    static Tool papwickTool();

    /// The types looked up, in order: the running application's, the two suites',
    /// then those of kApplicationNames; a name without a type is left out.
    static QStringList nbpTypes();

    explicit AppleTalkBrowser(QObject *parent = nullptr);
    explicit AppleTalkBrowser(Tool tool, QObject *parent = nullptr);
    /// Waits for the lookups still running.
    ~AppleTalkBrowser() override;

    /// Finds the zone, then looks up each type on a thread of its own. Once only.
    void start(const QStringList &types);
    /// Asks for the device type of the printer of row \a rowId on a thread of its own.
    void startDeviceTypeQuery(quint64 rowId, const DestinationInfo &printer);
    /// The lookups (and device-type queries) not yet ended.
    int runningCount() const { return m_threads.runningCount(); }

signals:
    /// The printers one lookup found (never empty), each with the zone asked.
    void printersFound(const QString &nbpType, const QList<DestinationInfo> &printers);
    /// One lookup has ended, whatever its outcome.
    void lookupEnded(const QString &nbpType);
    /// A printer's device-type code (device type in bits 16-31, subtype in 0-15), not 0.
    void deviceTypeFound(quint64 rowId, qint32 code);

private:
    void startLookups(const QString &zone, const QStringList &types);

    Tool m_tool;
    bool m_started = false;
    lobpress::WorkerThreads m_threads;
};
