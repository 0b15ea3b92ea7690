#pragma once

#include "video/video_translator.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace tolveramin {

class VideoSettings;
class VoiceSettings;

// The readiness of the pair the video would be translated with, for the panels that show it:
// the last answer of VideoTranslator::readiness for the last pair asked. A question for
// another pair clears the answer until its own arrives (the rows then say they are checking);
// asking the same pair again keeps the old answer meanwhile. Every question takes a new
// generation, and an answer is written only while its generation is the newest, so a
// question overtaken by a newer one (the languages changed while it ran, or a download's
// refresh ran beside the panel's) never overwrites the newer answer. Each new answer is
// written to the diagnostic log. Main thread.
class TranslationReadiness : public QObject {
    Q_OBJECT
    // The answer's raw value ("same", "ready", "gameModel", …), empty while checking.
    Q_PROPERTY(QString state READ stateText NOTIFY stateChanged)
    Q_PROPERTY(QString from READ from NOTIFY stateChanged)
    Q_PROPERTY(QString to READ to NOTIFY stateChanged)

public:
    explicit TranslationReadiness(const VideoTranslator& translator, QObject* parent = nullptr);

    [[nodiscard]] const std::optional<VideoTranslator::Readiness>& state() const { return m_state; }
    [[nodiscard]] QString stateText() const;
    [[nodiscard]] const QString& from() const { return m_from; }
    [[nodiscard]] const QString& to() const { return m_to; }
    [[nodiscard]] quint64 generation() const { return m_generation; }

    // Asks for the pair from a video language code into a dubbing language's on-device code
    // and publishes the answer when it is still the newest question.
    QCoro::Task<void> refresh(QString from, QString to);
    // The same, not awaited (views and signal connections).
    Q_INVOKABLE void check(const QString& from, const QString& to);
    // Asks now and again whenever the video's effective language or the dubbing language
    // changes. Both settings must outlive this object.
    void follow(const VideoSettings& video, const VoiceSettings& settings);

signals:
    void stateChanged();

private:
    const VideoTranslator& m_translator;
    std::optional<VideoTranslator::Readiness> m_state;
    QString m_from, m_to;
    quint64 m_generation = 0;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace tolveramin
