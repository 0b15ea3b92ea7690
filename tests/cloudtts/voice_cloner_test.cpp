// The clone upload: its multipart body byte for byte, and the answers of the service's fake.
#include "cloudtts/voice_cloner.h"

#include "core/service_hosts.h"
#include "fakes/fake_cloud_speech.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;

// Sends the cloner's requests to a local fake of the service and keeps the recordings in a
// temporary folder that goes away with the fixture.
class VoiceClonerTest : public ::testing::Test {
protected:
    // The override belongs to ServiceHosts, not to the fixture, so TearDown has to clear it;
    // otherwise a later test would still be sent to a fake that no longer exists.
    void SetUp() override { ASSERT_TRUE(ServiceHosts::setOverride(u"elevenlabs"_s, eleven.server.baseUrl()).ok()); }
    void TearDown() override { ServiceHosts::clearOverrides(); }
    QString recording(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        // EXPECT and not ASSERT: the fatal form returns without a value, which a function
        // returning a QString cannot do.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The bytes reach the disk when the local QFile is destroyed on return, so the caller can
        // read the path at once.
        return path;
    }

    QTemporaryDir dir;
    FakeElevenLabs eleven;
};

TEST_F(VoiceClonerTest, TheBodyHoldsTheThreeFieldsAndEveryRecordingInOrder)
{
    // The second recording consists of 7 bytes that look like a delimiter line of boundary "B".
    // They must appear in the body unchanged, which makes this a check that contents are copied as
    // raw bytes.
    const QStringList files{recording(u"один.wav"_s, "RIFF\x01\x02"), recording(u"two.xyz"_s, QByteArray("\r\n--B\r\n", 7))};
    const Result<QByteArray> body = VoiceCloner::body(u"Голос\tА"_s, Gender::Unknown, files, "B");
    ASSERT_TRUE(body.ok());
    const QByteArray wav = VoiceCloner::mimeType(u"x.wav"_s);
    // Gender::Unknown is sent as "male" in the labels. The tab in the voice name stays a raw tab,
    // and the parts follow a fixed order: name, description, labels, then the files as listed.
    const QByteArray golden =
        "--B\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\n" + u"Голос\tА"_s.toUtf8() + "\r\n"
        "--B\r\nContent-Disposition: form-data; name=\"description\"\r\n\r\n" + u"Создан в TOLVERAMIN"_s.toUtf8() + "\r\n"
        "--B\r\nContent-Disposition: form-data; name=\"labels\"\r\n\r\n{\"gender\":\"male\"}\r\n"
        "--B\r\nContent-Disposition: form-data; name=\"files\"; filename=\"" + u"один.wav"_s.toUtf8() + "\"\r\n"
        "Content-Type: " + wav + "\r\n\r\nRIFF\x01\x02\r\n"
        "--B\r\nContent-Disposition: form-data; name=\"files\"; filename=\"two.xyz\"\r\n"
        "Content-Type: audio/mpeg\r\n\r\n" + QByteArray("\r\n--B\r\n", 7) + "\r\n"
        "--B--\r\n";
    EXPECT_EQ(*body, golden);
    // A WAV recording goes with the desktop's own type for it; an unknown extension as MP3.
    EXPECT_TRUE(wav == "audio/x-wav" || wav == "audio/wav" || wav == "audio/vnd.wave") << wav.toStdString();
    // An empty list of recordings still gives a body with the text fields, so the label can be
    // checked without a file.
    EXPECT_TRUE(VoiceCloner::body(u"x"_s, Gender::Female, {}, "B")->contains("{\"gender\":\"female\"}"));
}

TEST_F(VoiceClonerTest, AFileNameCannotAddHeadersOrPartsOfItsOwn)
{
    // A quote or a line break in a name would end the parameter or the header line; escaped,
    // the name stays one parameter of its own part.
    const QString odd = recording(u"a\"\r\nX-Evil: 1.mp3"_s, "ID3");
    const Result<QByteArray> body = VoiceCloner::body(u"n"_s, Gender::Male, {odd}, "B");
    ASSERT_TRUE(body.ok());
    // The quote, CR and LF turn into %22, %0D and %0A, while the colon and the space stay as they
    // are. The extension after the break is still seen as mp3, hence audio/mpeg.
    EXPECT_TRUE(body->contains("filename=\"a%22%0D%0AX-Evil: 1.mp3\"\r\nContent-Type: audio/mpeg\r\n")) << body->toStdString();
    EXPECT_FALSE(body->contains("\r\nX-Evil"));
}

TEST_F(VoiceClonerTest, TheNewVoiceComesBackAndTheServiceReadsTheFormAsSent)
{
    const QString files[] = {recording(u"take one.mp3"_s, "ID3 audio"), recording(u"take2.wav"_s, "RIFF")};
    // runTask drives the coroutine to its end, so the fake has already recorded the request when
    // the result is looked at.
    const Result<QString> id =
        testing::runTask(VoiceCloner::create(u"Мой голос"_s, Gender::Female, {files[0], files[1]}, u"el-test"_s));
    ASSERT_TRUE(id.ok()) << id.failure().userText.toStdString();
    EXPECT_EQ(*id, u"cloned1"_s);
    const QList<FakeHttpRequest> clones = eleven.clones();
    ASSERT_EQ(clones.size(), 1);
    // Each request has a boundary of its own: "TOLVERAMIN-" and an upper-case UUID.
    const QByteArray type = clones[0].headers.value("Content-Type");
    ASSERT_TRUE(type.startsWith("multipart/form-data; boundary=TOLVERAMIN-")) << type.toStdString();
    // 11 is the length of "TOLVERAMIN-", so what remains is the bare UUID.
    const QByteArray uuid = type.mid(type.indexOf("TOLVERAMIN-") + 11);
    // 32 hex digits and 4 hyphens; braces around the UUID would make it 38.
    EXPECT_EQ(uuid.size(), 36);
    EXPECT_EQ(uuid, uuid.toUpper());
    EXPECT_NE(VoiceCloner::newBoundary(), VoiceCloner::newBoundary());
    QStringList seen;
    // Flattens a part to one line: a text field to "name=value", a file to "files=take2.wav|type".
    // File contents are left out, as the golden body above covers them.
    for (const auto& part : clones[0].form)
        seen << QString::fromUtf8(part.name + '=' + (part.fileName.isEmpty() ? part.value : part.fileName + '|' + part.contentType));
    // Sorting makes the comparison independent of the order in which the fake keeps the parts;
    // their order in the body is pinned by the golden test.
    seen.sort();
    EXPECT_EQ(seen, (QStringList{u"description=Создан в TOLVERAMIN"_s, u"files=take one.mp3|audio/mpeg"_s,
                                 u"files=take2.wav|"_s + QString::fromLatin1(VoiceCloner::mimeType(u"a.wav"_s)),
                                 u"labels={\"gender\":\"female\"}"_s, u"name=Мой голос"_s}));
    EXPECT_EQ(clones[0].headers.value("xi-api-key"), "el-test");
}

TEST_F(VoiceClonerTest, FailuresSayWhatWentWrongAndAnUnreadableFileSendsNothing)
{
    const QString file = recording(u"take.mp3"_s, "ID3 audio");
    struct Case {
        // 0 queues no reply, so the fake judges the request by itself and turns down the wrong
        // key.
        int status;
        QByteArray body;
        QString key;
        QString message;  // the beginning of the shown text
    };
    // Covers four ways to fail: a refused key, a used-up plan, a success status whose JSON has no
    // voice id, and a server error whose body is shown after the status number.
    const Case cases[] = {
        {0, {}, u"wrong"_s, u"ElevenLabs: неверный API-ключ или у ключа нет нужных прав."_s},
        {402, R"({"detail":{"status":"payment_required"}})", u"el-test"_s,
         u"ElevenLabs: закончились символы на тарифе или превышен лимит запросов."_s},
        {200, R"({"requires_verification":false})", u"el-test"_s, u"ElevenLabs: в ответе нет идентификатора голоса."_s},
        {500, "oops", u"el-test"_s, u"ElevenLabs: ошибка 500. oops"_s},
    };
    for (const Case& c : cases) {
        if (c.status) eleven.failNext(c.status, c.body);
        const Result<QString> id = testing::runTask(VoiceCloner::create(u"n"_s, Gender::Male, {file}, c.key));
        ASSERT_FALSE(id.ok()) << c.status;
        // Only the beginning is compared, as the shown text may go on after it.
        EXPECT_TRUE(id.failure().userText.startsWith(c.message)) << id.failure().userText.toStdString();
    }
    // Taken after the loop, whose requests may also have been recorded; the check at the end needs
    // only the difference.
    const qsizetype sent = eleven.clones().size();
    // The first recording is readable and the second missing, so an unchanged count shows that
    // nothing is sent before the whole list has been read.
    const Result<QString> gone =
        testing::runTask(VoiceCloner::create(u"n"_s, Gender::Male, {file, dir.filePath(u"gone.wav"_s)}, u"el-test"_s));
    ASSERT_FALSE(gone.ok());
    // Names the file without its folder.
    EXPECT_EQ(gone.failure().userText, u"Не удалось прочитать запись: gone.wav"_s);
    EXPECT_EQ(eleven.clones().size(), sent);
}

}  // namespace
}  // namespace tolveramin
