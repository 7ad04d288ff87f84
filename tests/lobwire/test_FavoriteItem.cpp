// Favorite names and comments by the favorite rules, the special names, and the
// order of the favorite lists.

#include "TestEnvironment.h"

#include "Common/BundleSupport.h"
#include "Lobwire/FavoriteItem.h"
#include "platform/Bundle.h"

#include <QDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Both constants are keys into the localized strings, not the texts themselves; the expected
// message is looked up when a case is checked.
const QString kInvalidName = QStringLiteral("Invalid favorite name");
const QString kDefaultNameTaken = QStringLiteral("Invalid favorite name2");

// Returns an optional so that the result compares directly with checkName and checkComment, which
// give nullopt for valid text and the message otherwise.
std::optional<QString> localized(const QString &key)
{
    return BSLocalizedString(key);
}

struct NameCase
{
    const char *name;
    QString text;
    std::optional<QString> messageKey; ///< nullopt: valid
};

// SCOPED_TRACE adds the case's name to a failure, since every case fails on the same source line.
void checkNames(const std::vector<NameCase> &cases)
{
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FavoriteItem::checkName(c.text), c.messageKey ? localized(*c.messageKey) : std::nullopt);
    }
}

TEST(FavoriteItemTest, NameRules)
{
    // Both special names are localized, so the cases take them from the class instead of spelling
    // them out.
    const QString defaultName = FavoriteItem::defaultFavoriteName();
    const QString current = FavoriteItem::currentSettingName();
    // The limit is 27 bytes of UTF-8, not 27 characters: 13 two-byte characters and one letter
    // make 27 and pass, 14 make 28 and fail; 9 three-byte characters make 27 and pass, 10 make 30
    // and fail. A null string counts as no name given and is valid, while an empty one is refused.
    // The special names are refused only on an exact match, so a change of case, or taking the
    // first and last character off the current-setting name, makes them ordinary names.
    checkNames({
        {"no text", QString(), std::nullopt},
        {"empty", QStringLiteral(""), kInvalidName},
        {"27 single-byte characters", QString(27, u'a'), std::nullopt},
        {"28 single-byte characters", QString(28, u'a'), kInvalidName},
        {"13 two-byte characters and one more byte", QString(13, QChar(0x00E9)) + u'a', std::nullopt},
        {"14 two-byte characters (28 bytes)", QString(14, QChar(0x00E9)), kInvalidName},
        {"9 three-byte characters", QString(9, QChar(0x65E5)), std::nullopt},
        {"10 three-byte characters", QString(10, QChar(0x65E5)), kInvalidName},
        {"three blanks", QStringLiteral("   "), kInvalidName},
        {"a TAB", QStringLiteral("\t"), kInvalidName},
        {"no-break and ideographic spaces", QStringLiteral("\u00a0\u3000"), kInvalidName},
        {"a letter between blanks", QStringLiteral(" a "), std::nullopt},
        {"a line end is no white space here", QStringLiteral("\n"), std::nullopt},
        {"a slash leaves the favorite folder", QStringLiteral("a/b"), kInvalidName},
        {"a NUL cuts the file name", QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"), kInvalidName},
        {"a leading period hides the file", QStringLiteral(".hidden"), kInvalidName},
        {"the parent folder", QStringLiteral(".."), kInvalidName},
        {"a period inside", QStringLiteral("v1.2"), std::nullopt},
        {"a character of the localized set", QStringLiteral("a:b"), kInvalidName},
        {"the default favorite's name", defaultName, kDefaultNameTaken},
        {"the default favorite's name in other letter case", defaultName.toUpper(), std::nullopt},
        {"the current-setting row's name", current, kDefaultNameTaken},
        {"the current-setting row's name in other letter case", current.toUpper(), std::nullopt},
        {"the current-setting row's text without its brackets", current.mid(1, current.size() - 2), std::nullopt},
        {"an ordinary name", QStringLiteral("Weekly report"), std::nullopt},
    });
}

TEST(FavoriteItemTest, WithoutALocalizedSetSlashNulAndLeadingPeriodAreStillRefused)
{
    // The bundle has a language folder but no string table in it, so each lookup falls back to
    // returning the key.
    const QString bundle = testenv::freshDirectory(QStringLiteral("no-strings")) + QStringLiteral("/Lobpress.app");
    QDir().mkpath(bundle + QStringLiteral("/Contents/Resources/en.lproj"));
    // The main bundle path is shared by the whole process, so it is set back at the end of the
    // test; otherwise later tests would look up their strings in this empty bundle.
    platform::Bundle::setMainBundlePath(bundle);
    // Confirms the condition the cases rest on: the lookup gives back the key. If that key were
    // used as the set of refused characters, names made of its letters would fail, which the
    // "characterSet" case rules out.
    ASSERT_EQ(BSLocalizedString(QStringLiteral("characterSet_InvalidCharsForFavorite")),
              QStringLiteral("characterSet_InvalidCharsForFavorite"));
    // The expected messages are looked up in the same empty bundle, so both sides of each
    // comparison are the bare key.
    checkNames({
        {"a slash", QStringLiteral("/"), kInvalidName},
        {"a NUL", QString(QChar(u'\0')), kInvalidName},
        {"a leading period", QStringLiteral(".x"), kInvalidName},
        {"a colon is allowed without the set", QStringLiteral("a:b"), std::nullopt},
        {"letters of the key are no set", QStringLiteral("characterSet"), std::nullopt},
    });
    platform::Bundle::setMainBundlePath(QString());
}

TEST(FavoriteItemTest, CommentRules)
{
    // The limit is 255 bytes of UTF-8: 127 two-byte characters and one letter make 255 and pass,
    // 128 make 256 and fail; 85 three-byte characters make 255 and pass, 86 make 258 and fail.
    // Unlike a name, a comment may be empty or blank, but it may not hold a line break.
    const struct
    {
        const char *name;
        QString text;
        bool valid;
    } cases[] = {
        {"no text", QString(), true},
        {"empty", QStringLiteral(""), true},
        {"255 bytes", QString(255, u'c'), true},
        {"256 bytes", QString(256, u'c'), false},
        {"127 two-byte characters and one byte", QString(127, QChar(0x00E9)) + u'c', true},
        {"128 two-byte characters", QString(128, QChar(0x00E9)), false},
        {"only blanks", QStringLiteral("   "), true},
        // Counted as the UTF-8 favorite file holds it, whatever the locale counts.
        {"85 three-byte characters", QString(85, QChar(0x65E5)), true},
        {"86 three-byte characters", QString(86, QChar(0x65E5)), false},
        // The comment is one line of the file.
        {"a line end", QStringLiteral("two\nlines"), false},
        {"a carriage return", QStringLiteral("two\rlines"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FavoriteItem::checkComment(c.text),
                  c.valid ? std::nullopt : localized(QStringLiteral("Invalid favorite comment")));
    }
    // Both limits are inclusive: they are the longest lengths the cases above accept.
    EXPECT_EQ(FavoriteItem::maxNameLength(), 27);
    EXPECT_EQ(FavoriteItem::maxCommentLength(), 255);
}

TEST(FavoriteItemTest, SpecialNamesAndValues)
{
    // The angle brackets are added around the localized text and are not part of it.
    EXPECT_EQ(FavoriteItem::currentSettingName(),
              QStringLiteral("<%1>").arg(BSLocalizedString(QStringLiteral("CurrentSetting"))));
    EXPECT_EQ(FavoriteItem::defaultFavoriteName(), BSLocalizedString(QStringLiteral("DefaultFavorite")));
    // The comparison is exact: the lower-case form does not match, and neither does a null string.
    EXPECT_TRUE(FavoriteItem::isEqualToDefaultFavoriteName(FavoriteItem::defaultFavoriteName()));
    EXPECT_FALSE(FavoriteItem::isEqualToDefaultFavoriteName(FavoriteItem::defaultFavoriteName().toLower()));
    EXPECT_FALSE(FavoriteItem::isEqualToDefaultFavoriteName(QString()));

    FavoriteItem item = FavoriteItem::favoriteItemWithName(QStringLiteral("Weekly"));
    // A new item has a null comment and path, not empty ones; the setters below depend on that
    // difference.
    EXPECT_TRUE(item.comment().isNull());
    EXPECT_TRUE(item.path().isNull());
    item.setComment(QStringLiteral("Mondays"));
    item.setPath(QStringLiteral("/f/Weekly.pfj"));
    // A null value is ignored; an empty one is stored.
    item.setName(QString());
    item.setComment(QString());
    item.setPath(QString());
    // The three null sets before this line changed nothing, so the dictionary still holds the
    // earlier values.
    EXPECT_EQ(item.dictionary(), (QVariantMap{{"name", "Weekly"}, {"comment", "Mondays"}, {"path", "/f/Weekly.pfj"}}));
    // An empty string is the way to clear a comment, since null leaves the old one in place.
    item.setComment(QStringLiteral(""));
    EXPECT_EQ(item.comment(), QStringLiteral(""));
    // The text contains the object's address, which differs from run to run, so only its start and
    // end are compared.
    EXPECT_TRUE(item.description().startsWith(QStringLiteral("<FavoriteItem: 0x")));
    EXPECT_TRUE(item.description().endsWith(QStringLiteral(" name:\"Weekly\">")));
}

// Without a path the null is ignored by setPath and the item stays pathless. The order tells a
// saved favorite from a fixed row by its path, so an item with a special name and a path is an
// ordinary favorite.
FavoriteItem itemWith(const QString &name, const QString &path = QString())
{
    FavoriteItem item(name);
    item.setPath(path);
    return item;
}

// Takes the list by value because it sorts in place. The sort goes through the item's operator<,
// while the pairs in ListOrder call compare() directly.
QStringList sortedNames(std::vector<FavoriteItem> items)
{
    std::sort(items.begin(), items.end());
    QStringList names;
    for (const FavoriteItem &item : items)
        names << item.name();
    return names;
}

TEST(FavoriteItemTest, ListOrder)
{
    const QString current = FavoriteItem::currentSettingName();
    const QString defaultName = FavoriteItem::defaultFavoriteName();
    // The fixed rows come first whatever their place in the input, with the current setting above
    // the default favorite; A and B then follow by path.
    EXPECT_EQ(sortedNames({itemWith(QStringLiteral("B"), QStringLiteral("/f/b.pfj")), itemWith(current),
                           itemWith(QStringLiteral("A"), QStringLiteral("/f/a.pfj")), itemWith(defaultName)}),
              (QStringList{current, defaultName, "A", "B"}));
    // After a delete or an import the list is sorted again: a saved favorite named
    // as a fixed row stays below both fixed rows, in its file's place.
    EXPECT_EQ(sortedNames({itemWith(QStringLiteral("A"), QStringLiteral("/f/a.pfj")),
                           itemWith(current, QStringLiteral("/f/b.pfj")), itemWith(defaultName), itemWith(current),
                           itemWith(defaultName, QStringLiteral("/f/c.pfj"))}),
              (QStringList{current, defaultName, "A", current, defaultName}));
    // Saved favorites go by their paths, the others by name, case-sensitive.
    EXPECT_EQ(sortedNames({itemWith(QStringLiteral("a"), QStringLiteral("/z/a.pfj")),
                           itemWith(QStringLiteral("z"), QStringLiteral("/a/z.pfj"))}),
              (QStringList{"z", "a"}));
    // Items without a path go by character code, where capitals come before small letters: B is
    // 0x42, a is 0x61 and b is 0x62.
    EXPECT_EQ(
        sortedNames({itemWith(QStringLiteral("b")), itemWith(QStringLiteral("B")), itemWith(QStringLiteral("a"))}),
        (QStringList{"B", "a", "b"}));

    // Checks compare() itself in both directions, which a sorted list cannot show, and its exact
    // results -1, 0 and 1. In the pair of the saved current-setting name and A, the paths decide:
    // "/f/c.pfj" comes after "/f/a.pfj" and gives 1, although by name "<" would sort before "A".
    const struct
    {
        FavoriteItem left, right;
        int order;
    } pairs[] = {
        {itemWith(current), itemWith(current), -1}, // the current setting always first, as the rows never meet twice
        {itemWith(current), itemWith(defaultName), -1},
        {itemWith(defaultName), itemWith(current), 1},
        {itemWith(defaultName), itemWith(QStringLiteral("A"), QStringLiteral("/f/a.pfj")), -1},
        {itemWith(QStringLiteral("A"), QStringLiteral("/f/a.pfj")), itemWith(defaultName), 1},
        {itemWith(QStringLiteral("A"), QStringLiteral("/f/a.pfj")), itemWith(current), 1},
        {itemWith(QStringLiteral("A"), QStringLiteral("/f/a.pfj")),
         itemWith(QStringLiteral("A"), QStringLiteral("/f/a.pfj")), 0},
        {itemWith(QStringLiteral("B"), QStringLiteral("/f/b.pfj")), itemWith(QStringLiteral("A")), 1},
        // Saved files that carry a fixed row's name are favorites like the others.
        {itemWith(current, QStringLiteral("/f/c.pfj")), itemWith(QStringLiteral("A"), QStringLiteral("/f/a.pfj")), 1},
        {itemWith(current, QStringLiteral("/f/c.pfj")), itemWith(defaultName), 1},
        {itemWith(defaultName, QStringLiteral("/f/d.pfj")), itemWith(current), 1},
        {itemWith(current), itemWith(current, QStringLiteral("/f/c.pfj")), -1},
    };
    // A failure prints both names, because the pairs carry no description of their own.
    for (const auto &p : pairs)
        EXPECT_EQ(p.left.compare(p.right), p.order)
            << p.left.name().toStdString() << " vs " << p.right.name().toStdString();
}

} // namespace
