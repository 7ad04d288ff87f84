#pragma once
// The launcher window's printer popup and its "Setting the destination" button:
// the button opens the destination chooser sheet on the launcher window, and the
// chooser's OK fills the popup with the selected product's saved destinations. The
// popup's selection becomes the configuration service's current destination.
//
// The popup always shows the product's chosen row, the one destination Next hands
// to the product: the chooser's OK selects the row the chooser stored, and a pick
// in the popup stores its row as the chosen one (as the chooser's OK would).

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
    /// product's list) and selects the product's chosen row, which becomes the
    /// current destination; without a chosen row nothing is selected. A selection
    /// with the title selected before leaves the current destination as it is.
    void buildPrinterPopup();
    /// The item at `index` (-1: keep the selection) becomes the current destination.
    void selectPrinterPopup(int index = -1);
    /// The user picked the item at `index` in the popup: its row becomes the
    /// product's chosen row (what Next hands over) and its destination the current
    /// one. An index outside the popup changes nothing.
    void pickPrinter(int index);

signals:
    void changed();
    /// The product's chosen row was changed by a pick in the popup.
    void chosenRowChanged();

private:
    PopupState m_popup;
    ChooserOpener m_openChooser;
};

} // namespace lobgate
