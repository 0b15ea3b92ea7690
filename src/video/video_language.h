#pragma once

#include <QList>
#include <QString>

namespace tolveramin {

// One language a video (or a game's subtitles) can be in: its code ("auto" for automatic
// detection), its Russian title and the recognition locale its text is read with.
struct VideoLanguage {
    QString code;
    QString title;
    QString ocr;

    // The fifteen languages of the language picker, in its order; "auto" first.
    [[nodiscard]] static const QList<VideoLanguage>& all();
    // The row with exactly this code; English for a code the table does not hold.
    [[nodiscard]] static VideoLanguage find(const QString& code);
};

}  // namespace tolveramin
