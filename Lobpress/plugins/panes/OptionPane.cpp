#include "Lobpress/plugins/panes/OptionPane.h"

#include "Lobpress/options/VKTLControl.h"
#include "Lobpress/plugins/PanePlugInControlHost.h"
#include "Lobpress/plugins/PanePlugInHostInterface.h"
#include "Lobpress/plugins/panes/PaneResources.h"
#include "Lobpress/plugins/panes/PaneServerLists.h"

#include <QMetaType>
#include <QScrollArea>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <functional>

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

// Popups that follow the server's paper trays (its feeder numbers).
const QStringList kTrayKeywords{kTrayKeyword,
                                QStringLiteral("BlankPapersFrontTray"),
                                QStringLiteral("BlankPapersBackTray"),
                                QStringLiteral("SeparatorsTray"),
                                QStringLiteral("CoverPageTray"),
                                QStringLiteral("Imposition1stTray")};
// Trays offered after the printer's own: the job's tray, the stock, the printer's setting.
const QStringList kTraySuffixNumbers{QStringLiteral("20"), QStringLiteral("25"), QStringLiteral("27")};
// The feeder number of the interposer.
const QString kInterposerNumber = QStringLiteral("9");
// The output tray, which follows the server's stacker list (its destination types).
const QString kOutputTrayKeyword = QStringLiteral("OVOutputBin");

// The finishing popups the finishers' capabilities prune, each with its table.
using CapabilityTable = void (PanePlugInHostInterface::*)(QList<QStringList> &, QList<QStringList> &);
struct FinishingPopup
{
    const char *mainKeyword;
    CapabilityTable table;
};
constexpr FinishingPopup kFinishingPopups[] = {
    {"Staple", &PanePlugInHostInterface::getStapleOptionsWithKeyDevices},
    {"Punch_PunchHoles", &PanePlugInHostInterface::getPunchOptionsWithKeyDevices},
    {"Fold", &PanePlugInHostInterface::getFoldOptionsWithKeyDevices},
    {"CreaseMode", &PanePlugInHostInterface::getCreaseModeOptionsWithKeyDevices},
};

CapabilityTable capabilityTableOf(const QString &mainKeyword)
{
    for (const FinishingPopup &popup : kFinishingPopups)
        if (mainKeyword == QLatin1String(popup.mainKeyword))
            return popup.table;
    return nullptr;
}

// Control-description keys the pane reads for a popup's full choices.
const QString kMainKeywordKey = QStringLiteral("mainKeyword");
const QString kChoicesKey = QStringLiteral("choices");
const QString kChoiceKey = QStringLiteral("choice");
const QString kChoiceTextKey = QStringLiteral("text");
const QString kServerListKey = QStringLiteral("server_list");

QStringList valuesOf(const PopupPairs &pairs)
{
    QStringList values;
    for (const PopupPair &pair : pairs)
        values << pair.value(1);
    return values;
}

/// The pane's own pair for each of \a values, in that order, once each; a value the
/// pane's choices do not hold is left out.
PopupPairs pairsOfValues(const PopupPairs &all, const QStringList &values)
{
    PopupPairs pairs;
    for (const QString &value : values) {
        const auto found = std::find_if(all.cbegin(), all.cend(),
                                        [&value](const PopupPair &pair) { return pair.value(1) == value; });
        if (found != all.cend() && !pairs.contains(*found))
            pairs.append(*found);
    }
    return pairs;
}

/// The first element of each row, as the mapping calls take their input.
QVariantList firstElements(const ResourceRows &rows)
{
    QVariantList entries;
    for (const QStringList &row : rows)
        if (!row.isEmpty())
            entries << QVariant(QStringList{row.first()});
    return entries;
}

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

namespace {

/// The pane as a window shows it: its controls at the size the build gave them,
/// scrolled where the window has less room. It asks for room for all of them, so
/// that a window with room shows them whole.
class PaneScrollArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override
    {
        const QWidget *content = widget();
        if (!content)
            return QScrollArea::sizeHint();
        const int frame = 2 * frameWidth();
        return content->minimumSize() + QSize(frame, frame);
    }
};

} // namespace

OptionPane::~OptionPane()
{
    // The scroll area owns the controls' view.
    if (m_scrollArea)
        delete m_scrollArea.data();
    else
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
    return m_scrollArea;
}

void OptionPane::buildView()
{
    m_view = new QWidget();
    m_view->setObjectName(panelName());
    plugins::PanePlugInControlHost *controls = m_host->controlHost();
    const QVariantList columns = layout().value(kColumnsKey).toList();

    // The controls are direct children of the view, named by their tool tips, as
    // the host finds and sets them up.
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
        }
        m_columns << inColumn;
        x += kColumnWidth + kColumnGap;
    }
    if (controls) {
        QVariantMap byName;
        controls->setupVKTLUIControls(controls->getVKTLUIControls(m_view), m_descriptions, byName, m_bundle);
    }

    // Every row keeps its room at first: the view's size is what the pane may need.
    const int bottom = stackColumns(EmptyRows::Kept);
    const int width = kMargin + int(m_columns.size()) * (kColumnWidth + kColumnGap) - kColumnGap + kMargin;
    m_view->resize(std::max(width, kColumnWidth + 2 * kMargin), bottom + kMargin);
    // The view needs its whole size; the window gives the pane what room it has
    // and the pane scrolls in it (a pane as tall as the screen would otherwise
    // push the window's buttons off a small screen).
    m_view->setMinimumSize(m_view->size());
    m_scrollArea = new PaneScrollArea();
    m_scrollArea->setObjectName(m_view->objectName());
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setWidget(m_view);
    // It shows as the tab page itself, not as a box in it.
    m_scrollArea->viewport()->setAutoFillBackground(false);
    m_view->setAutoFillBackground(false);

    // The rule engine learns the controls and validates their values.
    m_host->buildPaneUi(this, m_bundle);
}

int OptionPane::stackColumns(EmptyRows emptyRows)
{
    // A control view hides its widgets, not itself: it shows nothing when none of
    // its own widgets would show.
    const auto showsNothing = [](const QWidget *control) {
        const QList<QWidget *> widgets = control->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        return std::none_of(widgets.cbegin(), widgets.cend(),
                            [control](const QWidget *widget) { return widget->isVisibleTo(control); });
    };
    int bottom = kMargin;
    for (const QList<QWidget *> &column : std::as_const(m_columns)) {
        int y = kMargin;
        for (QWidget *control : column) {
            control->move(control->x(), y);
            if (emptyRows == EmptyRows::Kept || !showsNothing(control))
                y += control->height() + kRowGap;
        }
        bottom = std::max(bottom, y);
    }
    return bottom;
}

QList<VKTLControl *> OptionPane::getListVKTLUI()
{
    QList<VKTLControl *> list;
    for (const QList<QWidget *> &column : std::as_const(m_columns))
        for (QWidget *control : column)
            if (VKTLControl *option = controlInterfaceOf(control))
                list << option;
    return list;
}

QList<VKTLControl *> OptionPane::allControls()
{
    QList<VKTLControl *> all;
    const std::function<void(VKTLControl *)> add = [&](VKTLControl *control) {
        all << control;
        for (VKTLControl *child : control->childControls())
            add(child);
    };
    for (VKTLControl *control : getListVKTLUI())
        add(control);
    return all;
}

void OptionPane::willShow()
{
    if (!m_view)
        return;
    QList<VKTLControl *> trays, outputTrays, finishing, resources;
    for (VKTLControl *control : allControls()) {
        if (serverListNamed(descriptionOf(control->mainKeyword()).value(kServerListKey).toString()))
            resources << control;
        else if (kTrayKeywords.contains(control->mainKeyword()))
            trays << control;
        else if (control->mainKeyword() == kOutputTrayKeyword)
            outputTrays << control;
        else if (capabilityTableOf(control->mainKeyword()))
            finishing << control;
    }
    // Only the panes that show such popups ask the server.
    if (!trays.isEmpty())
        adaptTrays(trays);
    if (!outputTrays.isEmpty())
        adaptOutputTrays(outputTrays);
    if (!finishing.isEmpty())
        adaptFinishing(finishing);
    if (!resources.isEmpty())
        adaptResources(resources);
    // Popups hidden or shown again for this server close or open their rows (the
    // product's panes have no rule that shows a control of its own accord).
    if (!finishing.isEmpty())
        stackColumns(EmptyRows::Closed);
}

QVariantMap OptionPane::descriptionOf(const QString &mainKeyword) const
{
    for (const QVariant &description : m_descriptions) {
        const QVariantMap one = description.toMap();
        if (one.value(kMainKeywordKey).toString() == mainKeyword)
            return one;
    }
    return {};
}

PopupPairs OptionPane::choicePairsOf(const QString &mainKeyword) const
{
    PopupPairs pairs;
    for (const QVariant &choice : descriptionOf(mainKeyword).value(kChoicesKey).toList())
        pairs.append({choice.toMap().value(kChoiceTextKey).toString(), choice.toMap().value(kChoiceKey).toString()});
    return pairs;
}

void OptionPane::offerChoices(VKTLControl *control, const PopupPairs &pairs)
{
    const QString value = control->getStringValue();
    m_host->setPopupButtonArray(control, pairs);
    control->setHidden(false);
    if (value.isEmpty())
        control->setDefault();
    else
        control->setStringValue(value);
}

void OptionPane::adaptTrays(const QList<VKTLControl *> &trays)
{
    const QVariantList feeders = firstElements(m_host->getFeederInfoList().value_or(ResourceRows()));
    if (feeders.isEmpty()) {
        for (VKTLControl *tray : trays)
            offerChoices(tray, choicePairsOf(tray->mainKeyword()));
        return;
    }
    const bool interposer = std::any_of(feeders.cbegin(), feeders.cend(), [](const QVariant &entry) {
        return entry.toStringList().value(0) == kInterposerNumber;
    });
    PopupPairs mapped;
    m_host->getInputSlotArray(mapped, feeders, {}, kTraySuffixNumbers, false, interposer);
    for (VKTLControl *tray : trays) {
        // Automatic selection first, then the printer's trays in its order, each
        // with the pane's own text for it; a tray the option does not know is left out.
        const PopupPairs pairs = pairsOfValues(choicePairsOf(tray->mainKeyword()),
                                               QStringList{kAutomaticTray} + valuesOf(mapped));
        m_host->updateInputSlotVKTLUI(tray, pairs);
    }
}

void OptionPane::adaptOutputTrays(const QList<VKTLControl *> &trays)
{
    const QVariantList stackers = firstElements(m_host->getStackerInfoList().value_or(ResourceRows()));
    PopupPairs mapped;
    if (!stackers.isEmpty())
        m_host->getOutputTrayArray(mapped, stackers);
    for (VKTLControl *tray : trays) {
        // The mapping starts with automatic selection; a server whose trays it does
        // not know leaves nothing more, and then the full choices stay.
        const PopupPairs pairs = pairsOfValues(choicePairsOf(tray->mainKeyword()), valuesOf(mapped));
        if (pairs.size() < 2)
            offerChoices(tray, choicePairsOf(tray->mainKeyword()));
        else
            m_host->updateInputSlotVKTLUI(tray, pairs);
    }
}

void OptionPane::adaptFinishing(const QList<VKTLControl *> &popups)
{
    // The device list's rows are [capability value, capability name].
    QVariantMap device;
    for (const QStringList &row : m_host->getDeviceList().value_or(ResourceRows()))
        if (row.size() >= 2)
            device.insert(row.at(1), row.at(0));
    for (VKTLControl *popup : popups) {
        // Every position first: the pruning removes from the full list.
        offerChoices(popup, choicePairsOf(popup->mainKeyword()));
        QList<QStringList> keyDevices, keyOptions;
        (m_host->*capabilityTableOf(popup->mainKeyword()))(keyDevices, keyOptions);
        // A capability the server does not name is one it said nothing about: the
        // positions that need it stay, as they do with no server at all. Only the
        // capabilities it reports, "true" or not, prune; a popup is hidden only when
        // the server reports on every capability it needs and has none of them.
        QStringList unusable;
        qsizetype reported = 0;
        for (qsizetype i = 0; i < keyDevices.size(); ++i) {
            const QStringList &names = keyDevices.at(i);
            if (std::none_of(names.cbegin(), names.cend(),
                             [&device](const QString &name) { return device.contains(name); }))
                continue;
            ++reported;
            if (!m_host->isEnableWithDict(device, names))
                unusable += keyOptions.value(i);
        }
        if (reported == keyDevices.size())
            m_host->updatePopupButtonComponent(popup, device, keyDevices, keyOptions);
        else if (!unusable.isEmpty())
            m_host->updatePopupButtonComponent(popup, unusable);
    }
}

void OptionPane::adaptResources(const QList<VKTLControl *> &popups)
{
    for (VKTLControl *popup : popups) {
        const QString keyword = popup->mainKeyword();
        const ServerList *list = serverListNamed(descriptionOf(keyword).value(kServerListKey).toString());
        Q_ASSERT(list);
        // The popup's own choices first ("none"), then each resource the server
        // lists. The host asks the server once per list while the panes are told,
        // however many popups offer that list.
        const PopupPairs pairs = pairsWithListedRows(*list, choicePairsOf(keyword),
                                                     (m_host->*list->query)().value_or(ResourceRows()));
        offerChoices(popup, pairs);
    }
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
