#include "Lobwire/HttpAuthWinController.h"

#include "Lobwire/HttpProxyRows.h"

#include "Common/Alerts.h"
#include "Common/AppPreference.h"
#include "Common/BuildVariant.h"
#include "Common/BundleSupport.h"
#include "platform/Alert.h"
#include "platform/Exception.h"
#include "platform/SystemLog.h"

#include <QEventLoop>
#include <QThread>

#include <algorithm>

namespace {

/// An empty text that is not null: the record's setters pass over a null text, so a
/// field the user emptied would otherwise keep its old value.
QString typed(const QString &value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

} // namespace

HttpAuthWinController &HttpAuthWinController::sharedInstance()
{
    static HttpAuthWinController *instance = new HttpAuthWinController; // kept until exit
    return *instance;
}

HttpAuthWinController::HttpAuthWinController(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<HttpPrinterListOutcome>();
}

HttpAuthWinController::~HttpAuthWinController()
{
    m_window.deleteView();
    _abortRequest();
    for (QThread *thread : m_threads) {
        thread->disconnect(this);
        thread->quit();
        thread->wait();
        delete thread;
    }
}

void HttpAuthWinController::loadWindow()
{
    if (m_window.load())
        windowDidLoad();
}

void HttpAuthWinController::windowDidLoad()
{
    m_state.cancelTitle = BSLocalizedString("Cancel");
    m_state.okTitle = BSLocalizedString("OK");
    m_state.nameCaption = BSLocalizedString("Destination name");
    m_state.serverCaption = BSLocalizedString("Server address");
    m_state.proxyHostCaption = BSLocalizedString("Proxy");
    m_state.proxyPortCaption = BSLocalizedString("Port");
    m_state.loginCaption = BSLocalizedString("Login name");
    m_state.passwordCaption = BSLocalizedString("Password");
    m_state.useProxyTitle = BSLocalizedString("Use proxy");
    m_state.useAuthenticationTitle = BSLocalizedString("User authentication is required");
    m_state.selectPrinterTitle = BSLocalizedString("Select printer");
    // The launcher's choose button says what it does.
    m_state.selectPrinterOkTitle = BSLocalizedString(buildVariant().isLauncher() ? "select" : "OK");
    m_state.selectPrinterCancelTitle = BSLocalizedString("Cancel");
    m_state.printerColumnTitle = BSLocalizedString("Printer");
    m_state.placeholderFormat = BSLocalizedString("Placeholder Max chars");
    m_state.portToolTipFormat = BSLocalizedString("Specify %@ for %@.");
    m_state.rangeFormat = BSLocalizedString("%@ - %@%@");
    m_state.characterSet = BSLocalizedString("characterSet_isprint");
    emit changed();
}

void HttpAuthWinController::openHttpAuthWin(const DestinationInfoPtr &record, const QList<DestinationInfoPtr> &list,
                                            bool forAdd, DidEnd didEnd)
{
    // One run at a time: a run still open ends as cancelled, so its caller is told.
    if (m_state.visible)
        cancelButton();
    loadWindow();
    _isForAdd = forAdd;
    _destinationsArray = list;
    m_record = record;
    m_didEnd = std::move(didEnd);
    _printerSelectDlgResult = OKCode;

    m_state.title = BSLocalizedString(forAdd ? "strAddHttpSetting" : "strEditHttpSetting");
    m_state.nameEnabled = forAdd;
    const DestinationInfo empty;
    const DestinationInfo &from = record ? *record : empty;
    // The working record starts each run with the caller's printer and nothing of
    // an earlier run: an OK in the select-printer window without a row keeps that
    // printer, never one of another server chosen before.
    m_httpDestination = DestinationInfo();
    m_httpDestination.setNbpObject(from.nbpObject());
    m_httpDestination.setNbpType(from.nbpType());
    if (buildVariant().isLauncher())
        m_httpDestination.setNbpProduct(from.nbpProduct());
    m_state.settingName = typed(from.httpDestinationName());
    m_state.serverAddress = typed(from.nbpZone());
    m_state.useProxy = from.isUseProxy();
    m_state.proxyHost = typed(from.proxyHost());
    m_state.proxyPort = QString::number(from.proxyPort());
    m_state.useAuthentication = from.isUseAuthentication();
    m_state.userName = typed(from.userName());
    m_state.password = typed(from.password());
    m_state.serverEnabled = true;
    m_state.useProxyEnabled = true;
    m_state.okEnabled = true;
    m_state.requestRunning = false;
    m_state.selectPrinterVisible = false;
    m_state.printerNames.clear();
    m_state.selectedPrinterRow = -1;
    m_state.selectPrinterOkEnabled = false;
    m_state.visible = true;
    clickedUseProxy(m_state.useProxy);
}

bool HttpAuthWinController::showHttpAuthWin(const DestinationInfoPtr &record, const QList<DestinationInfoPtr> &list,
                                            bool forAdd)
{
    bool filled = false;
    QEventLoop loop;
    openHttpAuthWin(record, list, forAdd, [&filled, &loop](bool answer) {
        filled = answer;
        loop.quit();
    });
    if (m_state.visible)
        loop.exec();
    return filled;
}

// --- the dialog's fields -------------------------------------------------------------

void HttpAuthWinController::setSettingName(const QString &value)
{
    m_state.settingName = typed(value);
}

void HttpAuthWinController::setServerAddress(const QString &value)
{
    m_state.serverAddress = typed(value);
}

void HttpAuthWinController::setProxyHost(const QString &value)
{
    m_state.proxyHost = typed(value);
}

void HttpAuthWinController::setProxyPort(const QString &value)
{
    m_state.proxyPort = typed(value);
}

void HttpAuthWinController::setUserName(const QString &value)
{
    m_state.userName = typed(value);
}

void HttpAuthWinController::setPassword(const QString &value)
{
    m_state.password = typed(value);
}

void HttpAuthWinController::clickedUseProxy(bool on)
{
    m_state.useProxy = on;
    clickedUserAuthentication(m_state.useAuthentication);
}

void HttpAuthWinController::clickedUserAuthentication(bool on)
{
    m_state.useAuthentication = on;
    const HttpProxyRowsEnabled rows = httpProxyRowsEnabled(m_state.useProxy, m_state.useProxyEnabled, on);
    m_state.proxyEnabled = rows.proxyFields;
    m_state.useAuthenticationEnabled = rows.useAuthentication;
    m_state.loginEnabled = rows.loginFields;
    emit changed();
}

void HttpAuthWinController::_setEnabledControls(bool enabled)
{
    // The name of a destination being edited is never changed here, whatever a
    // request that ended meanwhile re-enables.
    m_state.nameEnabled = enabled && _isForAdd;
    m_state.serverEnabled = enabled;
    m_state.useProxyEnabled = enabled;
    // One request at a time: OK comes back when the running one has ended.
    m_state.okEnabled = enabled;
    m_state.requestRunning = !enabled;
    clickedUseProxy(m_state.useProxy);
}

// --- OK and Cancel -------------------------------------------------------------------

bool HttpAuthWinController::_checkEmpty(const QString &value, Field field, const QString &messageKey)
{
    if (!value.isEmpty())
        return true;
    platform::beep();
    WarningAlert(BSLocalizedString(messageKey));
    emit makeFirstResponder(field);
    return false;
}

void HttpAuthWinController::okButton()
{
    if (!m_state.visible || !m_state.okEnabled || m_state.selectPrinterVisible)
        return;
    if (m_state.nameEnabled
        && !_checkEmpty(m_state.settingName, Field::SettingName, QStringLiteral("msgHttpEmptyHttpSettingName")))
        return;
    if (m_state.serverEnabled
        && !_checkEmpty(m_state.serverAddress, Field::ServerAddress, QStringLiteral("msgHttpEmptyProxyAddress")))
        return;
    if (m_state.proxyEnabled
        && !_checkEmpty(m_state.proxyHost, Field::ProxyHost, QStringLiteral("msgHttpEmptyProxyAddress")))
        return;
    if (_isForAdd) {
        const bool used = std::any_of(
            _destinationsArray.cbegin(), _destinationsArray.cend(), [this](const DestinationInfoPtr &destination) {
                return destination && destination->httpDestinationName() == m_state.settingName;
            });
        if (used) {
            platform::beep();
            WarningAlert(BSLocalizedString("msgSameHttpSettingExists"));
            emit makeFirstResponder(Field::SettingName);
            return;
        }
    }

    m_httpDestination.setHttpDestinationName(m_state.settingName);
    m_httpDestination.setNbpZone(m_state.serverAddress);
    m_httpDestination.setIsUseProxy(m_state.useProxy);
    m_httpDestination.setProxyHost(m_state.proxyHost);
    m_httpDestination.setProxyPort(DestinationInfo::intValueOfText(m_state.proxyPort));
    m_httpDestination.setIsUseAuthentication(m_state.useAuthentication);
    m_httpDestination.setUserName(m_state.userName);
    m_httpDestination.setPassword(m_state.password);

    _setEnabledControls(false);
    _startPrinterListRequest();
}

void HttpAuthWinController::cancelButton()
{
    if (!m_state.visible)
        return;
    if (m_state.requestRunning) {
        // The request ends at once and its outcome, should it still arrive, is dropped.
        _abortRequest();
        _setEnabledControls(true);
    }
    _endSession(CancelCode);
}

// --- the printer-list request ----------------------------------------------------------

void HttpAuthWinController::_startPrinterListRequest()
{
    m_abortFlag = std::make_shared<std::atomic_bool>(false);
    const quint64 requestId = ++m_requestId;
    const QStringList prefixes = m_supportedPrefixes ? *m_supportedPrefixes
                                                     : AppPreference::sharedInstance().supportedIotTypesWithAppName();
    auto *thread = new QThread;
    // The launcher keeps the product code of each name to check it and to store it.
    const auto printerName = buildVariant().isLauncher() ? httpauth::PrinterName::WithProductCode
                                                         : httpauth::PrinterName::WithoutProductCode;
    auto *worker = new HttpAuthPrinterListWorker(requestId, m_httpDestination, prefixes, m_abortFlag, printerName);
    worker->moveToThread(thread);
    connect(thread, &QThread::started, worker, &HttpAuthPrinterListWorker::run);
    connect(worker, &HttpAuthPrinterListWorker::finished, this, &HttpAuthWinController::_updateAfterThreadExit,
            Qt::QueuedConnection);
    connect(worker, &HttpAuthPrinterListWorker::finished, thread, &QThread::quit);
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(thread, &QThread::finished, this, [this, thread] {
        m_threads.erase(std::remove(m_threads.begin(), m_threads.end(), thread), m_threads.end());
        thread->wait();
        delete thread;
    });
    m_threads.push_back(thread);
    thread->start();
}

void HttpAuthWinController::_abortRequest()
{
    if (m_abortFlag)
        m_abortFlag->store(true);
    m_abortFlag.reset();
    ++m_requestId; // whatever is still under way is no longer awaited
}

void HttpAuthWinController::_updateAfterThreadExit(quint64 requestId, const HttpPrinterListOutcome &outcome)
{
    if (requestId != m_requestId || !m_state.visible || !m_state.requestRunning)
        return;
    m_abortFlag.reset();
    _setEnabledControls(true);
    switch (outcome.kind) {
    case HttpPrinterListOutcome::Kind::Exception:
        ExceptionAlert(platform::Exception(outcome.exceptionName, outcome.exceptionReason));
        return;
    case HttpPrinterListOutcome::Kind::Failed:
        platform::beep();
        // A server that gave nothing back is told from one whose list held no
        // printer this program can use.
        if (!outcome.noReply)
            WarningAlert(BSLocalizedString(httpauth::kNoSuitablePrinterMessage));
        else
            WarningAlert(BSLocalizedString(buildVariant().isLauncher() ? "msgNetworkHasBeenDisconnectedDuringTransfer"
                                                                       : "msgHttpCantGetPrinterList"));
        return;
    case HttpPrinterListOutcome::Kind::Printers: break;
    }

    QList<DestinationInfo> printers = outcome.printers;
    if (buildVariant().isLauncher() && !_takeProductPrinters(printers))
        return;
    _setPrinters(printers);
    if (m_printers.size() == 1) {
        m_httpDestination = m_printers.front();
        _endSession(OKCode);
        return;
    }
    m_state.printerNames.clear();
    for (const DestinationInfo &printer : std::as_const(m_printers))
        m_state.printerNames.append(printer.nbpObject());
    m_state.selectedPrinterRow = 0;
    m_state.selectPrinterOkEnabled = true;
    m_state.selectPrinterVisible = true;
    emit changed();
}

bool HttpAuthWinController::_takeProductPrinters(QList<DestinationInfo> &printers) const
{
    // A server of the launcher's selected product only: one printer of another
    // product refuses the whole list.
    const QString code = launcherSelectedProductCode();
    for (const DestinationInfo &printer : std::as_const(printers)) {
        if (code.isEmpty() || !printer.nbpObject().startsWith(code)) {
            platform::log::write(QStringLiteral("### ## unselected product printer"));
            platform::beep();
            WarningAlert(BSLocalizedString("msgHttpInvalidProduct"));
            return false;
        }
    }
    for (DestinationInfo &printer : printers) {
        const QString name = printer.nbpObject();
        printer.setNbpProduct(name.left(httpauth::kProductCodeLength));
        printer.setNbpObject(name.mid(httpauth::kProductCodeLength));
    }
    return true;
}

void HttpAuthWinController::selectPrinterRow(int row)
{
    m_state.selectedPrinterRow = row >= 0 && row < m_printers.size() ? row : -1;
    emit changed();
}

void HttpAuthWinController::okButtonFromSub()
{
    if (!m_state.selectPrinterVisible)
        return;
    // Without a chosen row the working record stays as it is: an edit keeps its
    // printer, and the typed settings are taken all the same.
    if (m_state.selectedPrinterRow >= 0)
        m_httpDestination = m_printers.at(m_state.selectedPrinterRow);
    m_state.selectPrinterVisible = false;
    _printerSelectDlgResult = OKCode;
    _endSession(_printerSelectDlgResult);
}

void HttpAuthWinController::cancelButtonFromSub()
{
    if (!m_state.selectPrinterVisible)
        return;
    // Cancelling the choice cancels the whole dialog.
    m_state.selectPrinterVisible = false;
    _printerSelectDlgResult = CancelCode;
    _endSession(_printerSelectDlgResult);
}

void HttpAuthWinController::_endSession(int code)
{
    m_state.visible = false;
    m_state.selectPrinterVisible = false;
    const DestinationInfoPtr record = std::exchange(m_record, nullptr);
    const bool filled = code == OKCode && record;
    if (filled) {
        record->setNbpObject(m_httpDestination.nbpObject());
        record->setNbpType(m_httpDestination.nbpType());
        record->setNbpZone(m_httpDestination.nbpZone());
        record->setIotType(m_httpDestination.iotType());
        record->setIotSubType(m_httpDestination.iotSubType());
        record->setHttpDestinationName(m_httpDestination.httpDestinationName());
        if (buildVariant().isLauncher())
            record->setNbpProduct(m_httpDestination.nbpProduct());
        record->setIsUseProxy(m_httpDestination.isUseProxy());
        record->setProxyHost(m_httpDestination.proxyHost());
        record->setProxyPort(m_httpDestination.proxyPort());
        record->setIsUseAuthentication(m_httpDestination.isUseAuthentication());
        record->setUserName(m_httpDestination.userName());
        record->setPassword(m_httpDestination.password());
        record->setHostName(m_httpDestination.nbpZone());
    }
    _destinationsArray.clear();
    emit changed();
    if (DidEnd didEnd = std::exchange(m_didEnd, nullptr))
        didEnd(filled);
}
