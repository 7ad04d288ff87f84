#pragma once
// Helpers for groups of controls, popups and labels.
//
// Conventions of the widget layer:
//   - A popup is a QComboBox. An item's "represented object" is its item data
//     (Qt::UserRole); a control's own represented object is its dynamic property
//     "representedObject".
//   - A "label" is a QLabel, or a QLineEdit that is read-only; labels are greyed
//     rather than disabled-looking when their group is switched off.
//   - A check box / button is "on" when it is checkable and checked.

#include <QList>
#include <QString>
#include <QVariant>

class QAbstractButton;
class QComboBox;
class QTableWidget;
class QWidget;

/// The name of the dynamic property that holds a control's represented object.
inline constexpr const char *kRepresentedObjectProperty = "representedObject";

/// The value for the key in the control's represented object when that is a
/// dictionary; for a popup, the selected item's represented object. Else invalid.
QVariant representedObjectForKey(const QWidget *control, const QString &key);
/// The represented object of the selected item, invalid when nothing is selected.
QVariant representedObjectOfSelectedItem(const QComboBox *popup);

/// Selects the item with the title and answers true. Otherwise selects the item at
/// `fallbackIndex` when there is one and answers false. A null title: false, no change.
bool selectWithTitle(QComboBox *popup, const QString &title, int fallbackIndex);

/// Whether the button is on (checked) and enabled.
bool isOnAndEnabled(const QAbstractButton *button);

/// Enables or disables a label-like widget and sets its text colour: the palette's
/// normal text colour when enabled, the disabled text colour when not.
void setEnabledWithColor(QWidget *textField, bool enabled);
/// Labels go through setEnabledWithColor; every other control is enabled/disabled.
void setEnabledConrtols(bool enabled, const QList<QWidget *> &controls);
/// setEnabledConrtols with isOnAndEnabled(checkBox); answers that value.
bool setEnabledConrtolsByCheckBox(const QAbstractButton *checkBox, const QList<QWidget *> &controls);

/// Sets the control's text (label, button, line edit) to the title followed by ":".
void setTitleString(QWidget *control, const QString &title);
/// The title followed by ":".
QString controlTitleString(const QString &title);
/// The text without one trailing ":".
QString stringByDeletingControlTitleSuffix(const QString &text);

/// Makes the column of the table show wrapping, read-only text (the browser-cell look)
/// and answers the column's index; -1 when the table or the column is missing. The
/// column is found by its header item's identifier (kColumnIdentifierRole, as for
/// type-ahead selection, or Qt::UserRole) or its header text.
int setBrowserCellToColumn(QTableWidget *table, const QString &columnIdentifier);
