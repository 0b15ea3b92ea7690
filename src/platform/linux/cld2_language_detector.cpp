#include "platform/linux/cld2_language_detector.h"

#include <cld2/public/compact_lang_det.h>

#include <cstring>

namespace CLD2 {
// Declared in cld2/internal/lang_script.h, which the Debian package ships but does not
// expose cleanly; the library exports it.
const char* LanguageCode(Language lang);
}  // namespace CLD2

namespace tolveramin {

std::optional<QString> Cld2LanguageDetector::detect(const QString& text) const
{
    const QByteArray utf8 = text.trimmed().toUtf8();
    if (utf8.isEmpty()) return std::nullopt;
    bool reliable = false;
    int validPrefix = 0;
    const CLD2::Language language =
        CLD2::DetectLanguageCheckUTF8(utf8.constData(), int(utf8.size()), true, &reliable, &validPrefix);
    if (!reliable || language == CLD2::UNKNOWN_LANGUAGE) return std::nullopt;
    const char* code = CLD2::LanguageCode(language);
    if (!code || std::strlen(code) == 0) return std::nullopt;
    return QString::fromLatin1(code);
}

}  // namespace tolveramin
