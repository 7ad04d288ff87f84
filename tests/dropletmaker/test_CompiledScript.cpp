// The stored form of a compiled script (main.scpt): what is stored reads back as
// the same statements, and a file this version did not write is refused.

#include "DropletScriptText.h"
#include "platform/Plist.h"
#include "platform/script/CompiledScript.h"
#include "platform/script/ScriptCompiler.h"

#include <gtest/gtest.h>

using namespace platform::script;

namespace {

// The terms that the drop files line of droplettest::dropletScript uses: its labelled parameters
// and the switches that follow "with". A word added to that script text has to be added here too.
const ScriptDictionary kDictionary{{CommandTerms{
    QStringLiteral("drop files"),
    {QStringLiteral("printer"), QStringLiteral("profile"), QStringLiteral("option"), QStringLiteral("currentTab")},
    {QStringLiteral("direct"), QStringLiteral("writeToFile")}}}};

// Compiles a text that is expected to be valid. ASSERT cannot be used in a function that returns a
// value, so a failure is recorded and an empty script returned; the second check keeps std::get
// from throwing on an error result.
CompiledScript compile(const QString &text)
{
    CompileResult result = compileScript(text, kDictionary);
    EXPECT_TRUE(std::holds_alternative<CompiledScript>(result));
    return std::holds_alternative<CompiledScript>(result) ? std::get<CompiledScript>(result) : CompiledScript{};
}

TEST(CompiledScript, StoredFormReadsBackAsTheSameStatements)
{
    // The values carry what a text format could spoil on the way: quotes, tabs, line feeds and
    // markup. The name Pro "1" goes into the script with a backslash before each quote. Two
    // switches give the ending " with writeToFile and direct", and the default bundle form brings
    // in the repeat block.
    droplettest::DropletValues values;
    values.profile = droplettest::escaped(QStringLiteral("Pro \"1\""));
    values.destination = QStringLiteral("http\tP\t127.0.0.1");
    values.options = droplettest::escaped(QStringLiteral("<plist>\n<dict/>\n</plist>\n"));
    values.application = QStringLiteral("Disk:Lobpress.app:");
    values.switches = {QStringLiteral("writeToFile"), QStringLiteral("direct")};
    // Two kinds of script: a droplet's open handler and the launcher's plain tell block, which has
    // no handler around it.
    const QList<CompiledScript> scripts{
        compile(droplettest::dropletScript(values)),
        compile(droplettest::openScript(QStringLiteral("/a/B.app"), {QStringLiteral("/x"), QStringLiteral("/y z")})),
    };
    for (const CompiledScript &script : scripts) {
        const QByteArray stored = storeCompiledScript(script);
        QString error;
        const std::optional<CompiledScript> loaded = loadCompiledScript(stored, &error);
        ASSERT_TRUE(loaded) << error.toStdString();
        EXPECT_EQ(*loaded, script);

        // Self-describing: a property list that names its format and version.
        const QVariantMap root = platform::plist::parse(stored)->toMap();
        EXPECT_EQ(root.value(QStringLiteral("Format")).toString(), kCompiledScriptFormat);
        EXPECT_EQ(root.value(QStringLiteral("FormatVersion")).toLongLong(), kCompiledScriptVersion);
    }
}

// One file to refuse. The reason is a part of the expected message, not all of it, so the wording
// around it may change.
struct DamagedCase
{
    const char *name;
    QString key;    ///< top-level key changed (empty: the bytes below are used)
    QVariant value; ///< its new value (invalid: removed)
    QByteArray bytes;
    const char *reason;
};

class Damaged : public ::testing::TestWithParam<DamagedCase>
{};

// Unless the case brings its own bytes, the test stores a valid script and changes a single
// top-level key. Everything else stays good, so the refusal can be put down to that key, and the
// check of the message makes sure the file was refused for the intended reason.
TEST_P(Damaged, IsRefused)
{
    const DamagedCase &c = GetParam();
    QByteArray bytes = c.bytes;
    if (!c.key.isEmpty()) {
        QVariantMap root = platform::plist::parse(storeCompiledScript(compile(droplettest::openScript(
                                                      QStringLiteral("/a.app"), {QStringLiteral("/x")}))))
                               ->toMap();
        if (c.value.isValid())
            root.insert(c.key, c.value);
        else
            root.remove(c.key);
        bytes = *platform::plist::serialize(root);
    }
    QString error;
    EXPECT_FALSE(loadCompiledScript(bytes, &error));
    EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
}

const QVariantMap kForeignStatement{{QStringLiteral("Statement"), QStringLiteral("do shell script")},
                                    {QStringLiteral("Line"), 1LL}};
// A known statement whose Text is a list instead of a string: the loader has to check the types
// inside a statement, not just its name.
const QVariantMap kSetWithListValue{
    {QStringLiteral("Statement"), QStringLiteral("set")},
    {QStringLiteral("Variable"), QStringLiteral("a")},
    {QStringLiteral("Value"), QVariantMap{{QStringLiteral("Text"), QVariantList{1LL}}}}};

// The last argument names each test after its case, as in Files/Damaged.IsRefused/notAPlist.
// GoogleTest accepts only letters, digits and underscores there and wants each name once, hence
// names without spaces.
INSTANTIATE_TEST_SUITE_P(
    Files, Damaged,
    ::testing::Values(
        DamagedCase{"notAPlist", {}, {}, QByteArray("on open (theList)\r"), "not a property list"},
        DamagedCase{
            "otherFormat", QStringLiteral("Format"), QStringLiteral("something else"), {}, "not a compiled script"},
        DamagedCase{"newerVersion", QStringLiteral("FormatVersion"), 2LL, {}, "version 2"},
        DamagedCase{"versionMissing", QStringLiteral("FormatVersion"), QVariant(), {}, "version"},
        DamagedCase{"unknownForm", QStringLiteral("Form"), QStringLiteral("run handler"), {}, "unknown script form"},
        DamagedCase{
            "unknownStatement", QStringLiteral("Statements"), QVariantList{kForeignStatement}, {}, "unknown statement"},
        DamagedCase{
            "valueOfWrongType", QStringLiteral("Statements"), QVariantList{kSetWithListValue}, {}, "unknown value"}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

} // namespace
