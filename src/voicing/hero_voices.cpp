/*
 * Gathers the traits of each hero line by line and, once enough is heard, fixes library voices at
 * once or queues a Russian voice to be designed. noteHeroLine is the entry while reading runs;
 * runPendingDesigns starts the queue after it stops. One design runs at a time: m_designing holds
 * its hero until the run ends, and runQueue then takes the next entry. The design steps are
 * coroutines that may outlive the object, so each holds its own copy of m_alive and checks it
 * after a wait before touching members.
 */
#include "voicing/hero_voices.h"

#include "core/diagnostics.h"
#include "core/text.h"
#include "features/l10n.h"
#include "speakers/character_library.h"
#include "speech/voice_settings.h"
#include "voicing/hero_voice_engine.h"
#include "voicing/voicing_hub.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tolveramin {

namespace {

const QString kLocalRu = QStringLiteral("local.ru");
const QString kCustom = QStringLiteral("custom_");

bool contains(const std::optional<QStringList>& list, const QString& slot)
{
    return list && list->contains(slot);
}

// Truncates rather than rounds: 164.9 Hz is logged as 164.
QString whole(double hz) { return QString::number(qint64(std::trunc(hz))); }

}  // namespace

HeroVoices::HeroVoices(const VoicingServices& services) : m_services(services) {}

HeroVoices::~HeroVoices() { *m_alive = false; }

// A confirmed Female or Male settles it. Votes count only while nothing at all is confirmed, so a
// hero confirmed as Unknown goes straight to the pitch, as does a tie. A median of 164 Hz gives
// Male, 165 gives Female.
std::optional<Gender> HeroVoices::genderGuess(const GameCharacter& hero, const HeroTraits& traits)
{
    if (hero.confirmedGender == Gender::Female || hero.confirmedGender == Gender::Male) return hero.confirmedGender;
    if (!hero.confirmedGender && hero.femaleVotes != hero.maleVotes)
        return hero.maleVotes > hero.femaleVotes ? Gender::Male : Gender::Female;
    const std::optional<double> median = traits.medianHz();
    if (!median) return std::nullopt;
    return *median < kFemaleFromHz ? Gender::Male : Gender::Female;
}

quint32 HeroVoices::nameHash(const QString& name)
{
    quint32 h = 2166136261u;
    for (const char byte : text::lower(name).toUtf8()) {
        // The quint8 step matters where char is signed: the byte 0xD0 would otherwise widen to
        // 0xFFFFFFD0 and change the hash. The product below wraps modulo 2^32, which is well
        // defined for unsigned values.
        h ^= quint32(quint8(byte));
        h *= 16777619u;
    }
    return h;
}

void HeroVoices::noteHeroLine(const GameCharacter& hero, const QString& line, std::optional<double> hz)
{
    // Must be asked before operator[] below inserts the entry, after which the hero would look
    // known.
    const bool first = !m_heroTraits.contains(hero.id);
    HeroTraits& traits = m_heroTraits[hero.id];
    // Traits are gathered even while automatic voices are off, so turning them on in mid-run finds
    // the earlier lines counted.
    traits.add(line, hz);

    const VoiceSettings& settings = *m_services.settings;
    if (!settings.autoDesignVoices() || !settings.uniqueVoices()) return;

    // The library's count includes the current line, so 2 on the first line of this run means the
    // hero spoke in an earlier one. libraryMatched has to be unset; a stored false does not freeze
    // the voices.
    if (first && !hero.libraryMatched && hero.lines() >= 2) {
        m_services.library->freezeVoices(hero.id);
        m_services.write(QStringLiteral("hero voice: ") + Diagnostics::escaped(hero.name)
                         + QStringLiteral(" voices frozen as is"));
        return;
    }
    if (hero.libraryMatched != true && traits.lines > kLinesBeforeMatching) matchLibraryVoices(hero, HeroTraits(traits));
    queueDesign(hero, traits);
}

// Tried again on later lines, so a refusal for a passing reason, such as another design under way,
// is only a delay. The queued entry holds copies of hero and traits: lines heard afterwards do not
// change its target.
void HeroVoices::queueDesign(const GameCharacter& hero, const HeroTraits& traits)
{
    const VoiceSettings& settings = *m_services.settings;
    if (!settings.heroVoiceCreate()) return;
    if (settings.provider() != VoiceProvider::Local) return;
    if (settings.dubLanguage() == DubLanguage::Ukrainian) return;
    if (m_designing) return;
    if (hero.autoVoiceTried == true) return;
    // Read afresh from the library, because hero is the caller's snapshot and matching may just
    // have fixed a voice.
    const std::optional<GameCharacter> stored = m_services.library->character(hero.name);
    if (!stored || contains(stored->pinnedVoices, kLocalRu) || contains(stored->fixedVoices, kLocalRu)) return;
    if (contains(hero.pinnedVoices, kLocalRu)) return;
    if (const auto voice = hero.voice(kLocalRu); voice && voice->startsWith(kCustom)) return;
    if (traits.lines <= kLinesBeforeMatching) return;
    const HeroVoiceEngine* engine = m_services.heroEngine;
    if (!engine || !engine->isInstalled() || !engine->hasRussian() || !engine->hasVoiceDesign()) return;
    const std::optional<Gender> gender = genderGuess(hero, traits);
    if (!gender) return;
    for (const PendingDesign& p : m_pending)
        if (p.character.id == hero.id) return;
    m_pending.append({hero, *gender, traits});
    m_services.write(QStringLiteral("hero voice: ") + Diagnostics::escaped(hero.name)
                     + QStringLiteral(" queued, will be created after the game stops"));
}

void HeroVoices::matchLibraryVoices(const GameCharacter& hero, const HeroTraits& traits)
{
    HeroVoiceEngine* engine = m_services.heroEngine;
    if (!engine || !engine->isInstalled()) return;
    const std::optional<Gender> gender = genderGuess(hero, traits);
    if (!gender) return;
    const std::optional<double> heard = traits.medianHz();
    if (!heard) return;

    QList<DubLanguage> languages{DubLanguage::Ukrainian};
    // With voice creation on, Russian is left to queueDesign, which refuses a hero whose Russian
    // slot is already fixed.
    if (!m_services.settings->heroVoiceCreate()) languages.append(DubLanguage::Russian);
    CharacterLibrary& library = *m_services.library;
    bool fixedAny = false;
    for (const DubLanguage language : languages) {
        const QString slot = QStringLiteral("local.") + languageCode(language);
        if (contains(hero.pinnedVoices, slot) || contains(hero.fixedVoices, slot)) continue;
        const auto voices = engine->voices(language);
        if (!voices) continue;
        const QHash<QString, double> pitches = engine->libraryPitches(language);
        // Counts the other characters holding each voice in this slot; the hero's own voice must
        // not count against itself.
        QHash<QString, int> usage;
        for (const GameCharacter& other : library.characters())
            if (other.id != hero.id)
                if (const auto v = other.voice(slot)) usage[*v] += 1;
        std::optional<QString> best;
        double bestScore = std::numeric_limits<double>::infinity();
        double bestPitch = 0;
        for (const RemoteVoice& v : *voices) {
            if (v.id.startsWith(kCustom) || v.id.endsWith(QStringLiteral("_child"))
                || v.id.endsWith(QStringLiteral("_old")) || v.gender != *gender || !pitches.contains(v.id))
                continue;
            const double pitch = pitches.value(v.id);
            // Each other user of a voice weighs as much as 12 Hz. With 120 Hz heard, a voice at
            // 118 Hz used once scores 2 + 12 = 14 and loses to an unused one at 130 Hz with 10. On
            // equal scores the earlier voice in the list stays.
            const double score = std::abs(pitch - *heard) + 12.0 * usage.value(v.id);
            if (score < bestScore) {
                bestScore = score;
                best = v.id;
                bestPitch = pitch;
            }
        }
        if (!best) continue;
        library.fixVoice(*best, slot, hero.id);
        fixedAny = true;
        m_services.write(QStringLiteral("hero voice: ") + Diagnostics::escaped(hero.name) + u' ' + slot
                         + QStringLiteral(" → ") + *best + QStringLiteral(" (") + whole(bestPitch)
                         + QStringLiteral(" Hz, heard ") + whole(*heard) + QStringLiteral(")"));
    }
    // Reached even when no slot got a voice. The early returns above, for want of an engine, a
    // gender or a pitch, leave the hero unmarked, so its next line tries again.
    library.markLibraryMatched(hero.id);
    // Only a voice that was really fixed is worth telling the user about.
    if (fixedAny)
        m_services.hub->setStatus(L10n::tr(QStringLiteral("Голос для «%@» подобран под оригинал и закреплён"))
                                      .replace(QStringLiteral("%@"), hero.name));
}

// Picks by hash among the two nearest voices on each side, so heroes of like pitch can differ
// while one name keeps its pair. With 100, 110, 130, 150 and 170 Hz, target 120 and h = 8, 8 % 2 =
// 0 takes 100, 8 / 7 % 2 = 1 takes 150, and t = 20 / 50 = 0.4.
HeroVoices::Blend HeroVoices::pickBlend(const QList<QPair<QString, double>>& references, double target, quint32 h)
{
    QList<QPair<QString, double>> below, above;
    for (const auto& r : references) (r.second <= target ? below : above).append(r);
    Blend blend;
    if (!below.isEmpty() && !above.isEmpty()) {
        const qsizetype k = std::min<qsizetype>(2, below.size());
        const qsizetype j = std::min<qsizetype>(2, above.size());
        blend.a = below.at(below.size() - k + qsizetype(h % quint32(k)));
        blend.b = above.at(qsizetype((h / 7) % quint32(j)));
    } else {
        // All voices lie on one side of the target. The nearest becomes a, so for unequal pitches
        // the raw t is zero or negative and the clamp makes it 0.2: voices at 100 and 120 Hz and a
        // target of 200 give 80 / -20 = -4. With fewer than two references the reads below would
        // be out of range.
        QList<QPair<QString, double>> nearest = references;
        std::stable_sort(nearest.begin(), nearest.end(), [&](const auto& x, const auto& y) {
            return std::abs(x.second - target) < std::abs(y.second - target);
        });
        blend.a = nearest.at(0);
        blend.b = nearest.at(1);
    }
    if (blend.a.second == blend.b.second) blend.t = 0.5;
    else blend.t = (target - blend.a.second) / (blend.b.second - blend.a.second);
    blend.t = std::clamp(blend.t, 0.2, 0.8);
    return blend;
}

void HeroVoices::runPendingDesigns()
{
    if (m_designing || m_pending.isEmpty()) return;
    PendingDesign entry = m_pending.takeFirst();
    // Set before the coroutine starts, so another call meanwhile cannot start a second design.
    m_designing = entry.character.id;
    runQueue(std::move(entry));
}

QCoro::Task<void> HeroVoices::runQueue(PendingDesign entry)
{
    // The copy lives in the coroutine's frame and stays readable after the object is gone.
    const std::shared_ptr<bool> alive = m_alive;
    co_await designHeroVoice(std::move(entry.character), entry.gender, std::move(entry.traits));
    if (!*alive) co_return;
    // Reading may have resumed during the design; then the rest waits. This also stops an entry
    // that designHeroVoice has just put back from being taken again at once.
    if (!m_services.hub->isRunning()) runPendingDesigns();
}

// The parameters are values because the coroutine can go on after its caller's arguments are gone.
QCoro::Task<void> HeroVoices::designHeroVoice(GameCharacter hero, Gender gender, HeroTraits traits)
{
    const std::shared_ptr<bool> alive = m_alive;
    m_designing = hero.id;
    HeroVoiceEngine* engine = m_services.heroEngine;
    const VoiceSettings& settings = *m_services.settings;
    const QString name = hero.name;
    const QString logName = Diagnostics::escaped(name);
    const double target = traits.targetHz(gender);

    std::optional<QString> english;
    if (engine && hero.manner && !hero.manner->isEmpty()) {
        english = co_await engine->toEnglish(*hero.manner);
        if (!*alive) co_return;
    }
    const QString instruction = traits.instruct(gender, hero.age, hero.temperament, english);
    m_services.write(QStringLiteral("hero voice: ") + logName + u' ' + kGenderText.rawValue(gender)
                     + QStringLiteral(" target ") + whole(target) + QStringLiteral(" Hz, heard ")
                     + QString::number(traits.hz.size()) + QStringLiteral(" — ")
                     + Diagnostics::escaped(text::graphemePrefix(instruction, 120)));

    QList<QPair<QString, double>> references;
    if (engine && settings.ruEngine() == QStringLiteral("zonos") && engine->hasZonos())
        references = engine->ruVoicePitches(gender);
    const bool blendMode = references.size() >= 2;
    Blend blend;
    if (blendMode) blend = pickBlend(references, target, nameHash(name));

    // Asked after the translation wait and before each further try, because provider and language
    // can be switched meanwhile.
    const auto localStill = [&] {
        return settings.provider() == VoiceProvider::Local && settings.dubLanguage() != DubLanguage::Ukrainian;
    };
    // Marked as tried, so queueDesign will not take the hero again. Reading that has resumed,
    // below, only postpones: the entry returns to the front unmarked.
    if (!engine || !localStill()) {
        m_services.library->markAutoVoiceTried(hero.id);
        m_designing.reset();
        co_return;
    }
    if (m_services.hub->isRunning()) {
        m_pending.prepend({hero, gender, traits});
        m_designing.reset();
        co_return;
    }

    const QString quality = settings.localQuality();
    std::optional<QString> kept;
    double keptDistance = 0;
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        // Later tries are optional: leaving here still hands the best voice so far to finish.
        if (attempt > 1 && (!localStill() || m_services.hub->isRunning())) break;
        // (GCC 12 mishandles co_await inside a conditional expression: plain statements only.)
        Result<QString> made = QString();
        if (blendMode)
            made = co_await engine->blendVoice(name, gender, instruction, blend.a.first, blend.b.first, blend.t, quality);
        else
            made = co_await engine->designVoice(name, gender, instruction, quality);
        if (!*alive) co_return;
        // A failure ends the tries, yet a voice kept from an earlier one still goes to finish.
        if (!made) {
            m_services.write(QStringLiteral("hero voice: ") + logName + QStringLiteral(" design failed: ")
                             + made.failure().logText);
            break;
        }
        const QString voice = *made;
        // A sample whose pitch cannot be told counts as on target: the voice is kept at once.
        const double m = engine->samplePitch(voice).value_or(target);
        const double d = std::abs(m - target);
        m_services.write(QStringLiteral("hero voice: ") + logName + QStringLiteral(" try ") + QString::number(attempt)
                         + QStringLiteral(": ") + whole(m) + QStringLiteral(" Hz (target ") + whole(target)
                         + QStringLiteral(")"));
        // One made voice is carried on from try to try, the one nearest the target; the other goes
        // to deleteVoice. On a tie the earlier one stays.
        if (!kept) {
            kept = voice;
            keptDistance = d;
        } else if (keptDistance > d) {
            (void)co_await engine->deleteVoice(*kept, quality);
            if (!*alive) co_return;
            kept = voice;
            keptDistance = d;
        } else {
            (void)co_await engine->deleteVoice(voice, quality);
            if (!*alive) co_return;
        }
        if (d <= kCloseEnoughHz) break;
        // Without a blend there is no ratio to correct, so the next try repeats the same request.
        if (!blendMode) continue;
        const double span = blend.b.second - blend.a.second;
        // Also keeps a zero span out of the division below.
        if (std::abs(span) <= 1) break;
        // Moves t by the miss as a share of the span. With voices at 100 and 200 Hz, target 140, t
        // = 0.4 and 170 Hz measured, next is 0.4 - 30 / 100 = 0.1. A step of 0.03 or less ends the
        // tries.
        const double next = std::clamp(blend.t + (target - m) / span, 0.05, 0.95);
        if (std::abs(next - blend.t) <= 0.03) break;
        blend.t = next;
    }
    co_await finish(hero, kept);
}

QCoro::Task<void> HeroVoices::finish(GameCharacter hero, std::optional<QString> kept)
{
    const std::shared_ptr<bool> alive = m_alive;
    CharacterLibrary& library = *m_services.library;
    HeroVoiceEngine* engine = m_services.heroEngine;
    const QString quality = m_services.settings->localQuality();
    // Done first and even with no voice kept, so a failed design is not queued again.
    library.markAutoVoiceTried(hero.id);
    const auto pinnedMeanwhile = [&] {
        const std::optional<GameCharacter> stored = library.character(hero.name);
        return stored && contains(stored->pinnedVoices, kLocalRu);
    };
    // A pin set during the design wins, and the new voice is removed before any list is loaded.
    // kept has a value only if the engine made that voice, so engine is not null here.
    if (kept && pinnedMeanwhile()) {
        (void)co_await engine->deleteVoice(*kept, quality);
        if (!*alive) co_return;
        kept.reset();
    }
    if (kept) {
        // With a loader, the voice is fixed only after the lists have loaded; without one the
        // reload is merely scheduled and fixing follows at once.
        if (m_services.loadVoices) co_await m_services.loadVoices();
        else m_services.settings->scheduleVoiceReload();
        if (!*alive) co_return;
        // The user may have chosen a voice while the lists were loading.
        if (pinnedMeanwhile()) {
            (void)co_await engine->deleteVoice(*kept, quality);
            if (!*alive) co_return;
        } else {
            library.fixVoice(*kept, kLocalRu, hero.id);
            m_services.write(QStringLiteral("hero voice: ") + Diagnostics::escaped(hero.name) + QStringLiteral(" → ")
                             + *kept);
            m_services.hub->setStatus(L10n::tr(QStringLiteral("Новый голос для «%@» создан — по манере и высоте оригинала"))
                                          .replace(QStringLiteral("%@"), hero.name));
        }
    }
    // Must come last: until it is cleared, runPendingDesigns refuses to start the next entry.
    m_designing.reset();
}

}  // namespace tolveramin
