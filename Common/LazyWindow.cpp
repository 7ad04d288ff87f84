#include "Common/LazyWindow.h"

#include <QVariant>

namespace lobpress {

LazyWindow::~LazyWindow()
{
    m_controller.setProperty(kWindowProperty, QVariant());
    delete m_view.data();
}

bool LazyWindow::load()
{
    if (m_loaded)
        return false;
    // Marked first: a view that asks its controller for state while it is being
    // made must not make a second view.
    m_loaded = true;
    make();
    return true;
}

void LazyWindow::makeAgainIfGone()
{
    if (m_loaded && !m_view)
        make();
}

void LazyWindow::deleteView()
{
    delete m_view.data();
}

void LazyWindow::make()
{
    // One view at a time, and only for a window that counts as loaded.
    Q_ASSERT(m_loaded && !m_view);
    if (!m_factory)
        return;
    m_view = m_factory().release();
    if (!m_view)
        return;
    m_controller.setProperty(kWindowProperty, QVariant::fromValue<QObject *>(m_view.data()));
    QObject *controller = &m_controller;
    QObject::connect(m_view.data(), &QObject::destroyed, controller,
                     [controller] { controller->setProperty(kWindowProperty, QVariant()); });
}

} // namespace lobpress
