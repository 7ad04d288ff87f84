/*
 * Finds the option-pane bundles below the application's PlugIns folder, creates their pane
 * controllers and answers the host calls the panes make. loadPlugIns() takes the roles from the
 * panes tree and loads each bundle once per role through _loadPaneControllerAtPath(), openBundle()
 * and registerPane(). The resulting table, keyed "Name" or "Name+Role", holds plain pointers;
 * m_controllers owns the panes and m_bundles the opened bundles their code comes from. The window
 * then calls loadPanelView() until it answers false, which asks one view per call and captures the
 * default values at the end. Exceptions from a pane's code are meant to stay with that pane, so a
 * failing pane is skipped and the others go on.
 */
#include "Lobpress/plugins/PanePlugInMgr.h"

#include "Common/AppPreference.h"
#include "Common/SystemHelpers.h"
#include "Lobpress/options/EncryptionLibrary.h"
#include "Lobpress/plugins/BundleTrust.h"
#include "Lobpress/plugins/PlugInBundle.h"
#include "Lobpress/plugins/PlugInCall.h"
#include "platform/Bundle.h"
#include "platform/Exception.h"
#include "platform/Plist.h"
#include "platform/SystemLog.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <iterator>
#include <unistd.h>

namespace lobpress::plugins {

namespace {

// Panes tree item keys.
const QString kItemsKey = QStringLiteral("items");
// The value is a pane name, so it may carry a role: "Name" or "Name+Role".
const QString kBundleNameKey = QStringLiteral("bundleName");
// A dictionary whose entries, apart from "mainKeyword", are themselves items with their own
// "bundleName".
const QString kDependencyKey = QStringLiteral("dependency");
const QString kMainKeywordKey = QStringLiteral("mainKeyword");

// Application settings in Contents/Info.plist.
const QString kPodKey = QStringLiteral("OVPOD");
const QString kTabTreeViewKey = QStringLiteral("OVTabTreeView");
const QString kHiddenNumCopiesKey = QStringLiteral("isHiddenNumCopies");
const QString kHiddenDuplexKey = QStringLiteral("isHiddenDuplex");
const QString kHiddenCollateKey = QStringLiteral("isHiddenCollate");

const QString kBundleExtension = QStringLiteral("bundle");
const QChar kRoleSeparator = QLatin1Char('+');

const QString kNoPanesTreeLine = QStringLiteral("### Error: panesTreeDictionary does not loaded.");
const QString kNoTableReason = QStringLiteral("## plug-in table is nil");

// Goes in front of the reason when a bundle is turned down without throwing; a throw is logged
// with kPlugInFailedLine and the step instead.
const QString kPlugInRefusedLine = QStringLiteral("### ## plug-in refused: ");

// Steps of loading named in the log when plug-in code throws.
const char *const kFactoryStep = LOBPRESS_PLUGIN_FACTORY_SYMBOL;
const char *const kConstructionStep = "creating its principal class";

// Items of the "dependency" dictionary other than "mainKeyword", in key order.
QList<QVariantMap> dependencyItems(const QVariantMap &item)
{
    // A value that is no dictionary becomes an empty item here, so callers must cope with items
    // that have no bundle name.
    QList<QVariantMap> items;
    const QVariantMap dependency = item.value(kDependencyKey).toMap();
    for (auto it = dependency.cbegin(); it != dependency.cend(); ++it)
        if (it.key() != kMainKeywordKey)
            items.append(it.value().toMap());
    return items;
}

} // namespace

PanePlugInMgr &PanePlugInMgr::sharedInstance()
{
    // Never deleted, so the destructor and its unloadEncDec() do not run for this instance at
    // process exit.
    static PanePlugInMgr *host = new PanePlugInMgr(); // kept for the life of the process
    return *host;
}

PanePlugInMgr::PanePlugInMgr() : PanePlugInMgr(Environment{}) {}

PanePlugInMgr::PanePlugInMgr(Environment environment) : m_env(std::move(environment))
{
    // Entries the caller left empty are filled from AppPreference. They are functions, so the
    // preference is read at each use and not frozen here.
    if (!m_env.panesTreeFileName)
        m_env.panesTreeFileName = [] { return AppPreference::sharedInstance().panesTreeFileNameWithAppName(); };
    if (!m_env.ppdFileName)
        m_env.ppdFileName = [] { return AppPreference::sharedInstance().ppdFileNameWithAppName(); };
    if (!m_env.destinationAddress)
        m_env.destinationAddress = [] {
            // Without a destination the answer is a null text, which the host interface uses for
            // "none".
            const DestinationInfoPtr destination = AppPreference::sharedInstance().getDestinationInfo();
            return destination ? destination->nbpZone() : QString();
        };
    m_applicationBundle = std::make_unique<platform::Bundle>(
        m_env.applicationBundlePath.isEmpty() ? platform::Bundle::main().bundlePath() : m_env.applicationBundlePath);

    // The engine gets a copy of the caller's settings with this one callback replaced. It reads
    // the member at call time, so the engine sees the change when willShowAllBundle() finishes; as
    // it captures this, the engine must not outlive the host.
    VKTLMgr::Environment ruleEngine = m_env.ruleEngine;
    ruleEngine.isInitializedNetworkData = [this] { return m_isInitializedNetworkData; };
    m_vktlMgr = std::make_unique<VKTLMgr>(std::move(ruleEngine));

    // Needs m_applicationBundle, which is why the bundle is created first.
    readApplicationSettings();
    const QString resources = m_applicationBundle->resourcePath();
    m_vktlMgr->setPdeResourcePath(resources);
    // The encoded path is a temporary that lives only until this call returns. The destructor
    // holds the matching unloadEncDec().
    encryption::loadEncDec(QFile::encodeName(resources).constData());
}

PanePlugInMgr::~PanePlugInMgr()
{
    // Controls go before the engine that holds them; panes before their bundles.
    for (auto &[controller, controls] : m_registeredControls)
        for (VKTLControl *control : controls)
            m_vktlMgr->removeControl(control);
    // The table goes first because it only points at the controllers. m_bundles is untouched until
    // this body ends, since the controllers' destructors are code from the bundles' shared
    // objects.
    m_plugInTable.reset();
    m_retired.clear();
    m_controllers.clear();
    encryption::unloadEncDec();
}

void PanePlugInMgr::readApplicationSettings()
{
    // The file itself: the settings are read once, as the installer left them.
    const QVariantMap info = platform::plist::readDictionary(m_applicationBundle->contentsPath()
                                                             + QStringLiteral("/Info.plist"))
                                 .value_or(QVariantMap());
    // A missing or unreadable Info.plist gives an empty dictionary, so every switch below is then
    // false and no OVPOD is set.
    m_uiTabTreeView = info.value(kTabTreeViewKey).toBool();
    m_isHiddenNumCopies = info.value(kHiddenNumCopiesKey).toBool();
    m_isHiddenDuplex = info.value(kHiddenDuplexKey).toBool();
    m_isHiddenCollate = info.value(kHiddenCollateKey).toBool();
    if (info.contains(kPodKey)) {
        m_uiPOD = info.value(kPodKey).toString();
        const QString path = m_applicationBundle->resourcePath() + QLatin1Char('/') + m_uiPOD
                             + QStringLiteral(".plist");
        // The OVPOD value is kept either way; the path is stored only for an existing file. With
        // OVPOD "abc" that is abc.plist in the resources folder.
        if (QFileInfo(path).isFile())
            m_uiFilePath = path;
    }
}

QString PanePlugInMgr::plugInsFolder() const
{
    return m_applicationBundle->builtInPlugInsPath();
}

// ------------------------------------------------------------------- names

QString PanePlugInMgr::_composeBundleName(const QString &bundleName, const QString &roleName)
{
    return bundleName + kRoleSeparator + roleName;
}

void PanePlugInMgr::_separateBundleName(const QString &paneName, QString *bundleName, QString *roleName)
{
    // Only the first separator splits: "A+B" gives "A" and "B", "A+B+C" gives "A" and "B+C".
    // Without one the role is null, and callers test isNull() to tell a pane without role. Either
    // output pointer may be null.
    const qsizetype plus = paneName.indexOf(kRoleSeparator);
    if (bundleName)
        *bundleName = plus < 0 ? paneName : paneName.left(plus);
    if (roleName)
        *roleName = plus < 0 ? QString() : paneName.mid(plus + 1);
}

// ------------------------------------------------------------- panes tree

std::optional<QVariantMap> PanePlugInMgr::panesTreeDictionary()
{
    // Only a successful read is kept. After a failure the next call reads, and logs, again.
    if (!m_panesTreeDictionary) {
        m_panesTreeDictionary = DictionaryNamed(m_env.panesTreeFileName(), *m_applicationBundle);
        if (!m_panesTreeDictionary)
            platform::log::write(kNoPanesTreeLine);
    }
    return m_panesTreeDictionary;
}

// Maps a bundle name to its roles in tree order. A bundle named only without a role has no entry,
// which makes loadPlugIns() load it once under its bare name.
QMap<QString, QStringList> PanePlugInMgr::_gatherPlugInRoleNames()
{
    QMap<QString, QStringList> roles;
    if (const auto tree = panesTreeDictionary())
        gatherRoles(*tree, roles);
    return roles;
}

void PanePlugInMgr::gatherRoles(const QVariantMap &item, QMap<QString, QStringList> &roles) const
{
    // The item and its dependencies are treated alike, but only one level deep: the dependencies
    // and child items of a dependency are not followed.
    QList<QVariantMap> named{item};
    named += dependencyItems(item);
    for (const QVariantMap &one : named) {
        QString bundle, role;
        _separateBundleName(one.value(kBundleNameKey).toString(), &bundle, &role);
        // Repeats are kept. A role listed twice is loaded twice, and registerPane() then replaces
        // the first pane by the second.
        if (!role.isNull())
            roles[bundle].append(role);
    }
    for (const QVariant &child : item.value(kItemsKey).toList())
        gatherRoles(child.toMap(), roles);
}

void PanePlugInMgr::_populatePlugInNamesArray(QStringList &names, const QVariantMap &item)
{
    // Keeps the full pane name with its role, unlike gatherRoles(), and does not drop repeats. The
    // order is the item, its dependencies, then its children.
    if (item.contains(kBundleNameKey))
        names.append(item.value(kBundleNameKey).toString());
    for (const QVariantMap &dependency : dependencyItems(item))
        if (dependency.contains(kBundleNameKey))
            names.append(dependency.value(kBundleNameKey).toString());
    for (const QVariant &child : item.value(kItemsKey).toList())
        _populatePlugInNamesArray(names, child.toMap());
}

QVariantMap PanePlugInMgr::resolveItem(const QVariantMap &item, bool)
{
    return item;
}

QVariantMap PanePlugInMgr::resolveItem(const QVariantMap &item)
{
    return resolveItem(item, false);
}

// ---------------------------------------------------------------- loading

bool PanePlugInMgr::loadPlugIns()
{
    // May run again, as rebuildPanes() does: opened bundles are reused, panes with a role are
    // created anew and replace the old ones, and panes without a role stay as they are.
    const QMap<QString, QStringList> roles = _gatherPlugInRoleNames();
    const QString root = plugInsFolder();
    QStringList bundlePaths;
    // Every depth, also inside other bundles; links are not followed out of the folder.
    QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Compares the last suffix exactly, so "A.b.bundle" matches and gives the name "A.b"
        // below, while "A.Bundle" does not match.
        if (it.fileInfo().suffix() == kBundleExtension)
            bundlePaths.append(path);
    }
    // Order decides when two folders hold a bundle of the same name: without a role the first path
    // that loads is kept, with a role the last one replaces it.
    bundlePaths.sort(); // the file system's order is no order

    for (const QString &path : bundlePaths) {
        const QString name = QFileInfo(path).completeBaseName();
        const auto found = roles.constFind(name);
        if (found == roles.cend()) {
            _loadPaneControllerAtPath(path, QString());
            continue;
        }
        for (const QString &role : *found)
            _loadPaneControllerAtPath(path, role);
    }
    // Tells whether any pane is registered, including those from an earlier load, not whether this
    // run added one.
    return m_plugInTable && !m_plugInTable->isEmpty();
}

const PlugInBundle *PanePlugInMgr::openBundle(const QString &bundlePath)
{
    // One opened bundle serves all roles of its path. Refusals are not remembered, so a refused
    // bundle is tried again on the next load.
    const auto known = m_bundles.find(bundlePath);
    if (known != m_bundles.end())
        return known->second.get();
    // The folder walk does not enter links but can still list one, and
    // _loadPaneControllerWithName() builds its path without looking, so the check stands here for
    // both.
    if (QFileInfo(bundlePath).isSymLink()) {
        platform::log::write(kPlugInRefusedLine + QStringLiteral("%1 is a symbolic link").arg(bundlePath));
        return nullptr;
    }
    // The owner of the application bundle counts as the installing user; if that owner cannot be
    // read, the user running the process does.
    const uid_t installingUser = ownerOfPath(m_applicationBundle->bundlePath()).value_or(::getuid());
    PlugInBundle::Opened opened = PlugInBundle::open(plugInsFolder(), bundlePath, installingUser);
    // Whoever installed a pane that does not show needs to learn why from the log.
    if (opened.failure == PlugInBundle::Failure::Threw)
        platform::log::write(kPlugInFailedLine.arg(bundlePath, QLatin1String(kFactoryStep), opened.reason));
    else if (opened.failure != PlugInBundle::Failure::None)
        platform::log::write(kPlugInRefusedLine + opened.reason);
    if (!opened.bundle)
        return nullptr;
    // The map owns the bundle on the heap, so the returned pointer stays valid while further
    // bundles are added.
    return m_bundles.emplace(bundlePath, std::move(opened.bundle)).first->second.get();
}

// Creates, initializes and registers one pane. Null covers every other outcome: already registered
// without a role, bundle refused, construction failed, or the pane declined.
PanePlugInInterface *PanePlugInMgr::_loadPaneControllerAtPath(const QString &bundlePath, const QString &roleName)
{
    const QString name = QFileInfo(bundlePath).completeBaseName();
    // A pane registered without role is loaded once for the life of the host.
    if (m_plugInTable && m_plugInTable->contains(name))
        return nullptr;
    const PlugInBundle *bundle = openBundle(bundlePath);
    if (!bundle)
        return nullptr;
    PlugInBundle::Failure failure = PlugInBundle::Failure::None;
    QString reason;
    std::unique_ptr<PanePlugInInterface> controller = bundle->createPaneController(&failure, &reason);
    if (failure == PlugInBundle::Failure::Threw)
        platform::log::write(kPlugInFailedLine.arg(bundlePath, QLatin1String(kConstructionStep), reason));
    else if (failure != PlugInBundle::Failure::None)
        platform::log::write(kPlugInRefusedLine + reason);
    if (!controller)
        return nullptr;
    // Starts false because a throwing initializePanel() never reaches the assignment, so a throw
    // counts as a refusal.
    bool accepted = false;
    callPlugIn(bundlePath, "initializePanel", [&] { accepted = controller->initializePanel(bundle->bundle(), *this); });
    // The window names every pane by its panelName: a pane that cannot answer it
    // cannot be shown, so it is skipped here rather than failing the window later.
    if (accepted)
        accepted = callPlugIn(bundlePath, "panelName", [&] { controller->panelName(); });
    // A refused instance is gone: nobody may be handed it.
    if (!accepted)
        return nullptr;
    // Taken before the move below, which leaves `controller` empty.
    PanePlugInInterface *created = controller.get();
    // A null role registers the bare name; bundle "A" with role "B" becomes "A+B".
    registerPane(roleName.isNull() ? name : _composeBundleName(name, roleName), std::move(controller), bundle);
    return created;
}

PanePlugInInterface *PanePlugInMgr::_loadPaneControllerWithName(const QString &bundleName)
{
    // Also answers null when the pane is already registered under its bare name;
    // paneControllerOfBundleName() finds that one.
    return _loadPaneControllerAtPath(
        plugInsFolder() + QLatin1Char('/') + bundleName + QLatin1Char('.') + kBundleExtension, QString());
}

void PanePlugInMgr::registerPane(const QString &paneName, std::unique_ptr<PanePlugInInterface> controller,
                                 const PlugInBundle *bundle)
{
    if (!m_plugInTable)
        m_plugInTable.emplace();
    // The old controller must be looked up before insert() overwrites its entry.
    PanePlugInInterface *replaced = nullptr;
    if (const auto old = m_plugInTable->constFind(paneName); old != m_plugInTable->cend())
        replaced = old->paneConroller;
    m_plugInTable->insert(paneName, PlugInEntry{controller.get(), bundle});
    // std::move is only a cast here, so get() still reads the pointer whatever the order of the
    // arguments; the map takes ownership inside emplace().
    m_controllers.emplace(controller.get(), std::move(controller));
    // Comes after the insert because retire() scans the table and keeps a controller that is still
    // listed.
    if (replaced)
        retire(replaced);
}

void PanePlugInMgr::retire(PanePlugInInterface *controller)
{
    for (const PlugInEntry &entry : std::as_const(*m_plugInTable))
        if (entry.paneConroller == controller)
            return; // still registered under another name
    // Its controls leave the rule engine now: the engine must never reach a
    // control of a pane that was replaced.
    QList<VKTLControl *> controls = m_registeredControls[controller];
    m_registeredControls.erase(controller);
    // Adds the controls the pane lists now to those recorded at registration. If the pane throws,
    // the recorded ones are still removed below.
    callPlugIn(QStringLiteral("being replaced"), "getListVKTLUI", [&] { controls += controller->getListVKTLUI(); });
    for (VKTLControl *control : std::as_const(controls))
        m_vktlMgr->removeControl(control);

    auto owned = m_controllers.find(controller);
    if (owned == m_controllers.end())
        return;
    // Not deleted at once: a pane can call rebuildPanes() itself, and its own code may then still
    // be on the call stack.
    m_retired.push_back(std::move(owned->second));
    m_controllers.erase(owned);
    // Deletes the retired panes from the event loop. The timer is bound to m_retireContext, so it
    // does not fire once that object is gone.
    QTimer::singleShot(0, &m_retireContext, [this] { m_retired.clear(); });
}

// --------------------------------------------------------------- building

QStringList PanePlugInMgr::paneNames() const
{
    return m_plugInTable ? m_plugInTable->keys() : QStringList();
}

// Handles one pane per call and answers true while it did so. With three panes, calls one to three
// answer true, the third also captures the defaults, and the fourth answers false.
bool PanePlugInMgr::loadPanelView()
{
    if (!m_plugInTable)
        return false;
    if (m_panelViewCount >= m_plugInTable->size()) {
        captureDefaults();
        return false;
    }
    // The count is a position in the table, so the set of panes must not change between the calls.
    const QString name = std::next(m_plugInTable->cbegin(), m_panelViewCount).key();
    panelViewOfBundleName(name);
    ++m_panelViewCount;
    // Every pane has registered its controls and nobody has changed a value yet.
    if (m_panelViewCount == m_plugInTable->size())
        captureDefaults();
    return true;
}

QWidget *PanePlugInMgr::safeInvokePanelViewFor(PanePlugInInterface *paneController)
{
    if (!paneController)
        return nullptr;
    try {
        return paneController->panelView();
    } catch (...) {
        // Nothing is logged here; callers see the same null as for an unknown pane.
        return nullptr; // the pane has no view; its failure stays with it
    }
}

QWidget *PanePlugInMgr::panelViewOfBundleName(const QString &paneName)
{
    if (!m_plugInTable)
        return nullptr;
    // An unknown name gives a default entry with a null controller, which safeInvokePanelViewFor()
    // accepts.
    return safeInvokePanelViewFor(m_plugInTable->value(paneName).paneConroller);
}

QString PanePlugInMgr::panelNameOfBundleName(const QString &paneName)
{
    PanePlugInInterface *controller = m_plugInTable ? m_plugInTable->value(paneName).paneConroller : nullptr;
    QString name;
    if (controller)
        callPlugIn(paneName, "panelName", [&] { name = controller->panelName(); });
    return name;
}

namespace {

void appendWithChildren(QList<VKTLControl *> &all, VKTLControl *control)
{
    // The contains() test drops duplicates and also ends the recursion if controls refer to each
    // other in a circle.
    if (!control || all.contains(control))
        return;
    all.append(control);
    for (VKTLControl *child : control->childControls())
        appendWithChildren(all, child);
}

} // namespace

QList<VKTLControl *> PanePlugInMgr::optionControlsOfPane(const QString &paneName)
{
    QList<VKTLControl *> all;
    // This lookup asks the pane for its view first, so controls a pane makes together with its
    // view exist before the list is read.
    PanePlugInInterface *controller = paneControllerOfBundleName(paneName);
    if (!controller)
        return all;
    QList<VKTLControl *> controls;
    if (!callPlugIn(paneName, "getListVKTLUI", [&] { controls = controller->getListVKTLUI(); }))
        return all;
    for (VKTLControl *control : std::as_const(controls))
        appendWithChildren(all, control);
    return all;
}

QVariantMap PanePlugInMgr::profileUiInformationsOfPane(const QString &paneName)
{
    QVariantMap informations;
    // PaneProfileInformations is no base of PanePlugInInterface, so only dynamic_cast can find out
    // whether the pane's class derives from both. A null controller simply gives null.
    auto *pane = dynamic_cast<PaneProfileInformations *>(m_plugInTable ? m_plugInTable->value(paneName).paneConroller
                                                                       : nullptr);
    if (pane)
        callPlugIn(paneName, "profileUiInformations", [&] { informations = pane->profileUiInformations(); });
    return informations;
}

PanePlugInInterface *PanePlugInMgr::paneControllerOfBundleName(const QString &paneName)
{
    PanePlugInInterface *controller = m_plugInTable ? m_plugInTable->value(paneName).paneConroller : nullptr;
    // The view itself is dropped; the call lets the pane build it before anyone uses the
    // controller. A throw does not keep the controller back.
    safeInvokePanelViewFor(controller);
    return controller;
}

QString PanePlugInMgr::roleName(const PanePlugInInterface *paneController)
{
    if (!m_plugInTable || !paneController)
        return {};
    QStringList names;
    for (auto it = m_plugInTable->cbegin(); it != m_plugInTable->cend(); ++it)
        if (it->paneConroller == paneController)
            names.append(it.key());
    // A controller registered under several names has no single role, so it gets null, as does an
    // unknown one. One found only as "A+B" gives "B".
    if (names.size() != 1)
        return {};
    QString role;
    _separateBundleName(names.first(), nullptr, &role);
    return role;
}

const platform::Bundle *PanePlugInMgr::_bundleForPlugInWithName(const QString &paneName)
{
    const PlugInBundle *bundle = m_plugInTable ? m_plugInTable->value(paneName).bundle : nullptr;
    return bundle ? &bundle->bundle() : nullptr;
}

// ---------------------------------------------------------- window events

void PanePlugInMgr::requireTable() const
{
    // The table first exists when registerPane() has run, so the calls that check this raise until
    // a pane has been loaded.
    if (!m_plugInTable)
        platform::raise(kInternalInconsistencyException, kNoTableReason);
}

void PanePlugInMgr::willShowAllBundle()
{
    // Set only while the panes answer willShow().
    m_showingRound.emplace();
    if (m_plugInTable)
        for (auto it = m_plugInTable->cbegin(); it != m_plugInTable->cend(); ++it)
            if (auto *pane = dynamic_cast<PaneWillShow *>(it->paneConroller))
                callPlugIn(it.key(), "willShow", [pane] { pane->willShow(); });
    m_showingRound.reset();
    // Set last, so the rule engine's callback still answers false during the first round of
    // willShow() calls.
    m_isInitializedNetworkData = true;
}

void PanePlugInMgr::updateEnabledStates(int fileType, bool unifiedFileType, bool useServerSetting,
                                        bool sameSettingForNext)
{
    requireTable();
    for (const QString &name : paneNames())
        updateEnabledStatesByBundleName(name, fileType, unifiedFileType, useServerSetting, sameSettingForNext);
}

void PanePlugInMgr::updateEnabledStatesByBundleName(const QString &, int, bool, bool, bool)
{
    // Panes follow the file type themselves.
}

void PanePlugInMgr::updateProfilesOfAllBundles(const QString &profilePath)
{
    requireTable();
    // paneNames() is a copy, so the loop is not disturbed if a pane changes the table; a name that
    // has gone is skipped by the null check in updateProfileByBundleName().
    for (const QString &name : paneNames())
        updateProfileByBundleName(name, profilePath);
}

void PanePlugInMgr::updateProfileByBundleName(const QString &paneName, const QString &profilePath)
{
    PanePlugInInterface *controller = m_plugInTable ? m_plugInTable->value(paneName).paneConroller : nullptr;
    if (!controller)
        return;
    if (profilePath != m_currentProfilePath)
        m_currentProfilePath = profilePath;
    // The answer is dropped because the call serves as the notification; the path is not passed
    // along. Panes without this message are left alone.
    if (auto *pane = dynamic_cast<PaneProfileInformations *>(controller))
        callPlugIn(paneName, "profileUiInformations", [pane] { pane->profileUiInformations(); });
}

void PanePlugInMgr::_setProfilePath(const QString &profilePath)
{
    // Stored before the panes are told, and kept even when the next call raises for want of a
    // table.
    m_currentProfilePath = profilePath;
    updateProfilesOfAllBundles(profilePath);
}

// -------------------------------------------------------------------- PPD

PpdFileExt *PanePlugInMgr::ppdInformation()
{
    // A failed open is not remembered, so each later call tries again.
    if (!m_ppdFile)
        return _ppdFileWithName(m_env.ppdFileName());
    return m_ppdFile.get();
}

PpdFileExt *PanePlugInMgr::_ppdFileWithName(const QString &resourceName)
{
    if (resourceName.isEmpty())
        return nullptr;
    const QString path = m_applicationBundle->pathForResource(resourceName, QString());
    if (path.isEmpty())
        return nullptr;
    // An empty name or a missing resource returns earlier and leaves the current PPD in place;
    // from here on it is replaced. The host owns the result, so callers should ask again after
    // rebuildPanes() instead of keeping the pointer.
    m_ppdFile = PpdFileExt::initWithContentsOfFile(path);
    return m_ppdFile.get();
}

bool PanePlugInMgr::rebuildPanes(const QString &ppdResourceName, const QString &)
{
    m_panesTreeDictionary.reset(); // read again from the configured name
    loadPlugIns();
    // The result speaks only of the PPD, not of the panes. It stays true when none was open; the
    // next ppdInformation() then opens the configured name, not ppdResourceName.
    bool reopened = true;
    if (m_ppdFile) {
        // Dropped before reopening, so a failed reopen leaves no PPD instead of the old one.
        m_ppdFile.reset();
        reopened = _ppdFileWithName(ppdResourceName) != nullptr;
    }
    // The old defaults belong to the panes before the rebuild. They go before the views are asked,
    // and captureDefaults() runs once all of them have been.
    m_defaultDictionary.reset();
    for (const QString &name : paneNames())
        panelViewOfBundleName(name);
    // The rebuilt panes' values, before anybody changes one.
    captureDefaults();
    return reopened;
}

} // namespace lobpress::plugins
