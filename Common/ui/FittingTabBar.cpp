/*
 * Keeps all tabs of a horizontal bar visible by shortening the widest ones to the width at hand.
 * When Qt asks for a tab's size, the bar measures every tab at full text, lets fittedTabWidths
 * share out the current width and picks that tab's part. The bar's own size hint reports the
 * unshortened total instead, so that a layout can offer full room, and the tab widget builds on
 * that total.
 */
#include "Common/ui/FittingTabBar.h"

#include <QGuiApplication>
#include <QHelpEvent>
#include <QScreen>
#include <QToolTip>

#include <algorithm>
#include <numeric>

QList<int> fittedTabWidths(const QList<int> &natural, int room)
{
    // Summed in 64 bits so that very large widths cannot overflow before the comparison.
    const qint64 total = std::accumulate(natural.begin(), natural.end(), qint64(0));
    if (total <= room)
        return natural;
    // Water-filling: the narrow tabs keep their width while they take no more than an
    // even share of what is left; the rest share the remainder evenly.
    QList<int> ascending = natural;
    std::sort(ascending.begin(), ascending.end());
    int remaining = std::max(room, 0);
    int cap = 0;
    qsizetype narrow = 0;
    // For widths 100, 40, 100, 100 in a room of 300, the first share is 75, so 40 stays whole and
    // leaves 260. The next share is 260 / 3 = 86, which 100 exceeds, so the cap is 86 and 2 pixels
    // are spare. The result is 87, 40, 87, 86.
    for (; narrow < ascending.size(); ++narrow) {
        const int share = remaining / int(ascending.size() - narrow);
        if (ascending.at(narrow) > share) {
            cap = share;
            break;
        }
        remaining -= ascending.at(narrow);
    }
    Q_ASSERT(narrow < ascending.size()); // the tabs together are wider than the room
    int spare = remaining - cap * int(ascending.size() - narrow);
    Q_ASSERT(spare >= 0 && spare < ascending.size() - narrow);
    QList<int> fitted;
    fitted.reserve(natural.size());
    for (const int width : natural) {
        int share = std::min(width, cap);
        // A tab wider than the cap has at least one pixel more to give, so the extra pixel never
        // takes it past its natural width.
        if (width > cap && spare > 0) {
            ++share;
            --spare;
        }
        fitted.append(share);
    }
    return fitted;
}

FittingTabBar::FittingTabBar(QWidget *parent) : QTabBar(parent)
{
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideRight);
}

bool FittingTabBar::fits() const
{
    // Only a bar of tabs side by side shares out its width.
    return shape() == RoundedNorth || shape() == RoundedSouth || shape() == TriangularNorth
           || shape() == TriangularSouth;
}

// Calls the base class by name, because the overridden tabSizeHint calls this method and would
// recurse.
QList<int> FittingTabBar::naturalWidths() const
{
    QList<int> widths;
    widths.reserve(count());
    for (int i = 0; i < count(); ++i)
        widths.append(QTabBar::tabSizeHint(i).width());
    return widths;
}

QSize FittingTabBar::sizeHint() const
{
    if (!fits() || count() == 0)
        return QTabBar::sizeHint();
    QSize natural(0, 0);
    for (int i = 0; i < count(); ++i) {
        const QSize tab = QTabBar::tabSizeHint(i);
        natural.rwidth() += tab.width();
        natural.setHeight(std::max(natural.height(), tab.height()));
    }
    return natural;
}

QSize FittingTabBar::tabSizeHint(int index) const
{
    const QSize natural = QTabBar::tabSizeHint(index);
    if (m_measuringMinimum || !fits())
        return natural;
    // Measures all tabs again on each call, so one layout pass costs the square of the tab count.
    // An index out of range falls back to the natural width.
    return {fittedTabWidths(naturalWidths(), width()).value(index, natural.width()), natural.height()};
}

QSize FittingTabBar::minimumTabSizeHint(int index) const
{
    // The base class calls the virtual tabSizeHint while it measures; the flag makes that call
    // answer the unshared size.
    m_measuringMinimum = true;
    const QSize minimum = QTabBar::minimumTabSizeHint(index);
    m_measuringMinimum = false;
    return minimum;
}

bool FittingTabBar::isTabTextElided(int index) const
{
    return index >= 0 && index < count() && tabRect(index).width() < QTabBar::tabSizeHint(index).width();
}

bool FittingTabBar::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        // A tab cut short names itself in full, unless it has a tooltip of its own.
        const auto *help = static_cast<QHelpEvent *>(event);
        // Between or beyond the tabs this is -1, which isTabTextElided rejects, so the base class
        // handles the event.
        const int index = tabAt(help->pos());
        if (isTabTextElided(index) && tabToolTip(index).isEmpty()) {
            QToolTip::showText(help->globalPos(), tabText(index), this, tabRect(index));
            return true;
        }
    }
    return QTabBar::event(event);
}

FittingTabWidget::FittingTabWidget(QWidget *parent) : QTabWidget(parent)
{
    // Qt requires the bar to be set before any tab is added, hence in the constructor;
    // fittingTabBar's cast relies on it too.
    setTabBar(new FittingTabBar(this));
}

FittingTabBar *FittingTabWidget::fittingTabBar() const
{
    return static_cast<FittingTabBar *>(tabBar());
}

QSize FittingTabWidget::sizeHint() const
{
    QSize hint = QTabWidget::sizeHint();
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary || !tabBar()->isVisibleTo(this) || (tabPosition() != North && tabPosition() != South))
        return hint;
    const int full = tabBar()->sizeHint().width();
    // Adds back what the bound cut off: a bar of 2500 on a 1920 wide desktop adds 580, one of 1000
    // adds nothing.
    hint.rwidth() += full - std::min(full, primary->virtualSize().width());
    return hint;
}
