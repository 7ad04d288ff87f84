#pragma once
// The destination chooser sheet: the user keeps the list of HTTP destinations
// here (adds and edits one through the HTTP destination dialog, deletes, drags
// rows into order) and OK stores the lists and calls the caller back. It runs
// window-modal on the caller's window; its view (ui/ChooserWindow) shows
// windowState() and forwards the user's actions.
//
// Adds and edits are saved as soon as the dialog ends with a printer; deletions
// and the order reach the user defaults with OK only, so Cancel drops them. That
// early save writes the list as it was stored with the add or edit applied, never
// the sheet's own list: a deleted destination (and its password) is still there
// until OK.
//
// The sheet also carries an AppleTalk mode (zones, the printers a zone lookup
// found, and an Add that copies them into the AppleTalk list). Every sheet start
// switches to the HTTP mode and takes the AppleTalk item out of the protocol
// popup, so that mode never shows; its logic is kept whole all the same.

#include "Common/DestinationInfo.h"
#include "Common/LazyWindow.h"
#include "Lobwire/ChooserTypeAhead.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ChooserZoneLookup;
class HttpAuthWinController;
class QTimer;

class ChooserSheetConroller : public QObject
{
    Q_OBJECT
public:
    /// The caller's "did end" selector, performed on OK only.
    using DidEnd = std::function<void()>;
    using Table = ChooserTable;

    enum ReturnCode : int { CancelReturn = 0, OKReturn = 1 };
    /// The protocol popup's item tags.
    enum ProtocolTag : int { AppleTalkTag = 0, HttpTag = 1 };
    /// The menu commands whose state validateMenuItem() answers.
    enum class MenuAction { SelectProtocol, Delete, SelectAll, Other };

    /// The column identifiers of the tables.
    static inline const QString kZoneColumn = QStringLiteral("zone");
    static inline const QString kObjectColumn = QStringLiteral("object");
    /// The character of the Delete key.
    static constexpr char16_t kDeleteCharacter = 0x7F;
    /// The period of the poll that collects a zone lookup's result.
    static constexpr std::chrono::milliseconds kPollInterval{500};

    /// What the mode box holds.
    enum class ModeView { None, AppleTalk, Http };

    struct ProtocolItem
    {
        QString title;
        int tag = HttpTag;
    };

    /// What the view shows; read it after each changed().
    struct WindowState
    {
        bool sheetVisible = false;
        // Texts (set once the window has loaded). Captions are titles: the view
        // appends the ":" of a label.
        QString okTitle, cancelTitle, deleteTitle, addTitle, editTitle;
        QString httpAddressTitle, iotTypeTitle;
        // The launcher's product and logical-printer titles (empty in the main
        // application, whose view hides those rows).
        QString printerProductTitle, logicalPrinterTitle;
        QString zoneColumnTitle, printerColumnTitle, destinationColumnTitle;
        // The protocol popup and the mode box.
        QList<ProtocolItem> protocolItems;
        int selectedProtocolTag = AppleTalkTag;
        ModeView modeView = ModeView::None;
        bool isHttpMode = false;
        // The tables: their rows and selections (rows in the order they were
        // selected: the last one is the table's selected row). A revision grows
        // each time the table reloads.
        QStringList zones, nodes, destinations;
        QList<int> zoneSelection, nodeSelection, dstSelection;
        quint64 zonesRevision = 0, nodesRevision = 0, destinationsRevision = 0;
        // Buttons and captions.
        bool addEnabled = false;
        bool addHttpEnabled = true;
        bool deleteEnabled = false;
        bool editEnabled = false;
        QString httpAddressCaption, iotTypeCaption;
        QString printerProductCaption, logicalPrinterCaption; ///< the launcher's
        bool progressRunning = false;                         ///< a zone lookup runs (indeterminate)
    };

    static ChooserSheetConroller &sharedInstance();

    /// The launcher's name of a product code; null for a code it does not know.
    static QString _selectedNum2productname(const QString &productCode);

    /// Whether two row lists are equal, element by element. (QList<int>'s own
    /// comparison hands empty lists' null data to memcmp.)
    static bool sameRows(const QList<int> &a, const QList<int> &b);

    /// `httpDialog` adds and edits HTTP destinations (the process-wide one when null).
    explicit ChooserSheetConroller(HttpAuthWinController *httpDialog = nullptr, QObject *parent = nullptr);
    ~ChooserSheetConroller() override;

    void setWindowFactory(lobpress::WindowFactory factory) { m_window.setFactory(std::move(factory)); }
    void loadWindow();
    bool isWindowLoaded() const { return m_window.isLoaded(); }
    /// The view, or null (not loaded yet, or no factory).
    QObject *window() const { return m_window.view(); }
    /// The type-ahead's delay (tests step it by hand).
    void setTypeAheadDelayedCall(std::unique_ptr<ChooserDelayedCall> delayedCall);
    const ChooserTypeAhead &typeAhead() const { return m_typeAhead; }

    /// Opens the sheet on the parent's window and returns at once. OK stores the
    /// lists and then calls `didEnd`, unless the parent has been destroyed; Cancel
    /// calls nothing.
    void showSheet(QObject *parent, DidEnd didEnd);
    QObject *sheetParent() const { return m_parent; }

    const WindowState &windowState() const { return m_state; }

    // The sheet's actions.
    /// OK; the launcher's build first stores the chosen row of the product's list
    /// and sets its Next button.
    void sheetOK();
    void sheetCancel();
    /// The popup's selected tag; nullopt stands for no sender (AppleTalk).
    void selectProtocol(std::optional<int> tag);
    void addHttpNode();
    void editHttpNode();
    void delFromDstList();
    void addToDstList();
    void _addToDstListWithDoubleAction();
    /// A click in a table: its buttons follow its selection.
    void _clickedListView(Table table);
    /// The Delete key and the delete commands: a click on Delete when it is enabled.
    void deleteAction();
    /// A key typed in the window: `characters` ignore the modifiers, `timestamp`
    /// is in seconds, `firstResponder` is the table with the focus (None: other).
    /// Answers true when the key was used up (Delete); otherwise it went to the
    /// type-ahead and the window handles it as usual.
    bool keyDown(const QString &characters, bool hasModifiers, double timestamp, Table firstResponder);
    bool validateMenuItem(MenuAction action, Table firstResponder) const;

    /// The user changed a table's selection (rows in the order selected).
    void setSelectedRows(Table table, const QList<int> &rows);
    /// Whether the zone list's selection may change now.
    bool selectionShouldChange(Table table);

    // Drag reordering of the destination list, one row at a time.
    /// Whether a row may be dropped above position `row` (0 to the row count).
    bool validateDrop(int row) const;
    /// Moves the record at `from` to the drop position `to` (above that row);
    /// false (nothing moved) for a position validateDrop() refuses or a bad `from`.
    bool moveRow(int from, int to);

    // The lists, as records.
    const QList<DestinationInfoPtr> &destinationsByHttp() const { return _destinationsByHttp; }
    const QList<DestinationInfoPtr> &destinationsByAt() const { return _destinationsByAt; }
    const QList<DestinationInfoPtr> &_destinations() const;
    const QList<DestinationInfoPtr> &nodes() const { return _nodes; }
    void _setZones(const QStringList &zones);
    void _setNodes(const QList<DestinationInfoPtr> &nodes);
    void _setDestinationsByAt(const std::optional<QList<DestinationInfoPtr>> &list);
    void _setDestinationsByHttp(const std::optional<QList<DestinationInfoPtr>> &list);

    // The zone lookup (AppleTalk mode).
    /// A zone chosen in the zone list: starts its lookup unless one runs.
    void _selectionDidChangeInZoneList(int row);
    /// The poll: moves a finished lookup's printers into the printer list.
    void _timerFireMethod();
    ChooserZoneLookup &zoneLookup() const { return *m_lookup; }
    /// The poll's period while a sheet runs; zero leaves the poll to the caller
    /// (tests step it by hand).
    void setPollInterval(std::chrono::milliseconds interval);
    /// The NBP types a lookup asks for (the application's own by default).
    void setNbpTypes(const QStringList &types) { m_nbpTypes = types; }

signals:
    void changed();
    /// The view selects the first row of the table whose text in the "object"
    /// column begins with the text, ignoring case.
    void selectRowByPartialString(ChooserSheetConroller::Table table, const QString &text);

private:
    /// The launcher's row of the selected product's list, selected at sheet start.
    void restoreLauncherRow();
    void storeLauncherRow();
    void windowDidLoad();
    void _sheetWillStart();
    void _sheetDidEnd(int returnCode);
    /// OK's save of both lists; false (the user told) when one failed.
    bool saveLists();
    void tellSaveFailed();
    void _updateButtonsEnableState(Table table);
    void _selectionDidChangeInDstList();
    void reloadDestinations();
    void reloadNodes();
    QList<DestinationInfoPtr> &currentList();
    void currentListChanged();
    bool containsTuple(const DestinationInfoPtr &record) const;
    /// An added HTTP record joins the stored list (saved at once by the caller).
    void storeAdded(const DestinationInfoPtr &record, bool onePerPrinter);
    /// Refused with a beep while a zone lookup or the HTTP dialog runs.
    bool refusedWhileBusy();
    HttpAuthWinController &httpDialog() const;
    void openHttpDialog(const DestinationInfoPtr &record, bool forAdd);
    QList<int> &selectionOf(Table table);
    static int selectedRowOf(const QList<int> &selection);

    WindowState m_state;
    QStringList _zones;
    QList<DestinationInfoPtr> _nodes;
    QList<DestinationInfoPtr> _destinationsByAt;
    QList<DestinationInfoPtr> _destinationsByHttp;
    /// The HTTP list as stored: read at sheet start, then each add and edit, which
    /// are saved at once. Shares its records with _destinationsByHttp.
    QList<DestinationInfoPtr> m_storedHttp;
    bool _isHttpMode = false;
    int _selectedZone = -1;
    bool _handleZoneSelNotify = false;
    bool m_atListChanged = false;
    bool m_httpDialogOpen = false;
    std::optional<QStringList> m_nbpTypes;
    std::chrono::milliseconds m_pollInterval = kPollInterval;
    DidEnd _selector;
    QPointer<QObject> m_parent;
    bool m_hadParent = false;

    HttpAuthWinController *m_httpDialog;
    std::unique_ptr<ChooserZoneLookup> m_lookup;
    std::unique_ptr<QTimer> _timer;
    ChooserTypeAhead m_typeAhead;

    // Last: the view goes first, and never sees the rest half destroyed.
    lobpress::LazyWindow m_window{*this};
};
