#pragma once

#include "ui/sound/detection_panel_model.h"
#include "ui/sound/rate_panel_model.h"
#include "ui/sound/translator_choice_model.h"
#include "ui/sound/voice_filter_panel_model.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tolveramin {

// The view models of the sound tab's panels, handed to the window as one object. The
// application makes the models and owns them (as this object's children). Main thread.
class SoundTab : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(tolveramin::VoiceFilterPanelModel* voiceFilter MEMBER m_voiceFilter CONSTANT)
    Q_PROPERTY(tolveramin::RatePanelModel* rate MEMBER m_rate CONSTANT)
    Q_PROPERTY(tolveramin::DetectionPanelModel* detection MEMBER m_detection CONSTANT)
    Q_PROPERTY(tolveramin::TranslatorChoiceModel* translator MEMBER m_translator CONSTANT)
    // The game's translator for the dub language card and the video's for the video panel.
    Q_PROPERTY(tolveramin::TranslatorChoiceModel* gameTranslator MEMBER m_gameTranslator CONSTANT)
    Q_PROPERTY(tolveramin::TranslatorChoiceModel* videoTranslator MEMBER m_videoTranslator CONSTANT)

public:
    SoundTab(VoiceFilterPanelModel* voiceFilter, RatePanelModel* rate, DetectionPanelModel* detection,
             TranslatorChoiceModel* translator, QObject* parent = nullptr);

    // The translator models of the other tabs' panels (owned by this object from then on).
    void setScopedTranslators(TranslatorChoiceModel* game, TranslatorChoiceModel* video);

private:
    VoiceFilterPanelModel* m_voiceFilter;
    RatePanelModel* m_rate;
    DetectionPanelModel* m_detection;
    TranslatorChoiceModel* m_translator;
    TranslatorChoiceModel* m_gameTranslator = nullptr;
    TranslatorChoiceModel* m_videoTranslator = nullptr;
};

}  // namespace tolveramin
