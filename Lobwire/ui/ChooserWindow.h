#pragma once
// The destination chooser sheet: a thin view over ChooserSheetConroller, laid out
// in Chooser.ui, shown window-modal on the window of the caller that opened it.
// Its tables forward selections, clicks, keys and drops to the controller; the
// destination list reorders by dragging one row.

#include "Lobwire/ChooserSheetConroller.h"

#include <QDialog>
#include <memory>

class ChooserListModel;
class QTableView;

namespace Ui {
class Chooser;
}

/// Gives the process-wide destination chooser its view; the shell calls it at start.
void installChooserSheet();

class ChooserWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ChooserWindow(ChooserSheetConroller &controller, QWidget *parent = nullptr);
    ~ChooserWindow() override;

    QTableView *tableView(ChooserSheetConroller::Table table) const;
    ChooserListModel *model(ChooserSheetConroller::Table table) const;

    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    void refreshProtocolSelector();
    void applySelection(ChooserSheetConroller::Table table, const QList<int> &rows);
    void selectionChangedIn(ChooserSheetConroller::Table table);
    void selectByPartialString(ChooserSheetConroller::Table table, const QString &text);
    ChooserSheetConroller::Table tableOf(const QObject *view) const;
    /// Hands a key to the controller; true when the key is used up.
    bool forwardKey(QKeyEvent *event, ChooserSheetConroller::Table firstResponder);
    void showSheet();

    ChooserSheetConroller &m_controller;
    std::unique_ptr<Ui::Chooser> m_ui;
    ChooserListModel *m_zones = nullptr;
    ChooserListModel *m_nodes = nullptr;
    ChooserListModel *m_destinations = nullptr;
    bool m_applying = false; // the view is setting the controller's selection
};
