#pragma once
// The About panel: a borderless panel with the application's background image,
// version and copyright, made anew for each showing. It runs application-modal
// until the user clicks anywhere on it or presses any key (kStoppedByEvent), or it
// is closed (kStoppedByClose). The texts come from the bundles' Info.plist; the
// view (ui/AboutPanel) shows them, and AboutPanel::showModal() makes a controller
// with its view for each showing.

#include "Common/LazyWindow.h"

#include <QObject>
#include <QString>
#include <functional>

namespace platform {
class Bundle;
}

class AboutPanelController : public QObject
{
    Q_OBJECT
public:
    /// The codes that end the modal run.
    static constexpr int kStoppedByEvent = -1000;
    static constexpr int kStoppedByClose = -1001;

    using DidEnd = std::function<void(int code)>;

    /// What the view shows; read it after each changed().
    struct WindowState
    {
        bool visible = false;
        QString versionText;
        QString copyrightText;
        /// The background image's file; empty keeps the view's own.
        QString backgroundImagePath;
    };

    explicit AboutPanelController(QObject *parent = nullptr);
    ~AboutPanelController() override;

    void setWindowFactory(lobpress::WindowFactory factory) { m_window.setFactory(std::move(factory)); }
    void loadWindow();
    QObject *window() const { return m_window.view(); }

    /// Runs the panel application-modal in a local event loop until it ends.
    int runModal();
    /// Opens the panel and returns at once; `didEnd` gets the code that ended it.
    void open(DidEnd didEnd);
    bool isRunning() const { return m_running; }

    /// A mouse-down (left or right) or key-down on the panel.
    void eventReceived();
    /// The panel is being closed.
    void windowWillClose();
    /// Ends the modal run with the code and closes the panel.
    void stopModalWithCode(int code);

    /// The version line of an Info.plist (see the .cpp for the forms).
    static QString versionString(const QVariantMap &info);
    /// Fills the texts from these bundles (the principal one may be invalid).
    void takeInfoFrom(const platform::Bundle &mainBundle, const platform::Bundle &principalBundle);

    const WindowState &windowState() const { return m_state; }

signals:
    void changed();

private:
    void windowDidLoad();

    WindowState m_state;
    DidEnd m_didEnd;
    bool m_running = false;
    // Last, so that the view goes first and never sees the rest half destroyed.
    lobpress::LazyWindow m_window{*this};
};
