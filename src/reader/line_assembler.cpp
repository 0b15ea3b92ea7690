#include "reader/line_assembler.h"

#include "core/diagnostics.h"
#include "core/text.h"
#include "core/text_similarity.h"
#include "reader/line_assembly_context.h"
#include "reader/line_sink.h"
#include "reader/line_text.h"
#include "reader/speaker_labels.h"
#include "reader/subtitle_filters.h"
#include "reader/text_repair.h"

#include <vector>

namespace tolveramin {

namespace {

using text::Regex;

constexpr double kSameLine = TextSimilarity::kSameLine;

// A sentence end followed by more text: end marks, an optional closing quote or bracket,
// white space, and (not part of the match) the next non-space character.
const Regex& sentenceEnd()
{
    static const Regex r(QStringLiteral("[.!?…]+[»”)\"]?\\s+(?=\\S)"));
    return r;
}

// Leading white space, hyphens, dashes and bullets before a speaker label.
const Regex& leadingBullets()
{
    static const Regex r(QStringLiteral("^[\\s\\-–—•·]+"));
    return r;
}

// "|" standing alone before an English word is the pronoun "I" as text recognition reads it
// («Tobias: | will carry…»); the repair drops every "|", which loses the word.
const Regex& loneBar()
{
    static const Regex r(QStringLiteral("(?<=^|[\\s:])\\|(?=\\s+[A-Za-z])"));
    return r;
}

// A word followed by a period, comma, semicolon or colon at the start of a line: a speaker
// label whose colon was misread («Алекс. Пойдём»).
const Regex& misreadLabel()
{
    static const Regex r(QStringLiteral("^[A-Za-zА-Яа-яЁёІіЇїЄєҐґ]{3,20}[.,;:]\\s+"));
    return r;
}

QString trimmedOf(const QString& s, QStringView chars)
{
    qsizetype start = 0;
    qsizetype end = s.size();
    auto drop = [&](QChar c) { return chars.contains(c) || c.isSpace(); };
    while (start < end && drop(s.at(start))) ++start;
    while (end > start && drop(s.at(end - 1))) --end;
    return s.mid(start, end - start);
}

QString forLog(const QString& text, qsizetype chars)
{
    return Diagnostics::escaped(LineText::left(text, chars));
}

double millisecondsBetween(SteadyTime from, SteadyTime to)
{
    return secondsBetween(from, to) * 1000.0;
}

}  // namespace

LineAssembler::LineAssembler(const Clock& clock, const LineAssemblyContext& context,
                             LineSink& sink, TextRepair& repair, const SpeakerLabels& labels)
    : m_clock(clock),
      m_context(context),
      m_sink(sink),
      m_repair(repair),
      m_labels(labels),
      m_statistics(context),
      m_video(clock, context, sink, m_statistics)
{
}

void LineAssembler::startReading()
{
    m_lastRecognizedText.clear();
    m_pendingCandidate.clear();
    m_activeLineStart.reset();
    m_knownSpeakers.clear();
}

void LineAssembler::stopReading()
{
    m_gameHoldText.clear();
    m_video.drop();
}

bool LineAssembler::englishAllowed() const
{
    if (m_context.videoMode()) return false;
    const QString subtitles = m_context.gameSubtitles();
    return subtitles == u"en" || subtitles == u"auto";
}

QSet<QString> LineAssembler::heroNames() const
{
    QSet<QString> names(m_knownSpeakers.begin(), m_knownSpeakers.end());
    for (const QString& name : m_context.characterNames()) names.insert(name);
    return names;
}

bool LineAssembler::sameTypingLine(const QString& newer, const QString& older) const
{
    const SpeakerSplit n = m_labels.split(newer);
    const SpeakerSplit o = m_labels.split(older);
    if (!n.speaker || !o.speaker || *n.speaker != *o.speaker) return false;
    const QString ln = LineText::letters(n.line);
    const QString lo = LineText::letters(o.line);
    const qsizetype lengthOld = LineText::length(lo);
    if (lengthOld <= 3 || LineText::length(ln) < lengthOld - 2) return false;
    const qsizetype head = std::max<qsizetype>(lengthOld - 6, 4);
    return TextSimilarity::ratio(LineText::left(ln, head), LineText::left(lo, head)) >= 0.7;
}

void LineAssembler::handle(const QString& input, std::optional<SteadyTime> seenAt)
{
    const SteadyTime now = m_clock.now();
    const bool video = m_context.videoMode();

    QString candidate = loneBar().replaceAll(input, QStringLiteral("I"));
    if (!video || m_context.videoSource() == u"ru") {
        const bool ukrainian = m_context.dubLanguage() == DubLanguage::Ukrainian
            && m_context.gameSubtitles() != u"ru";
        candidate = m_repair.fixRecognition(candidate, ukrainian);
    }

    if (video) m_video.timingStep(candidate.isEmpty());

    if (!video && !m_gameHoldText.isEmpty()) {
        if (!candidate.isEmpty() && candidate != m_gameHoldText
            && (LineText::extends(candidate, m_gameHoldText)
                || sameTypingLine(candidate, m_gameHoldText)))
            m_gameHoldLast = now;
        if (!candidate.isEmpty())
            m_gameEmptySince.reset();
        else if (!m_gameEmptySince)
            m_gameEmptySince = now;

        // A finished sentence is voiced sooner: it is unlikely to grow on.
        const bool ended = LineText::endsSentence(m_gameHoldText);
        if (m_gameEmptySince && secondsBetween(*m_gameEmptySince, now) > (ended ? 0.25 : 0.6))
            flushGameHold();
        else if (secondsBetween(m_gameHoldLast, now) > (ended ? kSettleEnded : kSettleOpen)
                 || secondsBetween(m_gameHoldStart, now) > kHoldLongest)
            flushGameHold();
    }

    if (m_context.isRunning() && LineText::length(candidate) > 2) {
        confirm(candidate, now, std::min(seenAt.value_or(now), now), video);
        return;
    }
    if (!candidate.isEmpty()) return;  // 1 or 2 characters are noise; nothing while stopped

    m_pendingCandidate.clear();
    if (m_activeLineStart && secondsBetween(m_lastSeenText, now) > 0.3) {
        // The empty zone was noticed up to one recognition late.
        recordShown(secondsBetween(*m_activeLineStart, m_lastSeenText) + 0.3);
        m_activeLineStart.reset();
    }
    if (secondsBetween(m_lastSeenText, now) > 0.7) {
        // The same subtitle shown again later is a new line.
        m_lastRecognizedText.clear();
        m_sink.forgetSpokenLine();
        m_video.forgetFlushed();
    }
}

std::optional<SteadyTime> LineAssembler::settlesAt() const
{
    if (m_gameHoldText.isEmpty() || m_context.videoMode()) return std::nullopt;
    const double quiet = LineText::endsSentence(m_gameHoldText) ? kSettleEnded : kSettleOpen;
    // The hold ends once more than its time has passed: a millisecond past it.
    const auto past = std::chrono::milliseconds(1);
    return std::min(m_gameHoldLast + fromSeconds(quiet), m_gameHoldStart + fromSeconds(kHoldLongest)) + past;
}

void LineAssembler::confirm(const QString& candidate, SteadyTime now, SteadyTime seenAt, bool video)
{
    m_lastSeenText = now;
    const double toLast = TextSimilarity::ratio(candidate, m_lastRecognizedText);
    const qsizetype length = LineText::length(candidate);
    const qsizetype lastLength = LineText::length(m_lastRecognizedText);
    const bool newLine = video
        ? length >= lastLength + 3 || toLast < kSameLine
        : (length > lastLength && LineText::extends(candidate, m_lastRecognizedText))
            || toLast < kSameLine;
    if (!newLine) return;  // the confirmed line read again

    if (TextSimilarity::ratio(candidate, m_pendingCandidate) < kSameLine) {
        m_pendingCandidate = candidate;  // a first read only
        m_pendingSince = seenAt;         // the line is on screen since its zone changed
        return;
    }

    m_lastRecognizedText = candidate;
    Diagnostics::write(QStringLiteral("line confirmed in %1 ms: %2")
                           .arg(millisecondsBetween(m_pendingSince, now), 0, 'f', 0)
                           .arg(forLog(candidate, 40)));

    if (video) {
        if (m_activeLineStart) recordShown(secondsBetween(*m_activeLineStart, now));
        m_activeLineStart = m_pendingSince;
        m_activeLineChars = length;
        m_video.grow(candidate, m_pendingSince);
        return;
    }

    if (!m_gameHoldText.isEmpty() && !LineText::extends(candidate, m_gameHoldText)
        && !sameTypingLine(candidate, m_gameHoldText))
        flushGameHold();  // the old line is voiced before the new one takes its place
    if (m_gameHoldText.isEmpty()) {
        m_gameHoldStart = m_pendingSince;
        m_gameHoldSent.clear();
        // An empty zone noticed under the previous hold says nothing about this line.
        m_gameEmptySince.reset();
    }
    m_gameHoldText = candidate;
    m_gameHoldLast = now;
    prefetchEnglish(candidate);
    flushGameSentences();
}

void LineAssembler::flushGameHold()
{
    const QString text = m_gameHoldText;
    const SteadyTime start = m_gameHoldStart;
    const QString sent = m_gameHoldSent;
    m_gameHoldText.clear();
    m_gameHoldSent.clear();
    if (!m_context.isRunning() || text.isEmpty()) return;
    // Voiced ahead almost whole: line voicing would have only a few characters to add.
    if (!sent.isEmpty() && LineText::length(sent) >= LineText::length(text) - 3) return;

    const SteadyTime now = m_clock.now();
    if (secondsBetween(start, now) > 0.6)
        Diagnostics::write(QStringLiteral("game subtitle settled after %1 ms: %2")
                               .arg(millisecondsBetween(start, now), 0, 'f', 0)
                               .arg(forLog(text, 50)));
    voiceGameCandidate(text, start, false);
}

void LineAssembler::flushGameSentences()
{
    if (!m_context.isRunning()) return;
    // Stacked subtitles are voiced when they settle.
    if (m_labels.lines(m_gameHoldText).size() > 1) return;
    const std::vector<Regex::Match> ends = sentenceEnd().allMatches(m_gameHoldText);
    if (ends.empty()) return;
    const QString head = m_gameHoldText.left(ends.back().end).trimmed();
    if (LineText::length(m_labels.split(head).line) <= 29) return;
    if (LineText::length(head) < LineText::length(m_gameHoldSent) + 25) return;

    m_gameHoldSent = head;
    Diagnostics::write(QStringLiteral("game sentence ahead of line end (%1 ms): %2")
                           .arg(millisecondsBetween(m_gameHoldStart, m_clock.now()), 0, 'f', 0)
                           .arg(Diagnostics::escaped(LineText::right(head, 50))));
    voiceGameCandidate(head, m_gameHoldStart, true);
}

void LineAssembler::voiceGameCandidate(const QString& text, SteadyTime shownAt, bool partial)
{
    QStringList normalized;
    for (const QString& line : m_labels.lines(text)) normalized << normalizeSpeakerPrefix(line);
    const QString joined = normalized.join(u' ');
    const QStringList lines = m_labels.lines(joined);
    const bool english = englishAllowed();
    const bool namedOnly = m_context.namedOnly();

    QStringList kept;
    bool anyInterface = false;
    for (const QString& line : lines) {
        if (SubtitleFilters::isInterfaceText(line, english, m_labels)) {
            anyInterface = true;
            continue;
        }
        if (namedOnly && !m_labels.split(line).speaker) continue;
        kept << line;
    }
    if (kept.isEmpty()) {
        if (anyInterface)
            Diagnostics::write(QStringLiteral("skip interface text: ") + forLog(joined, 40));
        return;
    }
    if (lines.size() > 1)
        Diagnostics::write(QStringLiteral("stacked subtitles: %1 lines").arg(lines.size()));

    m_sink.showRecognized(joined);

    // A head voiced ahead belongs to the subtitle already on screen.
    if (!(partial && m_activeLineStart == shownAt)) {
        if (m_activeLineStart && *m_activeLineStart != shownAt)
            recordShown(secondsBetween(*m_activeLineStart, m_clock.now()));
        m_activeLineStart = shownAt;
    }
    m_activeLineChars = LineText::length(joined);

    for (qsizetype i = 0; i < kept.size(); ++i) {
        const QString& line = kept.at(i);
        const SteadyTime deadline =
            m_clock.now() + fromSeconds(expectedShowTime(LineText::length(line)));
        m_sink.speakLine(line, deadline, shownAt, kept.size() > 1 && i != kept.size() - 1);
    }
}

QString LineAssembler::normalizeSpeakerPrefix(const QString& line)
{
    const QString s = leadingBullets().replaceFirst(line, QString());
    const SpeakerSplit split = m_labels.split(s);
    if (split.speaker) {
        const QString& speaker = *split.speaker;
        const qsizetype length = LineText::length(speaker);
        if (length >= 3 && length <= 30) m_knownSpeakers.insert(speaker);
        // The recognition lost the beginning of a known name («лекс:» for «Алекс:»). The
        // label is only replaced where it stands at the start of the line as read.
        const QString spokenLabel = LineText::left(s, length);
        if (length > 3 && text::lower(spokenLabel) == text::lower(speaker)) {
            const QString tail = text::lower(speaker);
            for (const QString& known : m_knownSpeakers)
                if (known != speaker && text::lower(known).endsWith(tail))
                    return known + s.mid(spokenLabel.size());
        }
        return s;
    }

    const std::optional<Regex::Match> match = misreadLabel().firstMatch(s);
    if (!match) return s;
    const QString word = text::lower(trimmedOf(match->groups.at(0), u" .,;:"));
    for (const QString& known : m_knownSpeakers) {
        const QString k = text::lower(known);
        if (k == word || (LineText::length(word) >= 4 && k.endsWith(word)))
            return known + QStringLiteral(": ") + s.mid(match->end);
    }
    return s;
}

void LineAssembler::prefetchEnglish(const QString& text)
{
    if (!englishAllowed()) return;
    const QString line = m_labels.split(text).line.trimmed();
    if (!SubtitleFilters::isEnglishText(line) || !LineText::endsSentence(line)) return;
    m_repair.prefetchEnglish(line, m_context.dubLanguage(), heroNames());
}

void LineAssembler::recordShown(double seconds)
{
    m_statistics.record(seconds, m_activeLineChars, m_activeLineStart);
}

}  // namespace tolveramin
