#pragma once
// A ready-made pane around the option tree: the panes tree with the items that
// differ from their defaults opened, and a busy indicator while the values are read.
// Its view comes from CurrentSettingPane.ui, loaded at the first panelView().
//
// Nothing registers it as a pane: it is not a plug-in (no PanePlugInInterface), and
// neither the host nor the option window shows it. It is there for a window that
// wants to show the current settings. Main thread only.

#include "Lobpress/plugins/ui/PrintOptionTreeDataSource.h"

#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <QTreeView>
#include <memory>

namespace Ui {
class CurrentSettingPane;
}

namespace lobpress::plugins {

class PrintOptionTreeHost;

class CurrentSettingPaneController : public QObject
{
    Q_OBJECT

public:
    /// The process-wide pane over the application's plug-in host, made on first use.
    static CurrentSettingPaneController &sharedInstance();

    /// A pane over `host` (not owned; it outlives the pane).
    explicit CurrentSettingPaneController(PrintOptionTreeHost &host, QObject *parent = nullptr);
    ~CurrentSettingPaneController() override;

    /// The pane's view, loaded at the first call with its tree bound. The caller may
    /// take it into a window; until then the controller owns it.
    QWidget *panelView();
    /// Tells the panes the window state and reads their values into the tree.
    void willShow();
    bool shouldHide() const { return true; }
    /// Reads the profile (.cps path, empty for none) and refreshes the tree. A path
    /// with nothing at it throws platform::Exception for the caller to show; the
    /// indicator stops all the same.
    void profileSelectionDidChange(const QString &profilePath);
    /// Shows and runs the busy indicator, or stops and hides it.
    void _showrProgress(bool show);

    PrintOptionTreeDataSource &dataSource() { return *m_dataSource; }
    /// Null until the view is loaded.
    QTreeView *outlineView() const;
    QProgressBar *progress() const;

private:
    PrintOptionTreeHost &m_host;
    PrintOptionTreeDataSource *m_dataSource;
    std::unique_ptr<Ui::CurrentSettingPane> m_ui;
    QPointer<QWidget> m_View;
};

} // namespace lobpress::plugins
