#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace tolveramin {

class LanguageDetector;

// One language a video (or a game's subtitles) can be in: its code ("auto" for automatic
// detection), its Russian title and the recognition locale its text is read with.
// Pure; every function may be called from any thread.
struct VideoLanguage {
    QString code;
    QString title;
    QString ocr;

    // The fifteen languages of the language picker, in its order; "auto" first.
    [[nodiscard]] static const QList<VideoLanguage>& all();
    // The row with exactly this code; English for a code the table does not hold.
    [[nodiscard]] static VideoLanguage find(const QString& code);
    // The language's name inside an interface sentence: a row's title in the interface
    // language, lower-cased ("немецкий"); for "auto" and codes outside the table the name
    // ICU gives in the system's locale, else the code in capitals.
    [[nodiscard]] static QString name(const QString& code);
    // The two-letter code of the language the text is written in ("zh" for "zh-Hant"), or
    // none when the detector cannot tell.
    [[nodiscard]] static std::optional<QString> detect(const LanguageDetector& detector, const QString& text);
};

}  // namespace tolveramin
