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
    const auto unsupported = runTask(apertium.translate(QStringLiteral("Hello"), QStringLiteral("en"), QStringLiteral("ru")));
    ASSERT_FALSE(unsupported.ok());
    EXPECT_EQ(unsupported.failure().kind, FailureKind::Unsupported);
    EXPECT_TRUE(unsupported.failure().userText.contains(QStringLiteral("не поддерживается")));

    ApertiumTranslator noModes(QStringLiteral("apertium"), m_dir.path());
    EXPECT_EQ(noModes.readiness(QStringLiteral("ru"), QStringLiteral("uk")), Readiness::NotInstalled);
    const auto missing = runTask(noModes.translate(QStringLiteral("Привет"), QStringLiteral("ru"), QStringLiteral("uk")));
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.failure().userText.contains(QStringLiteral("apertium-rus-ukr")));

    ApertiumTranslator noProgram(m_dir.path() + QStringLiteral("/no-such-apertium"));
    const auto notStarted = runTask(noProgram.translate(QStringLiteral("Привет"), QStringLiteral("ru"), QStringLiteral("uk")));
    ASSERT_FALSE(notStarted.ok());
    EXPECT_EQ(notStarted.failure().kind, FailureKind::NotFound);

    ApertiumTranslator failing(QStringLiteral("/bin/false"));
    const auto failed = runTask(failing.translate(QStringLiteral("Привет"), QStringLiteral("ru"), QStringLiteral("uk")));
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.failure().userText, QStringLiteral("Apertium не смог перевести строку."));

    // A run that ends well but says nothing is no translation.
    ApertiumTranslator silent(QStringLiteral("/bin/true"));
    const auto empty = runTask(silent.translate(QStringLiteral("Привет"), QStringLiteral("ru"), QStringLiteral("uk")));
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.failure().userText, QStringLiteral("Apertium вернул пустой перевод."));
}

TEST_F(ApertiumTranslatorTest, TheTextNeverReachesAShell)
{
    if (apertium.readiness(QStringLiteral("ru"), QStringLiteral("uk")) != Readiness::Ready)
        GTEST_SKIP() << "apertium-rus-ukr is not installed";
    const QString marker = m_dir.path() + QStringLiteral("/touched");
    const auto text = runTask(apertium.translate(QStringLiteral("Я пришёл домой $(touch %1) `touch %1`; touch %1").arg(marker),
                                                 QStringLiteral("ru"), QStringLiteral("uk")));
    ASSERT_TRUE(text.ok()) << text.failure().logText.toStdString();
    EXPECT_TRUE(text->contains(QStringLiteral("$(touch")));
    EXPECT_FALSE(QFile::exists(marker));
}

}  // namespace
}  // namespace tolveramin
