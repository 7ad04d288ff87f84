#pragma once
// A tab bar that shows every tab in the width it has, never behind scroll arrows:
// where the tabs' full texts do not fit, the widest tabs give up width first (their
// texts elided, the full text shown as their tooltip) and the short ones stay whole.
// FittingTabWidget is a tab widget with this bar, for interface files to name.

#include <QList>
#include <QTabBar>
#include <QTabWidget>

/// The widths of tabs whose full widths are `natural`, in a bar `room` wide: all of
/// them as they are when they fit, else the widest cut to one common width (the
/// pixels left over going one each to the first of them) so that they fill `room`.
QList<int> fittedTabWidths(const QList<int> &natural, int room);

class FittingTabBar : public QTabBar
{
    Q_OBJECT

public:
    explicit FittingTabBar(QWidget *parent = nullptr);

    /// The width every tab needs with its full text (what a window opens wide
    /// enough for), not the width the bar has now.
    QSize sizeHint() const override;
    /// Whether tab `index` shows less than its full text.
    bool isTabTextElided(int index) const;

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    bool event(QEvent *event) override;

private:
    bool fits() const;
    QList<int> naturalWidths() const;

    /// Set while the base class measures a tab with its text cut short, so that
    /// the measure is the tab's own and not a share of the bar.
    mutable bool m_measuringMinimum = false;
};

class FittingTabWidget : public QTabWidget
{
    Q_OBJECT

public:
    explicit FittingTabWidget(QWidget *parent = nullptr);

    FittingTabBar *fittingTabBar() const;
    /// Room for every tab's full text, however wide the primary screen is (Qt bounds
    /// the bar by it; a window on a wider screen has the room).
    QSize sizeHint() const override;
};
