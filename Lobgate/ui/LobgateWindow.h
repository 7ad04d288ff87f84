#pragma once
// The launcher window: a thin view over LobgateController, laid out in Lobgate.ui.
// It shows the controller's state, fills the popups, and forwards the user's
// choices, the drop area's drops, the buttons and the File menu.

#include "Common/MenuUtil.h"

#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <memory>

class DragAndDropView;
class QComboBox;
class QLabel;
class QPushButton;

namespace lobgate {
class LobgateController;
}

namespace Ui {
class Lobgate;
}

class LobgateWindow : public QMainWindow
{
    Q_OBJECT
public:
    /// The File menu's open panel: the chosen paths (empty when cancelled).
    using OpenPanel = std::function<QStringList()>;

    explicit LobgateWindow(lobgate::LobgateController &controller, QWidget *parent = nullptr);
    ~LobgateWindow() override;

    void setOpenPanel(OpenPanel panel) { m_openPanel = std::move(panel); }
    /// What the application menu's Preferences item opens.
    void setPreferencesPanel(std::function<void()> show) { m_showPreferences = std::move(show); }

    DragAndDropView *dropView() const;
    QComboBox *productPopup() const;
    QComboBox *printerPopup() const;
    QPushButton *settingButton() const;
    QPushButton *nextButton() const;
    QPushButton *closeButton() const;
    QLabel *versionField() const;
    QLabel *legendField() const;

    /// The File menu's "Choose Files...".
    void chooseFiles();
    /// Runs the menu item with this action name ("chooseFiles:" ...).
    void perform(const QString &action);

private:
    void refresh();
    void showMainMenu();

    lobgate::LobgateController &m_controller;
    std::unique_ptr<Ui::Lobgate> m_ui;
    OpenPanel m_openPanel;
    std::function<void()> m_showPreferences;
    Menu m_shownMenu;
    bool m_refreshing = false;
};
