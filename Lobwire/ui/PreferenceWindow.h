#pragma once
// The preferences window: a thin view over PreferenceWinController, laid out in
// Preference.ui (the two tabs as pages of a stack) with a toolbar on top that
// chooses the page. An ordinary window: neither a sheet nor modal.

#include <QWidget>
#include <memory>

class PreferenceWinController;
class QAction;
class QComboBox;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QToolBar;

namespace Ui {
class Preference;
}

/// Gives the process-wide preferences window its view and lets its Add button open
/// the add-destination window; the shell calls it at start.
void installPreferenceWindow();

class PreferenceWindow : public QWidget
{
    Q_OBJECT
public:
    explicit PreferenceWindow(PreferenceWinController &controller, QWidget *parent = nullptr);
    ~PreferenceWindow() override;

    QToolBar *toolbar() const { return m_toolbar; }
    /// The toolbar's item of the tab with that identifier; null for none.
    QAction *toolbarItem(const QString &identifier) const;
    QStackedWidget *tabView() const;
    QTableWidget *destinationTable() const;
    QPushButton *addButton() const;
    QPushButton *deleteButton() const;
    QPushButton *editButton() const;
    QComboBox *unitPopup() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void refresh();
    void showRows();

    PreferenceWinController &m_controller;
    std::unique_ptr<Ui::Preference> m_ui;
    QToolBar *m_toolbar = nullptr;
    int m_shownRows = -1;
};
