#pragma once
// The launcher window's printer popup and its "Setting the destination" button:
// the button opens the destination chooser sheet on the launcher window, and the
// chooser's OK fills the popup with the selected product's saved destinations. The
// popup's selection becomes the configuration service's current destination.

#include "Common/DestinationInfo.h"
#include "Common/PopupState.h"

#include <QObject>
#include <functional>

namespace lobgate {

class LauncherPrinterPopup : public QObject
{
    Q_OBJECT
public:
    /// Opens the chooser sheet; `didEnd` runs on its OK only.
    using ChooserOpener = std::function<void(std::function<void()> didEnd)>;

    explicit LauncherPrinterPopup(QObject *parent = nullptr);

    void setChooserOpener(ChooserOpener opener) { m_openChooser = std::move(opener); }

    const PopupState &popup() const { return m_popup; }
    /// Whether Print (here: nothing) and Save Applet would be enabled.
    bool saveAppletEnabled() const { return m_popup.count() > 0; }

    /// "Setting the destination".
    void clickedDistinationSetting();
    /// Fills the popup with the selected product's list (the chooser's end action;
    /// also at start and on a product change, so that it never shows another
    /// product's list). The title selected before stays selected, and the current
    /// destination unchanged, when the new list still has it; otherwise the
    /// product's chosen row (else the first item) is selected and becomes current.
    void buildPrinterPopup();
    /// The user picked the item at `index` (-1: keep the selection): its destination
    /// becomes the current destination.
    void selectPrinterPopup(int index = -1);

signals:
    void changed();

private:
    PopupState m_popup;
    ChooserOpener m_openChooser;
};

} // namespace lobgate
