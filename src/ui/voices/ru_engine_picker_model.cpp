/*
 * Decides whether the voices tab offers the fast voices, shows a note, lets the user pick the
 * Russian engine or shows nothing, and drives the installation of those voices. form() derives
 * that choice from the engine, the dub language and the expert setting, so the signals of all
 * three lead to changed(). The model's own state is m_wasInstalling, with which onZonosChanged()
 * spots the end of an installation and may switch the Russian engine.
 */
#include "ui/voices/ru_engine_picker_model.h"

#include "core/user_defaults.h"
#include "features/l10n.h"
#include "localtts/local_voice_engine.h"
#include "speech/voice_settings.h"

namespace tolveramin {

using namespace Qt::StringLiterals;

namespace {
const QString kExpertKey = u"expertUI"_s;
// These two strings are compared with the settings' value and written back to it, so they must
// match what the settings use.
const QString kLive = u"qwen"_s;
const QString kFast = u"zonos"_s;
}  // namespace

RuEnginePickerModel::RuEnginePickerModel(Parts parts, QObject* parent) : QObject(parent), m_parts(parts)
{
    // Without this starting value, an installation begun before the model existed would end
    // unnoticed and the switch to the fast voices would be missed.
    m_wasInstalling = m_parts.engine->zonosInstalling();
    connect(m_parts.engine, &LocalVoiceEngine::zonosChanged, this, &RuEnginePickerModel::onZonosChanged);
    connect(m_parts.engine, &LocalVoiceEngine::installChanged, this, &RuEnginePickerModel::changed);
    connect(m_parts.engine, &LocalVoiceEngine::statusChanged, this, &RuEnginePickerModel::changed);
    connect(m_parts.settings, &VoiceSettings::providerChanged, this, &RuEnginePickerModel::changed);
    connect(m_parts.settings, &VoiceSettings::dubLanguageChanged, this, &RuEnginePickerModel::changed);
    connect(m_parts.settings, &VoiceSettings::ruEngineChanged, this, &RuEnginePickerModel::changed);
    if (m_parts.defaults)
        connect(m_parts.defaults, &UserDefaults::changed, this, [this](const QString& key) {
            // UserDefaults reports changes to other keys as well; they have no bearing on this
            // model.
            if (key == kExpertKey) emit changed();
        });
}

bool RuEnginePickerModel::expert() const
{
    // Without defaults, or with the key unset, expert mode is off.
    return m_parts.defaults && m_parts.defaults->boolValue(kExpertKey).value_or(false);
}

QString RuEnginePickerModel::form() const
{
    const LocalVoiceEngine& engine = *m_parts.engine;
    const VoiceSettings& settings = *m_parts.settings;
    // Comes before the language tests: with a cloud provider, or without the base engine, no form
    // applies whatever the dub language is.
    if (settings.provider() != VoiceProvider::Local || !engine.isInstalled()) return u"none"_s;
    const DubLanguage language = settings.dubLanguage();
    // Latin-script languages get no picker, even in expert mode: the offer gives way to a note
    // once the voices are there.
    if (isLatin(language)) return engine.hasZonos() ? u"note"_s : u"offer"_s;
    if (language != DubLanguage::Russian) return u"none"_s;
    if (!engine.hasZonos()) return u"offer"_s;
    // A Russian dub with the fast voices installed shows the picker to experts and nothing to
    // others, who keep the engine already set.
    return expert() ? u"picker"_s : u"none"_s;
}

QString RuEnginePickerModel::offerTitle() const
{
    return L10n::tr(isLatin(m_parts.settings->dubLanguage()) ? u"Голоса для этого языка"_s
                                                             : u"Быстрый русский голос"_s);
}

bool RuEnginePickerModel::installing() const { return m_parts.engine->zonosInstalling(); }
QString RuEnginePickerModel::installStep() const { return L10n::tr(m_parts.engine->zonosStep()); }
double RuEnginePickerModel::installProgress() const { return m_parts.engine->zonosProgress(); }
QString RuEnginePickerModel::installError() const { return L10n::tr(m_parts.engine->zonosError()); }
bool RuEnginePickerModel::downloadEnabled() const { return m_parts.engine->fastPinned(); }

QString RuEnginePickerModel::unpinnedNote() const
{
    if (m_parts.engine->fastPinned()) return QString();
    return L10n::tr(u"Скачать быстрые голоса отсюда нельзя: их контрольные суммы пока заглушки, а сервер "
                    u"моделей недоступен, поэтому загрузка закончилась бы ошибкой проверки."_s);
}

QString RuEnginePickerModel::ruEngine() const { return m_parts.settings->ruEngine(); }
bool RuEnginePickerModel::fastNoteShown() const { return m_parts.settings->ruEngine() == kFast; }

void RuEnginePickerModel::setRuEngine(const QString& value)
{
    if (value != kLive && value != kFast) return;
    // An unchanged value is not written again, so picking the current engine causes no needless
    // settings change.
    if (value != m_parts.settings->ruEngine()) m_parts.settings->setRuEngine(value);
}

void RuEnginePickerModel::download()
{
    // Both conditions are checked here as well as in the view: a second call during an
    // installation does nothing.
    if (downloadEnabled() && !installing()) m_parts.engine->installZonos();
}

void RuEnginePickerModel::cancel()
{
    if (installing()) m_parts.engine->cancelZonos();
}

void RuEnginePickerModel::onZonosChanged()
{
    const bool now = m_parts.engine->zonosInstalling();
    // True on a single call, the first one after a running installation stops; progress reports
    // before it and later signals give false.
    const bool ended = m_wasInstalling && !now;
    m_wasInstalling = now;
    // A Russian dub switches to the fast voices once they are in place; a failed or cancelled
    // installation, or another language, leaves the choice alone.
    if (ended && m_parts.engine->hasZonos() && m_parts.settings->dubLanguage() == DubLanguage::Russian
        && m_parts.engine->zonosError().isEmpty())
        setRuEngine(kFast);
    // Sent for progress and failures too, and after the possible switch, so a view reading now
    // gets the final engine.
    emit changed();
}

}  // namespace tolveramin
