/*
 * Switches the program between game and video mode. The mode itself lives in the video settings:
 * choose() writes it there, and their modeChanged signal, passed on from here, makes the buttons
 * update. The reading side is reached through three callbacks, given to the constructor or made by
 * setReader() from the hub, and each may be empty.
 */
#include "ui/main/app_mode_switch_model.h"

#include "features/l10n.h"
#include "reader/subtitle_reader.h"
#include "video/video_settings.h"

namespace tolveramin {

using namespace Qt::StringLiterals;

AppModeSwitchModel::AppModeSwitchModel(QObject* parent) : AppModeSwitchModel(VideoSettings::shared(), {}, parent) {}

// The settings are kept by reference and must outlive this object.
AppModeSwitchModel::AppModeSwitchModel(VideoSettings& video, Reading reading, QObject* parent)
    : QObject(parent), m_video(video), m_reading(std::move(reading))
{
    connect(&m_video, &VideoSettings::modeChanged, this, &AppModeSwitchModel::modeChanged);
}

void AppModeSwitchModel::setReader(QObject* reader)
{
    if (m_reader == reader) return;
    m_reader = reader;
    auto* hub = qobject_cast<SubtitleReader*>(reader);
    // The callbacks hold a guarded pointer, so once the hub is destroyed isRunning answers false
    // and the other two do nothing.
    QPointer<SubtitleReader> guarded(hub);
    m_reading = hub ? Reading{[guarded] { return guarded && guarded->isRunning(); },
                              [guarded] {
                                  if (guarded) guarded->stop();
                              },
                              [guarded] {
                                  if (guarded) guarded->appModeChanged();
                              }}
                    : Reading{};
    emit readerChanged();
}

QString AppModeSwitchModel::mode() const { return m_video.modeText(); }

QVariantList AppModeSwitchModel::modes() const
{
    const QString current = mode();
    // The id is compared with the stored mode text, so it must be spelled exactly as modeText()
    // returns it.
    auto button = [&](const QString& id, const QString& title, const QString& icon) {
        return QVariantMap{{u"id"_s, id}, {u"title"_s, L10n::tr(title)}, {u"icon"_s, icon}, {u"current"_s, id == current}};
    };
    return {button(u"game"_s, u"Игра"_s, u"gamecontroller.fill"_s),
            button(u"video"_s, u"Видео"_s, u"play.rectangle.fill"_s)};
}

QString AppModeSwitchModel::help()
{
    return L10n::tr(u"Игра — дубляж субтитров PS5. Видео — перевод и озвучка видео из любого окна"_s);
}

void AppModeSwitchModel::choose(const QString& mode)
{
    if (mode != u"game"_s && mode != u"video"_s) return;
    if (mode == this->mode()) return;
    // Calling an empty std::function throws, so each callback is tested first; without a hub only
    // the stored mode changes.
    if (m_reading.isRunning && m_reading.isRunning() && m_reading.stop) m_reading.stop();
    m_video.setModeText(mode);
    if (m_reading.appModeChanged) m_reading.appModeChanged();
}

}  // namespace tolveramin
