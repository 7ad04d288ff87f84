/*
 * Forwards a save request to the shared SaveAppletController, together with the caller set earlier
 * through setCaller().
 */
#include "Lobpress/window/ui/SaveAppletAdapter.h"

#include "Lobpress/window/SaveAppletController.h"

namespace lobpress::window {

void SaveAppletPanelSaver::saveApplet(std::function<AppletSource()> source)
{
    SaveAppletController::sharedInstance().saveApplet(m_caller, std::move(source));
}

} // namespace lobpress::window
