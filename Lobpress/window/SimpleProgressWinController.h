#pragma once
// The loading-progress window ("Please wait..."): a bar that the plug-in host
// steps once per pane while it restores option values, shown by the option window
// before its first showing. The main thread is busy restoring meanwhile, so each
// step is drawn at once (the view repaints on changed()) instead of at the next
// pass of the event loop.

#include "Lobpress/plugins/LoadingProgress.h"
#include "Common/LazyWindow.h"

#include <QObject>
#include <QString>

class SimpleProgressWinController : public QObject, public lobpress::LoadingProgress
{
    Q_OBJECT
public:
    /// What the view shows; read it after each changed().
    struct WindowState
    {
        bool visible = false;
        QString title;
        bool determinate = false; ///< false: a busy bar until a maximum is set
        double minimum = 0;
        double maximum = 0;
        double value = 0;
    };

    static SimpleProgressWinController &sharedInstance();

    explicit SimpleProgressWinController(QObject *parent = nullptr);
    ~SimpleProgressWinController() override;

    void setWindowFactory(lobpress::WindowFactory factory) { m_window.setFactory(std::move(factory)); }
    bool isWindowLoaded() const { return m_window.isLoaded(); }
    void loadWindow();
    QObject *window() const { return m_window.view(); }

    /// Loads the window; the bar becomes determinate from 0 to `maxValue`, at 0.
    void setMaxValue(double maxValue);
    /// Advances the bar by `delta`, only once the window has been loaded.
    void incrementValue(double delta) override;
    void showWindow();
    void close();

    const WindowState &windowState() const { return m_state; }

signals:
    void changed();

private:
    void windowDidLoad();

    WindowState m_state;
    // Last, so that the view goes first and never sees the rest half destroyed.
    lobpress::LazyWindow m_window{*this};
};
