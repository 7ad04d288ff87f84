#pragma once
// The small main window of Lobpress. Linux has no global menu bar, so this window
// carries the application's menu bar (application, File, Edit, Window and Help
// menus, built from the delegate's main menu) and accepts documents dropped on it.
// It is the delegate's ApplicationHost: activation, termination, the open panel and
// the file manager.

#include "Common/ui/MenuBarView.h"
#include "Lobpress/shell/LobpressAppDelegate.h"

#include <QMainWindow>

class QAction;
class QMenu;
class QUrl;

namespace lobpress::ui {

class ShellWindow : public QMainWindow, public ApplicationHost
{
    Q_OBJECT
public:
    /// The Qt property of each menu action that holds its action name ("about:").
    static constexpr const char *ActionProperty = menubarview::kActionProperty;

    explicit ShellWindow(QWidget *parent = nullptr);
    ~ShellWindow() override;

    /// Connects the delegate (the menu bar is rebuilt from its main menu).
    void setDelegate(LobpressAppDelegate *delegate);

    /// The menu action with the action name, or null.
    QAction *actionFor(const QString &actionName) const;
    /// Whether the action is enabled now (the delegate's own actions ask it).
    bool validateAction(const QString &actionName) const;
    /// Runs the action as its menu item does.
    void perform(const QString &actionName);
    /// Re-validates every menu item (done before a menu opens).
    void updateMenuStates();

    // ApplicationHost
    void activateIgnoringOtherApps() override;
    void terminate() override;
    std::optional<QStringList> runOpenPanel(const QString &directory, const QString &proposedFileName) override;
    void menuNeedsUpdate() override;
    bool openFolder(const QString &path) override;

    /// Documents dropped on the window: their local files arrive together.
    void openDroppedUrls(const QList<QUrl> &urls);

    /// True once termination has been agreed (the event loop is being left).
    bool isTerminating() const { return m_terminating; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void rebuildMenuBar();
    bool performWindowAction(const QString &actionName);

    LobpressAppDelegate *m_delegate = nullptr;
    bool m_terminating = false;
    bool m_askingToTerminate = false;
};

} // namespace lobpress::ui
