/*
 * Forwards the option window's request for a chooser to a sheet controller, picked at each call,
 * so the shared one is fetched only when needed.
 */
#include "Lobpress/window/ui/ChooserAdapter.h"

#include "Lobwire/ChooserSheetConroller.h"

namespace lobpress::window {

ChooserSheetAdapter::ChooserSheetAdapter(QObject *sheetParent, ChooserSheetConroller *chooser)
    : m_sheetParent(sheetParent), m_chooser(chooser)
{}

void ChooserSheetAdapter::showSheet(std::function<void()> accepted)
{
    ChooserSheetConroller &chooser = m_chooser ? *m_chooser : ChooserSheetConroller::sharedInstance();
    chooser.showSheet(m_sheetParent, std::move(accepted));
}

} // namespace lobpress::window
