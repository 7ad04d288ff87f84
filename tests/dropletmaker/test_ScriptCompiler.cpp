// The script compiler: every form of droplet script Lobpress writes, and the
// launcher's open script, compile to the statements they stand for; anything
// outside that language is refused with its line and reason. The texts come both
// from the hand-written forms here and from the option window's own script builder.

#include "DropletScriptText.h"
#include "Common/TextUtilities.h"
#include "Lobpress/window/DropletScript.h"
#include "platform/script/ScriptCompiler.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace platform::script;
using droplettest::dropletScript;
using droplettest::DropletValues;

namespace {

// Builds droplet and open scripts, compiles them and compares the resulting statements with the
// values that went in, then checks that malformed texts come back as a CompileError. DropletForms
// and BuilderForms run one check over two different script writers: both pass their text through
// compiled() and pick statements out with findSet and findCommand. Refused calls compileScript
// directly, because there the error is the result it wants. Every compile uses the dictionary
// below, so changing a term here changes what each suite accepts. It lists just "drop files";
// "activate" and "open" compile without an entry.
const ScriptDictionary kDropDictionary{{CommandTerms{
    QStringLiteral("drop files"),
    {QStringLiteral("printer"), QStringLiteral("profile"), QStringLiteral("option"), QStringLiteral("currentTab")},
    {QStringLiteral("useServerSettings"), QStringLiteral("writeToFile"), QStringLiteral("applyToAllFiles"),
     QStringLiteral("direct"), QStringLiteral("passPrintOrderDlg")}}}};

// Holds double quotes, which must be escaped to sit in a script string, and LF breaks, which
// outside a string would end a statement, as the LF-separated texts in the Refused rows show.
const QString kOptionsPlist = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
    "\t<key>PageSize</key>\n\t<string>A4</string>\n</dict>\n</plist>\n");

// Unwraps a successful compile. A refusal does not stop the test: it is recorded as a non-fatal
// failure together with the script text, and the caller gets an empty script in which findSet and
// findCommand find nothing.
CompiledScript compiled(const QString &text)
{
    CompileResult result = compileScript(text, kDropDictionary);
    if (const auto *error = std::get_if<CompileError>(&result))
        ADD_FAILURE() << error->message().toStdString() << "\n" << text.toStdString();
    // std::get throws when the variant holds the other alternative, so get_if asks first and a
    // refused script falls through to the empty one.
    return std::get_if<CompiledScript>(&result) ? std::get<CompiledScript>(result) : CompiledScript{};
}

// Searches depth first and returns the first match, or null. The pointer leads into the list
// passed in, so the script must be kept in a variable for as long as the result is used.
const Statement *findCommand(const QList<Statement> &statements, const QString &name)
{
    for (const Statement &s : statements) {
        if (s.kind == Statement::Kind::Command && s.command == name)
            return &s;
        // Blocks nest: in a droplet the path is ignoring block, tell block, drop command, so the
        // command is found two levels below the top.
        if (const Statement *inner = findCommand(s.body, name))
            return inner;
    }
    return nullptr;
}

// Looks at the given list without entering block bodies, unlike findCommand: the Set that stands
// inside the ignoring block of the bundle form is not found from the top level.
const Statement *findSet(const QList<Statement> &statements, const QString &variable, Statement::Kind kind)
{
    for (const Statement &s : statements) {
        // The kind must match too, because theOption is first set and then appended to, which
        // gives two statements for one variable.
        if (s.kind == kind && s.variable == variable)
            return &s;
    }
    return nullptr;
}

struct DropletCase
{
    // Becomes the last part of the test's name, so it has to be unique within the suite and made
    // of letters, digits and underscores.
    const char *name;
    QString profile; ///< as the user titled it
    // The unescaped text that thePrinter must read back as. It may hold tabs, as in directAlone,
    // or be empty, as in noSwitches.
    QString destination;
    // Serves as input and as expected result. The lists are compared in order, so writeToFile
    // before direct does not equal direct before writeToFile.
    QStringList switches;
    // True for the form that first copies the dropped items into thisItemList; false for the form
    // that passes theList straight to the drop command.
    bool bundleForm;
};

class DropletForms : public ::testing::TestWithParam<DropletCase>
{};

// Walks the compiled script from the outside in: the handler, the top-level variables, the
// ignoring block, the tell block and last the drop command. The ASSERT checks come before the
// pointers and list ends that later lines rely on.
TEST_P(DropletForms, CompileToTheValuesAndTheDropCommand)
{
    const DropletCase &c = GetParam();
    DropletValues values;
    // These three values can hold quotes or backslashes, which would end or alter the script
    // string, so they are escaped before they go into the text. The expectations below use the
    // unescaped originals.
    values.profile = droplettest::escaped(c.profile);
    values.destination = droplettest::escaped(c.destination);
    values.options = droplettest::escaped(kOptionsPlist);
    values.application = QStringLiteral("Macintosh HD:opt:Lobpress.app:");
    values.switches = c.switches;
    values.bundleForm = c.bundleForm;
    const CompiledScript script = compiled(dropletScript(values));

    EXPECT_EQ(script.form, CompiledScript::Form::OpenHandler);
    EXPECT_EQ(script.handlerParameter, QStringLiteral("theList"));
    const Statement *profile = findSet(script.statements, QStringLiteral("theProfile"), Statement::Kind::Set);
    ASSERT_TRUE(profile);
    // Just the yen row expects a text other than its input. The quoteAndBackslashInProfile row
    // must come back exactly as given.
    EXPECT_EQ(profile->value.text, c.profile == QStringLiteral("Yen \u00a5") ? QStringLiteral("Yen \\") : c.profile)
        << "the escapes are undone (a yen sign was written as a backslash)";
    // Lines count from 1, with the "on open" line as the first.
    EXPECT_EQ(profile->line, 3);
    EXPECT_EQ(findSet(script.statements, QStringLiteral("thePrinter"), Statement::Kind::Set)->value.text,
              c.destination);
    EXPECT_EQ(findSet(script.statements, QStringLiteral("theTabIndex"), Statement::Kind::Set)->value,
              Operand::ofInteger(0));
    // The property list arrives in a second statement that appends to theOption, so looking for a
    // Set here would find the earlier assignment instead.
    const Statement *append = findSet(script.statements, QStringLiteral("theOption"), Statement::Kind::Append);
    ASSERT_TRUE(append);
    EXPECT_EQ(append->value.text, kOptionsPlist) << "LF line ends inside the string are kept";

    // The six are the sets of theProfile, thePrinter, theTabIndex and theOption, the append to
    // theOption, and the ignoring block. last() below needs a list that is not empty, so this
    // check has to stay fatal.
    ASSERT_EQ(script.statements.size(), 6);
    const Statement &ignoring = script.statements.last();
    ASSERT_EQ(ignoring.kind, Statement::Kind::IgnoringResponses);
    // The tell block is the last statement in both forms; what stands before it depends on
    // bundleForm and is checked at the end.
    const Statement &tell = ignoring.body.last();
    ASSERT_EQ(tell.kind, Statement::Kind::Tell);
    EXPECT_EQ(tell.application, QStringLiteral("Macintosh HD:opt:Lobpress.app:"));
    ASSERT_EQ(tell.body.size(), 2);
    EXPECT_EQ(tell.body.first().command, QStringLiteral("activate"));

    const Statement *drop = findCommand(script.statements, QStringLiteral("drop files"));
    ASSERT_TRUE(drop);
    // The drop command must name the list its form prepares: the copied aliases, or the handler's
    // own parameter.
    const QString list = c.bundleForm ? QStringLiteral("thisItemList") : QStringLiteral("theList");
    EXPECT_EQ(drop->direct, Operand::ofVariable(list));
    EXPECT_EQ(drop->switches, c.switches);
    // The dictionary knows four parameters and one given twice is refused, so a count of four
    // means that each of them is there.
    ASSERT_EQ(drop->parameters.size(), 4);
    // option stands first here although it is third in the dictionary, so the parameters are not
    // sorted into dictionary order.
    EXPECT_EQ(drop->parameters.at(0),
              (CommandParameter{QStringLiteral("option"), Operand::ofVariable(QStringLiteral("theOption"))}));
    EXPECT_EQ(drop->parameters.at(3).term, QStringLiteral("currentTab"));

    if (c.bundleForm) {
        // Set, alias list, tell: thisItemList has to exist and be filled before the drop command
        // reads it.
        ASSERT_EQ(ignoring.body.size(), 3);
        EXPECT_EQ(ignoring.body.at(0).kind, Statement::Kind::Set);
        // The repeat loop that adds each dropped item as an alias is one statement in the result,
        // with the list it reads in source and the list it fills in variable.
        EXPECT_EQ(ignoring.body.at(1).kind, Statement::Kind::AliasList);
        EXPECT_EQ(ignoring.body.at(1).source, QStringLiteral("theList"));
        EXPECT_EQ(ignoring.body.at(1).variable, QStringLiteral("thisItemList"));
    } else {
        EXPECT_EQ(ignoring.body.size(), 1) << "before 10.6 the documents go as they are";
    }
}

// The rows vary one thing at a time: number of switches, a switch without its usual companion,
// characters that need escaping, and in beforeBundles the one script with bundleForm false.
INSTANTIATE_TEST_SUITE_P(
    Generated, DropletForms,
    ::testing::Values(DropletCase{"directAlone",
                                  QStringLiteral("Draft"),
                                  QStringLiteral("http\tPrinter 1\t127.0.0.1\t8080"),
                                  {QStringLiteral("direct")},
                                  true},
                      DropletCase{"noSwitches", QString(), QString(), {}, true},
                      DropletCase{"twoSwitches",
                                  QStringLiteral("Proof"),
                                  QStringLiteral("x"),
                                  {QStringLiteral("writeToFile"), QStringLiteral("direct")},
                                  true},
                      DropletCase{"allFive",
                                  QStringLiteral("Proof"),
                                  QStringLiteral("x"),
                                  {QStringLiteral("useServerSettings"), QStringLiteral("writeToFile"),
                                   QStringLiteral("applyToAllFiles"), QStringLiteral("direct"),
                                   QStringLiteral("passPrintOrderDlg")},
                                  true},
                      DropletCase{"skipOrderWithoutDirect",
                                  QStringLiteral("A"),
                                  QStringLiteral("x"),
                                  {QStringLiteral("passPrintOrderDlg")},
                                  true},
                      DropletCase{"quoteAndBackslashInProfile",
                                  QStringLiteral("My \"best\" C:\\set"),
                                  QStringLiteral("x"),
                                  {QStringLiteral("direct")},
                                  true},
                      DropletCase{"yenSignInProfile", QStringLiteral("Yen \u00a5"), QStringLiteral("x"), {}, true},
                      DropletCase{"beforeBundles",
                                  QStringLiteral("Draft"),
                                  QStringLiteral("x"),
                                  {QStringLiteral("applyToAllFiles"), QStringLiteral("direct")},
                                  false}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

// A window state as the Save Applet panel hands it to the script builder.
struct WindowStateCase
{
    // Names the test and also its scratch directory, so a repeated name would make two rows share
    // a folder.
    const char *name;
    QString profile;
    QString destination;
    bool useServerSettings; ///< no option values: the empty dictionary
    // The rows fill this by position: useServerSettings, writeToFile, applyToAllFiles, direct,
    // passPrintOrderDlg. Thus {false, true, false, true, false} gives writeToFile and direct.
    // Reordering the struct's fields would change the meaning of each row. The first flag is
    // separate from the useServerSettings field above: allFiveSwitches turns the flag on and still
    // sends option values.
    lobpress::window::DropletSwitches switches;
    // The terms expected in the script for the flags that are true, in the same order as the
    // flags.
    QStringList expectedSwitches;
    QString applicationFolder; ///< the folder holding Lobpress.app, under the test's folder
    // Decides which list the drop command must read: thisItemList when true, theList when false.
    bool bundleDroplet;
};

class BuilderForms : public ::testing::TestWithParam<WindowStateCase>
{};

// Runs the option window's builder instead of the hand-written text, so the expected values are
// computed from the same input: the options with dropletOptionText and the application path with
// toClassicPath.
TEST_P(BuilderForms, CompileToTheWindowsValues)
{
    const WindowStateCase &c = GetParam();
    const QString application = testenv::freshDirectory(QStringLiteral("builder-") + QLatin1String(c.name)) + u'/'
                                + c.applicationFolder + QStringLiteral("/Lobpress.app");
    // Creates the whole path, so the quotes and the backslash of
    // quoteAndBackslashInApplicationFolder are part of a folder name that exists before the
    // builder is called.
    ASSERT_TRUE(QDir().mkpath(application + QStringLiteral("/Contents")));

    lobpress::window::DropletScriptInput input;
    input.profileTitle = c.profile;
    input.destinationText = c.destination;
    // The job name carries quotes and a backslash into the property list, so that text too has to
    // survive being escaped as a script string. With server settings the map stays empty.
    if (!c.useServerSettings)
        input.printOption = QVariantMap{{QStringLiteral("Copies"), QStringLiteral("3")},
                                        {QStringLiteral("JobName"), QStringLiteral("Q3 \"final\" \\ draft")}};
    input.switches = c.switches;
    input.applicationPath = application;
    input.bundleDroplet = c.bundleDroplet;
    // The builder may return no text, and the dereference below needs one, so the check is fatal.
    const std::optional<QString> text = lobpress::window::dropletScript(input);
    ASSERT_TRUE(text);
    const std::optional<QString> options = lobpress::window::dropletOptionText(input.printOption);
    ASSERT_TRUE(options);

    const CompiledScript script = compiled(*text);
    ASSERT_EQ(script.form, CompiledScript::Form::OpenHandler);
    // A missing variable yields "<missing>", so it shows up as a failed text comparison and not as
    // a null dereference.
    const auto setText = [&](const QString &variable, Statement::Kind kind) {
        const Statement *set = findSet(script.statements, variable, kind);
        return set ? set->value.text : QStringLiteral("<missing>");
    };
    // A yen sign is written as a backslash, so it reads back as one.
    EXPECT_EQ(setText(QStringLiteral("theProfile"), Statement::Kind::Set),
              QString(c.profile).replace(QChar(0x00a5), u'\\'));
    EXPECT_EQ(setText(QStringLiteral("thePrinter"), Statement::Kind::Set), c.destination);
    EXPECT_EQ(setText(QStringLiteral("theOption"), Statement::Kind::Append), *options)
        << "the property list reads back as the builder made it";
    // Exactly one of the two must be true: the Copies value appears under PR_COPIES when options
    // are sent, and the key is absent when useServerSettings left the map empty.
    EXPECT_NE(options->contains(QStringLiteral("PR_COPIES")), c.useServerSettings);

    const Statement &tell = script.statements.last().body.last();
    ASSERT_EQ(tell.kind, Statement::Kind::Tell);
    EXPECT_EQ(tell.application, toClassicPath(application)) << "the escaped path reads back whole";
    const Statement *drop = findCommand(script.statements, QStringLiteral("drop files"));
    ASSERT_TRUE(drop);
    EXPECT_EQ(drop->switches, c.expectedSwitches);
    EXPECT_EQ(drop->direct,
              Operand::ofVariable(c.bundleDroplet ? QStringLiteral("thisItemList") : QStringLiteral("theList")));
}

INSTANTIATE_TEST_SUITE_P(
    WindowStates, BuilderForms,
    ::testing::Values(
        WindowStateCase{"directWithOptions",
                        QStringLiteral("Draft"),
                        QStringLiteral("127.0.0.1:8631\thttp\tLobpressPrinter\t0\t0\tLocal print server"),
                        false,
                        {false, false, false, true, false},
                        {QStringLiteral("direct")},
                        QStringLiteral("apps"),
                        true},
        WindowStateCase{
            "serverSettingsNoSwitches", QString(), QStringLiteral("x"), true, {}, {}, QStringLiteral("a"), true},
        WindowStateCase{"allFiveSwitches",
                        QStringLiteral("Proof"),
                        QStringLiteral("x"),
                        false,
                        {true, true, true, true, true},
                        {QStringLiteral("useServerSettings"), QStringLiteral("writeToFile"),
                         QStringLiteral("applyToAllFiles"), QStringLiteral("direct"),
                         QStringLiteral("passPrintOrderDlg")},
                        QStringLiteral("a"),
                        true},
        WindowStateCase{"skipOrderWithoutDirect",
                        QStringLiteral("A"),
                        QStringLiteral("x"),
                        false,
                        {false, false, false, false, true},
                        {QStringLiteral("passPrintOrderDlg")},
                        QStringLiteral("a"),
                        true},
        WindowStateCase{"quoteBackslashAndYenInProfile",
                        QStringLiteral("My \"best\" C:\\set \u00a5"),
                        QStringLiteral("x"),
                        false,
                        {false, true, false, true, false},
                        {QStringLiteral("writeToFile"), QStringLiteral("direct")},
                        QStringLiteral("a"),
                        true},
        WindowStateCase{"quoteAndBackslashInApplicationFolder",
                        QStringLiteral("Draft"),
                        QStringLiteral("x"),
                        false,
                        {false, false, false, true, false},
                        {QStringLiteral("direct")},
                        QStringLiteral("my \"apps\" \\ here"),
                        true},
        WindowStateCase{"notABundle",
                        QStringLiteral("Draft"),
                        QStringLiteral("x"),
                        false,
                        {false, false, true, true, false},
                        {QStringLiteral("applyToAllFiles"), QStringLiteral("direct")},
                        QStringLiteral("a"),
                        false}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

TEST(ScriptCompiler, PreBundleFormHasFifteenLines)
{
    DropletValues values;
    values.application = QStringLiteral("Disk:Lobpress.app:");
    values.bundleForm = false;
    const QString text = dropletScript(values);
    EXPECT_EQ(text.count(u'\r'), 15);
    const CompiledScript script = compiled(text);
    EXPECT_EQ(findCommand(script.statements, QStringLiteral("drop files"))->line, 11);
}

// A script without a handler compiles to plain statements. The tell block names its application by
// a slash path, which must come back as written and not in the colon form that droplets use.
TEST(ScriptCompiler, LauncherOpenScript)
{
    // The second path needs escaping for its quotes and backslash. The comparison below also
    // requires the files to keep their order.
    const QStringList paths{QStringLiteral("/var/tmp/__VKTL_PRINTER_LIST__1"),
                            QStringLiteral("/home/u/a \"b\" \\c.pdf"), QStringLiteral("/home/u/d.ps")};
    const QString app = QStringLiteral("/opt/Lobgate.app/Contents/Resources/OV Lobsuite for X.app");
    const CompiledScript script = compiled(droplettest::openScript(app, paths));
    EXPECT_EQ(script.form, CompiledScript::Form::Statements);
    ASSERT_EQ(script.statements.size(), 1);
    const Statement &tell = script.statements.first();
    EXPECT_EQ(tell.application, app);
    ASSERT_EQ(tell.body.size(), 1);
    EXPECT_EQ(tell.body.first().command, QStringLiteral("open"));
    EXPECT_EQ(tell.body.first().direct, Operand::ofFiles(paths));
    EXPECT_EQ(tell.body.first().line, 2);

    // Blanks between the tokens are layout, as they are for the platform's compiler.
    EXPECT_EQ(
        compiled(QStringLiteral(
                     "tell application \"/a.app\"\r\n\topen { POSIX file \"/x\" , POSIX file \"/y\" }\r\nend tell"))
            .statements.first()
            .body.first()
            .direct,
        Operand::ofFiles({QStringLiteral("/x"), QStringLiteral("/y")}));
}

struct RefusedCase
{
    const char *name;
    QString text;
    // Counted from 1. For an unclosed block or string it is the line that opened it:
    // handlerNotClosed reports 1, and stringNotClosed reports 2 although its string runs on past
    // that line.
    int line;
    const char *reason; ///< a part of the reason
};

class Refused : public ::testing::TestWithParam<RefusedCase>
{};

// Each text must fail, at the given line and for the given reason. Checking both keeps a row from
// passing because the compiler stumbled over something else earlier in the text.
TEST_P(Refused, WithLineAndReason)
{
    const RefusedCase &c = GetParam();
    const CompileResult result = compileScript(c.text, kDropDictionary);
    const auto *error = std::get_if<CompileError>(&result);
    ASSERT_TRUE(error) << c.text.toStdString();
    EXPECT_EQ(error->line, c.line) << error->message().toStdString();
    // Matches a part of the reason, so its wording may grow around the expected words without
    // breaking the row.
    EXPECT_TRUE(error->reason.contains(QLatin1String(c.reason))) << error->message().toStdString();
}

const QString kHead = QStringLiteral("on open (theList)\r\tset theOption to \"\"\r");
const QString kTell = QStringLiteral("\ttell application \"Disk:Lobpress.app:\"\r");

INSTANTIATE_TEST_SUITE_P(
    OutsideTheLanguage, Refused,
    ::testing::Values(
        RefusedCase{"empty", QString(), 1, "empty"},
        RefusedCase{"shellCommand", QStringLiteral("do shell script \"rm -rf ~\""), 1, "unknown statement \"do\""},
        RefusedCase{"shellInsideTell",
                    kHead + kTell + QStringLiteral("\t\tdo shell script \"id\"\r\tend tell\rend open\r"), 4,
                    "unknown command \"do\""},
        RefusedCase{"runHandler", QStringLiteral("on run\rend run\r"), 1, "expected \"on open\""},
        RefusedCase{"handlerNotClosed", kHead, 1, "\"end open\" is missing"},
        RefusedCase{"textAfterHandler", kHead + QStringLiteral("end open\rset x to 1\r"), 4, "nothing may follow"},
        RefusedCase{"wrongEnd", kHead + QStringLiteral("end tell\r"), 3, "unexpected \"end tell\""},
        RefusedCase{"comment", QStringLiteral("-- hello\r"), 1, "unexpected character U+002d"},
        RefusedCase{"rawEvent", QStringLiteral("tell application \"a\"\r\u00abevent aevtquit\u00bb\rend tell"), 2,
                    "unexpected character"},
        RefusedCase{"unknownEscape", QStringLiteral("on open (l)\r\tset a to \"\\n\"\rend open"), 2, "unknown escape"},
        RefusedCase{"stringNotClosed", QStringLiteral("on open (l)\r\tset a to \"abc\rend open\r"), 2, "not closed"},
        // A stored script is a property list: a string it could not hold is refused.
        RefusedCase{"controlInAString", QStringLiteral("on open (l)\r\tset a to \"b\u0007ell\"\rend open"), 2,
                    "holds U+0007, which a stored script cannot hold"},
        RefusedCase{"nulInATellPath", QStringLiteral("tell application \"/a\0b.app\"\ractivate\rend tell"), 1,
                    "holds U+0000"},
        RefusedCase{"appendToOtherVariable",
                    QStringLiteral("on open (l)\r\tset a to \"\"\r\tset b to \"\"\r\tset a to b & \"x\"\rend open"), 4,
                    "same variable"},
        RefusedCase{"appendBeforeSet", QStringLiteral("on open (l)\r\tset a to a & \"x\"\rend open"), 2, "not defined"},
        RefusedCase{"setEndOutsideRepeat", QStringLiteral("on open (l)\r\tset end of l to 1\rend open"), 2,
                    "repeat block"},
        RefusedCase{
            "repeatWithOtherBody",
            QStringLiteral("on open (l)\r\tset m to {}\r\trepeat with o in l\r\t\tactivate\r\tend repeat\rend open"), 4,
            "expected \"set end of\""},
        RefusedCase{"repeatAddsOtherItem",
                    QStringLiteral("on open (l)\r\tset m to {}\r\trepeat with o in l\r\t\tset end of m to l as alias\r"
                                   "\tend repeat\rend open"),
                    4, "its own item"},
        RefusedCase{"unknownParameter",
                    kHead + kTell
                        + QStringLiteral("\t\tdrop files every item of theList bogus theOption\r\tend tell\rend open"),
                    4, "\"bogus\" is not a parameter"},
        RefusedCase{
            "parameterTwice",
            kHead + kTell
                + QStringLiteral(
                    "\t\tdrop files every item of theList option theOption option theOption\r\tend tell\rend open"),
            4, "given twice"},
        RefusedCase{
            "undefinedVariable",
            kHead + kTell
                + QStringLiteral("\t\tdrop files every item of theList printer thePrinter\r\tend tell\rend open"),
            4, "\"thePrinter\" is not defined"},
        RefusedCase{
            "switchNotKnown",
            kHead + kTell
                + QStringLiteral("\t\tdrop files every item of theList with direct and quickly\r\tend tell\rend open"),
            4, "\"quickly\" is not a switch"},
        RefusedCase{"lastSwitchWithoutAnd",
                    kHead + kTell
                        + QStringLiteral(
                            "\t\tdrop files every item of theList with direct , writeToFile\r\tend tell\rend open"),
                    4, "follows \"and\""},
        RefusedCase{
            "switchTwice",
            kHead + kTell
                + QStringLiteral("\t\tdrop files every item of theList with direct and direct\r\tend tell\rend open"),
            4, "given twice"},
        RefusedCase{"directNotAList",
                    kHead + kTell + QStringLiteral("\t\tdrop files every item of theOption\r\tend tell\rend open"), 4,
                    "not a list"},
        RefusedCase{"openWithoutPosixFile", QStringLiteral("tell application \"/a.app\"\nopen {\"/x\"}\nend tell\n"), 2,
                    "expected \"POSIX file\""},
        RefusedCase{"openListNotClosed",
                    QStringLiteral("tell application \"/a.app\"\nopen {POSIX file \"/x\"\nend tell\n"), 2,
                    "expected \"}\""},
        RefusedCase{"tellNotClosed", QStringLiteral("tell application \"/a.app\"\nopen {POSIX file \"/x\"}\n"), 1,
                    "\"end tell\" is missing"},
        RefusedCase{"tellUnnamed", QStringLiteral("tell application \"\"\nend tell\n"), 1, "not named"},
        RefusedCase{"setInsideTell", QStringLiteral("tell application \"/a.app\"\nset x to 1\nend tell\n"), 2,
                    "unknown command \"set\""},
        RefusedCase{"reservedVariable", QStringLiteral("on open (tell)\rend open"), 1, "reserved word"},
        RefusedCase{"trailingTokens", QStringLiteral("tell application \"/a.app\"\nactivate now\nend tell\n"), 2,
                    "unexpected \"now\""}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

} // namespace
