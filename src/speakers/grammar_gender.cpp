/*
 * Counts the female and the male first-person phrases of a text with two patterns that share one
 * beginning, and lets the larger count decide.
 */
#include "speakers/grammar_gender.h"

#include "core/text.h"

namespace tolveramin::GrammarGender {

namespace {
// "я", any of the particles, then a past-tense verb or a short adjective of one gender.
const QString kParticles = QStringLiteral(
    "(?:^|[^а-яё])я(?:\\s+(?:не|уже|же|ведь|тоже|только|ещё|еще|бы|так|и|вот|просто|правда|сама|сам|всё|все|давно|сегодня))*\\s+");

// The regex is never deleted: the callers keep a reference to it in a static, which stays valid
// until the program ends. A pattern that does not compile stops the program.
const text::Regex& compiled(const QString& pattern)
{
    auto* regex = new text::Regex(pattern, text::Regex::CaseInsensitive);
    if (!regex->isValid()) qFatal("grammar gender: pattern does not compile: %s", qPrintable(regex->errorText()));
    return *regex;
}
}  // namespace

const text::Regex& femaleRegex()
{
    static const text::Regex& regex = compiled(
        kParticles
        + QStringLiteral("(?:[а-яё]{2,}лась|[а-яё]{2,}ла|рада|готова|уверена|должна|согласна|одна|права|виновата|"
                         "обязана|влюблена|свободна|занята|больна|счастлива|довольна|сама)(?![а-яё])"));
    return regex;
}

// The closing lookahead keeps the genders apart: in «я устала» the «л» is followed by «а», so only
// the female pattern matches.
const text::Regex& maleRegex()
{
    static const text::Regex& regex = compiled(
        kParticles
        + QStringLiteral("(?:[а-яё]{2,}лся|[а-яё]{2,}л|рад|готов|уверен|должен|согласен|один|прав|виноват|"
                         "обязан|влюблён|влюблен|свободен|занят|болен|счастлив|доволен|сам)(?![а-яё])"));
    return regex;
}

std::optional<Gender> of(const QString& text)
{
    // «я устала, я готова, я видел» counts 2 against 1 and gives Female.
    const auto female = femaleRegex().allMatches(text).size();
    const auto male = maleRegex().allMatches(text).size();
    if (female > male) return Gender::Female;
    if (male > female) return Gender::Male;
    return std::nullopt;
}

}  // namespace tolveramin::GrammarGender
