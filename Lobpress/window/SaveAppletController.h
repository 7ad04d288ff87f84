#pragma once
// The Save Applet panel: the user names the droplet that keeps the option window's
// settings, chooses where it goes, and sets the two boxes of its accessory view:
// print directly without the option window, and (only then) without the
// print-order window. The panel opens window-modal on the option window. Save
// builds the droplet's script from the window's state as it is then and hands it
// to the droplet maker; a hand-off that fails is shown with ExceptionAlert. Once
// the maker has ended, the droplet must be where the user asked for it; when it is
// not, the user is told (the maker itself returns nothing and only logs).
//
// Headless: the panel's state is the PanelState below, which the view
// (ui/SaveAppletPanel) shows after each changed(); the view forwards the user's
// actions to the public slots.

#include "Common/LazyWindow.h"
#include "Lobpress/window/OptionWinSeams.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

namespace platform {
class UserDefaults;
}

namespace lobpress::window {

class SaveAppletController : public QObject
{
    Q_OBJECT
public:
    /// The last states of the two boxes, in the user defaults.
    static inline const QString kLastPrintWithoutDlgKey = QStringLiteral("last_IsPrintWithoutDlg");
    static inline const QString kLastPassPrintOrderDlgKey = QStringLiteral("last_isPassPrintOrderDlg");
    /// The file type a droplet's name ends in where droplets are bundles.
    static inline const QString kDropletFileType = QStringLiteral("app");

    /// The panel's return codes.
    enum ReturnCode : int { CancelReturn = 0, OKReturn = 1 };

    /// What the panel shows.
    struct PanelState
    {
        bool visible = false;
        QString title;
        QString nameTitle;   ///< "Save As", without the ":" the view adds
        QString folderTitle; ///< "Where", likewise
        QString browseTitle, saveTitle, cancelTitle;
        QString printWithoutSettingsWindowTitle;
        QString passPrintOrderDlgTitle;

        QString name;   ///< the droplet's name as typed
        QString folder; ///< the folder it goes into
        /// "app" where droplets are bundles (the saved name gets ".app"); else empty.
        QString requiredFileType;
        bool saveEnabled = false;

        bool isPrintWithoutSettingsWindow = false; ///< the direct-print box
        bool isPassPrintOrderDlg = false;          ///< the skip-order box
        bool passPrintOrderDlgEnabled = false;     ///< on exactly while the direct-print box is
    };

    static SaveAppletController &sharedInstance();

    /// `defaults` holds the boxes' last states (not owned).
    explicit SaveAppletController(platform::UserDefaults &defaults, QObject *parent = nullptr);
    ~SaveAppletController() override;

    /// The panel's view, made anew for each showing (the view layer installs it).
    void setWindowFactory(lobpress::WindowFactory factory) { m_factory = std::move(factory); }
    /// The view, or null (not shown yet, or no factory).
    QObject *window() const { return m_view; }

    /// Opens the panel on the caller's window (`caller`: the option window's view or
    /// a controller naming it). When the user saves, `source` is asked for the
    /// option window's state as it is then. Does nothing while the panel is open.
    void saveApplet(QObject *caller, std::function<AppletSource()> source);
    QObject *sheetParent() const { return m_caller; }

    // --- the panel's controls ---------------------------------------------------------
    void clickedPrintWithoutSettingsWindow(bool on);
    void clickedPassPrintOrderDlg(bool on);
    void setNameText(const QString &text);
    void setFolderText(const QString &text);
    /// Save: the droplet goes to filename(); a droplet already there is replaced
    /// only when the user agrees. Ends the panel with OKReturn.
    void savePanelOk();
    void savePanelCancel();

    /// The full path the panel names: the folder, the name, and ".app" where
    /// required and not typed.
    QString filename() const;

    /// Ends the panel: OKReturn builds the script and hands the droplet to the
    /// maker; anything else does nothing more.
    void _didEndSaveSheet(int returnCode);

    const PanelState &panelState() const { return m_state; }

signals:
    void changed();
    /// The maker has ended and the droplet was looked for (`written`: it is there).
    void dropletChecked(const QString &path, bool written);

private:
    void _updateEnabledStatesOfSaveApplet();
    void updateSaveEnabled();
    void makeDroplet(const AppletSource &source);
    /// Tells the user when the maker did not write the droplet (`makerWrote`).
    void checkDroplet(const QString &path, bool makerWrote);
    void closeWindow();

    platform::UserDefaults &m_defaults;
    PanelState m_state;
    std::function<AppletSource()> m_source;
    QPointer<QObject> m_caller;
    lobpress::WindowFactory m_factory;
    QPointer<QObject> m_view; // a new panel for each showing; it may go with its window
    QString m_lastFolder;     // where the last droplet went, offered again
};

} // namespace lobpress::window
