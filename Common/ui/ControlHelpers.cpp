/*
 * Helpers that find out a widget's concrete class at run time with qobject_cast and read or change
 * it accordingly. Enabling a group runs from the check box's state through setEnabledConrtols,
 * which sends labels and read-only line edits to the recolouring path and everything else to plain
 * setEnabled. Titles gain and lose their colon through one shared suffix, so a title built here
 * can be stripped back. A null widget is accepted and gives an invalid value, false, -1 or no
 * change.
 */
#include "Common/ui/ControlHelpers.h"
#include "Common/ui/PartialStringSelection.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QTableWidget>

namespace {

const QString kTitleSuffix = QStringLiteral(":");

bool isLabel(const QWidget *widget)
{
    if (qobject_cast<const QLabel *>(widget))
        return true;
    // Read-only is looked up on each call, so a line edit switched to editable is treated as an
    // ordinary control from the next call on.
    const auto *edit = qobject_cast<const QLineEdit *>(widget);
    return edit && edit->isReadOnly();
}

// The role that paints the widget's text.
QPalette::ColorRole textRole(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) ? QPalette::Text : QPalette::WindowText;
}

// Chosen once for the process, as every greyed label should look the same.
QColor disabledTextColor()
{
    static const QColor color = QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
    return color;
}

QColor enabledTextColor(QPalette::ColorRole role)
{
    // Read afresh on each call, unlike the disabled colour, so a changed application palette shows
    // the next time a label is enabled.
    return QApplication::palette().color(QPalette::Active, role);
}

} // namespace

QVariant representedObjectForKey(const QWidget *control, const QString &key)
{
    if (!control)
        return {};
    QVariant object;
    if (const auto *popup = qobject_cast<const QComboBox *>(control))
        object = representedObjectOfSelectedItem(popup);
    else
        object = control->property(kRepresentedObjectProperty);
    // Only a QVariantMap counts as a dictionary. A missing key also gives an invalid value, so the
    // caller cannot tell the two cases apart.
    if (object.typeId() != QMetaType::QVariantMap)
        return {};
    return object.toMap().value(key);
}

QVariant representedObjectOfSelectedItem(const QComboBox *popup)
{
    // The current index is -1 when the popup is empty or has no selection.
    if (!popup || popup->currentIndex() < 0)
        return {};
    return popup->itemData(popup->currentIndex(), Qt::UserRole);
}

bool selectWithTitle(QComboBox *popup, const QString &title, int fallbackIndex)
{
    // Tests for null, not empty: an empty title is still searched for and may match an item with
    // empty text.
    if (!popup || title.isNull())
        return false;
    // With duplicate titles the first match is selected.
    const int index = popup->findText(title, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) {
        popup->setCurrentIndex(index);
        return true;
    }
    // Passing -1 as the fallback keeps the present selection when the title is not found.
    if (fallbackIndex >= 0 && fallbackIndex < popup->count())
        popup->setCurrentIndex(fallbackIndex);
    return false;
}

bool isOnAndEnabled(const QAbstractButton *button)
{
    // isEnabled is also false when a parent widget is disabled, so controls that depend on a
    // disabled check box go off with it even while it stays checked.
    return button && button->isChecked() && button->isEnabled();
}

void setEnabledWithColor(QWidget *textField, bool enabled)
{
    if (!textField)
        return;
    textField->setEnabled(enabled);
    const QPalette::ColorRole role = textRole(textField);
    const QColor color = enabled ? enabledTextColor(role) : disabledTextColor();
    // Starts from the widget's own palette so that its other colour roles survive; only the text
    // role is replaced.
    QPalette palette = textField->palette();
    // Every group gets the colour: a disabled widget paints with the Disabled group,
    // an enabled one with Active or Inactive depending on window focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, role, color);
    textField->setPalette(palette);
}

void setEnabledConrtols(bool enabled, const QList<QWidget *> &controls)
{
    for (QWidget *control : controls) {
        if (!control)
            continue;
        if (isLabel(control))
            setEnabledWithColor(control, enabled);
        else
            control->setEnabled(enabled);
    }
}

bool setEnabledConrtolsByCheckBox(const QAbstractButton *checkBox, const QList<QWidget *> &controls)
{
    const bool on = isOnAndEnabled(checkBox);
    setEnabledConrtols(on, controls);
    return on;
}

void setTitleString(QWidget *control, const QString &title)
{
    const QString text = controlTitleString(title);
    if (auto *label = qobject_cast<QLabel *>(control))
        label->setText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(control))
        button->setText(text);
    else if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->setText(text);
    else if (auto *box = qobject_cast<QGroupBox *>(control))
        box->setTitle(text);
}

QString controlTitleString(const QString &title)
{
    // Adds the suffix unconditionally: "Name" becomes "Name:", and "Name:" becomes "Name::".
    return title + kTitleSuffix;
}

QString stringByDeletingControlTitleSuffix(const QString &text)
{
    if (text.endsWith(kTitleSuffix))
        return text.chopped(kTitleSuffix.size());
    return text;
}

int setBrowserCellToColumn(QTableWidget *table, const QString &columnIdentifier)
{
    if (!table)
        return -1;
    for (int column = 0; column < table->columnCount(); ++column) {
        const QTableWidgetItem *header = table->horizontalHeaderItem(column);
        // The identifier is the one type-ahead selection uses, the older user-role
        // identifier, or the header text.
        if (!header
            || (header->data(kColumnIdentifierRole).toString() != columnIdentifier
                && header->data(Qt::UserRole).toString() != columnIdentifier && header->text() != columnIdentifier))
            continue;
        // Wrapping applies to the whole table, so it is switched on only once the column has been
        // found.
        table->setWordWrap(true);
        for (int row = 0; row < table->rowCount(); ++row) {
            // Cells without an item are skipped, and items added later keep their own flags, so
            // call this after the table is filled.
            if (QTableWidgetItem *item = table->item(row, column))
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        }
        // Must follow the word wrap setting, since the row heights depend on it.
        table->resizeRowsToContents();
        return column;
    }
    return -1;
}
