// The option control view after its build: values, actions and notifications.

#include "Lobpress/options/ui/ComOrvanelKV2R4_PluginVKTLUI.h"
#include "Lobpress/options/ui/ComOrvanelKV2R4_PluginVKTLUI_p.h"

#include "Lobpress/options/DecimalText.h"
#include "Lobpress/options/ui/AnalogClockView.h"
#include "Lobpress/options/ui/OptionStepper.h"
#include "Lobpress/options/ui/VKTLSecureTextField.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemLog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QTimeEdit>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStandardItemModel>
#include <QTimer>
#include <optional>

using namespace vktlui;

namespace {

// The key under which postChange puts the value in a notification. Its spelling is part of what
// observers receive, so it cannot change on this side alone.
const QString kParamater = QStringLiteral("Paramater");
const QString kLogicalSumSource = QStringLiteral("logical_sum_condition");
const QString kTrue = QStringLiteral("True");

/// The print option the option window restores (main keyword -> value).
std::optional<QVariantMap> &printOptionToRestore()
{
    // A function-local static is built on first use, so it does not depend on the order in which
    // other static objects are initialised. It is one slot for all controls.
    static std::optional<QVariantMap> options;
    return options;
}

} // namespace

ComOrvanelKV2R4_PluginVKTLUI::ComOrvanelKV2R4_PluginVKTLUI(QWidget *parent) : QWidget(parent) {}

ComOrvanelKV2R4_PluginVKTLUI::~ComOrvanelKV2R4_PluginVKTLUI() = default;

void ComOrvanelKV2R4_PluginVKTLUI::setControlDictionary(const QVariantMap &dictionary,
                                                        const platform::Bundle *pluginBundle)
{
    m_desc = ControlDescription(dictionary);
    m_bundle = pluginBundle;
}

// Replaces the description only; the bundle set earlier keeps serving texts and icons.
void ComOrvanelKV2R4_PluginVKTLUI::setControlDictionary(const QVariantMap &dictionary)
{
    m_desc = ControlDescription(dictionary);
}

platform::NotificationCenter &ComOrvanelKV2R4_PluginVKTLUI::center() const
{
    return m_center ? *m_center : platform::NotificationCenter::defaultCenter();
}

QString ComOrvanelKV2R4_PluginVKTLUI::localized(const QString &key) const
{
    return localizedControlText(m_bundle, key);
}

QString ComOrvanelKV2R4_PluginVKTLUI::iconPath(const QString &name) const
{
    // An empty path means "no icon": getIconImage turns it into a null pixmap without trying to
    // load anything.
    if (!m_bundle || name.isEmpty())
        return QString();
    return m_bundle->pathForResource(name, QStringLiteral("png"));
}

int ComOrvanelKV2R4_PluginVKTLUI::getLineCount(const QString &text)
{
    // Lines are separated by a carriage return, not a line feed: "a\rb" counts as 2, and an empty
    // text still counts as 1.
    return 1 + int(text.count(QLatin1Char('\r')));
}

QPixmap ComOrvanelKV2R4_PluginVKTLUI::getIconImage(const QString &path)
{
    if (path.isEmpty())
        return QPixmap();
    const QPixmap source(path);
    if (source.isNull())
        return QPixmap();
    // An image that fits in both directions is returned as it is, never enlarged. One that is too
    // large in either direction is redrawn on a transparent square.
    if (source.width() <= kSmallIconSize && source.height() <= kSmallIconSize)
        return source;
    QPixmap icon(kSmallIconSize, kSmallIconSize);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(icon.rect(), source, source.rect());
    return icon;
}

QString ComOrvanelKV2R4_PluginVKTLUI::getUIFilePath() const
{
    return m_bundle ? controlDescriptionPathForPane(m_bundle->bundlePath()) : QString();
}

QString ComOrvanelKV2R4_PluginVKTLUI::minValue() const
{
    return m_desc.text(QStringLiteral("min"));
}

QString ComOrvanelKV2R4_PluginVKTLUI::maxValue() const
{
    return m_desc.text(QStringLiteral("max"));
}

// After the build this is the measured extent. Before it, the height is estimated from the
// description alone, so it can be asked for while no widget exists yet.
int ComOrvanelKV2R4_PluginVKTLUI::getControlHeight() const
{
    if (m_built)
        return m_extent;
    // Before the build: the nominal rows of the description.
    const bool hasTitle = m_desc.hasText(QStringLiteral("text"));
    // True only when "isGroupMain" is present and false and a "groupTitle" exists; a missing
    // "isGroupMain" does not count as false. Such a control needs one more row: a titled text
    // field takes 2 + 1 = 3 rows instead of 2.
    const bool groupRow = m_desc.has(QStringLiteral("isGroupMain")) && !m_desc.flag(QStringLiteral("isGroupMain"))
                          && m_desc.has(QStringLiteral("groupTitle"));
    const int row = int(kRow);
    int height = 0;
    if (m_desc.isTextType())
        height = (groupRow ? 2 * row : row) + (hasTitle ? row : 0);
    else {
        switch (m_desc.kind()) {
        case ControlKind::CheckBox:
            height = row * getLineCount(m_desc.text(QStringLiteral("text"))) + (groupRow ? row : 0);
            break;
        case ControlKind::PopupButton:
        case ControlKind::Slider: height = hasTitle ? 2 * row : row; break;
        case ControlKind::RadioButton: {
            const int n = m_desc.choiceCount();
            height = 20 * (n > 0 ? n : -1) + (hasTitle ? row : 0);
            break;
        }
        case ControlKind::DatePicker:
            height = m_desc.text(QStringLiteral("text")) == QLatin1String("") ? 179 : 203;
            break;
        default: break;
        }
    }
    // Blank lines are added only to a control that has a height of its own; a kind without a
    // nominal height stays at 0.
    if (height != 0)
        height += row * m_desc.blankLineCount();
    return height;
}

QSize ComOrvanelKV2R4_PluginVKTLUI::sizeHint() const
{
    return {width(), m_built ? height() : getControlHeight()};
}

QList<VKTLControl *> ComOrvanelKV2R4_PluginVKTLUI::childControls() const
{
    QList<VKTLControl *> result;
    for (ComOrvanelKV2R4_PluginVKTLUI *child : m_children)
        result << child;
    return result;
}

// Searches the direct children only, not their children. The first match wins, and nullptr means
// there is none, so callers must check.
ComOrvanelKV2R4_PluginVKTLUI *ComOrvanelKV2R4_PluginVKTLUI::getChildVKTLUI(const QString &keyword) const
{
    for (ComOrvanelKV2R4_PluginVKTLUI *child : m_children) {
        if (child->mainKeyword() == keyword)
            return child;
    }
    return nullptr;
}

// ---- Values ------------------------------------------------------------------

QString ComOrvanelKV2R4_PluginVKTLUI::fieldText() const
{
    return m_text ? m_text->text() : QString();
}

void ComOrvanelKV2R4_PluginVKTLUI::setFieldText(const QString &text)
{
    if (!m_text)
        return;
    if (m_desc.kind() != ControlKind::SecureTextFieldText) {
        m_text->setText(text);
        return;
    }
    // A secure value travels scrambled; only the field ever holds the clear text.
    auto *secure = qobject_cast<VKTLSecureTextField *>(m_text);
    // A rejected value is logged only when it is not empty, since clearing the field is a normal
    // request. The log line names the keyword and leaves the value out.
    if (secure && !secure->setScrambledValue(text) && !text.isEmpty())
        platform::log::write(QStringLiteral("### ## %1: the secure value does not unscramble").arg(m_keyword));
    // Remembers what the field shows right after the set. getStringValue compares against it to
    // tell a user's edit from an untouched field.
    m_secureShown = m_text->text();
}

void ComOrvanelKV2R4_PluginVKTLUI::syncStepperFromField()
{
    if (m_stepper && m_text)
        m_stepper->setValue(m_text->doubleValue());
}

// Reads the widgets and stores the result in m_value before returning it. Text, stepper, slider
// and date actions post their change without storing a value, so this call is what brings m_value
// up to date; value() returns only what was stored last.
QString ComOrvanelKV2R4_PluginVKTLUI::getStringValue() const
{
    // m_value and m_secureShown are refreshed from a const method, which is valid only as long as
    // the control object itself is not declared const.
    auto *self = const_cast<ComOrvanelKV2R4_PluginVKTLUI *>(this);
    if (m_desc.isTextType()) {
        if (!m_text)
            return m_value;
        if (auto *secure = qobject_cast<VKTLSecureTextField *>(m_text)) {
            // Unchanged since the value was set: the value stays as it came.
            if (secure->text() == m_secureShown && !m_value.isNull())
                return m_value;
            // Value and shown text are stored as a pair. The next call then finds the field
            // unchanged and returns this same scrambled text instead of producing another one.
            self->m_value = secure->scrambledValue();
            self->m_secureShown = secure->text();
            return m_value;
        }
        self->m_value = m_text->text();
        return m_value;
    }
    switch (m_desc.kind()) {
    case ControlKind::CheckBox:
        if (m_checkbox && m_checkbox->checkState() != Qt::PartiallyChecked) {
            // A value neither choice stands for stays until the user clicks.
            const QString shown = m_desc.choiceValue(checkBoxState() == 0 ? 1 : 0);
            // A null value is not foreign, so a control without a value takes the choice its box
            // shows.
            const bool foreign = !m_value.isNull() && m_desc.indexOfChoice(m_value) < 0;
            if (!foreign)
                self->m_value = shown;
        }
        break;
    case ControlKind::PopupButton:
        // An editable popup's value is the text it shows, as a text field's is.
        if (isEditablePopup())
            self->m_value = editablePopupValue();
        else if (m_popup && m_popup->currentIndex() >= 0)
            self->m_value = popupValueAt(m_popup->currentIndex());
        break;
    case ControlKind::RadioButton:
    case ControlKind::HRadioButton:
        // The button id is the choice index. With nothing checked the id is -1 and the stored
        // value stays.
        if (m_matrix && m_matrix->checkedId() >= 0)
            self->m_value = m_desc.choiceValue(m_matrix->checkedId());
        break;
    case ControlKind::Slider:
        if (m_slider) {
            // With option keys the position is an index into them: for keys A, B, C position 2
            // gives "C". Without keys the position itself is the value, so 2 gives "2".
            if (!m_optionsKey.isEmpty())
                self->m_value = m_optionsKey.value(m_slider->value());
            else
                self->m_value = QString::number(m_slider->value());
        }
        break;
    case ControlKind::DatePicker:
        if (!m_datePickers.isEmpty()) {
            // The first picker holds the complete date and time, so it alone is read;
            // datePickerAction keeps it in step with the others.
            if (auto *edit = qobject_cast<QDateTimeEdit *>(m_datePickers.first()))
                self->m_value = descriptionDateText(edit->dateTime());
        }
        break;
    default: break;
    }
    return m_value;
}

// Stores the value and makes the widgets show it. A null argument keeps the stored value: check
// box, slider and date picker are then left alone, while the other kinds show the stored value
// again.
void ComOrvanelKV2R4_PluginVKTLUI::setStringValue(const QString &v)
{
    if (!v.isNull())
        m_value = v;
    const QString enableChoice = m_desc.text(QStringLiteral("other_controls_enable_choice"));
    // The children are enabled for exactly one value of this control. If the description names
    // "On", setting "On" enables them and any other non-null value disables them.
    if (!enableChoice.isNull() && !v.isNull())
        setEnabledChildControl(v == enableChoice);

    const ControlKind kind = m_desc.kind();
    if (kind == ControlKind::TextFieldNumber && m_text) {
        const QString shown = m_text->text();
        if (!shown.isEmpty() && !m_value.isNull()) {
            // The value goes in as written when neither text has a decimal point or both have
            // equally many fraction digits. Otherwise it is reformatted by the field: with "1.50"
            // shown, "2.25" is copied, but "2.5" goes through formattedValue.
            const bool plain = !shown.contains(QLatin1Char('.')) && !m_value.contains(QLatin1Char('.'));
            if (plain || fractionDigits(shown) == fractionDigits(m_value))
                m_text->setText(m_value);
            else
                m_text->setText(m_text->formattedValue(decimaltext::toDouble(m_value)));
        } else {
            m_text->setText(m_value);
        }
        // Must follow setText, because the stepper takes its number from the field.
        syncStepperFromField();
        return;
    }
    if (m_desc.isTextType()) {
        setFieldText(m_value);
        return;
    }
    switch (kind) {
    case ControlKind::CheckBox:
        if (v.isNull())
            break;
        // Choice 0 stands for on and choice 1 for off. setCheckBoxState applies "isInvert", so the
        // comparison here needs no regard for it.
        if (v == m_desc.choiceValue(0))
            setCheckBoxState(true);
        else if (v == m_desc.choiceValue(1))
            setCheckBoxState(false);
        else if (m_checkbox)
            // Kept as the value (a favorite or the server may send it); shown unchecked.
            m_checkbox->setChecked(false);
        break;
    case ControlKind::PopupButton: {
        if (isEditablePopup()) {
            // A name no item holds is still this popup's value, shown as typed.
            showPopupValue(m_value);
            m_unsportValue.clear();
            break;
        }
        const int index = popupIndexOfValue(m_value);
        // A value without an item leaves the selection as it is and is kept in m_unsportValue,
        // until a value that has an item is set or the user picks one.
        if (index < 0) {
            m_unsportValue = m_value;
        } else {
            setPopupSelection(index);
            m_unsportValue.clear();
        }
        break;
    }
    case ControlKind::RadioButton:
    case ControlKind::HRadioButton: {
        const int index = m_desc.indexOfChoice(m_value);
        if (index < 0) {
            m_unsportValue = m_value;
        } else {
            selectMatrix();
            m_unsportValue.clear();
            // Selects once more when control returns to the event loop. Passing this as the
            // context object cancels the call if the control is destroyed first.
            QTimer::singleShot(0, this, [this] { selectMatrix(); });
        }
        break;
    }
    case ControlKind::Slider:
        if (v.isNull() || !m_slider)
            break;
        // Without the blocker, setValue would emit valueChanged and a value set by the program
        // would look like a move by the user. Declared in the if statement, it covers the else
        // branch as well.
        if (const QSignalBlocker quiet(m_slider); m_optionsKey.isEmpty()) {
            if (const std::optional<int> position = sliderValueOf(v))
                m_slider->setValue(*position);
        } else {
            // An unknown key leaves the slider where it is.
            const qsizetype index = m_optionsKey.indexOf(v);
            if (index >= 0)
                m_slider->setValue(int(index));
        }
        break;
    case ControlKind::DatePicker:
        if (v.isNull())
            break;
        // The text counts seconds since 1970 in UTC, so "86400" is midnight UTC on the second of
        // January. as_const keeps the loop from detaching the shared list.
        for (QWidget *picker : std::as_const(m_datePickers))
            showDateInPicker(picker, QDateTime::fromSecsSinceEpoch(decimaltext::toInteger(v), Qt::UTC));
        break;
    default: break;
    }
}

// A value equal to the stored one ends here, so a repeated call does not touch the widgets or the
// children.
void ComOrvanelKV2R4_PluginVKTLUI::updateValue(const QString &v)
{
    if (m_value.isNull())
        m_value = v;
    if (m_value != v)
        setStringValue(v);
}

void ComOrvanelKV2R4_PluginVKTLUI::updateOldValue()
{
    // Goes through getStringValue so that an edit still sitting in a widget is included. A null
    // value stays null and is not turned into an empty text.
    const QString current = getStringValue();
    m_oldValue = current.isNull() ? QString() : QString(current.data(), current.size());
}

QString ComOrvanelKV2R4_PluginVKTLUI::getDefault() const
{
    // A date default is converted to the same text form getStringValue produces for a date picker,
    // so the two can be compared as strings.
    if (m_desc.kind() == ControlKind::DatePicker && m_desc.has(QStringLiteral("default"))
        && m_desc.hasText(QStringLiteral("default")))
        return descriptionDateText(descriptionDate(m_desc.dictionary().value(QStringLiteral("default"))));
    return m_desc.defaultValue();
}

void ComOrvanelKV2R4_PluginVKTLUI::setDefault()
{
    const QString value = getDefault();
    if (!value.isNull())
        setStringValue(value);
    // Posted even when the description has no default and the value stayed as it was.
    center().post(m_keyword);
}

// Only stores the options. Each control picks up its own entry when its updateWithPrintOption is
// called, so this has to come first.
void ComOrvanelKV2R4_PluginVKTLUI::setUpdateWithPrintOption(const std::optional<QVariantMap> &options)
{
    printOptionToRestore() = options;
}

bool ComOrvanelKV2R4_PluginVKTLUI::updateWithPrintOption()
{
    // False tells the caller that nothing was restored and the control is untouched, either
    // because no options are set or because they lack this keyword.
    const auto &options = printOptionToRestore();
    if (!options || !options->contains(m_keyword))
        return false;
    setStringValue(options->value(m_keyword).toString());
    // The restored value also becomes the old value, so the restore itself does not count as a
    // change from it.
    updateOldValue();
    return true;
}

QString ComOrvanelKV2R4_PluginVKTLUI::getSelectedOptionText() const
{
    // The type text must begin with this word; a type that merely contains it goes on to the
    // switch below.
    if (m_desc.controlType().startsWith(QLatin1String("TextField")))
        return fieldText();
    switch (m_desc.kind()) {
    case ControlKind::CheckBox:
        if (!m_checkbox || m_checkbox->checkState() == Qt::PartiallyChecked)
            return QString();
        return m_desc.choiceText(checkBoxState() == 1 ? 0 : 1);
    case ControlKind::PopupButton:
        if (isEditablePopup()) {
            // An empty field stands for its item's choice, whose text is its hint.
            const QString text = m_popup->currentText();
            return text.isEmpty() && m_popup->currentIndex() >= 0 ? m_popup->itemText(m_popup->currentIndex()) : text;
        }
        return m_popup && m_popup->currentIndex() >= 0 ? m_popup->currentText() : QString();
    case ControlKind::RadioButton:
        return m_matrix && m_matrix->checkedId() >= 0 ? m_desc.choiceText(m_matrix->checkedId()) : QString();
    default: return QString();
    }
}

QString ComOrvanelKV2R4_PluginVKTLUI::getOptionText(const QString &v) const
{
    switch (m_desc.kind()) {
    // Decided by the literal "True" and not by the choice values: every other text, null included,
    // gives the text of choice 1.
    case ControlKind::CheckBox: return m_desc.choiceText(v == kTrue ? 0 : 1);
    case ControlKind::PopupButton:
    case ControlKind::RadioButton: return m_desc.choiceText(m_desc.indexOfChoice(v));
    default: return QString();
    }
}

int ComOrvanelKV2R4_PluginVKTLUI::getChoicesCount() const
{
    // -1 means the description has no "choices" entry at all, which differs from a list with 0
    // choices.
    return m_desc.has(QStringLiteral("choices")) ? m_desc.choiceCount() : -1;
}

// Returns 1 when choice 0 applies and 0 when choice 1 does, which is not the same as the tick:
// with "isInvert" a ticked box gives 1 - 1 = 0. Without a description or a box it logs and returns
// 1.
int ComOrvanelKV2R4_PluginVKTLUI::checkBoxState() const
{
    if (m_desc.isEmpty() || !m_checkbox) {
        platform::log::write(QStringLiteral("### checkbox object is invalid"));
        return 1;
    }
    const int state = m_checkbox->isChecked() ? 1 : 0;
    return m_desc.flag(QStringLiteral("isInvert")) ? 1 - state : state;
}

void ComOrvanelKV2R4_PluginVKTLUI::setCheckBoxState(bool checked)
{
    if (m_desc.isEmpty() || !m_checkbox) {
        platform::log::write(QStringLiteral("### checkbox object is invalid"));
        return;
    }
    // The inverse of checkBoxState: after setting true, that method returns 1 whether or not
    // "isInvert" is set.
    m_checkbox->setChecked(m_desc.flag(QStringLiteral("isInvert")) ? !checked : checked);
}

// True means there is nothing to complain about. The result is false only for a field that exists,
// is enabled and is empty.
bool ComOrvanelKV2R4_PluginVKTLUI::isEmptycheck() const
{
    return !m_text || !m_text->isEnabled() || !m_text->text().isEmpty();
}

void ComOrvanelKV2R4_PluginVKTLUI::updateMin(double min, double max)
{
    if (m_desc.kind() != ControlKind::TextFieldNumber || !m_text)
        return;
    const QString minText = m_text->formattedValue(min);
    const QString maxText = m_text->formattedValue(max);
    m_text->setMin(min);
    m_text->setMax(max);
    // Field and stepper get the same range, so the arrows cannot step to a number outside the
    // field's limits.
    if (m_stepper)
        m_stepper->setRange(min, max);
    const QString desc = m_desc.text(QStringLiteral("desc_text"));
    // Only a description with "%@" placeholders shows the range; a fixed text is left alone.
    if (m_descText && desc.contains(QLatin1String("%@")))
        m_descText->setText(fillRange(desc, minText, maxText));
}

void ComOrvanelKV2R4_PluginVKTLUI::setDoubleValue(double v)
{
    // Formatted by the field first, then set like any other text, so that stored value, field and
    // stepper agree.
    if (m_text)
        setStringValue(m_text->formattedValue(v));
}

QDateTime ComOrvanelKV2R4_PluginVKTLUI::datePickerDictionaryValueToDate(const QVariant &v)
{
    return descriptionDate(v);
}

QString ComOrvanelKV2R4_PluginVKTLUI::datePickerDictionaryValueToStringValue(const QVariant &v)
{
    return descriptionDateText(descriptionDate(v));
}

// ---- Actions -----------------------------------------------------------------

void ComOrvanelKV2R4_PluginVKTLUI::postChange(bool withValue)
{
    // The long form carries the control and its value. The short form carries the keyword only,
    // and is also used when the value is null.
    if (withValue && !m_value.isNull())
        center().post(m_keyword, this, {{kParamater, m_value}});
    else
        center().post(m_keyword);
}

void ComOrvanelKV2R4_PluginVKTLUI::checkboxAction()
{
    const bool checked = checkBoxState() == 1;
    const QString chosen = m_desc.choiceValue(checked ? 0 : 1);
    // A click replaces a value neither choice stood for.
    if (!m_value.isNull() && m_desc.indexOfChoice(m_value) < 0)
        m_value = chosen;
    updateValue(chosen);
    // Icon and children are updated before the notification goes out, so observers find them in
    // their new state.
    if (m_isEnableIcon) {
        setIconImage(checked);
        setEnabledChildControl(checked);
    }
    postChange(true);
}

void ComOrvanelKV2R4_PluginVKTLUI::popupButtonAction()
{
    if (m_popup && m_popup->currentIndex() >= 0) {
        // Cleared here because updateValue returns early for an equal value and would then never
        // reach the clearing in setStringValue.
        m_unsportValue.clear();
        updateValue(popupValueAt(m_popup->currentIndex()));
        // The list put the item's text in an editable popup's field; shown as its
        // value is, "none" becomes the hint again.
        if (isEditablePopup())
            showPopupValue(m_value);
    }
    postChange(true);
}

void ComOrvanelKV2R4_PluginVKTLUI::radioButtonAction()
{
    const int row = m_matrix ? m_matrix->checkedId() : -1;
    if (row >= 0 && row < m_desc.choiceCount()) {
        m_unsportValue.clear();
        const QString chosen = m_desc.choiceValue(row);
        updateValue(chosen);
        if (m_isEnableIcon && m_groupIcon) {
            // The picture is named after keyword and value: keyword "Duplex" with choice "None"
            // looks for "Duplex_None". If it does not load, the previous icon stays.
            const QPixmap image(iconPath(m_keyword + QLatin1Char('_') + chosen));
            if (!image.isNull())
                m_groupIcon->setPixmap(
                    image.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
    }
    postChange(false);
}

void ComOrvanelKV2R4_PluginVKTLUI::radioAction()
{
    postChange(false);
}

void ComOrvanelKV2R4_PluginVKTLUI::textAction()
{
    // The stepper follows the typed number before anyone is told, so the next step starts from it.
    syncStepperFromField();
    postChange(false);
}

void ComOrvanelKV2R4_PluginVKTLUI::stepperAction()
{
    // The opposite direction to textAction: the stepper's number is written into the field, from
    // which getStringValue later reads it.
    if (m_text && m_stepper)
        m_text->setText(m_text->formattedValue(m_stepper->value()));
    postChange(false);
}

void ComOrvanelKV2R4_PluginVKTLUI::sliderAction()
{
    postChange(false);
}

void ComOrvanelKV2R4_PluginVKTLUI::datePickerAction(QWidget *sender)
{
    // value(0) gives null for an empty list and the cast passes null on, so one test covers both a
    // missing and an unsuitable picker.
    auto *dateField = qobject_cast<QDateTimeEdit *>(m_datePickers.value(0));
    if (!dateField)
        return;
    // The date field holds the whole date and time; each picker changes its part.
    QDateTime date = dateField->dateTime();
    // A sender that is neither a time field nor a calendar is the date field itself, whose value
    // is already complete. A time field set to 18:40 turns the fifth at 10:15 into the fifth at
    // 18:40.
    if (auto *time = qobject_cast<QTimeEdit *>(sender))
        date.setTime(time->time());
    else if (auto *calendar = qobject_cast<QCalendarWidget *>(sender))
        date.setDate(calendar->selectedDate());
    for (QWidget *picker : std::as_const(m_datePickers)) {
        // The sender already shows the user's input; writing it back could disturb an edit in
        // progress.
        if (picker != sender)
            showDateInPicker(picker, date);
    }
    postChange(false);
}

void ComOrvanelKV2R4_PluginVKTLUI::buttonAction()
{
    // A separate name keeps the side button apart from value changes: keyword "Scale" posts
    // "Scale_Button".
    center().post(m_keyword + QStringLiteral("_Button"));
}

// Follows the typing without posting; the notification is left to textAction.
void ComOrvanelKV2R4_PluginVKTLUI::controlTextDidChange()
{
    syncStepperFromField();
}

// The class is known by name from the start of the program, before any pane asks for it.
static void registerOptionControlClass()
{
    qRegisterMetaType<ComOrvanelKV2R4_PluginVKTLUI *>("ComOrvanelKV2R4_PluginVKTLUI*");
}
// Runs during static initialisation, before main or when the library is loaded, so the function
// must not rely on an application object.
Q_CONSTRUCTOR_FUNCTION(registerOptionControlClass)
