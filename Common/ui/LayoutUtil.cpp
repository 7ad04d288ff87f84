/*
 * Finds and moves the child widgets of a view by their vertical position, counted upward from the
 * parent's bottom edge. bottomOf turns Qt's top-down geometry into that measure, and topOf and
 * verticalRange build on it. The searches take the children that are not hidden, sort them by
 * bottom edge and test them against a target or a band. closeViewsToView works out a shift in
 * upward terms and hands it to moveViews, which flips the sign back for Qt. No state is kept
 * between calls.
 */
#include "Common/ui/LayoutUtil.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

FloatRange _MakeRange(float location, float length)
{
    return {location, length};
}

FloatRange _IntersectionRange(FloatRange a, FloatRange b)
{
    const float start = std::max(a.location, b.location);
    const float end = std::min(a.location + a.length, b.location + b.length);
    // Ranges that only touch count as not overlapping, so {0, 10} and {10, 5} give {0, 0}.
    // visibleInBand relies on this to leave out views that merely border the band.
    if (end <= start)
        return {0.0f, 0.0f};
    return {start, end - start};
}

FloatRange _UnionRange(FloatRange a, FloatRange b)
{
    // A gap between the ranges is covered too: {0, 10} and {20, 5} give {0, 25}.
    const float start = std::min(a.location, b.location);
    const float end = std::max(a.location + a.length, b.location + b.length);
    return {start, end - start};
}

namespace {

int topOf(const QWidget *view)
{
    return LayoutUtil::bottomOf(view) + view->height();
}

// The vertical extent of a view as a range in upward coordinates.
FloatRange verticalRange(const QWidget *view)
{
    return _MakeRange(float(LayoutUtil::bottomOf(view)), float(view->height()));
}

QList<QWidget *> sortedVisibleSubViews(const QWidget *view)
{
    QList<QWidget *> views = LayoutUtil::visibleSubViews(view);
    // The stable sort keeps views with equal bottoms in child order, so the searches give
    // repeatable results.
    std::stable_sort(views.begin(), views.end(),
                     [](const QWidget *a, const QWidget *b) { return LayoutUtil::compareViewsBottom(a, b) < 0; });
    return views;
}

QList<QWidget *> visibleInBand(const QWidget *view, FloatRange band, const QWidget *except1, const QWidget *except2)
{
    QList<QWidget *> found;
    for (QWidget *subview : sortedVisibleSubViews(view)) {
        if (subview == except1 || subview == except2)
            continue;
        // A view of zero height never has a positive overlap, so it is not found even inside the
        // band.
        if (_IntersectionRange(verticalRange(subview), band).length > 0.0f)
            found << subview;
    }
    return found;
}

} // namespace

int LayoutUtil::bottomOf(const QWidget *view)
{
    if (!view)
        return 0;
    const int parentHeight = view->parentWidget() ? view->parentWidget()->height() : 0;
    // With a parent 200 high, a view at y 30 and 50 high has its bottom at 200 - 80 = 120.
    return parentHeight - (view->y() + view->height());
}

int LayoutUtil::compareViewsBottom(const QWidget *a, const QWidget *b)
{
    const int ba = bottomOf(a);
    const int bb = bottomOf(b);
    return ba < bb ? -1 : (ba > bb ? 1 : 0);
}

QList<QWidget *> LayoutUtil::visibleSubViews(const QWidget *view)
{
    QList<QWidget *> views;
    if (!view)
        return views;
    for (QWidget *child : view->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // isHidden() rather than isVisible(): children of a window not shown yet still count, so a
        // layout can be worked out before showing.
        if (!child->isHidden())
            views << child;
    }
    return views;
}

QWidget *LayoutUtil::visibleNearNorthView(const QWidget *view, const QWidget *target)
{
    if (!view || !target)
        return nullptr;
    const int targetTop = topOf(target);
    for (QWidget *subview : sortedVisibleSubViews(view)) {
        if (subview != target && bottomOf(subview) >= targetTop)
            return subview;
    }
    return nullptr;
}

QList<QWidget *> LayoutUtil::visibleSouthViews(const QWidget *view, const QWidget *target)
{
    if (!view || !target)
        return {};
    // A target at or below the parent's bottom gives a band without positive length, and so an
    // empty list.
    const FloatRange band = _MakeRange(0.0f, float(bottomOf(target)));
    return visibleInBand(view, band, target, nullptr);
}

QList<QWidget *> LayoutUtil::visibleRangeViews(const QWidget *view, const QWidget *topTarget,
                                               const QWidget *bottomTarget)
{
    if (!view || !topTarget || !bottomTarget)
        return {};
    const float low = float(topOf(bottomTarget));
    const float high = float(bottomOf(topTarget));
    // Targets that touch, overlap or are passed in the wrong order leave no band between them.
    if (high <= low)
        return {};
    return visibleInBand(view, _MakeRange(low, high - low), topTarget, bottomTarget);
}

void LayoutUtil::moveViews(const QList<QWidget *> &views, int dx, int dy)
{
    for (QWidget *view : views) {
        // Qt's y grows downward, so an upward dy is subtracted.
        if (view)
            view->move(view->x() + dx, view->y() - dy);
    }
}

void LayoutUtil::closeViewsToView(const QList<QWidget *> &views, const QWidget *targetView, int interval)
{
    if (!targetView || views.isEmpty())
        return;
    int highestTop = 0;
    // Tells "no view seen yet" from a real top of 0, and lets tops below the parent's bottom,
    // which are negative, win.
    bool any = false;
    for (const QWidget *view : views) {
        if (!view)
            continue;
        highestTop = any ? std::max(highestTop, topOf(view)) : topOf(view);
        any = true;
    }
    // All views shift by one amount and keep their spacing. With the target's bottom at 100,
    // interval 8 and highest top 60, they move up 32, to 92.
    if (any)
        moveViews(views, 0, bottomOf(targetView) - interval - highestTop);
}

QPoint LayoutUtil::viewReversePosi(const QWidget *view, const QWidget *topTarget)
{
    if (!view || !topTarget)
        return {};
    // Computed straight in Qt's top-down coordinates; it fits view->move() when both widgets share
    // a parent.
    return {view->x(), topTarget->y() + topTarget->height()};
}
