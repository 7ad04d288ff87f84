#include "Lobpress/plugins/ui/CurrentSettingPaneController.h"

#include "Lobpress/plugins/ui/PrintOptionTreeHost.h"
#include "platform/Exception.h"
#include "platform/SystemLog.h"

#include "ui_CurrentSettingPane.h"

#include <QScopeGuard>

namespace lobpress::plugins {

namespace {

/// The values the pane reads are those of a job of no particular file type, with
/// the panes' own settings.
constexpr int kJobFlag = 1;
constexpr int kAnyFileType = 0;

} // namespace

CurrentSettingPaneController &CurrentSettingPaneController::sharedInstance()
{
    static CurrentSettingPaneController *instance = new CurrentSettingPaneController(sharedPrintOptionTreeHost());
    return *instance;
}

CurrentSettingPaneController::CurrentSettingPaneController(PrintOptionTreeHost &host, QObject *parent)
    : QObject(parent), m_host(host), m_dataSource(new PrintOptionTreeDataSource(host, this))
{}

CurrentSettingPaneController::~CurrentSettingPaneController()
{
    // A view nobody took into a window is still ours.
    if (m_View && !m_View->parent())
        delete m_View;
}

QWidget *CurrentSettingPaneController::panelView()
{
    if (!m_ui) {
        m_ui = std::make_unique<Ui::CurrentSettingPane>();
        m_View = new QWidget;
        m_ui->setupUi(m_View);
        _showrProgress(false);
        m_dataSource->setOutlineView(m_ui->_outlineView, false);
    }
    return m_View;
}

QTreeView *CurrentSettingPaneController::outlineView() const
{
    return m_ui ? m_ui->_outlineView : nullptr;
}

QProgressBar *CurrentSettingPaneController::progress() const
{
    return m_ui ? m_ui->_progress : nullptr;
}

void CurrentSettingPaneController::willShow()
{
    _showrProgress(true);
    try {
        m_host.updateEnabledStates(kAnyFileType, false, false, false);
    } catch (const platform::Exception &exception) {
        // No pane is loaded: there is nothing to enable, and the values read below
        // say so.
        platform::log::write(QStringLiteral("### ## updateEnabledStates: ") + exception.reason());
    }
    m_dataSource->updatePrintOption(m_host.gatherPrintOptionValues(kJobFlag, kAnyFileType, false, false, false), false);
    _showrProgress(false);
}

void CurrentSettingPaneController::profileSelectionDidChange(const QString &profilePath)
{
    _showrProgress(true);
    const auto stopIndicator = qScopeGuard([this] { _showrProgress(false); });
    m_dataSource->updateProfilePath(profilePath, true);
}

void CurrentSettingPaneController::_showrProgress(bool show)
{
    QProgressBar *indicator = progress();
    if (!indicator)
        return;
    // A bar without range runs its busy animation while it is shown.
    indicator->setRange(0, show ? 0 : 1);
    indicator->setVisible(show);
}

} // namespace lobpress::plugins
