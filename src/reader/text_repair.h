#pragma once

#include "core/dub_language.h"

#include <QSet>
#include <QString>

namespace tolveramin {

// The text-repair services that line assembly calls. Main thread.
class TextRepair {
public:
    virtual ~TextRepair() = default;
    // Typical recognition errors repaired (spacing around punctuation, a full stop or hyphen
    // misread inside a Cyrillic word, Latin "i" inside Cyrillic words…). `ukrainian`: the
    // text may be Ukrainian. Pure; never fails.
    [[nodiscard]] virtual QString fixRecognition(const QString& text, bool ukrainian) const = 0;
    // Starts translating an English line ahead into `language`, keeping `keepNames`
    // untranslated, so that the later translation of the same line is immediate. Returns at
    // once; failures stay inside.
    virtual void prefetchEnglish(const QString& line, DubLanguage language,
                                 const QSet<QString>& keepNames) = 0;
};

}  // namespace tolveramin
