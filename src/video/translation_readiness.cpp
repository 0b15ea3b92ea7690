/*
 * Keeps the latest known readiness of one language pair for display. check() and follow() lead to
 * refresh(), which clears the state at once when the pair changes, then suspends on the translator
 * and publishes the answer only if this object still exists and no later refresh() has begun.
 */
#include "video/translation_readiness.h"

#include "core/diagnostics.h"
#include "speech/voice_settings.h"
#include "video/video_settings.h"

namespace tolveramin {

TranslationReadiness::TranslationReadiness(const VideoTranslator& translator, QObject* parent)
    : QObject(parent), m_translator(translator)
{
}

QString TranslationReadiness::stateText() const
{
    return m_state ? VideoTranslator::kReadinessText.rawValue(*m_state) : QString();
}

QCoro::Task<void> TranslationReadiness::refresh(QString from, QString to)
{
    const quint64 generation = ++m_generation;
    if (from != m_from || to != m_to) {
        m_from = from;
        m_to = to;
        m_state.reset();
        emit stateChanged();
    }
    // This copy lives in the coroutine frame, so it can be tested after the object is gone. That
    // test must come before any member is read.
    const std::weak_ptr<int> alive = m_alive;
    const VideoTranslator::Readiness answer = co_await m_translator.readiness(from, to);
    if (alive.expired()) co_return;  // destroyed while the translator was asked
    if (generation != m_generation) co_return;  // a newer question was asked meanwhile
    if (m_state == answer) co_return;
    m_state = answer;
    Diagnostics::write(QStringLiteral("video translation readiness %1>%2: %3")
                           .arg(Diagnostics::escaped(from), Diagnostics::escaped(to), stateText()));
    emit stateChanged();
}

void TranslationReadiness::check(const QString& from, const QString& to)
{
    refresh(from, to);  // runs on by itself; its end only writes the answer
}

void TranslationReadiness::follow(const VideoSettings& video, const VoiceSettings& settings)
{
    // Reads both settings at each call, so a signal from either one asks with the current pair.
    auto ask = [this, &video, &settings] {
        check(video.effectiveSource(), VideoTranslator::systemCode(settings.dubLanguage()));
    };
    connect(&video, &VideoSettings::sourceChanged, this, ask);
    connect(&video, &VideoSettings::methodChanged, this, ask);
    connect(&settings, &VoiceSettings::dubLanguageChanged, this, ask);
    ask();
}

}  // namespace tolveramin
