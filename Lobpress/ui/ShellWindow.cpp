/*
 * Shows the application's menus, carries out their actions and takes dropped documents on behalf
 * of a delegate. A chosen menu item reaches perform(), which checks it with validateAction(),
 * offers it to the delegate and otherwise hands it to performWindowAction(). The same check sets
 * the enabled state of the items, so what is greyed out and what is refused agree. Quit requests
 * and closing the window meet in terminate(), where two flags prevent a second round. Until
 * setDelegate() is called the menu bar stays empty and drops open nothing.
 */
#include "Lobpress/ui/ShellWindow.h"

#include "Common/ui/MenuBarView.h"

#include "Lobpress/shell/MenuActions.h"
#include "platform/Bundle.h"
#include "platform/NotificationQueue.h"
#include "platform/Workspace.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QUrl>
#include <QVBoxLayout>

namespace lobpress::ui {

namespace {

// The window only carries the menu bar and a drop target; it stays small.
constexpr int kWindowWidth = 420;
constexpr int kWindowHeight = 160;

namespace action = menuaction;

/// Edit actions go to the widget with the keyboard focus, by the slot of that name.
const QStringList kEditActions = {action::Undo, action::Redo,  action::Cut,
                                  action::Copy, action::Paste, action::SelectAll};

// Turns "about:" into "about". The last character is dropped unchecked, so a name passed here must
// end with the colon.
QByteArray slotName(const QString &actionName)
{
    QString name = actionName;
    name.chop(1); // the trailing ':'
    return name.toLatin1();
}

// indexOfMethod() wants a full signature and gives -1 when there is none. With "()" appended, only
// a method that can be called without arguments counts.
bool focusWidgetHasSlot(const QString &actionName)
{
    const QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return false;
    return focus->metaObject()->indexOfMethod(slotName(actionName) + "()") >= 0;
}

// Qt also lists menus and hidden widgets as top-level. They are left out so that the window
// actions don't show or raise something the user never had open.
QList<QWidget *> ourWindows()
{
    QList<QWidget *> windows;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isWindow() && !qobject_cast<QMenu *>(w) && (w->isVisible() || w->isMinimized()))
            windows.append(w);
    }
    return windows;
}

} // namespace

ShellWindow::ShellWindow(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(platform::Bundle::main().objectForInfoDictionaryKey(QStringLiteral("CFBundleName")).toString());
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    auto *hint = new QLabel(
        platform::Bundle::main().localizedString(QStringLiteral("strDropDocumentsHere"),
                                                 QStringLiteral("Drop documents here to print them.")),
        central);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    setCentralWidget(central);
    // Without this Qt would not deliver the drag and drop events handled below.
    setAcceptDrops(true);
    resize(kWindowWidth, kWindowHeight);
}

ShellWindow::~ShellWindow() = default;

void ShellWindow::setDelegate(LobpressAppDelegate *delegate)
{
    m_delegate = delegate;
    rebuildMenuBar();
}

void ShellWindow::menuNeedsUpdate()
{
    rebuildMenuBar();
}

void ShellWindow::rebuildMenuBar()
{
    if (!m_delegate) {
        menuBar()->clear();
        return;
    }
    // The second callback refreshes the enabled states later on; the call after this one sets them
    // for the fresh items straight away.
    menubarview::showMenu(
        menuBar(), m_delegate->mainMenu(), [this](const QString &name) { perform(name); },
        [this] { updateMenuStates(); });
    updateMenuStates();
}

QAction *ShellWindow::actionFor(const QString &actionName) const
{
    return menubarview::actionFor(menuBar(), actionName);
}

void ShellWindow::updateMenuStates()
{
    // The search goes through submenus too. An action without a name property gives an empty
    // string and keeps its state.
    for (QAction *a : menuBar()->findChildren<QAction *>()) {
        const QString name = a->property(ActionProperty).toString();
        if (!name.isEmpty())
            a->setEnabled(validateAction(name));
    }
}

bool ShellWindow::validateAction(const QString &name) const
{
    // The delegate's names are settled first and finally: without a delegate they are disabled,
    // even if a later case would match.
    if (LobpressAppDelegate::handlesAction(name))
        return m_delegate && m_delegate->validateMenuItem(name);
    if (kEditActions.contains(name))
        return focusWidgetHasSlot(name);
    if (name == action::Delete)
        return QApplication::focusWidget() != nullptr;
    if (name == action::Hide || name == action::UnhideAllApplications || name == action::Terminate
        || name == action::ArrangeInFront)
        return true;
    // Mirrors the choice of target in performWindowAction(), which is the active window or else
    // this one.
    if (name == action::PerformClose || name == action::PerformMiniaturize)
        return QApplication::activeWindow() != nullptr || isVisible();
    // Hiding other programs and a help book have no counterpart here.
    return false;
}

void ShellWindow::perform(const QString &name)
{
    // The enabled state may be out of date and callers can pass a name directly, so it is checked
    // again. performWindowAction() relies on this for a focus widget in the edit and Delete cases.
    if (!validateAction(name))
        return;
    if (m_delegate && m_delegate->performAction(name))
        return;
    performWindowAction(name);
}

bool ShellWindow::performWindowAction(const QString &name)
{
    if (name == action::Terminate) {
        terminate();
    } else if (kEditActions.contains(name)) {
        // Unlike the lookup in focusWidgetHasSlot(), invokeMethod() takes the bare name without
        // parentheses.
        QMetaObject::invokeMethod(QApplication::focusWidget(), slotName(name).constData());
    } else if (name == action::Delete) {
        QWidget *focus = QApplication::focusWidget();
        // Delete is played as a key stroke, so the focus widget reacts as it does to the keyboard.
        // sendEvent() delivers at once and does not take ownership, so the events can live on the
        // stack.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(focus, &press);
        QApplication::sendEvent(focus, &release);
    } else if (name == action::Hide) {
        for (QWidget *w : ourWindows())
            w->showMinimized();
    } else if (name == action::UnhideAllApplications) {
        // showNormal() would also shrink a maximized window, hence the test for minimized ones.
        for (QWidget *w : ourWindows()) {
            if (w->isMinimized())
                w->showNormal();
        }
    } else if (name == action::ArrangeInFront) {
        for (QWidget *w : ourWindows())
            w->raise();
    } else if (name == action::PerformClose) {
        QWidget *target = QApplication::activeWindow() ? QApplication::activeWindow() : this;
        target->close();
    } else if (name == action::PerformMiniaturize) {
        QWidget *target = QApplication::activeWindow() ? QApplication::activeWindow() : this;
        target->showMinimized();
    } else {
        return false;
    }
    return true;
}

void ShellWindow::activateIgnoringOtherApps()
{
    // show() alone would leave a minimized window minimized.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void ShellWindow::terminate()
{
    // A second request (Quit again, a quit over the bus) while the Abort/Continue
    // question is open would ask again from inside the first question's loop.
    if (m_terminating || m_askingToTerminate)
        return;
    if (m_delegate) {
        // The rollback clears the flag on the cancel path as well, so a later Quit can ask again.
        QScopedValueRollback<bool> asking(m_askingToTerminate, true);
        if (m_delegate->applicationShouldTerminate() == LobpressAppDelegate::TerminateReply::TerminateCancel)
            return;
    }
    // Set before the delegate is told, so that a terminate() called from its handler returns at
    // once and a close event from here on is accepted.
    m_terminating = true;
    if (m_delegate)
        m_delegate->applicationWillTerminate();
    QCoreApplication::quit();
}

// Several files may be chosen. A cancelled panel gives nullopt.
std::optional<QStringList> ShellWindow::runOpenPanel(const QString &directory, const QString &proposedFileName)
{
    platform::ModalSession modal;
    QFileDialog panel(this, QString(), directory);
    panel.setFileMode(QFileDialog::ExistingFiles);
    panel.setAcceptMode(QFileDialog::AcceptOpen);
    panel.selectFile(proposedFileName);
    if (panel.exec() != QDialog::Accepted)
        return std::nullopt;
    return panel.selectedFiles();
}

bool ShellWindow::openFolder(const QString &path)
{
    return platform::workspace::openPath(path);
}

void ShellWindow::closeEvent(QCloseEvent *event)
{
    // The window carries the menu bar: closing it is quitting the program.
    if (m_terminating) {
        event->accept();
        return;
    }
    // The close is refused first, so the window is still there if the delegate cancels. If it
    // agrees, terminate() leaves the event loop instead.
    event->ignore();
    terminate();
}

void ShellWindow::dragEnterEvent(QDragEnterEvent *event)
{
    // Qt sends the drop only if the drag was accepted here. Any URL will do at this point;
    // openDroppedUrls() sorts out the local ones.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void ShellWindow::dropEvent(QDropEvent *event)
{
    event->acceptProposedAction();
    openDroppedUrls(event->mimeData()->urls());
}

void ShellWindow::openDroppedUrls(const QList<QUrl> &urls)
{
    if (!m_delegate)
        return;
    // The dropped documents arrive together, as one Open from the file manager does.
    QStringList paths;
    // A drop of one local file and one web address opens just the file; a drop with no local file
    // does not reach the delegate.
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    if (!paths.isEmpty())
        m_delegate->applicationOpenFiles(paths);
}

} // namespace lobpress::ui
