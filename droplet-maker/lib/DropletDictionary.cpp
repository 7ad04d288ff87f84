/*
 * Builds the compiler's dictionary from Lobpress's own drop parameter table, so the terms a script
 * may use follow that table, split into switches and labelled parameters.
 */
#include "droplet-maker/lib/DropletDictionary.h"

#include "platform/sessionbus/DropCommand.h"

namespace lobforge {

platform::script::ScriptDictionary lobpressScriptDictionary()
{
    platform::script::CommandTerms drop{kDropFilesCommand, {}, {}};
    for (const lobpress::drop::Parameter &p : lobpress::drop::Parameters) {
        if (p.type == lobpress::drop::ValueType::Switch)
            drop.switches.append(QLatin1String(p.term));
        else
            drop.labelled.append(QLatin1String(p.term));
    }
    return {{drop}};
}

} // namespace lobforge
