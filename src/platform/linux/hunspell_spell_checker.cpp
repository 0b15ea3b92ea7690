/*
 * Checks and corrects single words with Hunspell dictionaries that are opened on first use. The
 * word queries get their language's entry from dictionary(), which holds m_lock only while finding
 * or creating it, and then take the entry's own lock for the Hunspell call. A slow suggestion in
 * one language therefore does not block another, although opening a dictionary blocks all lookups
 * meanwhile.
 */
#include "platform/linux/hunspell_spell_checker.h"

#include "core/diagnostics.h"

#include <QFile>

#include <hunspell/hunspell.hxx>

namespace tolveramin {
namespace {

QString dictionaryName(const QString& language)
{
    if (language == QLatin1String("ru")) return QStringLiteral("ru_RU");
    if (language == QLatin1String("uk")) return QStringLiteral("uk_UA");
    if (language == QLatin1String("en")) return QStringLiteral("en_US");
    if (language == QLatin1String("es")) return QStringLiteral("es_ES");
    if (language == QLatin1String("pt")) return QStringLiteral("pt_BR");
    // Codes must match exactly: "en" is known, while "en_US" ends here and gets no dictionary.
    return QString();
}

}  // namespace

// handle is settled before the entry enters the map and does not change afterwards, so it can be
// tested for null without lock; calls into Hunspell need it.
struct HunspellSpellChecker::Dictionary {
    std::mutex lock;
    std::unique_ptr<Hunspell> handle;  // null: no dictionary for the language
};

QStringList HunspellSpellChecker::repairLanguages()
{
    return {QStringLiteral("ru"), QStringLiteral("uk"), QStringLiteral("en")};
}

QStringList HunspellSpellChecker::recognitionLanguages()
{
    return repairLanguages() + QStringList{QStringLiteral("es"), QStringLiteral("pt")};
}

HunspellSpellChecker::HunspellSpellChecker(QString folder, QStringList languages)
    : m_folder(std::move(folder)), m_languages(std::move(languages))
{
}

HunspellSpellChecker::~HunspellSpellChecker() = default;

HunspellSpellChecker::Dictionary* HunspellSpellChecker::dictionary(const QString& language)
{
    std::lock_guard guard(m_lock);
    auto it = m_dictionaries.find(language);
    // The raw pointer stays valid after m_lock is released: entries are not removed, and a rehash
    // moves the shared_ptr, not the Dictionary.
    if (it != m_dictionaries.end()) return it->get();
    auto dictionary = std::make_shared<Dictionary>();
    const QString name = m_languages.contains(language) ? dictionaryName(language) : QString();
    const QString aff = m_folder + u'/' + name + QStringLiteral(".aff");
    const QString dic = m_folder + u'/' + name + QStringLiteral(".dic");
    // Hunspell's constructor does not report a missing file, so both files are checked beforehand.
    if (!name.isEmpty() && QFile::exists(aff) && QFile::exists(dic)) {
        dictionary->handle = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(),
                                                        QFile::encodeName(dic).constData());
        // The Debian dictionaries are UTF-8; another encoding would need converting.
        if (dictionary->handle->get_dict_encoding() != "UTF-8") {
            Diagnostics::write(QStringLiteral("spelling: %1 is not UTF-8; not used").arg(name));
            dictionary->handle.reset();
        }
    } else {
        Diagnostics::write(QStringLiteral("spelling: no dictionary for %1").arg(Diagnostics::escaped(language)));
    }
    // Stored even with a null handle, so a missing dictionary is looked for and logged once per
    // language; one installed later is not noticed by this object.
    return m_dictionaries.insert(language, std::move(dictionary))->get();
}

bool HunspellSpellChecker::hasDictionary(const QString& language)
{
    return dictionary(language)->handle != nullptr;
}

bool HunspellSpellChecker::isCorrect(const QString& word, const QString& language)
{
    Dictionary* d = dictionary(language);
    if (!d->handle || word.isEmpty()) return true;
    std::lock_guard guard(d->lock);
    // toStdString() gives UTF-8, which is why dictionary() accepts no other encoding.
    return d->handle->spell(word.toStdString());
}

std::optional<QString> HunspellSpellChecker::correction(const QString& word, const QString& language)
{
    Dictionary* d = dictionary(language);
    if (!d->handle || word.isEmpty()) return std::nullopt;
    std::lock_guard guard(d->lock);
    // The word is not checked first, so a caller that wants only misspelled words changed has to
    // ask isCorrect() before.
    const std::vector<std::string> suggestions = d->handle->suggest(word.toStdString());
    if (suggestions.empty()) return std::nullopt;
    return QString::fromStdString(suggestions.front());
}

QStringList HunspellSpellChecker::suggestions(const QString& word, const QString& language)
{
    Dictionary* d = dictionary(language);
    // An empty list can also mean that Hunspell had no suggestion; hasDictionary() tells the cases
    // apart.
    if (!d->handle || word.isEmpty()) return {};
    std::lock_guard guard(d->lock);
    QStringList out;
    for (const std::string& s : d->handle->suggest(word.toStdString())) out << QString::fromStdString(s);
    return out;
}

}  // namespace tolveramin
