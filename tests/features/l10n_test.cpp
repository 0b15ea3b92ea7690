#include "features/l10n.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;

// The Ukrainian side runs with the flag set directly: UILocale's own steps (and its
// settings store) are tested in ui_locale_test.cpp.
class L10nUkrainian : public ::testing::Test {
protected:
    void SetUp() override { L10n::setUkrainian(true); }
    void TearDown() override { L10n::setUkrainian(false); }
};

struct Case {
    const char* name;
    QString russian;
    QString expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

TEST(L10nRussian, TextsPassThroughAndNothingIsCached)
{
    L10n::setUkrainian(false);
    for (const QString& text : {u"Голоса"_s, u"Читаю субтитры: Окно"_s, u""_s, u"Окно"_s})
        EXPECT_EQ(L10n::tr(text), text);
    EXPECT_EQ(L10n::cacheSizeForTesting(), 0);
}

class L10nTranslates : public L10nUkrainian, public ::testing::WithParamInterface<Case> {};

TEST_P(L10nTranslates, ToUkrainian)
{
    EXPECT_EQ(L10n::tr(GetParam().russian), GetParam().expected);
    // The second answer, from the cache, is the same.
    EXPECT_EQ(L10n::tr(GetParam().russian), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, L10nTranslates, ::testing::Values(
    Case{"Empty", u""_s, u""_s},
    Case{"Word", u"Голоса"_s, u"Голоси"_s},
    Case{"EqualForms", u"Пауза"_s, u"Пауза"_s},
    Case{"FormatWithPlaceholders", u"Шаг %lld из %lld"_s, u"Крок %lld з %lld"_s},
    Case{"FormatWithPercentSign", u"Стоит на %.0f–%.0f%% высоты окна."_s,
         u"Стоїть на %.0f–%.0f%% висоти вікна."_s},
    Case{"FormatWithDecimal", u"Скачать навсегда (~%.1f ГБ)"_s,
         u"Завантажити назавжди (~%.1f ГБ)"_s}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Templates, L10nTranslates, ::testing::Values(
    // The captured value is itself an interface text, so it is translated too.
    Case{"CapturedValueInTable", u"Читаю субтитры: Окно"_s, u"Читаю субтитри: Вікно"_s},
    Case{"CapturedValueNotInTable", u"Читаю субтитры: Ведьмак 3 — Дикая Охота"_s,
         u"Читаю субтитри: Ведьмак 3 — Дикая Охота"_s},
    Case{"QuotedSourceName", u"Подключаюсь к «Окно»…"_s, u"Підключаюся до «Вікно»…"_s},
    Case{"TwoNumbers", u"Шаг 2 из 4"_s, u"Крок 2 з 4"_s},
    Case{"TwoTextsAroundAMiddleDot", u"Ведьмак · 12 реплик"_s, u"Ведьмак · 12 реплік"_s},
    Case{"DecimalNumber", u"Скачать навсегда (~2.5 ГБ)"_s, u"Завантажити назавжди (~2.5 ГБ)"_s},
    // The first group ends at the first ": ", so the rest of the first value goes to the
    // second group; the values keep their order and their separator.
    Case{"ColonInsideTheFirstValue", u"Не удалось открыть профиль: Ведьмак: нет доступа"_s,
         u"Не вдалося відкрити профиль: Ведьмак: нет доступа"_s},
    Case{"ValueOverSeveralLines", u"Читаю субтитры: Первая строка\nвторая строка"_s,
         u"Читаю субтитри: Первая строка\nвторая строка"_s},
    // Used to lose the final line break: "$" also matches just before it.
    Case{"TrailingLineBreakKept", u"Читаю субтитры: Окно\n"_s, u"Читаю субтитри: Окно\n"_s},
    // A captured value that is composed itself is translated by its own template (statuses
    // and errors wrap one another), its values as at the first level.
    // The most particular template wins over one that would take the rest for its value.
    Case{"TheLongerTemplateFirst", u"Открыть Steam Link и выбрать его окно"_s, u"Відкрити Steam Link і вибрати його вікно"_s},
    Case{"CapturedComposedTextIsTranslatedToo", u"Читаю субтитры: Подключаюсь к «Окно»…"_s,
         u"Читаю субтитри: Підключаюся до «Вікно»…"_s},
    // Formatted, the text holds one "%"; its template wants "%%" and does not match.
    Case{"FormattedPercentStaysRussian", u"Стоит на 70–90% высоты окна."_s,
         u"Стоит на 70–90% высоты окна."_s},
    Case{"UnknownText", u"Совсем другой текст"_s, u"Совсем другой текст"_s},
    Case{"PrefixWithoutValue", u"Читаю субтитры: "_s, u"Читаю субтитры: "_s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(L10nUkrainian, AnUnknownTextIsCachedOnceAsItIs)
{
    const QString text = u"Текст, которого нет в таблице"_s;
    EXPECT_EQ(L10n::tr(text), text);
    EXPECT_EQ(L10n::cacheSizeForTesting(), 1);
    EXPECT_EQ(L10n::tr(text), text);
    EXPECT_EQ(L10n::cacheSizeForTesting(), 1);
}

TEST_F(L10nUkrainian, TheCacheIsEmptiedWhenItGrowsPastItsLimit)
{
    for (qsizetype i = 0; i <= L10n::kCacheLimit; ++i)
        (void)L10n::tr(u"Новый текст номер %1"_s.arg(i));
    EXPECT_EQ(L10n::cacheSizeForTesting(), L10n::kCacheLimit + 1);

    EXPECT_EQ(L10n::tr(u"Голоса"_s), u"Голоси"_s);
    EXPECT_EQ(L10n::cacheSizeForTesting(), 1);
}

TEST_F(L10nUkrainian, SwitchingTheLanguageEmptiesTheCache)
{
    (void)L10n::tr(u"Голоса"_s);
    (void)L10n::tr(u"Читаю субтитры: Окно"_s);
    ASSERT_EQ(L10n::cacheSizeForTesting(), 2);
    L10n::setUkrainian(true);
    EXPECT_EQ(L10n::cacheSizeForTesting(), 0);
    L10n::setUkrainian(false);
    EXPECT_EQ(L10n::tr(u"Голоса"_s), u"Голоса"_s);
}

TEST_F(L10nUkrainian, ThreadsTranslateAtTheSameTime)
{
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < 2000; ++i) {
                if (L10n::tr(u"Голоса"_s) != u"Голоси"_s) ++wrong[t];
                const QString composed = u"Шаг %1 из 9"_s.arg(i % 50 + t);
                const QString expected = u"Крок %1 з 9"_s.arg(i % 50 + t);
                if (L10n::tr(composed) != expected) ++wrong[t];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST(L10nPlaceholders, AreFoundInOrderAndNothingElseCounts)
{
    EXPECT_EQ(L10n::placeholders(u"%@ · %@ реплик"_s), (QStringList{u"%@"_s, u"%@"_s}));
    EXPECT_EQ(L10n::placeholders(u"Стоит на %.0f–%.0f%% высоты"_s),
              (QStringList{u"%.0f"_s, u"%.0f"_s}));
    EXPECT_EQ(L10n::placeholders(u"%lld %ld %d %f %.12f"_s),
              (QStringList{u"%lld"_s, u"%ld"_s, u"%d"_s, u"%f"_s, u"%.12f"_s}));
    EXPECT_EQ(L10n::placeholders(u"100%% %s %x %1$@ %.f"_s), QStringList());
}

TEST(L10nTable, HoldsTheCompiledInPairs)
{
    const auto& table = L10n::table();
    EXPECT_EQ(table.value(u"Окно"_s), u"Вікно"_s);
    EXPECT_EQ(table.value(u"Не удалось открыть %@: %@"_s), u"Не вдалося відкрити %@: %@"_s);
    EXPECT_EQ(table.value(u"Читаю субтитры: %@"_s), u"Читаю субтитри: %@"_s);
}

// "1 реплик", "3 реплик" and "3 персонажей" were shown: the count's form was always "many".
TEST(L10nPlural, ChoosesTheFormOfTheCount)
{
    const struct {
        qint64 n;
        L10n::PluralForm form;
    } cases[] = {
        {0, L10n::PluralForm::Many},   {1, L10n::PluralForm::One},    {2, L10n::PluralForm::Few},
        {4, L10n::PluralForm::Few},    {5, L10n::PluralForm::Many},   {11, L10n::PluralForm::Many},
        {12, L10n::PluralForm::Many},  {14, L10n::PluralForm::Many},  {21, L10n::PluralForm::One},
        {22, L10n::PluralForm::Few},   {25, L10n::PluralForm::Many},  {101, L10n::PluralForm::One},
        {111, L10n::PluralForm::Many}, {112, L10n::PluralForm::Many}, {1002, L10n::PluralForm::Few},
        {-1, L10n::PluralForm::One},   {-3, L10n::PluralForm::Few},
    };
    for (const auto& c : cases) EXPECT_EQ(L10n::pluralForm(c.n), c.form) << c.n;
}

TEST_F(L10nUkrainian, PluralFormsComeInTheInterfaceLanguage)
{
    auto lines = [](qint64 n) {
        return L10n::plural(n, L10n::tr(u"реплика"_s), L10n::tr(u"реплики"_s), L10n::tr(u"реплик"_s));
    };
    EXPECT_EQ(lines(1), u"репліка"_s);
    EXPECT_EQ(lines(3), u"репліки"_s);
    EXPECT_EQ(lines(7), u"реплік"_s);
    L10n::setUkrainian(false);
    EXPECT_EQ(lines(21), u"реплика"_s);
    EXPECT_EQ(lines(23), u"реплики"_s);
    EXPECT_EQ(lines(13), u"реплик"_s);
}

}  // namespace
}  // namespace tolveramin
