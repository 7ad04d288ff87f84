#include "Lobwire/HttpAuthWinController.h"

#include "Common/Alerts.h"
#include "Common/AppPreference.h"
#include "Common/BuildVariant.h"
#include "Common/BundleSupport.h"
#include "platform/Alert.h"
#include "platform/SystemLog.h"

#include <QEventLoop>

#include <algorithm>

namespace {

/// Said when the select-printer window's OK finds no printer chosen.
const char *const kNoPrinterSelectedKey = "msgHttpNoPrinterSelected";

} // namespace

HttpAuthWinController &HttpAuthWinController::sharedInstance()
{
    static HttpAuthWinController *instance = new HttpAuthWinController; // kept until exit
    return *instance;
}

HttpAuthWinController::HttpAuthWinController(QObject *parent) : QObject(parent)
{
    connect(&m_form, &HttpDestinationForm::changed, this, &HttpAuthWinController::changed);
    connect(&m_request, &PrinterListRequest::finished, this, &HttpAuthWinController::_updateAfterThreadExit);
}

HttpAuthWinController::~HttpAuthWinController()
{
    m_window.deleteView();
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
    m_form.loadTexts();
    m_state.selectPrinterTitle = BSLocalizedString("Select printer");
    // The launcher's choose button says what it does.
    m_state.selectPrinterOkTitle = BSLocalizedString(variantPolicy().selectPrinterButtonKey);
    m_state.selectPrinterCancelTitle = BSLocalizedString("Cancel");
    m_state.printerColumnTitle = BSLocalizedString("Printer");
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
    const DestinationInfo empty;
    const DestinationInfo &from = record ? *record : empty;
    // The working record starts each run with the caller's printer and nothing of
    // an earlier run: an OK in the select-printer window without a row keeps that
    // printer, never one of another server chosen before.
    m_httpDestination = DestinationInfo();
    m_httpDestination.setNbpObject(from.nbpObject());
    m_httpDestination.setNbpType(from.nbpType());
    if (variantPolicy().recordsKeepProduct)
        m_httpDestination.setNbpProduct(from.nbpProduct());
    m_form.loadValues(from);
    m_state.okEnabled = true;
    m_state.requestRunning = false;
    m_state.selectPrinterVisible = false;
    m_state.printerNames.clear();
    m_state.selectedPrinterRow = -1;
    m_state.selectPrinterOkEnabled = false;
    m_state.visible = true;
    m_form.setEnabledControls(true, forAdd); // emits changed()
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

// --- the dialog's state --------------------------------------------------------------

void HttpAuthWinController::_setEnabledControls(bool enabled)
{
    // One request at a time: OK comes back when the running one has ended.
    m_state.okEnabled = enabled;
    m_state.requestRunning = !enabled;
    // The name of a destination being edited is never changed here, whatever a
    // request that ended meanwhile re-enables.
    m_form.setEnabledControls(enabled, _isForAdd);
    Q_ASSERT(m_state.okEnabled != m_state.requestRunning);
}

// --- OK and Cancel -------------------------------------------------------------------

void HttpAuthWinController::okButton()
{
    if (!m_state.visible || !m_state.okEnabled || m_state.selectPrinterVisible)
        return;
    if (!m_form.checkFilled())
        return;
    if (_isForAdd) {
        const bool used = std::any_of(
            _destinationsArray.cbegin(), _destinationsArray.cend(), [this](const DestinationInfoPtr &destination) {
                return destination && destination->httpDestinationName() == m_state.destinationName;
            });
        if (used) {
            m_form.refuseSameName();
            return;
        }
    }

    m_form.writeSettings(m_httpDestination);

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
    const QStringList prefixes = m_supportedPrefixes ? *m_supportedPrefixes
                                                     : AppPreference::sharedInstance().supportedIotTypesWithAppName();
    // The launcher keeps the product code of each name to check it and to store it.
    const auto printerName = variantPolicy().printerListPerProduct ? httpauth::PrinterName::WithProductCode
                                                                   : httpauth::PrinterName::WithoutProductCode;
    m_request.start(m_httpDestination, prefixes, printerName, httpauth::FailureLog::ByRequest);
}

void HttpAuthWinController::_abortRequest()
{
    m_request.abort();
}

void HttpAuthWinController::_updateAfterThreadExit(const HttpPrinterListOutcome &outcome)
{
    if (!m_state.visible || !m_state.requestRunning)
        return;
    _setEnabledControls(true);
    if (!PrinterListRequest::alertUnlessPrinters(outcome, variantPolicy().noPrinterListReplyMessageKey))
        return;

    QList<DestinationInfo> printers = outcome.printers;
    if (variantPolicy().printerListPerProduct && !_takeProductPrinters(printers))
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
    // A destination is saved only with a printer of this server: without a chosen
    // row (the selection clicked away) the window says so and stays.
    if (m_state.selectedPrinterRow < 0 || m_state.selectedPrinterRow >= m_printers.size()) {
        platform::beep();
        WarningAlert(BSLocalizedString(kNoPrinterSelectedKey));
        return;
    }
    m_httpDestination = m_printers.at(m_state.selectedPrinterRow);
    Q_ASSERT(!m_httpDestination.nbpObject().isEmpty());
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
        if (variantPolicy().recordsKeepProduct)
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
