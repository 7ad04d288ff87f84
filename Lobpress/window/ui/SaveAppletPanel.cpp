/*
 * Shows the state of SaveAppletController as a dialog and hands the user's input back to it.
 * Typing, box clicks and the buttons call the controller's slots directly; the controller answers
 * with changed(), and refresh() then copies its PanelState into the widgets, including whether the
 * sheet is shown. The panel keeps no values of its own, so a new field needs both a connection in
 * the constructor and a line in refresh(). installSaveAppletPanel() has to run before the
 * controller can make this view.
 */
#include "Lobpress/window/ui/SaveAppletPanel.h"

#include "Common/ui/ControlHelpers.h"
#include "Common/ui/WindowHost.h"
#include "Lobpress/window/SaveAppletController.h"

#include "ui_SaveAppletPanel.h"

#include <QFileDialog>

namespace lobpress::window {

void installSaveAppletPanel()
{
    SaveAppletController &controller = SaveAppletController::sharedInstance();
    // The factory runs later, after this function has returned; capturing by reference works
    // because the reference names the shared instance and not a local object.
    controller.setWindowFactory([&controller] { return std::make_unique<SaveAppletPanel>(controller); });
}

SaveAppletPanel::SaveAppletPanel(SaveAppletController &controller, QWidget *parent)
    : QDialog(parent), m_controller(controller), m_ui(std::make_unique<Ui::SaveAppletPanel>())
{
    m_ui->setupUi(this);
    // textEdited is emitted for the user's typing but not for setText(), so refresh() can write
    // the fields without calling the controller back.
    connect(m_ui->_nameField, &QLineEdit::textEdited, &controller, &SaveAppletController::setNameText);
    connect(m_ui->_folderField, &QLineEdit::textEdited, &controller, &SaveAppletController::setFolderText);
    connect(m_ui->_browseButton, &QPushButton::clicked, this, &SaveAppletPanel::browse);
    // clicked is likewise not emitted by setChecked(), which keeps refresh() from toggling the
    // setting it is showing.
    connect(m_ui->_isPrintWithoutSettingsWindow, &QCheckBox::clicked, &controller,
            &SaveAppletController::clickedPrintWithoutSettingsWindow);
    connect(m_ui->_isPassPrintOrderDlg, &QCheckBox::clicked, &controller,
            &SaveAppletController::clickedPassPrintOrderDlg);
    connect(m_ui->_saveButton, &QPushButton::clicked, &controller, &SaveAppletController::savePanelOk);
    connect(m_ui->_cancelButton, &QPushButton::clicked, &controller, &SaveAppletController::savePanelCancel);
    connect(&controller, &SaveAppletController::changed, this, &SaveAppletPanel::refresh);
    // Fills the fields from the state first; selectAll() below would otherwise have no proposed
    // name to select.
    refresh();
    // The proposed name is selected, ready to be typed over.
    m_ui->_nameField->setFocus(Qt::OtherFocusReason);
    m_ui->_nameField->selectAll();
}

// Defined here, where the generated Ui class is complete; the header only declares it, and
// unique_ptr needs the full type to delete it.
SaveAppletPanel::~SaveAppletPanel() = default;

QLineEdit *SaveAppletPanel::nameField() const
{
    return m_ui->_nameField;
}
QLineEdit *SaveAppletPanel::folderField() const
{
    return m_ui->_folderField;
}
QPushButton *SaveAppletPanel::browseButton() const
{
    return m_ui->_browseButton;
}
QCheckBox *SaveAppletPanel::printWithoutSettingsWindowBox() const
{
    return m_ui->_isPrintWithoutSettingsWindow;
}
QCheckBox *SaveAppletPanel::passPrintOrderDlgBox() const
{
    return m_ui->_isPassPrintOrderDlg;
}
QPushButton *SaveAppletPanel::saveButton() const
{
    return m_ui->_saveButton;
}
QPushButton *SaveAppletPanel::cancelButton() const
{
    return m_ui->_cancelButton;
}
QWidget *SaveAppletPanel::accessoryView() const
{
    return m_ui->_savePanelAccessoryView;
}

void SaveAppletPanel::reject()
{
    // Escape and the close box end the panel as Cancel does.
    if (m_controller.panelState().visible)
        m_controller.savePanelCancel();
    else
        QDialog::reject();
}

void SaveAppletPanel::browse()
{
    // Non-blocking and on this panel: the folder comes back through the signal.
    auto *chooser = new QFileDialog(this, m_controller.panelState().folderTitle, m_controller.panelState().folder);
    // Each click on Browse makes a new chooser, which deletes itself once closed, so no pointer to
    // it is kept.
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->setFileMode(QFileDialog::Directory);
    chooser->setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    // A chosen folder takes the same path as a typed one; cancelling emits no fileSelected and
    // leaves the folder as it was.
    connect(chooser, &QFileDialog::fileSelected, &m_controller, &SaveAppletController::setFolderText);
    chooser->open();
}

void SaveAppletPanel::refresh()
{
    const SaveAppletController::PanelState &state = m_controller.panelState();
    setWindowTitle(state.title);
    setTitleString(m_ui->_nameTitle, state.nameTitle);
    setTitleString(m_ui->_folderTitle, state.folderTitle);
    m_ui->_browseButton->setText(state.browseTitle);
    m_ui->_saveButton->setText(state.saveTitle);
    m_ui->_cancelButton->setText(state.cancelTitle);
    m_ui->_isPrintWithoutSettingsWindow->setText(state.printWithoutSettingsWindowTitle);
    m_ui->_isPassPrintOrderDlg->setText(state.passPrintOrderDlgTitle);

    // Written only when different: after a keystroke the state usually equals the field already,
    // and setText() would move the cursor to the end while the user is typing in the middle.
    if (m_ui->_nameField->text() != state.name)
        m_ui->_nameField->setText(state.name);
    if (m_ui->_folderField->text() != state.folder)
        m_ui->_folderField->setText(state.folder);
    m_ui->_isPrintWithoutSettingsWindow->setChecked(state.isPrintWithoutSettingsWindow);
    m_ui->_isPassPrintOrderDlg->setChecked(state.isPassPrintOrderDlg);
    m_ui->_isPassPrintOrderDlg->setEnabled(state.passPrintOrderDlgEnabled);
    m_ui->_saveButton->setEnabled(state.saveEnabled);

    // A sheet: window-modal on the option window.
    showOrHideSheet(this, state.visible, m_controller.sheetParent());
}

} // namespace lobpress::window
