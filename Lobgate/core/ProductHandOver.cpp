/*
 * Turns the launcher's script text into an open request on a product application. run() compiles
 * the text and plays it against a HandOverTarget, which passes the script's command back to
 * open(). open() reads the application's bundle and lets a DocumentSender deliver the paths. A
 * failure at any of these stages comes back as a ScriptOutcome with ok false.
 */
#include "Lobgate/core/ProductHandOver.h"

#include "platform/sessionbus/DocumentSender.h"
#include "platform/Bundle.h"
#include "platform/script/ScriptCompiler.h"
#include "platform/script/ScriptRunner.h"

#include <variant>

namespace lobgate {

namespace {

const QString kOpenCommand = QStringLiteral("open");

// Delivers the script's open command through the product's hand-over.
class HandOverTarget : public platform::script::ScriptTarget
{
public:
    explicit HandOverTarget(const ProductHandOver &handOver) : m_handOver(handOver) {}

    std::optional<QString> send(const platform::script::ApplicationCommand &command) override
    {
        // Anything but an open command that carries documents is refused with a text, so the
        // optional list is dereferenced below only when it holds a value.
        if (command.command != kOpenCommand || !command.documents)
            return QStringLiteral("the launcher sends only \"open\" with documents");
        const ScriptOutcome outcome = m_handOver.open(command.application, *command.documents);
        // An empty optional stands for success, a text for failure.
        if (outcome.ok)
            return std::nullopt;
        return outcome.error;
    }

private:
    // Borrowed: the target lives on the stack of run(), so the hand-over outlives it.
    const ProductHandOver &m_handOver;
};

} // namespace

ProductHandOver::ProductHandOver(const QDBusConnection &connection) : m_connection(connection) {}

ScriptOutcome ProductHandOver::run(const QString &scriptText) const
{
    const platform::script::CompileResult compiled = platform::script::compileScript(scriptText);
    // A text that does not compile ends here, before anything is sent.
    if (const auto *error = std::get_if<platform::script::CompileError>(&compiled))
        return {false, error->message()};
    HandOverTarget target(*this);
    if (const auto error = platform::script::runScript(std::get<platform::script::CompiledScript>(compiled), {},
                                                       target))
        return {false, error->message()};
    return {true, QString()};
}

ScriptOutcome ProductHandOver::open(const QString &applicationPath, const QStringList &paths) const
{
    const platform::Bundle application(applicationPath);
    // The sender is given the identifier below, so a bundle without one is refused just like an
    // invalid one.
    if (!application.isValid() || application.bundleIdentifier().isEmpty())
        return {false, QStringLiteral("%1 is not an application.").arg(applicationPath)};
    lobpress::SendOptions options;
    options.executable = application.executablePath();
    options.bundleIdentifier = application.bundleIdentifier();
    const lobpress::SendResult sent = lobpress::DocumentSender(options, m_connection).sendOpen(paths);
    return {sent.delivered, sent.error};
}

} // namespace lobgate
