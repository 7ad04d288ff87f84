#pragma once
// The option window: a thin view over OptionWinController, laid out in Option.ui.
// It shows the controller's state (destination, profile, document, check boxes,
// job name, Print's title and enabling), one tab per option pane of the plug-in
// host, and forwards the user's actions; closing it by its close box ends the run
// as Cancel does.
//
// As the window's delegate it hands out the field editors: the panes' no-empty
// and mail-address fields edit with their own (which hold the focus while the
// field is empty and show their message as a sheet on this window); every other
// field, secure fields included, edits with the standard editing.

#include "Lobpress/window/ui/OptionViewStyle.h"

#include <QWidget>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QCheckBox;
class QPushButton;
class QTabWidget;
class QTreeView;
class ComOrvanelKV2R4_PluginFieldEditorBase;

namespace Ui {
class Option;
}

namespace lobpress::window {

class OptionWinController;

class OptionWindow : public QWidget
{
    Q_OBJECT
public:
    /// The view-style popup's item tags (OptionViewStyle.h).
    enum ViewStyle : int { TabsStyle = kTabsViewStyleTag, TreeStyle = kTreeViewStyleTag };

    /// Follows `controller` (not owned; it outlives the window).
    explicit OptionWindow(OptionWinController &controller, QWidget *parent = nullptr);
    ~OptionWindow() override;

    QPushButton *printButton() const;
    QPushButton *cancelButton() const;
    QPushButton *printOrderButton() const;
    QPushButton *jobNameButton() const;
    QComboBox *destinationPopup() const;
    QComboBox *profilePopup() const;
    QComboBox *viewStylePopup() const;
    QComboBox *favoritePopup() const;
    QPushButton *setDestinationButton() const;
    QPushButton *saveSettingsButton() const;
    /// The save button's menu items: "Save Settings" and "Save Applet".
    QAction *saveSettingsAction() const { return m_saveSettingsAction; }
    QAction *saveAppletAction() const { return m_saveAppletAction; }
    QWidget *treeArea() const;
    QLabel *printerInfoField() const;
    QLabel *fileNameField() const;
    QLabel *fileInfoField() const;
    QLabel *jobNameField() const;
    QCheckBox *sameSettingForNextBox() const;
    QCheckBox *useServerSettingBox() const;
    QCheckBox *saveToFileBox() const;
    QTabWidget *tabView() const;
    QTreeView *outlineView() const;

    /// Shows the panes as tabs or as the tree beside them (selects the popup's item
    /// with that tag, then applies it as the user's choice does).
    void setViewStyle(ViewStyle style);
    /// Applies the style of the view-style popup's selected item.
    void setupViewStylePopupButton();

    /// The field editor for \a object: a plug-in field's own, else null (standard editing).
    ComOrvanelKV2R4_PluginFieldEditorBase *windowWillReturnFieldEditor(QObject *object) const;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    /// Before the window first shows: its natural size, as its layout measures it.
    void openAtNaturalSize();
    void buildPaneTabs();
    void setUpTexts();
    void setUpSaveMenu();
    void validateMenuItems();
    void clickedDistinationSetting();
    void showFavoritePopup();
    /// "Favorites...": the favorites manager as a sheet on this window.
    void clickedBrowseFavorite();

    QAction *m_saveSettingsAction = nullptr;
    QAction *m_saveAppletAction = nullptr;
    /// The modifier keys of the last mouse release on "Recipient Settings...".
    Qt::KeyboardModifiers m_destinationClickModifiers;
    bool m_destinationClickedByMouse = false;

    OptionWinController &m_controller;
    std::unique_ptr<Ui::Option> m_ui;
    bool m_tabsBuilt = false;
    bool m_sizedOnce = false;
};

/// Gives the program its option window: the process-wide controller with the real
/// services (the destination chooser, the save-favorite sheet and the Save Applet
/// panel among them), its view, and the loading-progress window as the plug-in
/// host's progress. Call once, on the main thread, once the application object
/// exists and the small windows' and those sheets' views are installed. Answers
/// the controller.
OptionWinController &installOptionWindow();

} // namespace lobpress::window
