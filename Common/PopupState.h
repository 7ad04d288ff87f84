#pragma once
// A popup's content as plain data: its items (title, represented object, icon,
// separators) and the selected index. The configuration service fills it and the
// option window's controller keeps it without any widget; a view shows it in a
// QComboBox and reads the user's choice back (Common/ui/PopupStateView.h).
//
// The answers of selectWithTitle and representedObjectOfSelectedItem are those of
// the QComboBox helpers in Common/ui/ControlHelpers.h, so a controller that holds a
// PopupState decides exactly as one that holds the widget.

#include <QList>
#include <QString>
#include <QVariant>

/// Where an item's 16 by 16 icon comes from.
enum class PopupIcon {
    None,            ///< no icon
    FileIcon,        ///< the icon of the file at PopupItem::iconPath
    Classic,         ///< the bundle image "Classic" (its file at PopupItem::iconPath)
    GenericDocument, ///< the desktop's generic document icon
};

struct PopupItem
{
    QString title;
    QVariant representedObject;
    PopupIcon icon = PopupIcon::None;
    /// The file whose icon is shown (FileIcon) or the image file (Classic).
    QString iconPath;
    bool isSeparator = false;

    static PopupItem separator()
    {
        PopupItem item;
        item.isSeparator = true;
        return item;
    }

    friend bool operator==(const PopupItem &, const PopupItem &) = default;
};

struct PopupState
{
    QList<PopupItem> items;
    /// -1 when no item is selected.
    int selectedIndex = -1;

    /// Removes every item; nothing stays selected.
    void removeAllItems()
    {
        items.clear();
        selectedIndex = -1;
    }

    int count() const { return int(items.size()); }

    void addItem(const PopupItem &item) { items.append(item); }
    void addSeparator() { items.append(PopupItem::separator()); }

    /// The index of the first item with exactly this title (case-sensitive), or -1.
    /// Separators have no title: an empty title never selects one.
    int indexOfItemWithTitle(const QString &title) const
    {
        for (int i = 0; i < count(); ++i) {
            if (!items.at(i).isSeparator && items.at(i).title == title)
                return i;
        }
        return -1;
    }

    /// Selects the item with the title and answers true. Otherwise selects the item
    /// at `fallbackIndex` when there is one and answers false. A null title: false,
    /// no change.
    bool selectWithTitle(const QString &title, int fallbackIndex)
    {
        if (title.isNull())
            return false;
        const int index = indexOfItemWithTitle(title);
        if (index >= 0) {
            selectedIndex = index;
            return true;
        }
        if (fallbackIndex >= 0 && fallbackIndex < count())
            selectedIndex = fallbackIndex;
        return false;
    }

    bool hasSelection() const { return selectedIndex >= 0 && selectedIndex < count(); }

    /// The represented object of the selected item, invalid when nothing is selected.
    QVariant representedObjectOfSelectedItem() const
    {
        return hasSelection() ? items.at(selectedIndex).representedObject : QVariant();
    }

    /// The title of the selected item, null when nothing is selected.
    QString selectedTitle() const { return hasSelection() ? items.at(selectedIndex).title : QString(); }

    friend bool operator==(const PopupState &, const PopupState &) = default;
};
