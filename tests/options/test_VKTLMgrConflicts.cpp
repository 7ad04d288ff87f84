// Rule engine: conflicts, unrestorable conflicts and the texts of their dialogs.

#include "tests/options/RuleEngineFixture.h"

#include <functional>

namespace {

// Covers what happens when a new value conflicts with other options: the dialog text, the restores
// after Yes, the way back after No, and conflicts that can only be refused. Restorable conflicts
// offer Yes and No, while unrestorable ones have a single OK and put the old value back. The tests
// queue an answer first, because the dialog is answered while the change is still running, then
// compare the text, the values and the order of the notifications. Two calls that work without a
// change notification are checked on the same rules.
const QString kCancelledKey = QStringLiteral("選択を無効にして、以下の設定に戻します。");

/// Two-sided printing conflicts with transparencies and with punching more than
/// two holes; both are restored, and plain paper brings its own weight along.
class Conflicts : public RuleEngineTest
{
protected:
    // Duplex and MediaType each get two controls under one keyword, so the tests can see that
    // restores and reverts reach every view and not just the first.
    void SetUp() override
    {
        duplex = &add("Duplex", "Two-Sided", "None", {{"None", "Off"}, {"DuplexNoTumble", "Long Edge"}});
        duplex2 = &add("Duplex", "Two-Sided", "None");
        media = &add("MediaType", "Media", "Transparency", {{"Plain", "Plain Paper"}, {"Transparency", "OHP"}});
        media2 = &add("MediaType", "Media", "Transparency");
        punch = &add("OVPunch", "Punch", "4");
        weight = &add("OVWeight", "Weight", "Heavy");
        // With Punch at 4 and media at Transparency both entries match. A restore may be plain
        // text, meant for the option it is filed under, or a map that names its options, as for
        // OVPunch.
        duplex->conflict = map(
            {{"DuplexNoTumble", map({
                                    {"MediaType", map({{"Transparency", map({{"restore", "Plain"}})}})},
                                    {"OVPunch", map({{"__GREATER__:2", map({{"restore", map({{"OVPunch", "0"}})}})}})},
                                })}});
        // Restoring media to Plain therefore moves a third option, which no dialog mentions.
        media->cooperation = map({{"Plain", map({{"OVWeight", "Normal"}})}});
    }

    ScriptedControl *duplex, *duplex2, *media, *media2, *punch, *weight;
};

// Names and values appear through the controls' labels, such as OHP for Transparency. A value
// without a label is shown raw, like the 0 for Punch, and one matched by a number pattern is shown
// as its threshold.
const QString kConflictText = QStringLiteral(
    "The following properties cannot be set at the same time.\r[Two-Sided]:[Long Edge]\r"
    "[Media]:[OHP]\r[Punch]:[More Than 2]\r"
    "\rDo you want to change to the following settings to enable the selection?\r"
    "[Media]:[Plain Paper]\r[Punch]:[0]\r");

TEST_F(Conflicts, YesRestoresInTheOrderFoundAndCooperates)
{
    alerts.queueAnswer(platform::AlertFirstButtonReturn);
    change("Duplex", "DuplexNoTumble");

    ASSERT_EQ(alerts.requests().size(), 1u);
    EXPECT_EQ(alerts.requests()[0].messageText, kConflictText);
    EXPECT_EQ(alerts.requests()[0].buttons, QStringList({"Yes", "No"}));
    EXPECT_EQ(duplex->value, "DuplexNoTumble");
    EXPECT_EQ(duplex->oldValue, "DuplexNoTumble");
    EXPECT_EQ(media->value, "Plain");
    EXPECT_EQ(media2->value, "Plain");
    EXPECT_EQ(punch->value, "0");
    EXPECT_EQ(weight->value, "Normal");
    EXPECT_EQ(posted.mid(0, 2), QStringList({"Duplex", "MediaType"}));
    // Restores are validated one after another inside the change. Media's cooperation finishes
    // OVWeight before MediaType itself, then Punch follows, and Duplex closes the whole.
    EXPECT_EQ(finished, QStringList({"OVWeight/False", "MediaType/False", "OVPunch/False", "Duplex/False"}));
}

// After No, both views and the old value stand at None, and the other options were never touched.
TEST_F(Conflicts, NoPutsTheOldValueBackEverywhere)
{
    duplex2->value = "DuplexNoTumble"; // a second view already showing the choice
    alerts.queueAnswer(platform::AlertSecondButtonReturn);
    change("Duplex", "DuplexNoTumble");

    ASSERT_EQ(alerts.requests().size(), 1u);
    EXPECT_EQ(duplex->value, "None");
    EXPECT_EQ(duplex2->value, "None");
    EXPECT_EQ(duplex->oldValue, "None");
    EXPECT_EQ(media->value, "Transparency");
    EXPECT_EQ(punch->value, "4");
    // Only the change itself was posted: putting the old value back sends no notification.
    EXPECT_EQ(posted, QStringList({"Duplex"}));
    EXPECT_TRUE(finished.isEmpty());

    // Back at its old value: no dialog, no finish.
    change("Duplex", "None");
    EXPECT_EQ(alerts.requests().size(), 1u);
    EXPECT_TRUE(finished.isEmpty());
}

// Plain paper refuses two-sided printing and restores it to off, which is where the
// change began: the two rules undo each other. The engine reports it and puts
// every option back where the change found it, restores included.
TEST_F(Conflicts, RestoresThatUndoTheChangeSetEverythingBack)
{
    // Yes on the first dialog sets media to Plain, whose own rule restores Duplex from
    // DuplexNoTumble to None.
    media->conflict = map({{"Plain", map({{"Duplex", map({{"DuplexNoTumble", map({{"restore", "None"}})}})}})}});
    alerts.queueAnswer(platform::AlertFirstButtonReturn);
    change("Duplex", "DuplexNoTumble");

    // One answer is enough for two dialogs: the second only reports the failure and has nothing to
    // choose.
    ASSERT_EQ(alerts.requests().size(), 2u);
    EXPECT_EQ(alerts.requests()[0].messageText, kConflictText);
    EXPECT_EQ(alerts.requests()[1].buttons, QStringList({"OK"}));
    // It names the option whose rule undid the change and the value it goes back to.
    EXPECT_TRUE(alerts.requests()[1].messageText.endsWith("[Media]:[OHP]\r"))
        << alerts.requests()[1].messageText.toStdString();
    EXPECT_EQ(duplex->value, "None");
    EXPECT_EQ(duplex2->value, "None");
    EXPECT_EQ(duplex->oldValue, "None");
    EXPECT_EQ(media->value, "Transparency");
    EXPECT_EQ(media2->value, "Transparency");
    // OVWeight was changed by cooperation and not by a restore, yet it goes back as well.
    EXPECT_EQ(weight->value, "Heavy");

    // Nothing of that change is left to undo: the next one asks afresh.
    alerts.queueAnswer(platform::AlertSecondButtonReturn);
    change("Duplex", "DuplexNoTumble");
    ASSERT_EQ(alerts.requests().size(), 3u);
    EXPECT_EQ(alerts.requests()[2].messageText, kConflictText);
    EXPECT_EQ(duplex->value, "None");
}

// A pattern table may hold further keywords instead of a restore. Such an entry is a conflict only
// if the outer and the inner options all match.
TEST_F(Conflicts, NestedEntriesNeedEveryLevelToMatch)
{
    ScriptedControl &staple = add("OVStaple", "Staple", "None", {{"Left", "Left Staple"}});
    duplex->conflict = map(
        {{"DuplexNoTumble",
          map({
              {"OVPunch",
               map({{"__GREATER__:2", map({
                                          {"OVStaple", map({{"Left", map({{"restore", map({{"OVStaple", "None"},
                                                                                           {"OVPunch", "2"}})}})}})},
                                      })}})},
          })}});
    // Punch at 4 meets the outer pattern, but OVStaple is None and not Left, so there is no
    // conflict.
    EXPECT_FALSE(mgr->conflictInfo("Duplex", "DuplexNoTumble"));

    staple.value = "Left";
    const auto info = mgr->conflictInfo("Duplex", "DuplexNoTumble");
    ASSERT_TRUE(info);
    // Conflicting keys are listed from the innermost level outwards, hence OVStaple before
    // OVPunch, while the restores follow the key order of their map. Restoring Punch to 2 is
    // enough, because 2 is not greater than 2.
    const QVariantMap expected = map({
        {"conflictedTypeSelf", 3},
        {"conflictedValueSelf", ""},
        {"conflictedKeyList", QStringList({"OVStaple", "OVPunch"})},
        {"conflictedTypeOthersDict", map({{"OVStaple", 3}, {"OVPunch", 2}})},
        {"conflictedValueOthersDict", map({{"OVStaple", ""}, {"OVPunch", "2"}})},
        {"restoreKeyList", QStringList({"OVPunch", "OVStaple"})},
        {"restoreDict", map({{"OVStaple", "None"}, {"OVPunch", "2"}})},
    });
    EXPECT_EQ(info->toVariantMap(), expected);
}

// validateBeforeChange asks ahead of a change and returns whether the caller may go on. It
// restores the other options itself on Yes but leaves the option in question to the caller.
TEST_F(Conflicts, AskingBeforeAChange)
{
    alerts.queueAnswer(platform::AlertSecondButtonReturn);
    EXPECT_FALSE(mgr->validateBeforeChange("Duplex", "DuplexNoTumble"));
    EXPECT_EQ(media->value, "Transparency");
    EXPECT_TRUE(posted.isEmpty());

    alerts.queueAnswer(platform::AlertFirstButtonReturn);
    EXPECT_TRUE(mgr->validateBeforeChange("Duplex", "DuplexNoTumble"));
    EXPECT_EQ(duplex->value, "None"); // the caller sets it
    EXPECT_EQ(media->value, "Plain");
    EXPECT_EQ(weight->value, "Normal");
    EXPECT_EQ(punch->value, "0");
    // Duplex is not posted, since its value has not changed yet; the restored options are.
    EXPECT_EQ(posted.first(), "MediaType");
    EXPECT_TRUE(posted.contains("OVPunch"));

    // Without a conflict the answer is true at once, and the count of dialogs stays at two.
    EXPECT_TRUE(mgr->validateBeforeChange("Duplex", "None"));
    EXPECT_EQ(alerts.requests().size(), 2u);
}

// This call sets the value and carries out the restores silently. It returns the keywords it
// moved, including OVWeight, which came along through cooperation, so the caller can notify them.
TEST_F(Conflicts, SettingWithRestoreAsksNothingAndPostsNothing)
{
    const auto names = mgr->setStringValueWithRestoreConfliction("Duplex", "DuplexNoTumble");
    ASSERT_TRUE(names);
    EXPECT_EQ(*names, QStringList({"MediaType", "OVWeight", "OVPunch"}));
    EXPECT_EQ(duplex->value, "DuplexNoTumble");
    EXPECT_EQ(duplex2->value, "DuplexNoTumble");
    EXPECT_EQ(media->value, "Plain");
    EXPECT_TRUE(alerts.requests().empty());
    EXPECT_TRUE(posted.isEmpty());

    // No value means that there was nothing to restore. The option itself is still set, in both
    // views.
    EXPECT_FALSE(mgr->setStringValueWithRestoreConfliction("Duplex", "None").has_value());
    EXPECT_EQ(duplex2->value, "None");
}

// One way of spreading titles and messages over the four levels of an unrestorable rule, with the
// dialog text it should give. Each pair holds the title first and the message second.
struct UnrestorableCase
{
    const char *what;
    // titles and messages at the top, entry, pattern-table and leaf levels ("" none)
    const char *top[2];
    const char *entry[2];
    const char *table[2];
    const char *leaf[2];
    QString text;
};

// Adds the texts beside the rule's keywords in the same map. An empty string adds no key at all,
// so that level counts as having no text instead of hiding one further in.
QVariantMap withTexts(QVariantMap level, const char *const texts[2])
{
    if (*texts[0])
        level.insert("title", QString::fromUtf8(texts[0]));
    if (*texts[1])
        level.insert("message", QString::fromUtf8(texts[1]));
    return level;
}

using Unrestorable = RuleEngineTest;

TEST_F(Unrestorable, RevertsWithTheOutermostTitleAndMessage)
{
    // The cancel line is looked up under its own wording; without an entry here the key itself
    // would be shown.
    translations.insert(kCancelledKey, "Cancelled; back to:");
    const QString lines = "[Staple]:[Left Staple]\r[Collate]:[Off]\r\r";
    const QString head = "The following properties cannot be set at the same time.\r";
    const QString back = "Cancelled; back to:\r[Staple]:[None]\r";
    // For each text the outermost level that has one wins, and title and message are chosen
    // separately, as the last case shows. A title replaces the standard first line. A message
    // replaces the whole closing part, including the line with the value gone back to.
    const UnrestorableCase cases[] = {
        {"no texts", {"", ""}, {"", ""}, {"", ""}, {"", ""}, head + lines + back},
        {"leaf", {"", ""}, {"", ""}, {"", ""}, {"LT", "LM"}, "LT\r" + lines + "LM"},
        {"table over leaf", {"", ""}, {"", ""}, {"PT", "PM"}, {"LT", "LM"}, "PT\r" + lines + "PM"},
        {"entry over table", {"", ""}, {"ET", "EM"}, {"PT", "PM"}, {"LT", "LM"}, "ET\r" + lines + "EM"},
        {"top over all", {"TT", "TM"}, {"ET", "EM"}, {"PT", "PM"}, {"LT", "LM"}, "TT\r" + lines + "TM"},
        {"title only", {"", ""}, {"", ""}, {"", ""}, {"LT", ""}, "LT\r" + lines + back},
        {"mixed levels", {"", "TM"}, {"", ""}, {"PT", ""}, {"", ""}, "PT\r" + lines + "TM"},
    };
    for (const UnrestorableCase &c : cases) {
        SCOPED_TRACE(c.what);
        controls.clear();
        // Each case reuses the same keywords, so it needs a manager that knows none of the earlier
        // controls and their rules.
        mgr = std::make_unique<VKTLMgr>(
            VKTLMgr::Environment{&center, &alerts, [this](const QString &k) { return translations.value(k, k); },
                                 [this] { return now; }, [] { return true; }});
        clearRecords();
        ScriptedControl &staple = add("OVStaple", "Staple", "None", {{"None", "None"}, {"Left", "Left Staple"}});
        ScriptedControl &staple2 = add("OVStaple", "Staple", "None");
        add("OVCollate", "Collate", "False", {{"False", "Off"}});
        // The leaf under "False" may be an empty map: reaching it is enough for a conflict, and
        // its texts are optional.
        const QVariantMap table = withTexts(map({{"False", withTexts({}, c.leaf)}}), c.table);
        const QVariantMap entry = withTexts(map({{"OVCollate", table}}), c.entry);
        staple.unrestorable = withTexts(map({{"Left", entry}}), c.top);

        change("OVStaple", "Left");
        ASSERT_EQ(alerts.requests().size(), 1u);
        EXPECT_EQ(alerts.requests()[0].messageText, c.text);
        EXPECT_EQ(alerts.requests()[0].buttons, QStringList({"OK"}));
        EXPECT_EQ(staple.value, "None");
        EXPECT_EQ(staple2.value, "None");
        EXPECT_EQ(posted, QStringList({"OVStaple"}));
    }
}

// Unrestorable conflicts are ignored until the environment reports ready. Before that the value is
// accepted like any other and finishes normally.
TEST_F(Unrestorable, OnlyReportedOnceTheWindowHasShownItsPanes)
{
    ScriptedControl &staple = add("OVStaple", "Staple", "None");
    add("OVCollate", "Collate", "False");
    ScriptedControl &sort = add("OVSort", "Sort", "False", {{"True", "On"}});
    // nested: only with collation off and sorting on
    staple.unrestorable = map(
        {{"Left", map({{"OVCollate", map({{"False", map({{"OVSort", map({{"True", map({})}})}})}})}})}});

    networkReady = false;
    sort.value = "True";
    change("OVStaple", "Left");
    EXPECT_TRUE(alerts.requests().empty());
    EXPECT_EQ(staple.value, "Left");
    EXPECT_EQ(finished, QStringList({"OVStaple/False"}));

    networkReady = true;
    // Collation is still off but sorting is not on, so only the outer level matches and Left is
    // accepted.
    sort.value = "False";
    change("OVStaple", "None");
    change("OVStaple", "Left");
    EXPECT_TRUE(alerts.requests().empty());

    sort.value = "True";
    // The value to go back to is the old one, or the default if the old one is null. Here that
    // makes it Right.
    staple.oldValue = QString(); // never accepted: the default is the value to go back to
    staple.defaultValue = "Right";
    staple.value = "Right";
    change("OVStaple", "Left");
    ASSERT_EQ(alerts.requests().size(), 1u);
    // The inner option, Sort, is listed before the outer one, Collate. Collate has no label for
    // False and shows it raw, and the closing line is the untranslated key.
    EXPECT_EQ(alerts.requests()[0].messageText,
              "The following properties cannot be set at the same time.\r[Staple]:[Left]\r"
              "[Sort]:[On]\r[Collate]:[False]\r\r"
                  + kCancelledKey + "\r[Staple]:[Right]\r");
    EXPECT_EQ(staple.value, "Right");
}

// Runs each form of dialog through translated texts. Labels are translated as well as sentences,
// and OHP, which has no entry, stays as it is.
TEST_F(Conflicts, DialogTextsAreBuiltFromTheTranslations)
{
    // Translations carrying printf directives: they are shown as written.
    translations = {
        {"Yes", "Oui"},
        {"No", "Non"},
        {"OK", "D'accord"},
        {"Less Than %@", "Moins de %@"},
        {"More Than %@", "Plus de %@ (100%d)"},
        {"The following properties cannot be set at the same time.\r[%@]:[%@]\r", "Incompatible (%s) :\r[%@]:[%@]\r"},
        {"\rDo you want to change to the following settings to enable the selection?\r", "\rChanger ainsi ?\r"},
        {"Do you want to change the settings to the following in order to change [%@]?\r", "Pour changer [%@] :\r"},
        {"When the following settings are made, %@ cannot be set.\r", "%@ impossible avec :\r"},
        {"\rDo you want to change the settings to the following?\r", "\rModifier ainsi ?\r"},
        {kCancelledKey, "Retour à :"},
        {"Two-Sided", "Recto verso"},
        {"Punch", "Perforation"},
        {"Media", "Support"},
        {"Long Edge", "Bord long"},
        {"Plain Paper", "Papier ordinaire"},
    };
    struct Case
    {
        const char *form;
        std::function<void()> act;
        QString text;
        QStringList buttons;
    };
    // The "(100%d)" comes from the translation of "More Than %@" and must survive being put into
    // the larger text.
    const QString conflicting = "[Media]:[OHP]\r[Punch]:[Plus de 2 (100%d)]\r";
    const QString restores = "[Media]:[Papier ordinaire]\r[Punch]:[0]\r";
    const Case cases[] = {
        {"conflict",
         [&] { change("Duplex", "DuplexNoTumble"); },
         "Incompatible (%s) :\r[Recto verso]:[Bord long]\r" + conflicting + "\rChanger ainsi ?\r" + restores,
         {"Oui", "Non"}},
        {"before change, own name",
         [&] { mgr->validateBeforeChange("Duplex", "DuplexNoTumble"); },
         "Recto verso impossible avec :\r" + conflicting + "\rModifier ainsi ?\r" + restores,
         {"Oui", "Non"}},
        {"before change, given name",
         [&] { mgr->validateBeforeChange("Duplex", "DuplexNoTumble", "2-up %@"); },
         "2-up %@ impossible avec :\r" + conflicting + "\rModifier ainsi ?\r" + restores,
         {"Oui", "Non"}},
        {"whole option",
         [&] {
             // Off has no rule of its own, so the lookup falls to __ALL__. The added rule stays on
             // the control for the last case, which changes only OVPunch.
             duplex->conflict.insert("__ALL__", duplex->conflict.value("DuplexNoTumble"));
             change("Duplex", "Off");
         },
         "Pour changer [Recto verso] :\r" + restores,
         {"Oui", "Non"}},
        {"unrestorable",
         [&] {
             // The option's own new value can be matched by a pattern too: 1 is less than 3, so
             // the first line shows the threshold and not the value chosen.
             punch->unrestorable = map({{"__LESS__:3", map({{"MediaType", map({{"Transparency", map({})}})}})}});
             change("OVPunch", "1");
         },
         "Incompatible (%s) :\r[Perforation]:[Moins de 3]\r[Media]:[OHP]\r\rRetour à :\r[Perforation]:[4]\r",
         {"D'accord"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.form);
        alerts.clear();
        // Declining each time leaves all options where they were, so the next case starts from the
        // same conflict. The unrestorable form goes back whatever the answer is.
        alerts.queueAnswer(platform::AlertSecondButtonReturn);
        c.act();
        ASSERT_EQ(alerts.requests().size(), 1u);
        EXPECT_EQ(alerts.requests()[0].messageText, c.text);
        EXPECT_EQ(alerts.requests()[0].buttons, c.buttons);
    }
}

// Works without the fixture and passes no translation function, so the manager has to take its
// texts from the resource folder.
TEST(RuleEngineStrings, DialogsReadTheUiTableOfTheResourceFolder)
{
    platform::NotificationCenter center;
    platform::ScriptedAlertPresenter alerts;
    VKTLMgr mgr({&center, &alerts, {}, {}, [] { return true; }});

    ScriptedControl staple("OVStaple", "Staple", "None", &center);
    ScriptedControl collate("OVCollate", "Collate", "False", &center);
    staple.settled();
    collate.settled();
    // "False" has no leading number and reads as 0, which is less than 1, so the pattern matches
    // and the dialog says "Less Than 1".
    staple.unrestorable = map({{"Left", map({{"OVCollate", map({{"__LESS__:1", map({})}})}})}});
    mgr.addControl(&staple);
    mgr.addControl(&collate);

    // A dialog before the folder is known shows the keys; the folder's table counts once it is.
    center.post("OVStaple", nullptr, {{"Paramater", "Left"}});
    ASSERT_EQ(alerts.requests().size(), 1u);
    EXPECT_TRUE(alerts.requests()[0].messageText.contains(kCancelledKey));
    alerts.clear();

    mgr.setPdeResourcePath(QStringLiteral(LOBPRESS_BUNDLE_DIR "/Contents/Resources"));
    // A second path does not replace the one already set, which the check below and the translated
    // dialog both confirm.
    mgr.setPdeResourcePath(QStringLiteral("/nonexistent"));
    EXPECT_EQ(mgr.pdeResourcePath(), QStringLiteral(LOBPRESS_BUNDLE_DIR "/Contents/Resources"));
    center.post("OVStaple", nullptr, {{"Paramater", "Left"}});
    ASSERT_EQ(alerts.requests().size(), 1u);
    EXPECT_EQ(alerts.requests()[0].messageText,
              "The following properties cannot be set at the same time.\r[Staple]:[Left]\r"
              "[Collate]:[Less Than 1]\r\r"
              "The selection is cancelled and the setting goes back to the following.\r[Staple]:[None]\r");
    EXPECT_EQ(alerts.requests()[0].buttons, QStringList({"OK"}));
}

} // namespace
