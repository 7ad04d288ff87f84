#include "Lobwire/ChooserSheetConroller.h"

#include "Common/Alerts.h"
#include "Common/AppPreference.h"
#include "Common/BuildVariant.h"
#include "Common/BundleSupport.h"
#include "platform/UserDefaults.h"
#include "Lobwire/ChooserZoneLookup.h"
#include "Lobwire/HttpAuthWinController.h"
#include "platform/Alert.h"
#include "platform/Exception.h"

#include <QTimer>

#include <algorithm>

namespace {

const QString kAppleTalkTitle = QStringLiteral("AppleTalk");
const QString kHttpTitle = QStringLiteral("HTTP");
const char *const kSaveFailedKey = "msgFailToSaveDestinations";

QStringList displayNames(const QList<DestinationInfoPtr> &list)
{
    QStringList names;
    names.reserve(list.size());
    for (const DestinationInfoPtr &record : list)
        names << (record ? record->objectNameForDisplay() : QString());
    return names;
}

/// The rows still inside a table of `count` rows, each once, in the order selected.
QList<int> validRows(const QList<int> &rows, qsizetype count)
{
    QList<int> valid;
    for (int row : rows) {
        if (row >= 0 && row < count && !valid.contains(row))
            valid << row;
    }
    return valid;
}

} // namespace

ChooserSheetConroller &ChooserSheetConroller::sharedInstance()
{
    static auto *instance = new ChooserSheetConroller; // kept until exit
    return *instance;
}

bool ChooserSheetConroller::sameRows(const QList<int> &a, const QList<int> &b)
{
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend());
}

ChooserSheetConroller::ChooserSheetConroller(HttpAuthWinController *httpDialog, QObject *parent)
    : QObject(parent),
      m_httpDialog(httpDialog),
      m_lookup(std::make_unique<ChooserZoneLookup>()),
      _timer(std::make_unique<QTimer>()),
      m_typeAhead(std::make_unique<ChooserTimerDelayedCall>(),
                  [this](Table table, const QString &searchText) { emit selectRowByPartialString(table, searchText); })
{
    connect(_timer.get(), &QTimer::timeout, this, &ChooserSheetConroller::_timerFireMethod);
    connect(m_lookup.get(), &ChooserZoneLookup::lookupFailed, this, [](const QString &name, const QString &reason) {
        // No result is stored for the zone: its progress keeps running until
        // another lookup ends.
        ExceptionAlert(platform::Exception(name, reason));
    });
}

ChooserSheetConroller::~ChooserSheetConroller() = default;

void ChooserSheetConroller::setPollInterval(std::chrono::milliseconds interval)
{
    m_pollInterval = interval;
}

void ChooserSheetConroller::setTypeAheadDelayedCall(std::unique_ptr<ChooserDelayedCall> delayedCall)
{
    m_typeAhead.setDelayedCall(std::move(delayedCall));
}

HttpAuthWinController &ChooserSheetConroller::httpDialog() const
{
    return m_httpDialog ? *m_httpDialog : HttpAuthWinController::sharedInstance();
}

void ChooserSheetConroller::loadWindow()
{
    if (m_window.isLoaded())
        return;
    windowDidLoad();
    m_window.load();
}

void ChooserSheetConroller::windowDidLoad()
{
    m_state.okTitle = BSLocalizedString("OK");
    m_state.cancelTitle = BSLocalizedString("Cancel");
    m_state.deleteTitle = BSLocalizedString("Delete");
    m_state.addTitle = BSLocalizedString("Add");
    m_state.editTitle = BSLocalizedString("Edit");
    m_state.httpAddressTitle = BSLocalizedString("Address");
    m_state.iotTypeTitle = BSLocalizedString("Printer");
    m_state.zoneColumnTitle = BSLocalizedString("Zone");
    m_state.printerColumnTitle = BSLocalizedString("Printer");
    m_state.destinationColumnTitle = BSLocalizedString("Destination");
    if (variantPolicy().showsPrinterProduct) {
        m_state.printerProductTitle = BSLocalizedString("PrinterProduct");
        m_state.logicalPrinterTitle = BSLocalizedString("LogicalPrinter");
    }
    m_state.protocolItems = {{kAppleTalkTitle, AppleTalkTag}, {kHttpTitle, HttpTag}};
    selectProtocol(std::nullopt);
}

// --- the sheet ------------------------------------------------------------------------

void ChooserSheetConroller::showSheet(QObject *parent, DidEnd didEnd)
{
    loadWindow();
    if (m_state.sheetVisible) {
        if (!(m_hadParent && !m_parent)) {
            platform::beep(); // one run at a time
            return;
        }
        // The window the sheet was on has gone, and the sheet's view with it.
        _sheetDidEnd(CancelReturn);
    }
    m_window.makeAgainIfGone();
    m_parent = parent;
    m_hadParent = parent != nullptr;
    _sheetWillStart();
    _selector = std::move(didEnd);
    m_state.sheetVisible = true;
    emit changed();
}

void ChooserSheetConroller::_sheetWillStart()
{
    m_lookup->openResults();
    m_state.selectedProtocolTag = HttpTag;
    selectProtocol(HttpTag);
    m_state.protocolItems.removeIf([](const ProtocolItem &item) { return item.tag == AppleTalkTag; });

    // No password is read to open the sheet (a Secret Service answers one request
    // per destination, slowly): the one being edited is read when the dialog
    // opens, and the others keep their stored items when the lists are saved.
    AppPreference &preferences = AppPreference::sharedInstance();
    constexpr auto kLater = AppPreference::PasswordRead::OnDemand;
    _setDestinationsByHttp(preferences.destinationInfoListForKey(httpDestinationListKey(), kLater));
    m_storedHttp = _destinationsByHttp;
    // The AppleTalk list is read too, so that OK never writes back less than the
    // user defaults hold.
    _setDestinationsByAt(preferences.destinationInfoListForKey(AppPreference::kDestinationsPapKey, kLater));
    m_atListChanged = false;
    reloadDestinations();
    if (variantPolicy().chooserRemembersRow)
        restoreLauncherRow();
    if (m_pollInterval.count() > 0)
        _timer->start(m_pollInterval);
}

void ChooserSheetConroller::_sheetDidEnd(int returnCode)
{
    _timer->stop();
    m_lookup->closeResults();
    m_state.sheetVisible = false;
    emit changed();
    if (returnCode != OKReturn)
        return;
    m_atListChanged = false;
    const DidEnd didEnd = std::exchange(_selector, nullptr);
    if (didEnd && !(m_hadParent && !m_parent))
        didEnd();
}

bool ChooserSheetConroller::saveLists()
{
    AppPreference &preferences = AppPreference::sharedInstance();
    // The AppleTalk list is written only when this run changed it: the mode never
    // shows, and the stored list must not be replaced by an empty one.
    bool saved = !m_atListChanged
                 || preferences.saveDestinationInfoList(_destinationsByAt, AppPreference::kDestinationsPapKey);
    saved = preferences.saveDestinationInfoList(_destinationsByHttp, httpDestinationListKey()) && saved;
    if (saved)
        m_storedHttp = _destinationsByHttp;
    else
        tellSaveFailed();
    return saved;
}

void ChooserSheetConroller::tellSaveFailed()
{
    platform::beep();
    WarningAlert(BSLocalizedString(kSaveFailedKey));
}

bool ChooserSheetConroller::refusedWhileBusy()
{
    if (!m_lookup->isRunning() && !m_httpDialogOpen)
        return false;
    platform::beep();
    return true;
}

void ChooserSheetConroller::sheetOK()
{
    if (!m_state.sheetVisible || refusedWhileBusy())
        return;
    // A list that cannot be stored keeps the sheet open with the user's changes.
    if (!saveLists())
        return;
    if (variantPolicy().chooserRemembersRow)
        storeLauncherRow();
    _sheetDidEnd(OKReturn);
}

void ChooserSheetConroller::restoreLauncherRow()
{
    // The launcher remembers the chosen row per product (nothing stored: row 0).
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    const QString key = httpDestinationIndexKey();
    const qlonglong row = defaults.hasKey(key) ? defaults.integerForKey(key) : 0;
    if (row >= 0 && row < _destinationsByHttp.size())
        setSelectedRows(Table::DstList, {int(row)});
    else
        setSelectedRows(Table::DstList, {});
}

void ChooserSheetConroller::storeLauncherRow()
{
    const QList<int> &rows = m_state.dstSelection;
    const int row = rows.size() == 1 ? rows.front() : -1;
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.setObject(httpDestinationIndexKey(), row);
    defaults.synchronize();
    if (buildVariant().nextButtonControl)
        buildVariant().nextButtonControl(row >= 0);
}

void ChooserSheetConroller::sheetCancel()
{
    if (!m_state.sheetVisible || refusedWhileBusy())
        return;
    _sheetDidEnd(CancelReturn);
}

// --- the mode -------------------------------------------------------------------------

void ChooserSheetConroller::selectProtocol(std::optional<int> tag)
{
    ModeView view = ModeView::None;
    if (!tag || *tag == AppleTalkTag) {
        view = ModeView::AppleTalk;
        _isHttpMode = false;
    } else if (*tag == HttpTag) {
        view = ModeView::Http;
        _isHttpMode = true;
    }
    if (tag)
        m_state.selectedProtocolTag = *tag;
    m_state.modeView = view;
    m_state.isHttpMode = _isHttpMode;

    const int row = selectedRowOf(m_state.dstSelection);
    reloadDestinations();
    if (row >= 0) {
        m_state.dstSelection.clear();
        if (row < currentList().size())
            m_state.dstSelection = {row};
        _selectionDidChangeInDstList();
    }
    emit changed();
}

const QList<DestinationInfoPtr> &ChooserSheetConroller::_destinations() const
{
    return _isHttpMode ? _destinationsByHttp : _destinationsByAt;
}

QList<DestinationInfoPtr> &ChooserSheetConroller::currentList()
{
    return _isHttpMode ? _destinationsByHttp : _destinationsByAt;
}

void ChooserSheetConroller::currentListChanged()
{
    if (!_isHttpMode)
        m_atListChanged = true;
}

void ChooserSheetConroller::reloadDestinations()
{
    m_state.destinations = displayNames(currentList());
    ++m_state.destinationsRevision;
    const QList<int> kept = validRows(m_state.dstSelection, currentList().size());
    if (!sameRows(kept, m_state.dstSelection)) {
        m_state.dstSelection = kept;
        _selectionDidChangeInDstList();
    }
}

void ChooserSheetConroller::reloadNodes()
{
    m_state.nodes = displayNames(_nodes);
    ++m_state.nodesRevision;
    m_state.nodeSelection = validRows(m_state.nodeSelection, _nodes.size());
}

void ChooserSheetConroller::_setZones(const QStringList &zones)
{
    _zones = zones;
    m_state.zones = zones;
    ++m_state.zonesRevision;
    m_state.zoneSelection = validRows(m_state.zoneSelection, _zones.size());
    emit changed();
}

void ChooserSheetConroller::_setNodes(const QList<DestinationInfoPtr> &nodes)
{
    _nodes = nodes;
    reloadNodes();
    emit changed();
}

void ChooserSheetConroller::_setDestinationsByAt(const std::optional<QList<DestinationInfoPtr>> &list)
{
    if (list)
        _destinationsByAt = *list;
}

void ChooserSheetConroller::_setDestinationsByHttp(const std::optional<QList<DestinationInfoPtr>> &list)
{
    if (list)
        _destinationsByHttp = *list;
}

bool ChooserSheetConroller::containsTuple(const DestinationInfoPtr &record) const
{
    const QList<DestinationInfoPtr> &list = _destinations();
    return std::any_of(list.cbegin(), list.cend(), [&record](const DestinationInfoPtr &other) {
        return other && other->isEqualTonNbpTuple(record);
    });
}

// --- selections and buttons -------------------------------------------------------------

int ChooserSheetConroller::selectedRowOf(const QList<int> &selection)
{
    return selection.isEmpty() ? -1 : selection.constLast();
}

QList<int> &ChooserSheetConroller::selectionOf(Table table)
{
    switch (table) {
    case Table::ZoneList: return m_state.zoneSelection;
    case Table::ObjectList: return m_state.nodeSelection;
    case Table::DstList:
    case Table::None: break;
    }
    return m_state.dstSelection;
}

void ChooserSheetConroller::setSelectedRows(Table table, const QList<int> &rows)
{
    if (table == Table::None)
        return;
    const qsizetype count = table == Table::ZoneList     ? _zones.size()
                            : table == Table::ObjectList ? _nodes.size()
                                                         : currentList().size();
    const QList<int> selection = validRows(rows, count);
    if (sameRows(selection, selectionOf(table)))
        return;
    selectionOf(table) = selection;
    switch (table) {
    case Table::ZoneList:
        if (_handleZoneSelNotify)
            _selectionDidChangeInZoneList(selectedRowOf(selection));
        break;
    case Table::ObjectList: _updateButtonsEnableState(Table::ObjectList); break;
    case Table::DstList: _selectionDidChangeInDstList(); break;
    case Table::None: break;
    }
    emit changed();
}

bool ChooserSheetConroller::selectionShouldChange(Table table)
{
    if (table != Table::ZoneList || !m_lookup->isRunning())
        return true;
    platform::beep();
    return false;
}

void ChooserSheetConroller::_clickedListView(Table table)
{
    _updateButtonsEnableState(table);
    emit changed();
}

void ChooserSheetConroller::_updateButtonsEnableState(Table table)
{
    const QList<int> &selection = selectionOf(table);
    const bool any = !selection.isEmpty();
    switch (table) {
    case Table::ZoneList:
        m_state.addEnabled = false;
        m_state.deleteEnabled = false;
        break;
    case Table::ObjectList:
        if (selection.size() == 1 && selectedRowOf(selection) < 0)
            return;
        m_state.addEnabled = any;
        m_state.deleteEnabled = false;
        break;
    case Table::DstList:
        if (selection.size() == 1 && selectedRowOf(selection) < 0)
            return;
        m_state.addEnabled = false;
        m_state.deleteEnabled = any;
        m_state.editEnabled = any;
        break;
    case Table::None: break;
    }
}

void ChooserSheetConroller::_selectionDidChangeInDstList()
{
    _updateButtonsEnableState(Table::DstList);
    m_state.iotTypeCaption = QStringLiteral("");
    const int row = selectedRowOf(m_state.dstSelection);
    if (m_state.dstSelection.size() == 1 && _isHttpMode && row < currentList().size() && currentList().at(row)) {
        const DestinationInfoPtr &destination = currentList().at(row);
        m_state.httpAddressCaption = destination->nbpZone();
        if (variantPolicy().showsPrinterProduct) {
            m_state.printerProductCaption = _selectedNum2productname(destination->nbpProduct());
            m_state.logicalPrinterCaption = destination->nbpObject();
        }
    } else if (!variantPolicy().showsPrinterProduct || m_state.dstSelection.size() != 1) {
        // (the launcher leaves its captions as they are for one row outside HTTP mode)
        m_state.httpAddressCaption = QStringLiteral("");
        m_state.printerProductCaption = QStringLiteral("");
        m_state.logicalPrinterCaption = QStringLiteral("");
    }
}

QString ChooserSheetConroller::_selectedNum2productname(const QString &productCode)
{
    static const struct
    {
        QStringView code, name;
    } kProductNames[] = {
        {u"00001", u"Tessaro 1200/2200 Press"},
        {u"00002", u"Tessaro 60/160 Press"},
        {u"00003", u"Opalune Production Press"},
        {u"00004", u"R4 Series"},
    };
    for (const auto &product : kProductNames) {
        if (product.code == productCode)
            return product.name.toString();
    }
    return QString();
}

bool ChooserSheetConroller::validateMenuItem(MenuAction action, Table firstResponder) const
{
    if (action == MenuAction::SelectProtocol)
        return true;
    if (firstResponder == Table::DstList) {
        const bool hasRows = !_destinations().isEmpty();
        if (action == MenuAction::Delete)
            return hasRows && !m_state.dstSelection.isEmpty();
        return action == MenuAction::SelectAll && hasRows;
    }
    if (firstResponder == Table::ObjectList)
        return action == MenuAction::SelectAll && !_nodes.isEmpty();
    return false;
}

// --- HTTP destinations ------------------------------------------------------------------

void ChooserSheetConroller::openHttpDialog(const DestinationInfoPtr &record, bool forAdd)
{
    m_httpDialogOpen = true;
    QPointer<ChooserSheetConroller> self(this);
    httpDialog().openHttpAuthWin(record, _destinationsByHttp, forAdd, [self, record, forAdd](bool filled) {
        if (!self)
            return;
        self->m_httpDialogOpen = false;
        if (!filled)
            return;
        if (forAdd) {
            // The launcher takes a second row of the same printer as it comes.
            const bool onePerPrinter = variantPolicy().chooserRefusesDuplicate;
            if (onePerPrinter && self->containsTuple(record)) {
                platform::beep(); // that printer of that server is in the list already
                return;
            }
            self->currentList().append(record);
            self->currentListChanged();
            if (self->_isHttpMode)
                self->storeAdded(record, onePerPrinter);
        }
        self->reloadDestinations();
        self->_selectionDidChangeInDstList();
        // Saved now: the sheet's OK is not awaited for adds and edits. An edited
        // record is shared with the stored list, so the edit is in it already.
        if (!AppPreference::sharedInstance().saveDestinationInfoList(self->m_storedHttp, httpDestinationListKey()))
            self->tellSaveFailed(); // the sheet keeps it: OK stores it again
        emit self->changed();
    });
}

void ChooserSheetConroller::storeAdded(const DestinationInfoPtr &record, bool onePerPrinter)
{
    // A printer added again after this run deleted it takes the deleted row's stored
    // place: a Cancel must not bring that row back beside the new one.
    const auto deleted = std::find_if(m_storedHttp.begin(), m_storedHttp.end(), [&](const DestinationInfoPtr &stored) {
        return stored && stored->isEqualTonNbpTuple(record) && !_destinationsByHttp.contains(stored);
    });
    if (onePerPrinter && deleted != m_storedHttp.end())
        *deleted = record;
    else
        m_storedHttp.append(record);
}

void ChooserSheetConroller::addHttpNode()
{
    if (m_httpDialogOpen)
        return;
    DestinationInfoPtr record = DestinationInfo::create();
    record->setNbpType(DestinationInfo::kHttpType);
    openHttpDialog(record, true);
}

void ChooserSheetConroller::editHttpNode()
{
    const int row = selectedRowOf(m_state.dstSelection);
    if (m_httpDialogOpen || row < 0 || row >= _destinationsByHttp.size())
        return;
    const DestinationInfoPtr record = _destinationsByHttp.at(row);
    if (!record || !record->isHttpType()) {
        platform::beep();
        return;
    }
    // The one password the sheet needs, read before the dialog may change what
    // names its item in the credential store.
    AppPreference::sharedInstance().readPendingPassword(httpDestinationListKey(), *record);
    openHttpDialog(record, false);
}

void ChooserSheetConroller::delFromDstList()
{
    QList<int> rows = m_state.dstSelection;
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    QList<DestinationInfoPtr> &list = currentList();
    for (int row : std::as_const(rows)) {
        if (row >= 0 && row < list.size())
            list.removeAt(row);
    }
    m_state.dstSelection.clear();
    reloadDestinations();
    _selectionDidChangeInDstList();
    currentListChanged();
    emit changed();
}

void ChooserSheetConroller::deleteAction()
{
    if (m_state.deleteEnabled)
        delFromDstList();
}

bool ChooserSheetConroller::keyDown(const QString &characters, bool hasModifiers, double timestamp,
                                    Table firstResponder)
{
    if (!characters.isEmpty() && characters.front() == QChar(kDeleteCharacter) && !hasModifiers) {
        deleteAction();
        return true;
    }
    m_typeAhead.keyDown(characters, timestamp, firstResponder);
    return false;
}

// --- dragging -----------------------------------------------------------------------------

bool ChooserSheetConroller::validateDrop(int row) const
{
    return row >= 0 && row <= _destinations().size();
}

bool ChooserSheetConroller::moveRow(int from, int to)
{
    QList<DestinationInfoPtr> &list = currentList();
    if (!validateDrop(to) || from < 0 || from >= list.size())
        return false;
    const DestinationInfoPtr record = list.at(from);
    list.insert(to, record);
    list.removeAt(to < from ? from + 1 : from);
    reloadDestinations();
    // The moved record's new row: a drop below its old place lands one row up.
    const int row = to > from ? to - 1 : to;
    if (row >= 0 && row < list.size()) {
        m_state.dstSelection = {row};
        _selectionDidChangeInDstList();
    }
    currentListChanged();
    emit changed();
    return true;
}
