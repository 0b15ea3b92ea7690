// The rules of the stage's top bar: the pipeline indicator's stages and tooltips, the wave
// bars, and the console link badge for each state of the watch.
#include "ui/main/pipeline_indicator_model.h"
#include "ui/main/ps5_link_badge_model.h"

#include "core/dub_language.h"
#include "features/l10n.h"

#include <QTimeZone>
#include <QVariantMap>

#include "support/qt_print.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

// Flattens the stages into one text, each label followed by + when lit and - when not. A single
// comparison then covers which stages exist, their order and their state.
QString litPattern(const QVariantList& stages)
{
    QString out;
    for (const QVariant& s : stages) {
        const QVariantMap m = s.toMap();
        out += m.value(u"label"_qs).toString() + (m.value(u"lit"_qs).toBool() ? u"+"_qs : u"-"_qs) + u' ';
    }
    return out.trimmed();
}

TEST(PipelineIndicatorModelTest, StagesLightUpInOrderAndTheTranslationStageShowsOnlyForOtherLanguages)
{
    struct Case {
        int pipeline;
        // Held as QVariant because the language may arrive as the enum, as its text or as a
        // number.
        QVariant dub;
        const char* stages;
        const char* tooltip;
    };
    const QVariant russian = QVariant::fromValue(DubLanguage::Russian);
    const QVariant ukrainian = QVariant::fromValue(DubLanguage::Ukrainian);
    // Each stage lights at a fixed step, not by its place in the row. At step 3 the Russian row
    // has three stages, yet the voice stays unlit; it waits for step 4 just as it does with the
    // translation stage present.
    const Case cases[] = {
        {0, russian, "Вижу- Текст- Голос-", "Пауза"},
        {1, russian, "Вижу+ Текст- Голос-", "Слушаю субтитры"},
        {2, ukrainian, "Вижу+ Текст+ UA- Голос-", "Реплика распознана"},
        {3, ukrainian, "Вижу+ Текст+ UA+ Голос-", "Перевожу"},
        {4, ukrainian, "Вижу+ Текст+ UA+ Голос+", "Озвучиваю"},
        // Spanish and Portuguese dubs still read "UA"; the raw text and number work too.
        {3, QVariant::fromValue(DubLanguage::Spanish), "Вижу+ Текст+ UA+ Голос-", "Перевожу"},
        {3, QVariant(u"portuguese"_qs), "Вижу+ Текст+ UA+ Голос-", "Перевожу"},
        {3, QVariant(u"russian"_qs), "Вижу+ Текст+ Голос-", "Перевожу"},
        {4, QVariant(1), "Вижу+ Текст+ UA+ Голос+", "Озвучиваю"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(litPattern(PipelineIndicatorModel::stages(c.pipeline, c.dub)), QString::fromUtf8(c.stages))
            << c.pipeline;
        // The tooltip takes the step alone, so step 3 reads the same for a Russian dub, which
        // shows no translation stage.
        EXPECT_EQ(PipelineIndicatorModel::tooltip(c.pipeline), QString::fromUtf8(c.tooltip));
    }
}

TEST(PipelineIndicatorModelTest, BarsTakeTheSpeakersColourOrTheGreenAndMoveOnlyWhileActive)
{
    EXPECT_EQ(PipelineIndicatorModel::barColor(QVariant()), QColor(90, 240, 176));
    // The number is a packed 0xRRGGBB colour: 0xFF0000 gives red 255 and nothing else. A null
    // value means no speaker colour.
    EXPECT_EQ(PipelineIndicatorModel::barColor(QVariant(0xFF0000)), QColor(255, 0, 0));

    for (double t : {0.0, 0.4, 3.21, 100.0}) {
        QList<double> factors;
        for (int i = 0; i < 5; ++i) {
            // An idle bar has the same height at any of these times and indexes, and it lies below
            // the 0.3 floor of a moving one.
            EXPECT_DOUBLE_EQ(PipelineIndicatorModel::waveFactor(t, i, false), 0.18);
            const double f = PipelineIndicatorModel::waveFactor(t, i, true);
            // The range follows from the shape of the wave, 0.3 plus 0.7 times an absolute value
            // that is at most 1.
            EXPECT_GE(f, 0.3);
            EXPECT_LE(f, 1.0);
            // Kept in bar order, since only neighbours are compared below; bars further apart may
            // match.
            factors << f;
        }
        // The phase step of 1.3 per bar keeps them apart.
        for (int i = 1; i < 5; ++i) EXPECT_NE(factors[i], factors[i - 1]) << t;
    }
    // |sin(1.3) · cos(0.481)| · 0.7 + 0.3 for the second bar at t = 0.
    EXPECT_NEAR(PipelineIndicatorModel::waveFactor(0, 1, true), 0.3 + 0.7 * std::abs(std::sin(1.3) * std::cos(0.481)),
                1e-12);
}

TEST(PS5LinkBadgeModelTest, EachStateHasItsDotTextAndTooltip)
{
    struct Case {
        const char* state;
        int ms;
        bool awake;
        // Seconds without an answer; only the "lost" row has a count to show.
        int lost;
        bool visible;
        QColor dot;
        const char* text;
    };
    const QColor green(108, 242, 154), amber(255, 196, 106), red(255, 106, 90);
    // The limits belong to the worse colour: 39 ms is green, 40 is amber, 149 is still amber and
    // 150 is red. A resting console adds a word to the text but keeps the colour its latency
    // earns.
    const Case cases[] = {
        {"off", 0, true, 0, false, {}, ""},
        {"searching", 0, true, 0, true, QColor::fromRgbF(1, 1, 1, 0.5), "PS5 · ищу в сети…"},
        {"ok", 23, true, 0, true, green, "PS5 · 23 мс"},
        {"ok", 23, false, 0, true, green, "PS5 · покой · 23 мс"},
        {"ok", 39, true, 0, true, green, "PS5 · 39 мс"},
        {"ok", 40, true, 0, true, amber, "PS5 · 40 мс"},
        {"ok", 149, true, 0, true, amber, "PS5 · 149 мс"},
        {"ok", 150, true, 0, true, red, "PS5 · 150 мс"},
        {"lost", 0, true, 5, true, red, "PS5 не отвечает · 5 с"},
    };
    for (const Case& c : cases) {
        const QVariantMap badge = PS5LinkBadgeModel::badge(QString::fromUtf8(c.state), c.ms, c.awake, c.lost);
        // ASSERT stops at a wrong visibility, since the checks after it would compare a badge that
        // should not be there.
        ASSERT_EQ(badge.value(u"visible"_qs).toBool(), c.visible) << c.state;
        // A hidden badge is checked for nothing more; its dot and text in the table are fillers.
        if (!c.visible) continue;
        EXPECT_EQ(badge.value(u"dot"_qs).value<QColor>(), c.dot) << c.state << c.ms;
        EXPECT_EQ(badge.value(u"text"_qs).toString(), QString::fromUtf8(c.text));
        // The wording is left open here; one beginning is checked after the loop.
        EXPECT_FALSE(badge.value(u"tooltip"_qs).toString().isEmpty());
    }
    EXPECT_TRUE(PS5LinkBadgeModel::badge(u"lost"_qs, 0, true, 1)
                    .value(u"tooltip"_qs)
                    .toString()
                    .startsWith(u"Консоль пропала из сети."_qs));
}

TEST(PS5LinkBadgeModelTest, LostSecondsAreCutTowardZero)
{
    // UTC has no daylight saving, so the added milliseconds are the whole difference.
    const QDateTime since(QDate(2026, 12, 31), QTime(10, 0, 0), QTimeZone::utc());
    EXPECT_EQ(PS5LinkBadgeModel::secondsSince(since, since.addMSecs(12700)), 12);
    EXPECT_EQ(PS5LinkBadgeModel::secondsSince(since, since.addMSecs(999)), 0);
    // A start that lies in the future gives 0 and not −3, so the badge never counts negative
    // seconds.
    EXPECT_EQ(PS5LinkBadgeModel::secondsSince(since, since.addMSecs(-3000)), 0);
    // An invalid start time also counts as 0.
    EXPECT_EQ(PS5LinkBadgeModel::secondsSince(QDateTime(), since), 0);
}

TEST(PS5LinkBadgeModelTest, ComposedTextsAreShownInUkrainian)
{
    // The language is a static switch shared by the whole test program, so it has to be put back
    // at the end.
    L10n::setUkrainian(true);
    // The number is part of the text, so the words around it must be translated while the digits
    // pass through unchanged.
    EXPECT_EQ(L10n::tr(u"PS5 · покой · 23 мс"_qs), u"PS5 · спокій · 23 мс"_qs);
    // This text is the same in both languages and must come back as it went in.
    EXPECT_EQ(L10n::tr(u"PS5 · 23 мс"_qs), u"PS5 · 23 мс"_qs);
    EXPECT_EQ(L10n::tr(u"PS5 не отвечает · 12 с"_qs), u"PS5 не відповідає · 12 с"_qs);
    EXPECT_EQ(L10n::tr(u"PS5 · ищу в сети…"_qs), u"PS5 · шукаю в мережі…"_qs);
    EXPECT_EQ(L10n::tr(u"Вижу"_qs), u"Бачу"_qs);
    // Reached even after a failed check, because EXPECT goes on where ASSERT would return and
    // leave Ukrainian on for later tests.
    L10n::setUkrainian(false);
}

}  // namespace
}  // namespace tolveramin
