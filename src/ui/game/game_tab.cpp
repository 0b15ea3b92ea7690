#include "ui/game/game_tab.h"

#include "ui/game/dub_language_card_model.h"
#include "ui/game/dub_language_switch_model.h"
#include "ui/game/game_audio_panel_model.h"
#include "ui/game/game_subtitles_model.h"
#include "ui/game/pronunciation_panel_model.h"

#include "reader/subtitle_reader.h"

namespace tolveramin {

GameTab* GameTab::make(const Deps& deps, QObject* parent)
{
    auto* tab = new GameTab(Parts{}, parent);
    tab->m_parts.dubSwitch = new DubLanguageSwitchModel(*deps.settings, tab);
    tab->m_parts.dubCard = new DubLanguageCardModel(*deps.settings, *deps.video, tab);
    tab->m_parts.subtitles = new GameSubtitlesModel(*deps.settings, *deps.video, deps.onDevice, tab);
    tab->m_parts.audio = new GameAudioPanelModel({deps.settings, deps.video, deps.reader, deps.applyDucking}, tab);
    if (deps.pronunciation && deps.dictionary) {
        PronunciationPanelModel::Parts parts;
        parts.pronunciation = deps.pronunciation;
        parts.dictionary = deps.dictionary;
        parts.gameName = deps.gameName;
        parts.listen = deps.speakSample;
        tab->m_parts.pronunciation = new PronunciationPanelModel(std::move(parts), tab);
    }
    return tab;
}

QObject* GameTab::dubSwitch() const { return m_parts.dubSwitch; }
QObject* GameTab::dubCard() const { return m_parts.dubCard; }
QObject* GameTab::subtitles() const { return m_parts.subtitles; }
QObject* GameTab::audio() const { return m_parts.audio; }
QObject* GameTab::pronunciation() const { return m_parts.pronunciation; }

}  // namespace tolveramin
