#pragma once
// A headless window controller's window, made on first use as an interface file
// is loaded: the view layer gives the controller a factory, and the first
// loadWindow() makes the view with it. Without a factory (headless tests) the
// window counts as loaded all the same, so the controller's logic runs unchanged.
//
// Every controller takes its view the same way, setWindowFactory(WindowFactory):
// a factory of no arguments that captures the controller it serves, so the view
// layer and the tests (real views or stand-ins) install views alike.
//
// A controller whose window may carry sheets names its view in the dynamic
// property kWindowProperty, so that a sheet's view finds the widget to attach to
// from the controller it was handed (see windowForSheetParent in the views).

#include "Common/WindowProperty.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

namespace lobpress {

/// Makes the view of a controller; the controller owns what it answers (unless
/// the view has been given a parent meanwhile, which then deletes it).
using WindowFactory = std::function<std::unique_ptr<QObject>()>;

class LazyWindow
{
public:
    explicit LazyWindow(QObject &controller) : m_controller(controller) {}
    ~LazyWindow();
    LazyWindow(const LazyWindow &) = delete;
    LazyWindow &operator=(const LazyWindow &) = delete;

    void setFactory(WindowFactory factory) { m_factory = std::move(factory); }
    bool isLoaded() const { return m_loaded; }
    /// Makes the view unless it exists; answers true when this call loaded it.
    bool load();
    /// Makes the view again when it has gone since loading (a sheet's view goes with
    /// the window it was on), so that the next showing has one.
    void makeAgainIfGone();
    /// Deletes the view now: a controller whose own ending must not be seen by its
    /// view (requests to abort, threads to end) lets it go first.
    void deleteView();
    /// The view, or null (not loaded yet, or no factory).
    QObject *view() const { return m_view.data(); }

private:
    void make();

    QObject &m_controller;
    WindowFactory m_factory;
    QPointer<QObject> m_view; // a sheet's view may be deleted with the window it is on
    bool m_loaded = false;
};

} // namespace lobpress
