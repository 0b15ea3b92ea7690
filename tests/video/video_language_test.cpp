/*
 * Checks the language table behind the video picker and the lookups over it: a code to its row, a
 * code to a name that fits into a sentence, and a text to the code of its language. Titles are
 * kept in Russian and translated through L10n, so the table is checked against L10n's as well.
 * Names also depend on process-wide state, ICU's default locale and L10n's language, which the
 * naming test sets for itself.
 */
#include "video/video_language.h"

#include "features/l10n.h"
#include "platform/linux/cld2_language_detector.h"

#include <unicode/locid.h>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

TEST(VideoLanguage, TableHoldsTheFifteenPickerRowsInOrder)
{
    // Each row is code, title and recognition language, compared by position, so moving a row
    // fails the test just as changing one does.
    const QList<QStringList> expected{
        {"auto", "Определять сам", "en-US"}, {"en", "Английский", "en-US"},   {"de", "Немецкий", "de-DE"},
        {"fr", "Французский", "fr-FR"},       {"es", "Испанский", "es-ES"},    {"it", "Итальянский", "it-IT"},
        {"pt", "Португальский", "pt-BR"},     {"pl", "Польский", "pl-PL"},     {"tr", "Турецкий", "tr-TR"},
        {"ja", "Японский", "ja-JP"},          {"ko", "Корейский", "ko-KR"},    {"zh", "Китайский", "zh-Hans"},
        {"hi", "Хинди", "en-US"},             {"ru", "Русский", "ru-RU"},      {"uk", "Украинский", "uk-UA"},
    };
    const QList<VideoLanguage>& all = VideoLanguage::all();
    // This has to stop the test, because the loop below indexes the expected rows by the size of
    // the real table.
    ASSERT_EQ(all.size(), expected.size());
    for (qsizetype i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].code, expected[i][0]) << i;
        EXPECT_EQ(all[i].title, expected[i][1]) << i;
        EXPECT_EQ(all[i].ocr, expected[i][2]) << i;
        // Every title is shown through L10n: the Ukrainian interface needs its pair.
        EXPECT_TRUE(L10n::table().contains(all[i].title)) << all[i].title.toStdString();
    }
}

TEST(VideoLanguage, FindMatchesExactlyAndFallsBackToEnglish)
{
    EXPECT_EQ(VideoLanguage::find(QStringLiteral("auto")).title, QStringLiteral("Определять сам"));
    EXPECT_EQ(VideoLanguage::find(QStringLiteral("auto")).ocr, QStringLiteral("en-US"));
    EXPECT_EQ(VideoLanguage::find(QStringLiteral("zh")).ocr, QStringLiteral("zh-Hans"));
    // A code missing from the table, one in the wrong case, an empty one and one with a region:
    // none is trimmed or folded to fit, so "pt-BR" gives English although "pt" has a row.
    for (const char* code : {"sv", "EN", "", "pt-BR"}) {
        const VideoLanguage row = VideoLanguage::find(QString::fromLatin1(code));
        EXPECT_EQ(row.code, QStringLiteral("en")) << code;
        EXPECT_EQ(row.title, QStringLiteral("Английский")) << code;
        EXPECT_EQ(row.ocr, QStringLiteral("en-US")) << code;
    }
}

TEST(VideoLanguage, NamesRowsInTheInterfaceLanguageAndOthersThroughIcu)
{
    UErrorCode status = U_ZERO_ERROR;
    // Names from outside the table come in ICU's default locale, so it is fixed here; otherwise
    // "sv" would be named in the language of the machine.
    icu::Locale::setDefault(icu::Locale("ru"), status);
    ASSERT_TRUE(U_SUCCESS(status));

    // The table's title is "Немецкий"; the name starts with a small letter.
    EXPECT_EQ(VideoLanguage::name(QStringLiteral("de")), QStringLiteral("немецкий"));
    EXPECT_EQ(VideoLanguage::name(QStringLiteral("en")), QStringLiteral("английский"));
    // Outside the table ICU names it in the system's locale; a code it does not know stays a code.
    EXPECT_EQ(VideoLanguage::name(QStringLiteral("sv")), QStringLiteral("шведский"));
    EXPECT_EQ(VideoLanguage::name(QStringLiteral("qq")), QStringLiteral("QQ"));
    // "auto" is no language: not the picker's "Определять сам" inside a sentence.
    EXPECT_EQ(VideoLanguage::name(QStringLiteral("auto")), QStringLiteral("AUTO"));

    L10n::setUkrainian(true);
    EXPECT_EQ(VideoLanguage::name(QStringLiteral("de")), QStringLiteral("німецька"));
    // The language is shared by the whole process, so it is put back for the tests that run after
    // this one.
    L10n::setUkrainian(false);
}

TEST(VideoLanguage, DetectsWithCld2AndKeepsTwoLetters)
{
    const Cld2LanguageDetector cld2;
    struct Case {
        const char* text;
        std::optional<QString> code;
    };
    // An empty text and one of blanks give no code at all, which the optional keeps apart from an
    // empty code.
    const Case cases[]{
        {"The quick brown fox jumps over the lazy dog while the children watch from the window.", "en"},
        {"Der schnelle braune Fuchs springt über den faulen Hund, während die Kinder zusehen.", "de"},
        {"Швидка руда лисиця перестрибує через ледачого собаку, поки діти дивляться у вікно.", "uk"},
        // CLD2 names traditional Chinese "zh-Hant": the table's code is its first two letters.
        {"我們今天晚上一起去看電影，然後在附近的餐廳吃飯，好嗎？這部電影的導演非常有名。", "zh"},
        {"", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VideoLanguage::detect(cld2, QString::fromUtf8(c.text)), c.code) << c.text;
}

}  // namespace
}  // namespace tolveramin
