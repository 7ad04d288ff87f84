#pragma once
// The preferences window: a destination tab that lists the stored destinations and
// opens the add-destination window to find more, and a unit tab whose popup sets
// the measurement unit the option controls use (stored in the user defaults under
// "MeasurementUnit", where the unit converter reads it). A toolbar chooses the tab.
//
// The destination list is kept in memory for the life of the process: it is read
// from the user defaults when the window first loads, and records that the
// add-destination window hands over are appended to it.
//
// Headless: the view (ui/PreferenceWindow) shows windowState() and forwards the
// user's actions.

#include "Common/DestinationInfo.h"
#include "Common/LazyWindow.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class PreferenceWinController : public QObject
{
    Q_OBJECT
public:
    /// Toolbar item and tab identifiers, in the toolbar's order.
    static inline const QString kDestinationTab = QStringLiteral("PreferencesDistination");
    static inline const QString kUnitTab = QStringLiteral("PreferencesUnit");
    /// The toolbar's identifier.
    static inline const QString kToolbarIdentifier = QStringLiteral("ToolbarForTabView");
    /// The table's column identifiers.
    static inline const QString kNameColumn = QStringLiteral("name");
    static inline const QString kProtocolColumn = QStringLiteral("protocol");
    /// The unit popup's first item: follow the computer's settings.
    static inline const QString kSystemUnitChoice = QStringLiteral("system");

    /// The icon a destination row carries.
    enum class RowIcon { Http, AppleTalk };

    struct ToolbarItem
    {
        QString identifier; ///< also the tab it selects and the application image it shows
        QString label;
    };
    struct DestinationRow
    {
        QString name; ///< the "name" column's text
        RowIcon icon = RowIcon::Http;
    };
    struct UnitItem
    {
        QString title;
        QString unit; ///< the represented object: a unit name or "system"
    };

    /// What the view shows; read it after each changed().
    struct WindowState
    {
        bool visible = false;
        QString title;
        QString addTitle, deleteTitle, editTitle;
        QString nameColumnTitle, protocolColumnTitle;
        QString unitTitle;
        QList<ToolbarItem> toolbarItems;
        QString selectedTab;
        QList<DestinationRow> destinations;
        /// Delete and Edit do nothing (the list lives in memory only), so they show
        /// disabled rather than inviting a click that has no effect.
        bool deleteEnabled = false;
        bool editEnabled = false;
        QList<UnitItem> units;
        int selectedUnit = -1;
    };

    static PreferenceWinController &sharedInstance();

    explicit PreferenceWinController(QObject *parent = nullptr);
    ~PreferenceWinController() override;

    void setWindowFactory(lobpress::WindowFactory factory) { m_window.setFactory(std::move(factory)); }
    bool isWindowLoaded() const { return m_window.isLoaded(); }
    /// Loads the window once: texts, the stored destinations, the unit popup.
    void loadWindow();
    /// The view, or null (not loaded yet, or no factory).
    QObject *window() const { return m_window.view(); }

    /// Shows the window (an ordinary window, neither a sheet nor modal).
    void showWindow();
    /// The user closed the window.
    void windowWillClose();

    /// Appends the record and refreshes the table; a null record does nothing,
    /// as does a call before the window has loaded. No duplicate test.
    void addDestinationInfo(const DestinationInfoPtr &info);
    /// Whether an HTTP destination of the list has exactly this name (case-sensitive);
    /// false for a null text.
    bool isSameNameExists(const QString &name) const;
    /// The list as it stands (empty until the window has loaded).
    const QList<DestinationInfoPtr> &destinations() const { return _destinations; }

    // The window's actions.
    void selectTab(const QString &identifier);
    /// Add: shows the add-destination window.
    void addDestination();
    void deleteDestination();
    void editDestination();
    /// The unit popup's item `index` was chosen: its unit is stored.
    void changeUnit(int index);

    /// Opens the add-destination window: the shared instance opens the process's
    /// add-destination window; one made on its own opens nothing until given this.
    void setAddDestinationOpener(std::function<void()> opener) { m_openAddDestination = std::move(opener); }

    const WindowState &windowState() const { return m_state; }

    /// The "name" column's text of a record: "name (server)" for an HTTP
    /// destination, else its popup name.
    static QString rowName(const DestinationInfo &info);

signals:
    void changed();

private:
    void windowDidLoad();
    void fillUnitPopup();
    void refreshRows();

    WindowState m_state;
    QList<DestinationInfoPtr> _destinations;
    std::function<void()> m_openAddDestination;
    // Last: the view goes first, and never sees the rest half destroyed.
    lobpress::LazyWindow m_window{*this};
};
