// Line voicing on the real hub: the published values it writes change (and notify) only on a
// real change, and the transcript keeps the newest 50 lines.
#include "voicing/reader_voicing_hub.h"

#include "core/user_defaults.h"
#include "fakes/fake_clock.h"
#include "reader/subtitle_reader.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

// Builds a real reader and the hub on top of it anew for each test; only the clock is a fake.
class ReaderVoicingHubTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Set before the defaults and the reader are built, so that a data path taken from this
        // variable during their construction already lies in the temporary directory.
        qputenv("XDG_DATA_HOME", m_dir.filePath("xdg").toUtf8());
        m_defaults = std::make_unique<UserDefaults>(m_dir.filePath("defaults.json"));
        m_reader = std::make_unique<SubtitleReader>(*m_defaults, m_clock, QStringList{QStringLiteral("tolveramin")});
        m_hub = std::make_unique<ReaderVoicingHub>(*m_reader);
    }
    // Members are destroyed in reverse order: the hub goes before the reader it refers to, the
    // reader before its defaults and clock, and the directory last.
    QTemporaryDir m_dir;
    FakeClock m_clock;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<SubtitleReader> m_reader;
    std::unique_ptr<ReaderVoicingHub> m_hub;
};

TEST_F(ReaderVoicingHubTest, TheStageNotifiesOnlyRealChanges)
{
    // The spies are attached before the first write, so their counts cover every change made
    // below.
    QSignalSpy text(m_reader.get(), &SubtitleReader::translatedTextChanged);
    QSignalSpy speaker(m_reader.get(), &SubtitleReader::currentSpeakerChanged);
    QSignalSpy gender(m_reader.get(), &SubtitleReader::currentGenderChanged);
    QSignalSpy engine(m_reader.get(), &SubtitleReader::lastTranslationEngineChanged);
    m_hub->showLine(QStringLiteral("Пошли"), QStringLiteral("Марго"), Gender::Female);
    // An exact repeat, which must add no signal.
    m_hub->showLine(QStringLiteral("Пошли"), QStringLiteral("Марго"), Gender::Female);
    // Only the text differs, so the text count reaches 2 while speaker and gender stay at 1.
    m_hub->showLine(QStringLiteral("Быстрее"), QStringLiteral("Марго"), Gender::Female);
    m_hub->setLastTranslationEngine(QStringLiteral("Gemini"));
    m_hub->setLastTranslationEngine(QStringLiteral("Gemini"));
    EXPECT_EQ(text.count(), 2);
    EXPECT_EQ(speaker.count(), 1);
    EXPECT_EQ(gender.count(), 1);
    EXPECT_EQ(engine.count(), 1);
    EXPECT_EQ(m_reader->translatedText(), QStringLiteral("Быстрее"));
    EXPECT_EQ(m_reader->currentSpeaker(), QStringLiteral("Марго"));
    EXPECT_EQ(m_reader->lastTranslationEngine(), QStringLiteral("Gemini"));
    m_hub->setSpeakerTint(0xFF7F00u);
    EXPECT_EQ(m_reader->speakerTint(), 0xFF7F00u);
    m_hub->setPipeline(Pipeline::Translating);
    EXPECT_EQ(m_reader->pipeline(), Pipeline::Translating);
}

TEST_F(ReaderVoicingHubTest, TheTranscriptKeepsTheNewest50AndReplacesById)
{
    // One line more than the limit: the newest, "51", ends up at index 0, "1" falls out, and "2"
    // is left at the end.
    for (int i = 1; i <= 51; ++i) {
        SubtitleLine line;
        line.source = QString::number(i);
        m_hub->addToHistory(line);
    }
    const QList<SubtitleLine> history = m_hub->history();
    ASSERT_EQ(history.size(), 50);
    EXPECT_EQ(history.first().source, QStringLiteral("51"));
    EXPECT_EQ(history.last().source, QStringLiteral("2"));

    // A copy of the line with source "48", as index 0 holds "51". Editing it does not touch the
    // transcript until it is handed back.
    SubtitleLine fixed = history.at(3);
    // Kept before the id is overwritten, because the hub finds the line to replace by its old id.
    const QUuid old = fixed.id;
    fixed.id = QUuid::createUuid();
    fixed.translated = QStringLiteral("исправлено");
    EXPECT_TRUE(m_hub->replaceHistoryLine(old, fixed));
    // The replacement keeps its place at index 3 although its id is new, and it is visible through
    // the reader as well.
    EXPECT_EQ(m_reader->history().at(3).id, fixed.id);
    // The first replacement removed the old id from the transcript, so a second attempt finds no
    // line and returns false.
    EXPECT_FALSE(m_hub->replaceHistoryLine(old, fixed));
    // Nothing read yet: no inks, no speakers, the show time of the minimum.
    EXPECT_TRUE(m_hub->nameInks().isEmpty());
    EXPECT_TRUE(m_hub->knownSpeakers().isEmpty());
    EXPECT_DOUBLE_EQ(m_hub->expectedShowTime(10), 2.1);
}

}  // namespace
}  // namespace tolveramin
