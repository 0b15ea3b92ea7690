/*
 * Puts the ducking settings in front of the panel and composes its hints and status from them, the
 * application mode and the reader's state. Setters only write to the settings; the panel is told
 * through the settings' own signals, which all end in the single changed signal. Removing the
 * voice is the one write that also calls applyNow.
 */
#include "ui/game/game_audio_panel_model.h"

#include "features/l10n.h"
#include "features/ui_locale.h"
#include "reader/subtitle_reader.h"
#include "speech/voice_settings.h"
#include "video/video_settings.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tolveramin {

GameAudioPanelModel::GameAudioPanelModel(Parts parts, QObject* parent) : QObject(parent), m_parts(std::move(parts))
{
    // The constructor argument has already been moved from, so the body must go through m_parts.
    // Settings and video are used without a check and have to be set.
    VoiceSettings* s = m_parts.settings;
    for (auto signal : {&VoiceSettings::duckOriginalChanged, &VoiceSettings::duckLevelChanged,
                        &VoiceSettings::duckSpeechOnlyChanged, &VoiceSettings::removeVoiceChanged,
                        &VoiceSettings::duckSmoothnessChanged})
        connect(s, signal, this, &GameAudioPanelModel::changed);
    connect(m_parts.video, &VideoSettings::modeChanged, this, &GameAudioPanelModel::changed);
    connect(&UILocale::shared(), &UILocale::languageChanged, this, &GameAudioPanelModel::changed);
    // Both reader signals feed the status line: one tells that ducking began or ended, the other
    // that the reader started or stopped.
    if (m_parts.reader) {
        connect(m_parts.reader, &SubtitleReader::duckingActiveChanged, this, &GameAudioPanelModel::changed);
        connect(m_parts.reader, &SubtitleReader::isRunningChanged, this, &GameAudioPanelModel::changed);
    }
}

bool GameAudioPanelModel::duckOriginal() const { return m_parts.settings->duckOriginal(); }
void GameAudioPanelModel::setDuckOriginal(bool on) { m_parts.settings->setDuckOriginal(on); }
double GameAudioPanelModel::duckLevel() const { return m_parts.settings->duckLevel(); }
// Levels outside 0 to 0.6 are pulled to the nearest end, so writing 0.8 stores 0.6 and reads
// "60%".
void GameAudioPanelModel::setDuckLevel(double level) { m_parts.settings->setDuckLevel(std::clamp(level, 0.0, 0.6)); }
bool GameAudioPanelModel::duckSpeechOnly() const { return m_parts.settings->duckSpeechOnly(); }
void GameAudioPanelModel::setDuckSpeechOnly(bool on) { m_parts.settings->setDuckSpeechOnly(on); }
bool GameAudioPanelModel::removeVoice() const { return m_parts.settings->removeVoice(); }

void GameAudioPanelModel::setRemoveVoice(bool on)
{
    // An unchanged value returns early and so does not disturb the ducker. On a change the setting
    // is written first, because applyNow works from the stored settings.
    if (on == removeVoice()) return;
    m_parts.settings->setRemoveVoice(on);
    if (m_parts.applyNow) m_parts.applyNow();
}

int GameAudioPanelModel::duckSmoothness() const { return m_parts.settings->duckSmoothness(); }
void GameAudioPanelModel::setDuckSmoothness(int smoothness) { m_parts.settings->setDuckSmoothness(smoothness); }

QString GameAudioPanelModel::percent(double level)
{
    // Rounding also absorbs floating-point error: 0.29 * 100 falls just below 29, and plain
    // truncation would show 28%.
    return QString::number(std::lround(level * 100)) + u'%';
}

bool GameAudioPanelModel::video() const { return m_parts.video->mode() == AppMode::Video; }

QString GameAudioPanelModel::titleHint() const
{
    return L10n::tr(video() ? u"Во время перевода видео звучит тише, как в закадровом переводе, потом громкость возвращается."_s
                            : u"Во время русской реплики игра плавно затихает, потом звук возвращается."_s);
}

QString GameAudioPanelModel::kindHint() const
{
    if (duckSpeechOnly())
        return L10n::tr(video() ? u"Затихают голоса в видео, а музыка и шумы звучат почти как обычно."_s
                                : u"Затихают голоса в игре, а музыка, выстрелы и машины звучат почти как обычно."_s);
    return L10n::tr(video() ? u"Во время перевода тише становится весь звук видео."_s
                            : u"Во время реплики тише становится весь звук игры."_s);
}

QString GameAudioPanelModel::smoothnessText() const
{
    // A stored value outside the three steps still gets a text: -1 reads as 0 and 5 reads as 2,
    // which is the default branch.
    switch (std::clamp(duckSmoothness(), 0, 2)) {
    case 0: return L10n::tr(u"Звук игры затихает мгновенно и сразу возвращается."_s);
    case 1: return L10n::tr(u"Звук игры затихает за долю секунды и возвращается чуть позже реплики."_s);
    default: break;
    }
    return L10n::tr(u"Звук игры уходит и возвращается медленно, между репликами диалога остаётся тихим."_s);
}

bool GameAudioPanelModel::statusActive() const { return m_parts.reader && m_parts.reader->duckingActive(); }

QString GameAudioPanelModel::statusText() const
{
    // For video only active ducking matters. For a game there are three cases, and the order
    // counts: active ducking is tested first, so the advice to check the source appears only when
    // the reader runs without ducking.
    if (video())
        return L10n::tr(statusActive() ? u"Звук видео идёт через приложение — приглушение работает."_s
                                       : u"Включится при «Начать», если выбрано окно браузера или плеера."_s);
    if (statusActive()) return L10n::tr(u"Звук игры идёт через приложение — приглушение работает."_s);
    if (m_parts.reader && m_parts.reader->isRunning())
        return L10n::tr(u"Приглушение не включилось: проверьте, что источник — окно игры со звуком."_s);
    return L10n::tr(u"Включится при «Начать», если у окна игры есть свой звук."_s);
}

}  // namespace tolveramin
