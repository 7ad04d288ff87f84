// The rule engine fed from a fuzzed rules plist: one control per described option
// (conflict, unrestorable_conflict, condition, logical_sum_condition, cooperation
// and hide dictionaries as a control description gives them), then defaults, user
// changes to every value the rules name, collective settings and backups. Dialogs
// answer at once, alternating buttons. Hostile rules must not crash the engine or
// send it into endless cascades.

#include "FuzzSupport.h"

#include "Lobpress/options/VKTLMgr.h"
#include "platform/Alert.h"
#include "platform/NotificationCenter.h"
#include "platform/Plist.h"
#include "tests/options/ScriptedControl.h"

#include <QSet>

#include <deque>
#include <memory>

namespace {

/// Bounds that keep one input fast: controls made, values tried per control.
constexpr qsizetype kMaxControls = 12;
constexpr qsizetype kMaxValuesPerControl = 6;

const QString kRuleKeys[] = {
    QStringLiteral("conflict"),    QStringLiteral("unrestorable_conflict"),
    QStringLiteral("condition"),   QStringLiteral("logical_sum_condition"),
    QStringLiteral("cooperation"), QStringLiteral("hide"),
};

/// The values a description's rules name for its own option (the keys of each rule).
QStringList namedValues(const QVariantMap &description)
{
    QStringList values;
    for (const QString &rule : kRuleKeys) {
        const QVariantMap byValue = description.value(rule).toMap();
        for (auto it = byValue.cbegin(); it != byValue.cend() && values.size() < kMaxValuesPerControl; ++it)
            if (!values.contains(it.key()))
                values << it.key();
    }
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::setUp();
    const auto parsed = platform::plist::parse(fuzz::bytes(data, size));
    if (!parsed || parsed->typeId() != QMetaType::QVariantMap)
        return 0;
    const QVariantMap descriptions = parsed->toMap();

    platform::NotificationCenter center;
    platform::ScriptedAlertPresenter alerts;
    for (int i = 0; i < 64; ++i)
        alerts.queueAnswer(i % 2 ? VKTLMgr::SecondButton : VKTLMgr::FirstButton);
    VKTLMgr::Environment env;
    env.notificationCenter = &center;
    env.alertPresenter = &alerts;
    env.translate = [](const QString &key) { return key; };
    env.clock = [] { return QDateTime(QDate(2026, 12, 17), QTime(9, 0)); };
    env.isInitializedNetworkData = [] { return true; };
    VKTLMgr mgr(env);

    std::deque<std::unique_ptr<ScriptedControl>> controls;
    QMap<QString, QStringList> values;
    for (auto it = descriptions.cbegin(); it != descriptions.cend() && controls.size() < kMaxControls; ++it) {
        const QVariantMap d = it.value().toMap();
        const QStringList named = namedValues(d);
        auto control = std::make_unique<ScriptedControl>(it.key(), it.key(), named.value(0, QStringLiteral("")),
                                                         &center);
        control->defaultValue = named.value(named.size() - 1, QStringLiteral(""));
        control->conflict = d.value(kRuleKeys[0]).toMap();
        control->unrestorable = d.value(kRuleKeys[1]).toMap();
        control->condition = d.value(kRuleKeys[2]).toMap();
        control->logicalSum = d.value(kRuleKeys[3]).toMap();
        control->cooperation = d.value(kRuleKeys[4]).toMap();
        control->hide = d.value(kRuleKeys[5]).toMap();
        control->spread = d.value(QStringLiteral("spread")).toBool();
        control->settled();
        values.insert(it.key(), named);
        controls.push_back(std::move(control));
    }
    for (const auto &control : controls)
        mgr.addControl(control.get());
    if (controls.empty())
        return 0;

    mgr.setDefaults();
    const QString backup = mgr.backupSettings();
    for (const auto &control : controls) {
        for (const QString &value : values.value(control->keyword)) {
            center.post(control->keyword, nullptr, {{QStringLiteral("Paramater"), value}});
            (void)mgr.conflictInfo(control->keyword, value);
            (void)mgr.validateBeforeChange(control->keyword, value, control->name);
        }
    }
    const ScriptedControl &first = *controls.front();
    (void)mgr.setStringValueWithRestoreConfliction(first.keyword, values.value(first.keyword).value(0));
    QVariantMap settings;
    for (const auto &control : controls)
        settings.insert(control->keyword, values.value(control->keyword).value(1, QStringLiteral("")));
    mgr.setSettings(settings);
    (void)mgr.getAllValueDictionary();
    mgr.restoreSettings(backup);
    return 0;
}
