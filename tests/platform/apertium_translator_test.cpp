/*
 * Runs ApertiumTranslator against the language pairs installed on the machine and against folders
 * of mode files written here. Readiness is asked first and tells an unsupported pair from one that
 * is only not installed; translate returns a task that runTask carries to a text or a failure.
 * Tests that need a real translation skip when their pair is not installed, while the failure test
 * makes its own broken modes.
 */
#include "platform/linux/apertium_translator.h"

#include "textfix/text_printing.h"
#include "translation/run_task.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using Readiness = OnDeviceTranslator::Readiness;

class ApertiumTranslatorTest : public ::testing::Test {
protected:
    // GoogleTest calls this after the members are constructed, so apertium already exists when the
    // variable changes; a translator made inside a test sees the temporary folder from the start.
    void SetUp() override { qputenv("XDG_DATA_HOME", m_dir.path().toUtf8()); }
    QTemporaryDir m_dir;
    ApertiumTranslator apertium;
};

TEST_F(ApertiumTranslatorTest, TranslatesARussianSentenceIntoUkrainianWithTheDebianPair)
{
    if (apertium.readiness(QStringLiteral("ru"), QStringLiteral("uk")) != Readiness::Ready)
        GTEST_SKIP() << "apertium-rus-ukr is not installed";
    const auto text = runTask(apertium.translate(QStringLiteral("Я пришёл и увидел старого друга."),
                                                 QStringLiteral("ru"), QStringLiteral("uk")));
    ASSERT_TRUE(text.ok()) << text.failure().logText.toStdString();
    EXPECT_EQ(*text, QStringLiteral("Я прийшов і побачив старого друга."));
}

TEST_F(ApertiumTranslatorTest, OnlyThePairsApertiumHasAreReady)
{
    // Pairs are not chained: en to es and es to pt-BR are both ready, yet en to pt-BR is
    // unsupported. Plain pt and pt-BR are both accepted as targets from Spanish.
    const struct {
        const char* from;
        const char* to;
        Readiness readiness;
    } cases[] = {
        {"ru", "uk", Readiness::Ready}, {"uk", "ru", Readiness::Ready},     {"en", "es", Readiness::Ready},
        {"es", "pt-BR", Readiness::Ready}, {"es", "pt", Readiness::Ready},  {"en", "ru", Readiness::Unsupported},
        {"en", "uk", Readiness::Unsupported}, {"en", "pt-BR", Readiness::Unsupported}, {"ru", "es", Readiness::Unsupported},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + "-" + c.to);
        EXPECT_EQ(apertium.readiness(QString::fromLatin1(c.from), QString::fromLatin1(c.to)), c.readiness);
    }
}

TEST_F(ApertiumTranslatorTest, AFailureSaysWhatIsWrong)
{
    // Translating without asking for readiness first must still end in a failure with its own
    // kind, not in an empty text.
    const auto unsupported = runTask(apertium.translate(QStringLiteral("Hello"), QStringLiteral("en"), QStringLiteral("ru")));
    ASSERT_FALSE(unsupported.ok());
    EXPECT_EQ(unsupported.failure().kind, FailureKind::Unsupported);
    EXPECT_TRUE(unsupported.failure().userText.contains(QStringLiteral("не поддерживается")));

    // The constructor's folder is where modes are looked for, and this one holds none. The pair
    // itself is known, so the answer is NotInstalled and not Unsupported.
    ApertiumTranslator noModes(m_dir.path());
    EXPECT_EQ(noModes.readiness(QStringLiteral("ru"), QStringLiteral("uk")), Readiness::NotInstalled);
    const auto missing = runTask(noModes.translate(QStringLiteral("Привет"), QStringLiteral("ru"), QStringLiteral("uk")));
    ASSERT_FALSE(missing.ok());
    // The message names the package, so the user learns what to install.
    EXPECT_TRUE(missing.failure().userText.contains(QStringLiteral("apertium-rus-ukr")));

    // A pair whose mode names programs that cannot run, fail, or say nothing.
    const struct {
        // The first program cannot be started and the second exits with an error. The third exits
        // with success but prints nothing, so a zero exit status alone must not count as a
        // translation.
        const char* mode;
        FailureKind kind;
        const char* userText;
    } broken[] = {
        {"no-such-apertium-stage", FailureKind::NotFound, "Не удалось запустить Apertium."},
        {"/bin/false", FailureKind::Unknown, "Apertium не смог перевести строку."},
        {"sed -n ''", FailureKind::Unknown, "Apertium вернул пустой перевод."},
    };
    for (const auto& c : broken) {
        SCOPED_TRACE(c.mode);
        QTemporaryDir modes;
        // The file is named by three-letter codes, although the translator is asked for ru and uk.
        QFile file(modes.filePath(QStringLiteral("rus-ukr.mode")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.mode);
        // Closing flushes the buffered write; the translator must find the whole mode on disk.
        file.close();
        ApertiumTranslator translator(modes.path());
        const auto result = runTask(translator.translate(QStringLiteral("Привет"), QStringLiteral("ru"), QStringLiteral("uk")));
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.failure().kind, c.kind);
        EXPECT_EQ(result.failure().userText, QString::fromUtf8(c.userText));
    }
}

// Debian 12's tagger gives nothing for many Russian lines; our pipeline still translates them
// and keeps the closing punctuation the pair drops.
TEST_F(ApertiumTranslatorTest, LinesTheStockPipelineLosesAreTranslatedWithTheirEnding)
{
    if (apertium.readiness(QStringLiteral("ru"), QStringLiteral("uk")) != Readiness::Ready
        || apertium.readiness(QStringLiteral("en"), QStringLiteral("es")) != Readiness::Ready)
        GTEST_SKIP() << "apertium-rus-ukr or apertium-en-es is not installed";
    const struct {
        const char* text;
        const char* from;
        const char* to;
        const char* ending;
    } cases[] = {
        {"Привет друг.", "ru", "uk", "."},
        {"Привет, друг!", "ru", "uk", "!"},
        {"Где ты был?", "ru", "uk", "?"},
        {"Where are you going?", "en", "es", "?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto text = runTask(apertium.translate(QString::fromUtf8(c.text), QString::fromLatin1(c.from),
                                                     QString::fromLatin1(c.to)));
        ASSERT_TRUE(text.ok()) << text.failure().logText.toStdString();
        EXPECT_FALSE(text->trimmed().isEmpty());
        EXPECT_TRUE(text->endsWith(QString::fromUtf8(c.ending))) << text->toStdString();
        // The input already has the expected ending, so text handed back untranslated would pass
        // the check above; this comparison rules that out.
        EXPECT_NE(*text, QString::fromUtf8(c.text));
    }
}

TEST_F(ApertiumTranslatorTest, TheTextNeverReachesAShell)
{
    if (apertium.readiness(QStringLiteral("ru"), QStringLiteral("uk")) != Readiness::Ready)
        GTEST_SKIP() << "apertium-rus-ukr is not installed";
    // The path goes into all three places of the sentence: a $(…) substitution, backquotes, and a
    // command after a semicolon. Any of them run by a shell would create the file.
    const QString marker = m_dir.path() + QStringLiteral("/touched");
    const auto text = runTask(apertium.translate(QStringLiteral("Я пришёл домой $(touch %1) `touch %1`; touch %1").arg(marker),
                                                 QStringLiteral("ru"), QStringLiteral("uk")));
    ASSERT_TRUE(text.ok()) << text.failure().logText.toStdString();
    // A shell would have replaced the substitution with the output of touch, which is nothing;
    // finding it in the translation shows it travelled as plain text.
    EXPECT_TRUE(text->contains(QStringLiteral("$(touch")));
    EXPECT_FALSE(QFile::exists(marker));
}

}  // namespace
}  // namespace tolveramin
