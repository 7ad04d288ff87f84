// The stored-script reader: a droplet's main.scpt, and a single-file droplet's
// resource fork (its extended attribute), are files in a folder others may write.
// The first input byte picks the form: even, the rest is main.scpt; odd, the rest
// is the attribute's stored bytes, unpacked within the fork's limit, whose first
// script resource is then read as main.scpt. Whatever loads stores and loads back
// to the same script.

#include "FuzzSupport.h"

#include "droplet-maker/lib/ResourceFork.h"
#include "platform/script/CompiledScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::setUp();
    if (size == 0)
        return 0;
    const bool fromFork = data[0] % 2 == 1;
    QByteArray stored = fuzz::bytes(data + 1, size - 1);
    if (fromFork) {
        const std::optional<QByteArray> fork = lobforge::resourceForkFromStored(stored);
        if (!fork)
            return 0;
        FUZZ_CHECK(fork->size() <= lobforge::kResourceForkLimit);
        const std::optional<QByteArray> script = lobforge::firstResource(*fork, lobforge::kScriptResourceType);
        if (!script)
            return 0;
        // What the maker writes into a fork reads back from it.
        const std::optional<QByteArray> replaced = lobforge::withFirstResourceReplaced(
            *fork, lobforge::kScriptResourceType, *script);
        FUZZ_CHECK(replaced);
        FUZZ_CHECK(lobforge::firstResource(*replaced, lobforge::kScriptResourceType) == script);
        stored = *script;
    }
    QString error;
    const std::optional<platform::script::CompiledScript> loaded = platform::script::loadCompiledScript(stored, &error);
    if (!loaded) {
        FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    const std::optional<platform::script::CompiledScript> again = platform::script::loadCompiledScript(
        platform::script::storeCompiledScript(*loaded), &error);
    FUZZ_CHECK(again);
    FUZZ_CHECK(*again == *loaded);
    return 0;
}
