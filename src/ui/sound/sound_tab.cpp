/*
 * Gathers the panel models under one QObject, which becomes their parent and so deletes them with
 * itself.
 */
#include "ui/sound/sound_tab.h"

namespace tolveramin {

SoundTab::SoundTab(VoiceFilterPanelModel* voiceFilter, RatePanelModel* rate, DetectionPanelModel* detection,
                   TranslatorChoiceModel* translator, QObject* parent)
    : QObject(parent), m_voiceFilter(voiceFilter), m_rate(rate), m_detection(detection), m_translator(translator)
{
    // The casts give the list a single element type; a null model is stored as it is and has
    // nothing to reparent.
    for (QObject* model : {static_cast<QObject*>(voiceFilter), static_cast<QObject*>(rate),
                           static_cast<QObject*>(detection), static_cast<QObject*>(translator)})
        if (model) model->setParent(this);
}

// Call this before QML reads the two properties: they are CONSTANT, so a later change is not
// announced to bindings.
void SoundTab::setScopedTranslators(TranslatorChoiceModel* game, TranslatorChoiceModel* video)
{
    m_gameTranslator = game;
    m_videoTranslator = video;
    for (QObject* model : {static_cast<QObject*>(game), static_cast<QObject*>(video)})
        if (model) model->setParent(this);
}

}  // namespace tolveramin
