/*
 * Converts dubbing languages to text and back through kDubLanguageText, so that toJson() and
 * dubLanguageFromJson() undo each other; appleCode() departs from languageCode() for Portuguese
 * alone.
 */
#include "translation/dub_language_codes.h"

namespace tolveramin {

QString appleCode(DubLanguage language)
{
    return language == DubLanguage::Portuguese ? QStringLiteral("pt-BR") : languageCode(language);
}

std::optional<DubLanguage> dubLanguage(const QString& raw)
{
    return kDubLanguageText.parse(raw);
}

QJsonValue toJson(DubLanguage language)
{
    return kDubLanguageText.rawValue(language);
}

Result<DubLanguage> dubLanguageFromJson(const QJsonValue& value)
{
    // A value that is no string and an unknown string end in the same failure.
    if (value.isString())
        if (const auto language = dubLanguage(value.toString())) return *language;
    return Failure{FailureKind::InvalidInput, QStringLiteral("Неизвестный язык озвучки."),
                   QStringLiteral("dub language: corrupt stored value")};
}

}  // namespace tolveramin
