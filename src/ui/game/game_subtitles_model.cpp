/*
 * Offers the subtitle languages that suit the dubbing language, explains the choice in a note, and
 * lists how ready this computer is to translate each needed source. A change in the settings leads
 * to refresh(), which takes the languages from sources(), asks stateOf() about each and words the
 * result with rowText(). The rows are kept in m_rows, so that listeners hear only of real
 * differences.
 */
#include "ui/game/game_subtitles_model.h"

#include "features/l10n.h"
#include "features/ui_locale.h"
#include "platform/on_device_translator.h"
#include "speech/voice_settings.h"
#include "translation/translator_choice.h"
#include "video/video_settings.h"

#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace tolveramin {

GameSubtitlesModel::GameSubtitlesModel(VoiceSettings& settings, VideoSettings& video,
                                       const OnDeviceTranslator* onDevice, QObject* parent)
    : QObject(parent), m_settings(settings), m_video(video), m_onDevice(onDevice)
{
    connect(&m_settings, &VoiceSettings::dubLanguageChanged, this, &GameSubtitlesModel::followDubLanguage);
    connect(&m_video, &VideoSettings::gameSubtitlesChanged, this, [this] {
        emit changed();
        refresh();
    });
    // A key saved or the translator changed: the ready rows say whether a chat model translates.
    connect(&m_settings, &VoiceSettings::savedKeysChanged, this, &GameSubtitlesModel::refresh);
    connect(&m_video, &VideoSettings::gameTranslatorChanged, this, &GameSubtitlesModel::refresh);
    // The note and the rows are composed in the interface language.
    connect(&UILocale::shared(), &UILocale::languageChanged, this, [this] {
        emit changed();
        refresh();
    });
    // Run once by hand, after the connections, so that a stored "uk" that does not fit the dubbing
    // language is corrected and the rows are filled before anyone reads them.
    followDubLanguage();
}

void GameSubtitlesModel::followDubLanguage()
{
    // "uk" is offered only with Ukrainian dubbing, so leaving that language must drop it, or the
    // stored choice would have no matching option. The write may already trigger a refresh through
    // gameSubtitlesChanged; the one below then finds equal rows and stays silent.
    if (m_video.gameSubtitles() == u"uk"_s && m_settings.dubLanguage() != DubLanguage::Ukrainian)
        m_video.setGameSubtitles(u"auto"_s);
    emit changed();
    refresh();
}

QString GameSubtitlesModel::subtitles() const { return m_video.gameSubtitles(); }

void GameSubtitlesModel::setSubtitles(const QString& code)
{
    // Checks against the options offered at this moment, so "uk" is ignored while the dubbing is
    // Russian, and so is an unknown code.
    for (const QVariant& o : options())
        if (o.toMap().value(u"value"_s).toString() == code) {
            m_video.setGameSubtitles(code);
            return;
        }
}

QVariantList GameSubtitlesModel::options() const
{
    QVariantList out{QVariantMap{{u"value"_s, u"auto"_s}, {u"title"_s, u"Авто"_s}},
                     QVariantMap{{u"value"_s, u"ru"_s}, {u"title"_s, u"Русские"_s}}};
    if (m_settings.dubLanguage() == DubLanguage::Ukrainian)
        out << QVariantMap{{u"value"_s, u"uk"_s}, {u"title"_s, u"Украинские"_s}};
    out << QVariantMap{{u"value"_s, u"en"_s}, {u"title"_s, u"Английские"_s}};
    return out;
}

QString GameSubtitlesModel::note() const
{
    const DubLanguage dub = m_settings.dubLanguage();
    const QString subtitles = m_video.gameSubtitles();
    // Tested before the subtitle choice, because for these dubbing languages every subtitle
    // language has to be translated and the note is the same.
    if (isLatin(dub))
        return L10n::tr(dub == DubLanguage::Spanish
                            ? u"Субтитры переводятся на испанский перед озвучкой (без интернета — переводчиком на этом компьютере)."_s
                            : u"Субтитры переводятся на португальский перед озвучкой (без интернета — переводчиком на этом компьютере)."_s);
    if (subtitles == u"uk"_s) return L10n::tr(u"Украинские субтитры озвучиваются сразу, без перевода — быстрее и точнее."_s);
    if (subtitles == u"ru"_s)
        return L10n::tr(dub == DubLanguage::Ukrainian ? u"Русские субтитры переводятся на украинский перед озвучкой."_s
                                                      : u"Русские субтитры озвучиваются как есть."_s);
    if (subtitles == u"en"_s) return L10n::tr(u"Английские субтитры переводятся перед озвучкой."_s);
    return L10n::tr(dub == DubLanguage::Ukrainian
                        ? u"Язык каждой строки определяется по буквам: украинские озвучиваются как есть, русские и английские — переводятся."_s
                        : u"Язык каждой строки определяется по буквам: русские озвучиваются как есть, английские — переводятся."_s);
}

// The languages that get a readiness row. Spanish dubbing with "auto" gives both "ru" and "en",
// with "en" just that one. Russian or Ukrainian dubbing gives "en" for "en" and "auto"; otherwise
// the list is empty and no rows are shown.
QStringList GameSubtitlesModel::sources() const
{
    const QString subtitles = m_video.gameSubtitles();
    if (isLatin(m_settings.dubLanguage())) {
        if (subtitles == u"ru"_s || subtitles == u"en"_s) return {subtitles};
        return {u"ru"_s, u"en"_s};
    }
    if (subtitles == u"en"_s || subtitles == u"auto"_s) return {u"en"_s};
    return {};
}

QString GameSubtitlesModel::target() const
{
    // Portuguese is asked for with its region, unlike the plain "pt" of the language switch.
    // Readiness and install hint both use this code, so they speak of the same pair.
    return m_settings.dubLanguage() == DubLanguage::Portuguese ? u"pt-BR"_s : languageCode(m_settings.dubLanguage());
}

QString GameSubtitlesModel::stateOf(const QString& source) const
{
    if (!m_onDevice) return u"unsupported"_s;
    const auto named = [](OnDeviceTranslator::Readiness r) {
        switch (r) {
        case OnDeviceTranslator::Readiness::Ready: return u"ready"_s;
        case OnDeviceTranslator::Readiness::NotInstalled: return u"needsInstall"_s;
        case OnDeviceTranslator::Readiness::Unsupported: break;
        }
        return u"unsupported"_s;
    };
    const QString first = named(m_onDevice->readiness(source, target()));
    // English into Ukrainian may also go through Russian.
    if (first == u"ready"_s || m_settings.dubLanguage() != DubLanguage::Ukrainian) return first;
    // If English to Ukrainian is not installed but English to Russian is ready, the row reads
    // "ready". If the detour is not ready either, the state of the direct pair is kept, so an
    // offer to install is not lost.
    return m_onDevice->readiness(source, u"ru"_s) == OnDeviceTranslator::Readiness::Ready ? u"ready"_s : first;
}

QString GameSubtitlesModel::rowText(const QString& source, const QString& state) const
{
    const QString label = L10n::tr(source == u"ru"_s ? u"с русского"_s : u"с английского"_s);
    if (state == u"ready"_s) {
        const TranslatorChoice used = resolved(m_video.gameTranslator(), m_settings.savedKeys());
        // Both the resolved translator and a key for that same service are needed: Gemini with
        // only an OpenAI key gets the offline wording.
        const bool ai = (used == TranslatorChoice::Gemini && m_settings.apiKey(VoiceProvider::Gemini))
                        || (used == TranslatorChoice::OpenAI && m_settings.apiKey(VoiceProvider::OpenAI));
        return L10n::tr(u"Перевод"_s) + u' ' + label + u": "_s
               + L10n::tr(ai ? u"ИИ, без интернета — на этом компьютере"_s : u"готов (без интернета)"_s);
    }
    if (state == u"needsInstall"_s)
        return L10n::tr(u"Установите перевод"_s) + u' ' + label + u' ' + L10n::tr(u"(один раз)"_s);
    return L10n::tr(u"Этот компьютер не переводит"_s) + u' ' + label + u' ' + L10n::tr(u"на этот язык"_s);
}

void GameSubtitlesModel::refresh()
{
    QVariantList rows;
    for (const QString& source : sources()) {
        const QString state = stateOf(source);
        rows << QVariantMap{{u"code"_s, source}, {u"state"_s, state}, {u"text"_s, rowText(source, state)}};
    }
    // The translated text is part of each row, so a new interface language or translator also
    // counts as a difference, while an identical list causes no signal.
    if (rows == m_rows) return;
    m_rows = rows;
    emit rowsChanged();
}

void GameSubtitlesModel::install(const QString& source)
{
    // Nothing is installed here: the translator only supplies a hint for the user, which is empty
    // when there is no translator.
    const QString hint = m_onDevice ? m_onDevice->installHint(source, target()) : QString();
    m_installText = hint.isEmpty() ? QString() : L10n::tr(hint);
    refresh();
    // refresh() compares the rows alone, so without this signal a new install text would go
    // unnoticed whenever the rows stay the same. When they do change, the signal goes out twice.
    emit rowsChanged();
}

}  // namespace tolveramin
