#pragma once

#include "core/gender.h"
#include "speakers/game_character.h"
#include "speakers/hero_traits.h"
#include "voicing/voicing_services.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

namespace tolveramin {

// The voices a named character keeps for good. Every line of a hero is noted with the pitch
// heard under it. A hero met in earlier runs keeps the local voices it has; from a hero's fifth
// line of this run on, each local voice slot gets the library voice nearest to the heard pitch
// (voices other characters use count against it). When the user lets the program create voices,
// such a hero also waits for a Russian voice designed for it, which is made after reading
// stops: up to three tries with the local engine, the one nearest the heard pitch kept and
// locked. Main thread.
class HeroVoices {
public:
    struct PendingDesign {
        GameCharacter character;
        Gender gender = Gender::Unknown;
        HeroTraits traits;
    };

    static constexpr qint64 kLinesBeforeMatching = 4;  // matched on the line after these
    static constexpr double kFemaleFromHz = 165;
    static constexpr double kCloseEnoughHz = 25;
    static constexpr int kTries = 3;

    explicit HeroVoices(const VoicingServices& services);
    ~HeroVoices();

    // One line of a hero as the library holds it after the line was counted; `hz`: the median
    // pitch of the game's voice over the last 2.5 s.
    void noteHeroLine(const GameCharacter& hero, const QString& line, std::optional<double> hz);
    // Starts the next waiting design unless one runs. Reading stopped.
    void runPendingDesigns();

    [[nodiscard]] const QHash<QUuid, HeroTraits>& heroTraits() const { return m_heroTraits; }
    [[nodiscard]] const QList<PendingDesign>& pendingDesigns() const { return m_pending; }
    [[nodiscard]] std::optional<QUuid> designingHero() const { return m_designing; }

    // The gender voices are matched and designed for; none without a confirmed gender, a
    // majority of votes or a median pitch.
    [[nodiscard]] static std::optional<Gender> genderGuess(const GameCharacter& hero, const HeroTraits& traits);
    // 32-bit FNV-1a over the UTF-8 bytes of the lower-cased name.
    [[nodiscard]] static quint32 nameHash(const QString& name);

    struct Blend {
        QPair<QString, double> a;
        QPair<QString, double> b;
        double t = 0.5;
    };
    // The two built-in voices to blend for a target pitch, from `references` in ascending
    // pitch (at least two): one at or below and one above the target where there are such.
    [[nodiscard]] static Blend pickBlend(const QList<QPair<QString, double>>& references, double target, quint32 hash);

    // One design run; awaited by runPendingDesigns, public for tests.
    QCoro::Task<void> designHeroVoice(GameCharacter hero, Gender gender, HeroTraits traits);

private:
    void matchLibraryVoices(const GameCharacter& hero, const HeroTraits& traits);
    void queueDesign(const GameCharacter& hero, const HeroTraits& traits);
    QCoro::Task<void> finish(GameCharacter hero, std::optional<QString> kept);
    QCoro::Task<void> runQueue(PendingDesign entry);

    const VoicingServices& m_services;
    QHash<QUuid, HeroTraits> m_heroTraits;
    QList<PendingDesign> m_pending;
    std::optional<QUuid> m_designing;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace tolveramin
