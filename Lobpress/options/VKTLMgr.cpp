/*
 * Keeps interdependent print options consistent: a change to one is checked against its control's
 * conflict rules, and its effects are then spread to the other options. A notification named after
 * a keyword reaches _validateMainKeyword, which repeats validateOnce until that keyword settles.
 * validateOnce rejects or restores conflicting values, applies enabling, hiding and cooperating
 * values, and then posts the names of the options it touched, so that their own validations run as
 * part of the same cascade. Nested validations share the sets of running, pending and dropped
 * keywords and the record of values seen since the cascade began. Controls have to be registered
 * first, and the first one registered under a keyword speaks for it.
 */
#include "Lobpress/options/VKTLMgr.h"

#include "Lobpress/options/DecimalText.h"
#include "Lobpress/options/VKTLMgrDialogs_p.h"

#include "platform/Alert.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemLog.h"

#include <algorithm>
#include <utility>

namespace {

const QString kTitle = QStringLiteral("title");
const QString kMessage = QStringLiteral("message");
const QString kRestore = QStringLiteral("restore");
// Stands for the option as a whole in a conflict rule. It matches only a pattern that is this same
// text, as the threshold patterns turn it away.
const QString kAll = QStringLiteral("__ALL__");
const QString kLessPrefix = QStringLiteral("__LESS__:");
const QString kGreaterPrefix = QStringLiteral("__GREATER__:");
// The userInfo entry with which a change notification carries a new value; the spelling is part of
// the key, so senders must use it unchanged.
const QString kParameterKey = QStringLiteral("Paramater");
// The keyword is appended to this to name the notification that follows an accepted validation.
const QString kFinishedPrefix = QStringLiteral("ValueChangFinished_");
// Holds the text "True" or "False" in the finished notification, not a boolean.
const QString kCollectiveKey = QStringLiteral("isCollectiveChange");
const QString kTrueText = QStringLiteral("True");
const QString kFalseText = QStringLiteral("False");

// How often one keyword is validated again within one change before the engine
// gives up on values that keep changing each other.
constexpr int kMaxValidationRounds = 16;

// In the unrestorable rules these two keys sit beside option keywords and patterns. Searches have
// to skip them, or a title would be looked up as an option or compared with a value.
bool isTitleOrMessage(const QString &key)
{
    return key == kTitle || key == kMessage;
}

/// A rule value as the text a control holds (plist booleans become "True"/"False").
QString variantText(const QVariant &value)
{
    // QVariant would turn a boolean into lower-case "true" or "false", which could not match a
    // "True" pattern, since exact matches are case-sensitive.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? kTrueText : kFalseText;
    return value.toString();
}

// Tells where the nesting of an unrestorable rule ends. A level with no keys also counts as a
// leaf, so a pattern whose rule is not a map is a conflict by itself.
bool isUnrestorableLeaf(const QVariantMap &entry)
{
    for (auto it = entry.cbegin(); it != entry.cend(); ++it)
        if (!isTitleOrMessage(it.key()))
            return false;
    return true;
}

void appendOnce(QStringList &names, const QString &name)
{
    // Keeps the order of first mention, which is the order of posting, and has a keyword touched
    // by several rules posted once per validation.
    if (!names.contains(name))
        names.append(name);
}

/// Overrides the info's title and message with a rule level's own, when it has them.
void takeTitleAndMessage(VKTLMgr::ConflictInfo &info, const QVariantMap &level)
{
    // Callers go from the innermost level outwards, so the outermost level that has a text wins.
    // Testing for the key keeps an inner text when the outer level has none.
    if (level.contains(kTitle))
        info.title = level.value(kTitle).toString();
    if (level.contains(kMessage))
        info.message = level.value(kMessage).toString();
}

void addConflicted(VKTLMgr::ConflictInfo &info, const QString &keyword, int type, const QString &threshold)
{
    // The first finding for a keyword stands. Leaving before the three inserts keeps the list and
    // both dictionaries in step: a listed keyword has one type and one threshold.
    if (info.conflictedKeyList.contains(keyword))
        return;
    info.conflictedKeyList.append(keyword);
    info.conflictedTypeOthersDict.insert(keyword, type);
    info.conflictedValueOthersDict.insert(keyword, threshold);
}

void addRestore(VKTLMgr::ConflictInfo &info, const QString &keyword, const QString &value)
{
    // When two rules restore the same option to different values, the one found first decides.
    if (info.restoreKeyList.contains(keyword))
        return;
    info.restoreKeyList.append(keyword);
    info.restoreDict.insert(keyword, value);
}

/// Sets a flag for a scope and puts the previous state back afterwards, so that a
/// collective change nested in another does not end the outer one early.
class FlagScope
{
public:
    // The previous state is read in the initialiser list, before the body overwrites the flag.
    FlagScope(bool &flag, bool value) : m_flag(flag), m_previous(flag) { m_flag = value; }
    ~FlagScope() { m_flag = m_previous; }
    // A copy would put the previous state back a second time, possibly after the flag had been set
    // anew.
    FlagScope(const FlagScope &) = delete;
    FlagScope &operator=(const FlagScope &) = delete;

private:
    bool &m_flag;
    bool m_previous;
};

/// Reads the change a validation judges: the primary control's value and the one
/// it replaces (its default when it had none). Gives the validation's answer when
/// there is nothing to judge: true with no control or no value, false when the
/// value did not change.
std::optional<bool> readChange(VKTLControl *primary, QString &current, QString &old)
{
    if (!primary)
        return true;
    current = primary->getStringValue();
    if (current.isNull())
        return true;
    // The comparison is made only against an accepted value, so a first value is judged even when
    // it equals the default. Without an accepted value and a default, old stays null.
    old = primary->getOldValue();
    if (old.isNull())
        old = primary->getDefault();
    else if (current == old)
        return false;
    // No answer yet: current and old are filled and the caller goes on to search its rules.
    return std::nullopt;
}

} // namespace

QVariantMap VKTLMgr::ConflictInfo::toVariantMap() const
{
    // The typed dictionaries are copied entry by entry because a QVariantMap needs each value as a
    // QVariant.
    QVariantMap types;
    for (auto it = conflictedTypeOthersDict.cbegin(); it != conflictedTypeOthersDict.cend(); ++it)
        types.insert(it.key(), it.value());
    QVariantMap thresholds;
    for (auto it = conflictedValueOthersDict.cbegin(); it != conflictedValueOthersDict.cend(); ++it)
        thresholds.insert(it.key(), it.value());
    QVariantMap restores;
    for (auto it = restoreDict.cbegin(); it != restoreDict.cend(); ++it)
        restores.insert(it.key(), it.value());
    QVariantMap map{
        {QStringLiteral("conflictedTypeSelf"), conflictedTypeSelf},
        {QStringLiteral("conflictedValueSelf"), conflictedValueSelf},
        {QStringLiteral("conflictedKeyList"), conflictedKeyList},
        {QStringLiteral("conflictedTypeOthersDict"), types},
        {QStringLiteral("conflictedValueOthersDict"), thresholds},
        {QStringLiteral("restoreKeyList"), restoreKeyList},
        {QStringLiteral("restoreDict"), restores},
    };
    // The two texts are entered only when a rule gave them, so a reader can tell a missing text
    // from an empty one.
    if (title)
        map.insert(kTitle, *title);
    if (message)
        map.insert(kMessage, *message);
    return map;
}

VKTLMgr::VKTLMgr() : VKTLMgr(Environment{}) {}

// Fills in the notification centre and the clock when the environment lacks them, so the other
// methods use both without a check. The centre is not owned. The network-data callback may stay
// unset; networkDataInitialized tests for that.
VKTLMgr::VKTLMgr(Environment environment) : m_env(std::move(environment))
{
    if (!m_env.notificationCenter)
        m_env.notificationCenter = &platform::NotificationCenter::defaultCenter();
    if (!m_env.clock)
        m_env.clock = [] { return QDateTime::currentDateTime(); };
}

VKTLMgr::~VKTLMgr()
{
    // The registered callbacks hold this object's address, so they must be gone before it is.
    m_env.notificationCenter->removeObserver(this);
}

void VKTLMgr::setPdeResourcePath(const QString &path)
{
    // The first path that is not null stays for the life of the object; setting a null path leaves
    // the way open for a later call.
    if (!m_pdeResourcePath.isNull())
        return;
    m_pdeResourcePath = path;
    // A dialog shown before the folder was known found no table; read it afresh.
    m_uiStrings.reset();
}

// ---------------------------------------------------------------- registry

void VKTLMgr::addControl(VKTLControl *control)
{
    // The set lasts for one call: it guards against loops in the child lists, while adding the
    // same control again later is handled by the registry lists.
    QSet<VKTLControl *> visited;
    addControlRecursively(control, visited);
}

void VKTLMgr::addControlRecursively(VKTLControl *control, QSet<VKTLControl *> &visited)
{
    // A child list that leads back to an ancestor must not register for ever.
    if (!control || visited.contains(control))
        return;
    visited.insert(control);

    const QString keyword = control->mainKeyword();
    auto found = m_mainKeywordAndControls.find(keyword);
    if (found != m_mainKeywordAndControls.end()) {
        // Appending keeps the first control in front, and with it the one whose value and rules
        // count for the keyword. A control added twice keeps its place.
        if (!found->contains(control))
            found->append(control);
    } else {
        if (keyword.isEmpty())
            return;
        m_mainKeywordAndControls.insert(keyword, {control});
    }
    for (VKTLControl *child : control->childControls())
        addControlRecursively(child, visited);

    platform::NotificationCenter &center = *m_env.notificationCenter;
    // Dropping the old subscription first leaves one per keyword, however many controls share it.
    // Otherwise a single post would start one validation for each registration.
    center.removeObserver(this, keyword);
    center.addObserver(this, keyword, nullptr,
                       [this](const platform::Notification &notification) { validateMainKeyword(notification); });
}

void VKTLMgr::removeControl(VKTLControl *control)
{
    QSet<VKTLControl *> visited;
    removeControlRecursively(control, visited);
}

void VKTLMgr::removeControlRecursively(VKTLControl *control, QSet<VKTLControl *> &visited)
{
    if (!control || visited.contains(control))
        return;
    visited.insert(control);
    for (VKTLControl *child : control->childControls())
        removeControlRecursively(child, visited);
    // Searches the whole registry instead of asking the control for its keyword, so the control is
    // found even if that keyword has changed since it was added.
    for (auto it = m_mainKeywordAndControls.begin(); it != m_mainKeywordAndControls.end();) {
        it->removeAll(control);
        if (it->isEmpty()) {
            // With its last control gone, a keyword is no longer listened to. The key must be read
            // before erase invalidates the iterator; erase then supplies the next position, so
            // this branch does not advance.
            m_env.notificationCenter->removeObserver(this, it.key());
            it = m_mainKeywordAndControls.erase(it);
        } else {
            ++it;
        }
    }
}

VKTLControl *VKTLMgr::primaryControl(const QString &mainKeyword) const
{
    const auto found = m_mainKeywordAndControls.constFind(mainKeyword);
    if (found == m_mainKeywordAndControls.cend() || found->isEmpty())
        return nullptr;
    // Controls under one keyword are kept at the same value by setStringValue, so reading the
    // first is enough; its rule dictionaries are the ones used.
    return found->first();
}

const QList<VKTLControl *> &VKTLMgr::controls(const QString &mainKeyword) const
{
    // A static list gives the returned reference something to refer to when the keyword is
    // unknown. Otherwise it points into the registry, so no control may be added or removed while
    // a caller loops over it.
    static const QList<VKTLControl *> none;
    const auto found = m_mainKeywordAndControls.constFind(mainKeyword);
    return found == m_mainKeywordAndControls.cend() ? none : *found;
}

QVariantMap VKTLMgr::getAllValueDictionary() const
{
    QVariantMap values;
    for (auto it = m_mainKeywordAndControls.cbegin(); it != m_mainKeywordAndControls.cend(); ++it) {
        if (it->isEmpty())
            continue;
        const VKTLControl *primary = it->first();
        // A value the control holds but cannot show takes precedence over the shown one, so a
        // backup made from this map does not lose it.
        QString value = primary->getUnsportValue();
        if (value.isNull())
            value = primary->getStringValue();
        values.insert(it.key(), value.isEmpty() ? QString(QLatin1String("")) : value);
    }
    return values;
}

QString VKTLMgr::getStringValue(const QString &mainKeyword) const
{
    const VKTLControl *primary = primaryControl(mainKeyword);
    // A null result means either that the keyword is unknown or that its control has no value;
    // callers cannot tell the two apart here.
    return primary ? primary->getStringValue() : QString();
}

void VKTLMgr::setStringValue(const QString &mainKeyword, const QString &value)
{
    // Writes to every control of the keyword, while reads use the first. No rules run from here,
    // so a caller that wants them must validate the keyword or post its name afterwards.
    for (VKTLControl *control : controls(mainKeyword))
        control->setStringValue(value);
}

void VKTLMgr::updateOldValue(const QString &mainKeyword)
{
    for (VKTLControl *control : controls(mainKeyword))
        control->updateOldValue();
}

// ---------------------------------------------------------------- patterns

double VKTLMgr::decimalValue(const QString &text)
{
    return decimaltext::toDouble(text);
}

int VKTLMgr::conflictedType(const QString &pattern, const QString &value)
{
    // An option without a value matches no pattern and so takes part in no conflict.
    if (value.isNull())
        return NoMatch;
    if (pattern.startsWith(kLessPrefix)) {
        // The threshold itself is outside the match: with "__LESS__:50" the value "30" gives
        // LessThan, while "50" gives NoMatch. The whole-option marker is excluded because it is
        // not a number to compare.
        return value != kAll && decimalValue(value) < decimalValue(pattern.mid(kLessPrefix.size())) ? LessThan
                                                                                                    : NoMatch;
    }
    if (pattern.startsWith(kGreaterPrefix)) {
        return value != kAll && decimalValue(value) > decimalValue(pattern.mid(kGreaterPrefix.size())) ? GreaterThan
                                                                                                       : NoMatch;
    }
    // Compared as text, not as a number: the value "10.0" does not match the pattern "10".
    return value == pattern ? Exact : NoMatch;
}

QString VKTLMgr::conflictedValue(const QString &pattern, const QString &value)
{
    // Cuts the limit out of a pattern that matched: "__GREATER__:100" with the value "150" gives
    // "100". Exact matches have no limit to report.
    switch (conflictedType(pattern, value)) {
    case LessThan: return pattern.mid(kLessPrefix.size());
    case GreaterThan: return pattern.mid(kGreaterPrefix.size());
    default: return QString(QLatin1String(""));
    }
}

// ---------------------------------------------------------------- conflict search

std::optional<VKTLMgr::ConflictInfo> VKTLMgr::conflictInfo(const QString &mainKeyword, const QString &value) const
{
    const VKTLControl *primary = primaryControl(mainKeyword);
    if (!primary)
        return std::nullopt;
    const QVariantMap conflicts = primary->getConflictDictionary();
    // Patterns are tried in key order. One that matches the value but finds no conflicting option
    // does not end the search, so a value can fall under an exact pattern and a threshold and have
    // both examined.
    for (auto it = conflicts.cbegin(); it != conflicts.cend(); ++it) {
        const int type = conflictedType(it.key(), value);
        if (type == NoMatch)
            continue;
        if (auto info = findConflictInfo(it.value().toMap(), type, conflictedValue(it.key(), value)))
            return info;
    }
    return std::nullopt;
}

std::optional<VKTLMgr::ConflictInfo> VKTLMgr::findConflictInfo(const QVariantMap &entry, int conflictedTypeSelf,
                                                               const QString &conflictedValueSelf) const
{
    // Stays empty until some option really conflicts, so an empty result means no conflict.
    // Several options of one entry can add to the same info.
    std::optional<ConflictInfo> info;
    auto newInfo = [&] {
        ConflictInfo fresh;
        fresh.conflictedTypeSelf = conflictedTypeSelf;
        fresh.conflictedValueSelf = conflictedValueSelf;
        return fresh;
    };
    // The levels alternate between option keyword and value pattern until a rule has a restore
    // key. With {A: {"1": {restore: "2"}}} and A at "1", A is listed as conflicting and is to be
    // restored to "2".
    for (auto other = entry.cbegin(); other != entry.cend(); ++other) {
        const QString otherKeyword = other.key();
        const VKTLControl *otherControl = primaryControl(otherKeyword);
        // An option with no registered control has no value to conflict with, so rules may name
        // options that are not present.
        if (!otherControl)
            continue;
        const QString otherValue = otherControl->getStringValue();
        const QVariantMap patterns = other.value().toMap();
        for (auto pattern = patterns.cbegin(); pattern != patterns.cend(); ++pattern) {
            const int type = conflictedType(pattern.key(), otherValue);
            if (type == NoMatch)
                continue;
            const QVariantMap rule = pattern.value().toMap();
            if (rule.contains(kRestore)) {
                if (!info)
                    info = newInfo();
                const QVariant restore = rule.value(kRestore);
                // A map restores the options it names, which need not include the conflicting one:
                // {A: "1", B: true} sets A to "1" and B to "True". A plain value restores the
                // conflicting option itself.
                if (restore.typeId() == QMetaType::QVariantMap) {
                    const QVariantMap restores = restore.toMap();
                    for (auto r = restores.cbegin(); r != restores.cend(); ++r)
                        addRestore(*info, r.key(), variantText(r.value()));
                } else {
                    addRestore(*info, otherKeyword, variantText(restore));
                }
            } else {
                // A nested entry: this option conflicts only when the nested
                // options match as well.
                std::optional<ConflictInfo> nested = findConflictInfo(rule, conflictedTypeSelf, conflictedValueSelf);
                // The option's value matched but the nested condition did not, so this option adds
                // nothing; its remaining patterns are not tried and the loop goes on with the next
                // option.
                if (!nested)
                    break;
                // Merged through the helpers, so that entries already found keep their type,
                // threshold and restore value.
                if (info) {
                    for (const QString &keyword : std::as_const(nested->conflictedKeyList))
                        addConflicted(*info, keyword, nested->conflictedTypeOthersDict.value(keyword),
                                      nested->conflictedValueOthersDict.value(keyword));
                    for (const QString &keyword : std::as_const(nested->restoreKeyList))
                        addRestore(*info, keyword, nested->restoreDict.value(keyword));
                } else {
                    info = std::move(nested);
                }
            }
            // By now each way here has filled the info. The outer option is added after its nested
            // ones, so the list runs from the innermost condition outwards.
            addConflicted(*info, otherKeyword, type, conflictedValue(pattern.key(), otherValue));
            break; // only the first matching pattern of an option counts
        }
    }
    return info;
}

bool VKTLMgr::networkDataInitialized() const
{
    // An unset callback counts as not initialised, and unrestorable conflicts are then not
    // reported.
    return m_env.isInitializedNetworkData && m_env.isInitializedNetworkData();
}

std::optional<VKTLMgr::ConflictInfo> VKTLMgr::findUnrestorableConflictInfo(const QVariantMap &entry,
                                                                           int conflictedTypeSelf,
                                                                           const QString &conflictedValueSelf) const
{
    // Before the option window first shows its panes the options are still being
    // built and set up; conflicts among half-set values are not the user's.
    if (!networkDataInitialized())
        return std::nullopt;
    // Unlike findConflictInfo, this stops at the first conflict: there is nothing to restore, so
    // one reason is enough to turn the change down.
    for (auto other = entry.cbegin(); other != entry.cend(); ++other) {
        const QString otherKeyword = other.key();
        if (isTitleOrMessage(otherKeyword))
            continue;
        const VKTLControl *otherControl = primaryControl(otherKeyword);
        if (!otherControl)
            continue;
        const QString otherValue = otherControl->getStringValue();
        const QVariantMap patterns = other.value().toMap();
        for (auto pattern = patterns.cbegin(); pattern != patterns.cend(); ++pattern) {
            if (isTitleOrMessage(pattern.key()))
                continue;
            const int type = conflictedType(pattern.key(), otherValue);
            if (type == NoMatch)
                continue;
            const QVariantMap rule = pattern.value().toMap();
            std::optional<ConflictInfo> info;
            if (isUnrestorableLeaf(rule)) {
                info = ConflictInfo{};
                info->conflictedTypeSelf = conflictedTypeSelf;
                info->conflictedValueSelf = conflictedValueSelf;
                takeTitleAndMessage(*info, rule);
            } else {
                // A deeper level brings its own texts along; the levels around it may still
                // replace them below.
                info = findUnrestorableConflictInfo(rule, conflictedTypeSelf, conflictedValueSelf);
                if (!info)
                    break; // on with the next option
            }
            // The order sets the precedence: the rule's own texts come first, then those beside
            // the patterns, then those beside the options, each replacing the one before.
            takeTitleAndMessage(*info, patterns);
            takeTitleAndMessage(*info, entry);
            addConflicted(*info, otherKeyword, type, conflictedValue(pattern.key(), otherValue));
            return info;
        }
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- validation

void VKTLMgr::validateMainKeyword(const platform::Notification &notification)
{
    // Stays null when the post carries no value, as with those sent by postNames. Null means that
    // the value already in the control is to be validated.
    QString value;
    const auto found = notification.userInfo.constFind(kParameterKey);
    if (found != notification.userInfo.cend() && found->isValid())
        value = variantText(*found);
    _validateMainKeyword(notification.name, value);
}

void VKTLMgr::_validateMainKeyword(const QString &mainKeyword, const QString &optionKeyword)
{
    // Conditions or logical sums whose targets lead back to their source would
    // notify each other for ever; a keyword is validated once per cascade.
    if (m_validating.contains(mainKeyword)) {
        // What arrives meanwhile is not lost: a new value (a plug-in setting the
        // option from inside the cascade) is validated once this validation is
        // over, and so is a value that a cooperation or restore changed behind it.
        if (!optionKeyword.isNull())
            m_pendingValues.insert(mainKeyword, optionKeyword);
        else
            m_droppedPosts.insert(mainKeyword);
        return;
    }
    // Only the call that starts a cascade takes the snapshot of values and clears it at the end;
    // nested calls work with the same one.
    const bool outermost = m_validating.isEmpty();
    if (outermost)
        beginCascade(mainKeyword);
    struct EndCascade
    {
        VKTLMgr &mgr;
        bool outermost;
        // Runs on whichever way the function is left, so values recorded for this change cannot
        // make a later one look like an undo.
        ~EndCascade()
        {
            if (outermost) {
                mgr.m_cascadeStart.clear();
                mgr.m_cascadeLater.clear();
            }
        }
    } endCascade{*this, outermost};
    // Recorded after the snapshot, since beginCascade clears the record. A later rule that would
    // bring this value back can then be recognised as undoing the change.
    if (!optionKeyword.isNull())
        noteCascadeValue(mainKeyword, optionKeyword);
    QString value = optionKeyword;
    for (int round = 1;; ++round) {
        // The guard takes the keyword out again at the end of each round, also when the loop is
        // left by break, so it is marked only while its validation runs.
        m_validating.insert(mainKeyword);
        struct Leave
        {
            QSet<QString> &set;
            const QString keyword;
            ~Leave() { set.remove(keyword); }
        } leave{m_validating, mainKeyword};
        const bool enabledBefore = isPrimaryEnabled(mainKeyword);
        validateOnce(mainKeyword, value);

        // Removing the mark also tells whether a post was dropped in this round, and leaves the
        // next round to start without it.
        const bool dropped = m_droppedPosts.remove(mainKeyword);
        // An explicit new value goes before a dropped post, because validating it covers both.
        // Only the latest one is kept: if "2" and then "3" arrive during a round, the next round
        // validates "3".
        if (m_pendingValues.contains(mainKeyword)) {
            value = m_pendingValues.take(mainKeyword);
        } else if (dropped && changedSinceAccepted(mainKeyword)) {
            value = QString();
        } else if (dropped && isPrimaryEnabled(mainKeyword) != enabledBefore) {
            // The value stayed, but the cascade enabled or disabled the keyword
            // after its conditions had spread the old state: validating the
            // settled value applies them again.
            value = QString();
        } else {
            break;
        }
        if (round == kMaxValidationRounds) {
            // Cooperations that set each other back and forth never settle.
            platform::log::write(QStringLiteral("### # \"%1\" still changes after %2 validations; left as \"%3\"")
                                     .arg(mainKeyword, QString::number(round), getStringValue(mainKeyword)));
            // A value left waiting here would otherwise be taken up by the next, unrelated change
            // of this keyword.
            m_pendingValues.remove(mainKeyword);
            break;
        }
    }
}

void VKTLMgr::beginCascade(const QString &mainKeyword)
{
    m_cascadeStart.clear();
    m_cascadeLater.clear();
    m_cascadeStart.reserve(m_mainKeywordAndControls.size());
    for (auto it = m_mainKeywordAndControls.cbegin(); it != m_mainKeywordAndControls.cend(); ++it) {
        if (it->isEmpty())
            continue;
        const VKTLControl *primary = it->first();
        // The changed control may already show its new value. If it was accepted at "1" and now
        // shows "2", the snapshot must hold "1", or going back would keep the change.
        QString value = primary->getStringValue();
        // The changed option's last consistent value is its accepted one.
        if (it.key() == mainKeyword && !primary->getOldValue().isNull())
            value = primary->getOldValue();
        // Options without a value are left out, so endUndoingCascade does not touch them.
        if (value.isNull())
            continue;
        // The registry is in key order, and so the list stays.
        Q_ASSERT(m_cascadeStart.isEmpty() || m_cascadeStart.constLast().first < it.key());
        m_cascadeStart.emplace_back(it.key(), std::move(value));
    }
}

const QString *VKTLMgr::cascadeStartValue(const QString &keyword) const
{
    // Binary search, which relies on the key order that beginCascade asserts. The returned pointer
    // is valid until the snapshot is next changed; null means the option had no value at the
    // start.
    const auto found = std::lower_bound(
        m_cascadeStart.cbegin(), m_cascadeStart.cend(), keyword,
        [](const std::pair<QString, QString> &entry, const QString &key) { return entry.first < key; });
    return found != m_cascadeStart.cend() && found->first == keyword ? &found->second : nullptr;
}

bool VKTLMgr::cascadeHasValue(const QString &keyword, const QString &value) const
{
    // A value counts as seen if the option had it when the cascade began or was given it by a
    // change or restore since then.
    const QString *start = cascadeStartValue(keyword);
    if (start && *start == value)
        return true;
    const auto later = m_cascadeLater.constFind(keyword);
    return later != m_cascadeLater.cend() && later->contains(value);
}

void VKTLMgr::noteCascadeValue(const QString &keyword, const QString &value)
{
    m_cascadeLater[keyword].insert(value);
}

bool VKTLMgr::restoreUndoesCascade(const QString &mainKeyword, const ConflictInfo &info) const
{
    for (const QString &keyword : info.restoreKeyList) {
        if (keyword == mainKeyword)
            continue; // an option may restore itself; that is its own new value
        const QString value = info.restoreDict.value(keyword);
        // Restoring the value an option already has changes nothing and is no undo. If A goes from
        // "1" to "2", this restores B, and B's rules then want A back at "1", that is A's start
        // value while A is at "2", so the result is true.
        if (getStringValue(keyword) != value && cascadeHasValue(keyword, value))
            return true;
    }
    return false;
}

void VKTLMgr::endUndoingCascade(const QString &mainKeyword, const ConflictInfo &info, QStringList &names)
{
    // An option that had no value at the start is missing from the snapshot; the message is then
    // built with a null value.
    const QString *startValue = cascadeStartValue(mainKeyword);
    const QString start = startValue ? *startValue : QString();
    platform::log::write(QStringLiteral("### # the conflict rules of \"%1\" undo each other; the last consistent "
                                        "values are set again")
                             .arg(mainKeyword));
    _alertDialogMessage(unrestorableMessage(mainKeyword, info, start), translate(vktltext::kOK));
    // Every option goes back to where the change found it, as accepted, and its
    // rules are applied again for that value.
    for (const auto &[keyword, value] : std::as_const(m_cascadeStart)) {
        // Compared before the value is set; afterwards both would be equal and no option would be
        // announced.
        const bool changed = getStringValue(keyword) != value;
        setStringValue(keyword, value);
        updateOldValue(keyword);
        // The keyword being validated is not posted: its post would only be dropped while it is
        // marked as running.
        if (changed && keyword != mainKeyword)
            appendOnce(names, keyword);
    }
    // Nothing is left to undo: the rest of this change settles.
    for (const auto &entry : std::as_const(m_cascadeStart))
        m_cascadeLater.remove(entry.first);
}

bool VKTLMgr::isPrimaryEnabled(const QString &mainKeyword) const
{
    const VKTLControl *primary = primaryControl(mainKeyword);
    // An unknown keyword counts as disabled.
    return primary && primary->isEnabled();
}

bool VKTLMgr::changedSinceAccepted(const QString &mainKeyword) const
{
    const VKTLControl *primary = primaryControl(mainKeyword);
    if (!primary || primary->getStringValue().isNull())
        return false;
    // The same choice as in readChange: without an accepted value, the default is what the current
    // value is measured against.
    QString old = primary->getOldValue();
    if (old.isNull())
        old = primary->getDefault();
    return primary->getStringValue() != old;
}

void VKTLMgr::validateOnce(const QString &mainKeyword, const QString &optionKeyword)
{
    if (!optionKeyword.isNull()) {
        if (VKTLControl *primary = primaryControl(mainKeyword))
            primary->setStringValue(optionKeyword);
    }
    QStringList names;
    // These conflicts come first because they can only reject the value; no restore should be
    // offered for a value that cannot stay. A value equal to the accepted one also gives false
    // here, so repeating it only applies the conditions again.
    bool ok = validateUnrestorableConflict(mainKeyword, names);
    if (ok) {
        ok = validateAfterChange(mainKeyword, names);
        // Must follow the conflict check, which may have put the old value back: the conditions
        // are looked up for the value the option ends up with, whether or not the change was
        // accepted.
        conditionSetting(mainKeyword, names);
        if (ok) {
            if (VKTLControl *primary = primaryControl(mainKeyword)) {
                // A value without an entry gives an empty map and leaves the visibility of other
                // options as it was.
                const QVariantMap hide = primary->getHideDictionary().value(primary->getStringValue()).toMap();
                for (auto it = hide.cbegin(); it != hide.cend(); ++it) {
                    for (VKTLControl *control : controls(it.key()))
                        control->setHidden(it.value().toBool());
                    appendOnce(names, it.key());
                }
            }
            cooperate(mainKeyword, names);
            // Accepted after cooperate, in case a rule sets this very option, and before the posts
            // below, so that validations they start find this value settled.
            updateOldValue(mainKeyword);
        }
    } else {
        conditionSetting(mainKeyword, names);
    }
    // Posting comes last because the validations it starts read values and enabled states that
    // must be complete by then.
    postNames(names);
    // Sent after the posts, so listeners hear of the finished change once the validations started
    // by them have run. A rejected or unchanged value sends nothing.
    if (ok) {
        m_env.notificationCenter->post(kFinishedPrefix + mainKeyword, nullptr,
                                       {{kCollectiveKey, m_isCollectiveChange ? kTrueText : kFalseText}});
    }
}

void VKTLMgr::postNames(const QStringList &names)
{
    for (const QString &name : names)
        m_env.notificationCenter->post(name);
}

bool VKTLMgr::validateUnrestorableConflict(const QString &mainKeyword, QStringList &names)
{
    Q_UNUSED(names); // an unrestorable conflict only reverts; it notifies nobody
    VKTLControl *primary = primaryControl(mainKeyword);
    QString current, old;
    // False for an unchanged value makes validateOnce skip the conflict question, cooperation and
    // acceptance; true for a missing control or value lets it go on.
    if (const std::optional<bool> settled = readChange(primary, current, old))
        return *settled;

    const QVariantMap rules = primary->getUnrestorableConflictDictionary();
    std::optional<ConflictInfo> info;
    for (auto it = rules.cbegin(); it != rules.cend() && !info; ++it) {
        if (isTitleOrMessage(it.key()))
            continue;
        const int type = conflictedType(it.key(), current);
        if (type != NoMatch)
            info = findUnrestorableConflictInfo(it.value().toMap(), type, conflictedValue(it.key(), current));
    }
    if (!info)
        return true;
    // The texts at the top of the rules come last and so override those of the levels below.
    takeTitleAndMessage(*info, rules);

    _alertDialogMessage(unrestorableMessage(mainKeyword, *info, old), translate(vktltext::kOK));
    // Sets back the accepted value or, if there was none, the default. The other options were not
    // touched, so there is nothing to announce.
    setStringValue(mainKeyword, old);
    return false;
}

bool VKTLMgr::validateAfterChange(const QString &mainKeyword, QStringList &names)
{
    VKTLControl *primary = primaryControl(mainKeyword);
    QString current, old;
    if (const std::optional<bool> settled = readChange(primary, current, old))
        return *settled;

    std::optional<ConflictInfo> info;
    bool wholeOption = false;
    // Rules for the whole option are tried before those for its value, and only when a single
    // option changes. During a collective change just the value's own rules count.
    if (!m_isCollectiveChange) {
        info = conflictInfo(mainKeyword, kAll);
        wholeOption = info.has_value();
    }
    if (!info)
        info = conflictInfo(mainKeyword, current);
    if (!info)
        return true;

    // Has to come before the question: agreeing to such a restore would bring back an earlier
    // value, whose rules could demand this change again.
    if (restoreUndoesCascade(mainKeyword, *info)) {
        endUndoingCascade(mainKeyword, *info, names);
        return false;
    }
    const QString message = wholeOption ? wholeOptionMessage(mainKeyword, *info) : conflictMessage(mainKeyword, *info);
    // The first button keeps the new value and changes the options in conflict; any other answer
    // gives up the new value and leaves those options alone.
    if (_alertDialogMessage(message, translate(vktltext::kYes), translate(vktltext::kNo)) == FirstButton) {
        restoreConflicts(*info, names);
        return true;
    }
    setStringValue(mainKeyword, old);
    return false;
}

void VKTLMgr::restoreConflicts(const ConflictInfo &info, QStringList &names)
{
    for (const QString &keyword : info.restoreKeyList) {
        setStringValue(keyword, info.restoreDict.value(keyword));
        // The values are recorded only during a validation; validateBeforeChange and
        // setStringValueWithRestoreConfliction may also come here when no cascade is running.
        if (!m_validating.isEmpty())
            noteCascadeValue(keyword, info.restoreDict.value(keyword));
        appendOnce(names, keyword);
        // A restored option pulls its cooperating options along at once. Its conditions and hiding
        // rules wait until its name is posted and it is validated itself.
        cooperate(keyword, names);
    }
}

void VKTLMgr::conditionSetting(const QString &mainKeyword, QStringList &names)
{
    VKTLControl *primary = primaryControl(mainKeyword);
    if (!primary)
        return;
    const QString current = primary->getStringValue();

    // Applied whether or not the source option is enabled, unlike the conditions below. The
    // keyword is passed on so the control can count its sources separately.
    const QVariantMap logicalSum = primary->getLogicalSumConditionDictionary().value(current).toMap();
    for (auto it = logicalSum.cbegin(); it != logicalSum.cend(); ++it) {
        for (VKTLControl *control : controls(it.key()))
            control->setEnabledPositively(it.value().toBool(), mainKeyword);
        appendOnce(names, it.key());
    }

    const QVariantMap conditions = primary->getConditionDictionary();
    if (conditions.isEmpty())
        return;
    const bool spread = primary->getSpreadValue();
    // A value without an entry touches no target, so the states set for an earlier value remain. A
    // rule set must name its targets under each value that is to change them.
    const QVariantMap entry = conditions.value(current).toMap();
    for (auto it = entry.cbegin(); it != entry.cend(); ++it) {
        const QVariant &rule = it.value();
        for (VKTLControl *control : controls(it.key())) {
            // A map limits the target's individual choices. It is handed over only while the
            // source is enabled; otherwise the target is disabled as a whole.
            if (rule.typeId() == QMetaType::QVariantMap) {
                if (primary->isEnabled()) {
                    control->setEnabled(true, mainKeyword);
                    control->setEnabledByDictionary(rule.toMap());
                } else {
                    control->setEnabled(false, mainKeyword);
                }
            } else if (rule.toBool()) {
                // With the source disabled, a true rule disables the target as well, unless the
                // source spreads its value; then the target is enabled all the same. A false rule
                // disables it in both cases.
                control->setEnabled(spread ? true : primary->isEnabled(), mainKeyword);
            } else {
                control->setEnabled(false, mainKeyword);
            }
        }
    }
    // A disabled source changes the states of its targets but does not have them validated.
    if (primary->isEnabled()) {
        for (auto it = entry.cbegin(); it != entry.cend(); ++it)
            appendOnce(names, it.key());
    }
}

void VKTLMgr::cooperate(const QString &mainKeyword, QStringList &names)
{
    const VKTLControl *primary = primaryControl(mainKeyword);
    if (!primary)
        return;
    const QVariantMap entry = primary->getCooperationDictionary().value(primary->getStringValue()).toMap();
    for (auto it = entry.cbegin(); it != entry.cend(); ++it) {
        // Set without a question or a conflict check. The target's own rules, including its
        // cooperations, run only when the caller posts the collected names.
        setStringValue(it.key(), variantText(it.value()));
        appendOnce(names, it.key());
    }
}

bool VKTLMgr::validateBeforeChange(const QString &mainKeyword, const QString &valueIf, const QString &name)
{
    // Judges a value that is not yet set, and sets nothing for this option itself: after a true
    // result the caller makes the change.
    const std::optional<ConflictInfo> info = conflictInfo(mainKeyword, valueIf);
    if (!info)
        return true;
    if (_alertDialogMessage(beforeChangeMessage(mainKeyword, *info, name), translate(vktltext::kYes),
                            translate(vktltext::kNo))
        != FirstButton)
        return false;
    // No validateOnce surrounds this call, so the restored options have to be posted here for
    // their own rules to run.
    QStringList names;
    restoreConflicts(*info, names);
    postNames(names);
    return true;
}

std::optional<QStringList> VKTLMgr::setStringValueWithRestoreConfliction(const QString &mainKeyword,
                                                                         const QString &value)
{
    if (m_mainKeywordAndControls.isEmpty())
        return std::nullopt;
    // Stays empty when nothing conflicted, though the value is still set. Otherwise it lists the
    // restored and cooperating options, which are not posted here but left to the caller.
    std::optional<QStringList> names;
    if (const std::optional<ConflictInfo> info = conflictInfo(mainKeyword, value)) {
        names = QStringList();
        restoreConflicts(*info, *names);
    }
    // Set after the restores, so the requested value wins even if a rule restores this option to
    // another one.
    setStringValue(mainKeyword, value);
    return names;
}

// ---------------------------------------------------------------- collective changes

void VKTLMgr::setSettings(const QVariantMap &settings)
{
    FlagScope collective(m_isCollectiveChange, true);
    QStringList keys;
    for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
        // Entries without a value are skipped and leave their option as it is.
        if (!it.value().isValid() || it.value().isNull())
            continue;
        // Values are written in a first pass and validated in a second. Were A validated before B
        // had its new value, a rule could report a conflict with B's old one.
        setStringValue(it.key(), variantText(it.value()));
        keys.append(it.key());
    }
    // A null value tells the validation to judge what the control now holds.
    for (const QString &key : std::as_const(keys))
        _validateMainKeyword(key, QString());
}

void VKTLMgr::setDefaults()
{
    FlagScope collective(m_isCollectiveChange, true);
    // A control announces its default with a notification, which may register or
    // validate further; iterate over a snapshot.
    const Registry registry = m_mainKeywordAndControls;
    // No validation is called here: the notification each control sends for its default starts it,
    // and it runs while the collective flag is set.
    for (const QList<VKTLControl *> &list : registry)
        for (VKTLControl *control : list)
            control->setDefault();
}

QString VKTLMgr::backupSettings()
{
    // The clock is read once, so date and time belong to the same moment even around midnight.
    const QDateTime now = m_env.clock();
    const QDate date = now.date();
    const QTime time = now.time();
    const QString base = QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d", date.year(), date.month(), date.day(),
                                           time.hour(), time.minute(), time.second());
    // A second backup in the same second gets its own key instead of replacing
    // the first, which a caller may still want to restore.
    QString key = base;
    // The first key has no suffix and later ones count from two: base, base_2, base_3.
    for (int n = 2; m_backups.contains(key); ++n)
        key = base + QLatin1Char('_') + QString::number(n);
    m_backups.insert(key, getAllValueDictionary());
    return key;
}

void VKTLMgr::restoreSettings(const QString &key)
{
    // An unknown key changes nothing. That includes one already restored, as a backup is removed
    // after use.
    const auto found = m_backups.constFind(key);
    if (found == m_backups.cend())
        return;
    FlagScope collective(m_isCollectiveChange, true);
    const QVariantMap values = *found;
    // The values are written directly to the controls; no rules run and no names are posted.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        setStringValue(it.key(), it.value().toString());
    m_backups.remove(key);
}
