/*
 * Shows the frameless About panel, with a shadow around its content, and ends its run on a left or
 * right click or a key press. showModal() creates a controller whose factory builds the panel; the
 * panel passes input and closing to the controller and redraws from its state on changed().
 * TitlelessPanel supplies the shadow and keeps the window on top only while the application is
 * active.
 */
#include "Lobpress/window/ui/AboutPanel.h"

#include "Lobpress/window/AboutPanelController.h"
#include "Common/ui/WindowHost.h"
#include "platform/Bundle.h"
#include "ui_About.h"

#include <QCloseEvent>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QMouseEvent>

namespace {

const char *const kImageNameProperty = "imageName";
/// The shadow's darkness (alpha of black).
constexpr int kShadowAlpha = 150;

} // namespace

TitlelessPanel::TitlelessPanel(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    // Without a translucent background the area around the content, where the shadow falls, would
    // be painted as an opaque rectangle.
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &TitlelessPanel::applicationStateChanged);
}

TitlelessPanel::~TitlelessPanel() = default;

void TitlelessPanel::setShadowedContent(QWidget *content)
{
    if (!content)
        return;
    // setGraphicsEffect() hands the effect to the widget and deletes an earlier one, so calling
    // this again does not stack shadows.
    auto *shadow = new QGraphicsDropShadowEffect(content);
    shadow->setBlurRadius(kShadowBlur);
    shadow->setOffset(0, kShadowOffset);
    shadow->setColor(QColor(0, 0, 0, kShadowAlpha));
    content->setGraphicsEffect(shadow);
}

bool TitlelessPanel::floatsAbove() const
{
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void TitlelessPanel::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // May change the flags and show the window again, which leads back here. By then the flag
    // matches the application's state and updateWindowLevel() returns at once, so this does not
    // recurse further.
    updateWindowLevel();
}

void TitlelessPanel::applicationStateChanged()
{
    updateWindowLevel();
    update();
    for (QWidget *child : findChildren<QWidget *>())
        child->update();
}

void TitlelessPanel::updateWindowLevel()
{
    const bool active = QGuiApplication::applicationState() == Qt::ApplicationActive;
    // Besides saving work, this avoids hiding and showing the window when the flag is already
    // right.
    if (floatsAbove() == active)
        return;
    // Changing a shown window's flags hides it; show it again where it was.
    const bool wasVisible = isVisible();
    // Read before the flag changes, as the window may be placed anew when it is shown again.
    const QPoint where = pos();
    setWindowFlag(Qt::WindowStaysOnTopHint, active);
    if (wasVisible) {
        move(where);
        show();
    }
}

AboutPanel::AboutPanel(AboutPanelController &controller, QWidget *parent)
    : TitlelessPanel(parent), m_controller(controller), m_ui(std::make_unique<Ui::About>())
{
    m_ui->setupUi(this);
    setShadowedContent(m_ui->_panelFrame);
    // Clicks anywhere land on the panel itself, which ends its run.
    for (QWidget *child : findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The form names the image in a dynamic property of the label. If no such resource is found,
    // the label gets no pixmap here.
    const QString imageName = m_ui->backgroundImage->property(kImageNameProperty).toString();
    const QString imagePath = platform::Bundle::main().pathForImageResource(imageName);
    if (!imagePath.isEmpty())
        m_ui->backgroundImage->setPixmap(QPixmap(imagePath));
    m_ui->backgroundImage->setScaledContents(true);
    connect(&controller, &AboutPanelController::changed, this, &AboutPanel::refresh);
    // The controller's state may have been set before the connection was made, so it is read once
    // now.
    refresh();
}

AboutPanel::~AboutPanel() = default;

int AboutPanel::showModal()
{
    // The controller lives on the stack and both the factory and the panel refer to it, so they
    // can be used only until runModal() has returned.
    AboutPanelController controller;
    controller.setWindowFactory([&controller] { return std::make_unique<AboutPanel>(controller); });
    return controller.runModal();
}

QLabel *AboutPanel::versionField() const
{
    return m_ui->versionField;
}
QLabel *AboutPanel::copyrightField() const
{
    return m_ui->copyrightField;
}
QLabel *AboutPanel::backgroundImage() const
{
    return m_ui->backgroundImage;
}

bool AboutPanel::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const Qt::MouseButton button = static_cast<QMouseEvent *>(event)->button();
        // Other buttons are swallowed without ending the run, since true is returned either way.
        if (button == Qt::LeftButton || button == Qt::RightButton)
            m_controller.eventReceived();
        return true;
    }
    // Every key ends the run here, Escape included; QDialog's own key handling is not reached.
    case QEvent::KeyPress: m_controller.eventReceived(); return true;
    // The panel passes on no other input.
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu: return true;
    default: return TitlelessPanel::event(event);
    }
}

void AboutPanel::closeEvent(QCloseEvent *event)
{
    // Closing is reported only while the run is on, so a close after its end does not notify the
    // controller again.
    if (m_controller.isRunning())
        m_controller.windowWillClose();
    event->accept();
}

void AboutPanel::refresh()
{
    const AboutPanelController::WindowState &state = m_controller.windowState();
    m_ui->versionField->setText(state.versionText);
    m_ui->copyrightField->setText(state.copyrightText);
    // An empty path leaves the image that the constructor loaded.
    if (!state.backgroundImagePath.isEmpty())
        m_ui->backgroundImage->setPixmap(QPixmap(state.backgroundImagePath));
    // Qt applies a changed modality only when a window is next shown, so it belongs to the showing
    // step. The size is adjusted before centering, because the centre depends on it.
    showOrHide(this, state.visible, [this] {
        setWindowModality(Qt::ApplicationModal);
        adjustSize();
        centerWindow(this);
    });
    // Nothing inside the panel keeps the keyboard: every key reaches the panel.
    if (isVisible())
        setFocus(Qt::OtherFocusReason);
}
