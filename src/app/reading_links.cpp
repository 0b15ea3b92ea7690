/*
 * Answers reading's questions from the voice and video settings, and fits OCR repair, English
 * prefetch and speaker parsing to the interfaces that reading uses. The settings getters keep no
 * copy: each call asks the settings objects again, so a change shows at the next call. Both
 * settings objects are held by reference and must outlive the view.
 */
#include "app/reading_links.h"

#include "speakers/speaker_parser.h"
#include "speech/voice_provider.h"
#include "speech/voice_settings.h"
#include "textfix/ocr_fix.h"
#include "translation/game_english.h"
#include "video/video_language.h"
#include "video/video_settings.h"

namespace tolveramin {

bool VoiceReadingSettings::autoStart() const { return m_settings.autoStart(); }
bool VoiceReadingSettings::autoPause() const { return m_settings.autoPause(); }
bool VoiceReadingSettings::roomEffect() const { return m_settings.roomEffect(); }
bool VoiceReadingSettings::useAudioDetection() const { return m_settings.useAudioDetection(); }
// Any provider other than Local gives false, so reading sees a yes or no instead of the provider
// itself.
bool VoiceReadingSettings::localVoices() const { return m_settings.provider() == VoiceProvider::Local; }
QString VoiceReadingSettings::localQuality() const { return m_settings.localQuality(); }
QRectF VoiceReadingSettings::subtitleROI() const { return m_settings.subtitleROI(); }
bool VoiceReadingSettings::centeredOnly() const { return m_settings.centeredOnly(); }
bool VoiceReadingSettings::uniqueVoices() const { return m_settings.uniqueVoices(); }
bool VoiceReadingSettings::namedOnly() const { return m_settings.namedOnly(); }
DubLanguage VoiceReadingSettings::dubLanguage() const { return m_settings.dubLanguage(); }
bool VoiceReadingSettings::videoMode() const { return m_video.mode() == AppMode::Video; }
bool VoiceReadingSettings::videoSpeechMethod() const { return m_video.method() == VideoMethod::Speech; }
QString VoiceReadingSettings::gameSubtitles() const { return m_video.gameSubtitles(); }
bool VoiceReadingSettings::recordDub() const { return m_video.recordDub(); }

std::optional<QString> VoiceReadingSettings::videoRecognitionLanguage() const
{
    const QString source = m_video.effectiveSource();
    // The source "auto" names no language, so it gives nullopt and never reaches the lookup; any
    // other source gives the ocr value of its table entry.
    if (source == QLatin1String("auto")) return std::nullopt;
    return VideoLanguage::find(source).ocr;
}

void RecognitionRepair::prefetchEnglish(const QString& line, DubLanguage target, const QSet<QString>& names)
{
    // With no GameEnglish given, the constructor's default, this does nothing.
    if (m_english) m_english->prefetch(line, target, names);
}

QString RecognitionRepair::fixRecognition(const QString& text, bool ukrainian) const
{
    return OCRFix::fix(text, ukrainian);
}

SpeakerSplit ParsedSpeakerLabels::split(const QString& line) const
{
    // The parser has its own result type; its two strings are moved into the one that reading
    // knows.
    SpeakerParser::Split parsed = SpeakerParser::split(line);
    return SpeakerSplit{std::move(parsed.speaker), std::move(parsed.line)};
}

QStringList ParsedSpeakerLabels::lines(const QString& text) const { return SpeakerParser::lines(text); }

}  // namespace tolveramin
