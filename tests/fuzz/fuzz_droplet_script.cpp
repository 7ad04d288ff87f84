// The droplet script compiler: any hand-off bytes (the script text Lobpress leaves
// for the droplet maker, a file in a folder others may write) either give a compile
// error with a line inside the text and a reason, or a compiled script that stores
// and loads back to the same script and runs to its end with a target that takes
// every command, each command's drop arguments read by the drop command's reader.

#include "FuzzSupport.h"

#include "droplet-maker/lib/DropletDictionary.h"
#include "droplet-maker/lib/DropletRuntime.h"
#include "droplet-maker/lib/HandOffFile.h"
#include "platform/script/ScriptCompiler.h"
#include "platform/script/ScriptRunner.h"

namespace {

/// Takes every command; reads a drop command's arguments as Lobpress would.
class TakingTarget : public platform::script::ScriptTarget
{
public:
    std::optional<QString> send(const platform::script::ApplicationCommand &command) override
    {
        FUZZ_CHECK(!command.command.isEmpty());
        if (command.command == lobforge::kDropFilesCommand) {
            QString error;
            const QVariantMap arguments = lobforge::dropArgumentsOf(command, &error);
            FUZZ_CHECK(arguments.isEmpty() != error.isEmpty());
        }
        return std::nullopt;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::setUp();
    const std::optional<QString> text = lobforge::handOffText(fuzz::bytes(data, size));
    if (!text)
        return 0;
    const platform::script::CompileResult result = platform::script::compileScript(
        *text, lobforge::lobpressScriptDictionary());
    if (const auto *error = std::get_if<platform::script::CompileError>(&result)) {
        FUZZ_CHECK(error->line >= 1 && error->line <= text->size() + 1);
        FUZZ_CHECK(!error->reason.isEmpty());
        return 0;
    }
    const auto &script = std::get<platform::script::CompiledScript>(result);
    QString error;
    const std::optional<platform::script::CompiledScript> loaded = platform::script::loadCompiledScript(
        platform::script::storeCompiledScript(script), &error);
    FUZZ_CHECK(loaded);
    FUZZ_CHECK(*loaded == script);
    TakingTarget target;
    platform::script::runScript(script, {QStringLiteral("/tmp/a.pdf"), QStringLiteral("/tmp/b c.ps")}, target);
    return 0;
}
