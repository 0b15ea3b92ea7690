/*
 * Takes subtitle lines as they are read and passes them to delivery one at a time, in reading
 * order. speakLine() settles what depends on the moment of reading (speaker, repeats, effect,
 * loudness, context) and queues a request. drain() then empties m_waiting, adding the passer-by's
 * guessed gender and print just before each delivery. The shared m_alive flag lets that loop
 * notice, after a wait, that the object is gone.
 */
#include "voicing/line_voicer.h"

#include "core/text.h"
#include "reader/npc_gender.h"
#include "speakers/voice_pitch_monitor.h"
#include "speech/voice_settings.h"
#include "voicing/video_phrase_voicing.h"
#include "voicing/voicing_hub.h"

namespace tolveramin {

namespace {
// The log keeps a reference, so it must be given m_services, which lives as long as the object,
// and not the constructor's parameter.
VoicingLog logOf(const VoicingServices& services)
{
    return [&services](const QString& message) { services.write(message); };
}
}  // namespace

LineVoicer::LineVoicer(VoicingServices services, QObject* parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_repeats(m_services.clockRef(), logOf(m_services)),
      m_effects(m_services.clockRef(), logOf(m_services)),
      m_heroes(m_services),
      m_resolver(m_services,
                 [this](const GameCharacter& hero, const QString& line, std::optional<double> hz) {
                     m_heroes.noteHeroLine(hero, line, hz);
                 }),
      m_crowd(std::make_unique<CrowdVoices>(m_services)),
      m_voices(m_services),
      m_budget(m_services),
      m_delivery(m_services, m_resolver, *m_crowd, m_voices, m_budget)
{
    // These three are required and used without a test later; pitch and m_video may be null and
    // are tested.
    Q_ASSERT(m_services.hub && m_services.settings && m_services.library);
    connect(m_crowd.get(), &CrowdVoices::crowdChanged, this, &LineVoicer::crowdChanged);
}

LineVoicer::~LineVoicer() { *m_alive = false; }

void LineVoicer::speakLine(const QString& text, SteadyTime deadline, SteadyTime shownAt, bool stacked)
{
    const SteadyTime readAt = m_services.clockRef().now();
    const SpeakerVerdict verdict = m_resolver.resolve(text);
    const QString spoken = verdict.line.trimmed();
    // Counted after trimming: a single «А» is dropped, «Да» goes on. Leaving here also keeps such
    // scraps out of the repeat check.
    if (text::graphemeCount(spoken) < 2) return;
    const std::optional<QString> admitted = m_repeats.admit(spoken, stacked);
    if (!admitted) return;

    DeliveryRequest request;
    request.line = *admitted;
    request.readAt = readAt;
    request.speaker = verdict.speaker;
    request.role = verdict.role;
    request.gender = verdict.gender;
    request.deadline = deadline;
    request.shownAt = shownAt;
    // Takes the raw text, because the effect is read from notes. It runs after the repeat check,
    // so a rejected repeat does not prolong a call.
    request.filter = m_effects.filter(text, verdict.speaker);

    if (m_services.settings->useAudioDetection() && m_services.pitch) {
        request.energy = m_services.pitch->energy(kEnergyWindowSeconds);
        if (request.energy) m_services.write(QString::asprintf("voice energy %.2f", *request.energy));
    }

    const QList<SubtitleLine> history = m_services.hub->history();
    // Index 0 is the newest line, so counting down gives oldest first. With three wanted and two
    // in history, i runs 1, 0; an empty history starts at -1 and adds nothing.
    for (int i = std::min<int>(kContextLines, int(history.size())) - 1; i >= 0; --i)
        request.context.append(history.at(i).source);

    if (verdict.role) request.ink = NameInks::nameColor(*verdict.role, request.line, m_services.hub->nameInks());

    m_waiting.push_back(Waiting{std::move(request), verdict.sure});
    // A running loop will reach the new line by itself; a second one would deliver two lines at
    // once.
    if (!m_draining) drain();
}

QCoro::Task<void> LineVoicer::drain()
{
    // Own copy of the pointer, since the flag must still be readable after the object is
    // destroyed.
    const std::shared_ptr<bool> alive = m_alive;
    m_draining = true;
    while (!m_waiting.empty()) {
        Waiting waiting = std::move(m_waiting.front());
        m_waiting.pop_front();
        DeliveryRequest next = std::move(waiting.request);
        // The crowd voices of the last 90 s, counted from now: a line that waited behind others
        // sees the voices they were given.
        if (next.role) {
            const NpcGenderGuess guess =
                NpcGender::guess(*next.role, next.ink, m_crowd->crowd(), m_services.clockRef().now());
            // A sure gender from the speaker verdict outranks the guess; the print is taken either
            // way.
            if (guess.gender && !waiting.genderSure) next.gender = *guess.gender;
            next.print = guess.print;
        }
        co_await m_delivery.deliver(std::move(next));
        // Must come before any member is touched again, the loop condition included.
        if (!*alive) co_return;
    }
    m_draining = false;
}

void LineVoicer::videoPhrase(const VideoPhrase& phrase)
{
    // Video phrases are translated and voiced by video mode's own voicing, not by game-line
    // delivery.
    if (m_video) m_video->phrase(phrase);
}

void LineVoicer::forgetSpokenLine() { m_repeats.forgetLastSpoken(); }

void LineVoicer::startReading()
{
    m_crowd->clear();
    m_resolver.reset();
}

// The line already in delivery has left the queue and is not cancelled here; drain() ends once it
// returns.
void LineVoicer::stop()
{
    // Every line still waiting is dropped, not only the newest: a line read before the stop
    // must not be spoken after it.
    m_waiting.clear();
    if (m_video) m_video->cancel();
}

void LineVoicer::runPendingDesigns() { m_heroes.runPendingDesigns(); }

void LineVoicer::replay(const QString& text, Gender gender, const std::optional<QString>& speaker)
{
    m_voices.replay(text, gender, speaker);
}

void LineVoicer::applyFix(const SubtitleLine& line, const QString& text) { m_voices.applyFix(line, text); }

QVariantList LineVoicer::crowdValue() const
{
    QVariantList rows;
    for (const CrowdVoice& v : m_crowd->crowd())
        rows.append(QVariantMap{{QStringLiteral("id"), v.id.toString(QUuid::WithoutBraces)},
                                {QStringLiteral("role"), v.role},
                                {QStringLiteral("gender"), kGenderText.rawValue(v.gender)},
                                {QStringLiteral("voiceID"), v.voiceID},
                                {QStringLiteral("lines"), v.lines}});
    return rows;
}

}  // namespace tolveramin
