#pragma once

#include "core/dub_language.h"
#include "core/gender.h"
#include "core/result.h"
#include "speech/remote_voice.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace tolveramin {

// What line voicing asks of the local voice engine for the voices of heroes: its voice lists
// with their pitches, and new Russian voices designed from a description or blended from two
// built-in ones. The program hands LocalHeroVoiceEngine. Main thread; the coroutines suspend
// while the server works.
class HeroVoiceEngine {
public:
    virtual ~HeroVoiceEngine() = default;

    [[nodiscard]] virtual bool isInstalled() const = 0;
    [[nodiscard]] virtual bool hasRussian() const = 0;
    [[nodiscard]] virtual bool hasVoiceDesign() const = 0;
    // The blending engine is installed.
    [[nodiscard]] virtual bool hasZonos() const = 0;

    // The voices of a dubbing language (Ukrainian, else Russian), built-in and custom.
    [[nodiscard]] virtual Result<QList<RemoteVoice>> voices(DubLanguage language) const = 0;
    // Voice id → pitch in hertz; voices of unknown pitch are missing.
    [[nodiscard]] virtual QHash<QString, double> libraryPitches(DubLanguage language) = 0;
    // The built-in Russian voices of a gender (Female, else male), by ascending pitch.
    [[nodiscard]] virtual QList<QPair<QString, double>> ruVoicePitches(Gender gender) = 0;

    // Both give the new voice's id ("custom_…").
    virtual QCoro::Task<Result<QString>> designVoice(QString title, Gender gender, QString instruct,
                                                     QString quality) = 0;
    virtual QCoro::Task<Result<QString>> blendVoice(QString title, Gender gender, QString instruct, QString a,
                                                    QString b, double t, QString quality) = 0;
    virtual QCoro::Task<Result<void>> deleteVoice(QString id, QString quality) = 0;
    // The median pitch of a Russian voice's sample; none when it cannot be measured.
    [[nodiscard]] virtual std::optional<double> samplePitch(const QString& id) = 0;
    // A manner description put into English (unchanged when it already is or cannot be).
    virtual QCoro::Task<QString> toEnglish(QString text) = 0;
};

}  // namespace tolveramin
