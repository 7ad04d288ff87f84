/*
 * Keeps the texts and visibility of the About panel and runs it from opening to end. open() loads
 * the window, stores the callback and marks the panel as running; a click, a key or a close then
 * leads to stopModalWithCode(), which hides it and passes on the code. runModal() is the blocking
 * form, with open() inside a local event loop. The view follows through changed(), emitted after
 * m_state has been updated.
 */
#include "Lobpress/window/AboutPanelController.h"

#include "Common/BundleSupport.h"
#include "platform/Bundle.h"

#include <QEventLoop>
#include <QVariantMap>

namespace {

const QString kAboutImageKey = QStringLiteral("OVAboutImage");
const QString kShortVersionKey = QStringLiteral("CFBundleShortVersionString");
const QString kBuildVersionKey = QStringLiteral("OVBuildVersion");
const QString kBundleVersionKey = QStringLiteral("CFBundleVersion");
const QString kPodKey = QStringLiteral("OVPOD");
const QString kCopyrightKey = QStringLiteral("NSHumanReadableCopyright");
const QString kPodDomestic = QStringLiteral("DOM");
const QString kPodExport = QStringLiteral("EXP");
/// How a missing value reads in the version line.
const QString kMissingValue = QStringLiteral("(null)");

// Only an absent key reads as "(null)"; a key with an empty value gives empty text.
QString infoText(const QVariantMap &info, const QString &key)
{
    const auto it = info.constFind(key);
    return it == info.constEnd() ? kMissingValue : it->toString();
}

} // namespace

AboutPanelController::AboutPanelController(QObject *parent) : QObject(parent) {}

AboutPanelController::~AboutPanelController() = default;

void AboutPanelController::loadWindow()
{
    if (m_window.load())
        windowDidLoad();
}

void AboutPanelController::windowDidLoad()
{
    takeInfoFrom(platform::Bundle::main(), BSPrincipalBundle());
}

QString AboutPanelController::versionString(const QVariantMap &info)
{
    const QString shortVersion = infoText(info, kShortVersionKey);
    const QString build = infoText(info, kBuildVersionKey);
    const QString version = infoText(info, kBundleVersionKey);
    const auto pod = info.constFind(kPodKey);
    if (pod == info.constEnd() || pod->toString() == kPodDomestic)
        return QStringLiteral("%1.%2 (%3)").arg(shortVersion, build, version);
    if (pod->toString() == kPodExport)
        return QStringLiteral("%1.%2 (%3-1)").arg(shortVersion, build, version);
    return QStringLiteral("%1.%2 (%3-%4)").arg(shortVersion, build, version, pod->toString());
}

void AboutPanelController::takeInfoFrom(const platform::Bundle &mainBundle, const platform::Bundle &principalBundle)
{
    const QString imageName = mainBundle.objectForInfoDictionaryKey(kAboutImageKey).toString();
    // Without an image name or a file for it, the path already in m_state stays.
    if (!imageName.isEmpty()) {
        const QString path = mainBundle.pathForImageResource(imageName);
        if (!path.isEmpty())
            m_state.backgroundImagePath = path;
    }
    if (principalBundle.isValid()) {
        const QVariantMap info = principalBundle.infoDictionary();
        m_state.versionText = versionString(info);
        m_state.copyrightText = info.value(kCopyrightKey).toString();
    } else {
        // Cleared so that texts from an earlier call don't linger.
        m_state.versionText.clear();
        m_state.copyrightText.clear();
    }
    emit changed();
}

int AboutPanelController::runModal()
{
    // Stands if the loop is left without the callback, as when the application quits.
    int result = kStoppedByClose;
    QEventLoop loop;
    open([&result, &loop](int code) {
        result = code;
        loop.quit();
    });
    // A handler of changed() may already have ended the run inside open(). The quit() would then
    // have come before exec(), which it does not affect, and the loop would wait for an end that
    // has passed.
    if (m_running)
        loop.exec();
    return result;
}

void AboutPanelController::open(DidEnd didEnd)
{
    loadWindow();
    m_didEnd = std::move(didEnd);
    m_running = true;
    m_state.visible = true;
    emit changed();
}

void AboutPanelController::eventReceived()
{
    stopModalWithCode(kStoppedByEvent);
}

void AboutPanelController::windowWillClose()
{
    stopModalWithCode(kStoppedByClose);
}

void AboutPanelController::stopModalWithCode(int code)
{
    // The panel shows exactly while its modal run lasts.
    Q_ASSERT(m_running == m_state.visible);
    if (!m_running)
        return;
    // Both flags drop before the signal, so a handler that closes the view and comes back here
    // through windowWillClose() finds nothing left to stop.
    m_running = false;
    m_state.visible = false;
    emit changed();
    if (m_didEnd) {
        // Moved to a local first, so that the callback may call open() and store a new one without
        // destroying the function being run.
        const DidEnd didEnd = std::move(m_didEnd);
        didEnd(code);
    }
}
