#pragma once
// The option window's destination chooser seam served by the process-wide
// chooser sheet, opened on the option window's view.

#include "Lobpress/window/OptionWinSeams.h"

#include <QPointer>

class ChooserSheetConroller;
class QObject;

namespace lobpress::window {

class ChooserSheetAdapter : public OptionDestinationChooser
{
public:
    /// `sheetParent` is the option window's view (the sheet goes on its window);
    /// `chooser` the sheet's controller (the process-wide one when null).
    explicit ChooserSheetAdapter(QObject *sheetParent = nullptr, ChooserSheetConroller *chooser = nullptr);

    void setSheetParent(QObject *sheetParent) { m_sheetParent = sheetParent; }
    void showSheet(std::function<void()> accepted) override;

private:
    QPointer<QObject> m_sheetParent;
    ChooserSheetConroller *m_chooser;
};

} // namespace lobpress::window
