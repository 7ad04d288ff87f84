#pragma once
// Runs the AppleTalk tool Papwick (and atlookup for zone lists) for one answer: a
// command line in, its standard output out. Class operations only; every call
// blocks its thread until the tool has ended, so the destination windows call it
// from their discovery threads.
//
// A run is bounded: a tool that has not ended within runLimit(), or that writes
// more than kMaxOutputBytes, is killed and the call fails. The tool never
// outlives the call, nor the thread that made it.

#include "Lobwire/PapwickReplies.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <chrono>
#include <optional>

class DestinationInfo;

class PapwickWrapper
{
public:
    PapwickWrapper() = delete;

    /// How long one run may take before the tool is killed.
    static constexpr std::chrono::milliseconds kDefaultRunLimit{std::chrono::seconds(60)};
    /// The most output a run may give (a lookup of a hundred printers is a few KB).
    static constexpr qsizetype kMaxOutputBytes = 4 * 1024 * 1024;
    /// The system tool that lists the zones.
    static inline const QString kAtlookupPath = QStringLiteral("/usr/bin/atlookup");
    /// The status every failed run counts as when the tool gave none of its own.
    static constexpr int kNoExitStatus = -1;

    /// Runs the program with the arguments (never through a shell), standard output
    /// on a pipe and standard error inherited, reads until the output ends and waits
    /// for the exit. Exit status 0: the output as UTF-8 text. Otherwise nullopt,
    /// logged as "### ## Error=<status> from <path>"; a start that fails logs
    /// "### ## Exception: <reason>" first and counts as status -1.
    static std::optional<QString> executeCommand(const QString &path, const QStringList &arguments);
    /// executeCommand with the bundle's Papwick; nullopt (logged) when it is
    /// missing or may not run.
    static std::optional<QString> executePapwick(const QStringList &arguments);

    /// The printers that answer the NBP lookup, each in the destination record's
    /// dictionary form; empty when the tool fails or answers anything else.
    static QList<QVariantMap> nbpLookup(const QString &object, const QString &type, const QString &zone,
                                        qint32 maxToGet);
    /// The default zone's name, "*" when the tool gives none.
    static QString myZone();
    /// The printer's device type (bits 16-31) and subtype (bits 0-15); 0 on failure.
    static qint32 getIotTypeForNode(const DestinationInfo &node);
    /// "--hostname" for the printer: the tool's answer, nullopt when it fails (read
    /// it with papwick::parseHostNameReply).
    static std::optional<QString> getHostNameForNode(const DestinationInfo &node);

    enum class PapStatus { Idle, Busy, Failed };
    /// "--papstatus" for the printer, standard error discarded: Idle for exactly
    /// "status: idle\n" or "status: Idle\n", Failed for a non-zero exit, else Busy.
    static PapStatus papStatusForNode(const DestinationInfo &node);

    /// The zones atlookup lists; "*" alone when it fails.
    static QStringList zoneList();

    /// The run limit in force (kDefaultRunLimit unless set), for every thread.
    static std::chrono::milliseconds runLimit();
    /// Sets the run limit; zero or less puts back the default.
    static void setRunLimit(std::chrono::milliseconds limit);
};
