/*
 * Turns the stored translator choice, the saved keys and the language settings into what the
 * translator panel shows. Nothing is cached: each getter reads the settings again, and one
 * changed() signal, raised by whichever source moved, makes the views re-read all the properties.
 * A write goes the other way, into VideoSettings, and returns through the same signal. The scope
 * decides first whether the game's or the video's translator is meant, and the choice, the note
 * and the readiness line all follow from that answer.
 */
#include "ui/sound/translator_choice_model.h"

#include "core/dub_language.h"
#include "features/l10n.h"
#include "speech/voice_settings.h"
#include "video/translation_readiness.h"
#include "video/video_settings.h"

#include <QVariantMap>

namespace tolveramin {

using namespace Qt::StringLiterals;

namespace {

// The chips appear in this order. A new translator needs an entry here as well as a case in the
// switches below.
constexpr TranslatorChoice kChoices[] = {TranslatorChoice::Auto, TranslatorChoice::Offline, TranslatorChoice::Gemini,
                                         TranslatorChoice::OpenAI};

QString chipTitle(TranslatorChoice choice)
{
    switch (choice) {
    case TranslatorChoice::Auto: return u"Авто"_s;
    case TranslatorChoice::Offline: return u"Офлайн"_s;
    case TranslatorChoice::Gemini: return u"Gemini"_s;
    case TranslatorChoice::OpenAI: return u"OpenAI"_s;
    }
    return {};
}

// Decides whether the note still suggests adding a key: one key of either cloud service is enough
// to silence it.
bool anyCloudKey(const QSet<VoiceProvider>& keys)
{
    return keys.contains(VoiceProvider::Gemini) || keys.contains(VoiceProvider::OpenAI);
}

}  // namespace

// Without a scope the model follows the application's mode.
TranslatorChoiceModel::TranslatorChoiceModel(VoiceSettings& settings, VideoSettings& video,
                                             const TranslationReadiness* readiness, QObject* parent)
    : TranslatorChoiceModel(settings, video, readiness, Scope::CurrentMode, parent)
{
}

TranslatorChoiceModel::TranslatorChoiceModel(VoiceSettings& settings, VideoSettings& video,
                                             const TranslationReadiness* readiness, Scope scope, QObject* parent)
    : QObject(parent), m_settings(settings), m_video(video), m_readiness(readiness), m_scope(scope)
{
    // Both loops need signals of one signature, or the type of the loop variable cannot be
    // deduced.
    for (auto signal : {&VoiceSettings::savedKeysChanged, &VoiceSettings::dubLanguageChanged})
        connect(&m_settings, signal, this, &TranslatorChoiceModel::changed);
    // The signals of both modes are connected whatever the scope, so a model fixed to the game
    // also emits changed() when the video's translator changes; the views then just read the same
    // values again.
    for (auto signal : {&VideoSettings::modeChanged, &VideoSettings::translatorChanged,
                        &VideoSettings::gameTranslatorChanged, &VideoSettings::gameSubtitlesChanged,
                        &VideoSettings::webTranslationChanged})
        connect(&m_video, signal, this, &TranslatorChoiceModel::changed);
    // Without a readiness source there is nothing to listen to, and fixOnly() and readiness()
    // check for null in the same way.
    if (m_readiness) connect(m_readiness, &TranslationReadiness::stateChanged, this, &TranslatorChoiceModel::changed);
}

// A fixed scope answers without looking at the mode, so the game's card keeps showing the game's
// translator while the application is in video mode.
bool TranslatorChoiceModel::videoMode() const
{
    switch (m_scope) {
    case Scope::Game: return false;
    case Scope::Video: return true;
    case Scope::CurrentMode: break;
    }
    return m_video.mode() == AppMode::Video;
}

TranslatorChoice TranslatorChoiceModel::choice() const
{
    return videoMode() ? m_video.translator() : m_video.gameTranslator();
}

// No changed() is emitted here: the views learn of the new choice from the settings' signals
// connected in the constructor.
void TranslatorChoiceModel::setChoice(TranslatorChoice choice)
{
    // Only the choice is written; a chip that cannot be taken is disabled in the view.
    if (videoMode()) m_video.setTranslator(choice);
    else m_video.setGameTranslator(choice);
}

void TranslatorChoiceModel::setChoiceText(const QString& choice)
{
    // Text that names no choice is ignored and the stored choice stays.
    if (const auto c = kTranslatorChoiceText.parse(choice)) setChoice(*c);
}

// Auto and Offline need no key. With only a Gemini key saved, OpenAI is the one choice that comes
// out false.
bool TranslatorChoiceModel::available(TranslatorChoice choice, const QSet<VoiceProvider>& keys)
{
    switch (choice) {
    case TranslatorChoice::Gemini: return keys.contains(VoiceProvider::Gemini);
    case TranslatorChoice::OpenAI: return keys.contains(VoiceProvider::OpenAI);
    case TranslatorChoice::Auto:
    case TranslatorChoice::Offline: break;
    }
    return true;
}

QString TranslatorChoiceModel::tooltip(TranslatorChoice choice, const QSet<VoiceProvider>& keys)
{
    if (available(choice, keys)) return {};
    // The placeholder is filled with replace() because %@ is not a marker that QString::arg()
    // knows.
    const QString text = L10n::tr(u"Нужен ключ %@ — добавьте его во вкладке «Голоса»"_s)
                             .replace(u"%@"_s, L10n::tr(chipTitle(choice)));
    return L10n::tr(text);
}

// The texts describe the resolved translator, while the suggestion to add a key also looks at the
// choice itself. With no keys saved and Auto resolved to the offline translator, first describes
// offline work and second suggests a key; once either cloud key is saved, second stays empty.
TranslatorChoiceModel::Note TranslatorChoiceModel::note(TranslatorChoice choice, const QSet<VoiceProvider>& keys,
                                                        const QString& offline, bool fixOnly, bool web)
{
    const TranslatorChoice used = resolved(choice, keys);
    if (fixOnly) {
        switch (used) {
        case TranslatorChoice::OpenAI:
            return {L10n::tr(u"OpenAI исправляет ошибки распознавания субтитров по смыслу прошлых реплик, ~0,5–1 с на "
                             u"реплику. Текст уходит в OpenAI."_s),
                    {}};
        case TranslatorChoice::Gemini:
            return {L10n::tr(u"Gemini исправляет ошибки распознавания субтитров по смыслу прошлых реплик, ~0,5 с на "
                             u"реплику. Текст уходит в Google."_s),
                    {}};
        case TranslatorChoice::Auto:
        case TranslatorChoice::Offline: break;
        }
        Note n{L10n::tr(u"Субтитры озвучиваются как прочитаны, без интернета."_s), {}};
        // A user who chose Offline is not offered a key here, unlike in the translation branch
        // below, where Offline gets the suggestion too.
        if (choice != TranslatorChoice::Offline && !anyCloudKey(keys))
            n.second = L10n::tr(u"С ключом Gemini или OpenAI (вкладка «Голоса») ИИ будет исправлять ошибки "
                                u"распознавания с учётом прошлых реплик — «Авто» включит его сам."_s);
        return n;
    }
    switch (used) {
    case TranslatorChoice::OpenAI:
        return {L10n::tr(u"Переводит OpenAI: по смыслу, с учётом прошлых фраз и исправлением ошибок субтитров. "
                         u"Текст уходит в OpenAI."_s),
                {}};
    case TranslatorChoice::Gemini:
        return {L10n::tr(u"Переводит Gemini: быстро, по смыслу, с учётом прошлых фраз и исправлением ошибок "
                         u"субтитров. Текст уходит в Google."_s),
                {}};
    case TranslatorChoice::Auto:
    case TranslatorChoice::Offline: break;
    }
    // While the web fallback is on, lines the offline translator cannot take leave the
    // machine: the note says so instead of "without internet".
    const QString frame = web ? L10n::tr(u"Переводит %@; чего он не знает, уходит в бесплатный веб-сервис MyMemory."_s)
                              : L10n::tr(u"Переводит без интернета: %@."_s);
    // replace() edits the string in place, so it works on a copy of the const frame.
    Note n{L10n::tr(QString(frame).replace(u"%@"_s, L10n::tr(offline))), {}};
    // Whoever picked a cloud translator by name gets no suggestion here; it is meant for Auto and
    // Offline.
    if (choice != TranslatorChoice::Gemini && choice != TranslatorChoice::OpenAI && !anyCloudKey(keys))
        n.second = L10n::tr(u"Для перевода по смыслу добавьте ключ Gemini (быстрее и дешевле) или OpenAI во вкладке "
                            u"«Голоса» — «Авто» включит его сам."_s);
    return n;
}

// Dubbing into Ukrainian with Ukrainian game subtitles gives true, with Russian ones false. In
// video mode the answer comes from the readiness state, so it is false while that state is still
// empty or when there is no readiness source.
bool TranslatorChoiceModel::fixOnly() const
{
    // Game lines in the dubbing language are only repaired; video phrases are repaired only
    // when the video is already in that language.
    if (!videoMode()) return m_video.gameSubtitles() == languageCode(m_settings.dubLanguage());
    return m_readiness && m_readiness->stateText() == u"same"_s;
}

// Both the note and the hint property come from this pair, so the two texts are built from the
// same rules.
TranslatorChoiceModel::Note TranslatorChoiceModel::currentNote() const
{
    return note(choice(), m_settings.savedKeys(), u"Apertium на этом компьютере"_s, fixOnly(),
                m_video.webTranslation());
}

QVariantList TranslatorChoiceModel::chips() const
{
    // Read once, so that the availability and the tooltip of every chip rest on the same set of
    // keys.
    const QSet<VoiceProvider> keys = m_settings.savedKeys();
    QVariantList out;
    // The value is the raw text that setChoiceText() parses back when a chip is taken.
    for (const TranslatorChoice c : kChoices)
        out << QVariantMap{{u"value"_s, kTranslatorChoiceText.rawValue(c)},
                           {u"title"_s, chipTitle(c)},
                           {u"available"_s, available(c, keys)},
                           {u"tooltip"_s, tooltip(c, keys)}};
    return out;
}

// The states are compared exactly, and one that matches none of them falls through to the last
// line, which says the answer could not be found out. A new state therefore needs its own line
// here.
QString TranslatorChoiceModel::readinessText(const QString& state)
{
    if (state.isEmpty()) return L10n::tr(u"Проверяю офлайн-перевод…"_s);
    if (state == u"same"_s) return L10n::tr(u"Видео на языке озвучки: переводить не нужно."_s);
    if (state == u"ready"_s) return L10n::tr(u"Офлайн-перевод этой пары установлен."_s);
    if (state == u"gameModel"_s) return L10n::tr(u"Офлайн-перевод: с русского на украинский, как в игре."_s);
    if (state == u"viaRussian"_s) return L10n::tr(u"Офлайн-перевод через русский: обе пары установлены."_s);
    if (state == u"needsDownload"_s)
        return L10n::tr(u"Офлайн-перевода этой пары нет: установите его пакет Apertium."_s);
    if (state == u"unsupported"_s)
        return L10n::tr(u"Офлайн-перевода этой пары нет на этом компьютере."_s);
    if (state == u"auto"_s) return L10n::tr(u"Язык видео определяется по фразам: пара станет известна с первой."_s);
    return L10n::tr(u"Не удалось узнать, есть ли офлайн-перевод этой пары."_s);
}

QString TranslatorChoiceModel::readiness() const
{
    // The line is about the offline translator, so it is empty when a cloud one is used or nothing
    // has to be translated. In video mode this also means that the "same" state returns here and
    // does not reach readinessText().
    if (resolved(choice(), m_settings.savedKeys()) != TranslatorChoice::Offline || fixOnly()) return {};
    if (!videoMode()) {
        // Russian game lines into Ukrainian: Apertium in the local engine.
        if (!m_localReady || m_settings.dubLanguage() != DubLanguage::Ukrainian || m_video.gameSubtitles() != u"ru"_s)
            return {};
        // Asked anew on each read; no signal is tied to it, which is why refresh() has to follow a
        // change.
        return m_localReady()
            ? L10n::tr(u"Офлайн-перевод с русского на украинский готов: Apertium в локальном движке."_s)
            : L10n::tr(u"Переводчик без интернета ещё не готов — он загрузится вместе с локальным движком."_s);
    }
    if (!m_readiness) return {};
    return readinessText(m_readiness->stateText());
}

}  // namespace tolveramin
