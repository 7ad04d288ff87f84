#pragma once
// The favorites manager: a thin view over FavoriteWindowController, laid out in
// Favorite.ui, shown window-modal on the option window. The option tree on the
// right shows the selected favorite's setting (PrintOptionTreeDataSource); the open
// and save panels of Import and Export are window-modal on the sheet.

#include <QDialog>
#include <memory>

class FavoriteWindowController;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTreeView;

namespace lobpress::plugins {
class PrintOptionTreeDataSource;
class PrintOptionTreeHost;
} // namespace lobpress::plugins

namespace Ui {
class Favorite;
}

/// Gives the process-wide favorites manager its view; the shell calls it at start.
void installFavoriteWindow();

class FavoriteWindow : public QDialog
{
    Q_OBJECT
public:
    /// `treeHost`: what the option tree asks of the plug-in host (null: the
    /// application's; not owned).
    explicit FavoriteWindow(FavoriteWindowController &controller,
                            lobpress::plugins::PrintOptionTreeHost *treeHost = nullptr, QWidget *parent = nullptr);
    ~FavoriteWindow() override;

    QTableWidget *favoriteList() const;
    QTreeView *treeView() const;
    lobpress::plugins::PrintOptionTreeDataSource *dataSource() const { return m_dataSource.get(); }
    QLineEdit *nameField() const;
    QLineEdit *commentField() const;
    QLabel *nameTitle() const;
    QLabel *commentTitle() const;
    QPushButton *deleteButton() const;
    QPushButton *importButton() const;
    QPushButton *exportButton() const;
    QPushButton *okButton() const;
    QPushButton *cancelButton() const;
    /// The open or save panel while one is up; null otherwise.
    QFileDialog *panel() const;

    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void showRows();
    void showOpenPanel(const QString &folder);
    void showSavePanel(const QString &folder, const QString &fileName);

    FavoriteWindowController &m_controller;
    std::unique_ptr<Ui::Favorite> m_ui;
    std::unique_ptr<lobpress::plugins::PrintOptionTreeDataSource> m_dataSource;
    int m_focusRequests = 0;
    int m_treeUpdates = 0;
    bool m_refreshing = false;
};
