#pragma once
// The add-destination window: a thin view over AddDestinationController, laid out
// in AddDestination.ui with the toolbar that chooses its tab. An ordinary window;
// closing it hides it and the searches go on.

#include "Lobwire/AddDestinationController.h"
#include "Lobwire/ui/HttpDestinationFormBinder.h"

#include <QWidget>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QToolBar;

namespace Ui {
class AddDestination;
}

class AddDestinationWindow : public QWidget
{
    Q_OBJECT
public:
    explicit AddDestinationWindow(AddDestinationController &controller, QWidget *parent = nullptr);
    ~AddDestinationWindow() override;

    QLineEdit *fieldFor(AddDestinationController::Field field) const;
    const HttpDestinationFormWidgets &formWidgets() const;
    QTableWidget *browserTable() const;
    QTableWidget *printerTable() const;
    QLabel *searchNote() const;
    QPushButton *addButton() const;
    QStackedWidget *tabView() const;
    QToolBar *toolbar() const { return m_toolbar; }
    /// The toolbar item of the identifier; null for none.
    QAction *toolbarItem(const QString &identifier) const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildToolbar();
    void addClicked();
    void refresh();
    void refreshBrowser();
    void insertBrowserRow(int row);
    void showBrowserRow(int row);
    void removeBrowserRow(int row);
    void refreshPrinters();

    AddDestinationController &m_controller;
    std::unique_ptr<Ui::AddDestination> m_ui;
    QToolBar *m_toolbar = nullptr;
    HttpDestinationFormBinder *m_form = nullptr;
    bool m_refreshing = false;
};

/// Gives the window's process-wide controller its view. Call once, on the main
/// thread, once the application object exists; the window is made on first use.
void installAddDestinationWindow();
