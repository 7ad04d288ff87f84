/*
 * Walks the statements of a compiled script in order, keeps the variables in a hash and hands each
 * application command to the ScriptTarget with its operands resolved. Tell and ignoring blocks
 * change one piece of runner state for their body and put the outer value back afterwards. A
 * failure at any depth is thrown as a Stop, which runScript turns into the returned RunError.
 * Commands sent before the failure stay sent; nothing is rolled back.
 */
#include "platform/script/ScriptRunner.h"

#include <QFileInfo>
#include <QHash>

namespace platform::script {

namespace {

// Carries an error out of any depth of nested blocks to runScript, the one place that catches it.
struct Stop
{
    RunError error;
};

[[noreturn]] void stop(int line, const QString &reason)
{
    throw Stop{{line, reason}};
}

// Holds the state of one run. runScript makes a new one each time, so no variable carries over
// from one run to the next.
class Runner
{
public:
    explicit Runner(ScriptTarget &target) : m_target(target) {}

    void bind(const QString &name, const QVariant &value) { m_variables.insert(name, value); }

    void run(const QList<Statement> &statements)
    {
        for (const Statement &s : statements)
            run(s);
    }

private:
    QVariant valueOf(int line, const QString &name) const
    {
        // A lookup with value() would give an invalid QVariant for an unknown name and let the run
        // go on; constFind tells the two apart.
        const auto found = m_variables.constFind(name);
        if (found == m_variables.constEnd())
            stop(line, QStringLiteral("The variable %1 is not defined.").arg(name));
        return *found;
    }

    QVariant evaluate(int line, const Operand &operand) const
    {
        switch (operand.kind) {
        case Operand::Kind::Text: return operand.text;
        case Operand::Kind::Integer: return operand.integer;
        case Operand::Kind::EmptyList: return QStringList();
        case Operand::Kind::Files: return operand.files;
        case Operand::Kind::Variable: return valueOf(line, operand.text);
        }
        return {};
    }

    QStringList listOf(int line, const Operand &operand) const
    {
        const QVariant value = evaluate(line, operand);
        // The type must match exactly, because toStringList() would quietly turn a text variable
        // into a list of one item.
        if (value.typeId() != QMetaType::QStringList)
            stop(line, QStringLiteral("Can't get every item of %1.").arg(operand.text));
        return value.toStringList();
    }

    void run(const Statement &s)
    {
        switch (s.kind) {
        case Statement::Kind::Set: m_variables.insert(s.variable, evaluate(s.line, s.value)); return;
        case Statement::Kind::Append: {
            const QVariant current = valueOf(s.line, s.variable);
            // An integer variable stops the run here too, although toString() could convert it.
            if (current.typeId() != QMetaType::QString)
                stop(s.line, QStringLiteral("Can't make %1 into text.").arg(s.variable));
            m_variables.insert(s.variable, current.toString() + s.value.text);
            return;
        }
        case Statement::Kind::IgnoringResponses: {
            // The saved value keeps an outer ignoring block in force after an inner one ends. A
            // Stop skips the restore, but it also ends the run.
            const bool outer = m_ignoringResponses;
            m_ignoringResponses = true;
            run(s.body);
            m_ignoringResponses = outer;
            return;
        }
        case Statement::Kind::AliasList: {
            // Items are added to what the variable already holds, so it must have been set to a
            // list before. With {} and a source of /a/x and /a/y it ends as both paths; if /a/y is
            // missing, the run stops before the insert below.
            QStringList aliases = listOf(s.line, Operand::ofVariable(s.variable));
            for (const QString &item : listOf(s.line, Operand::ofVariable(s.source))) {
                // An alias names an existing item: a missing document stops the run here.
                const QFileInfo info(item);
                if (item.isEmpty() || !info.isAbsolute() || !info.exists())
                    stop(s.line, QStringLiteral("File %1 wasn't found.").arg(item));
                aliases.append(info.absoluteFilePath());
            }
            m_variables.insert(s.variable, aliases);
            return;
        }
        case Statement::Kind::Tell: {
            const QString outer = m_application;
            m_application = s.application;
            run(s.body);
            m_application = outer;
            return;
        }
        case Statement::Kind::Command: {
            ApplicationCommand command;
            command.application = m_application;
            command.command = s.command;
            // Without a direct parameter the documents stay nullopt, which a target can tell from
            // an empty list.
            if (s.direct)
                command.documents = listOf(s.line, *s.direct);
            for (const CommandParameter &p : s.parameters)
                command.parameters.insert(p.term, evaluate(s.line, p.value));
            command.switches = s.switches;
            command.ignoringResponses = m_ignoringResponses;
            if (std::optional<QString> error = m_target.send(command))
                stop(s.line, *error);
            return;
        }
        }
    }

    ScriptTarget &m_target;
    QHash<QString, QVariant> m_variables;
    QString m_application;
    bool m_ignoringResponses = false;
};

} // namespace

QString RunError::message() const
{
    // The reason goes in last, so a "%1" inside it stays plain text.
    return QStringLiteral("line %1: %2").arg(line).arg(reason);
}

std::optional<RunError> runScript(const CompiledScript &script, const QStringList &documents, ScriptTarget &target)
{
    try {
        Runner runner(target);
        if (script.form == CompiledScript::Form::OpenHandler)
            runner.bind(script.handlerParameter, documents);
        runner.run(script.statements);
    } catch (const Stop &stopped) {
        return stopped.error;
    }
    return std::nullopt;
}

} // namespace platform::script
