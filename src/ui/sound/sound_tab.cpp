#include "ui/sound/sound_tab.h"

namespace tolveramin {

SoundTab::SoundTab(VoiceFilterPanelModel* voiceFilter, RatePanelModel* rate, DetectionPanelModel* detection,
                   TranslatorChoiceModel* translator, QObject* parent)
    : QObject(parent), m_voiceFilter(voiceFilter), m_rate(rate), m_detection(detection), m_translator(translator)
{
    for (QObject* model : {static_cast<QObject*>(voiceFilter), static_cast<QObject*>(rate),
                           static_cast<QObject*>(detection), static_cast<QObject*>(translator)})
        if (model) model->setParent(this);
}

}  // namespace tolveramin
