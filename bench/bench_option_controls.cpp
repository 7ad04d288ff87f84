// Option controls: how long building the controls of the product's full option set
// (one control per main keyword of the product PPD, built from a description the
// way a pane's are) and one validation pass of the rule engine over them take,
// next to a plain Qt form with the same rows (a label and a QComboBox, QCheckBox or
// QLineEdit each) built the same way. The two alternate, round by round.
//
// Usage: bench_option_controls [rounds] [ppd-file]   (QT_QPA_PLATFORM=offscreen)

#include "Lobpress/options/PpdFileExt.h"
#include "Lobpress/options/VKTLMgr.h"
#include "Lobpress/options/ui/ComOrvanelKV2R4_PluginVKTLUI.h"
#include "platform/Alert.h"
#include "platform/NotificationCenter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultRounds = 11;
constexpr int kMinimumRounds = 5;
constexpr int kFormWidth = 460;
constexpr int kRowHeight = 48;
constexpr int kLabelHeight = 20;
constexpr int kFieldTop = 24;
constexpr int kFieldHeight = 24;
constexpr int kIndent = 24;
constexpr int kPpdUiBoolean = 0;

struct Row
{
    QString keyword;
    QString title;
    int uiType = 0;
    QStringList values;
    QStringList texts;
    QString defaultValue;
};

std::vector<Row> rowsOf(const PpdFile &ppd)
{
    std::vector<Row> rows;
    const QVariantMap defaults = ppd.defaultValueDictionary();
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
        Row row;
        row.keyword = it.key();
        row.title = ppd.mainAlias(it.key());
        row.uiType = ppd.uiType(it.key());
        row.values = ppd.optionKeywords(it.key());
        row.texts = ppd.optionAliases(it.key());
        row.defaultValue = it.value().toString();
        rows.push_back(row);
    }
    return rows;
}

/// The description a pane would carry for the option.
QVariantMap descriptionOf(const Row &row)
{
    QVariantList choices;
    for (qsizetype i = 0; i < row.values.size(); ++i)
        choices << QVariantMap{{QStringLiteral("choice"), row.values.at(i)},
                               {QStringLiteral("text"), row.texts.value(i, row.values.at(i))}};
    QString type = QStringLiteral("PopupButton");
    if (row.values.isEmpty())
        type = QStringLiteral("TextField_text");
    else if (row.uiType == kPpdUiBoolean && row.values.size() == 2)
        type = QStringLiteral("CheckBox");
    return {{QStringLiteral("mainKeyword"), row.keyword},
            {QStringLiteral("control_type"), type},
            {QStringLiteral("text"), row.title},
            {QStringLiteral("default"), row.defaultValue},
            {QStringLiteral("choices"), choices}};
}

struct Stats
{
    double median = 0, min = 0, max = 0;
};

Stats statsOf(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples.front(), samples.back()};
}

double millisSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

/// Builds every option control, registers them and lets the engine validate them all.
/// Answers {build ms, build + validation ms}.
std::pair<double, double> buildControls(const std::vector<QVariantMap> &descriptions)
{
    platform::NotificationCenter center;
    platform::ScriptedAlertPresenter alerts;
    const auto start = Clock::now();
    auto form = std::make_unique<QWidget>();
    form->resize(kFormWidth, 0);
    std::vector<ComOrvanelKV2R4_PluginVKTLUI *> controls;
    controls.reserve(descriptions.size());
    int y = 0;
    for (const QVariantMap &description : descriptions) {
        auto *control = new ComOrvanelKV2R4_PluginVKTLUI(form.get());
        control->setNotificationCenter(&center);
        control->setGeometry(0, y, kFormWidth, kRowHeight);
        control->setControlDictionary(description);
        control->updateControl();
        y += control->getControlHeight();
        controls.push_back(control);
    }
    const double built = millisSince(start);
    VKTLMgr::Environment env;
    env.notificationCenter = &center;
    env.alertPresenter = &alerts;
    VKTLMgr mgr(env);
    for (ComOrvanelKV2R4_PluginVKTLUI *control : controls)
        mgr.addControl(control);
    mgr.setDefaults();
    const double validated = millisSince(start);
    return {built, validated};
}

/// The same rows as a plain Qt form: a title label and one widget each, straight in
/// the form or (rowWidgets) each row in a widget of its own, as the controls are.
double buildPlainForm(const std::vector<Row> &rows, bool rowWidgets = false)
{
    const auto start = Clock::now();
    auto form = std::make_unique<QWidget>();
    form->resize(kFormWidth, 0);
    int y = 0;
    for (const Row &row : rows) {
        QWidget *parent = form.get();
        int top = y;
        if (rowWidgets) {
            parent = new QWidget(form.get());
            parent->setGeometry(0, y, kFormWidth, kRowHeight);
            top = 0;
        }
        auto *label = new QLabel(row.title, parent);
        label->setGeometry(kIndent, top + 4, kFormWidth - kIndent, kLabelHeight);
        QWidget *field = nullptr;
        if (row.values.isEmpty()) {
            auto *edit = new QLineEdit(parent);
            edit->setText(row.defaultValue);
            field = edit;
        } else if (row.uiType == kPpdUiBoolean && row.values.size() == 2) {
            auto *box = new QCheckBox(row.title, parent);
            box->setChecked(row.defaultValue == QLatin1String("True"));
            field = box;
        } else {
            auto *popup = new QComboBox(parent);
            for (qsizetype i = 0; i < row.values.size(); ++i)
                popup->addItem(row.texts.value(i, row.values.at(i)), row.values.at(i));
            popup->setCurrentIndex(std::max(0, int(row.values.indexOf(row.defaultValue))));
            field = popup;
        }
        field->setGeometry(kIndent, top + kFieldTop, kFormWidth - kIndent, kFieldHeight);
        y += kRowHeight;
    }
    return millisSince(start);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int rounds = std::max(kMinimumRounds, argc > 1 ? std::atoi(argv[1]) : kDefaultRounds);
    const QString path = argc > 2 ? QString::fromLocal8Bit(argv[2])
                                  : QStringLiteral(LOBPRESS_SOURCE_DIR "/resources/Lobpress/Resources/Lobpress.ppd");
    const auto ppd = PpdFileExt::initWithContentsOfFile(path);
    if (!ppd || !ppd->isValid()) {
        std::fprintf(stderr, "bench_option_controls: cannot open %s\n", qPrintable(path));
        return 1;
    }
    const std::vector<Row> rows = rowsOf(*ppd);
    std::vector<QVariantMap> descriptions;
    for (const Row &row : rows)
        descriptions.push_back(descriptionOf(row));
    std::printf("PPD: %s, %zu options, %d alternating rounds\n", qPrintable(path), rows.size(), rounds);

    // One warm-up of each, so neither pays for the first font and style lookups.
    buildControls(descriptions);
    buildPlainForm(rows);

    std::vector<double> controlsBuilt, controlsValidated, plain, plainRows, ratios;
    for (int i = 0; i < rounds; ++i) {
        const auto [built, validated] = buildControls(descriptions);
        const double reference = buildPlainForm(rows);
        plainRows.push_back(buildPlainForm(rows, true));
        controlsBuilt.push_back(built);
        controlsValidated.push_back(validated);
        plain.push_back(reference);
        ratios.push_back(validated / reference);
    }
    const auto print = [](const char *what, const Stats &s, const char *unit) {
        std::printf("%-44s median %8.2f %s   range %8.2f - %8.2f\n", what, s.median, unit, s.min, s.max);
    };
    print("option controls: build", statsOf(controlsBuilt), "ms");
    print("option controls: build + engine validation", statsOf(controlsValidated), "ms");
    print("plain Qt form, same rows", statsOf(plain), "ms");
    print("plain Qt form, a widget per row", statsOf(plainRows), "ms");
    print("ratio (build + validation) / plain form", statsOf(ratios), "x ");
    return 0;
}
