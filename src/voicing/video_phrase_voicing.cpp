#include "voicing/video_phrase_voicing.h"

#include "core/diagnostics.h"
#include "core/text.h"
#include "speakers/voice_pitch_monitor.h"
#include "speech/voice_settings.h"
#include "textfix/game_dictionary.h"
#include "video/video_settings.h"
#include "voicing/line_journal.h"
#include "voicing/voicing_hub.h"
#include "voicing/voicing_speech.h"

#include <QCoroTimer>
#include <QRegularExpression>

#include <cmath>

namespace tolveramin {

namespace {

constexpr double kSubtitleLookBack = 0.3;
constexpr double kSubtitleLookBackAgain = 1.0;
constexpr double kHeardMinSpan = 0.6;
constexpr double kSubtitleDuration = 1.3;
constexpr double kPollSeconds = 0.1;
constexpr int kHistoryLimit = 50;

QString prefix(const QString& text, int n) { return Diagnostics::escaped(text::graphemePrefix(text, n)); }

}  // namespace

VideoPhraseVoicing::VideoPhraseVoicing(VoicingServices services, Parts parts)
    : m_services(std::move(services)), m_parts(std::move(parts))
{
    Q_ASSERT(m_parts.video);
}

VideoPhraseVoicing::~VideoPhraseVoicing() { *m_alive = false; }

bool VideoPhraseVoicing::speechMethod() const
{
    return m_parts.video->mode() == AppMode::Video && m_parts.video->method() == VideoMethod::Speech;
}

void VideoPhraseVoicing::reset()
{
    cancel();
    m_context.clear();
    m_lastGender.reset();
    m_cues.clear();
}

void VideoPhraseVoicing::cancel()
{
    ++m_generation;
    m_waiting.clear();
}

// ---- admission ---------------------------------------------------------------------------

void VideoPhraseVoicing::phrase(const VideoPhrase& phrase)
{
    VoicingHub& hub = *m_services.hub;
    if (!hub.isRunning() || m_parts.video->mode() != AppMode::Video) return;
    if (m_parts.hardPaused && m_parts.hardPaused()) return;

    Waiting waiting;
    waiting.phrase = phrase;
    if (phrase.language && !phrase.language->isEmpty()) {
        waiting.from = *phrase.language;
    } else if (const QString source = m_parts.video->effectiveSource(); source == QLatin1String("auto")) {
        const std::optional<QString> detected = m_parts.detect ? m_parts.detect(phrase.text) : std::nullopt;
        waiting.from = detected && !detected->isEmpty() ? *detected : QStringLiteral("en");
    } else {
        waiting.from = source;
    }
    if (m_parts.video->heard() != waiting.from) m_parts.video->setHeard(waiting.from);
    waiting.to = m_services.settings->dubLanguage();
    const SteadyTime origin = m_parts.startedAt ? m_parts.startedAt() : clock().now();
    waiting.startDate = origin + fromSeconds(phrase.start);
    // Heard speech is measured while the pitch of the phrase's own time is fresh.
    if (speechMethod()) waiting.pick = pickVoice(phrase, waiting.startDate, false);

    hub.showSource(phrase.text);
    hub.setPipeline(Pipeline::Translating);
    m_waiting.push_back(std::move(waiting));
    if (!m_draining) drain();
}

QCoro::Task<void> VideoPhraseVoicing::drain()
{
    const std::shared_ptr<bool> alive = m_alive;
    m_draining = true;
    while (!m_waiting.empty()) {
        Waiting next = std::move(m_waiting.front());
        m_waiting.pop_front();
        co_await voice(std::move(next), m_generation);
        if (!*alive) co_return;
    }
    m_draining = false;
}

// ---- one phrase ----------------------------------------------------------------------------

QCoro::Task<void> VideoPhraseVoicing::voice(Waiting w, quint64 generation)
{
    const std::shared_ptr<bool> alive = m_alive;
    VoicingHub& hub = *m_services.hub;
    VoiceSettings& settings = *m_services.settings;
    auto over = [&] { return !*alive || generation != m_generation || !hub.isRunning(); };
    if (over()) co_return;

    const QString text = w.phrase.text;
    const QString dubCode = languageCode(w.to);
    QString translation;
    bool intoAnotherLanguage = false;
    std::optional<QString> fixed =
        m_services.dictionary ? m_services.dictionary->fix(text, dubCode) : std::nullopt;
    if (fixed) {
        translation = *fixed;
    } else {
        const Gender gender = w.pick ? w.pick->gender : m_lastGender.value_or(settings.defaultGender());
        Result<QString> translated(Failure{FailureKind::Unsupported, QStringLiteral("переводчик не подключён"),
                                           QStringLiteral("no translator")});
        if (m_parts.translate) translated = co_await m_parts.translate(text, w.from, w.to, gender, m_context);
        if (!*alive) co_return;
        if (!translated) {
            if (generation == m_generation)
                hub.setStatus(QStringLiteral("Перевод недоступен: ") + translated.failure().userText);
            m_services.write(QStringLiteral("video translate FAIL ") + w.from + u'>' + dubCode + u' '
                             + translated.failure().logText);
            co_return;
        }
        translation = translated.value();
        // "pt-BR" heard and "pt-BR" dubbed is the same language; only the first two letters count.
        intoAnotherLanguage = w.from.left(2).compare(dubCode.left(2), Qt::CaseInsensitive) != 0;
    }

    const bool fromSubtitles = !speechMethod();
    if (fromSubtitles && m_services.pitch) {
        // The speaker's voice may start a little after the caption: wait a moment for it.
        const SteadyTime until = w.startDate + fromSeconds(kVoiceWaitSeconds);
        auto heard = [&] { return estimate(w.startDate - fromSeconds(kSubtitleLookBack), clock().now()).hz.has_value(); };
        while (!heard() && clock().now() < until) {
            if (m_parts.sleep) co_await m_parts.sleep(kPollSeconds);
            else co_await QCoro::sleepFor(std::chrono::milliseconds(100));
            if (!*alive) co_return;
        }
    }

    if (over() || (m_parts.hardPaused && m_parts.hardPaused()) || translation.trimmed().isEmpty()) co_return;
    m_context.append({text, translation});
    while (m_context.size() > kContextPairs) m_context.removeFirst();
    const Pick pick = w.pick ? *w.pick : pickVoice(w.phrase, w.startDate, fromSubtitles);

    const SteadyTime now = clock().now();
    m_services.write(QString::asprintf("video latency: %.2fs from subtitle to voice queue", secondsBetween(w.startDate, now)));

    const std::optional<QString> label =
        pick.speaker ? std::optional(QStringLiteral("Голос %1").arg(pick.speaker->number)) : std::nullopt;
    hub.showLine(translation, label, pick.gender);
    SubtitleLine line;
    line.speaker = label;
    line.gender = pick.gender;
    line.source = text;
    line.translated = translation;
    line.isTranslation = intoAnotherLanguage;
    hub.addToHistory(line);
    m_cues.append(VideoCue{w.phrase.start, w.phrase.end, text, translation});

    const double duration = std::max(0.0, w.phrase.end - w.phrase.start);
    const SteadyTime deadline = now + fromSeconds(budgetSeconds(duration));
    const VoiceProvider provider = settings.provider();
    const std::optional<QString> voiceID =
        pick.speaker && pick.speaker->voiceID ? pick.speaker->voiceID : settings.voiceID(pick.gender, provider);
    if (m_services.speech)
        m_services.speech->enqueue(speechLine(translation, pick.gender, voiceID, provider, w.to, emotion(translation), deadline));

    if (m_services.journal) {
        JournalLine entry;
        entry.speaker = label;
        entry.gender = pick.gender;
        entry.source = text;
        entry.spoken = translation;
        entry.language = w.to;
        entry.provider = settings.provider();
        if (entry.provider == VoiceProvider::ElevenLabs && settings.savedKeys().contains(VoiceProvider::ElevenLabs))
            entry.elevenModel = settings.elevenModel();
        m_services.journal->add(entry);
    }
    m_services.write(QString::asprintf("video line %s>%s %.1fs: ", qUtf8Printable(w.from), qUtf8Printable(dubCode), duration)
                     + prefix(text, 40) + QStringLiteral(" → ") + prefix(translation, 40));
}

// ---- the voice pick ------------------------------------------------------------------------

VoicePitchMonitor::Estimate VideoPhraseVoicing::estimate(SteadyTime from, SteadyTime to) const
{
    if (!m_services.pitch) return {};
    // The monitor counts its own seconds: both ends are moved back from now by as much.
    const SteadyTime now = clock().now();
    const double monitorNow = m_services.pitch->now();
    return m_services.pitch->estimate(monitorNow - secondsBetween(from, now), monitorNow - secondsBetween(to, now));
}

Gender VideoPhraseVoicing::genderByPitch(std::optional<float> hz, std::optional<Gender> previous, bool continues,
                                         Gender fallback)
{
    if (continues && previous && (!hz || (*hz > 130 && *hz < 200))) return *previous;
    if (!hz) return previous.value_or(fallback);
    if (*hz >= 167) return Gender::Female;
    if (*hz <= 145) return Gender::Male;
    if (previous) return *previous;
    return *hz >= 158 ? Gender::Female : Gender::Male;
}

VideoPhraseVoicing::Pick VideoPhraseVoicing::pickVoice(const VideoPhrase& phrase, SteadyTime startDate, bool fromSubtitles)
{
    const SteadyTime now = clock().now();
    const SteadyTime origin = m_parts.startedAt ? m_parts.startedAt() : now;
    const VoicePitchMonitor::Estimate heard = fromSubtitles
        ? estimate(startDate - fromSeconds(kSubtitleLookBack), now)
        : estimate(startDate, origin + fromSeconds(std::max(phrase.end, phrase.start + kHeardMinSpan)));
    VoiceSettings& settings = *m_services.settings;

    if (m_parts.video->separateVoices() && m_parts.speakers) {
        const double duration = fromSubtitles ? kSubtitleDuration : std::max(0.0, phrase.end - phrase.start);
        std::optional<VideoSpeakers::Speaker> speaker = m_parts.speakers->speaker(heard.hz, heard.gender, settings, duration);
        Pick pick;
        pick.speaker = speaker;
        pick.gender = speaker ? speaker->gender : (heard.hz ? heard.gender : settings.defaultGender());
        return pick;
    }

    std::optional<float> hz = heard.hz;
    if (!hz && fromSubtitles) hz = estimate(startDate - fromSeconds(kSubtitleLookBackAgain), now).hz;
    const std::optional<Gender> previous = m_lastGender;
    const Gender gender = genderByPitch(hz, previous, phrase.continues, settings.defaultGender());
    const QString prev = !previous ? QStringLiteral("—") : *previous == Gender::Female ? QStringLiteral("f") : QStringLiteral("m");
    m_services.write(QStringLiteral("video gender: ") + (gender == Gender::Female ? QStringLiteral("female") : QStringLiteral("male")) + QStringLiteral(" hz ")
                     + (hz ? QString::number(std::lround(*hz)) : QStringLiteral("—")) + QStringLiteral(" prev ") + prev
                     + (phrase.continues ? QStringLiteral(" cont") : QString()));
    m_lastGender = gender;
    return Pick{gender, std::nullopt};
}

// ---- the spoken line -----------------------------------------------------------------------

Emotion VideoPhraseVoicing::emotion(const QString& translation)
{
    Emotion emotion = EmotionMarks::detectMarks(translation);
    const std::optional<WordCue> cue = EmotionMarks::findCue(translation);
    if (!cue) return emotion;
    switch (*cue) {
    case WordCue::Hostile:
        if (emotion == Emotion::Neutral || emotion == Emotion::Question) return Emotion::Excited;
        if (emotion == Emotion::Excited) return Emotion::Shout;
        return emotion;
    case WordCue::Joyful: return emotion == Emotion::Neutral ? Emotion::Excited : emotion;
    case WordCue::Pleading: return emotion == Emotion::Neutral ? Emotion::Hesitant : emotion;
    case WordCue::Quiet:
        if (emotion == Emotion::Neutral || emotion == Emotion::Question || emotion == Emotion::Hesitant)
            return Emotion::Whisper;
        return emotion;
    }
    return emotion;
}

double VideoPhraseVoicing::budgetSeconds(double duration)
{
    return std::max(std::max(0.0, duration) * 1.05 + 0.3, kMinBudget);
}

SpeechLine VideoPhraseVoicing::speechLine(const QString& translation, Gender gender, const std::optional<QString>& voiceID,
                                          VoiceProvider provider, DubLanguage language, Emotion emotion, SteadyTime deadline)
{
    SpeechLine line;
    line.text = translation;
    line.gender = gender;
    line.voiceID = voiceID;
    line.provider = provider;
    line.language = language;
    line.emotion = emotion;
    line.deadline = deadline;
    line.priority = kHeroPriority;
    line.line = VoiceFX::Line::Normal;
    // No shown date: a waiting line that ends a sentence never takes a video phrase.
    return line;
}

}  // namespace tolveramin
