/*
 * A left press is diverted from QPushButton into popUpMenu(), which holds the button down and
 * opens the menu without waiting for it to close.
 */
#include "Lobpress/window/ui/ButtonWithPopUpMenu.h"

#include <QMenu>
#include <QMouseEvent>

ButtonWithPopUpMenu::ButtonWithPopUpMenu(QWidget *parent) : QPushButton(parent) {}

ButtonWithPopUpMenu::ButtonWithPopUpMenu(const QString &text, QWidget *parent) : QPushButton(text, parent) {}

QPoint ButtonWithPopUpMenu::menuPosition() const
{
    // For a button 30 pixels high the local point is (0, 30) + (6, -3) = (6, 27), so the menu
    // overlaps the button's bottom edge by three pixels.
    return mapToGlobal(QPoint(0, height()) + kMenuOffset);
}

void ButtonWithPopUpMenu::popUpMenu()
{
    QMenu *popUp = menu();
    if (!popUp || popUp->isVisible())
        return;
    setDown(true);
    // Up again when the menu closes, whether an item was chosen or not.
    connect(
        popUp, &QMenu::aboutToHide, this, [this] { setDown(false); }, Qt::SingleShotConnection);
    popUp->popup(menuPosition());
}

void ButtonWithPopUpMenu::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !menu()) {
        QPushButton::mousePressEvent(event);
        return;
    }
    event->accept();
    popUpMenu();
}
