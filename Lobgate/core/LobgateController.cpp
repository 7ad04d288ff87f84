/*
 * Drives the launcher window from start-up to the hand-over to a product's application. The stored
 * product index links the steps: selectedProductCode() turns it into a code, the code finds the
 * chosen destination, and that decides whether Next is enabled. Documents arrive through the
 * print-order window, or directly from the File menu, and gather in m_filePathList. Next writes
 * the destination to a hand-off file, then runs a script that opens the product with that file and
 * the documents. awakeFromNib() has to run before the product actions, because it fills
 * m_products, against which indexes are checked.
 */
#include "Lobgate/core/LobgateController.h"

#include "Common/Alerts.h"
#include "Common/BundleSupport.h"
#include "Common/MenuActions.h"
#include "Lobgate/core/LauncherDefaults.h"
#include "Lobgate/core/LauncherOpenScript.h"
#include "Lobpress/printorder/PrintOrderWinController.h"
#include "platform/Bundle.h"
#include "platform/SystemLog.h"
#include "platform/UserDefaults.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace lobgate {

namespace {

const QString kLogoImage = QStringLiteral("Lobsuite.png");
const QString kShortVersionKey = QStringLiteral("CFBundleShortVersionString");
const QString kBuildVersionKey = QStringLiteral("OVBuildVersion");
const QString kVersionFormat = QStringLiteral("Version %@.%@");
const QString kBundleNameKey = QStringLiteral("CFBundleName");

/// The launcher's main menu before localization; "%@" stands for its name.
Menu makeLauncherMenu()
{
    Menu menu;
    menu.title = QStringLiteral("MainMenu");
    menu.items = {
        MenuItem::submenuItem(
            QStringLiteral("%@"),
            {MenuItem::actionItem(QStringLiteral("About %@"), menuaction::About), MenuItem::separatorItem(),
             MenuItem::actionItem(QStringLiteral("(preferences)"), menuaction::ShowPreferencePanel,
                                  QStringLiteral("Ctrl+,")),
             MenuItem::separatorItem(),
             MenuItem::actionItem(QStringLiteral("Quit %@"), menuaction::Terminate, QStringLiteral("Ctrl+Q"))}),
        MenuItem::submenuItem(
            QStringLiteral("File"),
            {MenuItem::actionItem(QStringLiteral("Choose Files..."), menuaction::ChooseFiles, QStringLiteral("Ctrl+O")),
             MenuItem::actionItem(QStringLiteral("Close"), menuaction::PerformClose, QStringLiteral("Ctrl+W"))}),
    };
    return menu;
}

// A QPointer turns null when its controller is destroyed, so sharedInstance() then answers null
// instead of a dangling pointer.
QPointer<LobgateController> &recordedInstance()
{
    static QPointer<LobgateController> instance;
    return instance;
}

void log(const QString &line)
{
    platform::log::write(line);
}

} // namespace

LobgateController::LobgateController(QObject *parent) : QObject(parent), m_mainMenu(makeLauncherMenu())
{
    recordedInstance() = this;
    connect(&m_printerPopup, &LauncherPrinterPopup::changed, this, &LobgateController::changed);
    // A pick in the popup chose the row Next hands over.
    connect(&m_printerPopup, &LauncherPrinterPopup::chosenRowChanged, this, [this] { nextButtonControl(true); });
}

LobgateController::~LobgateController() = default;

LobgateController *LobgateController::sharedInstance()
{
    return recordedInstance().data();
}

// The order matters: the product menu must exist before the stored index is checked against it,
// and the per-product key needs the code that comes from that index.
void LobgateController::awakeFromNib()
{
    _setupTexts();
    _setupMenuItemTitles();
    const auto plist = lobsuite::readIotTypes();
    if (!plist) {
        // No products at all: the window stays in its no-product state.
        emit changed();
        return;
    }
    _buildProductMenu();

    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    // Asked before registering: only a stored value counts as one.
    const bool productStored = defaults.hasKey(kSelectedProductIndexKey);
    defaults.registerDefaults({{kSelectedProductIndexKey, 0}});
    if (!productStored) {
        if (!m_products.isEmpty()) {
            // On a first start with products, the initial index comes from the bundle's
            // information dictionary and is stored, so later starts find a value and skip this.
            const QVariant initial = BSPrincipalBundle().objectForInfoDictionaryKey(kSelectedInitProductKey);
            defaults.setObject(kSelectedProductIndexKey, DestinationInfo::intValueOfText(initial.toString()));
        } else {
            log(QStringLiteral("awakeFromNib: Product Lobsuite is Nothing"));
        }
    }
    defaults.synchronize();
    // Only the window state falls back to -1; the stored value is not rewritten. With 2 products
    // offered, a stored 3 shows nothing selected, and selectedProductCode() answers null by its
    // own range check.
    const int stored = _storedProductIndex();
    // A stored position that names no offered product (an application removed
    // since) selects nothing: no product code, no per-product keys.
    m_state.productIndex = stored >= 0 && stored < m_products.size() ? stored : -1;

    const QString code = selectedProductCode();
    if (code.isNull())
        log(QStringLiteral("awakeFromNib: selectedProductCode is nil"));
    else
        platform::log::writef(QStringLiteral("awakeFromNib: selectedProductCode is (%@)"), {code});
    if (!code.isNull()) {
        const QString indexKey = destinationsHttpIndexKey(code);
        const bool indexStored = defaults.hasKey(indexKey);
        defaults.registerDefaults({{indexKey, kNoDestinationIndex}});
        if (!indexStored)
            defaults.setObject(indexKey, kNoDestinationIndex);
        defaults.synchronize();
    }
    _updateNextState(QString());
    m_printerPopup.buildPrinterPopup();
    emit changed();
}

void LobgateController::_setupTexts()
{
    platform::Bundle &bundle = BSPrincipalBundle();
    m_state.logoPath = bundle.pathForResource(kLogoImage, QString());
    m_state.legend = BSLocalizedString("LegendNonSelected");
    m_state.printerTitle = BSLocalizedString("Selecting a Printer");
    m_state.settingTitle = BSLocalizedString("Setting the destination");
    m_state.nextTitle = BSLocalizedString("Next");
    m_state.closeTitle = BSLocalizedString("Close");
    // Both placeholders are replaced as one piece, so short version 2.1 and build 45 give "Version
    // 2.1.45".
    m_state.versionText = QString(kVersionFormat)
                              .replace(QStringLiteral("%@.%@"),
                                       bundle.objectForInfoDictionaryKey(kShortVersionKey).toString() + u'.'
                                           + bundle.objectForInfoDictionaryKey(kBuildVersionKey).toString());
}

void LobgateController::_setupMenuItemTitles()
{
    // Localized first, while the titles are still the keys with "%@" in them; the application name
    // is filled in afterwards.
    MenuUtil::setupMenuItemTitles(m_mainMenu, [](const QString &key) { return BSLocalizedString(key); });
    MenuUtil::replaceApplicationName(m_mainMenu,
                                     BSPrincipalBundle().objectForInfoDictionaryKey(kBundleNameKey).toString());
}

void LobgateController::_buildProductMenu()
{
    // Titles are appended in the order of m_products, so a menu tag is also an index into that
    // list. Without a plist both lists end up empty.
    const auto plist = lobsuite::readIotTypes();
    m_products = plist ? offeredProducts(BSPrincipalBundle(), *plist) : QList<OfferedProduct>();
    m_state.productTitles.clear();
    for (const OfferedProduct &offered : m_products)
        m_state.productTitles.append(offered.product.iotName);
    m_state.hasProducts = !m_products.isEmpty();
}

int LobgateController::_storedProductIndex() const
{
    return int(platform::UserDefaults::standard().integerForKey(kSelectedProductIndexKey));
}

// Works from the stored index, not m_state.productIndex. That index counts offered products only:
// with A, B and C in the plist and no application for B, index 1 is C, the plist's third entry.
// The product is therefore found again by name, and the first entry of that name decides.
QString LobgateController::selectedProductCode() const
{
    const auto plist = lobsuite::readIotTypes();
    const int index = _storedProductIndex();
    platform::log::writef(QStringLiteral("selectedProductCode: tag value %@"), {QString::number(index)});
    if (!plist || index < 0 || index >= m_products.size()) {
        log(QStringLiteral("selectedProductCode: theProduct is nil"));
        return QString();
    }
    const QString title = m_products.at(index).product.iotName;
    platform::log::writef(QStringLiteral("selectedProductCode: theSelectedProductName is  %@"), {title});
    for (const lobsuite::IotProduct &product : lobsuite::iotProducts(*plist)) {
        if (product.iotName == title) {
            // An empty prefix counts as no product. Falling through to the null string matters,
            // because callers test isNull().
            if (product.matchPrefix.isEmpty())
                break;
            return product.matchPrefix;
        }
    }
    log(QStringLiteral("selectedProductCode: theProduct is nil"));
    return QString();
}

void LobgateController::selectedProduct(int tag)
{
    if (tag < 0 || tag >= m_products.size())
        return;
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    // Written before _updateNextState(), which reads the index back from the defaults; the other
    // way round Next would be judged for the previous product.
    defaults.setObject(kSelectedProductIndexKey, tag);
    defaults.synchronize();
    platform::log::writef(QStringLiteral("selectedProduct: tag=%@"), {QString::number(tag)});
    m_state.productIndex = tag;
    _updateNextState(QStringLiteral("selectedProduct: "));
    // The popup follows the product, so it never offers another product's list.
    m_printerPopup.buildPrinterPopup();
    emit changed();
}

void LobgateController::_updateNextState(const QString &logPrefix)
{
    const QString code = selectedProductCode();
    const bool enable = chosenDestination(code) != nullptr;
    if (!enable && !logPrefix.isEmpty())
        platform::log::writef(QStringLiteral("selectedProduct: destinationsHttpIndexKey=%@"),
                              {destinationsHttpIndexKey(code)});
    nextButtonControl(enable);
}

// Passing true only asks for Next: the stored row must still lead to a destination. False turns it
// off without a lookup, and changed() is sent even when the state stays the same.
void LobgateController::nextButtonControl(bool enable)
{
    // Next never hands over an empty destination: the product's list must hold an
    // entry at the stored row.
    const bool enabled = enable && chosenDestination(selectedProductCode()) != nullptr;
    log(enabled ? QStringLiteral("clickedNextButton: Enable") : QStringLiteral("clickedNextButton: Disable"));
    m_state.nextEnabled = enabled;
    emit changed();
}

void LobgateController::droppedFiles(const QStringList &paths)
{
    _collect(paths, false);
}

void LobgateController::openFiles(const QStringList &paths)
{
    // With documents already collected the window comes forward before the print-order window
    // opens, and again when that one ends, whatever its answer.
    if (!m_filePathList.isEmpty())
        emit bringToFront();
    _collect(paths, true);
}

// Nothing is added to m_filePathList here: the result is taken over only when the print-order
// window ends with OK. Only folders are filtered, so a path that does not exist passes.
void LobgateController::_collect(const QStringList &paths, bool fromOpen)
{
    QStringList newFiles;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        platform::log::writef(QStringLiteral("%@, %@, %@\n"),
                              {path, QString::number(info.isDir() ? 1 : 0), info.lastModified().toString(Qt::ISODate)});
        if (info.isDir()) {
            platform::log::writef(QStringLiteral("This File is not File(%@)"), {path});
            continue;
        }
        newFiles.append(path);
    }
    if (!m_printOrder)
        return;
    // The print-order window lists its paths last first: handing it the new files
    // and then the collected ones reversed shows the collected ones in their order,
    // then the new ones.
    QStringList list = newFiles;
    // With a and b collected and c and d new, the list is c, d, b, a; read last first it shows a,
    // b, d, c.
    for (auto it = m_filePathList.crbegin(); it != m_filePathList.crend(); ++it)
        list.append(*it);
    m_printOrder->modalWindow(
        this,
        [this, fromOpen](int code) {
            _sheetDidEnd_ForPrintOrder(code);
            if (fromOpen)
                emit bringToFront();
        },
        list);
}

void LobgateController::_sheetDidEnd_ForPrintOrder(int code)
{
    if (code != PrintOrderWinController::OKCode || !m_printOrder)
        return;
    // Replaces the list instead of appending, since the print-order window was given the earlier
    // documents too. A missing array counts as an empty one, which also hides the window.
    m_filePathList = m_printOrder->editedFilePathArray().value_or(QStringList());
    m_state.documentCount = int(m_filePathList.size());
    if (m_filePathList.isEmpty())
        m_state.visible = false;
    emit changed();
}

// These paths bypass the print-order window: folders and duplicates are not filtered, and only
// null strings are skipped.
void LobgateController::chooseFiles(const QStringList &paths)
{
    for (const QString &path : paths) {
        if (!path.isNull())
            m_filePathList.append(path);
    }
    m_state.documentCount = int(m_filePathList.size());
    emit changed();
    _promptToProcess();
}

void LobgateController::_promptToProcess()
{
    // Posted when idle and coalesced: several quick additions bring the window to
    // the front once.
    if (m_promptPending)
        return;
    m_promptPending = true;
    // Passing this as context drops the call if the controller is destroyed first. The flag is
    // cleared before the signal, so files added by a slot can post a new prompt.
    QTimer::singleShot(0, this, [this] {
        m_promptPending = false;
        emit bringToFront();
    });
}

// Looks the product and destination up afresh instead of reading the window state. A failing step
// answers false and leaves the launcher running with its documents.
bool LobgateController::clickedNextButton()
{
    const QStringList documents = m_filePathList;
    for (const QString &path : documents)
        platform::log::writef(QStringLiteral("clickedNextButton: %@"), {path});

    const QString code = selectedProductCode();
    const DestinationInfoPtr destination = chosenDestination(code);
    // With no chosen destination the content stays empty, which write() refuses, so that case ends
    // in the alert below.
    const QString content = destination ? destination->toString() : QString();
    if (destination)
        platform::log::writef(QStringLiteral("clickedNextButton: %@"), {content});

    const PrinterListHandOff::Result written = m_handOff.write(content);
    platform::log::writef(QStringLiteral("writeToFile: %@"), {written.ok ? QStringLiteral("1") : QStringLiteral("0")});
    if (!written.ok) {
        // Opening the product without its destination would start a run with none:
        // stop here and say so; the documents stay collected.
        platform::log::writef(QStringLiteral("### ## hand-off file not written: %@"), {written.error});
        // The error goes where the localized text has its "%@"; a text without one gets it
        // appended in brackets.
        QString message = BSLocalizedString(QStringLiteral("msgFailToWritePrinterList"));
        if (message.contains(QStringLiteral("%@")))
            message.replace(QStringLiteral("%@"), written.error);
        else
            message += QStringLiteral(" (%1)").arg(written.error);
        WarningAlert(message);
        return false;
    }

    const auto plist = lobsuite::readIotTypes();
    if (!plist)
        return false;
    const int index = _storedProductIndex();
    if (index < 0 || index >= m_products.size())
        return false;
    // As in selectedProductCode(), the index only gives a name, and the first plist entry with
    // that name supplies matchProduct.
    const QString title = m_products.at(index).product.iotName;
    QString matchProduct;
    bool found = false;
    for (const lobsuite::IotProduct &product : lobsuite::iotProducts(*plist)) {
        if (product.iotName == title) {
            matchProduct = product.matchProduct;
            found = true;
            break;
        }
    }
    if (!found)
        return false;
    const QString applicationPath = productApplicationPath(BSPrincipalBundle(), matchProduct);
    platform::log::writef(QStringLiteral("pathForResource: %@"), {applicationPath});

    OpenScript script;
    script.applicationPath = applicationPath;
    // The hand-off file has to lead, because Lobpress takes its destination from the first opened
    // path; documents a and b give hand-off file, a, b.
    script.paths = QStringList{written.path} + documents;
    const QString text = script.text();
    platform::log::writef(QStringLiteral("scriptTempleString: %@"), {text});

    const ScriptOutcome outcome = m_runScript ? m_runScript(text)
                                              : ScriptOutcome{false, QStringLiteral("no script runner")};
    if (!outcome.ok) {
        platform::log::writef(QStringLiteral("Error: %@"), {outcome.error});
        return false;
    }
    if (m_terminate)
        m_terminate();
    return true;
}

void LobgateController::cancelButton()
{
    // Only visibility changes: the collected documents and the selected product stay in memory.
    m_state.visible = false;
    emit changed();
}

} // namespace lobgate
