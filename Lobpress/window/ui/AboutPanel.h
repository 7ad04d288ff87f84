#pragma once
// The About panel's window classes. TitlelessPanel is a borderless panel with a
// drop shadow (drawn by the panel itself around its content, since a window
// manager gives a frameless window none) that floats above other windows only
// while the application is in front. AboutPanel is the About window of About.ui:
// a thin view over AboutPanelController that ends the panel's run at any click
// or key press.

#include <QDialog>
#include <memory>

class AboutPanelController;
class QLabel;

namespace Ui {
class About;
}

class TitlelessPanel : public QDialog
{
    Q_OBJECT
public:
    /// The shadow's blur radius and downward offset, in pixels.
    static constexpr int kShadowBlur = 18;
    static constexpr int kShadowOffset = 4;

    explicit TitlelessPanel(QWidget *parent = nullptr);
    ~TitlelessPanel() override;

    /// Draws the shadow around `content`, the panel's opaque part.
    void setShadowedContent(QWidget *content);
    /// Whether the panel is kept above other windows (while the application is active).
    bool floatsAbove() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    /// The application became active or resigned: the level follows, all is redrawn.
    void applicationStateChanged();
    void updateWindowLevel();
};

class AboutPanel : public TitlelessPanel
{
    Q_OBJECT
public:
    /// Follows `controller` (not owned; it outlives the panel).
    explicit AboutPanel(AboutPanelController &controller, QWidget *parent = nullptr);
    ~AboutPanel() override;

    /// Makes a controller and its panel, runs it and lets both go; answers the code
    /// that ended the run (AboutPanelController::kStoppedBy...).
    static int showModal();

    QLabel *versionField() const;
    QLabel *copyrightField() const;
    QLabel *backgroundImage() const;

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void refresh();

    AboutPanelController &m_controller;
    std::unique_ptr<Ui::About> m_ui;
};
