#pragma once
// View-layout helpers for plug-in built views, in the flipped-free coordinates of the
// original layout code: a view's "origin" is its geometry's bottom edge measured
// upward from the parent's bottom; the helpers convert from Qt's top-down geometry.
// Float ranges are (location, length) pairs.
//
// No code of the programs calls these: they are kept, with their tests, for views
// laid out from an interface file or by a plug-in pane.

#include <QList>
#include <QPoint>

class QWidget;

struct FloatRange
{
    float location = 0.0f;
    float length = 0.0f;
    bool operator==(const FloatRange &) const = default;
};

FloatRange _MakeRange(float location, float length);
/// From the larger start to the smaller end; {0, 0} when they do not overlap.
FloatRange _IntersectionRange(FloatRange a, FloatRange b);
/// From the smaller start to the larger end.
FloatRange _UnionRange(FloatRange a, FloatRange b);

class LayoutUtil
{
public:
    /// The vertical origin (bottom edge, upward from the parent's bottom) of a view.
    static int bottomOf(const QWidget *view);
    /// <0, 0 or >0 as a's bottom is below, at or above b's (integer parts).
    static int compareViewsBottom(const QWidget *a, const QWidget *b);
    static QList<QWidget *> visibleSubViews(const QWidget *view);
    /// Among the subviews ordered by bottom, the first visible one whose bottom lies
    /// above the target's top edge; null when none.
    static QWidget *visibleNearNorthView(const QWidget *view, const QWidget *target);
    /// Visible subviews overlapping the band below the target.
    static QList<QWidget *> visibleSouthViews(const QWidget *view, const QWidget *target);
    /// Visible subviews overlapping the band between the two targets.
    static QList<QWidget *> visibleRangeViews(const QWidget *view, const QWidget *topTarget,
                                              const QWidget *bottomTarget);
    /// Moves each view by (dx, dy), dy upward.
    static void moveViews(const QList<QWidget *> &views, int dx, int dy);
    /// Moves the views vertically so that their highest top edge lies `interval` below
    /// the target's bottom.
    static void closeViewsToView(const QList<QWidget *> &views, const QWidget *targetView, int interval);
    /// The top-left position the view takes when placed right below the top target.
    static QPoint viewReversePosi(const QWidget *view, const QWidget *topTarget);
};
