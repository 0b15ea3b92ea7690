/*
 * Gathers counts and pitch samples from a hero's lines and turns them into an English voice
 * description. add() fills the tallies line by line; medianHz feeds targetHz, and instruct builds
 * the text from that target, the tallies and the traits passed in. With too few samples, a fixed
 * pitch for the gender stands in.
 */
#include "speakers/hero_traits.h"

#include "core/text.h"

#include <QList>
#include <QPair>
#include <QStringList>

#include <algorithm>

namespace tolveramin {

void HeroTraits::add(const QString& line, std::optional<double> pitch)
{
    ++lines;
    chars += text::graphemeCount(line);
    if (line.contains(u'!')) ++exclaims;
    if (line.contains(u'?')) ++questions;
    QString letters;
    int letterCount = 0;
    for (const char32_t c : line.toUcs4()) {
        if (!QChar::isLetter(c)) continue;
        letters += QString::fromUcs4(&c, 1);
        ++letterCount;
    }
    // Digits and punctuation do not matter here: «СТОЙ, 5!» has 4 letters, all capitals, and
    // counts both as a shout and as an exclamation.
    if (letterCount >= 4 && text::upper(letters) == letters) ++shouts;
    if (pitch && *pitch > 60 && *pitch < 320) hz.push_back(*pitch);
}

std::optional<double> HeroTraits::medianHz() const
{
    if (hz.size() < 3) return std::nullopt;
    std::vector<double> sorted = hz;
    std::sort(sorted.begin(), sorted.end());
    // With an even count this is the higher of the middle two: 100, 110, 180 and 200 give index 2,
    // so 180 Hz.
    return sorted[sorted.size() / 2];
}

double HeroTraits::targetHz(Gender gender) const
{
    const bool female = gender == Gender::Female;
    const double start = medianHz().value_or(female ? 205.0 : 120.0);
    // The target stays in the range of the chosen gender even when the samples lie outside it: a
    // median of 180 Hz stays 180 for a woman and becomes 165 for a man.
    return female ? std::clamp(start, 165.0, 250.0) : std::clamp(start, 85.0, 165.0);
}

QString HeroTraits::instruct(Gender gender, std::optional<HeroAge> age, std::optional<Temperament> temperament,
                             const std::optional<QString>& manner) const
{
    const bool female = gender == Gender::Female;
    const double t = targetHz(gender);
    QString pitch;
    if (female)
        pitch = t < 185 ? "low-pitched, alto register, slightly husky" : t < 215 ? "medium-pitched" : "fairly high-pitched but adult";
    else
        pitch = t < 105   ? "very low, deep bass voice"
            : t < 125 ? "low-pitched"
            : t < 145 ? "medium-pitched"
                      : "fairly high-pitched for a man";
    QString ageText = QStringLiteral("around 35 years old");
    if (age == HeroAge::Child) ageText = QStringLiteral("around 18 years old");
    if (age == HeroAge::Young) ageText = QStringLiteral("around 23 years old");
    if (age == HeroAge::Old) ageText = QStringLiteral("around 65 years old");

    QStringList phrases{QStringLiteral("A %1 %2 voice, %3").arg(pitch, female ? "female" : "male", ageText)};
    // At least 1, so the ratios below never divide by zero.
    const double l = lines < 1 ? 1.0 : double(lines);
    const Temperament temper = temperament.value_or(Temperament::Neutral);
    switch (temper) {
    case Temperament::Calm: phrases << QStringLiteral("deep, measured timbre"); break;
    case Temperament::Nervous: phrases << QStringLiteral("slightly tense timbre"); break;
    case Temperament::Rough: phrases << QStringLiteral("rough, raspy timbre"); break;
    case Temperament::Cheerful: phrases << QStringLiteral("warm, friendly timbre"); break;
    case Temperament::Cold: phrases << QStringLiteral("cold, flat timbre"); break;
    case Temperament::Neutral:
        // Only a neutral or absent temperament lets the tallies choose the timbre. A shouted line
        // with "!" counts twice: 2 such lines among 10 give (2 + 2) / 10 = 0.4, just enough. Below
        // that, the exclamations alone are tested for the soft phrase.
        if (double(shouts + exclaims) / l >= 0.4)
            phrases << (female ? QStringLiteral("confident timbre with a husky edge") : QStringLiteral("rough and gritty timbre"));
        else if (double(exclaims) / l <= 0.1)
            phrases << QStringLiteral("soft, restrained timbre");
        break;
    }
    // The average line length: 3 lines of 60 characters together give 20, hence laconic.
    if (double(chars) / l < 22) phrases << QStringLiteral("laconic");
    phrases << QStringLiteral("calm steady delivery, speaks evenly");
    QString out = phrases.join(QStringLiteral(", ")) + u'.';
    if (manner && !manner->isEmpty()) out += QStringLiteral(" Manner: ") + *manner + u'.';
    out += QStringLiteral(" Adult %1, never childish or cartoonish. Natural native Russian speaker, cinematic game dubbing.")
               .arg(female ? "woman" : "man");
    return out;
}

}  // namespace tolveramin
