#include "Common/ui/PopupStateView.h"

#include "Common/ui/SharedFileIcons.h"

#include <QApplication>
#include <QComboBox>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QPixmap>
#include <QPointer>
#include <QSignalBlocker>
#include <QStyle>
#include <QThread>

namespace {

/// The desktop icon theme's name for a document of no particular kind.
const QString kGenericDocumentIconName = QStringLiteral("text-x-generic");

// Icons are drawn once at the popup's size, so every item lines up whatever the
// size of the source image.
QIcon atPopupSize(const QIcon &icon)
{
    if (icon.isNull())
        return icon;
    const QPixmap pixmap = icon.pixmap(QSize(kPopupIconSide, kPopupIconSide));
    if (pixmap.isNull())
        return QIcon();
    return QIcon(pixmap.size() == QSize(kPopupIconSide, kPopupIconSide)
                     ? pixmap
                     : pixmap.scaled(kPopupIconSide, kPopupIconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QIcon standardFileIcon()
{
    return QApplication::style()->standardIcon(QStyle::SP_FileIcon);
}

/// The generic document icon at the popup's size. Making it costs the style's file
/// icon made afresh (its images read and scaled: about 7 M instructions), and every
/// refresh of the option window shows it in the favorite popup, so it is kept while
/// the style and the icon theme it was made with stay.
QIcon genericDocumentIcon()
{
    // Widgets live on the main thread, and so does this copy.
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    struct Made
    {
        QPointer<QStyle> style; ///< null once that style is gone, so a new one never matches
        QString themeName;
        QIcon icon;
    };
    static Made made;
    QStyle *style = QApplication::style();
    const QString themeName = QIcon::themeName();
    if (made.icon.isNull() || made.style != style || made.themeName != themeName)
        made = {style, themeName, atPopupSize(QIcon::fromTheme(kGenericDocumentIconName, standardFileIcon()))};
    return made.icon;
}

} // namespace

QIcon iconForPopupItem(const PopupItem &item)
{
    switch (item.icon) {
    case PopupIcon::None: return QIcon();
    case PopupIcon::FileIcon: {
        QIcon icon = sharedFileIconProvider().icon(QFileInfo(item.iconPath));
        return atPopupSize(icon.isNull() ? standardFileIcon() : icon);
    }
    case PopupIcon::Classic: return item.iconPath.isEmpty() ? QIcon() : atPopupSize(QIcon(item.iconPath));
    case PopupIcon::GenericDocument: return genericDocumentIcon();
    }
    return QIcon();
}

void showPopupState(QComboBox *popup, const PopupState &state)
{
    if (!popup)
        return;
    const QSignalBlocker blocker(popup);
    popup->clear();
    popup->setIconSize(QSize(kPopupIconSide, kPopupIconSide));
    for (const PopupItem &item : state.items) {
        if (item.isSeparator)
            popup->insertSeparator(popup->count());
        else
            popup->addItem(iconForPopupItem(item), item.title, item.representedObject);
    }
    popup->setCurrentIndex(state.hasSelection() ? state.selectedIndex : -1);
}

void readPopupSelection(const QComboBox *popup, PopupState &state)
{
    if (!popup)
        return;
    const int index = popup->currentIndex();
    state.selectedIndex = index >= 0 && index < state.count() ? index : -1;
}
