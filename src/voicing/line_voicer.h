#pragma once

#include "reader/line_voicing.h"
#include "voicing/character_budget.h"
#include "voicing/crowd_voices.h"
#include "voicing/hero_voices.h"
#include "voicing/line_delivery.h"
#include "voicing/line_effect_filter.h"
#include "voicing/repeat_guard.h"
#include "voicing/speaker_resolver.h"
#include "voicing/voice_choice.h"
#include "voicing/voicing_services.h"

#include <QObject>
#include <QVariantList>

#include <deque>
#include <memory>

namespace tolveramin {

class VideoPhraseVoicing;

// Line voicing of game mode: every settled subtitle line that reading hands over is resolved to
// its speaker, kept from being spoken twice, given its line effect and the context delivery
// needs, and queued for delivery behind the lines before it, so that lines are spoken strictly
// in the order they were read, however long one delivery waits for a translator. Stopping
// reading drops the lines still waiting. Owns the parts of voicing and offers them to the panels.
// Main thread; every call returns at once.
class LineVoicer final : public QObject, public LineVoicing {
    Q_OBJECT
    Q_PROPERTY(QVariantList crowd READ crowdValue NOTIFY crowdChanged)

public:
    static constexpr double kEnergyWindowSeconds = 2.5;
    static constexpr int kContextLines = 3;

    // `services` must hold the hub, the settings and the library.
    explicit LineVoicer(VoicingServices services, QObject* parent = nullptr);
    ~LineVoicer() override;

    // LineVoicing.
    void speakLine(const QString& line, SteadyTime deadline, SteadyTime shownAt, bool stacked) override;
    void videoPhrase(const VideoPhrase& phrase) override;
    void forgetSpokenLine() override;
    void startReading() override;
    void stop() override;
    void runPendingDesigns() override;
    void replay(const QString& text, Gender gender, const std::optional<QString>& speaker) override;
    void applyFix(const SubtitleLine& line, const QString& text) override;

    // Where video mode's phrases go; none: they are dropped.
    void setVideoVoicing(VideoPhraseVoicing* video) { m_video = video; }

    [[nodiscard]] VoiceChoice& voices() { return m_voices; }
    [[nodiscard]] CrowdVoices& crowdVoices() { return *m_crowd; }
    [[nodiscard]] HeroVoices& heroes() { return m_heroes; }
    [[nodiscard]] SpeakerResolver& resolver() { return m_resolver; }
    [[nodiscard]] const RepeatGuard& repeats() const { return m_repeats; }
    [[nodiscard]] LineDelivery& delivery() { return m_delivery; }
    [[nodiscard]] const CharacterBudget& budget() const { return m_budget; }
    // Lines read and waiting for delivery (the one being delivered not counted).
    [[nodiscard]] std::size_t waitingLines() const { return m_waiting.size(); }
    [[nodiscard]] bool delivering() const { return m_draining; }

signals:
    void crowdChanged();

private:
    QCoro::Task<void> drain();
    [[nodiscard]] QVariantList crowdValue() const;

    VoicingServices m_services;
    RepeatGuard m_repeats;
    LineEffectFilter m_effects;
    HeroVoices m_heroes;
    SpeakerResolver m_resolver;
    std::unique_ptr<CrowdVoices> m_crowd;
    VoiceChoice m_voices;
    CharacterBudget m_budget;
    LineDelivery m_delivery;

    VideoPhraseVoicing* m_video = nullptr;
    // A line waiting for its delivery; an unnamed speaker's gender is guessed when its turn
    // comes, from the crowd as the lines before it left it.
    struct Waiting {
        DeliveryRequest request;
        bool genderSure = false;
    };
    std::deque<Waiting> m_waiting;
    bool m_draining = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace tolveramin
