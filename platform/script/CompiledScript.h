#pragma once
// A compiled script: the parsed form of the few scripts our programs write (a
// droplet's open handler, the launcher's open script), kept as typed statements
// and stored as main.scpt, a versioned, self-describing XML property list.
// Nothing here runs script text: the runner walks these statements.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace platform::script {

/// A value written in the script, or the name of a variable that holds one.
struct Operand
{
    enum class Kind {
        Text,      ///< a string literal
        Integer,   ///< an integer literal
        EmptyList, ///< {}
        Files,     ///< {POSIX file "...", ...}: POSIX paths
        Variable,  ///< a variable's value (for a direct parameter: every item of it)
    };
    Kind kind = Kind::Text;
    QString text; ///< Text: the literal; Variable: the name
    qlonglong integer = 0;
    QStringList files; ///< Files

    static Operand ofText(const QString &value);
    static Operand ofInteger(qlonglong value);
    static Operand ofEmptyList();
    static Operand ofFiles(const QStringList &paths);
    static Operand ofVariable(const QString &name);
    bool operator==(const Operand &) const = default;
};

/// One labelled parameter of an application command: its term and its value.
struct CommandParameter
{
    QString term;
    Operand value;
    bool operator==(const CommandParameter &) const = default;
};

struct Statement
{
    enum class Kind {
        Set,               ///< set VARIABLE to VALUE
        Append,            ///< set VARIABLE to VARIABLE & "text"
        IgnoringResponses, ///< ignoring application responses ... end ignoring
        AliasList,         ///< the repeat block: VARIABLE gets every item of SOURCE as alias
        Tell,              ///< tell application "..." ... end tell
        Command,           ///< an application command inside a tell block
    };
    Kind kind = Kind::Set;
    int line = 0;                       ///< where it starts in the source text
    QString variable;                   ///< Set, Append, AliasList
    Operand value;                      ///< Set, Append (Text)
    QString source;                     ///< AliasList: the list walked
    QString application;                ///< Tell: as written (classic or POSIX path)
    QList<Statement> body;              ///< IgnoringResponses, Tell
    QString command;                    ///< Command: "activate", "open", "drop files", ...
    std::optional<Operand> direct;      ///< Command: its direct parameter
    QList<CommandParameter> parameters; ///< Command: labelled parameters, in order
    QStringList switches;               ///< Command: terms given with "with"/"and"
    bool operator==(const Statement &other) const;
};

struct CompiledScript
{
    enum class Form {
        OpenHandler, ///< on open (PARAMETER) ... end open: runs with the documents
        Statements,  ///< top-level statements: run as they stand
    };
    Form form = Form::Statements;
    QString handlerParameter; ///< OpenHandler: the name the documents are bound to
    QList<Statement> statements;
    bool operator==(const CompiledScript &other) const;
};

/// The stored form's name and version: a reader refuses any other.
inline const QString kCompiledScriptFormat = QStringLiteral("com.orvanel.lobpress.compiled-script");
constexpr int kCompiledScriptVersion = 1;

/// The stored form of a compiled script (an XML property list).
QByteArray storeCompiledScript(const CompiledScript &script);
/// Reads a stored form back; nullopt and a reason when it is not one this version wrote.
std::optional<CompiledScript> loadCompiledScript(const QByteArray &bytes, QString *error = nullptr);

} // namespace platform::script
