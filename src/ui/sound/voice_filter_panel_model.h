#pragma once

#include "localtts/voice_fx.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <functional>
#include <optional>

namespace tolveramin {

class VoiceSettings;

// How the dub sounds: the eight sound effects of the voice settings, offered as three ready
// styles with the single switches beside them, and the samples of the three line effects.
// The style is never stored: it is read from the eight settings each time, and choosing one
// writes all eight. Main thread.
class VoiceFilterPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    // "cinema", "clean", "game" or "custom"; writing "custom" changes nothing.
    Q_PROPERTY(QString style READ styleText WRITE setStyleText NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    // The style chips: {value, title}, the titles Russian.
    Q_PROPERTY(QVariantList styles READ styles CONSTANT)
    // The effect rows in their fixed order: {key, title, hint, on}, the texts Russian.
    Q_PROPERTY(QVariantList effects READ effects NOTIFY changed)

public:
    enum class Style { Cinema, Clean, Game, Custom };
    Q_ENUM(Style)
    // The eight effects in this order: phone and radio, room echo, even loudness, loudness by
    // scene, clarity, equal voices, whisper and shout, voices left and right.
    using Effects = std::array<bool, 8>;

    // `sample` plays the sample line with a line effect (stops what is being said first).
    VoiceFilterPanelModel(VoiceSettings& settings, std::function<void(VoiceFX::Line)> sample,
                          QObject* parent = nullptr);

    [[nodiscard]] Style style() const;
    void setStyle(Style style);
    [[nodiscard]] QString styleText() const;
    void setStyleText(const QString& style);
    [[nodiscard]] QString description() const;
    [[nodiscard]] QVariantList styles() const;
    [[nodiscard]] QVariantList effects() const;

    Q_INVOKABLE void setEffect(const QString& key, bool on);
    // "normal", "phone" or "radio".
    Q_INVOKABLE void playSample(const QString& line);

    // The rules, as plain functions.
    [[nodiscard]] static Style styleOf(const Effects& effects);
    [[nodiscard]] static std::optional<Effects> effectsOf(Style style);
    [[nodiscard]] static QString description(Style style);  // Russian
    [[nodiscard]] static std::optional<VoiceFX::Line> lineOf(const QString& name);

signals:
    void changed();

private:
    [[nodiscard]] Effects current() const;

    VoiceSettings& m_settings;
    std::function<void(VoiceFX::Line)> m_sample;
    bool m_writing = false;  // a style is being written: one change for all eight
};

}  // namespace tolveramin
