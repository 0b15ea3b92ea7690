/*
 * Converts dub languages both ways: a raw value or a JSON string must give the language, and the
 * language must give its two codes, its script flag and JSON that reads back to itself. One table
 * drives the round trip, and the second test feeds near misses that must be refused.
 */
#include "translation/dub_language_codes.h"

#include "textfix/text_printing.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

TEST(DubLanguageCodes, EachLanguageHasItsRawValueAndSystemCode)
{
    const struct {
        DubLanguage language;
        const char* raw;
        const char* code;
        const char* appleCode;
        bool latin;
    } cases[] = {
        {DubLanguage::Russian, "russian", "ru", "ru", false},
        {DubLanguage::Ukrainian, "ukrainian", "uk", "uk", false},
        {DubLanguage::Spanish, "spanish", "es", "es", true},
        {DubLanguage::Portuguese, "portuguese", "pt", "pt-BR", true},
    };
    const auto all = allDubLanguages();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.raw);
        // The table order is part of the check: row i must be the language at index i of
        // allDubLanguages().
        EXPECT_EQ(all[i], c.language);
        EXPECT_EQ(dubLanguage(QString::fromLatin1(c.raw)), c.language);
        EXPECT_EQ(languageCode(c.language), QString::fromLatin1(c.code));
        EXPECT_EQ(appleCode(c.language), QString::fromLatin1(c.appleCode));
        EXPECT_EQ(isLatin(c.language), c.latin);
        const auto decoded = dubLanguageFromJson(toJson(c.language));
        ASSERT_TRUE(decoded.ok());
        EXPECT_EQ(*decoded, c.language);
    }
}

TEST(DubLanguageCodes, OnlyExactRawValuesAreLanguages)
{
    // Codes such as "ru" and "pt-BR", other letter cases and a leading blank are refused, so
    // nothing is trimmed or folded first.
    for (const char* raw : {"ru", "Russian", "RUSSIAN", " russian", "pt-BR", ""}) {
        SCOPED_TRACE(raw);
        EXPECT_EQ(dubLanguage(QString::fromLatin1(raw)), std::nullopt);
        EXPECT_FALSE(dubLanguageFromJson(QString::fromLatin1(raw)).ok());
    }
    EXPECT_FALSE(dubLanguageFromJson(QJsonValue(3)).ok());
    EXPECT_FALSE(dubLanguageFromJson(QJsonValue()).ok());
}

}  // namespace
}  // namespace tolveramin
