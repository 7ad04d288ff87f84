#pragma once
// The favorites manager: a sheet on the option window in which the user looks after
// the saved favorites. It lists the current setting, the default favorite and every
// saved favorite, shows the selected one's options (with the current profile) in the
// option tree, and lets the user rename a favorite, change its comment, delete it
// (to the Trash), import a .pfj file from anywhere and export a favorite to a file.
// Renames, comments, deletions and imports are collected and carried out on OK
// (FavoriteChanges); Cancel drops them. Export writes at once.
//
// Headless: the view (ui/FavoriteWindow) shows windowState(), feeds the option tree
// from shownPrintOption() and profilePath(), runs the open and save panels when
// asked and forwards the user's actions.

#include "Common/LazyWindow.h"
#include "Lobwire/FavoriteItem.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

class FavoriteWindowController : public QObject
{
    Q_OBJECT
public:
    /// The caller's "did end" selector, performed on OK once the changes are made.
    using DidEnd = std::function<void()>;
    /// The sheet's return codes.
    enum ReturnCode : int { CancelReturn = 0, OKReturn = 1 };
    /// The first saved favorite's row: rows 0 and 1 are the current setting and the
    /// default favorite, which cannot be renamed, deleted or exported.
    static constexpr int kFirstFavoriteRow = 2;

    /// What the manager asks of the plug-in host and the option converter; tests
    /// give their own. The default serves the application's.
    struct Host
    {
        /// The current setting's values (internal form): the panes' enabled states
        /// brought up to date, then their values gathered. nullopt when none.
        std::function<std::optional<QVariantMap>()> currentPrintOption;
        /// The panes' default values (internal form).
        std::function<QVariantMap()> defaultSettings;
        /// A favorite file's options (server tag form) in the form the panes hold
        /// them (internal PPD-keyword form: lengths in millimetres, scales in
        /// percent), so that the option tree shows each value as its control would.
        std::function<QVariantMap(const QVariantMap &tags)> toOptionValues;
    };
    static Host applicationHost();

    /// The field an alert hands the focus back to.
    enum class Field { None, Name, Comment };
    /// A row's icon: the document icon, or the "Classic" image for a favorite kept
    /// outside the user's home folder.
    enum class RowIcon { Normal, Classic };

    /// What the view shows; read it after each changed().
    struct WindowState
    {
        bool sheetVisible = false;
        QString title;
        QString favoriteListTitle, settingListTitle;
        QString nameTitle, commentTitle; ///< without the ":" the view adds
        QString deleteTitle, importTitle, exportTitle, cancelTitle, okTitle;
        QString placeholderFormat; ///< the fields' limit text, "%d" for the maximum
        QString classicIconPath;   ///< the "Classic" image's file ("" when missing)

        QList<FavoriteItem> rows;
        QList<RowIcon> rowIcons;
        int selectedRow = -1;
        QString nameText, commentText; ///< the fields as they stand
        bool fieldsEnabled = false;    ///< name and comment with their labels
        bool deleteEnabled = false;
        bool exportEnabled = false;

        /// Grows each time the option tree is to show shownPrintOption / profilePath.
        int treeUpdates = 0;
        Field focusField = Field::None;
        int focusRequests = 0; ///< grows each time the focus goes to focusField
    };

    static FavoriteWindowController &sharedInstance();

    explicit FavoriteWindowController(QObject *parent = nullptr);
    ~FavoriteWindowController() override;

    void setWindowFactory(lobpress::WindowFactory factory) { m_window.setFactory(std::move(factory)); }
    bool isWindowLoaded() const { return m_window.isLoaded(); }
    void loadWindow();
    QObject *window() const { return m_window.view(); }
    void setHost(Host host) { m_host = std::move(host); }

    /// Opens the sheet on the parent's window. `parent` is the caller (not owned);
    /// `profilePath` the current profile (.cps), null or empty for none. OK carries
    /// out the changes and calls `didEnd` unless the parent has been destroyed.
    void showSheet(QObject *parent, const QString &profilePath, DidEnd didEnd);
    /// The same without a current profile.
    void showSheet(QObject *parent, DidEnd didEnd) { showSheet(parent, QString(), std::move(didEnd)); }
    QObject *sheetParent() const { return m_parent; }

    // The sheet's actions.
    void sheetOk();
    void sheetCancel();
    /// Return (or Enter) in the name field: the edit goes into the row when it is
    /// valid; the sheet stays open.
    void returnInNameField();
    /// The user chose another row: the edit of the row being left must be valid
    /// first. Answers whether the selection moved.
    bool selectRow(int row);
    void setNameText(const QString &text);
    void setCommentText(const QString &text);
    /// Delete: asks, then takes the row out of the list (the file goes to the
    /// Trash on OK).
    void clickedDelete();
    /// Import: asks the view for an open panel (openPanelRequested), which answers
    /// with importFile().
    void clickedImport();
    void importFile(const QString &path);
    /// Export: asks the view for a save panel (savePanelRequested), which answers
    /// with exportFile(). The file is written at once.
    void clickedExport();
    void exportFile(const QString &path);

    const WindowState &windowState() const { return m_state; }
    /// The selected row's options for the option tree (nullopt: none to show).
    const std::optional<QVariantMap> &shownPrintOption() const { return m_shownPrintOption; }
    /// The current profile for the option tree ("" for none).
    QString profilePath() const { return _profilePath; }

    /// The folder the panels start in (the first favorite folder, made when missing).
    QString _favoriteFolder() const;

signals:
    void changed();
    void openPanelRequested(const QString &folder);
    void savePanelRequested(const QString &folder, const QString &fileName);

private:
    void windowDidLoad();
    QList<FavoriteItem> _arrayForFavoriteItem() const;
    void reloadRows();
    void selectionDidChange();
    bool _checkValid();
    std::optional<QString> _isSameNameExists(const QString &name, const QString &path) const;
    void _beginAlertSheet(const QString &message, Field field = Field::None);
    void _sheetDidEnd(int returnCode);
    void sortRows();

    Host m_host;
    WindowState m_state;
    QList<FavoriteItem> _removedItemArray;
    /// The comment of each listed or imported file as the sheet read it, by path.
    QHash<QString, QString> m_listedComments;
    /// The files imported in this run.
    QSet<QString> m_importedPaths;
    DidEnd _didEndSelector;
    QString _profilePath;
    std::optional<QVariantMap> _currentPrintOption;
    std::optional<QVariantMap> m_shownPrintOption;
    std::optional<FavoriteItem> m_exportItem;
    QPointer<QObject> m_parent;
    bool m_hadParent = false;
    lobpress::LazyWindow m_window{*this};
};
