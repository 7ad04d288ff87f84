#pragma once
// The print-order window: the documents of a run in the order they are to be
// printed, which the user changes with Up and Down or by dragging rows, adds to
// and removes from. It runs application-modal and reports OK (1) or Cancel (0)
// to its caller, who then reads editedFilePathArray(). The controller holds the
// rows (PrintOrderTableDelegate), the selection and the buttons' state; the view
// (ui/PrintOrderWindow) shows them and forwards the user's actions.

#include "Common/LazyWindow.h"
#include "Lobpress/printorder/PrintOrderTableDelegate.h"

#include <QItemSelectionModel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class PrintOrderWinController : public QObject
{
    Q_OBJECT
public:
    /// The codes the caller's callback receives.
    enum DidEndCode : int { CancelCode = 0, OKCode = 1 };
    /// The caller's "did end" selector: OKCode or CancelCode.
    using DidEnd = std::function<void(int code)>;
    /// The file chooser of Add: the chosen paths, or nullopt when it was cancelled.
    using OpenPanel = std::function<std::optional<QStringList>()>;

    /// The window's smallest size.
    static constexpr int kMinimumWidth = 500;
    static constexpr int kMinimumHeight = 300;

    /// What the view shows; read it after each changed().
    struct WindowState
    {
        bool visible = false;
        bool modal = false; ///< application-modal while a run is open
        QString title;
        QString okTitle, cancelTitle, addTitle, deleteTitle, upTitle, downTitle;
        bool okEnabled = false;
        bool cancelEnabled = true;
        bool addEnabled = true;
        bool deleteEnabled = false;
        bool upEnabled = false;
        bool downEnabled = false;
    };

    /// The program's window, made on first use.
    static PrintOrderWinController &sharedInstance();

    explicit PrintOrderWinController(QObject *parent = nullptr);
    ~PrintOrderWinController() override;

    /// The view layer's factory for the window (ui/SmallWindows installs it).
    void setWindowFactory(lobpress::WindowFactory factory) { m_window.setFactory(std::move(factory)); }
    bool isWindowLoaded() const { return m_window.isLoaded(); }
    /// Loads the window (once) and sets up its texts.
    void loadWindow();
    QObject *window() const { return m_window.view(); }

    /// Opens the window application-modal over `paths` and returns at once; the
    /// callback runs on OK or Cancel, before the window's modal run ends. `parent`
    /// is the caller (not owned): the callback is skipped once it has been destroyed.
    void modalWindow(QObject *parent, DidEnd didEnd, const QStringList &filePathArray);
    /// The same, waiting in a local event loop until the window has closed; answers
    /// the code the callback received.
    int runModalWindow(QObject *parent, DidEnd didEnd, const QStringList &filePathArray);
    bool isRunning() const { return m_isModalWindow; }

    /// The paths of the rows in their current order; nullopt before the first run.
    /// The rows stay after the window has closed.
    std::optional<QStringList> editedFilePathArray() const;

    /// The rows (the table's model) and the table's selection.
    PrintOrderTableDelegate &tableDelegate() { return m_delegate; }
    QItemSelectionModel &selectionModel() { return m_selection; }
    /// The selected rows, ascending.
    QList<int> selectedRows() const;
    const WindowState &windowState() const { return m_state; }

    /// Add's file chooser (the view gives a file dialog; tests give the paths).
    void setOpenPanel(OpenPanel panel) { m_openPanel = std::move(panel); }

    // The window's actions.
    void clickedOK();
    void clickedCancel();
    void clickedAdd();
    void clickedDelete();
    void clickedUp();
    void clickedDown();
    /// A key pressed in the window: forward delete removes the selected rows.
    /// Answers whether the key was used.
    bool keyDown(int key);
    /// The table's selection changed.
    void tableViewSelectionDidChange();
    /// A column header was clicked: the rows are sorted by it, which is the new order.
    void sortByColumn(int column, Qt::SortOrder order);

signals:
    void changed();
    /// The view brings the row into sight.
    void scrollToRow(int row);

private:
    void _updateEnabledStates();
    void _invokeParentDidEndSelector(int code);
    void _endRun(int code);
    void windowDidLoad();
    void selectRows(int first, int count);

    PrintOrderTableDelegate m_delegate;
    QItemSelectionModel m_selection{&m_delegate};
    WindowState m_state;
    QPointer<QObject> m_parentWinController;
    bool m_hadParent = false;
    DidEnd m_parentDidEndSelector;
    bool m_isModalWindow = false;
    bool m_hasRun = false;
    OpenPanel m_openPanel;
    // Last, so that the view goes first and never sees the rest half destroyed.
    lobpress::LazyWindow m_window{*this};
};
