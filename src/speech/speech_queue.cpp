/*
 * Turns a subtitle line into a job, decides where it stands among the waiting jobs and computes
 * how fast it must be spoken. Settings are resolved first, because both merging and job making
 * need the final provider, voice and language. Merging edits the last waiting job in place; a new
 * job has to be appended to pending before arrange runs, which takes the last entry as the newest.
 * The pacing methods share the waiting jobs, the playing line and the learned characters per
 * second, so a change to any of these shifts every estimate.
 */
#include "speech/speech_queue.h"

#include "core/text.h"

#include <algorithm>
#include <cmath>

namespace tolveramin {
namespace {

bool endsWithAny(const QString& text, std::initializer_list<const char*> tails)
{
    for (const char* tail : tails)
        if (text.endsWith(QString::fromUtf8(tail))) return true;
    return false;
}

bool isTrailingDot(QChar c) { return c == QLatin1Char('.') || c == QChar(0x2026); }
bool isDash(QChar c) { return c == QLatin1Char('-') || c == QChar(0x2014); }

// A job without a "queued" mark counts as infinitely old, so the queue cap drops it before marked
// ones.
SteadyTime queuedAt(const SpeechJob& job)
{
    for (const StageMark& mark : job.marks)
        if (mark.name == QLatin1String("queued")) return mark.at;
    return kDistantPast;
}

}  // namespace

SpeechQueue::SpeechQueue(const Clock& clock, Log log) : m_clock(clock), m_log(std::move(log)) {}

int SpeechQueue::characters(const QString& text) { return int(text::graphemeCount(text)); }
QString SpeechQueue::prefix(const QString& text, int count) { return text::graphemePrefix(text, count); }

double SpeechQueue::secondsSince(SteadyTime t) const { return secondsBetween(t, m_clock.now()); }

bool SpeechQueue::isUnfinished(const QString& input)
{
    const QString text = input.trimmed();
    if (text.isEmpty()) return false;
    // This test must come before the one for enders: "Wait..." ends in a dot and would otherwise
    // count as a finished sentence.
    if (endsWithAny(text, {"...", "…"})) return true;
    // A closing quote or bracket also ends a sentence; a comma, a dash or a letter at the end
    // leaves it open.
    static const QString enders = QStringLiteral(".!?\u00BB\")");
    return !enders.contains(text.back());
}

QString SpeechQueue::join(const QString& first, const QString& second)
{
    QString a = first.trimmed();
    // Noted before the dots are chopped, since the loop below removes the evidence. "Wait..." and
    // "...for me" become "Wait" and "for me", then "Wait, for me".
    const bool marked = endsWithAny(a, {"...", "…", "-", "—"});
    while (!a.isEmpty() && isTrailingDot(a.back())) a.chop(1);

    QString b = second.trimmed();
    while (!b.isEmpty() && isTrailingDot(b.front())) b.remove(0, 1);
    b = b.trimmed();

    if (!a.isEmpty() && isDash(a.back())) {
        const auto trimmable = [](QChar c) { return isDash(c) || c == QLatin1Char(' '); };
        while (!a.isEmpty() && trimmable(a.back())) a.chop(1);
        while (!a.isEmpty() && trimmable(a.front())) a.remove(0, 1);
    }
    // No comma is added after a mark that already makes a pause: "Well,..." stays "Well,".
    if (marked && !a.isEmpty() && !QStringLiteral(",;:").contains(a.back())) a += QLatin1Char(',');
    return a + QLatin1Char(' ') + b;
}

Emotion SpeechQueue::emotionOf(const QString& text)
{
    const Emotion marks = EmotionMarks::detectMarks(text);
    const auto cue = EmotionMarks::findCue(text);
    if (!cue) return marks;
    switch (*cue) {
    // A hostile cue raises the marks by a step: a neutral line or a question becomes Excited, an
    // excited one Shout. Stronger or quieter marks stand.
    case WordCue::Hostile:
        if (marks == Emotion::Neutral || marks == Emotion::Question) return Emotion::Excited;
        if (marks == Emotion::Excited) return Emotion::Shout;
        return marks;
    case WordCue::Joyful:
        if (marks == Emotion::Neutral || marks == Emotion::Excited) return Emotion::Excited;
        return marks;
    case WordCue::Pleading:
        return marks == Emotion::Neutral ? Emotion::Hesitant : marks;
    // A quiet word does not outweigh loud marks: an excited or shouted line keeps its emotion.
    case WordCue::Quiet:
        if (marks == Emotion::Neutral || marks == Emotion::Question || marks == Emotion::Hesitant)
            return Emotion::Whisper;
        return marks;
    }
    return marks;
}

float SpeechQueue::pan(const std::optional<QString>& speaker)
{
    if (!speaker || speaker->isEmpty()) return 0.0f;
    // FNV-1a over the lower-case UTF-8 bytes. It has no random seed, so a speaker keeps the same
    // place from one run to the next; changing the constants or the table moves the voices.
    quint32 hash = 2166136261u;
    for (const char byte : text::lower(*speaker).toUtf8()) {
        // The cast to quint8 matters where char is signed: a non-ASCII byte would otherwise extend
        // its sign and flip the upper bits of the hash.
        hash ^= quint32(quint8(byte));
        hash *= 16777619u;
    }
    static constexpr float kPlaces[] = {-0.3f, -0.15f, 0.15f, 0.3f, 0.0f};
    return kPlaces[hash % 5];
}

double SpeechQueue::speedFactor(double speedUp)
{
    // Written as a negation so that NaN gives 1.0 too, like zero and negative values. A setting of
    // 0.25 gives 1.5, and 1 or more gives 3.
    if (!(speedUp > 0)) return 1.0;
    return 1.0 + 2.0 * std::min(speedUp, 1.0);
}

VoiceFX SpeechQueue::effects(const SpeechSettings& s, VoiceFX::Line line, const std::optional<QString>& speaker)
{
    VoiceFX fx;
    fx.line = s.phoneEffect ? line : VoiceFX::Line::Normal;
    fx.room = s.roomEffect;
    fx.level = s.levelVoices;
    fx.scene = s.sceneVolume;
    fx.clarity = s.clarityVoices;
    fx.rate = float(speedFactor(s.speedUp));
    fx.style = VoiceFX::Style::Normal;
    fx.pan = s.spreadVoices ? pan(speaker) : 0.0f;
    // Only a flag at this stage: localTempo replaces it with the engine and voice, or clears it.
    fx.voiceKey = s.evenVoices ? QStringLiteral("on") : QString();
    return fx;
}

SpeechQueue::Resolved SpeechQueue::resolve(const SpeechLine& line, const SpeechSettings& s)
{
    Resolved r{line.provider.value_or(s.provider), line.voiceID, line.language.value_or(s.dubLanguage)};
    // A voice named by the line wins. Otherwise the lookup uses the provider resolved above, so
    // that the voice belongs to the service that will speak; the result may still be empty.
    if (!r.voiceID && s.voiceID) r.voiceID = s.voiceID(line.gender, r.provider);
    return r;
}

SpeechJob SpeechQueue::makeJob(const SpeechLine& line, const QString& shaped, const Resolved& r,
                               const SpeechSettings& s, QList<StageMark> marks) const
{
    SpeechJob job;
    job.id = QUuid::createUuid();
    job.text = shaped;
    job.provider = r.provider;
    job.voiceID = r.voiceID;
    job.apiKey = s.apiKey ? s.apiKey(r.provider) : std::nullopt;
    job.rate = float(double(s.rate) * line.speed);
    job.elevenModel = s.elevenModel;
    job.language = r.language;
    // Read from the caller's text rather than the shaped one.
    job.emotion = line.emotion.value_or(emotionOf(line.text));
    job.temperament = line.temperament;
    job.useEmotion = true;
    job.localQuality = s.localQuality;
    job.region = s.azureRegion;
    job.deadline = line.deadline;
    job.manner = line.manner.value_or(QString());
    job.speaker = line.speaker;
    job.shownAt = line.shownAt;
    job.marks = std::move(marks);
    // A NaN volume would silence the line; it counts as full.
    job.volumeScale = std::isfinite(line.volume) ? float(std::clamp(line.volume, 0.3, 1.0)) : 1.0f;
    job.priority = line.priority;
    job.fx = effects(s, line.line, line.speaker);
    return job;
}

bool SpeechQueue::tryMerge(const SpeechLine& line, const QString& shaped, const Resolved& r,
                           const SpeechSettings& s, const std::function<bool(const QUuid&)>& isPrefetched)
{
    if (pending.isEmpty()) return false;
    SpeechJob& last = pending.last();
    if (isPrefetched && isPrefetched(last.id)) return false;
    if (last.voiceID != r.voiceID || last.speaker != line.speaker) return false;
    if (last.language != r.language || last.manner != line.manner.value_or(QString())) return false;
    // Must clamp exactly as makeJob does, since the floats are compared for equality: volumes 1.4
    // and 1.0 are both stored as 1.0 and may merge.
    const float volume = std::isfinite(line.volume) ? float(std::clamp(line.volume, 0.3, 1.0)) : 1.0f;
    if (last.volumeScale != volume) return false;
    // Compared as effects() stores it, so with the phone effect off the kind of line does not
    // prevent a merge.
    if (last.fx.line != (s.phoneEffect ? line.line : VoiceFX::Line::Normal)) return false;
    if (last.provider != r.provider) return false;
    const bool unfinished = isUnfinished(last.text);
    // An open sentence may take its continuation in any case; a finished one is extended only when
    // both parts have a time on screen.
    if (!unfinished && (!line.shownAt || !last.shownAt)) return false;
    if (characters(last.text) + characters(shaped) > 400) return false;

    last.text = unfinished ? join(last.text, shaped) : last.text.trimmed() + QLatin1Char(' ') + shaped.trimmed();
    // The later part's deadline applies to the whole text. The job keeps its id, emotion, marks
    // and shownAt, so lag still counts from the first part.
    if (line.deadline) last.deadline = line.deadline;
    m_log(QStringLiteral("merged split subtitle: ") + prefix(last.text, 60));
    return true;
}

bool SpeechQueue::arrange()
{
    if (pending.isEmpty()) return false;
    // Copied, because the removals and the move below change positions; the id finds the new job
    // again at the cap.
    const QUuid newest = pending.last().id;
    const int newestPriority = pending.last().priority;

    if (newestPriority == kCrowdPriority) {
        int total = 0;
        for (const SpeechJob& job : pending) total += characters(job.text);
        // At 14 characters per second, 42 characters make exactly 3 seconds and pass; 43 trigger
        // the drop. Lines of every priority count towards the total.
        if (double(total) / localCharsPerSecond > 3.0) {
            // Starts before the newest job, which stays, and runs backwards so that a removal does
            // not shift the entries still to be visited.
            for (qsizetype i = pending.size() - 2; i >= 0; --i) {
                if (pending[i].priority != kCrowdPriority) continue;
                m_log(QStringLiteral("crowd line dropped (queue): ") + prefix(pending[i].text, 30));
                pending.removeAt(i);
            }
        }
    }

    if (newestPriority > kCrowdPriority) {
        const qsizetype last = pending.size() - 1;
        for (qsizetype i = 0; i < last; ++i) {
            // Equal priorities keep their order. With hero, ordinary, crowd and a new hero, the
            // new line lands second and two lines are logged as passed.
            if (pending[i].priority >= newestPriority) continue;
            pending.move(last, i);
            m_log(QStringLiteral("hero line moved ahead of %1 crowd line(s)").arg(pending.size() - 1 - i));
            break;
        }
    }

    bool fadeCurrent = false;
    if (newestPriority == kHeroPriority && current && current->priority == kCrowdPriority) {
        double remaining = double(currentChars) / localCharsPerSecond;
        if (currentStart) remaining -= secondsSince(*currentStart);
        // A line that is nearly over may finish: 70 characters at 14 per second last 5 seconds, so
        // after 4 seconds 1.0 remains and nothing fades.
        if (remaining > 1.2) {
            m_log(QString::asprintf("crowd line faded for hero (%.1fs left): ", remaining)
                  + prefix(current->text, 30));
            fadeCurrent = true;
        }
    }

    // The cap keeps the newest six: the line queued earliest goes first (never the one just
    // queued, which a hero line may have moved to the front), and each drop is logged so that
    // a lost line can be found.
    while (pending.size() > 6) {
        // Is always replaced below: with more than six jobs, at least one is not the newest.
        qsizetype oldest = -1;
        for (qsizetype i = 0; i < pending.size(); ++i) {
            if (pending[i].id == newest) continue;
            if (oldest < 0 || queuedAt(pending[i]) < queuedAt(pending[oldest])) oldest = i;
        }
        m_log(QStringLiteral("line dropped (queue full): ") + prefix(pending[oldest].text, 30));
        pending.removeAt(oldest);
    }
    return fadeCurrent;
}

bool SpeechQueue::isCurrentStale() const
{
    // A line with a time on screen is not judged by its deadline here, and a late line goes on
    // unless at least two others wait.
    if (!current || current->shownAt || !current->deadline || pending.size() < 2) return false;
    const double late = secondsSince(*current->deadline);
    const double limit = current->priority == kHeroPriority ? 5.0 : 3.0;
    if (late <= limit) return false;
    m_log(QStringLiteral("stale line faded out, queue %1").arg(pending.size()));
    return true;
}

double SpeechQueue::backlogSeconds(double speedUp) const
{
    const double f = speedFactor(speedUp);
    int waitingChars = 0;
    for (const SpeechJob& job : pending) waitingChars += characters(job.text);
    const double waiting = double(waitingChars) / (localCharsPerSecond * f);
    if (!current) return waiting;
    double rest = double(currentChars) / (localCharsPerSecond * f);
    if (currentStart) rest -= secondsSince(*currentStart);
    // A line that sounds longer than estimated would give a negative rest and hide part of the
    // waiting time.
    return waiting + std::max(rest, 0.0);
}

double SpeechQueue::lagSeconds() const
{
    std::optional<SteadyTime> earliest;
    const auto consider = [&](const SpeechJob& job) {
        // Jobs without a time on screen do not count; if none has one, the lag is 0.
        if (job.shownAt && (!earliest || *job.shownAt < *earliest)) earliest = job.shownAt;
    };
    if (current) consider(*current);
    for (const SpeechJob& job : pending) consider(job);
    return earliest ? secondsSince(*earliest) : 0.0;
}

double SpeechQueue::backlogBoost() const
{
    static constexpr double kQueue[] = {1.0, 1.08, 1.18, 1.3};
    const qsizetype waiting = pending.size();
    const double queue = waiting < 4 ? kQueue[waiting] : 1.45;
    const double lag = lagSeconds();
    const double lagFactor = lag < 3 ? 1.0 : lag < 5 ? 1.12 : lag < 8 ? 1.28 : 1.45;
    // The stronger pressure wins, they are not multiplied: two waiting lines give 1.18, a lag of 6
    // seconds 1.28, so the boost is 1.28.
    return std::max(queue, lagFactor);
}

double SpeechQueue::localSpeed(const SpeechJob& job) const
{
    // Three factors make the speed: a is the voice's own pace, b the speed-up setting, c the
    // urgency. Only c is capped below, so the user's own choices are not cut by the cap.
    double a = double(job.rate) / 0.48;
    if (job.useEmotion) {
        switch (job.emotion) {
        case Emotion::Excited: a *= 1.03; break;
        case Emotion::Shout: a *= 1.06; break;
        case Emotion::Hesitant: a *= 0.93; break;
        case Emotion::Whisper: a *= 0.96; break;
        default: break;
        }
        if (job.temperament == Temperament::Nervous) a *= 1.04;
        else if (job.temperament == Temperament::Calm) a *= 0.97;
    }
    const double b = double(job.fx.rate);
    double c = backlogBoost();
    if (job.deadline) {
        // secondsSince is negative before the deadline, hence the sign. The floor keeps an overdue
        // line from dividing by zero or a negative time.
        const double left = std::max(-secondsSince(*job.deadline), 1.2);
        // With a and b at 1, 84 characters at 14 per second take 6 seconds; with 4 seconds left,
        // 1.5 is needed. If two lines wait, the cap makes that 1.35.
        const double needed = double(characters(job.text)) / (a * b * localCharsPerSecond) / left;
        if (std::isfinite(needed)) c = std::max(c, needed);
    }
    const qsizetype waiting = pending.size();
    double cap = waiting > 3 ? 1.5 : waiting >= 2 ? 1.35 : job.priority == kHeroPriority ? 1.12 : 1.3;
    const double lag = lagSeconds();
    // A long lag lifts the cap even for a hero line with an empty queue, from 1.12 to 1.35 and
    // from 8 seconds on to 1.5.
    if (lag >= 5) cap = lag >= 8 ? 1.5 : std::max(cap, 1.35);
    const double speed = a * b * std::min(cap, c);
    // A rate that is not a number (a broken setting) speaks at the normal pace.
    if (std::isnan(speed)) return 1.0;
    // std::clamp would pass NaN through, so the check above has to come first.
    return std::clamp(speed, 0.7, 4.5);
}

QString SpeechQueue::engineName(DubLanguage language, const QString& ruEngine, const QString& ukrainian)
{
    switch (language) {
    case DubLanguage::Russian: return ruEngine.isEmpty() ? QStringLiteral("qwen") : ruEngine;
    case DubLanguage::Spanish:
    case DubLanguage::Portuguese: return QStringLiteral("zonos");
    case DubLanguage::Ukrainian: return ukrainian;
    }
    return ruEngine;
}

SpeechQueue::Tempo SpeechQueue::localTempo(const SpeechJob& job, std::optional<bool> styleVoices,
                                           const QString& ruEngine) const
{
    const double speed = localSpeed(job);
    VoiceFX fx = job.fx;
    if (styleVoices.value_or(true) && job.useEmotion) {
        fx.style = job.emotion == Emotion::Whisper ? VoiceFX::Style::Whisper
                 : job.emotion == Emotion::Shout  ? VoiceFX::Style::Shout
                                                  : VoiceFX::Style::Normal;
    }
    // The key needs both the flag from effects() and a known voice, and looks like "zonos/"
    // followed by the voice id.
    if (!fx.voiceKey.isEmpty() && job.voiceID)
        fx.voiceKey = engineName(job.language, ruEngine, QStringLiteral("uk")) + QLatin1Char('/') + *job.voiceID;
    else
        fx.voiceKey.clear();
    // Ukrainian lets the model speak up to 1.5 and leaves the rest to the player: speed 1.8 gives
    // model 1.5 and stretch 1.2. In other languages the model stays at 1.0 and the player takes
    // all of it.
    const double model = job.language == DubLanguage::Ukrainian ? std::min(speed, 1.5) : 1.0;
    // Replaces the speed-up that effects() stored, which localSpeed has already multiplied in. The
    // stretch does not go below 1.
    fx.rate = float(std::max(speed / model, 1.0));
    return {model, fx};
}

}  // namespace tolveramin
