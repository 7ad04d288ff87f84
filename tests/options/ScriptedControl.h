/*
 * Implements the control interface over plain public fields, so a test sets up rules and texts
 * directly and reads back what the engine did. The engine's calls land in the setters, which
 * change the value, the enabling state and the call count, while the getters hand the fields back
 * unchanged. Enabling rests on two lists of source names: one holds the sources that object, the
 * other those that agree, and the second feeds the first under one shared name. A value becomes
 * the old value only through updateOldValue or settled.
 */
#pragma once
// An option control for rule-engine tests: holds its value and rule dictionaries
// as a control description would give them, counts enabling sources the way the
// option control view does, and announces its default like the real one.

#include "Lobpress/options/VKTLControl.h"
#include "platform/NotificationCenter.h"

#include <QMap>
#include <QStringList>

class ScriptedControl : public VKTLControl
{
public:
    ScriptedControl(QString controlKeyword, QString controlName, QString initialValue,
                    platform::NotificationCenter *notificationCenter = nullptr)
        : keyword(std::move(controlKeyword)),
          name(std::move(controlName)),
          value(std::move(initialValue)),
          center(notificationCenter)
    {}

    QString mainKeyword() const override { return keyword; }
    QList<VKTLControl *> childControls() const override { return children; }
    QString getStringValue() const override { return value; }
    QString getOldValue() const override { return oldValue; }
    void updateOldValue() override { oldValue = value.isNull() ? QString() : QString(value); }
    QString getDefault() const override { return defaultValue; }
    void setDefault() override
    {
        // A null default leaves the value and setCount alone, yet the notification below still
        // goes out.
        if (!defaultValue.isNull())
            setStringValue(defaultValue);
        if (center)
            center->post(keyword);
    }
    void setStringValue(const QString &v) override
    {
        // As the option control view: no value is no change.
        if (!v.isNull())
            value = v;
        // Counts calls, not changes: a null or an equal value adds one as well.
        ++setCount;
    }
    QString getUnsportValue() const override { return unsportValue; }
    QString mainKeywordText() const override { return name; }
    QString getSelectedOptionText() const override { return optionTexts.value(value); }
    QString getOptionText(const QString &v) const override { return optionTexts.value(v); }

    bool isEnabled() const override { return enabled; }
    void setEnabled(bool on, const QString &from) override
    {
        // Enabling withdraws one objection. With A and B both in disabledBy, enabling from A
        // leaves the control disabled until B enables it too.
        if (on) {
            disabledBy.removeOne(from);
            if (disabledBy.isEmpty())
                enabled = true;
        } else {
            // Each source is listed once, because removeOne takes out a single entry and a
            // duplicate would outlive its withdrawal.
            if (!disabledBy.contains(from))
                disabledBy.append(from);
            enabled = false;
        }
    }
    void setEnabledPositively(bool on, const QString &from) override
    {
        // The logical sum: one agreeing source is enough. The outcome enters setEnabled as a
        // single source, so ordinary objections in disabledBy still hold the control disabled.
        if (on) {
            if (!enabledBy.contains(from))
                enabledBy.append(from);
            setEnabled(true, QStringLiteral("logical_sum_condition"));
        } else {
            // An empty list disables even when the source never agreed, so a first call with false
            // turns a fresh control off.
            enabledBy.removeOne(from);
            if (enabledBy.isEmpty())
                setEnabled(false, QStringLiteral("logical_sum_condition"));
        }
    }
    // Only recorded; the enabled flag does not follow from it.
    void setEnabledByDictionary(const QVariantMap &choices) override { enabledChoices = choices; }
    void setHidden(bool on) override { hidden = on; }
    bool getSpreadValue() const override { return spread; }

    QVariantMap getConflictDictionary() const override { return conflict; }
    QVariantMap getUnrestorableConflictDictionary() const override { return unrestorable; }
    QVariantMap getConditionDictionary() const override { return condition; }
    QVariantMap getLogicalSumConditionDictionary() const override { return logicalSum; }
    QVariantMap getCooperationDictionary() const override { return cooperation; }
    QVariantMap getHideDictionary() const override { return hide; }

    /// Settles the current value as the accepted one.
    ScriptedControl &settled()
    {
        updateOldValue();
        return *this;
    }

    QString keyword;
    QString name;
    QString value;
    QString oldValue;
    QString defaultValue;
    QString unsportValue;
    QMap<QString, QString> optionTexts;
    QList<VKTLControl *> children;
    // Not owned, may be null, and must outlive the control when set.
    platform::NotificationCenter *center;

    bool enabled = true;
    bool hidden = false;
    bool spread = false;
    QStringList disabledBy;
    QStringList enabledBy;
    QVariantMap enabledChoices;
    int setCount = 0;

    QVariantMap conflict, unrestorable, condition, logicalSum, cooperation, hide;
};
