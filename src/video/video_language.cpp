#include "video/video_language.h"

namespace tolveramin {

const QList<VideoLanguage>& VideoLanguage::all()
{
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

}  // namespace tolveramin
