#pragma once
// The option rule engine: the registry of option controls by PPD main keyword and
// the rules that keep their values consistent (unrestorable conflicts, conflicts
// with restore proposals, enabling conditions, hiding, cooperation), asked through
// modal dialogs and propagated by synchronous main-keyword notifications.
// Main thread only.

#include "Lobpress/options/VKTLControl.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace platform {
class AlertPresenter;
class NotificationCenter;
struct Notification;
} // namespace platform

class VKTLMgr
{
public:
    /// What the engine talks to. Every member may be left empty for the
    /// application's own: the default notification centre, the installed alert
    /// presenter, the "UI" strings table of the resource path, the local clock.
    struct Environment
    {
        platform::NotificationCenter *notificationCenter = nullptr;
        platform::AlertPresenter *alertPresenter = nullptr;
        /// Translation of a dialog text key; the key itself when untranslated.
        std::function<QString(const QString &key)> translate;
        /// The current local date and time (backup keys).
        std::function<QDateTime()> clock;
        /// The host's "network data initialised" flag: unrestorable conflicts are
        /// only reported once it is true. Unset: false, as before the window shows.
        std::function<bool()> isInitializedNetworkData;
    };

    /// Conflict information gathered from a conflict or unrestorable-conflict rule.
    struct ConflictInfo
    {
        int conflictedTypeSelf = 0;
        QString conflictedValueSelf;
        QStringList conflictedKeyList;
        QMap<QString, int> conflictedTypeOthersDict;
        QMap<QString, QString> conflictedValueOthersDict;
        QStringList restoreKeyList;
        QMap<QString, QString> restoreDict;
        std::optional<QString> title;
        std::optional<QString> message;

        /// The dictionary form, keyed as the plug-ins know it.
        QVariantMap toVariantMap() const;
    };

    /// Pattern match types of conflict rules.
    enum ConflictedType { NoMatch = 0, LessThan = 1, GreaterThan = 2, Exact = 3 };

    /// The dialog answers, numbered as alerts number them.
    enum { FirstButton = 1000, SecondButton = 1001 };

    using Registry = QMap<QString, QList<VKTLControl *>>;

    VKTLMgr();
    explicit VKTLMgr(Environment environment);
    ~VKTLMgr();
    VKTLMgr(const VKTLMgr &) = delete;
    VKTLMgr &operator=(const VKTLMgr &) = delete;

    /// Folder whose "UI" strings table translates the dialogs; only the first call counts.
    void setPdeResourcePath(const QString &path);
    QString pdeResourcePath() const { return m_pdeResourcePath; }

    /// Registers the control and its children (not owned; they must outlive the
    /// engine or the engine's use of them) and observes their main keywords.
    void addControl(VKTLControl *control);
    const Registry &getControlsDictionary() const { return m_mainKeywordAndControls; }
    /// Forgets the control and its children (their pane was rebuilt); a keyword left
    /// without controls is no longer observed.
    void removeControl(VKTLControl *control);

    /// Main keyword -> value of every registered option ("" for none).
    QVariantMap getAllValueDictionary() const;
    /// The primary control's value; null when the keyword has no control.
    QString getStringValue(const QString &mainKeyword) const;
    /// Sets the value on every control of the keyword; no rules, no notifications.
    void setStringValue(const QString &mainKeyword, const QString &value);
    void updateOldValue(const QString &mainKeyword);

    static int conflictedType(const QString &pattern, const QString &value);
    static QString conflictedValue(const QString &pattern, const QString &value);
    /// The leading decimal number of a text (0 when it has none), whatever the locale.
    static double decimalValue(const QString &text);

    /// Handler of the main-keyword notifications: validates the named keyword with
    /// the new value under "Paramater", when given.
    void validateMainKeyword(const platform::Notification &notification);
    void _validateMainKeyword(const QString &mainKeyword, const QString &optionKeyword);

    bool validateUnrestorableConflict(const QString &mainKeyword, QStringList &names);
    bool validateAfterChange(const QString &mainKeyword, QStringList &names);
    void conditionSetting(const QString &mainKeyword, QStringList &names);
    void cooperate(const QString &mainKeyword, QStringList &names);

    /// Asks before the value is set (plug-ins); true when the caller may set it.
    bool validateBeforeChange(const QString &mainKeyword, const QString &valueIf, const QString &name = QString());
    /// Restores what conflicts with the value without asking, then sets it.
    /// Answers the restored keywords, nullopt when nothing conflicted (or no
    /// control is registered).
    std::optional<QStringList> setStringValueWithRestoreConfliction(const QString &mainKeyword, const QString &value);

    std::optional<ConflictInfo> conflictInfo(const QString &mainKeyword, const QString &value) const;
    std::optional<ConflictInfo> findConflictInfo(const QVariantMap &entry, int conflictedTypeSelf,
                                                 const QString &conflictedValueSelf) const;
    std::optional<ConflictInfo> findUnrestorableConflictInfo(const QVariantMap &entry, int conflictedTypeSelf,
                                                             const QString &conflictedValueSelf) const;

    /// Sets many values, then validates each of them, as one collective change.
    void setSettings(const QVariantMap &settings);
    /// Every control takes its default, as one collective change.
    void setDefaults();
    /// Keeps a copy of all values; answers its key (the local time to the second,
    /// made unique when several backups fall in one second).
    QString backupSettings();
    /// Puts a backup's values back (no rules) and forgets it.
    void restoreSettings(const QString &key);
    bool hasBackup(const QString &key) const { return m_backups.contains(key); }

    bool isCollectiveChange() const { return m_isCollectiveChange; }

    /// Runs a modal dialog; answers FirstButton or SecondButton.
    int _alertDialogMessage(const QString &message, const QString &button1, const QString &button2 = QString());

    // Dialog texts, as shown.
    QString conflictMessage(const QString &mainKeyword, const ConflictInfo &info) const;
    QString wholeOptionMessage(const QString &mainKeyword, const ConflictInfo &info) const;
    QString beforeChangeMessage(const QString &mainKeyword, const ConflictInfo &info, const QString &name) const;
    QString unrestorableMessage(const QString &mainKeyword, const ConflictInfo &info, const QString &oldValue) const;

    /// Fills "%@" (or "%n$@") placeholders with the texts, as text: a translated
    /// text is never a printf format, and an argument is never scanned again.
    static QString fillPlaceholders(const QString &text, const QStringList &args);

private:
    void validateOnce(const QString &mainKeyword, const QString &optionKeyword);
    bool changedSinceAccepted(const QString &mainKeyword) const;
    bool isPrimaryEnabled(const QString &mainKeyword) const;
    void beginCascade(const QString &mainKeyword);
    /// Whether `value` is one `keyword` had in this change: its start or a later one.
    bool cascadeHasValue(const QString &keyword, const QString &value) const;
    void noteCascadeValue(const QString &keyword, const QString &value);
    bool restoreUndoesCascade(const QString &mainKeyword, const ConflictInfo &info) const;
    void endUndoingCascade(const QString &mainKeyword, const ConflictInfo &info, QStringList &names);
    VKTLControl *primaryControl(const QString &mainKeyword) const;
    const QList<VKTLControl *> &controls(const QString &mainKeyword) const;
    void addControlRecursively(VKTLControl *control, QSet<VKTLControl *> &visited);
    void removeControlRecursively(VKTLControl *control, QSet<VKTLControl *> &visited);
    void restoreConflicts(const ConflictInfo &info, QStringList &names);
    void postNames(const QStringList &names);
    QString translate(const QString &key) const;
    QString conflictLines(const ConflictInfo &info) const;
    QString restoreLines(const ConflictInfo &info) const;
    QString ownValueText(const QString &mainKeyword, const ConflictInfo &info) const;
    QString valueText(VKTLControl *control, int type, const QString &threshold) const;
    bool networkDataInitialized() const;

    Environment m_env;
    Registry m_mainKeywordAndControls;
    QMap<QString, QVariantMap> m_backups;
    QString m_pdeResourcePath;
    bool m_isCollectiveChange = false;
    /// Keywords whose validation is running; a cascade that leads back to one of
    /// them stops there instead of recursing without end.
    QSet<QString> m_validating;
    /// New values posted for a keyword while it was being validated.
    QMap<QString, QString> m_pendingValues;
    /// Keywords notified without a new value while they were being validated.
    QSet<QString> m_droppedPosts;
    mutable std::optional<QVariantMap> m_uiStrings;
    /// One change with everything it sets off: the values every option had when
    /// it began (the last consistent ones) and every value a restore or the change
    /// itself gave an option since. A restore back to one of those undoes what the
    /// change or an earlier restore did: rules that undo each other.
    /// The start values are taken for every option at each change, the later ones
    /// for the few options a change touches: they are kept apart, so that starting a
    /// change makes one entry per option and no set.
    /// In key order, as the registry: one entry per option at every change, so a
    /// list filled at its end, not a node per option.
    QList<std::pair<QString, QString>> m_cascadeStart;
    QMap<QString, QSet<QString>> m_cascadeLater;
    /// The start value of the keyword in the change, or null when it had none.
    const QString *cascadeStartValue(const QString &keyword) const;
};
