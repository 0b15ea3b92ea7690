#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tolveramin {

class OnDeviceTranslator;
class VideoSettings;
class VoiceSettings;

// The game subtitles picker's rules: the language of the game's subtitles ("auto", "ru", "uk",
// "en"; reading takes its recognition languages from it), what the dub does with such lines,
// and for each language that this computer's translator has to translate, whether that pair is
// installed. The Ukrainian subtitles are offered only while the dub is Ukrainian; leaving
// Ukrainian puts a stored "uk" back to "auto". A pair that is not installed cannot be fetched
// from here: "install" shows what to install, and the rows are checked again. Main thread.
class GameSubtitlesModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program")
    Q_PROPERTY(QString subtitles READ subtitles WRITE setSubtitles NOTIFY changed)
    // {value, title}; titles in Russian.
    Q_PROPERTY(QVariantList options READ options NOTIFY changed)
    Q_PROPERTY(QString note READ note NOTIFY changed)
    // {code, state ("ready", "needsInstall", "unsupported", "checking"), text}; texts translated.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    // What to install for the last pair asked, translated; empty until asked.
    Q_PROPERTY(QString installText READ installText NOTIFY rowsChanged)

public:
    // `onDevice` may be null: every pair then counts as unsupported.
    GameSubtitlesModel(VoiceSettings& settings, VideoSettings& video, const OnDeviceTranslator* onDevice,
                       QObject* parent = nullptr);

    [[nodiscard]] QString subtitles() const;
    void setSubtitles(const QString& code);
    [[nodiscard]] QVariantList options() const;
    [[nodiscard]] QString note() const;
    // The source languages whose translation on this computer the current pair needs.
    [[nodiscard]] QStringList sources() const;
    [[nodiscard]] QVariantList rows() const { return m_rows; }
    [[nodiscard]] const QString& installText() const { return m_installText; }

    // Asks the translator about every source again.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void install(const QString& source);

signals:
    void changed();
    void rowsChanged();

private:
    void followDubLanguage();
    [[nodiscard]] QString target() const;
    [[nodiscard]] QString stateOf(const QString& source) const;
    [[nodiscard]] QString rowText(const QString& source, const QString& state) const;

    VoiceSettings& m_settings;
    VideoSettings& m_video;
    const OnDeviceTranslator* m_onDevice;
    QVariantList m_rows;
    QString m_installText;
};

}  // namespace tolveramin
