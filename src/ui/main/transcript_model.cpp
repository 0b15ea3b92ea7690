/*
 * Turns one history line into the texts, colours and labels of a transcript row, and the latency
 * into a small read-out. row first settles the kind, since the word marking and both column labels
 * follow from it. Labels are translated and the time is formatted at the moment of the call, so
 * nothing is cached here.
 */
#include "ui/main/transcript_model.h"

#include "core/gender.h"
#include "core/text.h"
#include "core/text_similarity.h"
#include "features/l10n.h"
#include "features/ui_locale.h"
#include "ui/design/character_palette.h"
#include "ui/design/word_diff.h"

#include <QDateTime>
#include <QLocale>

namespace tolveramin {

using namespace Qt::StringLiterals;

namespace {

bool present(const QVariant& v) { return v.isValid() && !v.isNull(); }

}  // namespace

TranscriptModel::TranscriptModel(QObject* parent) : QObject(parent) {}

TranscriptModel::RowKind TranscriptModel::rowKind(const QString& source, const QString& translated)
{
    // Normalising first makes "й" as one code point equal to "и" with a combining breve. Case
    // still counts here and is ignored only in the ratio below, so a change of case alone is not
    // Same.
    if (text::nfc(source) == text::nfc(translated)) return RowKind::Same;
    return TextSimilarity::ratio(text::lower(source), text::lower(translated)) >= 0.5 ? RowKind::Corrected
                                                                                      : RowKind::Translation;
}

QColor TranscriptModel::latencyColor(double seconds)
{
    if (seconds < 1.5) return QColor(127, 227, 176);
    if (seconds < 3) return QColor(255, 210, 74);
    return QColor(255, 138, 138);
}

QString TranscriptModel::latencyText(double seconds)
{
    // asprintf writes a decimal point whatever the locale; only the two words are translated.
    return L10n::tr(u"задержка"_s) + QString::asprintf(" %.1f ", seconds) + L10n::tr(u"с"_s);
}

QString TranscriptModel::badge(const QVariant& speaker, const QString& gender)
{
    // A speaker's name takes precedence over the gender words, and unknown gender text ends as
    // "Голос".
    if (present(speaker)) return L10n::tr(speaker.toString());
    if (gender == u"female"_s) return L10n::tr(u"Она"_s);
    if (gender == u"male"_s) return L10n::tr(u"Он"_s);
    return L10n::tr(u"Голос"_s);
}

QVariantMap TranscriptModel::row(const QVariantMap& line, bool latest) const
{
    // Missing keys read as empty or false, so a line without "translation" is judged by rowKind
    // alone. A line flagged as a translation whose two texts are equal still comes out as Same.
    const QString source = line.value(u"source"_s).toString();
    const QString translated = line.value(u"translated"_s).toString();
    const QString gender = line.value(u"gender"_s).toString();
    // A line put into another language is never shown as a fix of the subtitle, however alike
    // the two languages write it (Russian and Ukrainian share most words).
    const RowKind kind = line.value(u"translation"_s).toBool() && text::nfc(source) != text::nfc(translated)
        ? RowKind::Translation
        : rowKind(source, translated);
    // Only a repaired line is marked word by word; the two sides of a translation are whole texts.
    const WordDiff::Result diff = kind == RowKind::Corrected
        ? WordDiff::compare(source, translated)
        : WordDiff::Result{WordDiff::words(source), WordDiff::words(translated)};
    const QVariant engine = line.value(u"engine"_s);
    // A corrected line keeps its engine and adds the note, giving "engine · исправлено"; without
    // an engine it reads "Перевод · исправлено".
    QString right = present(engine) ? L10n::tr(engine.toString()) : L10n::tr(u"Перевод"_s);
    if (kind == RowKind::Corrected) right += u" · "_s + L10n::tr(u"исправлено"_s);
    // The conversion must come before time() is taken below, or a date stored in UTC would show
    // its UTC hour.
    const QDateTime date = line.value(u"date"_s).toDateTime().toLocalTime();
    // Text that does not parse becomes Unknown, so the tint always has a gender to work from.
    const Gender g = kGenderText.parse(gender).value_or(Gender::Unknown);
    return {
        {u"kind"_s, int(kind)},
        {u"badge"_s, badge(line.value(u"speaker"_s), gender)},
        {u"badgeColor"_s, CharacterPalette::genderTint(g)},
        {u"before"_s, WordDiff::toVariant(diff.before)},
        {u"after"_s, WordDiff::toVariant(diff.after)},
        {u"leftLabel"_s, kind == RowKind::Corrected ? L10n::tr(u"Субтитры игры"_s) : L10n::tr(u"Оригинал"_s)},
        {u"rightLabel"_s, right},
        {u"time"_s, UILocale::shared().locale().toString(date.time(), QLocale::ShortFormat)},
        {u"replayIcon"_s, latest ? u"arrow.counterclockwise"_s : u"play.fill"_s},
    };
}

QVariantMap TranscriptModel::latency(const QVariant& seconds) const
{
    // Only an absent value hides the read-out; a latency of 0 is shown.
    if (!present(seconds)) return {{u"shown"_s, false}};
    const double v = seconds.toDouble();
    // The colour uses the unrounded value: 1.46 s reads as 1.5 but is still green.
    return {{u"shown"_s, true}, {u"text"_s, latencyText(v)}, {u"color"_s, latencyColor(v)}};
}

}  // namespace tolveramin
