#pragma once
// The option window: a thin view over OptionWinController, laid out in Option.ui.
// It shows the controller's state (destination, profile, document, check boxes,
// job name, Print's title and enabling), one tab per option pane of the plug-in
// host, and forwards the user's actions; closing it by its close box ends the run
// as Cancel does.

#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QCheckBox;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace Ui {
class Option;
}

namespace lobpress::window {

class OptionWinController;

class OptionWindow : public QWidget
{
    Q_OBJECT
public:
    /// The view-style popup's items.
    enum ViewStyle : int { TabsStyle = 0, TreeStyle = 1 };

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
    QLabel *printerInfoField() const;
    QLabel *fileNameField() const;
    QLabel *fileInfoField() const;
    QLabel *jobNameField() const;
    QCheckBox *sameSettingForNextBox() const;
    QCheckBox *useServerSettingBox() const;
    QCheckBox *saveToFileBox() const;
    QTabWidget *tabView() const;
    QTreeWidget *outlineView() const;

    /// Shows the panes as tabs or as the tree beside them.
    void setViewStyle(ViewStyle style);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void refresh();
    void buildPaneTabs();
    void setUpTexts();

    OptionWinController &m_controller;
    std::unique_ptr<Ui::Option> m_ui;
    bool m_tabsBuilt = false;
};

/// Gives the program its option window: the process-wide controller with the real
/// services, its view, and the loading-progress window as the plug-in host's
/// progress. Call once, on the main thread, once the application object exists and
/// the small windows' views are installed. Answers the controller.
OptionWinController &installOptionWindow();

} // namespace lobpress::window
