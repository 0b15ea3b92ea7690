/*
 * Decides whether a voice sounds plain, over a radio or over a phone. A mark in the raw text
 * decides first and, when the speaker is known, is stored in m_callUntil. Later unmarked lines of
 * that speaker look the entry up and prolong it, so the result depends on the order of lines.
 */
#include "voicing/line_effect_filter.h"

#include "core/diagnostics.h"
#include "core/text.h"

namespace tolveramin {

namespace {

const text::Regex& radioMark()
{
    // The stem must follow an opening bracket with no closing one between: «[по рации]» matches, a
    // bare «рация» in dialogue does not.
    static const text::Regex regex(QStringLiteral("[\\[(][^\\])]*(рац|радио|эфир|переговорн)"),
                                   text::Regex::CaseInsensitive);
    return regex;
}

const text::Regex& phoneMark()
{
    static const text::Regex regex(
        QStringLiteral("[\\[(][^\\])]*(телефон|по связи|звон|автоответ|громкой|голосов|в трубк|видеосвяз)"),
        text::Regex::CaseInsensitive);
    return regex;
}

const QStringList& answeringMachine()
{
    static const QStringList phrases{
        QStringLiteral("вы позвонили"),      QStringLiteral("оставьте сообщение"),
        QStringLiteral("после сигнала"),     QStringLiteral("абонент"),
        QStringLiteral("не могу ответить"),  QStringLiteral("перезвоню"),
        QStringLiteral("ви зателефонували"), QStringLiteral("залиште повідомлення"),
    };
    return phrases;
}

// Radio is tested first, so it wins when both kinds of note are present. The set phrases need no
// brackets but must stay in lower case, as they are compared with the lowered line.
std::optional<VoiceFX::Line> marked(const QString& raw)
{
    if (radioMark().contains(raw)) return VoiceFX::Line::Radio;
    if (phoneMark().contains(raw)) return VoiceFX::Line::Phone;
    const QString lowered = text::lower(raw);
    for (const QString& phrase : answeringMachine())
        if (lowered.contains(phrase)) return VoiceFX::Line::Phone;
    return std::nullopt;
}

}  // namespace

LineEffectFilter::LineEffectFilter(const Clock& clock, VoicingLog log) : m_clock(clock), m_log(std::move(log)) {}

VoiceFX::Line LineEffectFilter::filter(const QString& raw, const std::optional<QString>& speaker)
{
    const SteadyTime now = m_clock.now();
    const SteadyTime until = now + fromSeconds(kCallSeconds);
    if (const auto effect = marked(raw)) {
        if (speaker) {
            m_callUntil.insert(*speaker, {*effect, until});
            const QString message = QStringLiteral("voice filter ")
                + (*effect == VoiceFX::Line::Radio ? QStringLiteral("radio") : QStringLiteral("phone"))
                + QStringLiteral(" for ") + Diagnostics::escaped(*speaker);
            if (m_log) m_log(message);
            else Diagnostics::write(message);
        }
        return *effect;
    }
    if (!speaker) return VoiceFX::Line::Normal;
    const auto call = m_callUntil.find(*speaker);
    if (call == m_callUntil.end() || call->until <= now) return VoiceFX::Line::Normal;
    // Marked at 0 s, a call lasts to 15; a line at 10 s moves that to 25, and one at exactly 25 s
    // is plain.
    call->until = until;
    return call->line;
}

}  // namespace tolveramin
