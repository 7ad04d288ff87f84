#pragma once
// What the rule engine needs from an option control. The option control view
// implements it; the engine never sees widgets, so it runs (and is tested)
// without Qt Widgets.
//
// Values are texts. A null QString stands for "no value" (nil); an empty string
// is a value.

#include <QList>
#include <QString>
#include <QVariantMap>

class VKTLControl
{
public:
    virtual ~VKTLControl() = default;

    /// The PPD main keyword the control is registered and notified under; empty
    /// for a control that carries no option of its own.
    virtual QString mainKeyword() const = 0;
    /// Controls nested in this one; registered with it.
    virtual QList<VKTLControl *> childControls() const = 0;

    /// The current value (null: none).
    virtual QString getStringValue() const = 0;
    /// The value at the last change the engine accepted (null: none yet).
    virtual QString getOldValue() const = 0;
    /// Confirms the current value as the accepted one.
    virtual void updateOldValue() = 0;
    /// The description's default value (null: none).
    virtual QString getDefault() const = 0;
    /// Takes the default value; announces itself with its main-keyword notification.
    virtual void setDefault() = 0;
    /// Shows the value; runs no rules and posts nothing.
    virtual void setStringValue(const QString &value) = 0;
    /// A value the control holds but cannot show (null: none).
    virtual QString getUnsportValue() const = 0;

    /// The option's name in the engine's messages.
    virtual QString mainKeywordText() const = 0;
    /// Display text of the current value (null: none).
    virtual QString getSelectedOptionText() const = 0;
    /// Display text of a value without selecting it (null: none).
    virtual QString getOptionText(const QString &value) const = 0;

    virtual bool isEnabled() const = 0;
    /// Counted disabling: each source keeps the control disabled until it enables it again.
    virtual void setEnabled(bool enabled, const QString &from) = 0;
    /// Counted enabling: any one source enables (logical sum).
    virtual void setEnabledPositively(bool enabled, const QString &from) = 0;
    /// Enables individual choices: choice value -> boolean.
    virtual void setEnabledByDictionary(const QVariantMap &choices) = 0;
    virtual void setHidden(bool hidden) = 0;
    /// Whether this control's enabling conditions enable their targets regardless
    /// of its own enabled state.
    virtual bool getSpreadValue() const = 0;

    // The rule dictionaries of the control description, handed out unchanged
    // (empty when the description has none).
    virtual QVariantMap getConflictDictionary() const = 0;
    virtual QVariantMap getUnrestorableConflictDictionary() const = 0;
    virtual QVariantMap getConditionDictionary() const = 0;
    virtual QVariantMap getLogicalSumConditionDictionary() const = 0;
    virtual QVariantMap getCooperationDictionary() const = 0;
    virtual QVariantMap getHideDictionary() const = 0;
};
