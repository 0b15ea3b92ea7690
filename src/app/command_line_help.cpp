#include "app/command_line_help.h"

#include "core/data_folder.h"
#include "features/l10n.h"
#include "features/ui_locale.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace tolveramin {

namespace {

// The stored interface language, read without the settings store: asking for help must not
// touch the settings (a damaged file is moved aside by the program, not by its help).
void useStoredInterfaceLanguage()
{
    QFile file(DataFolder::configPath() + QStringLiteral("/defaults.json"));
    if (file.size() > 8 * 1024 * 1024 || !file.open(QIODevice::ReadOnly)) return;
    const QJsonValue value = QJsonDocument::fromJson(file.readAll()).object().value(UILocale::kSettingsKey);
    L10n::setUkrainian(value.toString() == UILocale::rawValue(UILocale::Ukrainian));
}

QString helpText()
{
    useStoredInterfaceLanguage();
    // Option names stay as they are typed; only the explanations are translated.
    const struct {
        const char* option;
        QString text;
    } rows[] = {
        {"--show", L10n::tr(QStringLiteral("показать окно запущенной программы"))},
        {"--about", L10n::tr(QStringLiteral("открыть окно «О программе» в запущенной программе"))},
        {"--quit", L10n::tr(QStringLiteral("закрыть запущенную программу"))},
        {"--dub-file ВХОД ВЫХОД", L10n::tr(QStringLiteral("озвучить файл видео: новый фильм в ВЫХОД и субтитры .srt рядом"))},
        {"tolveramin://auth…", L10n::tr(QStringLiteral("передать программе ссылку для входа из письма"))},
        {"-h, --help", L10n::tr(QStringLiteral("показать эту справку"))},
        {"-V, --version", L10n::tr(QStringLiteral("показать версию"))},
    };
    QString out = L10n::tr(QStringLiteral("Использование: tolveramin [КЛЮЧ…]")) + u'\n'
        + L10n::tr(QStringLiteral("Озвучивает игры и видео: читает субтитры с экрана и произносит их на вашем языке."))
        + QStringLiteral("\n\n") + L10n::tr(QStringLiteral("Ключи:")) + u'\n';
    for (const auto& row : rows) {
        QString option = QString::fromUtf8(row.option);
        option.replace(QStringLiteral("ВХОД"), L10n::tr(QStringLiteral("ВХОД")))
            .replace(QStringLiteral("ВЫХОД"), L10n::tr(QStringLiteral("ВЫХОД")));
        out += QStringLiteral("  ") + option.leftJustified(26) + u' ' + row.text + u'\n';
    }
    out += u'\n' + L10n::tr(QStringLiteral("Без ключей открывает окно программы; если она уже запущена — показывает его."))
        + u'\n';
    return out;
}

}  // namespace

std::optional<QString> terminalAnswer(const QStringList& arguments, const QString& version)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        // A file dub's two paths are file names and may look like anything, "-h" included.
        if (arg == QLatin1String("--dub-file")) {
            i += 2;
            continue;
        }
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) return helpText();
        if (arg == QLatin1String("--version") || arg == QLatin1String("-V"))
            return QStringLiteral("TOLVERAMIN ") + version + u'\n';
    }
    return std::nullopt;
}

}  // namespace tolveramin
