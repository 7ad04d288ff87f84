// The script runner: a droplet's open handler turns the documents and its saved
// values into one "drop files" command for the application it tells; the
// launcher's script opens its files there. A missing document or a refused
// command stops the run at its line.

#include "DropletScriptText.h"
#include "platform/script/ScriptCompiler.h"
#include "platform/script/ScriptRunner.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform::script;

namespace {

// The first list names the parameters that carry a value, the second the bare flags. The droplet
// test finds the former as keys of parameters and the latter as entries of switches.
const ScriptDictionary kDictionary{{CommandTerms{
    QStringLiteral("drop files"),
    {QStringLiteral("printer"), QStringLiteral("profile"), QStringLiteral("option"), QStringLiteral("currentTab")},
    {QStringLiteral("useServerSettings"), QStringLiteral("writeToFile"), QStringLiteral("applyToAllFiles"),
     QStringLiteral("direct"), QStringLiteral("passPrintOrderDlg")}}}};

// Takes the place of the application: it keeps each command in the order sent and answers with
// refuse. An empty optional accepts the command; a text refuses it, and the runner hands that text
// on in its error.
class RecordingTarget : public ScriptTarget
{
public:
    std::optional<QString> send(const ApplicationCommand &command) override
    {
        // Recorded before the answer is given, so a refused command is in the list too.
        sent.append(command);
        return refuse;
    }
    QList<ApplicationCommand> sent;
    std::optional<QString> refuse;
};

// Uses EXPECT because a fatal ASSERT can't return from a function with a result. A script that
// doesn't compile marks the test failed and comes back empty, so the caller carries on without a
// bad std::get.
CompiledScript compile(const QString &text)
{
    CompileResult result = compileScript(text, kDictionary);
    EXPECT_TRUE(std::holds_alternative<CompiledScript>(result));
    return std::holds_alternative<CompiledScript>(result) ? std::get<CompiledScript>(result) : CompiledScript{};
}

class ScriptRunnerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works with a
        // half-made folder.
        ASSERT_TRUE(m_dir.isValid());
        // The files stay empty, as the tests need only their paths; the second name has a space,
        // so paths with spaces are covered in both scripts.
        for (const char *name : {"a.pdf", "b c.ps"}) {
            QFile file(m_dir.filePath(QLatin1String(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            m_documents.append(file.fileName());
        }
    }

    droplettest::DropletValues values(bool bundleForm) const
    {
        droplettest::DropletValues v;
        v.profile = droplettest::escaped(QStringLiteral("My \"Profile\""));
        v.destination = QStringLiteral("http\tPrinter\t127.0.0.1");
        // The line ends in this text count as lines of the script, so adding or removing one moves
        // the line number that the missing-document test expects.
        v.options = droplettest::escaped(QStringLiteral("<plist>\n<dict/>\n</plist>\n"));
        v.application = QStringLiteral("Disk:opt:Lobpress.app:");
        v.switches = {QStringLiteral("applyToAllFiles"), QStringLiteral("direct")};
        v.bundleForm = bundleForm;
        return v;
    }

    QTemporaryDir m_dir;
    QStringList m_documents;
};

TEST_F(ScriptRunnerTest, DropletSendsActivateThenOneDropWithTheSavedValues)
{
    // Both script forms must give the same two commands.
    for (const bool bundleForm : {true, false}) {
        RecordingTarget target;
        const std::optional<RunError> error = runScript(compile(droplettest::dropletScript(values(bundleForm))),
                                                        m_documents, target);
        ASSERT_FALSE(error) << error->message().toStdString();
        ASSERT_EQ(target.sent.size(), 2);
        EXPECT_EQ(target.sent.at(0).command, QStringLiteral("activate"));
        const ApplicationCommand &drop = target.sent.at(1);
        EXPECT_EQ(drop.application, QStringLiteral("Disk:opt:Lobpress.app:"));
        EXPECT_EQ(drop.command, QStringLiteral("drop files"));
        EXPECT_EQ(drop.documents, m_documents);
        EXPECT_TRUE(drop.ignoringResponses);
        // The whole map is compared, so an extra parameter fails as well as a missing one. Profile
        // and options must come back unescaped, with their quotes and line ends.
        EXPECT_EQ(drop.parameters,
                  (QVariantMap{{QStringLiteral("option"), QStringLiteral("<plist>\n<dict/>\n</plist>\n")},
                               {QStringLiteral("printer"), QStringLiteral("http\tPrinter\t127.0.0.1")},
                               {QStringLiteral("profile"), QStringLiteral("My \"Profile\"")},
                               {QStringLiteral("currentTab"), 0LL}}));
        EXPECT_EQ(drop.switches, (QStringList{QStringLiteral("applyToAllFiles"), QStringLiteral("direct")}));
    }
}

TEST_F(ScriptRunnerTest, AMissingDocumentStopsTheBundleDropletBeforeAnythingIsSent)
{
    RecordingTarget target;
    // The first document exists, so the run fails on the second. That not even activate was sent
    // shows that the documents are checked before the first command.
    const QStringList documents{m_documents.first(), m_dir.filePath(QStringLiteral("gone.pdf"))};
    const std::optional<RunError> error = runScript(compile(droplettest::dropletScript(values(true))), documents,
                                                    target);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->line, 13) << "the repeat block: line 10, after the three line ends inside the options text";
    EXPECT_TRUE(error->reason.contains(QStringLiteral("gone.pdf"))) << error->message().toStdString();
    EXPECT_TRUE(target.sent.isEmpty());
}

TEST_F(ScriptRunnerTest, LauncherScriptOpensItsFilesAndARefusalStopsTheRun)
{
    // The paths are written into the script text itself, which is why both runs below pass an
    // empty document list.
    const CompiledScript script = compile(droplettest::openScript(QStringLiteral("/opt/P.app"), m_documents));
    RecordingTarget target;
    ASSERT_FALSE(runScript(script, {}, target));
    ASSERT_EQ(target.sent.size(), 1);
    EXPECT_EQ(target.sent.first().command, QStringLiteral("open"));
    EXPECT_EQ(target.sent.first().application, QStringLiteral("/opt/P.app"));
    EXPECT_EQ(target.sent.first().documents, m_documents);
    EXPECT_FALSE(target.sent.first().ignoringResponses);

    RecordingTarget refusing;
    refusing.refuse = QStringLiteral("Application isn't running.");
    const std::optional<RunError> error = runScript(script, {}, refusing);
    ASSERT_TRUE(error);
    // The message is the line number followed by the target's own text, unchanged.
    EXPECT_EQ(error->message(), QStringLiteral("line 2: Application isn't running."));
}

} // namespace
