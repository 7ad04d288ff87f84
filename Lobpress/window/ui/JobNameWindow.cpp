/*
 * Passes radio clicks, typed text and the two buttons to the controller and redraws from its
 * window state whenever it signals a change. refresh() also shows or hides the sheet, attaching it
 * to the caller's window on the way. The radio buttons' group ids are the controller's tags, so a
 * choice travels both ways without a lookup table.
 */
#include "Lobpress/window/ui/JobNameWindow.h"

#include "Common/StringEscapeConverter.h"
#include "Common/ui/ControlHelpers.h"
#include "Common/ui/LengthFormatters.h"
#include "Lobpress/window/JobNameWinController.h"
#include "Common/ui/WindowHost.h"
#include "ui_JobName.h"

#include <QButtonGroup>

JobNameWindow::JobNameWindow(JobNameWinController &controller, QWidget *parent)
    : QDialog(parent), m_controller(controller), m_ui(std::make_unique<Ui::JobName>())
{
    m_ui->setupUi(this);
    m_radio = new QButtonGroup(m_ui->_SpecificJobNameRadio);
    m_radio->addButton(m_ui->_autoRadio, JobNameWinController::AutoTag);
    m_radio->addButton(m_ui->_inputRadio, JobNameWinController::InputTag);

    // The placeholder text comes with the controller's texts (refresh()).
    LimitFormatter *formatter = attachMaxLengthFormatterWithEscape(m_ui->_JobNameEdit,
                                                                   JobNameWinController::kMaxJobNameLength, QString());
    // The controller's own rule stays as it is when the field has no formatter or the formatter
    // has no converter.
    if (formatter && formatter->escapeConverter())
        controller.setEscapeConverter(*formatter->escapeConverter());

    // idClicked comes only from a click, not from setChecked(), so refresh() can check a button
    // without calling selectRatio() again.
    connect(m_radio, &QButtonGroup::idClicked, &controller, &JobNameWinController::selectRatio);
    connect(m_ui->_JobNameEdit, &QLineEdit::textChanged, &controller, &JobNameWinController::setJobNameText);
    connect(m_ui->_okButton, &QPushButton::clicked, &controller, &JobNameWinController::sheetOk);
    connect(m_ui->_cancelButton, &QPushButton::clicked, &controller, &JobNameWinController::sheetCancel);
    connect(&controller, &JobNameWinController::changed, this, &JobNameWindow::refresh);
    refresh();
}

JobNameWindow::~JobNameWindow() = default;

QLabel *JobNameWindow::caption() const
{
    return m_ui->_JobNameCaption;
}
QLineEdit *JobNameWindow::jobNameEdit() const
{
    return m_ui->_JobNameEdit;
}
// Null for a tag without a button, since qobject_cast passes on the null from the group.
QRadioButton *JobNameWindow::radioWithTag(int tag) const
{
    return qobject_cast<QRadioButton *>(m_radio->button(tag));
}
QPushButton *JobNameWindow::okButton() const
{
    return m_ui->_okButton;
}
QPushButton *JobNameWindow::cancelButton() const
{
    return m_ui->_cancelButton;
}

// Escape and the close button arrive here; with the sheet up they count as Cancel, so the
// controller's state follows.
void JobNameWindow::reject()
{
    if (m_controller.windowState().sheetVisible)
        m_controller.sheetCancel();
    else
        QDialog::reject();
}

void JobNameWindow::refresh()
{
    const JobNameWinController::WindowState &state = m_controller.windowState();
    // An empty text in the state leaves the form's own text in place, here and for the titles
    // below.
    if (!state.title.isEmpty())
        setWindowTitle(state.title);
    if (!state.caption.isEmpty())
        m_ui->_JobNameCaption->setText(state.caption);
    if (!state.autoTitle.isEmpty())
        m_ui->_autoRadio->setText(state.autoTitle);
    if (!state.inputTitle.isEmpty())
        m_ui->_inputRadio->setText(state.inputTitle);
    if (!state.okTitle.isEmpty())
        m_ui->_okButton->setText(state.okTitle);
    if (!state.cancelTitle.isEmpty())
        m_ui->_cancelButton->setText(state.cancelTitle);
    if (!state.placeholderFormat.isEmpty())
        setPlaceholderStringAndToolTip(m_ui->_JobNameEdit, JobNameWinController::kMaxJobNameLength,
                                       state.placeholderFormat);

    // A selectedTag that matches no button means no choice, so the checked button is cleared.
    if (QAbstractButton *selected = m_radio->button(state.selectedTag)) {
        selected->setChecked(true);
    } else if (QAbstractButton *checked = m_radio->checkedButton()) {
        m_radio->setExclusive(false); // an exclusive group never shows "none"
        checked->setChecked(false);
        m_radio->setExclusive(true);
    }
    // Setting equal text would move the cursor to the end while the user types.
    if (m_ui->_JobNameEdit->text() != state.jobName)
        m_ui->_JobNameEdit->setText(state.jobName);
    setEnabledConrtols(state.jobNameEnabled, {m_ui->_JobNameCaption, m_ui->_JobNameEdit});

    showOrHide(this, state.sheetVisible, [this] {
        // A sheet: window-modal on its caller's window.
        QWidget *host = windowForSheetParent(m_controller.sheetParent());
        // setParent() replaces the window flags, so they are passed again with Qt::Dialog; without
        // it the sheet would be embedded in the host as a plain child widget. It is skipped when
        // the host is already the parent.
        if (host && parentWidget() != host)
            setParent(host, windowFlags() | Qt::Dialog);
        // Without a host there is no window to be modal to, so the whole application is blocked
        // instead.
        setWindowModality(host ? Qt::WindowModal : Qt::ApplicationModal);
        centerWindow(this, host);
    });
}
