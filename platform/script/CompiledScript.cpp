/*
 * Stores a compiled script as a property list and loads it back. Storing walks the statement tree
 * and turns each statement and operand into a dictionary, recursing into nested bodies. Loading
 * checks the format, version and form first, then hands the statements to a Reader, which rebuilds
 * the tree and stops at the first thing it cannot accept. Both directions share the key names and
 * the name tables below, so a change to either changes what stored scripts can be loaded.
 */
#include "platform/script/CompiledScript.h"

#include "platform/Plist.h"

#include <QVariantList>
#include <QVariantMap>

namespace platform::script {

namespace {

// Keys of the root dictionary. They are part of the stored format: a renamed key makes scripts
// stored before unreadable unless the version changes with it.
const QString kFormatKey = QStringLiteral("Format");
const QString kVersionKey = QStringLiteral("FormatVersion");
const QString kFormKey = QStringLiteral("Form");
const QString kHandlerParameterKey = QStringLiteral("HandlerParameter");
const QString kStatementsKey = QStringLiteral("Statements");

// Keys of a statement's dictionary; which of them are present depends on the statement's kind.
const QString kLineKey = QStringLiteral("Line");
const QString kKindKey = QStringLiteral("Statement");
const QString kVariableKey = QStringLiteral("Variable");
const QString kValueKey = QStringLiteral("Value");
const QString kSourceKey = QStringLiteral("Source");
const QString kApplicationKey = QStringLiteral("Application");
const QString kBodyKey = QStringLiteral("Body");
const QString kCommandKey = QStringLiteral("Command");
const QString kDirectKey = QStringLiteral("Direct");
const QString kParametersKey = QStringLiteral("Parameters");
const QString kTermKey = QStringLiteral("Term");
const QString kSwitchesKey = QStringLiteral("Switches");

// An operand is a dictionary with one entry, whose key is one of these and tells the operand's
// kind. "Variable" is also a statement key, but the two never meet in the same dictionary.
const QString kOperandText = QStringLiteral("Text");
const QString kOperandInteger = QStringLiteral("Integer");
const QString kOperandEmptyList = QStringLiteral("EmptyList");
const QString kOperandFiles = QStringLiteral("Files");
const QString kOperandVariable = QStringLiteral("Variable");

struct FormName
{
    CompiledScript::Form form;
    const char *name;
};
// Read in both directions: storing looks up the name by form, loading the form by name. Scripts
// store the names, so the enum's values may change but these texts may not.
constexpr FormName kFormNames[] = {
    {CompiledScript::Form::OpenHandler, "open handler"},
    {CompiledScript::Form::Statements, "statements"},
};

struct KindName
{
    Statement::Kind kind;
    const char *name;
};
// A kind without an entry here would be stored with an empty name, and loading would then refuse
// the script as an unknown statement.
constexpr KindName kKindNames[] = {
    {Statement::Kind::Set, "set"},
    {Statement::Kind::Append, "append"},
    {Statement::Kind::IgnoringResponses, "ignoring application responses"},
    {Statement::Kind::AliasList, "alias list"},
    {Statement::Kind::Tell, "tell application"},
    {Statement::Kind::Command, "command"},
};

QString kindName(Statement::Kind kind)
{
    for (const KindName &k : kKindNames) {
        if (k.kind == kind)
            return QLatin1String(k.name);
    }
    return {};
}

// The match is exact, case included.
std::optional<Statement::Kind> kindFromName(const QString &name)
{
    for (const KindName &k : kKindNames) {
        if (name == QLatin1String(k.name))
            return k.kind;
    }
    return std::nullopt;
}

// The key carries the kind, so the text "5" is {"Text": "5"}, the number 5 is {"Integer": 5} and a
// variable named x is {"Variable": "x"}. Text and variable share the operand's text field and
// differ only by that key.
QVariantMap operandToPlist(const Operand &operand)
{
    switch (operand.kind) {
    case Operand::Kind::Text: return {{kOperandText, operand.text}};
    case Operand::Kind::Integer: return {{kOperandInteger, operand.integer}};
    // An empty list has no content to store; the true only fills the entry, and Reader::operand()
    // insists on it.
    case Operand::Kind::EmptyList: return {{kOperandEmptyList, true}};
    case Operand::Kind::Files: return {{kOperandFiles, QVariant(operand.files)}};
    case Operand::Kind::Variable: return {{kOperandVariable, operand.text}};
    }
    return {};
}

// Writes only the fields that the statement's kind uses. Anything set in the others is lost on the
// way through storage.
QVariantMap statementToPlist(const Statement &statement)
{
    // Widened to a 64-bit integer, the integer type the reader works with.
    QVariantMap out{{kLineKey, qlonglong(statement.line)}, {kKindKey, kindName(statement.kind)}};
    switch (statement.kind) {
    case Statement::Kind::Set:
    case Statement::Kind::Append:
        out.insert(kVariableKey, statement.variable);
        out.insert(kValueKey, operandToPlist(statement.value));
        break;
    case Statement::Kind::AliasList:
        out.insert(kVariableKey, statement.variable);
        out.insert(kSourceKey, statement.source);
        break;
    // A tell block is an application plus a body, so it adds its application and then shares the
    // body code with the ignoring block.
    case Statement::Kind::Tell: out.insert(kApplicationKey, statement.application); [[fallthrough]];
    case Statement::Kind::IgnoringResponses: {
        QVariantList body;
        for (const Statement &inner : statement.body)
            body.append(statementToPlist(inner));
        out.insert(kBodyKey, body);
        break;
    }
    case Statement::Kind::Command: {
        out.insert(kCommandKey, statement.command);
        // The key is left out when there is no direct operand; its presence alone tells the reader
        // whether there was one.
        if (statement.direct)
            out.insert(kDirectKey, operandToPlist(*statement.direct));
        // A list of pairs, not a dictionary keyed by term, keeps the parameters in order and lets
        // a term occur twice.
        QVariantList parameters;
        for (const CommandParameter &p : statement.parameters)
            parameters.append(QVariantMap{{kTermKey, p.term}, {kValueKey, operandToPlist(p.value)}});
        // Parameters and switches are written even when empty, because the reader refuses a
        // command without either list.
        out.insert(kParametersKey, parameters);
        out.insert(kSwitchesKey, QVariant(statement.switches));
        break;
    }
    }
    return out;
}

// --- reading: every field is checked for its type; anything else is refused -------

class Reader
{
public:
    QString error;

    // Keeps the first reason only. The innermost check fails first, so its precise message
    // survives the general one a caller adds: a statement without a kind reports the missing key,
    // not "unknown statement".
    bool fail(const QString &reason)
    {
        if (error.isEmpty())
            error = reason;
        return false;
    }

    std::optional<QString> text(const QVariantMap &map, const QString &key)
    {
        // A missing key gives an invalid variant and fails the same type test. The type is tested
        // because toString() would quietly turn the number 5 into "5"; empty text is accepted.
        const QVariant value = map.value(key);
        if (value.typeId() != QMetaType::QString) {
            fail(QStringLiteral("\"%1\" is missing or not text").arg(key));
            return std::nullopt;
        }
        return value.toString();
    }

    // `key` only names the list in the error message; the caller has already looked the value up.
    std::optional<QStringList> texts(const QVariant &value, const QString &key)
    {
        if (value.typeId() != QMetaType::QVariantList) {
            fail(QStringLiteral("\"%1\" is not a list").arg(key));
            return std::nullopt;
        }
        QStringList out;
        for (const QVariant &item : value.toList()) {
            if (item.typeId() != QMetaType::QString) {
                fail(QStringLiteral("\"%1\" holds something other than text").arg(key));
                return std::nullopt;
            }
            out.append(item.toString());
        }
        return out;
    }

    std::optional<Operand> operand(const QVariant &value)
    {
        const QVariantMap map = value.toMap();
        // The size test must come before firstKey() and first(), which need a map that is not
        // empty. A value of another type gives an empty map and is refused here too.
        if (value.typeId() != QMetaType::QVariantMap || map.size() != 1) {
            fail(QStringLiteral("a value is not a one-entry dictionary"));
            return std::nullopt;
        }
        const QString kind = map.firstKey();
        const QVariant inner = map.first();
        // A known key with the wrong type of content matches none of these tests and ends at the
        // failure below: {"Integer": "5"} is refused, not converted.
        if (kind == kOperandText && inner.typeId() == QMetaType::QString)
            return Operand::ofText(inner.toString());
        if (kind == kOperandVariable && inner.typeId() == QMetaType::QString)
            return Operand::ofVariable(inner.toString());
        if (kind == kOperandInteger && inner.typeId() == QMetaType::LongLong)
            return Operand::ofInteger(inner.toLongLong());
        if (kind == kOperandEmptyList && inner.typeId() == QMetaType::Bool && inner.toBool())
            return Operand::ofEmptyList();
        if (kind == kOperandFiles) {
            if (std::optional<QStringList> files = texts(inner, kOperandFiles))
                return Operand::ofFiles(*files);
            // texts() has already recorded why.
            return std::nullopt;
        }
        fail(QStringLiteral("unknown value \"%1\"").arg(kind));
        return std::nullopt;
    }

    // Calls statement() for each item, which calls back here for nested bodies. One bad statement
    // at any depth refuses the whole list; an empty list is valid.
    std::optional<QList<Statement>> statements(const QVariant &value)
    {
        if (value.typeId() != QMetaType::QVariantList) {
            fail(QStringLiteral("statements are not a list"));
            return std::nullopt;
        }
        QList<Statement> out;
        for (const QVariant &item : value.toList()) {
            std::optional<Statement> s = statement(item);
            if (!s)
                return std::nullopt;
            out.append(std::move(*s));
        }
        return out;
    }

    std::optional<Statement> statement(const QVariant &value)
    {
        if (value.typeId() != QMetaType::QVariantMap) {
            fail(QStringLiteral("a statement is not a dictionary"));
            return std::nullopt;
        }
        const QVariantMap map = value.toMap();
        Statement s;
        // The kind is read first because it decides which other fields are required.
        const std::optional<QString> name = text(map, kKindKey);
        const std::optional<Statement::Kind> kind = name ? kindFromName(*name) : std::nullopt;
        if (!kind) {
            fail(QStringLiteral("unknown statement"));
            return std::nullopt;
        }
        s.kind = *kind;
        // A missing line number is not refused; it reads as 0.
        s.line = int(map.value(kLineKey).toLongLong());
        switch (s.kind) {
        case Statement::Kind::Set:
        case Statement::Kind::Append: {
            const std::optional<QString> variable = text(map, kVariableKey);
            // Both fields are read before either is tested. If both are bad, the variable's reason
            // is the one kept.
            const std::optional<Operand> v = operand(map.value(kValueKey));
            if (!variable || !v)
                return std::nullopt;
            s.variable = *variable;
            s.value = *v;
            // Set takes every operand kind, append only text. A variable operand is refused as
            // well, although its name sits in the text field.
            if (s.kind == Statement::Kind::Append && s.value.kind != Operand::Kind::Text) {
                fail(QStringLiteral("only text is appended"));
                return std::nullopt;
            }
            break;
        }
        case Statement::Kind::AliasList: {
            const std::optional<QString> variable = text(map, kVariableKey);
            const std::optional<QString> source = text(map, kSourceKey);
            if (!variable || !source)
                return std::nullopt;
            s.variable = *variable;
            s.source = *source;
            break;
        }
        case Statement::Kind::Tell:
        case Statement::Kind::IgnoringResponses: {
            // Only a tell block needs an application; the body rules are the same for both kinds.
            if (s.kind == Statement::Kind::Tell) {
                const std::optional<QString> application = text(map, kApplicationKey);
                if (!application)
                    return std::nullopt;
                s.application = *application;
            }
            // The body must be present, though it may be empty.
            std::optional<QList<Statement>> body = statements(map.value(kBodyKey));
            if (!body)
                return std::nullopt;
            s.body = std::move(*body);
            break;
        }
        case Statement::Kind::Command: {
            const std::optional<QString> command = text(map, kCommandKey);
            if (!command)
                return std::nullopt;
            s.command = *command;
            // An absent direct operand is valid and leaves s.direct empty; one that is present
            // must be readable.
            if (map.contains(kDirectKey)) {
                s.direct = operand(map.value(kDirectKey));
                if (!s.direct)
                    return std::nullopt;
            }
            // Tested before the loop, since a missing value would turn into an empty list and pass
            // as a command without parameters.
            if (map.value(kParametersKey).typeId() != QMetaType::QVariantList) {
                fail(QStringLiteral("parameters are not a list"));
                return std::nullopt;
            }
            for (const QVariant &p : map.value(kParametersKey).toList()) {
                // An entry that is not a dictionary becomes an empty map, so it fails at the
                // missing term.
                const QVariantMap entry = p.toMap();
                const std::optional<QString> term = text(entry, kTermKey);
                const std::optional<Operand> v = operand(entry.value(kValueKey));
                if (!term || !v)
                    return std::nullopt;
                s.parameters.append({*term, *v});
            }
            const std::optional<QStringList> switches = texts(map.value(kSwitchesKey), kSwitchesKey);
            if (!switches)
                return std::nullopt;
            s.switches = *switches;
            break;
        }
        }
        return s;
    }
};

} // namespace

// This and the four functions after it set the kind together with the one field that goes with it
// and leave the rest at their defaults. Both operandToPlist() and the reader count on that
// pairing.
Operand Operand::ofText(const QString &value)
{
    Operand o;
    o.kind = Kind::Text;
    o.text = value;
    return o;
}

Operand Operand::ofInteger(qlonglong value)
{
    Operand o;
    o.kind = Kind::Integer;
    o.integer = value;
    return o;
}

Operand Operand::ofEmptyList()
{
    Operand o;
    o.kind = Kind::EmptyList;
    return o;
}

Operand Operand::ofFiles(const QStringList &paths)
{
    Operand o;
    o.kind = Kind::Files;
    o.files = paths;
    return o;
}

// The name goes into the text field, so code that reads `text` must look at the kind first to tell
// a name from literal text.
Operand Operand::ofVariable(const QString &name)
{
    Operand o;
    o.kind = Kind::Variable;
    o.text = name;
    return o;
}

// Compares whole trees, recursing through the bodies. Line numbers count, so the same commands on
// other lines are not equal.
bool Statement::operator==(const Statement &other) const
{
    // Written out: a list of the type itself has no comparison of its own yet here.
    if (body.size() != other.body.size())
        return false;
    // The sizes are known to be equal here, so one index serves both lists.
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (!(body.at(i) == other.body.at(i)))
            return false;
    }
    return kind == other.kind && line == other.line && variable == other.variable && value == other.value
           && source == other.source && application == other.application && command == other.command
           && direct == other.direct && parameters == other.parameters && switches == other.switches;
}

bool CompiledScript::operator==(const CompiledScript &other) const
{
    // The handler parameter is compared in both forms, though only the open handler form stores
    // it.
    if (form != other.form || handlerParameter != other.handlerParameter
        || statements.size() != other.statements.size())
        return false;
    for (qsizetype i = 0; i < statements.size(); ++i) {
        if (!(statements.at(i) == other.statements.at(i)))
            return false;
    }
    return true;
}

// Builds the root dictionary with the format mark and version that loadCompiledScript() tests
// before anything else. The version is stored as a 64-bit integer because the loader accepts no
// other type.
QByteArray storeCompiledScript(const CompiledScript &script)
{
    QVariantMap root{{kFormatKey, kCompiledScriptFormat}, {kVersionKey, qlonglong(kCompiledScriptVersion)}};
    for (const FormName &f : kFormNames) {
        if (f.form == script.form)
            root.insert(kFormKey, QLatin1String(f.name));
    }
    // Written even when empty: loading an open handler requires the key, while loading plain
    // statements never looks at it.
    if (script.form == CompiledScript::Form::OpenHandler)
        root.insert(kHandlerParameterKey, script.handlerParameter);
    QVariantList statements;
    for (const Statement &s : script.statements)
        statements.append(statementToPlist(s));
    root.insert(kStatementsKey, statements);
    // Every value above has a plist form, so the writer cannot refuse it.
    return plist::serialize(root).value_or(QByteArray());
}

// Checks from the outside in: property list, format, version, form, then contents. On refusal the
// reason goes to `error` when that is not null; on success `error` is left untouched.
std::optional<CompiledScript> loadCompiledScript(const QByteArray &bytes, QString *error)
{
    QString parseError;
    const std::optional<QVariant> parsed = plist::parse(bytes, &parseError);
    Reader reader;
    auto refuse = [&](const QString &reason) -> std::optional<CompiledScript> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    if (!parsed)
        return refuse(QStringLiteral("not a property list: %1").arg(parseError));
    // toMap() on another type gives an empty map, so reading it is harmless; the type test that
    // follows makes the decision.
    const QVariantMap root = parsed->toMap();
    if (parsed->typeId() != QMetaType::QVariantMap || root.value(kFormatKey).toString() != kCompiledScriptFormat)
        return refuse(QStringLiteral("not a compiled script"));
    const QVariant version = root.value(kVersionKey);
    // Only the exact version is accepted, so both older and newer scripts are refused. A change to
    // the stored layout needs a new version number to keep them apart.
    if (version.typeId() != QMetaType::LongLong || version.toLongLong() != kCompiledScriptVersion)
        return refuse(
            QStringLiteral("compiled script version %1 is not %2").arg(version.toString()).arg(kCompiledScriptVersion));
    CompiledScript script;
    // A separate flag is needed because script.form holds some form from the start and cannot
    // itself say that no name matched.
    bool formKnown = false;
    for (const FormName &f : kFormNames) {
        if (root.value(kFormKey).toString() == QLatin1String(f.name)) {
            script.form = f.form;
            formKnown = true;
        }
    }
    if (!formKnown)
        return refuse(QStringLiteral("unknown script form"));
    if (script.form == CompiledScript::Form::OpenHandler) {
        const std::optional<QString> parameter = reader.text(root, kHandlerParameterKey);
        if (!parameter)
            return refuse(reader.error);
        script.handlerParameter = *parameter;
    }
    // A missing statement list is refused, while an empty one loads as a script that has no
    // statements.
    std::optional<QList<Statement>> statements = reader.statements(root.value(kStatementsKey));
    if (!statements)
        return refuse(reader.error);
    script.statements = std::move(*statements);
    return script;
}

} // namespace platform::script
