/*
 * Recognises the two preset heroes by name and holds the fixed texts and voices for them.
 * heroPreset picks the case, which manner and geminiVoice turn into a description and a voice.
 */
#include "speakers/hero_preset.h"

#include "core/text.h"

namespace tolveramin {

std::optional<HeroPreset> heroPreset(const QString& name)
{
    const QString lowered = text::lower(name);
    // Jason's words are tried first, so a name that holds words of both gives Jason. A longer name
    // is enough, as in "Old Jason".
    for (const char* word : {"джейсон", "jason"})
        if (lowered.contains(QString::fromUtf8(word))) return HeroPreset::Jason;
    for (const char* word : {"люсия", "люсія", "lucia"})
        if (lowered.contains(QString::fromUtf8(word))) return HeroPreset::Lucia;
    return std::nullopt;
}

QString manner(HeroPreset preset)
{
    switch (preset) {
    case HeroPreset::Jason:
        return QStringLiteral("низкий спокойный мужской голос, слегка хрипловатый, расслабленный и немного усталый, "
                              "уверенный, говорит негромко");
    case HeroPreset::Lucia:
        return QStringLiteral("уверенная дерзкая молодая женщина, голос чуть низкий с хрипотцой, говорит прямо, резко и "
                              "эмоционально");
    }
    return QString();
}

QString geminiVoice(HeroPreset preset)
{
    // A preset other than Jason gets Kore, so a new enumerator needs its own branch here to
    // differ.
    return preset == HeroPreset::Jason ? QStringLiteral("Algenib") : QStringLiteral("Kore");
}

const QStringList& geminiOrder()
{
    static const QStringList order{"Algenib", "Orus", "Kore", "Gacrux"};
    return order;
}

// Lists the same voices in the same order as geminiOrder; a change to one belongs in the other
// too.
const QList<QPair<QString, QString>>& geminiNames()
{
    static const QList<QPair<QString, QString>> names{{"Algenib", QStringLiteral("Algenib · низкий, хрипловатый")},
                                                      {"Orus", QStringLiteral("Orus · твёрдый мужской")},
                                                      {"Kore", QStringLiteral("Kore · твёрдый женский")},
                                                      {"Gacrux", QStringLiteral("Gacrux · зрелый женский")}};
    return names;
}

}  // namespace tolveramin
