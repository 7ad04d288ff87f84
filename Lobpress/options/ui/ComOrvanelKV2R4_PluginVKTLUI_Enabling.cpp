// The option control view: counted enabling, hiding, popup items from outside
// and folding.

#include "Lobpress/options/ui/ComOrvanelKV2R4_PluginVKTLUI.h"
#include "Lobpress/options/ui/ComOrvanelKV2R4_PluginVKTLUI_p.h"

#include "Common/ui/ControlHelpers.h"
#include "Common/ui/LengthFormatters.h"
#include "Lobpress/options/ui/OptionStepper.h"
#include "Lobpress/options/ui/VKTLTextField.h"
#include "platform/SystemLog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStandardItemModel>

using namespace vktlui;

namespace {
const QString kLogicalSumSource = QStringLiteral("logical_sum_condition");
}

QList<QWidget *> ComOrvanelKV2R4_PluginVKTLUI::entryWidgets() const
{
    QList<QWidget *> widgets;
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_checkbox, m_popup, m_matrixView, m_text, m_stepper, m_slider, m_button}) {
        if (w)
            widgets << w;
    }
    // Date pickers count like every other entry widget.
    widgets << m_datePickers;
    return widgets;
}

QList<QLabel *> ComOrvanelKV2R4_PluginVKTLUI::labels() const
{
    QList<QLabel *> result;
    for (QLabel *l :
         {m_titleText, m_descText, m_headText, m_headTitleText, m_groupTitleText, m_sliderStartText, m_sliderEndText}) {
        if (l)
            result << l;
    }
    result << m_sliderStopTexts;
    return result;
}

void ComOrvanelKV2R4_PluginVKTLUI::setEnabled(bool enabled)
{
    for (QWidget *w : entryWidgets())
        w->setEnabled(enabled);
    for (QLabel *label : labels())
        setEnabledWithColor(label, enabled);
}

void ComOrvanelKV2R4_PluginVKTLUI::setEnabled(bool enabled, const QString &from)
{
    if (enabled) {
        m_disabledBy.removeOne(from);
        if (m_disabledBy.isEmpty())
            setEnabled(true);
        return;
    }
    if (!m_disabledBy.contains(from))
        m_disabledBy.append(from);
    setEnabled(false);
}

void ComOrvanelKV2R4_PluginVKTLUI::setEnabledPositively(bool enabled, const QString &from)
{
    if (enabled) {
        if (!m_enabledBy.contains(from))
            m_enabledBy.append(from);
        setEnabled(true, kLogicalSumSource);
        return;
    }
    m_enabledBy.removeOne(from);
    if (m_enabledBy.isEmpty())
        setEnabled(false, kLogicalSumSource);
}

void ComOrvanelKV2R4_PluginVKTLUI::setEnabledChildControl(bool enabled)
{
    for (ComOrvanelKV2R4_PluginVKTLUI *child : std::as_const(m_children))
        child->setEnabled(enabled);
}

void ComOrvanelKV2R4_PluginVKTLUI::setEnabledByDictionary(const QVariantMap &choices)
{
    if (!m_popup)
        return;
    auto *model = qobject_cast<QStandardItemModel *>(m_popup->model());
    if (!model)
        return;
    for (int i = 0; i < m_popup->count(); ++i) {
        QStandardItem *item = model->item(i);
        if (!item)
            continue;
        const bool on = choices.value(popupValueAt(i)).toBool();
        item->setEnabled(on);
    }
    const int current = m_popup->currentIndex();
    const QStandardItem *selected = current >= 0 ? model->item(current) : nullptr;
    if (selected && !selected->isEnabled()) {
        for (int i = 0; i < m_popup->count(); ++i) {
            const QStandardItem *item = model->item(i);
            const bool separator = m_popup->itemData(i, Qt::AccessibleDescriptionRole).toString()
                                   == QLatin1String("separator");
            if (item && item->isEnabled() && !separator) {
                m_popup->setCurrentIndex(i);
                popupButtonAction();
                break;
            }
        }
    }
}

bool ComOrvanelKV2R4_PluginVKTLUI::isEnabled() const
{
    const QList<QWidget *> widgets = entryWidgets();
    return widgets.isEmpty() || widgets.first()->isEnabled();
}

bool ComOrvanelKV2R4_PluginVKTLUI::isHidden() const
{
    const QList<QWidget *> widgets = entryWidgets();
    return widgets.isEmpty() || widgets.first()->isHidden();
}

void ComOrvanelKV2R4_PluginVKTLUI::setHidden(bool hidden)
{
    QList<QWidget *> widgets = entryWidgets();
    for (QWidget *w :
         {static_cast<QWidget *>(m_groupIcon), static_cast<QWidget *>(m_iconTrue), static_cast<QWidget *>(m_iconFalse),
          static_cast<QWidget *>(m_iconSliderMin), static_cast<QWidget *>(m_iconSliderMax)}) {
        if (w)
            widgets << w;
    }
    for (QLabel *label : labels())
        widgets << label;
    for (QWidget *w : std::as_const(widgets))
        w->setHidden(hidden);
}

void ComOrvanelKV2R4_PluginVKTLUI::setIconImage(bool checked)
{
    if (m_iconTrue)
        m_iconTrue->setHidden(!checked);
    if (m_iconFalse)
        m_iconFalse->setHidden(checked);
}

void ComOrvanelKV2R4_PluginVKTLUI::disableForPDE()
{
    if (!m_matrix)
        return;
    const QStringList values = m_desc.textList(QStringLiteral("disableForPDE"));
    if (values.isEmpty())
        return;
    for (QAbstractButton *cell : m_matrix->buttons()) {
        if (values.contains(m_desc.choiceValue(m_matrix->id(cell))))
            cell->setEnabled(false);
    }
}

void ComOrvanelKV2R4_PluginVKTLUI::selectMatrix()
{
    if (!m_matrix)
        return;
    const int index = m_desc.indexOfChoice(m_value);
    if (index < 0)
        return;
    if (QAbstractButton *cell = m_matrix->button(index))
        cell->setChecked(true);
}

// ---- Popup items ---------------------------------------------------------------

QString ComOrvanelKV2R4_PluginVKTLUI::popupValueAt(int index) const
{
    QString v;
    if (m_popupArray) {
        const PopupPair pair = m_popupArray->value(index);
        if (pair.size() < 2)
            return QString();
        v = pair.at(1);
    } else {
        if (index < 0 || index >= m_desc.choiceCount())
            return QString();
        v = m_desc.choiceValue(index);
    }
    // An item whose value is empty (a "none" choice) has that value: a null text
    // would mean no value at all, and the popup would keep the one it had.
    return v.isNull() ? QString(QLatin1String("")) : v;
}

int ComOrvanelKV2R4_PluginVKTLUI::popupIndexOfValue(const QString &v) const
{
    if (v.isNull())
        return -1;
    if (m_popupArray) {
        for (qsizetype i = 0; i < m_popupArray->size(); ++i) {
            if (m_popupArray->at(i).value(1) == v)
                return int(i);
        }
        return -1;
    }
    return m_desc.indexOfChoice(v);
}

void ComOrvanelKV2R4_PluginVKTLUI::setPopupSelection(int index)
{
    if (m_popup && index >= 0 && index < m_popup->count())
        m_popup->setCurrentIndex(index);
}

void ComOrvanelKV2R4_PluginVKTLUI::rebuildPopupItems(bool withIcons)
{
    if (!m_popup)
        return;
    const QSignalBlocker block(m_popup);
    // A popup being built has nothing to clear; clearing still runs the model's reset.
    if (m_popup->count() > 0)
        m_popup->clear();
    const auto addIcon = [&](int item, const QString &v) {
        const QPixmap icon = getIconImage(iconPath(m_keyword + QLatin1Char('_') + v));
        if (!icon.isNull())
            m_popup->setItemIcon(item, QIcon(icon));
    };
    if (m_popupArray) {
        for (const PopupPair &pair : std::as_const(*m_popupArray)) {
            m_popup->addItem(localized(pair.value(0)));
            if (withIcons)
                addIcon(m_popup->count() - 1, pair.value(1));
        }
    } else {
        for (int i = 0; i < m_desc.choiceCount(); ++i) {
            if (m_desc.choiceIsSeparator(i)) {
                m_popup->insertSeparator(m_popup->count());
                continue;
            }
            m_popup->addItem(localized(m_desc.choiceText(i)));
            if (withIcons)
                addIcon(m_popup->count() - 1, m_desc.choiceValue(i));
        }
    }
    // New items select the first one, which puts its text in an editable field:
    // the field shows the value it holds instead (none yet: the empty value).
    if (isEditablePopup())
        showPopupValue(m_value.isNull() ? QString(QLatin1String("")) : m_value);
}

// The server's lists say which resources it holds as far as it answered: a name
// the user knows (or one saved with a favorite for another server) is as good,
// so such a popup takes typed text as well, with the text fields' byte limit.
void ComOrvanelKV2R4_PluginVKTLUI::makePopupEditable()
{
    Q_ASSERT(m_popup);
    m_popup->setEditable(true);
    // Typed names are values, not new items: the items stay what the server lists.
    m_popup->setInsertPolicy(QComboBox::NoInsert);
    // Nothing the user did not type is filled in: a new name may begin as a listed
    // one does. The listed names are a click away in the popup's list.
    m_popup->setCompleter(nullptr);
    if (const auto bytes = m_desc.maxByte())
        MaxBytesFormatter::setMaxBytesFormatter(m_popup->lineEdit(), quint32(*bytes));
    // The combo box would select the first item showing the field's text on Return,
    // switching a picked item for an earlier one of the same text; editing ends
    // through popupTextAction() alone, which keeps the picked one.
    QObject::disconnect(m_popup->lineEdit(), &QLineEdit::returnPressed, m_popup, nullptr);
    connect(m_popup->lineEdit(), &QLineEdit::editingFinished, this, [this] { popupTextAction(); });
}

bool ComOrvanelKV2R4_PluginVKTLUI::isEditablePopup() const
{
    return m_popup && m_popup->isEditable();
}

void ComOrvanelKV2R4_PluginVKTLUI::showPopupValue(const QString &value)
{
    Q_ASSERT(isEditablePopup());
    const QSignalBlocker block(m_popup);
    const int index = popupIndexOfValue(value);
    m_popup->setCurrentIndex(index);
    if (index >= 0 && value.isEmpty()) {
        // The empty value ("none") shows its text as the field's hint, so that what
        // the user types starts a name instead of running on from that text.
        m_popup->lineEdit()->setPlaceholderText(m_popup->itemText(index));
        m_popup->setEditText(QString());
    } else {
        // The index may not have changed while the text did.
        m_popup->setEditText(index < 0 ? value : m_popup->itemText(index));
    }
    m_popup->lineEdit()->setModified(false);
}

QString ComOrvanelKV2R4_PluginVKTLUI::editablePopupValue() const
{
    Q_ASSERT(isEditablePopup());
    // The item picked stands for its own value while the field shows its text,
    // even when another item shows the same text (two fonts of one display name,
    // a server's profile named as the "none" choice is). Typed text stands for the
    // first item that shows it (the font's display name for its font name); any
    // other text, an item's value typed as it stands included, is the value itself.
    const QString typed = m_popup->currentText();
    const int current = m_popup->currentIndex();
    if (current >= 0 && m_popup->itemText(current) == typed)
        return popupValueAt(current);
    const int item = m_popup->findText(typed, Qt::MatchExactly | Qt::MatchCaseSensitive);
    return item >= 0 ? popupValueAt(item) : typed;
}

void ComOrvanelKV2R4_PluginVKTLUI::popupTextAction()
{
    if (!isEditablePopup())
        return;
    // The value may have been read while the user typed; what tells a change is
    // the user's edit since the value was last shown.
    const bool edited = m_popup->lineEdit()->isModified();
    const QString chosen = editablePopupValue();
    showPopupValue(chosen);
    if (!edited && chosen == m_value)
        return;
    m_unsportValue.clear();
    updateValue(chosen);
    postChange(true);
}

PopupPairs ComOrvanelKV2R4_PluginVKTLUI::choicePairs(const QStringList &leftOut) const
{
    PopupPairs pairs;
    for (int i = 0; i < m_desc.choiceCount(); ++i) {
        const QString v = m_desc.choiceValue(i);
        if (!leftOut.contains(v))
            pairs << PopupPair{localized(m_desc.choiceText(i)), v};
    }
    return pairs;
}

void ComOrvanelKV2R4_PluginVKTLUI::setPopupButtonArray(const PopupPairs &pairs)
{
    if (pairs.isEmpty() || m_desc.kind() != ControlKind::PopupButton)
        return;
    m_popupArray = pairs;
    rebuildPopupItems(false);
}

void ComOrvanelKV2R4_PluginVKTLUI::removePopupButtonArray(const QStringList &values)
{
    if (m_desc.kind() != ControlKind::PopupButton)
        return;
    if (values.isEmpty()) {
        platform::log::write(QStringLiteral("### ## Invalid list!"));
        return;
    }
    m_popupArray = choicePairs(values);
    rebuildPopupItems(m_isEnableIcon);
}

void ComOrvanelKV2R4_PluginVKTLUI::addPopupButtonArray(const PopupPairs &pairs)
{
    if (m_desc.kind() != ControlKind::PopupButton)
        return;
    if (pairs.isEmpty()) {
        platform::log::write(QStringLiteral("### ## Invalid list!"));
        return;
    }
    m_popupArray = choicePairs({}) + pairs;
    rebuildPopupItems(false);
}

// ---- Folding ---------------------------------------------------------------------

void ComOrvanelKV2R4_PluginVKTLUI::setDisclosureButton(QAbstractButton *button)
{
    m_disclosure = button;
    if (!button)
        return;
    button->setCheckable(true);
    if (!button->isChecked())
        button->setChecked(true);
    connect(button, &QAbstractButton::toggled, this, [this] { disclosureTriangleAction(); });
}

void ComOrvanelKV2R4_PluginVKTLUI::disclosureTriangleAction()
{
    if (!m_disclosure)
        return;
    // Folded, the control keeps its first row; unfolded, what its build laid out.
    const int folded = int(kRow * rowScale(this));
    const int unfolded = m_maxHeight > 0 ? m_maxHeight : m_extent;
    resize(width(), m_disclosure->isChecked() ? std::max(unfolded, folded) : folded);
    updateGeometry();
    update();
}
