/*
 * Moves each caption through three texts: growing, flushed and held. grow() replaces the growing
 * text while the caption extends it; timingStep() or a different caption settles it through
 * flushGrowing(), which cuts the words already seen in the flushed text and adds the rest to the
 * held phrase. releaseHeld() sends that phrase to the sink with its times. Both closing steps
 * clear their text first and send nothing when reading is not running.
 */
#include "reader/video_subtitle_settler.h"

#include "core/diagnostics.h"
#include "core/text.h"
#include "core/text_similarity.h"
#include "reader/display_statistics.h"
#include "reader/line_assembly_context.h"
#include "reader/line_sink.h"
#include "reader/line_text.h"

#include <algorithm>
#include <array>

namespace tolveramin {

namespace {

using text::Regex;

struct Replacement {
    Regex pattern;
    QString by;
};

const std::array<Replacement, 6>& cleaning()
{
    static const std::array<Replacement, 6> replacements{{
        // sound notes of up to 30 characters, an unclosed bracket to the end, note signs
        {Regex(QStringLiteral("\\[[^\\]]{1,30}\\]|\\[[^\\]]*$|\\([^)]{1,30}\\)|♪+")),
         QStringLiteral(" ")},
        // leading quote marks, chevrons, bullets and dashes
        {Regex(QStringLiteral("^[\\s>»›\"“•·▪\\-–—]+")), QString()},
        // runs of chevrons inside the text
        {Regex(QStringLiteral("\\s[>»›]{2,}\\s*")), QStringLiteral(" ")},
        // "l've", "l'm", "l'll", "l'd": a lower-case l misread for I
        {Regex(QStringLiteral("\\bl(?=['’](ve|m|ll|d)\\b)")), QStringLiteral("I")},
        // a lone vertical bar read for I
        {Regex(QStringLiteral("(?<=^|\\s)\\|(?=\\s|$)")), QStringLiteral("I")},
        {Regex(QStringLiteral("\\s{2,}")), QStringLiteral(" ")},
    }};
    return replacements;
}

QString joinedLetters(const QStringList& words, qsizetype count)
{
    QString out;
    for (qsizetype i = 0; i < count; ++i) out += LineText::letters(words.at(i));
    return out;
}

bool startsWithUpperLetter(const QString& s)
{
    if (s.isEmpty()) return false;
    char32_t cp = s.at(0).unicode();
    // A letter outside the basic plane takes two QChars and has to be joined before it can be
    // classified.
    if (s.at(0).isHighSurrogate() && s.size() > 1) cp = QChar::surrogateToUcs4(s.at(0), s.at(1));
    return QChar::isLetter(cp) && QChar::isUpper(cp);
}

}  // namespace

VideoSubtitleSettler::VideoSubtitleSettler(const Clock& clock,
                                           const LineAssemblyContext& context, LineSink& sink,
                                           const DisplayStatistics& statistics)
    : m_clock(clock), m_context(context), m_sink(sink), m_statistics(statistics)
{
}

QString VideoSubtitleSettler::clean(const QString& caption)
{
    QString s = caption;
    for (const Replacement& r : cleaning()) s = r.pattern.replaceAll(s, r.by);
    return LineText::trimBlanks(s);
}

// Compares letters only, so spacing and word breaks do not matter. For "We have to go" followed by
// "to go home" the head "to go" equals the end of the previous caption, which makes two repeated
// words.
std::optional<int> VideoSubtitleSettler::overlap(const QString& previous,
                                                 const QStringList& next)
{
    const QString lp = LineText::letters(previous);
    const qsizetype lengthPrevious = LineText::length(lp);
    if (lengthPrevious <= 2) return std::nullopt;
    // Longest head first, so the first match is the largest count.
    for (qsizetype k = next.size(); k >= 1; --k) {
        const QString head = joinedLetters(next, k);
        const qsizetype lengthHead = LineText::length(head);
        // Under three letters a match would mean little; the two extra letters allow for misread
        // ones.
        if (lengthHead < 3 || lengthHead > lengthPrevious + 2) continue;
        if (TextSimilarity::ratio(LineText::right(lp, lengthHead), head) >= TextSimilarity::kSameLine)
            return int(k);
    }
    return std::nullopt;
}

// Finds a repetition that overlap() misses because `next` has other or more words before it. A
// previous caption under 8 letters is too short an anchor and gives 0.
int VideoSubtitleSettler::afterAnchor(const QString& previous, const QStringList& next)
{
    const QString lp = LineText::letters(previous);
    const qsizetype lengthPrevious = LineText::length(lp);
    if (lengthPrevious < 8) return 0;
    const QString anchor = LineText::right(lp, std::min<qsizetype>(16, lengthPrevious));
    const qsizetype lengthAnchor = LineText::length(anchor);
    QString acc;
    int answer = 0;
    for (qsizetype i = 0; i < next.size(); ++i) {
        acc += LineText::letters(next.at(i));
        if (acc.endsWith(anchor)
            || (LineText::length(acc) >= lengthAnchor
                && TextSimilarity::ratio(LineText::right(acc, lengthAnchor), anchor) >= 0.88))
            answer = int(i + 1);
    }
    return answer;
}

void VideoSubtitleSettler::timingStep(bool candidateEmpty)
{
    const SteadyTime now = m_clock.now();
    if (!m_growText.isEmpty()) {
        // A caption that ends a sentence rarely grows on; one without an end may still.
        const double quiet = LineText::endsSentence(m_growText) ? 0.4 : 1.8;
        if (candidateEmpty || secondsBetween(m_growLast, now) > quiet
            || secondsBetween(m_growStart, now) > 5.5)
            flushGrowing();
    }
    // A held phrase waits while a caption is growing, since that caption may complete it. With an
    // empty zone both steps run in one call: the caption settles into the phrase and the phrase
    // goes out.
    if (!m_heldText.isEmpty() && m_growText.isEmpty()) {
        if (candidateEmpty || secondsBetween(m_heldSince, now) > 1.5) releaseHeld();
    }
}

void VideoSubtitleSettler::grow(const QString& confirmed, SteadyTime firstRead)
{
    const QString cleaned = clean(confirmed);
    if (LineText::length(cleaned) <= 1) return;  // sound notes only
    if (!m_growText.isEmpty() && !LineText::extends(cleaned, m_growText))
        flushGrowing();  // a different caption replaced the growing one
    // Only the first reading sets the start; later growth keeps it, so the phrase is timed from
    // when the caption appeared.
    if (m_growText.isEmpty()) m_growStart = firstRead;
    m_growText = cleaned;
    m_growLast = m_clock.now();
}

// The times need no reset, as each is set anew when its text starts again from empty.
void VideoSubtitleSettler::drop()
{
    m_growText.clear();
    m_heldText.clear();
    m_flushedText.clear();
}

void VideoSubtitleSettler::flushGrowing()
{
    const QString text = m_growText;
    m_growText.clear();
    if (!m_context.isRunning() || text.isEmpty()) return;

    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    // The two searches complement each other; the larger count wins, and 0 means nothing was
    // repeated.
    const int repeated = std::max(overlap(m_flushedText, words).value_or(0),
                                  afterAnchor(m_flushedText, words));
    // Must be worked out before the flushed text is overwritten. After "We have to go", the
    // caption "to go home now." repeats two words of an unfinished sentence, so "home now."
    // continues it.
    const bool continues = repeated >= 1 && !LineText::endsSentence(m_flushedText);
    // The whole caption is kept, not just its new words, because the next one is compared with
    // what stood on screen.
    m_flushedText = text;
    const QString rest = words.mid(repeated).join(u' ');
    if (LineText::letterCount(rest) < 2) return;  // the caption only repeated the last one

    const SteadyTime now = m_clock.now();
    Diagnostics::write(QStringLiteral("video subtitle settled after %1 ms: %2")
                           .arg(qint64(secondsBetween(m_growStart, now) * 1000))
                           .arg(Diagnostics::escaped(LineText::left(rest, 50))));

    if (repeated == 0 && !m_heldText.isEmpty() && startsWithUpperLetter(rest))
        releaseHeld();  // a new sentence begins
    if (m_heldText.isEmpty()) {
        m_heldStart = m_growStart;
        // Start and continuation belong to the first piece; pieces joined later leave them alone.
        m_heldContinues = continues;
        m_heldText = rest;
    } else {
        m_heldText += u' ' + rest;
    }
    m_heldSince = now;
    if (LineText::endsSentence(m_heldText) || LineText::length(m_heldText) > 109) releaseHeld();
}

void VideoSubtitleSettler::releaseHeld()
{
    const QString text = m_heldText;
    m_heldText.clear();
    if (!m_context.isRunning() || text.isEmpty()) return;
    VideoPhrase phrase;
    phrase.text = text;
    phrase.start = secondsBetween(m_context.videoStartedAt(), m_heldStart);
    const double shown = m_statistics.expectedShowTime(LineText::length(text));
    // The phrase ends half a second before the expected show time but lasts at least 1.2 seconds:
    // 3.0 gives 2.5, while 1.5 gives 1.2.
    phrase.end = phrase.start + std::max(shown - 0.5, 1.2);
    phrase.continues = m_heldContinues;
    phrase.fromBrowser = false;
    m_sink.videoPhrase(phrase);
}

}  // namespace tolveramin
