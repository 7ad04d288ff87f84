#pragma once
// The HTTP destination settings dialog: adds or edits one HTTP destination (its
// name, the print server's address, an optional proxy and, with the proxy, a login).
// On OK it asks the server for its printers on a worker thread, keeps those the
// application supports and, when several remain, lets the user pick one in the
// select-printer window. The chosen printer with the typed settings is written into
// the caller's record. The dialog runs application-modal; its view
// (ui/HttpAuthWindow) shows windowState() and forwards the user's actions.
//
// The password lives in the record only: it is shown masked, never logged, and
// where it is kept is the destination list's business.

#include "Common/DestinationInfo.h"
#include "Common/LazyWindow.h"
#include "Lobwire/HttpDestinationForm.h"
#include "Lobwire/PrinterListRequest.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class HttpAuthWinController : public QObject
{
    Q_OBJECT
public:
    /// The answers of a run: the caller's record was filled, or it was left alone.
    enum ResultCode : int { CancelCode = 0, OKCode = 1 };
    /// The caller's "did end" selector: true when the caller's record was filled.
    using DidEnd = std::function<void(bool filled)>;

    /// The name under which the view keeps the window's frame.
    static inline const QString kFrameAutosaveName = QStringLiteral("HttpAuthenticationWindow");

    /// The fields that may be given the focus after an alert (the form's).
    using Field = HttpDestinationForm::Field;

    /// What the view shows; read it after each changed(). The form's part (texts,
    /// typed values, enabled rows) is its base.
    struct WindowState : HttpDestinationForm::State
    {
        bool visible = false;
        QString title;
        // Texts (set once the window has loaded).
        QString okTitle, cancelTitle;
        bool okEnabled = true;
        bool requestRunning = false;
        // The select-printer window.
        bool selectPrinterVisible = false;
        QString selectPrinterTitle, selectPrinterOkTitle, selectPrinterCancelTitle, printerColumnTitle;
        QStringList printerNames;
        int selectedPrinterRow = -1;
        bool selectPrinterOkEnabled = false;
    };

    static HttpAuthWinController &sharedInstance();

    explicit HttpAuthWinController(QObject *parent = nullptr);
    ~HttpAuthWinController() override;

    void setWindowFactory(lobpress::WindowFactory factory) { m_window.setFactory(std::move(factory)); }
    /// Loads the window (once) and sets up its texts.
    void loadWindow();
    QObject *window() const { return m_window.view(); }

    /// Opens the dialog application-modal over \a record and returns at once; the
    /// callback runs when the dialog ends. `list` is the caller's list, for the name
    /// check when adding.
    void openHttpAuthWin(const DestinationInfoPtr &record, const QList<DestinationInfoPtr> &list, bool forAdd,
                         DidEnd didEnd);
    /// The same, waiting in a local event loop until the dialog has ended; answers
    /// whether the record was filled.
    bool showHttpAuthWin(const DestinationInfoPtr &record, const QList<DestinationInfoPtr> &list, bool forAdd);
    bool isRunning() const { return m_state.visible; }

    const WindowState &windowState() const { return m_state; }

    // The dialog's actions.
    void okButton();
    void cancelButton();
    /// The destination's settings as typed (the view binds its fields to it).
    HttpDestinationForm &form() { return m_form; }
    // The select-printer window's actions.
    void selectPrinterRow(int row);
    void okButtonFromSub();
    void cancelButtonFromSub();

    // The working state (also used by the launcher's build).
    const DestinationInfo &httpDestination() const { return m_httpDestination; }
    void _setHttpDestination(const DestinationInfo &destination) { m_httpDestination = destination; }
    const QList<DestinationInfo> &printers() const { return m_printers; }
    void _setPrinters(const QList<DestinationInfo> &printers) { m_printers = printers; }
    /// The product codes whose printers the dialog keeps (the application's own by
    /// default).
    void setSupportedPrefixes(const QStringList &prefixes) { m_supportedPrefixes = prefixes; }

signals:
    void changed();

private:
    void windowDidLoad();
    void _setEnabledControls(bool enabled);
    void _startPrinterListRequest();
    void _updateAfterThreadExit(const HttpPrinterListOutcome &outcome);
    /// The launcher's check of a printer list: every name begins with the selected
    /// product's code (else the user is told and false), which moves into nbpProduct.
    bool _takeProductPrinters(QList<DestinationInfo> &printers) const;
    void _abortRequest();
    void _endSession(int code);

    WindowState m_state;
    HttpDestinationForm m_form{m_state};
    DestinationInfo m_httpDestination;
    QList<DestinationInfo> m_printers;
    int _printerSelectDlgResult = OKCode;
    bool _isForAdd = false;
    QList<DestinationInfoPtr> _destinationsArray;
    DestinationInfoPtr m_record;
    DidEnd m_didEnd;
    std::optional<QStringList> m_supportedPrefixes;

    PrinterListRequest m_request;

    // Last, so that the view goes first and never sees the rest half destroyed.
    lobpress::LazyWindow m_window{*this};
};
