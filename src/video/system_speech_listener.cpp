/*
 * Splits a transcript into sentences and reduces text to a comparable form, beside a listener
 * whose start() reports failure and whose feed() discards its samples. Both text functions walk
 * graphemes, so a letter and its combining marks stay together. The sink and the origin are set
 * under one lock.
 */
#include "video/system_speech_listener.h"

#include "core/diagnostics.h"
#include "core/text.h"
#include "features/l10n.h"

namespace tolveramin {

namespace {

bool isSentenceMark(const QString& character)
{
    return character == u"." || character == u"!" || character == u"?" || character == u"…";
}

// Unlike QString::trimmed(), this leaves line breaks at the ends in place.
QString trimmedOfSpacesAndTabs(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && (text.at(from) == u' ' || text.at(from) == u'\t')) ++from;
    while (to > from && (text.at(to - 1) == u' ' || text.at(to - 1) == u'\t')) --to;
    return text.mid(from, to - from);
}

}  // namespace

// "Hi. It is 3.5 m" gives "Hi." (complete, offset 0) and "It is 3.5 m" (incomplete, offset 3). The
// second offset points at the space, because gathering restarts right after the mark and trimming
// does not move it.
QList<SystemSpeechListener::Sentence> SystemSpeechListener::sentences(const QString& transcript)
{
    const QStringList characters = text::graphemes(transcript);
    QList<Sentence> out;
    QString collector;
    qsizetype offset = 0;
    for (qsizetype i = 0; i < characters.size(); ++i) {
        if (collector.isEmpty()) offset = i;
        collector += characters.at(i);
        // In a run of marks only the last can end the sentence: in "What?!" the "?" is followed by
        // "!", not a space, so both stay in one piece.
        const bool ends = isSentenceMark(characters.at(i))
                       && (i + 1 == characters.size() || characters.at(i + 1) == u" ");
        if (!ends) continue;
        const QString piece = trimmedOfSpacesAndTabs(collector);
        if (!piece.isEmpty()) out.append(Sentence{piece, true, offset});
        collector.clear();
    }
    const QString rest = trimmedOfSpacesAndTabs(collector);
    if (!rest.isEmpty()) out.append(Sentence{rest, false, offset});
    return out;
}

// "It's 5!" becomes "its5". A grapheme is judged by its first code point and kept whole, combining
// marks included.
QString SystemSpeechListener::norm(const QString& text)
{
    QString out;
    for (const QString& character : text::graphemes(text::lower(text))) {
        char32_t first = character.at(0).unicode();
        // A character beyond the first 65536 takes two UTF-16 units, and the letter test needs
        // them joined into one code point.
        if (character.size() > 1 && character.at(0).isHighSurrogate() && character.at(1).isLowSurrogate())
            first = QChar::surrogateToUcs4(character.at(0), character.at(1));
        if (QChar::isLetterOrNumber(first)) out += character;
    }
    return out;
}

SpeechReadiness SystemSpeechListener::readiness(const QString&) { return SpeechReadiness::Unsupported; }

void SystemSpeechListener::setOnPhrase(PhraseSink sink)
{
    const std::lock_guard lock(m_lock);
    m_onPhrase = std::move(sink);
}

void SystemSpeechListener::setOrigin(SteadyTime origin)
{
    const std::lock_guard lock(m_lock);
    m_origin = origin;
}

// Finishes without suspending; the failure carries a translated text for the user and a fixed one
// for the log.
QCoro::Task<Result<void>> SystemSpeechListener::start(QString language)
{
    Diagnostics::write(QStringLiteral("video speech (system): no streaming recogniser for ")
                       + Diagnostics::escaped(language));
    co_return Failure{FailureKind::Unsupported,
                      L10n::tr(QStringLiteral(
                          "На этом компьютере нет системного распознавания речи — выберите локальное распознавание.")),
                      QStringLiteral("video speech (system): unsupported")};
}

QCoro::Task<void> SystemSpeechListener::stop() { co_return; }

// Never started: nothing listens.
void SystemSpeechListener::feed(std::span<const float>, double) {}

}  // namespace tolveramin
