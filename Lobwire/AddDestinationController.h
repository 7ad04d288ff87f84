#pragma once
// The add-destination window: finds destinations and hands each one the user adds
// to the destination table of the preferences window, which opens it with its Add
// button. Three tabs: the browser tab lists the HTTP services found by DNS-SD
// ("_http._tcp", through the Avahi daemon) and, where AppleTalk is offered, the
// printers of the NBP lookups in the machine's zone; the HTTP tab takes the settings
// of an HTTP destination and asks that server for its printers; the select-printer
// tab offers the printers when the server reports several.
//
// Every search runs off the main thread and reports values to it; the window is
// usable at once and its list follows services that come and go. The searches start
// when the window first loads and run until the controller ends, so a reopened
// window shows the same, still growing, list. It is an ordinary window: neither a
// sheet nor modal. The view (ui/AddDestinationWindow) shows windowState() and
// forwards the user's actions.
//
// The launcher's build looks up no AppleTalk printers (variantPolicy().offersAppleTalk),
// has no proxy or login rows (proxyAndLoginShown), and reads each printer list per
// product (printerListPerProduct): it keeps each printer's device type from its
// product code, and tells a server without a printer list apart from one without a
// printer it supports.
//
// For the preferences window:
//
//   AddDestinationController::sharedInstance().showWindow({
//       [](const DestinationInfoPtr &record) { prefs.addDestinationInfo(record); },
//       [](const QString &name) { return prefs.isSameNameExists(name); }});

#include "Common/DestinationInfo.h"
#include "Common/LazyWindow.h"
#include "Lobwire/AddDestinationBrowserList.h"
#include "Lobwire/HttpDestinationForm.h"
#include "Lobwire/PrinterListRequest.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class AppleTalkBrowser;
class DnsSdBrowser;

class AddDestinationController : public QObject
{
    Q_OBJECT
public:
    /// The preferences window's side of the window: where an added destination goes
    /// (its `addDestinationInfo:`) and the name check before a server is asked (its
    /// `isSameNameExists:`). Either may be left empty.
    struct DestinationReceiver
    {
        std::function<void(const DestinationInfoPtr &record)> addDestinationInfo;
        std::function<bool(const QString &name)> isSameNameExists;
    };

    /// Tab and toolbar item identifiers.
    static inline const QString kBrowserTabIdentifier = QStringLiteral("AddDestinationByDefaultBrowser");
    static inline const QString kHttpTabIdentifier = QStringLiteral("AddDestinationByHttp");
    static inline const QString kSelectPrinterTabIdentifier = QStringLiteral("AddDestinationSelectPrinter");
    static inline const QString kToolbarIdentifier = QStringLiteral("ToolbarForTabView");
    /// The interface file, and the name under which the view keeps the window's frame.
    static inline const QString kInterfaceName = QStringLiteral("AddDestination");
    /// The DNS-SD service type browsed for.
    static inline const QString kServiceType = QStringLiteral("_http._tcp");

    enum class Tab { DefaultBrowser, Http, SelectPrinter };
    Q_ENUM(Tab)
    /// The fields that may be given the focus after an alert (the form's).
    using Field = HttpDestinationForm::Field;

    /// One toolbar item: identifier, label, and the HFS file type of its icon.
    struct ToolbarItem
    {
        QString identifier;
        QString label;
        QString iconFileType;
    };

    /// What the window shows; read it after each changed(). The HTTP tab's form
    /// (texts, typed values, enabled rows) is its base.
    struct WindowState : HttpDestinationForm::State
    {
        bool visible = false;
        Tab tab = Tab::DefaultBrowser;
        // Texts (set once the window has loaded). Captions are titles: the view
        // appends the ":" of a label.
        QString title;
        QString addTitle;
        QString nameColumnTitle, protocolColumnTitle, printerColumnTitle;
        QList<ToolbarItem> toolbarItems;
        // The browser tab.
        QList<AddDestinationBrowserList::RowText> browserRows;
        int selectedBrowserRow = -1;
        /// Why the network search finds nothing (no Avahi daemon...), empty while it works.
        QString searchNote;
        bool addEnabled = false;
        // The HTTP tab: asking the server for its printers.
        bool requestRunning = false;
        // The select-printer tab.
        QStringList printerNames;
        int selectedPrinterRow = -1;
    };

    /// The one instance, kept until exit.
    static AddDestinationController &sharedInstance();

    explicit AddDestinationController(QObject *parent = nullptr);
    ~AddDestinationController() override;

    void setWindowFactory(lobpress::WindowFactory factory) { m_window.setFactory(std::move(factory)); }
    /// Shows the window (loading it, and starting the searches, the first time) and
    /// makes \a receiver the place where added destinations go.
    void showWindow(DestinationReceiver receiver);
    /// The window was closed by the user; the searches go on, a printer-list request
    /// ends and its reply, should it still come, adds nothing.
    void windowWillClose();
    /// Loads the window (once): its texts, then the searches.
    void loadWindow();
    QObject *window() const { return m_window.view(); }
    bool isLoaded() const { return m_window.isLoaded(); }

    const WindowState &windowState() const { return m_state; }
    /// The printer-list requests still under way (one closed away ends soon, unheard).
    int printerListRequestsUnderWay() const { return m_request.runningCount(); }
    /// The browser tab's records, in the order found (the rows of the table).
    QList<DestinationInfoPtr> browserRecords() const { return m_browserList.records(); }

    // The window's actions.
    void addDestination();
    void _selectTab(const QString &identifier);
    void selectBrowserRow(int row);
    void selectPrinterRow(int row);
    /// The HTTP tab's settings as typed (the view binds its fields to it).
    HttpDestinationForm &form() { return m_form; }

    // Seams, set before the window loads.
    /// The product codes whose printers the HTTP tab keeps (the application's own by default).
    void setSupportedPrefixes(const QStringList &prefixes) { m_supportedPrefixes = prefixes; }
    /// Whether the AppleTalk lookups run (by default only where the system offers AppleTalk).
    void setAppleTalkEnabled(bool enabled) { m_appleTalkEnabled = enabled; }

signals:
    /// Anything but a browser row changed.
    void changed();
    /// A row of the browser tab came at the end, changed its texts, or went;
    /// windowState().browserRows holds the change already.
    void browserRowInserted(int row);
    void browserRowChanged(int row);
    void browserRowRemoved(int row);

private:
    void windowDidLoad();
    void startSearches();
    void browserRowAdded(int row);
    void browserRowUpdated(int row);
    void browserRowGone(int row);
    void _threadWillExit();
    void _setEnabledHttpControls(bool enabled);
    QStringList supportedPrefixes() const;
    void _startPrinterListRequest(const DestinationInfo &settings);
    void _printerListDidEnd(const HttpPrinterListOutcome &outcome);
    void _launcherPrinterListDidEnd(const HttpPrinterListOutcome &outcome);
    void _offerPrinters(const QList<DestinationInfo> &printers);
    void _addDestinationInfo(const DestinationInfoPtr &record);

    WindowState m_state;
    HttpDestinationForm m_form{m_state};
    DestinationReceiver m_receiver;
    AddDestinationBrowserList m_browserList;
    QList<DestinationInfo> _printers;
    QString m_typedServerAddress;
    QString m_typedName;
    std::optional<QStringList> m_supportedPrefixes;
    std::optional<bool> m_appleTalkEnabled;

    std::unique_ptr<DnsSdBrowser> m_dnsSd;
    std::unique_ptr<AppleTalkBrowser> m_appleTalk;
    PrinterListRequest m_request;

    // Last, so that the view goes first and never sees the rest half destroyed.
    lobpress::LazyWindow m_window{*this};
};
