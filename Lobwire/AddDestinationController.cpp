/*
 * Runs the add-destination window: it collects printers from the DNS-SD and AppleTalk searches,
 * takes the HTTP form's input and passes the chosen record to the DestinationReceiver given to
 * showWindow(). Loading the window starts the searches, whose signals change m_browserList first
 * and then the matching row of m_state.browserRows. Adding from the HTTP tab starts a printer-list
 * request; its end leads through _printerListDidEnd() to _offerPrinters(), which adds a single
 * printer at once or opens the selection tab. Views follow changed() and the row signals, so the
 * state must be settled before either is emitted.
 */
#include "Lobwire/AddDestinationController.h"

#include "Common/AppPreference.h"
#include "Common/BuildVariant.h"
#include "Common/BundleSupport.h"
#include "Common/SystemHelpers.h"
#include "Common/cgi/LobpressHttpCmd.h"
#include "Lobwire/AddDestinationLauncherReply.h"
#include "Lobwire/AppleTalkBrowser.h"
#include "Lobwire/DnsSdBrowser.h"
#include "platform/SystemLog.h"

#include <algorithm>

namespace {

/// The HFS file types whose icons the toolbar items show.
const QString kAppleTalkIconType = QStringLiteral("atlk");
const QString kHttpIconType = QStringLiteral("htps");

} // namespace

AddDestinationController &AddDestinationController::sharedInstance()
{
    static auto *instance = new AddDestinationController; // kept until exit
    return *instance;
}

AddDestinationController::AddDestinationController(QObject *parent) : QObject(parent)
{
    // The form's changes are passed on as the controller's own, so a view has one signal to follow
    // for both.
    connect(&m_form, &HttpDestinationForm::changed, this, &AddDestinationController::changed);
    connect(&m_request, &PrinterListRequest::finished, this, &AddDestinationController::_printerListDidEnd);
    connect(&m_request, &PrinterListRequest::dropped, this, [](quint64 requestId) {
        // A reply nobody waits for any more: the window was closed, or the controller goes.
        if (variantPolicy().logsWindowActions)
            platform::log::writef(QStringLiteral("## unknown session %@"), {QString::number(requestId)});
    });
}

AddDestinationController::~AddDestinationController()
{
    m_window.deleteView();
    // The searches end before the list they report to.
    m_dnsSd.reset();
    m_appleTalk.reset();
}

// --- showing and loading ----------------------------------------------------------

void AddDestinationController::showWindow(DestinationReceiver receiver)
{
    // Replaced on each call, even when the window is already loaded, so Add reports to whoever
    // showed the window last.
    m_receiver = std::move(receiver);
    loadWindow();
    m_state.visible = true;
    emit changed();
}

void AddDestinationController::windowWillClose()
{
    if (!m_state.visible)
        return;
    // Cleared before the request is aborted, so that the changed() sent while the controls are
    // enabled again already shows the window as closed. That signal stands in for the one below.
    m_state.visible = false;
    if (m_state.requestRunning) {
        m_request.abort();
        _setEnabledHttpControls(true); // emits changed()
        return;
    }
    emit changed();
}

void AddDestinationController::loadWindow()
{
    // Loading and showing are separate: the texts are set and the searches started only when
    // load() answers true, not each time the window is shown.
    if (m_window.load())
        windowDidLoad();
}

void AddDestinationController::windowDidLoad()
{
    m_state.title = BSLocalizedString("Add Destination");
    m_state.addTitle = BSLocalizedString("Add");
    m_state.nameColumnTitle = BSLocalizedString("Printer Name");
    m_state.protocolColumnTitle = BSLocalizedString("Protocol");
    m_state.printerColumnTitle = BSLocalizedString("Printer");
    m_state.toolbarItems = {ToolbarItem{kBrowserTabIdentifier, BSLocalizedString("AppleTalk"), kAppleTalkIconType},
                            ToolbarItem{kHttpTabIdentifier, BSLocalizedString("Http"), kHttpIconType}};

    // Add starts disabled and must be reset before startSearches(), which may enable it at once
    // when there is no lookup to wait for.
    m_state.addEnabled = false;
    m_state.tab = Tab::DefaultBrowser;
    m_form.loadTexts();
    m_form.loadValues(DestinationInfo());
    // Called before the controls are enabled, so the changed() sent by the last line also carries
    // what the searches set in the state.
    startSearches();
    m_form.setEnabledControls(true, true); // emits changed()
}

void AddDestinationController::startSearches()
{
    m_dnsSd = std::make_unique<DnsSdBrowser>();
    connect(m_dnsSd.get(), &DnsSdBrowser::serviceFound, this, [this](const DnsSdService &service) {
        // The list answers nullopt for a service it already has; announcing a row then would put
        // the state out of step with the list.
        if (const std::optional<int> row = m_browserList.addService(service))
            browserRowAdded(*row);
    });
    connect(m_dnsSd.get(), &DnsSdBrowser::serviceRemoved, this, [this](const DnsSdService &service) {
        if (const std::optional<int> row = m_browserList.removeService(service))
            browserRowGone(*row);
    });
    connect(m_dnsSd.get(), &DnsSdBrowser::serviceResolved, this,
            [this](const DnsSdService &service, const QString &hostName, quint16 port) {
                if (const std::optional<int> row = m_browserList.resolveService(
                        service, DnsSdBrowser::serverAddress(hostName, port)))
                    browserRowUpdated(*row);
            });
    connect(m_dnsSd.get(), &DnsSdBrowser::searchFailed, this, [this](const QString &reason) {
        m_state.searchNote =
            BSLocalizedString("Printers on the network cannot be searched: %@").replace(QStringLiteral("%@"), reason);
        emit changed();
    });
    // Started after the connections are made, so that nothing reported early is lost.
    m_dnsSd->start(kServiceType);

    // The launcher looks up no AppleTalk printers.
    const bool appleTalk = variantPolicy().offersAppleTalk && m_appleTalkEnabled.value_or(isSystemSupportedAppleTalk());
    const QStringList types = appleTalk ? AppleTalkBrowser::nbpTypes() : QStringList();
    if (types.isEmpty()) {
        // No lookup will report its end, which alone would enable Add: nothing to wait for.
        m_state.addEnabled = true;
        return;
    }
    m_appleTalk = std::make_unique<AppleTalkBrowser>();
    connect(m_appleTalk.get(), &AppleTalkBrowser::printersFound, this,
            [this](const QString &, const QList<DestinationInfo> &printers) {
                // Taken before the append, so the loop visits just the new rows: with 3 rows
                // present and 2 printers found, it announces rows 3 and 4.
                const int first = m_browserList.count();
                const QList<quint64> rowIds = m_browserList.appendRecords(printers);
                for (int row = first; row < m_browserList.count(); ++row)
                    browserRowAdded(row);
                // The queries carry row ids and not indexes, because a service above may be
                // removed before the answer comes, which shifts the rows.
                for (const quint64 rowId : rowIds) {
                    if (const DestinationInfoPtr record = m_browserList.recordWithId(rowId))
                        m_appleTalk->startDeviceTypeQuery(rowId, *record);
                }
            });
    connect(m_appleTalk.get(), &AppleTalkBrowser::lookupEnded, this, &AddDestinationController::_threadWillExit);
    // setDeviceType() answers nullopt for a code of 0 or a row that has gone, and the view is then
    // left alone.
    connect(m_appleTalk.get(), &AppleTalkBrowser::deviceTypeFound, this, [this](quint64 rowId, qint32 code) {
        if (const std::optional<int> row = m_browserList.setDeviceType(rowId, code))
            browserRowUpdated(*row);
    });
    m_appleTalk->start(types);
}

// Each search event touches one row: the state and the view follow that row alone
// (a rebuild of every row per event costs quadratic time on a busy network).
void AddDestinationController::browserRowAdded(int row)
{
    // The state's rows run parallel to m_browserList. A new row is the last one in the list, so
    // its index must equal the number of rows copied so far; rows therefore have to be announced
    // one by one in ascending order.
    Q_ASSERT(row == m_state.browserRows.size());
    m_state.browserRows.append(m_browserList.rowText(row));
    emit browserRowInserted(row);
}

void AddDestinationController::browserRowUpdated(int row)
{
    Q_ASSERT(row >= 0 && row < m_state.browserRows.size());
    m_state.browserRows[row] = m_browserList.rowText(row);
    emit browserRowChanged(row);
}

void AddDestinationController::browserRowGone(int row)
{
    Q_ASSERT(row >= 0 && row < m_state.browserRows.size());
    // m_browserList has already dropped the row, so only the copy is removed here; its text can no
    // longer be read from the list.
    m_state.browserRows.removeAt(row);
    emit browserRowRemoved(row);
    // The selection stays with its service: gone with it, one up when a row above went.
    if (m_state.selectedBrowserRow < row)
        return;
    // With row 5 selected, losing row 2 makes the selection 4, losing row 5 makes it -1, and
    // losing row 7 has already returned above. No selection (-1) is below each valid row and
    // returns there too.
    if (m_state.selectedBrowserRow == row)
        m_state.selectedBrowserRow = -1;
    else
        --m_state.selectedBrowserRow;
    emit changed();
}

// The end of a lookup enables Add. A further end finds it enabled and sends no needless changed().
void AddDestinationController::_threadWillExit()
{
    if (m_state.addEnabled)
        return;
    m_state.addEnabled = true;
    emit changed();
}

// --- tabs and rows ----------------------------------------------------------------

void AddDestinationController::_selectTab(const QString &identifier)
{
    // An unknown identifier leaves the tab as it is and emits nothing.
    if (identifier == kBrowserTabIdentifier)
        m_state.tab = Tab::DefaultBrowser;
    else if (identifier == kHttpTabIdentifier)
        m_state.tab = Tab::Http;
    else if (identifier == kSelectPrinterTabIdentifier)
        m_state.tab = Tab::SelectPrinter;
    else
        return;
    emit changed();
}

void AddDestinationController::selectBrowserRow(int row)
{
    // An index outside the list is stored as -1, no selection, so a stale row from the view cannot
    // linger in the state.
    m_state.selectedBrowserRow = row >= 0 && row < m_browserList.count() ? row : -1;
    emit changed();
}

void AddDestinationController::selectPrinterRow(int row)
{
    m_state.selectedPrinterRow = row >= 0 && row < _printers.size() ? row : -1;
    emit changed();
}

// --- the HTTP tab ----------------------------------------------------------------

void AddDestinationController::_setEnabledHttpControls(bool enabled)
{
    // Set before the form is called, because setEnabledControls() emits changed() and listeners
    // must see the flag and the controls agree. The assertion checks that the form has updated the
    // server field's state to match.
    m_state.requestRunning = !enabled;
    m_form.setEnabledControls(enabled, true);
    Q_ASSERT(m_state.serverEnabled != m_state.requestRunning);
}

// --- Add --------------------------------------------------------------------------

void AddDestinationController::_addDestinationInfo(const DestinationInfoPtr &record)
{
    // A null record or a receiver without the callback is passed over silently.
    if (record && m_receiver.addDestinationInfo)
        m_receiver.addDestinationInfo(record);
}

// What Add does depends on the tab: the browser tab hands over the selected row, the selection tab
// hands over the chosen printer and returns to the HTTP tab, and the HTTP tab only starts a
// request whose reply arrives later.
void AddDestinationController::addDestination()
{
    if (!m_state.addEnabled)
        return;
    switch (m_state.tab) {
    case Tab::DefaultBrowser:
        // A copy: the row goes on following its service, the added destination does not.
        if (const DestinationInfoPtr record = m_browserList.recordAt(m_state.selectedBrowserRow))
            _addDestinationInfo(record->copy());
        return;
    case Tab::SelectPrinter: {
        if (m_state.selectedPrinterRow < 0 || m_state.selectedPrinterRow >= _printers.size())
            return;
        // Copied by value, since clearing _printers on the next line would destroy the element.
        // The selection is wound up and announced before the receiver is called, so the receiver
        // finds the window back on the HTTP tab.
        const DestinationInfo printer = _printers.at(m_state.selectedPrinterRow);
        _printers.clear();
        m_state.printerNames.clear();
        m_state.selectedPrinterRow = -1;
        m_state.tab = Tab::Http;
        emit changed();
        _addDestinationInfo(std::make_shared<DestinationInfo>(printer));
        return;
    }
    case Tab::Http: break;
    }

    // One request at a time: the fields it was started with are disabled meanwhile.
    if (m_state.requestRunning)
        return;
    // Only a filled form with an unused name reaches the network. The name check is skipped when
    // the receiver supplies no isSameNameExists.
    if (!m_form.checkFilled())
        return;
    if (m_receiver.isSameNameExists && m_receiver.isSameNameExists(m_state.destinationName)) {
        m_form.refuseSameName();
        return;
    }

    DestinationInfo settings;
    m_form.writeSettings(settings);
    // The reply is handled later, outside this call, so the name and address are kept as they were
    // when the request was started.
    m_typedName = m_state.destinationName;
    m_typedServerAddress = m_state.serverAddress;
    // Marks the request as running before it starts, because _printerListDidEnd() asserts that
    // flag.
    _setEnabledHttpControls(false);
    _startPrinterListRequest(settings);
}

// --- the printer-list request -----------------------------------------------------

QStringList AddDestinationController::supportedPrefixes() const
{
    // Prefixes set on the controller replace those from the preferences altogether; the two lists
    // are not merged.
    return m_supportedPrefixes ? *m_supportedPrefixes : AppPreference::sharedInstance().supportedIotTypesWithAppName();
}

void AddDestinationController::_startPrinterListRequest(const DestinationInfo &settings)
{
    // The launcher logs what a reply came to itself, with the reply.
    const auto failureLog = variantPolicy().printerListPerProduct ? httpauth::FailureLog::ByCaller
                                                                  : httpauth::FailureLog::ByRequest;
    m_request.start(settings, supportedPrefixes(), httpauth::PrinterName::WithProductCode, failureLog);
}

void AddDestinationController::_printerListDidEnd(const HttpPrinterListOutcome &outcome)
{
    Q_ASSERT(m_state.requestRunning); // a closed window's request was aborted
    // Done before the outcome is looked at, so that each path below, including the early returns
    // on failure, leaves the form usable again.
    _setEnabledHttpControls(true);
    if (variantPolicy().printerListPerProduct) {
        _launcherPrinterListDidEnd(outcome);
        return;
    }
    const char *noReplyKey = variantPolicy().noPrinterListReplyMessageKey;
    // False means there are no printers to offer; the form keeps its values for another try.
    if (!PrinterListRequest::alertUnlessPrinters(outcome, noReplyKey))
        return;

    // A copy, because the outcome is const and each printer's zone is about to be overwritten.
    QList<DestinationInfo> printers = outcome.printers;
    // The destination keeps the server address as the user typed it.
    for (DestinationInfo &printer : printers)
        printer.setNbpZone(m_typedServerAddress);
    _offerPrinters(printers);
}

void AddDestinationController::_launcherPrinterListDidEnd(const HttpPrinterListOutcome &outcome)
{
    const char *noReplyKey = variantPolicy().noPrinterListReplyMessageKey;
    // An exception is reported as it came, before any attempt to read printers from the reply.
    if (outcome.kind == HttpPrinterListOutcome::Kind::Exception) {
        PrinterListRequest::alertUnlessPrinters(outcome, noReplyKey);
        return;
    }
    if (outcome.reply) {
        const QUrl url = LobpressHttpCmdExtensionMethods::lobpressCgiUrl(m_typedServerAddress, nullptr);
        platform::log::writef(QStringLiteral("response from %@"), {url.toString()});
    }
    // The launcher reads the reply itself: each printer's device type comes from its
    // product code.
    const adddestination::LauncherPrinters found = adddestination::launcherPrintersOfReply(
        outcome.reply, m_typedName, m_typedServerAddress, supportedPrefixes());
    if (found.kind != adddestination::LauncherPrinters::Kind::Printers) {
        // A fresh outcome describes the failure found while reading the reply. noReply is set only
        // when there was no printer list; other failures leave it false, so the two cases can be
        // told apart in the alert.
        HttpPrinterListOutcome failed;
        failed.noReply = found.kind == adddestination::LauncherPrinters::Kind::NoPrinterList;
        PrinterListRequest::alertUnlessPrinters(failed, noReplyKey);
        return;
    }
    _offerPrinters(found.printers);
}

// Ends both the ordinary and the launcher path. A single printer needs no choice and goes straight
// to the receiver, with the tab left unchanged.
void AddDestinationController::_offerPrinters(const QList<DestinationInfo> &printers)
{
    if (printers.size() == 1) {
        _addDestinationInfo(std::make_shared<DestinationInfo>(printers.front()));
        return;
    }
    // _printers and printerNames are filled in the same order, since addDestination() uses the row
    // selected among the names as an index into _printers.
    _printers = printers;
    m_state.printerNames.clear();
    for (const DestinationInfo &printer : std::as_const(_printers))
        m_state.printerNames.append(printer.nbpObject());
    // The first printer is preselected, so Add works at once on the selection tab.
    m_state.selectedPrinterRow = 0;
    m_state.tab = Tab::SelectPrinter;
    emit changed();
}
