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

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>

namespace layoutcheck {

/// Whether a user works the widget: a button, popup, field, slider, list or tab bar,
/// or a label that says something.
inline bool isControl(const QWidget *w)
{
    if (qobject_cast<const QScrollBar *>(w))
        return false;
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return !label->text().isEmpty();
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QComboBox *>(w)
           || qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
           || qobject_cast<const QAbstractSlider *>(w) || qobject_cast<const QAbstractItemView *>(w)
           || qobject_cast<const QTabBar *>(w);
}

/// The innermost scroll area whose scrolled view holds the widget; null when none.
inline const QScrollArea *scrolledIn(const QWidget *w, const QWidget *window)
{
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (const auto *area = qobject_cast<const QScrollArea *>(p->parentWidget()))
            if (p == area->viewport())
                return area;
    }
    return nullptr;
}

/// Expects a shown top-level window to be usable on its screen: the window, frame
/// included, no larger than the screen's free area (and inside it when the program
/// placed it), and every control a user may need shown whole inside the window, or
/// inside a scroll area's view that scrolls it into sight. Answers the number of
/// controls it looked at.
inline int expectReachableOnItsScreen(const QWidget *window)
{
    const QRect area = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    EXPECT_LE(frame.width(), area.width()) << "the window is wider than its screen";
    EXPECT_LE(frame.height(), area.height()) << "the window is taller than its screen";
    if (window->testAttribute(Qt::WA_Moved)) {
        EXPECT_TRUE(area.contains(frame)) << "the window hangs off its screen: (" << frame.x() << ", " << frame.y()
                                          << ", " << frame.width() << ", " << frame.height() << ")";
    }
    int looked = 0;
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        if (w->isWindow() || !w->isVisibleTo(window) || !isControl(w))
            continue;
        // Inside an item view or a popup's own parts the view itself is the control.
        bool part = false;
        for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
            part = part || qobject_cast<const QAbstractItemView *>(p) || qobject_cast<const QComboBox *>(p);
        if (part)
            continue;
        ++looked;
        EXPECT_FALSE(w->geometry().isEmpty()) << describe(w) << " has no room";
        if (const QScrollArea *scroller = scrolledIn(w, window)) {
            // Reachable: inside the scrolled view, which scrolls as far as it reaches.
            const QWidget *content = scroller->widget();
            const QRect inContent(w->mapTo(content, QPoint(0, 0)), w->size());
            EXPECT_TRUE(content->rect().contains(inContent)) << describe(w) << " lies outside its scrolled view";
            EXPECT_LE(content->width(), scroller->viewport()->width() + scroller->horizontalScrollBar()->maximum())
                << describe(w) << ": its view does not scroll far enough";
            EXPECT_LE(content->height(), scroller->viewport()->height() + scroller->verticalScrollBar()->maximum())
                << describe(w) << ": its view does not scroll far enough";
            continue;
        }
        const QRect inWindow(w->mapTo(window, QPoint(0, 0)), w->size());
        EXPECT_TRUE(window->rect().contains(inWindow))
            << describe(w) << " reaches outside the window: (" << inWindow.x() << ", " << inWindow.y() << ", "
            << inWindow.width() << ", " << inWindow.height() << ") in " << window->width() << "x" << window->height();
    }
    return looked;
}

/// Expects a shown sheet on the screen of the window it was opened on, whole on it,
/// frame included, and usable there; answers the number of controls looked at.
inline int expectSheetUsableOnItsWindowsScreen(const QWidget *sheet, const QWidget *window)
{
    EXPECT_EQ(sheet->screen(), window->screen());
    EXPECT_TRUE(sheet->screen()->availableGeometry().contains(sheet->frameGeometry()))
        << "the sheet hangs off its screen: (" << sheet->frameGeometry().x() << ", " << sheet->frameGeometry().y()
        << ")";
    return expectReachableOnItsScreen(sheet);
}

} // namespace layoutcheck
