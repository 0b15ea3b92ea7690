// A voice deleted from the local engine leaves every game profile: the current one in memory
// and on disk, and the files of the others.
#include "library_fixture.h"

#include <QSignalSpy>

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;
using test::record;

GameCharacter voiced(const QString& name, const QMap<QString, QString>& voices, bool pinned = false)
{
    GameCharacter c = record(name);
    c.voiceIDs = voices;
    if (pinned) c.pinnedVoices = QStringList{u"local.ru"_s};
    return c;
}

class ForgetVoiceTest : public test::LibraryFixture {};

TEST_F(ForgetVoiceTest, ClearsTheVoiceInEveryProfileAndKeepsEverythingElse)
{
    auto library = makeLibrary();
    const QString gone = u"custom_abcd1234"_s;
    const QString kept = u"custom_own123456"_s;
    // Another game's profile, written first, then the default one made current again.
    auto other = library->createProfile(u"Другая игра"_s,
                                        {voiced(u"Гарри"_s, {{u"local.ru"_s, gone}, {u"local.uk"_s, gone}}),
                                         voiced(u"Рон"_s, {{u"local.ru"_s, kept}})});
    ASSERT_TRUE(other);
    library->switchProfile(u"default"_s);
    const GameCharacter anna = library->registerSpeaker(u"Анна"_s, Gender::Female);
    const GameCharacter boris = library->registerSpeaker(u"Борис"_s, Gender::Male);
    const GameCharacter vera = library->registerSpeaker(u"Вера"_s, Gender::Female);
    library->setVoice(gone, u"local.ru"_s, anna.id, true);
    library->setVoice(gone, u"local.ru"_s, boris.id, false);
    library->setVoice(kept, u"local.ru"_s, vera.id, true);

    QSignalSpy changed(library.get(), &CharacterLibrary::charactersChanged);
    EXPECT_EQ(library->forgetVoice(gone, u"local.ru"_s), 3);
    EXPECT_GE(changed.count(), 1);

    // The current profile, in memory and in its file: the entry is gone, the pin stays.
    for (const QList<GameCharacter>& list : {library->characters(), stored()}) {
        for (const GameCharacter& c : list) {
            SCOPED_TRACE(c.name.toStdString());
            EXPECT_NE(c.voice(u"local.ru"_s), std::optional<QString>(gone));
            if (c.id == anna.id) EXPECT_EQ(c.pinnedVoices, std::optional(QStringList{u"local.ru"_s}));
            if (c.id == vera.id) EXPECT_EQ(c.voice(u"local.ru"_s), std::optional<QString>(kept));
        }
    }
    // The other profile's file: only the deleted voice of that slot left it.
    const QList<GameCharacter> others = stored(u"heroes/"_s + *other + u".json"_s);
    ASSERT_EQ(others.size(), 2);
    for (const GameCharacter& c : others) {
        SCOPED_TRACE(c.name.toStdString());
        if (c.name == u"Гарри"_s) {
            EXPECT_EQ(c.voice(u"local.ru"_s), std::nullopt);
            EXPECT_EQ(c.voice(u"local.uk"_s), std::optional<QString>(gone));
        } else {
            EXPECT_EQ(c.voice(u"local.ru"_s), std::optional<QString>(kept));
        }
    }
    // Nothing left to forget: nothing is written again.
    EXPECT_EQ(library->forgetVoice(gone, u"local.ru"_s), 0);
}

}  // namespace
}  // namespace tolveramin
