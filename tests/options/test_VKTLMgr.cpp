// Rule engine: patterns, registry, conditions, collective changes and backups.

#include "tests/options/RuleEngineFixture.h"

#include "platform/Plist.h"
#include "platform/SystemLog.h"

#include <QLocale>
#include <clocale>
#include <string>
#include <utility>

namespace {

// Checks how the rule manager matches patterns against option values, and what follows when an
// option changes. The fixture tests register ScriptedControl objects, give them rule maps and
// trigger a change; the manager looks up the rules under the new value and acts on other controls
// by keyword. Three records show the outcome: posted lists notifications in order, finished lists
// keyword/False for a single change and keyword/True for a collective one, and alerts holds the
// dialogs. Several expectations compare whole lists, so the order in which the manager applies its
// kinds of rules is part of what is checked.
TEST(RulePatterns, MatchTypesAndThresholds)
{
    struct Case
    {
        const char *pattern;
        const char *value;
        int type;
        const char *threshold;
    };
    // The type is 0 for no match, 1 for a met __LESS__, 2 for a met __GREATER__ and 3 for equal
    // text. Both comparisons are strict, so 10 meets neither __LESS__:10 nor __GREATER__:10. The
    // last column is the text after the colon, given only with types 1 and 2; an exact match has
    // no threshold and yields an empty string.
    const Case cases[] = {
        {"__LESS__:10", "9.5", 1, "10"},
        {"__LESS__:10", "10", 0, ""},
        {"__LESS__:10", "__ALL__", 0, ""},
        {"__LESS__:10", "abc", 1, "10"}, // no number reads as 0
        {"__LESS__:5", "12mm", 0, ""},   // the leading number counts
        {"__LESS__:0", "-0.5", 1, "0"},
        {"__LESS__:1.5", "1,4", 1, "1.5"}, // ',' is no decimal point: 1 < 1.5
        {"__LESS__:1,5", "1", 0, ""},      // threshold reads as 1
        {"__GREATER__:10", "10.5", 2, "10"},
        {"__GREATER__:10", "10", 0, ""},
        {"__GREATER__:-1", "__ALL__", 0, ""}, // "__ALL__" never compares as a number
        {"__GREATER__:5", " 12mm", 2, "5"},
        {"__GREATER__:2", "3e1", 2, "2"},
        {"__LESS__:20", "3e1", 0, ""},  // the exponent belongs to the number
        {"__LESS__:20", "3e", 1, "20"}, // an exponent without digits does not
        {"A4", "A4", 3, ""},
        {"A4", "a4", 0, ""},
        {"__ALL__", "__ALL__", 3, ""},
        {"__ALL__", "A4", 0, ""},
        {"", "", 3, ""},
    };
    // Whatever the C and Qt locales say about decimal commas.
    const std::string savedNumeric = std::setlocale(LC_NUMERIC, nullptr);
    // A default-constructed QLocale copies the current default, so it has to be taken before
    // setDefault below.
    const QLocale savedLocale;
    // German uses a decimal comma. If matching followed the locale, the threshold in
    // "__LESS__:1,5" would read as 1.5 and the value 1 would give type 1 instead of the expected
    // 0.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    QLocale::setDefault(QLocale(QLocale::German));
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.value);
        EXPECT_EQ(VKTLMgr::conflictedType(QString::fromUtf8(c.pattern), QString::fromUtf8(c.value)), c.type);
        EXPECT_EQ(VKTLMgr::conflictedValue(QString::fromUtf8(c.pattern), QString::fromUtf8(c.value)),
                  QString::fromUtf8(c.threshold));
    }
    // Both locales are global to the process, so later tests would inherit German without this.
    // The loop uses EXPECT checks, which do not leave the function, so the restore is reached even
    // after a failure; an ASSERT in the loop would skip it.
    std::setlocale(LC_NUMERIC, savedNumeric.c_str());
    QLocale::setDefault(savedLocale);
    // A null value matches no number pattern. It differs from text without digits, which reads as
    // 0: "abc" would meet __LESS__:1.
    EXPECT_EQ(VKTLMgr::conflictedType(QStringLiteral("__LESS__:1"), QString()), 0);
}

TEST(RulePatterns, PlaceholdersAreFilledAsText)
{
    // Inserted text is not scanned again: the second argument is itself "%@" and stays as it is,
    // and the "%s" brought in by the first is not treated as a directive.
    EXPECT_EQ(VKTLMgr::fillPlaceholders(QStringLiteral("[%@]:[%@]\r"), {"100%s", "%@"}),
              QStringLiteral("[100%s]:[%@]\r"));
    // Numbered placeholders choose their argument by position, so %2$@ gives B and %1$@ gives A
    // whatever their order. Other percent sequences pass through untouched; even "%%" is not
    // reduced to one sign.
    EXPECT_EQ(VKTLMgr::fillPlaceholders(QStringLiteral("%d%% %n %2$@ vor %1$@"), {"A", "B"}),
              QStringLiteral("%d%% %n B vor A"));
    // A placeholder without an argument becomes empty text, which leaves two spaces here, and a
    // lone percent sign at the end is kept.
    EXPECT_EQ(VKTLMgr::fillPlaceholders(QStringLiteral("%@ %@ %"), {"only"}), QStringLiteral("only  %"));
}

using RuleEngine = RuleEngineTest;

// Registration walks into child lists, keeps one list of controls per keyword and takes the same
// object only once, however often it is reached. Different objects sharing a keyword are all kept.
TEST_F(RuleEngine, RegistersControlsWithTheirChildrenOnce)
{
    auto parent = std::make_unique<ScriptedControl>("OVFold", "Fold", "None");
    auto child = std::make_unique<ScriptedControl>("OVFoldSide", "Fold side", "Left");
    auto mirror = std::make_unique<ScriptedControl>("OVFold", "Fold", "None");
    auto anonymous = std::make_unique<ScriptedControl>("", "", "");
    auto hiddenChild = std::make_unique<ScriptedControl>("OVUnreached", "", "x");
    parent->children = {child.get(), parent.get()}; // a child list leading back to its parent
    // A control with an empty keyword is not registered and its children are not visited, so
    // OVUnreached must not turn up among the keys.
    anonymous->children = {hiddenChild.get()};

    mgr->addControl(parent.get());
    mgr->addControl(parent.get());
    mgr->addControl(mirror.get());
    mgr->addControl(anonymous.get());
    mgr->addControl(nullptr);

    const VKTLMgr::Registry &registry = mgr->getControlsDictionary();
    EXPECT_EQ(registry.keys(), QStringList({"OVFold", "OVFoldSide"}));
    // The list keeps the order of registration. The first entry is the primary control, which is
    // the one that receives a notified value below.
    EXPECT_EQ(registry.value("OVFold"), QList<VKTLControl *>({parent.get(), mirror.get()}));
    EXPECT_EQ(registry.value("OVFoldSide"), QList<VKTLControl *>({child.get()}));

    // The notification carries the new value to the primary control only.
    change("OVFold", "Half");
    EXPECT_EQ(parent->value, "Half");
    EXPECT_EQ(mirror->value, "None");
    EXPECT_EQ(parent->oldValue, "Half");
    EXPECT_EQ(mgr->getStringValue("OVFold"), "Half");
    // An unknown keyword gives a null string, which a caller can tell apart from an option whose
    // value is empty.
    EXPECT_TRUE(mgr->getStringValue("OVUnknown").isNull());
    EXPECT_EQ(finished, QStringList({"OVFold/False"}));

    // Unlike a notification, a direct set writes to every control under the keyword, and
    // updateOldValue likewise reaches the mirror.
    mgr->setStringValue("OVFold", "Z");
    EXPECT_EQ(mirror->value, "Z");
    mgr->updateOldValue("OVFold");
    EXPECT_EQ(mirror->oldValue, "Z");
    EXPECT_EQ(mgr->getControlsDictionary().size(), 2);
    // The registry holds plain pointers and these controls are locals, so this also ends the
    // manager before the controls go out of scope.
    mgr.reset(); // leaves the centre without its observers
    EXPECT_EQ(center.observerCount(), 1);
}

// Changing an option to the value it already settled on skips conflict and cooperation, and posts
// no finish. Conditions and logical sums still run, so the enabling of other options is brought up
// to date.
TEST_F(RuleEngine, SettledValueOnlyReappliesItsConditions)
{
    ScriptedControl &source = add("OVMode", "Mode", "Pro");
    ScriptedControl &target = add("OVDetail", "Detail", "1");
    ScriptedControl &summed = add("OVExtra", "Extra", "1");
    ScriptedControl &partner = add("OVOther", "Other", "1");
    // A conflict rule nests the option's own value, the other keyword, a pattern for that option's
    // value, and the value to restore. Here Pro conflicts with OVOther at 1 and would restore 2,
    // so an untouched OVOther shows that the rule did not run.
    source.conflict = map({{"Pro", map({{"OVOther", map({{"1", map({{"restore", "2"}})}})}})}});
    source.condition = map({{"Pro", map({{"OVDetail", true}})}});
    source.logicalSum = map({{"Pro", map({{"OVExtra", true}})}});
    source.cooperation = map({{"Pro", map({{"OVOther", "9"}})}});

    change("OVMode", "Pro");
    EXPECT_TRUE(alerts.requests().empty());
    EXPECT_EQ(partner.value, "1");
    // OVExtra comes before OVDetail because logical sums are applied ahead of plain conditions.
    EXPECT_EQ(posted, QStringList({"OVMode", "OVExtra", "OVDetail"}));
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_EQ(summed.enabledBy, QStringList({"OVMode"}));
    EXPECT_TRUE(target.enabled);
}

// A true rule enables its target only if the source is enabled or has spread set; otherwise the
// target is disabled. A false rule disables it either way.
TEST_F(RuleEngine, ConditionsFollowTheSourceAndTheSpreadFlag)
{
    struct Case
    {
        const char *what;
        bool sourceEnabled;
        bool spread;
        QVariant rule;
        bool targetEnabled;
        bool choicesApplied;
        bool notified;
    };
    // A rule may be a map instead of a bool. It then enables the target and hands it the map as
    // the state of its single choices, here A available and B not.
    const QVariantMap choices = map({{"A", true}, {"B", false}});
    // The last column follows the source alone: a target is reported for notification only while
    // its source is enabled, even where spread lets a disabled source enable it.
    const Case cases[] = {
        {"true, enabled source", true, false, true, true, false, true},
        {"true, disabled source, no spread", false, false, true, false, false, false},
        {"true, disabled source, spread", false, true, true, true, false, false},
        {"false", true, false, false, false, false, true},
        {"false, spread", true, true, false, false, false, true},
        {"choices, enabled source", true, false, choices, true, true, true},
        {"choices, disabled source", false, true, choices, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case builds its keywords from its own text, so all cases can share one manager
        // without one case's rules reaching the next.
        ScriptedControl &source = add(QStringLiteral("Src_") + c.what, "Source", "On");
        ScriptedControl &target = add(QStringLiteral("Dst_") + c.what, "Target", "A");
        source.spread = c.spread;
        source.condition = map({{"On", map({{target.keyword, c.rule}})}, {"Off", map({})}});
        if (!c.sourceEnabled)
            source.setEnabled(false, QStringLiteral("elsewhere"));
        QStringList names;
        // Called directly rather than through a change, so the list it fills can be checked on its
        // own: it collects the keywords to be notified.
        mgr->conditionSetting(source.keyword, names);
        EXPECT_EQ(target.enabled, c.targetEnabled);
        EXPECT_EQ(target.enabledChoices, c.choicesApplied ? choices : QVariantMap());
        EXPECT_EQ(names, c.notified ? QStringList({target.keyword}) : QStringList());
        if (!c.targetEnabled) {
            EXPECT_EQ(target.disabledBy, QStringList({source.keyword}));
        }
    }
}

// Sources of a logical sum are combined with OR: the target is disabled only when none of them
// asks for it to be enabled.
TEST_F(RuleEngine, LogicalSumEnablesWhileAnySourceDoes)
{
    ScriptedControl &a = add("OVSourceA", "A", "off");
    ScriptedControl &b = add("OVSourceB", "B", "off");
    ScriptedControl &target = add("OVTarget", "Target", "x");
    for (ScriptedControl *source : {&a, &b})
        source->logicalSum = map({{"on", map({{"OVTarget", true}})}, {"off", map({{"OVTarget", false}})}});

    struct Step
    {
        ScriptedControl *source;
        const char *value;
        bool enabled;
    };
    // The third step is the telling one: A goes off while B is still on, so the target stays
    // enabled. Only the fourth step, with both off, disables it.
    const Step steps[] = {
        {&a, "on", true}, {&b, "on", true}, {&a, "off", true}, {&b, "off", false}, {&b, "on", true},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.source->keyword.toStdString() + "=" + s.value);
        posted.clear();
        change(s.source->keyword, QString::fromUtf8(s.value));
        EXPECT_EQ(target.enabled, s.enabled);
        // The target is notified at each step, also where its state stays the same, as in steps
        // two and three.
        EXPECT_TRUE(posted.contains("OVTarget"));
    }
}

TEST_F(RuleEngine, HidingAndCooperationApplyAfterAnAcceptedChange)
{
    ScriptedControl &mode = add("OVMode", "Mode", "Simple");
    ScriptedControl &expert = add("OVExpert", "Expert", "0");
    ScriptedControl &expert2 = add("OVExpert", "Expert", "0");
    ScriptedControl &speed = add("OVSpeed", "Speed", "Fast");
    mode.hide = map({{"Simple", map({{"OVExpert", true}})}, {"Pro", map({{"OVExpert", false}})}});
    // A bool in a cooperation rule is written as the text "True" or "False", which is how the
    // flag's value is compared below.
    mode.cooperation = map({{"Pro", map({{"OVSpeed", "Slow"}, {"OVFlag", true}})}});
    // Registered after the rule that names it: rules refer to targets by keyword, and the lookup
    // happens when the change runs.
    ScriptedControl &flag = add("OVFlag", "Flag", "False");
    expert.hidden = expert2.hidden = true;

    change("OVMode", "Pro");
    EXPECT_FALSE(expert.hidden);
    EXPECT_FALSE(expert2.hidden);
    EXPECT_EQ(speed.value, "Slow");
    EXPECT_EQ(flag.value, "True");
    EXPECT_EQ(mode.oldValue, "Pro");
    // Hiding is posted before cooperation. Cooperation follows the key order of QVariantMap, so
    // OVFlag precedes OVSpeed although it was written second. Each partner completes its own
    // validation first, and the finish of OVMode closes the list.
    EXPECT_EQ(posted, QStringList({"OVMode", "OVExpert", "OVFlag", "ValueChangFinished_OVFlag", "OVSpeed",
                                   "ValueChangFinished_OVSpeed", "ValueChangFinished_OVMode"}));
}

TEST_F(RuleEngine, ConditionCyclesEndInsteadOfRecursing)
{
    // A enables B, B enables A (and back through a logical sum): each keyword is
    // validated once within its own cascade.
    ScriptedControl &a = add("OVA", "A", "on");
    ScriptedControl &b = add("OVB", "B", "on");
    ScriptedControl &c = add("OVC", "C", "on");
    a.condition = map({{"on", map({{"OVB", true}})}, {"off", map({{"OVB", false}})}});
    b.condition = map({{"on", map({{"OVA", true}, {"OVC", true}})}});
    // With spread, B's true rules count even while B is disabled, as it is after OVA goes to
    // "off", so the circle is not simply cut at B.
    b.spread = true;
    c.logicalSum = map({{"on", map({{"OVA", true}})}});

    change("OVA", "on"); // settled value: conditions only, which lead round in a circle
    EXPECT_EQ(posted.count("OVB"), 1);
    EXPECT_EQ(posted.count("OVC"), 1);
    EXPECT_EQ(posted.count("OVA"), 3); // the change and the two ways back, each stopped

    clearRecords();
    change("OVA", "off");
    EXPECT_FALSE(b.enabled);
    EXPECT_EQ(finished, QStringList({"OVA/False"}));
    // The next, separate change validates the same keywords again.
    clearRecords();
    // The old value is "off" by now, so unlike the first change of this test this is a real one
    // and posts a finish.
    change("OVA", "on");
    EXPECT_TRUE(b.enabled);
    EXPECT_EQ(posted.count("OVB"), 1);
    EXPECT_EQ(finished, QStringList({"OVA/False"}));
}

// A change made while the same keyword is still being validated is not lost and does not nest: it
// waits until the running cascade has finished and is then validated in full.
TEST_F(RuleEngine, ValueSetFromInsideItsOwnCascadeIsValidatedAfterIt)
{
    ScriptedControl &size = add("OVSize", "Size", "Small");
    add("OVPreview", "Preview", "x");
    size.condition = map({{"Large", map({{"OVPreview", true}})}});
    size.cooperation = map({{"Huge", map({{"OVPreview", "y"}})}});
    bool once = true;
    // A pane that answers the preview's notification by choosing another size.
    center.addObserver(&once, "OVPreview", nullptr, [&](const platform::Notification &) {
        // The flag is cleared before the inner change. Huge sets OVPreview through cooperation and
        // so notifies this observer again, which would otherwise choose a size once more.
        if (std::exchange(once, false))
            change("OVSize", "Huge");
    });
    change("OVSize", "Large");
    EXPECT_EQ(size.value, "Huge");
    EXPECT_EQ(size.oldValue, "Huge");
    // The first entry closes Large. Validating Huge then sets OVPreview to "y", which finishes
    // inside it, and the last entry closes Huge.
    EXPECT_EQ(finished, QStringList({"OVSize/False", "OVPreview/False", "OVSize/False"}));
}

TEST_F(RuleEngine, ValueChangedBehindItsOwnValidationIsValidatedAgain)
{
    // A's cooperation sets B, whose cooperation sets A back to a value whose
    // condition disables C: A's second value is judged like any other change.
    ScriptedControl &a = add("OVA", "A", "a0");
    ScriptedControl &b = add("OVB", "B", "b0");
    ScriptedControl &c = add("OVC", "C", "on");
    a.cooperation = map({{"a1", map({{"OVB", "b2"}})}});
    b.cooperation = map({{"b2", map({{"OVA", "a2"}})}});
    a.condition = map({{"a2", map({{"OVC", false}})}});

    change("OVA", "a1");
    EXPECT_EQ(a.value, "a2");
    EXPECT_EQ(a.oldValue, "a2");
    EXPECT_EQ(b.oldValue, "b2");
    EXPECT_FALSE(c.enabled);
    // B finishes inside A's first validation and therefore comes first. The two OVA entries belong
    // to a1 and then a2.
    EXPECT_EQ(finished, QStringList({"OVB/False", "OVA/False", "OVA/False"}));
}

TEST_F(RuleEngine, CooperationsThatNeverSettleEndWithALogLine)
{
    // A and B set each other round a circle of values without end.
    ScriptedControl &a = add("OVA", "A", "a0");
    ScriptedControl &b = add("OVB", "B", "b0");
    a.cooperation = map({{"a1", map({{"OVB", "b1"}})}, {"a2", map({{"OVB", "b2"}})}});
    // The values run a1, b1, a2, b2 and back to a1. Each one differs from the one before, so the
    // check for a settled value never ends the round and only the limit of 16 validations does.
    b.cooperation = map({{"b1", map({{"OVA", "a2"}})}, {"b2", map({{"OVA", "a1"}})}});

    // The capture must be in place before the change, since the line is logged while the change
    // runs.
    platform::log::Capture capture;
    change("OVA", "a1");
    EXPECT_EQ(finished.count("OVA/False"), 16);
    ASSERT_EQ(capture.lines().size(), 1);
    EXPECT_TRUE(capture.lines().first().startsWith(QStringLiteral("### # \"OVA\" still changes after 16 validations")))
        << capture.lines().first().toStdString();
}

TEST_F(RuleEngine, ControlDescriptionsFromAPropertyList)
{
    const auto descriptions = platform::plist::readDictionary(QStringLiteral(LOBPRESS_TEST_DATA_DIR "/rules.plist"));
    ASSERT_TRUE(descriptions);
    // Copies the six rule tables of one keyword. A table that the property list does not have
    // becomes an empty map, meaning no rules of that kind.
    auto describe = [&](ScriptedControl &control) {
        const QVariantMap d = descriptions->value(control.keyword).toMap();
        control.conflict = d.value("conflict").toMap();
        control.unrestorable = d.value("unrestorable_conflict").toMap();
        control.condition = d.value("condition").toMap();
        control.logicalSum = d.value("logical_sum_condition").toMap();
        control.cooperation = d.value("cooperation").toMap();
        control.hide = d.value("hide").toMap();
    };
    ScriptedControl &duplex = add("Duplex", "Two-Sided", "None");
    ScriptedControl &media = add("MediaType", "Media", "Transparency");
    ScriptedControl &binding = add("OVBinding", "Binding", "Long");
    ScriptedControl &booklet = add("OVBooklet", "Booklet", "True");
    ScriptedControl &weight = add("OVWeight", "Weight", "120");
    ScriptedControl &color = add("OVColor", "Colour", "Gray", {{"Color", "Colour"}});
    describe(duplex);
    describe(color);
    mgr->setDefaults(); // settles the enabling of the start values
    EXPECT_FALSE(binding.enabled);

    change("OVColor", "Color"); // transparencies over 100 g: no colour
    ASSERT_EQ(alerts.requests().size(), 1u);
    // A value matched by a number pattern is shown through its threshold: the weight is 120, yet
    // the text says "More Than 100".
    EXPECT_EQ(alerts.requests()[0].messageText,
              "Colour cannot be used here.\r[Colour]:[Colour]\r[Weight]:[More Than 100]\r[Media]:[Transparency]\r"
              "\rHeavy transparencies print in grey only.");
    EXPECT_EQ(color.value, "Gray");

    alerts.clear();
    change("Duplex", "DuplexTumble");
    ASSERT_EQ(alerts.requests().size(), 1u);
    // No answer is queued for this dialog, and the restores go ahead.
    EXPECT_EQ(media.value, "Plain");
    EXPECT_EQ(weight.value, "90");
    EXPECT_TRUE(binding.enabled);
    EXPECT_EQ(binding.value, "Short");
    EXPECT_EQ(booklet.value, "False");
    EXPECT_TRUE(booklet.hidden);
    EXPECT_EQ(media.enabledChoices, map({{"Plain", true}, {"Transparency", false}}));

    // Media is now Plain and the weight 90, so neither part of the combination that refused colour
    // still holds.
    change("OVColor", "Color"); // plain paper now: allowed
    EXPECT_EQ(color.value, "Color");
}

TEST_F(RuleEngine, GathersValuesPreferringUnsupportedOnes)
{
    ScriptedControl &size = add("PageSize", "Size", "A4");
    add("OVEmpty", "Empty", "");
    add("OVNone", "None", QString());
    size.unsportValue = "B5JIS";
    // An unsupported value takes precedence over the control's current one, so PageSize gives
    // B5JIS and not A4. Empty options keep their entries; the null value of OVNone passes as ""
    // because QString compares null and empty as equal.
    EXPECT_EQ(mgr->getAllValueDictionary(), map({{"PageSize", "B5JIS"}, {"OVEmpty", ""}, {"OVNone", ""}}));
}

// Applying a whole set of settings counts as one collective change, in which a conflict stated for
// the whole option under __ALL__ raises no dialog and restores nothing.
TEST_F(RuleEngine, SetSettingsValidatesEverythingCollectivelyWithoutAskingForAll)
{
    ScriptedControl &quality = add("OVQuality", "Quality", "Normal");
    ScriptedControl &sort = add("OVSort", "Sort", "True");
    ScriptedControl &other = add("OVOther", "Other", "x");
    quality.conflict = map({{"__ALL__", map({{"OVSort", map({{"True", map({{"restore", "False"}})}})}})}});

    // Covers four kinds of entry: a new value, a bool equal to the current "True", an invalid
    // QVariant that leaves its option alone, and a keyword without a control.
    mgr->setSettings(map({{"OVQuality", "High"}, {"OVSort", true}, {"OVOther", QVariant()}, {"OVMissing", "1"}}));
    EXPECT_TRUE(alerts.requests().empty());
    EXPECT_EQ(quality.value, "High");
    EXPECT_EQ(sort.value, "True");
    EXPECT_EQ(other.value, "x");
    EXPECT_EQ(quality.oldValue, "High");
    // OVSort already had its value and OVOther was skipped, so neither finishes. The unregistered
    // OVMissing still does.
    EXPECT_EQ(finished, QStringList({"OVMissing/True", "OVQuality/True"}));
    EXPECT_FALSE(mgr->isCollectiveChange());

    // The same kind of change made singly asks in the whole-option form.
    clearRecords();
    alerts.queueAnswer(platform::AlertSecondButtonReturn);
    change("OVQuality", "Draft");
    ASSERT_EQ(alerts.requests().size(), 1u);
    // The whole-option form names only the option and the restores; it lists neither the new value
    // nor the conflicting settings.
    EXPECT_EQ(alerts.requests()[0].messageText,
              "Do you want to change the settings to the following in order to change [Quality]?\r[Sort]:[False]\r");
    // Answering No goes back to High, the value accepted by setSettings, and not to the initial
    // Normal.
    EXPECT_EQ(quality.value, "High");
}

TEST_F(RuleEngine, DefaultsAreOneCollectiveChange)
{
    ScriptedControl &a = add("OVA", "A", "1");
    ScriptedControl &b = add("OVB", "B", "1");
    a.defaultValue = "2";
    // B conflicts with the very default that A is about to take. Were this asked or restored, A
    // would end at 3 instead of 2.
    b.conflict = map({{"__ALL__", map({{"OVA", map({{"2", map({{"restore", "3"}})}})}})}});
    mgr->setDefaults();
    EXPECT_EQ(a.value, "2");
    EXPECT_EQ(b.value, "1");
    EXPECT_TRUE(alerts.requests().empty());
    EXPECT_EQ(finished, QStringList({"OVA/True"}));
    EXPECT_FALSE(mgr->isCollectiveChange());
}

// A backup is keyed by the time to the second. A second backup within that second gets a different
// key, so it does not overwrite the first.
TEST_F(RuleEngine, BackupsInTheSameSecondKeepTheirOwnValues)
{
    ScriptedControl &size = add("PageSize", "Size", "A4");
    ScriptedControl &sort = add("OVSort", "Sort", "True");
    sort.conflict = map({{"False", map({{"PageSize", map({{"A3", map({{"restore", "A4"}})}})}})}});

    const QString first = mgr->backupSettings();
    // Written straight to the control rather than through a change, so posted stays empty up to
    // the check at the end.
    size.value = "A3";
    const QString second = mgr->backupSettings();
    EXPECT_EQ(first, "2026-12-17T05:06:07");
    EXPECT_NE(second, first);
    now = now.addSecs(1);
    EXPECT_EQ(mgr->backupSettings(), "2026-12-17T05:06:08");

    sort.value = "False";
    mgr->restoreSettings(first);
    EXPECT_EQ(size.value, "A4");
    // Restoring uses a backup up, so each key works once.
    EXPECT_FALSE(mgr->hasBackup(first));
    mgr->restoreSettings(second);
    // With OVSort at False, A3 would break the conflict rule above. The backup brings both values
    // back together, and no rule is consulted on the way.
    EXPECT_EQ(size.value, "A3");
    EXPECT_EQ(sort.value, "True");
    EXPECT_TRUE(posted.isEmpty()); // restoring runs no rules
    EXPECT_TRUE(alerts.requests().empty());
    mgr->restoreSettings(second); // gone: nothing happens
    EXPECT_EQ(size.value, "A3");
}

TEST_F(RuleEngine, UnregisteredKeywordPostsOnlyItsFinish)
{
    change("OVNobody", "x");
    EXPECT_EQ(posted, QStringList({"OVNobody"}));
    EXPECT_TRUE(finished.isEmpty()); // not observed: nobody registered it
    // Called directly, the validation posts a finish even for a keyword without controls. The
    // notification above never got this far, as the manager observes registered keywords only.
    mgr->_validateMainKeyword("OVNobody", "x");
    EXPECT_EQ(finished, QStringList({"OVNobody/False"}));
    EXPECT_FALSE(mgr->setStringValueWithRestoreConfliction("OVNobody", "x").has_value());
}

} // namespace
