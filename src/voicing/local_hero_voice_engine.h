#pragma once

#include "voicing/hero_voice_engine.h"

#include <functional>

namespace tolveramin {

class LocalVoiceEngine;

// The program's local voice engine as hero voices use it. Sample pitches are measured from the
// voice's reference recording in the engine's folder. Main thread.
class LocalHeroVoiceEngine final : public HeroVoiceEngine {
public:
    // `toEnglish`: the system translator into English; none: the text stays as it is.
    explicit LocalHeroVoiceEngine(LocalVoiceEngine& engine,
                                  std::function<QCoro::Task<QString>(QString)> toEnglish = {})
        : m_engine(engine), m_toEnglish(std::move(toEnglish))
    {
    }

    [[nodiscard]] bool isInstalled() const override;
    [[nodiscard]] bool hasRussian() const override;
    [[nodiscard]] bool hasVoiceDesign() const override;
    [[nodiscard]] bool hasZonos() const override;
    [[nodiscard]] Result<QList<RemoteVoice>> voices(DubLanguage language) const override;
    [[nodiscard]] QHash<QString, double> libraryPitches(DubLanguage language) override;
    [[nodiscard]] QList<QPair<QString, double>> ruVoicePitches(Gender gender) override;
    QCoro::Task<Result<QString>> designVoice(QString title, Gender gender, QString instruct, QString quality) override;
    QCoro::Task<Result<QString>> blendVoice(QString title, Gender gender, QString instruct, QString a, QString b,
                                            double t, QString quality) override;
    QCoro::Task<Result<void>> deleteVoice(QString id, QString quality) override;
    [[nodiscard]] std::optional<double> samplePitch(const QString& id) override;
    QCoro::Task<QString> toEnglish(QString text) override;

private:
    LocalVoiceEngine& m_engine;
    std::function<QCoro::Task<QString>(QString)> m_toEnglish;
};

}  // namespace tolveramin
