#pragma once
// The option window's Save Applet seam served by the real panel: the process-wide
// SaveAppletController with its view (installSaveAppletPanel()), opened on the
// window of the caller the adapter is given.

#include "Lobpress/window/OptionWinSeams.h"

#include <QPointer>

namespace lobpress::window {

class SaveAppletPanelSaver : public OptionAppletSaver
{
public:
    /// `caller`: the option window's view, or its controller naming the view.
    void setCaller(QObject *caller) { m_caller = caller; }
    void saveApplet(std::function<AppletSource()> source) override;

private:
    QPointer<QObject> m_caller;
};

} // namespace lobpress::window
