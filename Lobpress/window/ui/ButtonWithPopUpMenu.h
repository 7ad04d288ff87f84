#pragma once
// A push button that shows its menu (QPushButton::setMenu) as soon as it is
// pressed, just below its lower left corner, stays down while the menu is open and
// comes up when it closes; the chosen item's action runs as usual. Usable as a
// promoted widget in Qt Designer (class ButtonWithPopUpMenu, base QPushButton,
// header "Lobpress/window/ui/ButtonWithPopUpMenu.h"); its menu is set in code.

#include <QPoint>
#include <QPushButton>

class ButtonWithPopUpMenu : public QPushButton
{
    Q_OBJECT
public:
    /// Where the menu opens, from the button's lower left corner.
    static constexpr QPoint kMenuOffset{6, -3};

    explicit ButtonWithPopUpMenu(QWidget *parent = nullptr);
    explicit ButtonWithPopUpMenu(const QString &text, QWidget *parent = nullptr);

    /// The menu's top left corner in global coordinates.
    QPoint menuPosition() const;
    /// Shows the menu as if the button had been pressed.
    void popUpMenu();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
