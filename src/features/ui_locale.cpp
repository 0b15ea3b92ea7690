/*
 * Carries the interface language between the settings store and L10n. The constructor reads the
 * stored choice and applies it; setLanguage() updates the store, then L10n, then the member, and
 * signals last, so slots find all three in agreement.
 */
#include "features/ui_locale.h"

#include "core/enum_text.h"
#include "core/user_defaults.h"
#include "features/l10n.h"

namespace tolveramin {

namespace {

// These texts are both written to and parsed from the settings; after renaming one, values stored
// earlier would no longer parse and would fall back to Russian.
constexpr EnumText<UILocale::Language, 2> kLanguageText{{{
    {UILocale::Russian, "ru"},
    {UILocale::Ukrainian, "uk"},
}}};

}  // namespace

UILocale& UILocale::shared()
{
    static UILocale* locale = new UILocale(UserDefaults::standard());
    return *locale;
}

UILocale::UILocale(UserDefaults& defaults, QObject* parent)
    : QObject(parent), m_defaults(defaults)
{
    const std::optional<QString> stored = m_defaults.stringValue(kSettingsKey);
    m_language = stored ? languageFromRawValue(*stored).value_or(Russian) : Russian;
    L10n::setUkrainian(m_language == Ukrainian);
}

void UILocale::setLanguage(Language language)
{
    m_defaults.setString(kSettingsKey, rawValue(language));
    L10n::setUkrainian(language == Ukrainian);
    // Compared before m_language is overwritten, otherwise the two would be equal on each call.
    const bool changed = language != m_language;
    m_language = language;
    if (changed) emit languageChanged();
    emit uiLanguageChanged();
}

QString UILocale::rawValue(Language language)
{
    return kLanguageText.rawValue(language);
}

std::optional<UILocale::Language> UILocale::languageFromRawValue(const QString& raw)
{
    return kLanguageText.parse(raw);
}

QVariantList UILocale::languagesForPicker() const
{
    QVariantList out;
    for (const Language language : kAllLanguages) out.append(int(language));  // QML compares them with UILocale.Russian…
    return out;
}

QLocale UILocale::locale() const
{
    return m_language == Ukrainian ? QLocale(QLocale::Ukrainian, QLocale::Ukraine) : QLocale(QLocale::Russian, QLocale::Russia);
}

}  // namespace tolveramin
