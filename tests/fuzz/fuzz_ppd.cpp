// PPD files through the PPD classes: libcups parses, our classes read every option,
// its choices, texts and defaults, and mark each choice, as the option panes do.

#include "FuzzSupport.h"

#include "Lobpress/options/PpdFileExt.h"

namespace {
/// Choices marked per option: enough to reach every conflict rule of a small file
/// without letting one huge option slow the run down.
constexpr qsizetype kMaxChoicesMarked = 32;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::setUp();
    const QString path = fuzz::writeTempFile(QStringLiteral("input.ppd"), fuzz::bytes(data, size));
    const auto ppd = PpdFileExt::initWithContentsOfFile(path);
    if (!ppd)
        return 0;
    FUZZ_CHECK(ppd->isValid());
    (void)ppd->product();
    const QVariantMap defaults = ppd->defaultValueDictionary();
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
        const QString &keyword = it.key();
        FUZZ_CHECK(ppd->isExists(keyword));
        (void)ppd->mainAlias(keyword);
        (void)ppd->defaultOptionChoice(keyword);
        const int kind = ppd->uiType(keyword);
        FUZZ_CHECK(kind >= PpdFile::Boolean && kind <= PpdFile::PickMany);
        const QStringList choices = ppd->optionKeywords(keyword);
        const QStringList aliases = ppd->optionAliases(keyword);
        FUZZ_CHECK(choices.size() == aliases.size());
        for (const QString &choice : choices.mid(0, kMaxChoicesMarked)) {
            (void)ppd->optionAlias(keyword, choice);
            (void)ppd->isExists(keyword, choice);
            FUZZ_CHECK(ppd->markOption(keyword, choice) >= 0);
            (void)ppd->findMarkedChoice(keyword);
        }
        // The bundle's text lookup reads folders: once per option is enough.
        (void)PpdFileExt::localizedOptionKeyword(keyword, choices.value(0));
    }
    (void)ppd->markOption(QString(), QString());
    return 0;
}
