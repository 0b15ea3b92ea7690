#pragma once

#include "core/gender.h"
#include "voicing/voicing_services.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace tolveramin {

struct GameCharacter;

// Who speaks a line: a named character, a speaker known only by role, or nobody in
// particular, with the gender that grammar, the character record, the role word or the game's
// voice pitch gives. `sure`: the gender is certain enough that a guess by name colour must not
// override it. The gender is never Unknown.
struct SpeakerVerdict {
    std::optional<QString> speaker;
    std::optional<QString> role;  // lower-cased label, or "без имени" for an unlabelled line
    Gender gender = Gender::Unknown;
    QString line;                 // the spoken text: no label, no stage directions
    bool sure = false;

    friend bool operator==(const SpeakerVerdict&, const SpeakerVerdict&) = default;
};

// Works out the speaker of every subtitle line of game mode, registers named speakers in the
// character library (each line counts, with its gender vote) and passes their lines on to hero
// voice matching. Also tells whether a game subtitle is written in Ukrainian. Main thread.
class SpeakerResolver {
public:
    static constexpr double kPitchWindowSeconds = 2.5;
    static inline const QString kUnnamedRole = QStringLiteral("без имени");

    using HeroLine = std::function<void(const GameCharacter& hero, const QString& line, std::optional<double> hz)>;

    SpeakerResolver(const VoicingServices& services, HeroLine onHeroLine);

    SpeakerVerdict resolve(const QString& text);
    // From the game-subtitle setting ("uk" yes, "ru" and "en" no), else from the line's letters
    // and, when they say nothing, the majority of the last 6 lines.
    bool isUkrainianSubtitle(const QString& text);

    // Lines seen per role label (lower-cased), since reading started.
    [[nodiscard]] const QHash<QString, int>& roleLines() const { return m_roleLines; }
    [[nodiscard]] const QList<bool>& recentUkrainian() const { return m_recentUkrainian; }
    // Reading starts.
    void reset();

private:
    const VoicingServices& m_services;
    HeroLine m_onHeroLine;
    QHash<QString, int> m_roleLines;
    QList<bool> m_recentUkrainian;
};

}  // namespace tolveramin
