// The rule engine with real option controls: a user's change in a widget reaches
// the engine by its notification, and the engine's conditions, cooperation and
// hiding change the other widgets.

#include "OptionControlFixture.h"

#include "Lobpress/options/VKTLMgr.h"
#include "platform/Alert.h"
#include "platform/SystemLog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTest>

namespace {

// Joins one engine to the controls a test builds. Both sides use the same notification center,
// which is how a key press in a widget gets to the rules without the test calling the engine.
class RulesWithControls : public OptionControlTest
{
protected:
    RulesWithControls()
    {
        VKTLMgr::Environment env;
        env.notificationCenter = &center;
        env.alertPresenter = &alerts;
        env.isInitializedNetworkData = [] { return true; };
        mgr = std::make_unique<VKTLMgr>(env);
    }

    // Builds a control from the description and takes its starting value as the last accepted one
    // before the engine learns of it. Tests later read getOldValue() to see whether the engine
    // accepted a change.
    ComOrvanelKV2R4_PluginVKTLUI &add(const QVariantMap &description)
    {
        ComOrvanelKV2R4_PluginVKTLUI &c = build(QString(), description);
        c.updateOldValue();
        mgr->addControl(&c);
        return c;
    }

    /// The user picks the popup's item with the text, by keyboard: as many key
    /// presses as lie between the shown item and it, whatever the rules then set.
    static void pick(QComboBox *popup, const QString &text)
    {
        // A failed ASSERT leaves just this function, so the calling test goes on and its own
        // checks then fail too.
        popup->setFocus();
        const int target = popup->findText(text);
        ASSERT_GE(target, 0) << text.toStdString();
        // Counted once before the first key, because a rule may move the popup while the keys are
        // sent. From "Off" at 0 to "Short edge" at 1 it is 1, one Down; the way back is -1, one
        // Up.
        const int steps = target - popup->currentIndex();
        for (int i = 0; i < std::abs(steps); ++i)
            QTest::keyClick(popup, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
    }

    platform::ScriptedAlertPresenter alerts;
    // Declared after the presenter, so the engine is destroyed before it, and before the members
    // of the base class.
    std::unique_ptr<VKTLMgr> mgr;
};

// Each rule map is keyed first by this option's own value, then by the keyword of the option it
// acts on. At DuplexTumble the binding is enabled and set to Short and the booklet is hidden; at
// None the binding is disabled and the booklet shown. Cooperation has no entry for None, so going
// back to "Off" prescribes no binding value.
const QVariantMap kDuplex = dict({
    {QStringLiteral("mainKeyword"), QStringLiteral("Duplex")},
    {QStringLiteral("control_type"), QStringLiteral("PopupButton")},
    {QStringLiteral("text"), QStringLiteral("Duplex")},
    {QStringLiteral("default"), QStringLiteral("None")},
    {QStringLiteral("choices"), choices({{"None", "Off"}, {"DuplexTumble", "Short edge"}})},
    {QStringLiteral("condition"),
     dict({{QStringLiteral("None"), dict({{QStringLiteral("OVBinding"), false}})},
           {QStringLiteral("DuplexTumble"), dict({{QStringLiteral("OVBinding"), true}})}})},
    {QStringLiteral("cooperation"),
     dict({{QStringLiteral("DuplexTumble"), dict({{QStringLiteral("OVBinding"), QStringLiteral("Short")}})}})},
    {QStringLiteral("hide"), dict({{QStringLiteral("DuplexTumble"), dict({{QStringLiteral("OVBooklet"), true}})},
                                   {QStringLiteral("None"), dict({{QStringLiteral("OVBooklet"), false}})}})},
});

// Has no rules of its own and serves as a target. Its value Short is shown as "Short edge", the
// same text Duplex shows for DuplexTumble, so the tests compare the value as well as the text.
const QVariantMap kBinding = dict({
    {QStringLiteral("mainKeyword"), QStringLiteral("OVBinding")},
    {QStringLiteral("control_type"), QStringLiteral("PopupButton")},
    {QStringLiteral("text"), QStringLiteral("Binding")},
    {QStringLiteral("default"), QStringLiteral("Long")},
    {QStringLiteral("choices"), choices({{"Long", "Long edge"}, {"Short", "Short edge"}})},
});

// The checkbox's two states are stored as the strings "True" and "False", which is what settings
// and value dictionaries carry, not as booleans.
const QVariantMap kBooklet = dict({
    {QStringLiteral("mainKeyword"), QStringLiteral("OVBooklet")},
    {QStringLiteral("control_type"), QStringLiteral("CheckBox")},
    {QStringLiteral("text"), QStringLiteral("Booklet")},
    {QStringLiteral("defchoice"), QStringLiteral("False")},
    {QStringLiteral("default"), QStringLiteral("False")},
    {QStringLiteral("choices"), choices({{"True", "Booklet"}, {"False", "No booklet"}})},
});

TEST_F(RulesWithControls, UsersChoiceReachesTheEngineWhichChangesTheOtherWidgets)
{
    ComOrvanelKV2R4_PluginVKTLUI &duplex = add(kDuplex);
    ComOrvanelKV2R4_PluginVKTLUI &binding = add(kBinding);
    ComOrvanelKV2R4_PluginVKTLUI &booklet = add(kBooklet);
    // Called after all three controls are registered, so that the rules for Duplex's default None
    // find the controls they act on.
    mgr->setDefaults();
    EXPECT_FALSE(binding.isEnabled()) << "the condition of Duplex None disables binding";
    EXPECT_FALSE(booklet.isHidden());

    // One key press sets off three rules at DuplexTumble: condition, cooperation and hide, checked
    // in turn below.
    pick(duplex.popupButton(), QStringLiteral("Short edge"));
    EXPECT_EQ(mgr->getStringValue(QStringLiteral("Duplex")), QStringLiteral("DuplexTumble"));
    EXPECT_TRUE(binding.isEnabled());
    EXPECT_EQ(binding.popupButton()->currentText(), QStringLiteral("Short edge")) << "cooperation";
    EXPECT_EQ(binding.getStringValue(), QStringLiteral("Short"));
    EXPECT_TRUE(booklet.isHidden());
    EXPECT_EQ(duplex.getOldValue(), QStringLiteral("DuplexTumble")) << "the engine accepted the change";

    // The None entries take back the enabling and the hiding. None of the three options has a
    // conflict rule, so no question may have been asked.
    pick(duplex.popupButton(), QStringLiteral("Off"));
    EXPECT_FALSE(binding.isEnabled());
    EXPECT_FALSE(booklet.isHidden());
    EXPECT_TRUE(alerts.requests().empty());
}

TEST_F(RulesWithControls, EngineSettingsShowInTheWidgets)
{
    add(kDuplex);
    ComOrvanelKV2R4_PluginVKTLUI &binding = add(kBinding);
    ComOrvanelKV2R4_PluginVKTLUI &booklet = add(kBooklet);
    // Here the change runs the other way, from engine to widget. Binding must take Short although
    // Duplex stays at None, whose condition turns binding off.
    mgr->setSettings({{QStringLiteral("OVBooklet"), QStringLiteral("True")},
                      {QStringLiteral("OVBinding"), QStringLiteral("Short")}});
    EXPECT_TRUE(booklet.checkbox()->isChecked());
    EXPECT_EQ(binding.popupButton()->currentText(), QStringLiteral("Short edge"));
    const QVariantMap all = mgr->getAllValueDictionary();
    EXPECT_EQ(all.value(QStringLiteral("OVBooklet")).toString(), QStringLiteral("True"));
    // Duplex was not among the settings, yet the dictionary holds it with its default.
    EXPECT_EQ(all.value(QStringLiteral("Duplex")).toString(), QStringLiteral("None"));
}

TEST_F(RulesWithControls, ConditionOnChoicesEnablesPopupItems)
{
    QVariantMap duplex = kDuplex;
    // A map in place of a boolean aims the condition at single choices of the target. Only Short
    // is listed as enabled, so Long, the value binding starts with, is no longer available and
    // binding has to move to Short.
    duplex.insert(QStringLiteral("condition"),
                  dict({{QStringLiteral("DuplexTumble"),
                         dict({{QStringLiteral("OVBinding"), dict({{QStringLiteral("Short"), true}})}})}}));
    // Cooperation would set Short by itself, and the test would then pass even if the condition
    // did nothing.
    duplex.remove(QStringLiteral("cooperation"));
    ComOrvanelKV2R4_PluginVKTLUI &d = add(duplex);
    ComOrvanelKV2R4_PluginVKTLUI &binding = add(kBinding);
    mgr->setDefaults();
    pick(d.popupButton(), QStringLiteral("Short edge"));
    EXPECT_EQ(binding.getStringValue(), QStringLiteral("Short")) << "the disabled Long item gave way";
    EXPECT_EQ(mgr->getStringValue(QStringLiteral("OVBinding")), QStringLiteral("Short"));
}

/// A popup option of the keyword with the values as choices (shown as themselves).
QVariantMap popup(const QString &keyword, const QStringList &values)
{
    // The text equals the value, so pick() can be given the value itself. The list must not be
    // empty, as its first entry becomes the default.
    QVariantList list;
    for (const QString &value : values)
        list << dict({{QStringLiteral("choice"), value}, {QStringLiteral("text"), value}});
    return dict({{QStringLiteral("mainKeyword"), keyword},
                 {QStringLiteral("control_type"), QStringLiteral("PopupButton")},
                 {QStringLiteral("text"), keyword},
                 {QStringLiteral("default"), values.first()},
                 {QStringLiteral("choices"), list}});
}

TEST_F(RulesWithControls, OptionDisabledByItsOwnCascadeDisablesItsTargets)
{
    // A's cooperation sets B, whose condition disables A: A's own condition, which
    // enabled C while A was still enabled, is applied again with A disabled.
    QVariantMap a = popup(QStringLiteral("OVA"), {QStringLiteral("a0"), QStringLiteral("a1")});
    a.insert(QStringLiteral("cooperation"),
             dict({{QStringLiteral("a1"), dict({{QStringLiteral("OVB"), QStringLiteral("b1")}})}}));
    a.insert(QStringLiteral("condition"), dict({{QStringLiteral("a1"), dict({{QStringLiteral("OVC"), true}})}}));
    QVariantMap b = popup(QStringLiteral("OVB"), {QStringLiteral("b0"), QStringLiteral("b1")});
    // There is no entry for b0, so OVA can be used until the cooperation moves OVB to b1.
    b.insert(QStringLiteral("condition"), dict({{QStringLiteral("b1"), dict({{QStringLiteral("OVA"), false}})}}));
    ComOrvanelKV2R4_PluginVKTLUI &ca = add(a);
    add(b);
    // With a single choice, OVC has no other value to move to; what the test watches is whether it
    // is enabled.
    ComOrvanelKV2R4_PluginVKTLUI &cc = add(popup(QStringLiteral("OVC"), {QStringLiteral("c0")}));

    pick(ca.popupButton(), QStringLiteral("a1"));
    EXPECT_EQ(mgr->getStringValue(QStringLiteral("OVB")), QStringLiteral("b1"));
    EXPECT_FALSE(ca.isEnabled());
    EXPECT_FALSE(cc.isEnabled()) << "a disabled A without spread leaves its targets disabled";
}

/// A conflict rule: the value of the option conflicts with the other option's value
/// and restores the other to `restore`.
void addConflict(QVariantMap &option, const char *value, const char *other, const char *otherValue, const char *restore)
{
    // The rule ends up at conflict[value][other][otherValue]. Each level is read out as a copy, so
    // all of them have to be written back from the inside out, or the new rule is lost. A missing
    // level reads as an empty map, and rules already there are kept, which lets several calls
    // build up one option.
    QVariantMap conflict = option.value(QStringLiteral("conflict")).toMap();
    QVariantMap entry = conflict.value(QLatin1String(value)).toMap();
    QVariantMap patterns = entry.value(QLatin1String(other)).toMap();
    patterns.insert(QLatin1String(otherValue), dict({{QStringLiteral("restore"), QLatin1String(restore)}}));
    entry.insert(QLatin1String(other), patterns);
    conflict.insert(QLatin1String(value), entry);
    option.insert(QStringLiteral("conflict"), conflict);
}

TEST_F(RulesWithControls, RestoresThatUndoEachOtherEndAtTheLastConsistentValues)
{
    struct Case
    {
        const char *name;
        bool undoing; ///< the last two rules lead back to values the change began with
        // Counts every alert request of the change, the closing one with just an OK button
        // included.
        std::size_t questions;
        const char *fold, *trim;
    };
    const Case cases[] = {
        // Fold f1 restores Trim t2, whose rule restores Fold f2: both restores hold.
        {"settling pair", false, 2, "f2", "t2"},
        // ... and Fold f2 restores Trim t1, which restores Fold f1: round and round.
        {"undoing four", true, 3, "f0", "t1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both rows use the same keywords on one fixture, so controls, recorded alerts and engine
        // start afresh; otherwise the second row's count would include the first row's requests.
        controls.clear();
        alerts.clear();
        // Filled by position, so these values must follow the member order of
        // VKTLMgr::Environment.
        mgr = std::make_unique<VKTLMgr>(VKTLMgr::Environment{&center, &alerts, {}, {}, [] { return true; }});
        QVariantMap fold = popup(QStringLiteral("OVFold"), {"f0", "f1", "f2"});
        QVariantMap trim = popup(QStringLiteral("OVTrim"), {"t1", "t2"});
        addConflict(fold, "f1", "OVTrim", "t1", "t2");
        addConflict(trim, "t2", "OVFold", "f1", "f2");
        if (c.undoing) {
            // These two rules close the circle: f2 sends Trim back to t1, and t1 sends Fold back
            // to f1.
            addConflict(fold, "f2", "OVTrim", "t2", "t1");
            addConflict(trim, "t1", "OVFold", "f2", "f1");
        }
        ComOrvanelKV2R4_PluginVKTLUI &f = add(fold);
        ComOrvanelKV2R4_PluginVKTLUI &t = add(trim);

        // Starts after the controls are built, so that the count below covers just the lines
        // logged by the change.
        platform::log::Capture log;
        // The change starts from f0 and t1. With two rules, f1 against t1 and then t2 against f1
        // make two requests and leave f2 and t2. With four, the third request is the notice, and
        // both options return to f0 and t1.
        pick(f.popupButton(), QStringLiteral("f1"));
        EXPECT_EQ(f.getStringValue(), QLatin1String(c.fold));
        EXPECT_EQ(t.getStringValue(), QLatin1String(c.trim));
        EXPECT_EQ(f.popupButton()->currentText(), QLatin1String(c.fold));
        EXPECT_EQ(t.getOldValue(), QLatin1String(c.trim)) << "the values stand as accepted";
        ASSERT_EQ(alerts.requests().size(), c.questions);
        // The rules that undo each other are told once, in the rule dialog's
        // words, with the value the option goes back to.
        const platform::AlertRequest &last = alerts.requests().back();
        // One comparison serves both rows: a lone OK button marks the notice, and the settling
        // pair must end with something else.
        EXPECT_EQ(last.buttons == QStringList{QStringLiteral("OK")}, c.undoing);
        if (c.undoing) {
            EXPECT_TRUE(last.messageText.startsWith(
                QStringLiteral("The following properties cannot be set at the same time.")));
            EXPECT_TRUE(last.messageText.endsWith(QStringLiteral("[OVFold]:[f0]\r"))) << last.messageText.toStdString();
            EXPECT_EQ(log.lines().size(), 1);
        }
    }
}

TEST_F(RulesWithControls, ChildControlsAreRegisteredWithTheirParent)
{
    // Only the parent is handed to the engine; the keywords of its children have to reach the
    // registry through it.
    ComOrvanelKV2R4_PluginVKTLUI &finisher = build(QStringLiteral("Finisher"));
    mgr->addControl(&finisher);
    const auto &registry = mgr->getControlsDictionary();
    for (const char *keyword : {"OVFinisher", "OVFinisherStaple", "OVFinisherSide", "OVFinisherFold"})
        EXPECT_TRUE(registry.contains(QLatin1String(keyword))) << keyword;
    // The child is set by its own keyword, not through the parent. The check reads the text of the
    // chosen option, "IDS_SADDLE", which differs from the value "Saddle".
    mgr->setStringValue(QStringLiteral("OVFinisherFold"), QStringLiteral("Saddle"));
    EXPECT_EQ(finisher.getChildVKTLUI(QStringLiteral("OVFinisherFold"))->getSelectedOptionText(),
              QStringLiteral("IDS_SADDLE"));
}

} // namespace
