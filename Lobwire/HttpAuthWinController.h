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
#include "Lobwire/HttpAuthPrinterList.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

class QThread;

class HttpAuthWinController : public QObject
{
    Q_OBJECT
public:
    /// The answers of a run: the caller's record was filled, or it was left alone.
    enum ResultCode : int { CancelCode = 0, OKCode = 1 };
    /// The caller's "did end" selector: true when the caller's record was filled.
    using DidEnd = std::function<void(bool filled)>;
    /// Makes the view of the controller (the view layer installs it).
    using WindowFactory = std::function<std::unique_ptr<QObject>()>;

    /// Field limits (bytes of the default C-string encoding) and the port range.
    static constexpr quint32 kMaxNameBytes = 21;
    static constexpr quint32 kMaxAddressBytes = 255;
    static constexpr quint32 kMaxUserNameBytes = 255;
    static constexpr quint32 kMaxPasswordBytes = 31;
    static constexpr qint32 kMinPort = 0;
    static constexpr qint32 kMaxPort = 65535;
    /// The name under which the view keeps the window's frame.
    static inline const QString kFrameAutosaveName = QStringLiteral("HttpAuthenticationWindow");

    /// The fields that may be given the focus after an alert.
    enum class Field { None, SettingName, ServerAddress, ProxyHost };

    /// What the view shows; read it after each changed().
    struct WindowState
    {
        bool visible = false;
        QString title;
        // Texts (set once the window has loaded).
        // Captions are titles: the view appends the ":" of a label.
        QString okTitle, cancelTitle;
        QString nameCaption, serverCaption, proxyHostCaption, proxyPortCaption, loginCaption, passwordCaption;
        QString useProxyTitle, useAuthenticationTitle;
        QString placeholderFormat; ///< the byte fields' limit text, "%d" for the limit
        QString portToolTipFormat; ///< "Specify %@ for %@.": the range text, then the port's title
        QString rangeFormat;       ///< "%@ - %@%@": minimum, maximum, unit
        QString characterSet;      ///< the characters the address and login fields allow
        // The typed values.
        QString settingName, serverAddress, proxyHost, proxyPort, userName, password;
        bool useProxy = false;
        bool useAuthentication = false;
        // Enabled states.
        bool nameEnabled = true;
        bool serverEnabled = true;
        bool useProxyEnabled = true;
        bool proxyEnabled = false;             ///< proxy host and port with their labels
        bool useAuthenticationEnabled = false; ///< the authentication box
        bool loginEnabled = false;             ///< login name and password with their labels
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

    void setWindowFactory(WindowFactory factory) { m_window.setFactory(std::move(factory)); }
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
    void clickedUseProxy(bool on);
    void clickedUserAuthentication(bool on);
    void setSettingName(const QString &text);
    void setServerAddress(const QString &text);
    void setProxyHost(const QString &text);
    void setProxyPort(const QString &text);
    void setUserName(const QString &text);
    void setPassword(const QString &text);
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
    /// The view gives the field the keyboard focus (after an alert about it).
    void makeFirstResponder(HttpAuthWinController::Field field);

private:
    void windowDidLoad();
    /// Beeps, shows the warning and hands the field the focus when \a text is empty.
    bool _checkEmpty(const QString &text, Field field, const QString &messageKey);
    void _setEnabledControls(bool enabled);
    void _startPrinterListRequest();
    void _updateAfterThreadExit(quint64 requestId, const HttpPrinterListOutcome &outcome);
    /// The launcher's check of a printer list: every name begins with the selected
    /// product's code (else the user is told and false), which moves into nbpProduct.
    bool _takeProductPrinters(QList<DestinationInfo> &printers) const;
    void _abortRequest();
    void _endSession(int code);

    WindowState m_state;
    DestinationInfo m_httpDestination;
    QList<DestinationInfo> m_printers;
    int _printerSelectDlgResult = OKCode;
    bool _isForAdd = false;
    QList<DestinationInfoPtr> _destinationsArray;
    DestinationInfoPtr m_record;
    DidEnd m_didEnd;
    std::optional<QStringList> m_supportedPrefixes;

    // The printer-list request: the one whose outcome is awaited, and every worker
    // thread still running (a cancelled one ends on its own, soon).
    quint64 m_requestId = 0;
    std::shared_ptr<std::atomic_bool> m_abortFlag;
    std::vector<QThread *> m_threads;

    // Last, so that the view goes first and never sees the rest half destroyed.
    lobpress::LazyWindow m_window{*this};
};
