/*
 * Runs the favorites sheet without a view: an action changes m_state and emits changed(), and the
 * view reads the state back. showSheet() reads the favorite files into rows; renames, comments,
 * deletions and imports then collect in memory. Typed text stays in nameText and commentText until
 * _checkValid() stores it in the selected row, which is why selectRow() and sheetOk() call it
 * before going on. On OK, _sheetDidEnd() hands the collected edits to applyFavoriteChanges(), and
 * after OK or Cancel it empties them for the next showSheet().
 */
#include "Lobpress/window/FavoriteWindowController.h"

#include "Common/Alerts.h"
#include "Common/AppPreference.h"
#include "Common/BundleSupport.h"
#include "Common/FavoriteFile.h"
#include "Lobpress/options/PrintOptionConverter.h"
#include "Lobpress/plugins/PanePlugInMgr.h"
#include "Lobpress/window/FavoriteChanges.h"
#include "platform/Alert.h"
#include "platform/Exception.h"
#include "platform/SystemLog.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

/// A field's text is never null: the name rules let a null name pass (no text
/// given), while an emptied field is a name that must be refused.
QString fieldText(const QString &value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

/// One alert naming the favorites that OK could not carry out; none for no names.
void tellNames(const char *formatKey, const QStringList &names)
{
    if (names.isEmpty())
        return;
    // The separator closes one quote and opens the next, and the outer pair closes the ends: the
    // names a and b become "a", "b".
    const QString list = QStringLiteral("\"%1\"").arg(names.join(QStringLiteral("\", \"")));
    platform::runAlert(SimpleAlertObject(BSLocalizedString(formatKey).replace(QStringLiteral("%@"), list), QString()));
}

// A row without a path (current setting, default favorite) gets the normal icon. The slash added
// to the home path keeps a sibling folder out: with the home /home/a, a file in /home/ab is
// Classic.
FavoriteWindowController::RowIcon iconForRow(const FavoriteItem &item)
{
    const QString path = item.path();
    if (path.isEmpty() || path.startsWith(QDir::homePath() + u'/'))
        return FavoriteWindowController::RowIcon::Normal;
    return FavoriteWindowController::RowIcon::Classic;
}

} // namespace

FavoriteWindowController::Host FavoriteWindowController::applicationHost()
{
    using lobpress::plugins::PanePlugInMgr;
    Host host;
    host.currentPrintOption = []() -> std::optional<QVariantMap> {
        PanePlugInMgr &panes = PanePlugInMgr::sharedInstance();
        try {
            // The panes' enabled states are brought up to date before the values are gathered. An
            // exception here is only logged, and the gathering below still runs.
            panes.updateEnabledStates(0, false, false, false);
        } catch (const platform::Exception &e) {
            platform::log::writef(QStringLiteral("### ## exception %@ %@"), {e.name(), e.reason()});
        }
        return panes.gatherPrintOptionValues(0, 0, false, false, false);
    };
    host.defaultSettings = [] { return PanePlugInMgr::sharedInstance().defaultSettings(); };
    host.toOptionValues = [](const QVariantMap &tags) {
        // As the option window restores a favorite: the server's tags to PPD
        // keywords, then the stored units (lengths in 1/14400 inch, scales in
        // tenths of a percent from 100) to those of the controls.
        QVariantMap values = PrintOptionConverter::sharedInstance().toPpdKeywordFormat(tags);
        // A failed conversion is logged and the values are returned as they then stand, so the
        // option tree still gets something to show.
        const OptionConversionResult converted = PrintOptionConverter::convertToInternalPpdKeyword(values);
        if (!converted)
            platform::log::write(QStringLiteral("### ## favorite options: ") + converted.message);
        return values;
    };
    return host;
}

FavoriteWindowController &FavoriteWindowController::sharedInstance()
{
    static auto *instance = new FavoriteWindowController; // kept until exit
    return *instance;
}

FavoriteWindowController::FavoriteWindowController(QObject *parent) : QObject(parent), m_host(applicationHost()) {}

FavoriteWindowController::~FavoriteWindowController() = default;

void FavoriteWindowController::loadWindow()
{
    if (m_window.isLoaded())
        return;
    // The texts go into the state before the view is loaded, so that a view reading windowState()
    // while it is set up already finds them.
    windowDidLoad();
    m_window.load();
}

void FavoriteWindowController::windowDidLoad()
{
    m_state.title = BSLocalizedString("Favorite window title");
    m_state.favoriteListTitle = BSLocalizedString("Favorite list");
    m_state.settingListTitle = BSLocalizedString("Setting list");
    m_state.nameTitle = BSLocalizedString("Name");
    m_state.commentTitle = BSLocalizedString("Comment");
    m_state.deleteTitle = BSLocalizedString("Delete");
    m_state.importTitle = BSLocalizedString("Import");
    m_state.exportTitle = BSLocalizedString("Export");
    m_state.cancelTitle = BSLocalizedString("Cancel");
    m_state.okTitle = BSLocalizedString("OK");
    m_state.placeholderFormat = BSLocalizedString("Placeholder Max chars");
    m_state.classicIconPath = AppPreference::sharedInstance().clasicIcon();
}

QString FavoriteWindowController::_favoriteFolder() const
{
    const QStringList folders = AppPreference::sharedInstance().favoriteFolderPathArray(true);
    return folders.isEmpty() ? QString() : folders.first();
}

QList<FavoriteItem> FavoriteWindowController::_arrayForFavoriteItem() const
{
    // These two rows must come first and in this order: kFirstFavoriteRow is 2 because of them.
    // They have no path, which is how the other methods tell them from favorites with a file.
    QList<FavoriteItem> rows{FavoriteItem(FavoriteItem::currentSettingName()),
                             FavoriteItem(FavoriteItem::defaultFavoriteName())};
    for (const QString &path : AppPreference::sharedInstance().arrayForFavoritePath()) {
        // The row's name comes from the path and only the comment from the contents. The version
        // is not looked at here, so a file that fails to load is listed too; selectionDidChange()
        // then shows no options for it.
        const FavoriteFile favorite = FavoriteFile::favoriteFileWithContentsOfFile(path);
        FavoriteItem item(FavoriteFile::nameWithPath(path));
        item.setComment(favorite.comment());
        item.setPath(path);
        rows.append(item);
    }
    return rows;
}

void FavoriteWindowController::showSheet(QObject *parent, const QString &profilePath, DidEnd didEnd)
{
    loadWindow();
    // What an earlier run left is replaced before anything is shown. The comments are remembered
    // as they were read, so that OK can tell a comment the user changed from one that changed on
    // disk.
    m_state.rows = _arrayForFavoriteItem();
    _removedItemArray.clear();
    m_listedComments.clear();
    m_importedPaths.clear();
    for (const FavoriteItem &item : std::as_const(m_state.rows)) {
        if (!item.path().isEmpty())
            m_listedComments.insert(item.path(), item.comment());
    }
    m_exportItem.reset();
    _didEndSelector = std::move(didEnd);
    _profilePath = profilePath.isNull() ? QStringLiteral("") : profilePath;
    m_parent = parent;
    // m_parent turns null by itself when the parent is destroyed. This flag lets _sheetDidEnd()
    // tell that case from a sheet opened with no parent at all.
    m_hadParent = parent != nullptr;
    // Gathered once for the whole run: row 0 shows these values each time it is selected, until
    // the sheet is opened again.
    _currentPrintOption = m_host.currentPrintOption ? m_host.currentPrintOption() : std::nullopt;

    // The row is set directly and not through selectRow(), which does nothing while the sheet is
    // hidden and would check the old field text against the new rows.
    m_state.selectedRow = 0;
    reloadRows();
    selectionDidChange();
    m_state.sheetVisible = true;
    emit changed();
}

// rowIcons runs parallel to rows by index, so this has to follow whatever adds, removes or
// reorders rows.
void FavoriteWindowController::reloadRows()
{
    m_state.rowIcons.clear();
    for (const FavoriteItem &item : std::as_const(m_state.rows))
        m_state.rowIcons.append(iconForRow(item));
}

// The sort covers the two fixed rows as well, so FavoriteItem::compare() has to place them first
// for kFirstFavoriteRow to hold. selectedRow is not adjusted here; the callers set it again
// afterwards.
void FavoriteWindowController::sortRows()
{
    std::stable_sort(m_state.rows.begin(), m_state.rows.end(),
                     [](const FavoriteItem &a, const FavoriteItem &b) { return a.compare(b) < 0; });
}

// Loads the fields and the option values from the selected row. The field text is overwritten, so
// an edit that is to be kept must have gone through _checkValid() before.
void FavoriteWindowController::selectionDidChange()
{
    const int row = m_state.selectedRow;
    const bool valid = row >= 0 && row < m_state.rows.size();
    const bool editable = valid && row >= kFirstFavoriteRow;
    m_state.fieldsEnabled = editable;
    m_state.deleteEnabled = editable;
    m_state.exportEnabled = editable;
    // With no row selected only the buttons and fields are disabled; the text and the shown
    // options stay as they were.
    if (!valid)
        return;

    const FavoriteItem &item = m_state.rows.at(row);
    m_state.commentText = fieldText(item.comment());
    m_state.nameText = fieldText(item.name());

    std::optional<QVariantMap> options;
    if (!item.path().isEmpty()) {
        const FavoriteFile favorite = FavoriteFile::favoriteFileWithContentsOfFile(item.path());
        // Version -1 marks a file that could not be loaded. The options then stay nullopt, which
        // the view takes as nothing to show.
        if (favorite.version() != -1) {
            QVariantMap values = m_host.defaultSettings ? m_host.defaultSettings() : QVariantMap();
            const QVariantMap own = m_host.toOptionValues ? m_host.toOptionValues(favorite.options())
                                                          : favorite.options();
            // The file's values are laid over the defaults, so an option the file does not hold
            // still has a value. Defaults A=1, B=2 with a file holding B=3 give A=1, B=3.
            for (auto it = own.cbegin(); it != own.cend(); ++it)
                values.insert(it.key(), it.value());
            options = values;
        }
    } else if (FavoriteItem::isEqualToDefaultFavoriteName(item.name())) {
        // Reached only by rows without a path, so a saved or imported favorite that bears the
        // default favorite's name still shows its own options.
        options = m_host.defaultSettings ? m_host.defaultSettings() : QVariantMap();
    } else {
        options = _currentPrintOption;
    }
    m_shownPrintOption = options;
    // A counter and not a flag: the view sees that the tree is to be filled again even when the
    // new values equal the old ones.
    ++m_state.treeUpdates;
}

// Answers the message to show when another row has this name, or nullopt. A null path makes a
// match in whatever folder count; with a path, only a favorite in the same folder does. Renaming
// /a/x.pfj to y is refused beside /a/y.pfj but allowed beside /b/y.pfj. The names compared are
// those in the rows, not those on disk, so two favorites swap names by way of a third name.
std::optional<QString> FavoriteWindowController::_isSameNameExists(const QString &name, const QString &path) const
{
    if (name.isNull())
        return std::nullopt;
    for (int index = 0; index < m_state.rows.size(); ++index) {
        // The row being edited would otherwise clash with its own name.
        if (index == m_state.selectedRow)
            continue;
        const FavoriteItem &other = m_state.rows.at(index);
        if (other.name() != name)
            continue;
        bool counts = path.isNull();
        if (!counts && !other.path().isEmpty()) {
            // The other favorite lives in the edited one's folder: its file has that
            // name there, or will have once OK renames it.
            counts = QFileInfo(other.path()).absolutePath() == QFileInfo(path).absolutePath();
        }
        if (counts)
            return BSLocalizedString("There is same favorite name").replace(QStringLiteral("%@"), name);
    }
    return std::nullopt;
}

// Checks the fields and stores them in the selected row; false means an alert was shown and the
// focus sent to the field at fault. The fixed rows have nothing to edit and pass.
bool FavoriteWindowController::_checkValid()
{
    const int row = m_state.selectedRow;
    if (row < kFirstFavoriteRow || row >= m_state.rows.size())
        return true;
    FavoriteItem &item = m_state.rows[row];

    const QString name = fieldText(m_state.nameText);
    std::optional<QString> message = FavoriteItem::checkName(name);
    if (!message) {
        // A row without a file (none today) is compared as an import would be.
        message = _isSameNameExists(name, item.path().isEmpty() ? QStringLiteral("") : item.path());
    }
    if (message) {
        _beginAlertSheet(*message, Field::Name);
        return false;
    }
    // The name is stored before the comment is checked. If the comment is then refused, the row
    // already has the new name, and the field still shows the same text for the next try.
    item.setName(name);

    const QString comment = fieldText(m_state.commentText);
    if (const std::optional<QString> commentMessage = FavoriteItem::checkComment(comment)) {
        _beginAlertSheet(*commentMessage, Field::Comment);
        return false;
    }
    item.setComment(comment);
    return true;
}

void FavoriteWindowController::_beginAlertSheet(const QString &message, Field field)
{
    platform::AlertRequest request = SimpleAlertObject(message, QString());
    request.sheet = true;
    request.window = window();
    platform::runAlert(request);
    if (field != Field::None) {
        // The focus is asked for once the alert has been answered. The counter makes a second
        // request for the same field visible, which focusField alone would not.
        m_state.focusField = field;
        ++m_state.focusRequests;
    }
    emit changed();
}

bool FavoriteWindowController::selectRow(int row)
{
    if (!m_state.sheetVisible || row == m_state.selectedRow)
        return true;
    // This must run while selectedRow still names the row being left, since _checkValid() stores
    // the text there.
    if (!_checkValid()) {
        emit changed(); // the view puts its selection back
        return false;
    }
    reloadRows();
    // A row outside the list becomes -1, no selection.
    m_state.selectedRow = (row >= 0 && row < m_state.rows.size()) ? row : -1;
    selectionDidChange();
    emit changed();
    return true;
}

void FavoriteWindowController::setNameText(const QString &value)
{
    // QString compares null and empty as equal. The second test lets a null field through when the
    // value is empty, so that it becomes real empty text, which the name rules refuse.
    if (m_state.nameText == value && !m_state.nameText.isNull())
        return;
    m_state.nameText = fieldText(value);
    emit changed();
}

void FavoriteWindowController::setCommentText(const QString &value)
{
    if (m_state.commentText == value && !m_state.commentText.isNull())
        return;
    m_state.commentText = fieldText(value);
    emit changed();
}

void FavoriteWindowController::returnInNameField()
{
    if (!m_state.sheetVisible)
        return;
    // Both fields are checked and stored, not just the name. The rows are not sorted again, so a
    // renamed favorite keeps its place and the selection stays right.
    if (_checkValid())
        reloadRows();
    emit changed();
}

void FavoriteWindowController::sheetOk()
{
    // The row being edited is stored first, so the loop below sees the new name of an import that
    // was just corrected.
    if (!m_state.sheetVisible || !_checkValid())
        return;
    // Every import must meet the rules, not only the row being edited: one whose
    // file name breaks them is shown until it is renamed or deleted. (Saved
    // favorites keep the names their files have.)
    for (int row = kFirstFavoriteRow; row < m_state.rows.size(); ++row) {
        const FavoriteItem &item = m_state.rows.at(row);
        if (!m_importedPaths.contains(item.path()))
            continue;
        if (const std::optional<QString> message = FavoriteItem::checkName(fieldText(item.name()))) {
            // The row is selected before the alert, so that the focus goes to the name field
            // showing the name at fault. The check stops at the first such row; the next OK finds
            // the next one.
            m_state.selectedRow = row;
            selectionDidChange();
            _beginAlertSheet(*message, Field::Name);
            return;
        }
    }
    _sheetDidEnd(OKReturn);
}

void FavoriteWindowController::sheetCancel()
{
    if (m_state.sheetVisible)
        _sheetDidEnd(CancelReturn);
}

void FavoriteWindowController::clickedDelete()
{
    const int row = m_state.selectedRow;
    if (!m_state.sheetVisible || row < kFirstFavoriteRow || row >= m_state.rows.size())
        return;
    platform::AlertRequest request = SimpleAlertObject(
        BSLocalizedString("fmtConfirmationOfDeleteFavorite").replace(QStringLiteral("%@"), m_state.rows.at(row).name()),
        QString());
    request.buttons = {BSLocalizedString("OK"), BSLocalizedString("Cancel")};
    request.sheet = true;
    request.window = window();
    // Any answer but the first button leaves the list as it is.
    if (platform::runAlert(request) != platform::AlertFirstButtonReturn)
        return;
    // The item keeps its path, by which OK finds the file. Text typed for this row is dropped
    // unchecked, as the fields are loaded again from row 0 below.
    _removedItemArray.append(m_state.rows.takeAt(row));
    sortRows();
    reloadRows();
    m_state.selectedRow = 0;
    selectionDidChange();
    emit changed();
}

void FavoriteWindowController::clickedImport()
{
    if (m_state.sheetVisible)
        emit openPanelRequested(_favoriteFolder());
}

void FavoriteWindowController::importFile(const QString &path)
{
    if (!m_state.sheetVisible || path.isEmpty())
        return;
    const FavoriteFile favorite = FavoriteFile::favoriteFileWithContentsOfFile(path);
    if (favorite.version() == -1) {
        _beginAlertSheet(BSLocalizedString("Fail to loading favorite file"));
        return;
    }
    const QString name = FavoriteFile::nameWithPath(path);
    // The null path asks for the strict comparison: the folder of the other favorite does not
    // matter.
    if (const std::optional<QString> message = _isSameNameExists(name, QString())) {
        _beginAlertSheet(*message);
        return;
    }
    // A file name that breaks the name rules comes in all the same, selected with
    // the rule's message, for the user to change before OK; the row being edited
    // must be valid before it is left.
    const std::optional<QString> nameMessage = FavoriteItem::checkName(name);
    if (nameMessage && !_checkValid())
        return;
    FavoriteItem item(name);
    item.setPath(path);
    // The row shows the file's comment, so that OK, which writes the row's comment
    // into a changed import, does not wipe it.
    item.setComment(favorite.comment());
    m_listedComments.insert(path, favorite.comment());
    m_importedPaths.insert(path);
    m_state.rows.append(item);
    // The row being edited stays selected wherever the sort puts it.
    const bool keep = !nameMessage && m_state.selectedRow >= 0 && m_state.selectedRow < m_state.rows.size() - 1;
    const FavoriteItem selected = nameMessage ? item : keep ? m_state.rows.at(m_state.selectedRow) : FavoriteItem();
    sortRows();
    if (keep || nameMessage) {
        // An import is never one of the fixed rows above the favorites, even when it
        // bears the default favorite's name.
        const auto from = m_state.rows.cbegin() + (nameMessage ? kFirstFavoriteRow : 0);
        const auto it = std::find_if(from, m_state.rows.cend(), [&](const FavoriteItem &row) {
            // Sorting moves rows and an item has no identity of its own, so the row is found again
            // by its whole contents.
            return row.dictionary() == selected.dictionary();
        });
        m_state.selectedRow = int(it - m_state.rows.cbegin());
    }
    reloadRows();
    if (nameMessage) {
        selectionDidChange();
        _beginAlertSheet(*nameMessage, Field::Name);
        return;
    }
    // The fields are not loaded again here, so text still being typed for the selected row
    // outlasts the import.
    emit changed();
}

void FavoriteWindowController::clickedExport()
{
    const int row = m_state.selectedRow;
    if (!m_state.sheetVisible || row < kFirstFavoriteRow || row >= m_state.rows.size())
        return;
    // A copy is kept until the save panel answers, so the export does not depend on the selection
    // or the row numbers at that time.
    m_exportItem = m_state.rows.at(row);
    emit savePanelRequested(_favoriteFolder(), FavoriteFile::stringByAppendingExtension(m_exportItem->name()));
}

void FavoriteWindowController::exportFile(const QString &path)
{
    if (!m_exportItem || path.isEmpty())
        return;
    // Taking the item out leaves m_exportItem empty, so one click on Export leads to one written
    // file at most.
    const FavoriteItem item = *std::exchange(m_exportItem, std::nullopt);
    FavoriteFile favorite = FavoriteFile::favoriteFileWithContentsOfFile(item.path());
    if (favorite.version() == -1)
        return;
    // The options come from the file on disk, but the comment comes from the row, including a
    // change that OK has not yet written.
    favorite.setComment(fieldText(item.comment()));
    if (!favorite.writeToFile(path)) {
        platform::log::writef(QStringLiteral("### ## can't write \"%@\""), {path});
        _beginAlertSheet(BSLocalizedString("msgFailToSaveFavorite"));
    }
}

void FavoriteWindowController::_sheetDidEnd(int returnCode)
{
    // The sheet is hidden and the view told first, so that it is gone before files are changed and
    // alerts about them appear.
    m_state.sheetVisible = false;
    m_state.focusField = Field::None;
    emit changed();

    if (returnCode == OKReturn) {
        lobpress::window::FavoriteChangeRequest request;
        request.favoriteFolders = AppPreference::sharedInstance().favoriteFolderPathArray(true);
        request.favoriteFolder = _favoriteFolder();
        // Leaves out the two fixed rows, which have no file.
        request.rows = m_state.rows.mid(kFirstFavoriteRow);
        request.removed = _removedItemArray;
        request.listedComments = m_listedComments;
        const lobpress::window::FavoriteChangeResult result = lobpress::window::applyFavoriteChanges(request);
        tellNames("fmtFavoriteNamesTaken", result.takenNames);
        tellNames("fmtFavoritesNotWritten", result.unwrittenNames);
    }

    // Cleared before the callback runs: a callback that opens the sheet again would otherwise have
    // its new rows wiped.
    m_state.rows.clear();
    m_state.rowIcons.clear();
    m_state.selectedRow = -1;
    _removedItemArray.clear();
    m_listedComments.clear();
    m_importedPaths.clear();
    _currentPrintOption.reset();
    m_exportItem.reset();

    // Cancel never reaches the callback, nor does OK when there was a parent and it has since been
    // destroyed.
    if (returnCode == OKReturn && _didEndSelector && !(m_hadParent && !m_parent)) {
        // The call goes through a copy, because a callback that opens the sheet again replaces
        // _didEndSelector while it is still running.
        const DidEnd didEnd = _didEndSelector;
        didEnd();
    }
}
