#pragma once
// The save-favorite sheet: a thin view over SaveFavoriteWindowController, laid out
// in SaveFavorite.ui, shown window-modal on the window of the caller that opened
// it. Both fields carry the byte-limit formatter of the favorite rules.

#include <QDialog>
#include <memory>

class SaveFavoriteWindowController;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui {
class SaveFavorite;
}

/// Gives the process-wide save-favorite sheet its view; the shell calls it at start.
void installSaveFavoriteWindow();

class SaveFavoriteWindow : public QDialog
{
    Q_OBJECT
public:
    explicit SaveFavoriteWindow(SaveFavoriteWindowController &controller, QWidget *parent = nullptr);
    ~SaveFavoriteWindow() override;

    QLineEdit *nameField() const;
    QLineEdit *commentField() const;
    QLabel *nameTitle() const;
    QLabel *commentTitle() const;
    QPushButton *okButton() const;
    QPushButton *cancelButton() const;

    void reject() override;

private:
    void refresh();

    SaveFavoriteWindowController &m_controller;
    std::unique_ptr<Ui::SaveFavorite> m_ui;
    int m_focusRequests = 0;
};
