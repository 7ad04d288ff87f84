#pragma once
// Shows a PopupState in a QComboBox and reads the user's choice back. The combo
// box's items follow the state's one to one (separators included), so indices are
// the same on both sides; an item's represented object is its item data
// (Qt::UserRole), as the other popup helpers expect.

#include "Common/PopupState.h"

#include <QIcon>

class QComboBox;

/// The side of the square icons popup items show.
inline constexpr int kPopupIconSide = 16;

/// Replaces the popup's items with the state's items (titles, represented objects,
/// separators, 16 by 16 icons) and selects the state's selected item (none for -1).
/// The popup's signals are held back meanwhile: this is not a choice of the user.
void showPopupState(QComboBox *popup, const PopupState &state);

/// Takes the popup's selected item as the state's selection; the items stay.
void readPopupSelection(const QComboBox *popup, PopupState &state);

/// The 16 by 16 icon of an item: the file's own icon from the desktop's icon theme
/// (FileIcon), the image file (Classic), the generic document icon
/// (GenericDocument); a null icon for None or an image that cannot be read.
QIcon iconForPopupItem(const PopupItem &item);
