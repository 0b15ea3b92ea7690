/*
 * Works out who speaks a subtitle line, in which gender, and whether the subtitles are Ukrainian.
 * A line is cleaned, split into label and spoken text, and then judged as unnamed, as a named hero
 * or as a passing role. Gender evidence comes from the label, the grammar of the text and, if
 * enabled, the pitch of the sound. Role counts and recent language verdicts carry over from line
 * to line until reset, so lines must be resolved in reading order.
 */
#include "voicing/speaker_resolver.h"

#include "core/text.h"
#include "speakers/character_library.h"
#include "speakers/grammar_gender.h"
#include "speakers/given_names.h"
#include "speakers/speaker_parser.h"
#include "speakers/voice_pitch_monitor.h"
#include "speech/voice_settings.h"
#include "textfix/ocr_fix.h"

namespace tolveramin {

namespace {

const text::Regex& blanksBeforeColon()
{
    static const text::Regex regex(QStringLiteral("\\s+:"));
    return regex;
}

const text::Regex& blankRuns()
{
    static const text::Regex regex(QStringLiteral("\\s{2,}"));
    return regex;
}

// White space but not line breaks.
QString trimBlanks(const QString& text)
{
    const auto blank = [](QChar c) { return c.isSpace() && c != u'\n' && c != u'\r'; };
    // For text made only of blanks the two ends meet and the result is empty.
    qsizetype from = 0, to = text.size();
    while (from < to && blank(text.at(from))) ++from;
    while (to > from && blank(text.at(to - 1))) --to;
    return text.mid(from, to - from);
}

Gender orDefault(Gender gender, Gender fallback)
{
    return gender == Gender::Unknown ? fallback : gender;
}

}  // namespace

SpeakerResolver::SpeakerResolver(const VoicingServices& services, HeroLine onHeroLine)
    : m_services(services), m_onHeroLine(std::move(onHeroLine))
{
}

void SpeakerResolver::reset()
{
    m_roleLines.clear();
    m_recentUkrainian.clear();
}

SpeakerVerdict SpeakerResolver::resolve(const QString& input)
{
    const VoiceSettings& settings = *m_services.settings;
    CharacterLibrary& library = *m_services.library;
    const Gender fallback = settings.defaultGender();

    QString cleaned = SpeakerParser::stageDirection().replaceAll(input, QStringLiteral(" "));
    // Taking out a stage direction can leave blanks before the colon, so "Anna  : Hi" becomes
    // "Anna: Hi" before the label is split off. The next step turns a run of two or more blanks,
    // line breaks included, into one space.
    cleaned = blanksBeforeColon().replaceAll(cleaned, QStringLiteral(":"));
    cleaned = blankRuns().replaceAll(cleaned, QStringLiteral(" "));
    cleaned = trimBlanks(cleaned);

    const SpeakerParser::Split split = SpeakerParser::split(cleaned);
    const QString spoken = SpeakerParser::spokenText(split.line);

    // Counted in the spoken text after the split, so words of the label have no vote. Two female
    // forms against one male give a sure Female; a tie, including none at all, gives Unknown and
    // is not sure.
    const auto female = qsizetype(GrammarGender::femaleRegex().allMatches(spoken).size());
    const auto male = qsizetype(GrammarGender::maleRegex().allMatches(spoken).size());
    const Gender grammar = female > male ? Gender::Female : male > female ? Gender::Male : Gender::Unknown;
    const bool sure = female != male;

    VoicePitchMonitor::Estimate pitch;
    if (m_services.pitch) pitch = m_services.pitch->estimate(kPitchWindowSeconds);
    // Grammar outranks pitch: the measured pitch counts only when the forms tie and audio
    // detection is switched on.
    const Gender detected = sure ? grammar : settings.useAudioDetection() ? pitch.gender : Gender::Unknown;
    if (!sure && settings.useAudioDetection() && pitch.gender != Gender::Unknown && pitch.hz)
        m_services.write(QString::asprintf("speaker pitch %.0f Hz: ", double(*pitch.hz))
                         + (pitch.gender == Gender::Female ? QStringLiteral("female") : QStringLiteral("male")));

    SpeakerVerdict verdict;
    verdict.line = spoken;
    verdict.sure = sure;

    if (!split.speaker) {
        // With unique voices in game mode the line gets the shared unnamed role, and its gender
        // comes from grammar or the default, leaving pitch out. Otherwise pitch may decide too.
        if (settings.uniqueVoices() && !m_services.isVideoMode()) {
            verdict.role = kUnnamedRole;
            verdict.gender = orDefault(grammar, fallback);
        } else {
            verdict.gender = orDefault(detected, fallback);
        }
        return verdict;
    }

    const QString label = *split.speaker;
    const QString lowered = text::lower(label);
    const std::optional<GameCharacter> stored = library.character(label);
    // A gender confirmed for the character or a voice pinned to it makes the label a name, even if
    // it reads like a role.
    const bool known = stored
        && (stored->confirmedGender.has_value() || (stored->pinnedVoices && !stored->pinnedVoices->isEmpty()));
    const bool role = SpeakerParser::isRole(label);
    const bool group = SpeakerParser::isGroupRole(label);
    // The present line is counted before the test below, so a count above 1 means at least the
    // second line. Group roles are not counted.
    if (role && !group) m_roleLines[lowered] += 1;
    const bool seenBefore = m_roleLines.value(lowered) > 1 || stored.has_value();
    // A descriptive role label not in the library is treated as a passing role on its first line
    // (count 1) and as a character from the second (count 2). Other role labels stay roles unless
    // known.
    const bool named = known || !role || (SpeakerParser::isDescriptiveLabel(label) && seenBefore);

    if (named) {
        const GameCharacter hero = library.registerSpeaker(label, detected);
        if (m_onHeroLine) {
            std::optional<double> hz;
            if (pitch.hz) hz = double(*pitch.hz);
            m_onHeroLine(hero, spoken, hz);
        }
        // The confirmed gender first, then what the given name tells, then grammar or pitch,
        // the votes and the default.
        Gender gender;
        const Gender byName = GivenNames::of(label);
        // A confirmed gender ends the search even when its value is Unknown, which then gives the
        // default.
        if (hero.confirmedGender) gender = orDefault(*hero.confirmedGender, fallback);
        else if (byName != Gender::Unknown) gender = byName;
        else if (detected != Gender::Unknown) gender = detected;
        else if (hero.femaleVotes == hero.maleVotes) gender = fallback;
        else gender = hero.maleVotes > hero.femaleVotes ? Gender::Male : Gender::Female;
        verdict.speaker = label;
        verdict.gender = gender;
        return verdict;
    }

    // The lowercased label is the key, so "Guard" and "GUARD" count as the same role.
    verdict.role = lowered;
    const Gender byRole = SpeakerParser::roleGender(label);
    if (byRole != Gender::Unknown) {
        verdict.gender = byRole;
        // A gender told by the role replaces the grammar's verdict, but for a group it is marked
        // as not sure.
        verdict.sure = !group;
    } else {
        verdict.gender = orDefault(grammar, fallback);
    }
    return verdict;
}

bool SpeakerResolver::isUkrainianSubtitle(const QString& text)
{
    const QString setting = m_services.subtitlesLanguage();
    if (setting == QStringLiteral("uk")) return true;
    if (setting == QStringLiteral("ru") || setting == QStringLiteral("en")) return false;

    const bool looks = OCRFix::looksUkrainian(text);
    static const QString kRussianLetters = QStringLiteral("ыэъЫЭЪёЁ");
    bool russian = false;
    for (const QChar c : text)
        if (kRussianLetters.contains(c)) {
            russian = true;
            break;
        }
    // Keeps the last six verdicts. The present line is added before any return below, so lines
    // with a clear answer also shape the judgement of later unclear ones.
    if (m_recentUkrainian.size() >= 6) m_recentUkrainian.removeFirst();
    m_recentUkrainian.append(looks);
    if (looks) return true;
    if (russian) return false;
    const auto yes = m_recentUkrainian.count(true);
    // An unclear line follows a strict majority that includes its own "no": 4 of 6 gives true (8 >
    // 6), 3 of 6 gives false, and a first unclear line gives false.
    return yes * 2 > m_recentUkrainian.size();
}

}  // namespace tolveramin
