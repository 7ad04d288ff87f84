#pragma once
// The option control view: one print option's widgets, built from its control
// description, holding the option's value as text under its PPD main keyword.
// It tells the rule engine about user changes by main-keyword notifications and
// lets the engine set, enable and hide it through VKTLControl.
//
// Rows are laid out from the top, in 24-point rows scaled to what the widgets
// measure at the current font, so rows never overlap at any font size.

#include "Lobpress/options/ControlDescription.h"
#include "Lobpress/options/IOTOptionUpdater.h"
#include "Lobpress/options/VKTLControl.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <memory>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateTime;
class QLabel;
class QPushButton;
class QSlider;
class OptionStepper;
class VKTLTextField;
namespace platform {
class Bundle;
class NotificationCenter;
} // namespace platform

class ComOrvanelKV2R4_PluginVKTLUI : public QWidget, public VKTLControl, public PopupItemsControl
{
    Q_OBJECT
public:
    /// Invokable: pane plug-ins create option control views by class name
    /// (QMetaType::fromName), as an interface file would, without linking this class.
    Q_INVOKABLE explicit ComOrvanelKV2R4_PluginVKTLUI(QWidget *parent = nullptr);
    ~ComOrvanelKV2R4_PluginVKTLUI() override;

    // ---- Description and build ----
    /// Keeps the description and the pane bundle of its texts and icons (not owned;
    /// it must outlive the control).
    void setControlDictionary(const QVariantMap &dictionary, const platform::Bundle *pluginBundle);
    void setControlDictionary(const QVariantMap &dictionary);
    void setBundle(const platform::Bundle *bundle) { m_bundle = bundle; }
    const platform::Bundle *bundle() const { return m_bundle; }
    /// Where the notifications go (the default centre unless set before the build).
    void setNotificationCenter(platform::NotificationCenter *center) { m_center = center; }
    /// The descriptions that child controls are looked up in; read from the
    /// bundle when not given.
    void setControlDescriptions(const QVariantMap &descriptions) { m_descriptions = descriptions; }
    const QVariantMap &controlDescriptions() const { return m_descriptions; }

    /// Builds the widgets (once), then applies the default.
    void updateControl();
    void updateControl(const QString &paneName);
    void createControls() { createControls(QString()); }
    void createControls(const QString &paneName);

    /// The height the control and its children occupy.
    int getControlHeight() const;
    QSize sizeHint() const override;
    static int getLineCount(const QString &text);
    /// The image at the path, at most 16 x 16; null when it does not load.
    static QPixmap getIconImage(const QString &path);
    /// The path of the host application's control descriptions, or empty.
    QString getUIFilePath() const;
    QString minValue() const;
    QString maxValue() const;
    QString controlClass() const { return QStringLiteral("controlClass"); }
    const ControlDescription &description() const { return m_desc; }

    // ---- Values (VKTLControl) ----
    QString mainKeyword() const override { return m_keyword; }
    bool setMainKeyword(const QString &) { return true; }
    QList<VKTLControl *> childControls() const override;
    QString getStringValue() const override;
    void setStringValue(const QString &value) override;
    QString value() const { return m_value; }
    void setValue(const QString &value) { m_value = value; }
    void updateValue(const QString &value);
    QString getOldValue() const override { return m_oldValue; }
    void updateOldValue() override;
    QString getDefault() const override;
    void setDefault() override;
    QString getUnsportValue() const override { return m_unsportValue; }
    void setUnsportValue(const QString &value) { m_unsportValue = value; }
    QString mainKeywordText() const override { return m_keywordText; }
    QString getSelectedOptionText() const override;
    QString getOptionText(const QString &value) const override;
    int getChoicesCount() const;
    int checkBoxState() const;
    void setCheckBoxState(bool checked);
    ComOrvanelKV2R4_PluginVKTLUI *getChildVKTLUI(const QString &keyword) const;
    QList<ComOrvanelKV2R4_PluginVKTLUI *> children() const { return m_children; }
    bool isEmptycheck() const;
    void updateMin(double min, double max);
    void setDoubleValue(double value);

    /// The print option the option window restores, shared by every control.
    static void setUpdateWithPrintOption(const std::optional<QVariantMap> &options);
    bool updateWithPrintOption() override;

    // ---- Enabling and hiding ----
    void setEnabled(bool enabled);
    void setEnabled(bool enabled, const QString &from) override;
    void setEnabledPositively(bool enabled, const QString &from) override;
    void setEnabledChildControl(bool enabled);
    void setEnabledByDictionary(const QVariantMap &choices) override;
    bool isEnabled() const override;
    bool isHidden() const;
    void setHidden(bool hidden) override;
    bool getSpreadValue() const override { return m_isEnableSpread; }
    void setIconImage(bool checked);
    void disableForPDE();
    void selectMatrix();

    // ---- Popup items from outside ----
    void setPopupButtonArray(const PopupPairs &pairs) override;
    void removePopupButtonArray(const QStringList &values) override;
    void addPopupButtonArray(const PopupPairs &pairs);
    PopupPairs popupButtonArray() const { return m_popupArray.value_or(PopupPairs()); }

    // ---- Rules ----
    QVariantMap getConflictDictionary() const override { return m_desc.dictionaryEntry(QStringLiteral("conflict")); }
    QVariantMap getUnrestorableConflictDictionary() const override
    {
        return m_desc.dictionaryEntry(QStringLiteral("unrestorable_conflict"));
    }
    QVariantMap getConditionDictionary() const override { return m_desc.dictionaryEntry(QStringLiteral("condition")); }
    QVariantMap getLogicalSumConditionDictionary() const override
    {
        return m_desc.dictionaryEntry(QStringLiteral("logical_sum_condition"));
    }
    QVariantMap getCooperationDictionary() const override
    {
        return m_desc.dictionaryEntry(QStringLiteral("cooperation"));
    }
    QVariantMap getHideDictionary() const override { return m_desc.dictionaryEntry(QStringLiteral("hide")); }

    // ---- Disclosure ----
    /// A fold/unfold button placed by the pane; the control folds to one row.
    void setDisclosureButton(QAbstractButton *button);
    void disclosureTriangleAction();
    /// The unfolded height, recorded when the control is laid out.
    int maxHeight() const { return m_maxHeight; }

    // ---- Widgets (for panes and tests) ----
    QCheckBox *checkbox() const { return m_checkbox; }
    QComboBox *popupButton() const { return m_popup; }
    QButtonGroup *radioButtonMatrix() const { return m_matrix; }
    VKTLTextField *textField() const { return m_text; }
    OptionStepper *stepper() const { return m_stepper; }
    QSlider *slider() const { return m_slider; }
    QPushButton *sideButton() const { return m_button; }
    QList<QWidget *> getDatePickers() const { return m_datePickers; }
    QLabel *titleLabel() const { return m_titleText; }
    QLabel *descriptionLabel() const { return m_descText; }
    /// The date pickers' value of a description date ("%d" seconds since 1970).
    static QDateTime datePickerDictionaryValueToDate(const QVariant &value);
    static QString datePickerDictionaryValueToStringValue(const QVariant &value);

    // ---- Actions (the widgets call them; panes may too) ----
    void checkboxAction();
    void popupButtonAction();
    /// An editable popup's typed text becomes its value when editing ends.
    void popupTextAction();
    void radioButtonAction();
    void radioAction();
    void textAction();
    void stepperAction();
    void sliderAction();
    void datePickerAction(QWidget *sender);
    void buttonAction();
    void controlTextDidChange();

private:
    void postChange(bool withValue);
    platform::NotificationCenter &center() const;
    QString localized(const QString &key) const;
    QString iconPath(const QString &name) const;
    QList<QWidget *> entryWidgets() const;
    QList<QLabel *> labels() const;
    void rebuildPopupItems(bool withIcons);
    /// A popup whose description says "isEditable": a name may be typed as well as picked.
    void makePopupEditable();
    bool isEditablePopup() const;
    /// The value an editable popup's text stands for.
    QString editablePopupValue() const;
    /// Shows \a value in an editable popup: its item when it has one, else as typed text.
    void showPopupValue(const QString &value);
    /// [localized text, value] of every choice whose value is not left out.
    PopupPairs choicePairs(const QStringList &leftOut) const;
    QString popupValueAt(int index) const;
    int popupIndexOfValue(const QString &value) const;
    void setPopupSelection(int index);
    void placeChildren(const QString &paneName, double top, double scale);
    void finishLayout();
    void setFieldText(const QString &text);
    QString fieldText() const;
    void syncStepperFromField();

    ControlDescription m_desc;
    const platform::Bundle *m_bundle = nullptr;
    platform::NotificationCenter *m_center = nullptr;
    QVariantMap m_descriptions;
    bool m_built = false;

    QString m_keyword;
    QString m_keywordText;
    QString m_value;
    QString m_oldValue;
    QString m_unsportValue;
    QStringList m_optionsKey;
    QStringList m_optionsText;
    std::optional<PopupPairs> m_popupArray;
    QStringList m_disabledBy;
    QStringList m_enabledBy;
    bool m_isEnableIcon = false;
    bool m_isEnableSpread = false;
    bool m_isEnableButton = false;
    int m_lineCount = 1;
    int m_maxHeight = 0;
    int m_extent = 0;
    /// The plain text the secure field showed when its value was last set.
    QString m_secureShown;

    QLabel *m_groupIcon = nullptr;
    QLabel *m_groupTitleText = nullptr;
    QLabel *m_titleText = nullptr;
    QLabel *m_descText = nullptr;
    QLabel *m_headText = nullptr;
    QLabel *m_headTitleText = nullptr;
    QLabel *m_sliderStartText = nullptr;
    QLabel *m_sliderEndText = nullptr;
    QList<QLabel *> m_sliderStopTexts;
    QLabel *m_iconTrue = nullptr;
    QLabel *m_iconFalse = nullptr;
    QLabel *m_iconNumber = nullptr;
    QLabel *m_iconSliderMin = nullptr;
    QLabel *m_iconSliderMax = nullptr;
    QCheckBox *m_checkbox = nullptr;
    QComboBox *m_popup = nullptr;
    QWidget *m_matrixView = nullptr;
    QButtonGroup *m_matrix = nullptr;
    VKTLTextField *m_text = nullptr;
    OptionStepper *m_stepper = nullptr;
    QSlider *m_slider = nullptr;
    QPushButton *m_button = nullptr;
    QList<QWidget *> m_datePickers;
    QList<ComOrvanelKV2R4_PluginVKTLUI *> m_children;
    QPointer<QAbstractButton> m_disclosure;
};
