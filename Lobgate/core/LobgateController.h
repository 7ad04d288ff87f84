#pragma once
// The launcher Lobgate's window: the user picks a product and one of its saved
// destinations, collects documents (dropped, opened on the application or chosen
// from the File menu, each drop or open going through the print-order window) and
// presses Next. Next writes the chosen destination into a printer-list hand-off
// file and runs the open script that hands the file, then the documents, to the
// product's own Lobpress; then the launcher quits.
//
// The controller holds the window's state (WindowState + changed()); the view
// (Lobgate/ui) shows it and forwards the user's actions. One controller per
// process is recorded as sharedInstance(), which never makes one.

#include "Common/MenuUtil.h"
#include "Lobgate/core/LauncherPrinterPopup.h"
#include "Lobgate/core/LauncherProducts.h"
#include "Lobgate/core/PrinterListHandOff.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class PrintOrderWinController;

namespace lobgate {

/// What running the open script gave.
struct ScriptOutcome
{
    bool ok = false;
    QString error; ///< the runner's message when it failed
};

class LobgateController : public QObject
{
    Q_OBJECT
public:
    /// Compiles and runs the open script.
    using ScriptRunner = std::function<ScriptOutcome(const QString &scriptText)>;

    /// What the window shows; read it after each changed().
    struct WindowState
    {
        QString logoPath;
        QString legend;
        QStringList productTitles; ///< the offered products, in menu order (tags 0, 1 ...)
        int productIndex = -1;     ///< -1: no product selected
        bool hasProducts = false;
        QString printerTitle; ///< the printer popup's title while nothing is selected
        QString settingTitle, nextTitle, closeTitle;
        bool nextEnabled = false;
        QString versionText;
        int documentCount = 0;
        bool visible = true;
    };

    explicit LobgateController(QObject *parent = nullptr);
    ~LobgateController() override;

    /// The process's controller (the last one made and alive), or null.
    static LobgateController *sharedInstance();

    // Seams (the program installs the real ones; tests their own).
    void setPrintOrder(PrintOrderWinController *printOrder) { m_printOrder = printOrder; }
    void setScriptRunner(ScriptRunner runner) { m_runScript = std::move(runner); }
    void setHandOff(PrinterListHandOff handOff) { m_handOff = std::move(handOff); }
    void setTerminate(std::function<void()> terminate) { m_terminate = std::move(terminate); }

    /// Start-up: texts, product menu, defaults, Next state, printer popup.
    void awakeFromNib();

    const WindowState &windowState() const { return m_state; }
    /// The launcher's main menu: the application menu (About, Preferences, Quit)
    /// and the File menu (Choose Files, Close), localized by the start-up.
    const Menu &mainMenu() const { return m_mainMenu; }
    LauncherPrinterPopup &printerPopup() { return m_printerPopup; }
    const QList<OfferedProduct> &products() const { return m_products; }
    const QStringList &filePathList() const { return m_filePathList; }

    /// The selected product's matchPrefix, or null.
    QString selectedProductCode() const;

    // Actions.
    /// Product menu: the item with this tag was chosen.
    void selectedProduct(int tag);
    /// The chooser's OK: Next on or off (on only when the product's list holds an
    /// entry at the stored row).
    void nextButtonControl(bool enable);
    /// Documents dropped on the drop area; folders are skipped. Runs the
    /// print-order window (application-modal, returns at once).
    void droppedFiles(const QStringList &paths);
    /// Documents opened on the application (the same, after bringing the window
    /// to the front when documents are collected already).
    void openFiles(const QStringList &paths);
    /// File menu: the chosen paths are appended as they are.
    void chooseFiles(const QStringList &paths);
    /// Next. Answers whether the product was opened (the launcher then quits).
    bool clickedNextButton();
    /// Close: the window closes, the application keeps running.
    void cancelButton();

signals:
    void changed();
    /// The view brings the window to the front and makes it key.
    void bringToFront();

private:
    void _setupTexts();
    void _setupMenuItemTitles();
    void _buildProductMenu();
    void _updateNextState(const QString &logPrefix);
    void _collect(const QStringList &paths, bool fromOpen);
    void _sheetDidEnd_ForPrintOrder(int code);
    void _promptToProcess();
    int _storedProductIndex() const;

    WindowState m_state;
    Menu m_mainMenu;
    QList<OfferedProduct> m_products;
    QStringList m_filePathList;
    LauncherPrinterPopup m_printerPopup;
    PrintOrderWinController *m_printOrder = nullptr;
    ScriptRunner m_runScript;
    PrinterListHandOff m_handOff;
    std::function<void()> m_terminate;
    bool m_promptPending = false;
};

} // namespace lobgate
