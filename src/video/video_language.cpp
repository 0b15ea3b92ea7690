/*
 * Maps language codes to table rows, shown names and detected codes. find() and name() both search
 * the table from all() but part ways on an unknown code: find() falls back to English, while
 * name() asks ICU.
 */
#include "video/video_language.h"

#include "features/l10n.h"
#include "platform/language_detector.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace tolveramin {

const QList<VideoLanguage>& VideoLanguage::all()
{
    // Built once, on the first call. English must stay the second row, because find() returns
    // index 1 as its fallback.
    static const QList<VideoLanguage> table{
        {QStringLiteral("auto"), QStringLiteral("Определять сам"), QStringLiteral("en-US")},
        {QStringLiteral("en"), QStringLiteral("Английский"), QStringLiteral("en-US")},
        {QStringLiteral("de"), QStringLiteral("Немецкий"), QStringLiteral("de-DE")},
        {QStringLiteral("fr"), QStringLiteral("Французский"), QStringLiteral("fr-FR")},
        {QStringLiteral("es"), QStringLiteral("Испанский"), QStringLiteral("es-ES")},
        {QStringLiteral("it"), QStringLiteral("Итальянский"), QStringLiteral("it-IT")},
        {QStringLiteral("pt"), QStringLiteral("Португальский"), QStringLiteral("pt-BR")},
        {QStringLiteral("pl"), QStringLiteral("Польский"), QStringLiteral("pl-PL")},
        {QStringLiteral("tr"), QStringLiteral("Турецкий"), QStringLiteral("tr-TR")},
        {QStringLiteral("ja"), QStringLiteral("Японский"), QStringLiteral("ja-JP")},
        {QStringLiteral("ko"), QStringLiteral("Корейский"), QStringLiteral("ko-KR")},
        {QStringLiteral("zh"), QStringLiteral("Китайский"), QStringLiteral("zh-Hans")},
        // Hindi is read with the English locale, as is automatic detection.
        {QStringLiteral("hi"), QStringLiteral("Хинди"), QStringLiteral("en-US")},
        {QStringLiteral("ru"), QStringLiteral("Русский"), QStringLiteral("ru-RU")},
        {QStringLiteral("uk"), QStringLiteral("Украинский"), QStringLiteral("uk-UA")},
    };
    return table;
}

VideoLanguage VideoLanguage::find(const QString& code)
{
    for (const VideoLanguage& row : all())
        if (row.code == code) return row;
    return all().at(1);
}

QString VideoLanguage::name(const QString& code)
{
    // "auto" has a row, but its title is a phrase and not the name of a language, so the table is
    // skipped for it.
    if (code != QLatin1String("auto"))
        for (const VideoLanguage& row : all())
            if (row.code == code) return L10n::tr(row.title).toLower();
    // ICU's default locale follows the session's LANG. For a language it has no name for it
    // gives the code back.
    icu::UnicodeString shown;
    icu::Locale(code.toUtf8().constData()).getDisplayLanguage(icu::Locale::getDefault(), shown);
    // Both libraries hold UTF-16, so the buffer is read directly; the length is passed because ICU
    // does not promise a terminating zero here.
    const QString text = QString(reinterpret_cast<const QChar*>(shown.getBuffer()), shown.length());
    // An echoed code counts as no name, whatever its case, so "xx" given back as "xx" is shown as
    // "XX".
    if (text.isEmpty() || text.compare(code, Qt::CaseInsensitive) == 0) return code.toUpper();
    return text;
}

std::optional<QString> VideoLanguage::detect(const LanguageDetector& detector, const QString& text)
{
    const std::optional<QString> code = detector.detect(text);
    if (!code || code->isEmpty()) return std::nullopt;
    // Cuts a longer tag to the two-letter form the table uses: "zh-Hans" becomes "zh".
    return code->left(2);
}

}  // namespace tolveramin
