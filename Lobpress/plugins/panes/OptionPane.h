#pragma once
// The product's option pane: one generic plug-in, shipped as one bundle per pane.
// Everything a pane shows comes from its own bundle's resources, written by
// scripts/generate-option-set.py from the product's option list:
//
//   Resources/PaneLayout.plist   the pane's title key and its columns of control
//                                names, or the same per role under "roles"
//   Resources/UI.plist           the control descriptions, keyed by control name
//   Resources/<lang>.lproj/UI.strings   titles and choice texts
//
// The pane reaches the PPD, the rule engine and the option controls only through
// the host interface; it creates its option control views by class name, as an
// interface file would, so it links nothing of the host's but Qt.

#include "Lobpress/options/IOTOptionUpdater.h"
#include "Lobpress/plugins/PanePlugInInterface.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>

class QScrollArea;
class QWidget;

namespace lobpress::panes {

class OptionPane : public plugins::PanePlugInInterface,
                   public plugins::PaneAutomaticTraySelection,
                   public plugins::PaneWillShow
{
public:
    OptionPane() = default;
    ~OptionPane() override;

    bool initializePanel(const platform::Bundle &bundle, plugins::PanePlugInHostInterface &host) override;
    QWidget *panelView() override;
    QString panelName() override;
    QList<VKTLControl *> getListVKTLUI() override;
    void writeAutomaticPapaerTraySelection() override;
    /// Adapts the pane's tray, finishing and resource popups to the current
    /// destination's server (its paper trays, output trays, finishers and resource
    /// lists); without a server, or when it does not answer, they offer their full choices.
    void willShow() override;

private:
    /// The layout of this pane: the bundle's own, or its role's.
    QVariantMap layout();
    void buildView();
    enum class EmptyRows { Kept, Closed };
    /// Stacks each column's controls from the top at the heights their builds gave
    /// them; with EmptyRows::Closed a control showing nothing (a popup the server
    /// cannot serve) takes no room. Returns the bottom of the longest column.
    int stackColumns(EmptyRows emptyRows);
    /// The pane's option controls, each followed by its children.
    QList<VKTLControl *> allControls();
    void adaptTrays(const QList<VKTLControl *> &trays);
    void adaptOutputTrays(const QList<VKTLControl *> &trays);
    /// Staple, punch, fold and crease popups: every position first, then those the
    /// finishers cannot make are removed (a popup left with nothing hides).
    void adaptFinishing(const QList<VKTLControl *> &popups);
    /// Popups of the resources a job names from the server's lists (calibration
    /// files, profiles, fonts, job resources, job folders): their own choices and the
    /// server's names; without a server or an answer, their own choices alone.
    void adaptResources(const QList<VKTLControl *> &popups);
    /// The control description of the keyword's control; empty when none.
    QVariantMap descriptionOf(const QString &mainKeyword) const;
    /// The popup's choices as its description lists them: [text key, value].
    PopupPairs choicePairsOf(const QString &mainKeyword) const;
    /// Shows the popup with these items, keeping its value (or taking its default).
    void offerChoices(VKTLControl *control, const PopupPairs &pairs);

    const platform::Bundle *m_bundle = nullptr;
    plugins::PanePlugInHostInterface *m_host = nullptr;
    QVariantMap m_descriptions;
    QVariantMap m_layout;
    /// The controls' view, and the scroll area it shows in (the pane's view).
    QPointer<QWidget> m_view;
    QPointer<QScrollArea> m_scrollArea;
    /// The top-level option control views by layout column, top to bottom
    /// (children are theirs).
    QList<QList<QWidget *>> m_columns;
};

} // namespace lobpress::panes
