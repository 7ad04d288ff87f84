#pragma once
// One queued print job: the document, a copy of its destination, its options in the
// canonical PPD-keyword form and two flags. The queue owns it until the job has
// ended; the job's task reads it from the worker thread and never changes it.

#include "Common/DestinationInfo.h"
#include "platform/TextEncoding.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

class taskInfo
{
public:
    /// Turns a canonical option dictionary into the server tag form. The default is
    /// PrintOptionConverter::toInputMgrFormat of the shared converter.
    using TagConverter = std::function<QVariantMap(const QVariantMap &canonical)>;

    /// The separator of the HTTP form; any other separator gives the TAB form.
    static inline const QString kHttpSeparator = QStringLiteral("&");
    /// The separator of the AppleTalk session and the job file.
    static inline const QString kTabSeparator = QStringLiteral("\t\t");

    /// Empty path, empty destination record, no options, both flags off.
    taskInfo();

    /// Each of the first three arguments that is given (non-null path, non-null
    /// record, an option dictionary) replaces the field with a copy; a missing one
    /// leaves the field as it was. The two flags are always set.
    void copyFromParam(const QString &path, const DestinationInfoPtr &destination,
                       const std::optional<QVariantMap> &printOption, bool serverSettingPriority, bool saveToFile);

    QString srcFilePath() const { return m_srcFilePath; }
    /// The job's own copy of the destination; never null.
    const DestinationInfoPtr &destination() const { return m_destination; }
    const QVariantMap &printOption() const { return m_printOption; }
    bool isServerSettingPriority() const { return m_isServerSettingPriority; }
    bool isSaveToFile() const { return m_isSaveToFile; }
    /// The run of the option window that queued the job (0: none named); the queue
    /// drops a run's jobs without touching those of other runs.
    quint64 run() const { return m_run; }
    void setRun(quint64 run) { m_run = run; }

    /// The option string: "KEY=VALUE" entries each followed by \a separator, then the
    /// job-name ("JJN=...&") and user-name ("JUN=...") entries when the options do not
    /// name them, then \a extraString (null: nothing). With the separator "&" the
    /// values, job name and user name are percent-encoded in \a encoding. In the TAB
    /// form a text value holding a TAB or a line end raises "Invalid option" naming
    /// the option (it would smuggle in entries of its own), and such characters in
    /// the job and user names become blanks. The text is returned in \a encoding,
    /// characters it cannot hold replaced.
    QByteArray buildPrintOptionChars(const QString &separator, const QString &extraString,
                                     platform::TextEncoding encoding) const;
    /// The same with another tag converter (tests, tools).
    QByteArray buildPrintOptionChars(const QString &separator, const QString &extraString,
                                     platform::TextEncoding encoding, const TagConverter &toTags) const;

    /// The Windows code page of \a encoding as decimal text ("932", "65001").
    static QString _encodingToTagValue(platform::TextEncoding encoding);

private:
    QString m_srcFilePath;
    DestinationInfoPtr m_destination;
    QVariantMap m_printOption;
    bool m_isServerSettingPriority = false;
    bool m_isSaveToFile = false;
    quint64 m_run = 0;
};
