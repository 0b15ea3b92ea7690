/*
 * Presents the dubbing language of the voice settings as a code, a name and a row of chips, with
 * one table supplying the names, labels and order. Writes go to the settings, and their signal
 * comes back as languageChanged.
 */
#include "ui/game/dub_language_switch_model.h"

#include "core/dub_language.h"
#include "features/l10n.h"
#include "features/ui_locale.h"
#include "speech/voice_settings.h"

#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace tolveramin {
namespace {

// The code is a label for the eye and not the value stored: Ukrainian shows "UA", while its chip's
// value from languageCode() is "uk".
struct Chip {
    DubLanguage language;
    const char* code;
    QString name;
};

const Chip kChips[] = {
    {DubLanguage::Russian, "RU", u"Русский"_s},
    {DubLanguage::Ukrainian, "UA", u"Українська"_s},
    {DubLanguage::Spanish, "ES", u"Español"_s},
    {DubLanguage::Portuguese, "PT", u"Português"_s},
};

}  // namespace

DubLanguageSwitchModel::DubLanguageSwitchModel(VoiceSettings& settings, QObject* parent)
    : QObject(parent), m_settings(settings)
{
    connect(&m_settings, &VoiceSettings::dubLanguageChanged, this, &DubLanguageSwitchModel::languageChanged);
    // The language name goes through L10n::tr, so it must be read again when the interface
    // language changes.
    connect(&UILocale::shared(), &UILocale::languageChanged, this, &DubLanguageSwitchModel::languageChanged);
}

QString DubLanguageSwitchModel::language() const { return languageCode(m_settings.dubLanguage()); }

void DubLanguageSwitchModel::setLanguage(const QString& code)
{
    if (const std::optional<DubLanguage> language = kDubLanguageCode.parse(code))
        m_settings.setDubLanguage(*language);
}

QString DubLanguageSwitchModel::languageName() const
{
    for (const Chip& c : kChips)
        if (c.language == m_settings.dubLanguage()) return L10n::tr(c.name);
    // Reached only for a language without a row in kChips; the name is then empty.
    return {};
}

QVariantList DubLanguageSwitchModel::chips(bool compact)
{
    QVariantList out;
    for (const Chip& c : kChips) {
        const QString code = QString::fromLatin1(c.code);
        out << QVariantMap{{u"value"_s, languageCode(c.language)},
                           {u"title"_s, compact ? code : code + u" · "_s + c.name},
                           {u"name"_s, c.name}};
    }
    return out;
}

}  // namespace tolveramin
