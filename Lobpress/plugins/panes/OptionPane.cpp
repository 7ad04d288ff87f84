#include "Lobpress/plugins/panes/OptionPane.h"

#include "Lobpress/options/VKTLControl.h"
#include "Lobpress/plugins/PanePlugInControlHost.h"
#include "Lobpress/plugins/PanePlugInHostInterface.h"
#include "Lobpress/plugins/panes/PaneResources.h"

#include <QMetaType>
#include <QWidget>
#include <algorithm>

namespace lobpress::panes {

namespace {

using plugins::PanePlugInHostInterface;

const QString kLayoutFile = QStringLiteral("PaneLayout.plist");
const QString kDescriptionsFile = QStringLiteral("UI.plist");
const QString kRolesKey = QStringLiteral("roles");
const QString kColumnsKey = QStringLiteral("columns");
const QString kPanelNameKey = QStringLiteral("panelName");

// The option control view class, created by name; the host makes it known.
constexpr const char *kOptionControlType = "ComOrvanelKV2R4_PluginVKTLUI*";
constexpr const char *kControlInterface = "VKTLControl";

// Geometry of a pane, in pixels: columns of controls side by side.
constexpr int kColumnWidth = 360;
constexpr int kMargin = 12;
constexpr int kColumnGap = 16;
constexpr int kRowGap = 6;
// The height a control view starts from; its build sets its own.
constexpr int kInitialControlHeight = 72;

// The paper tray, which the "Page" pane keeps on a tray the product offers.
const QString kTrayKeyword = QStringLiteral("OVInputSlot");
const QString kAutomaticTray = QStringLiteral("Auto");

QWidget *newOptionControl(QWidget *parent)
{
    const QMetaType type = QMetaType::fromName(kOptionControlType);
    const QMetaObject *meta = type.isValid() ? type.metaObject() : nullptr;
    QObject *object = meta ? meta->newInstance(Q_ARG(QWidget *, parent)) : nullptr;
    return qobject_cast<QWidget *>(object);
}

VKTLControl *controlInterfaceOf(QWidget *control)
{
    return static_cast<VKTLControl *>(control->qt_metacast(kControlInterface));
}

} // namespace

OptionPane::~OptionPane()
{
    delete m_view.data();
}

bool OptionPane::initializePanel(const platform::Bundle &bundle, PanePlugInHostInterface &host)
{
    m_bundle = &bundle;
    m_host = &host;
    const QString resources = ownResourcesFolder();
    const std::optional<QVariantMap> descriptions = readResourceDictionary(resources, kDescriptionsFile);
    const std::optional<QVariantMap> layout = readResourceDictionary(resources, kLayoutFile);
    // A bundle without its descriptions has nothing to show: it stays out.
    if (!descriptions || !layout)
        return false;
    m_descriptions = *descriptions;
    m_layout = *layout;
    return true;
}

QVariantMap OptionPane::layout()
{
    if (!m_layout.contains(kRolesKey))
        return m_layout;
    // A bundle made of roles shows the part of its role; the host knows the role
    // once the pane is registered.
    return m_layout.value(kRolesKey).toMap().value(m_host->roleName(this)).toMap();
}

QString OptionPane::panelName()
{
    const QString key = layout().value(kPanelNameKey).toString();
    return key.isEmpty() ? QString() : m_host->_localizedStringInPlugin(key, m_bundle);
}

QWidget *OptionPane::panelView()
{
    if (!m_view)
        buildView();
    return m_view;
}

void OptionPane::buildView()
{
    m_view = new QWidget();
    m_view->setObjectName(panelName());
    plugins::PanePlugInControlHost *controls = m_host->controlHost();
    const QVariantList columns = layout().value(kColumnsKey).toList();

    // The controls are direct children of the view, named by their tool tips, as
    // the host finds and sets them up.
    QList<QList<QWidget *>> placed;
    int x = kMargin;
    for (const QVariant &column : columns) {
        QList<QWidget *> inColumn;
        for (const QVariant &name : column.toList()) {
            QWidget *control = newOptionControl(m_view);
            if (!control)
                continue;
            control->setToolTip(name.toString());
            control->setGeometry(x, kMargin, kColumnWidth, kInitialControlHeight);
            inColumn << control;
            m_controls << control;
        }
        placed << inColumn;
        x += kColumnWidth + kColumnGap;
    }
    if (controls) {
        QVariantMap byName;
        controls->setupVKTLUIControls(controls->getVKTLUIControls(m_view), m_descriptions, byName, m_bundle);
    }

    // Each column stacks its controls at the heights their builds gave them.
    int bottom = kMargin;
    for (const QList<QWidget *> &column : std::as_const(placed)) {
        int y = kMargin;
        for (QWidget *control : column) {
            control->move(control->x(), y);
            y += control->height() + kRowGap;
        }
        bottom = std::max(bottom, y);
    }
    const int width = kMargin + int(placed.size()) * (kColumnWidth + kColumnGap) - kColumnGap + kMargin;
    m_view->resize(std::max(width, kColumnWidth + 2 * kMargin), bottom + kMargin);
    m_view->setMinimumSize(m_view->size());

    // The rule engine learns the controls and validates their values.
    m_host->buildPaneUi(this, m_bundle);
}

QList<VKTLControl *> OptionPane::getListVKTLUI()
{
    QList<VKTLControl *> list;
    for (QWidget *control : std::as_const(m_controls))
        if (VKTLControl *option = controlInterfaceOf(control))
            list << option;
    return list;
}

void OptionPane::writeAutomaticPapaerTraySelection()
{
    // Sent to the "Page" pane after every restore. A restored tray that the tray
    // popup does not offer (settings saved for another printer) is kept by the
    // control as an unsupported value and would go out with the job as it stands:
    // the pane selects the tray automatically instead.
    for (VKTLControl *control : getListVKTLUI()) {
        if (control->mainKeyword() == kTrayKeyword && !control->getUnsportValue().isNull()) {
            m_host->setStringValueWithRestoreConfliction(kAutomaticTray, kTrayKeyword);
            return;
        }
    }
}

} // namespace lobpress::panes

// Info.plist names the principal class "OptionPane".
using lobpress::panes::OptionPane;
LOBPRESS_PANE_PLUGIN(OptionPane)
