// The option control gallery: shows one control per description of a pane bundle,
// or writes each control's picture as a PNG.
//
// Usage: option_gallery PANE_BUNDLE [--png FOLDER] [NAME...]
// tests/optionsui/data/Gallery.plugin holds one control of every type;
// tests/optionsui/data/Stress.plugin long and broken titles, long button and
// choice texts, numbers at the ends of their range, many slider stops and number
// fields sharing a row.

#include "tests/optionsui/gallery/OptionGallery.h"

#include "Lobpress/options/ControlDescription.h"
#include "Lobpress/options/ui/ComOrvanelKV2R4_PluginVKTLUI.h"
#include "platform/Bundle.h"

#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <cstdio>

namespace {
constexpr int kGalleryWidth = 460;
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: option_gallery PANE_BUNDLE [--png FOLDER] [NAME...]\n");
        return 2;
    }
    const platform::Bundle pane(args.takeFirst());
    QString pngFolder;
    if (args.size() >= 2 && args.first() == QLatin1String("--png")) {
        args.removeFirst();
        pngFolder = args.takeFirst();
    }
    const QVariantMap descriptions = readControlDescriptions(&pane);
    if (descriptions.isEmpty()) {
        std::fprintf(stderr, "option_gallery: no control descriptions in %s\n", qPrintable(pane.bundlePath()));
        return 1;
    }
    auto *gallery = new OptionGallery(&pane, descriptions, args, kGalleryWidth);
    if (!pngFolder.isEmpty()) {
        QDir().mkpath(pngFolder);
        for (ComOrvanelKV2R4_PluginVKTLUI *control : gallery->controls())
            control->grab().save(QDir(pngFolder).filePath(control->objectName() + QStringLiteral(".png")));
        delete gallery;
        return 0;
    }
    QScrollArea window;
    window.setWindowTitle(QStringLiteral("Option controls"));
    window.setWidget(gallery);
    window.resize(kGalleryWidth + 24, 700);
    window.show();
    return app.exec();
}
