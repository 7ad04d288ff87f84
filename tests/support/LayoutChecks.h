#pragma once
// The layout facts every picture of a window stands for, checked on the widgets a
// user sees side by side in one container: each has room (no empty geometry), each
// lies wholly inside the container, and no two cover each other.

#include <QLabel>
#include <QList>
#include <QWidget>

#include <gtest/gtest.h>

namespace layoutcheck {

/// How a widget is named in a failure: its class and, for a label, its text.
inline std::string describe(const QWidget *w)
{
    std::string what = w->metaObject()->className();
    if (const auto *label = qobject_cast<const QLabel *>(w))
        what += " \"" + label->text().toStdString() + '"';
    return what;
}

/// The container's direct children that are not hidden.
inline QList<QWidget *> shownChildren(const QWidget *container)
{
    QList<QWidget *> shown;
    for (QWidget *w : container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!w->isHidden() && !w->isWindow())
            shown << w;
    }
    return shown;
}

/// Expects the widgets (children of the container) to have room, to stay inside
/// `area` (the container's own rectangle when empty) and not to overlap.
inline void expectCleanLayout(const QWidget *container, const QList<QWidget *> &widgets, QRect area = QRect())
{
    if (area.isEmpty())
        area = container->rect();
    for (const QWidget *w : widgets) {
        EXPECT_FALSE(w->geometry().isEmpty()) << describe(w) << " has no room: " << w->width() << "x" << w->height();
        EXPECT_TRUE(area.contains(w->geometry()))
            << describe(w) << " reaches outside its container: (" << w->x() << ", " << w->y() << ", " << w->width()
            << ", " << w->height() << ") in " << area.width() << "x" << area.height();
    }
    for (qsizetype i = 0; i < widgets.size(); ++i)
        for (qsizetype j = i + 1; j < widgets.size(); ++j)
            EXPECT_FALSE(widgets[i]->geometry().intersects(widgets[j]->geometry()))
                << describe(widgets[i]) << " overlaps " << describe(widgets[j]);
}

} // namespace layoutcheck
