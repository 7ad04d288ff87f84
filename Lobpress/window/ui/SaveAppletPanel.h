#pragma once
// The Save Applet panel: a thin view over SaveAppletController, laid out in
// SaveAppletPanel.ui, shown window-modal on the option window. It is a small save
// dialog of our own (name, folder with a Browse button, the accessory view with
// the two boxes) rather than a file dialog: a droplet is a folder (X.app), and a
// file dialog in save mode opens such a folder instead of choosing it, so an
// existing droplet could not be picked to be replaced. Browse chooses the folder
// in a folder dialog.

#include <QDialog>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui {
class SaveAppletPanel;
}

namespace lobpress::window {

class SaveAppletController;

/// Gives the process-wide Save Applet panel its view; the program calls it at start.
void installSaveAppletPanel();

class SaveAppletPanel : public QDialog
{
    Q_OBJECT
public:
    explicit SaveAppletPanel(SaveAppletController &controller, QWidget *parent = nullptr);
    ~SaveAppletPanel() override;

    QLineEdit *nameField() const;
    QLineEdit *folderField() const;
    QPushButton *browseButton() const;
    QCheckBox *printWithoutSettingsWindowBox() const;
    QCheckBox *passPrintOrderDlgBox() const;
    QPushButton *saveButton() const;
    QPushButton *cancelButton() const;
    QWidget *accessoryView() const;

    void reject() override;

private:
    void refresh();
    void browse();

    SaveAppletController &m_controller;
    std::unique_ptr<Ui::SaveAppletPanel> m_ui;
};

} // namespace lobpress::window
