// The own-voice sheet's rules over a scripted microphone, a scripted recogniser and a
// scripted import: when its buttons answer, the consent check, what is sent and what a
// success or a failure leaves behind.
#include "ui/studio/own_voice_sheet_model.h"

#include "core/diagnostics.h"
#include "fakes/fake_voice_input.h"
#include "fakes/temporary_voice_settings.h"
#include "ui/studio/own_voice_recorder.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;

struct Import {
    QString id, title, refText, instruct, quality;
    Gender gender = Gender::Unknown;
    QByteArray wav;
};

class OwnVoiceSheetModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("XDG_DATA_HOME", temp.dir.filePath(u"xdg"_s).toUtf8());  // the log
        OwnVoiceSheetModel::Parts parts;
        parts.recorder = &recorder;
        parts.settings = &temp.settings;
        parts.transcribe = [this](QString) -> QCoro::Task<std::optional<QString>> { co_return heard; };
        parts.importVoice = [this](QString id, Gender gender, QString title, QString refText, QString instruct,
                                   QByteArray wav, QString quality) -> QCoro::Task<Result<void>> {
            imports.push_back({id, title, refText, instruct, quality, gender, wav});
            if (importFails) co_return Failure{FailureKind::HttpStatus, u"Не удалось добавить голос."_s, u"fake"_s};
            co_return Result<void>();
        };
        parts.loadVoices = [this]() -> QCoro::Task<void> {
            ++reloads;
            co_return;
        };
        sheet = std::make_unique<OwnVoiceSheetModel>(std::move(parts));
    }

    // A finished recording of `seconds`.
    void record(double seconds)
    {
        sheet->setConsent(true);
        sheet->toggleRecording();
        ASSERT_TRUE(recorder.recording());
        input.frames = std::size_t(seconds * OwnVoiceRecorder::kSampleRate);
        sheet->toggleRecording();
        ASSERT_FALSE(recorder.recording());
    }

    bool finished() { return QTest::qWaitFor([&] { return !sheet->busy(); }, 30000); }

    TemporaryVoiceSettings temp;
    FakeVoiceInput input;
    OwnVoiceRecorder recorder{input};
    std::unique_ptr<OwnVoiceSheetModel> sheet;
    std::optional<QString> heard;
    QList<Import> imports;
    bool importFails = false;
    int reloads = 0;
};

// Which buttons answer, by the consent tick, the recording's length and the name.
TEST_F(OwnVoiceSheetModelTest, ButtonsAnswerOnlyWithConsentALongEnoughRecordingAndAName)
{
    sheet->open();
    EXPECT_FALSE(sheet->recordEnabled());
    EXPECT_EQ(sheet->recordTitle(), "Записать");
    sheet->toggleRecording();  // no consent: nothing starts
    EXPECT_EQ(input.opened, 0);

    struct Case {
        double seconds;
        QString title;
        bool recorded, tooShort, create;
    };
    const QList<Case> cases{
        {5.9, u"Мой голос"_s, false, true, false},
        {6.0, u"Мой голос"_s, true, false, true},
        {12.0, u" \t "_s, true, false, false},
        {12.0, u"\tГолос "_s, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        sheet->setTitle(c.title);
        record(c.seconds);
        EXPECT_EQ(sheet->recorded(), c.recorded);
        EXPECT_EQ(sheet->tooShort(), c.tooShort);
        EXPECT_EQ(sheet->createEnabled(), c.create);
        EXPECT_EQ(sheet->recordTitle(), "Записать заново");
    }
    // Unticking the consent while recording disables the stop button too.
    sheet->toggleRecording();
    EXPECT_EQ(sheet->recordTitle(), "Стоп");
    EXPECT_EQ(sheet->recordSymbol(), "stop.fill");
    sheet->setConsent(false);
    EXPECT_FALSE(sheet->recordEnabled());
    EXPECT_FALSE(sheet->createEnabled());
    // "Закрыть" stops the recording before the sheet goes.
    QSignalSpy closed(sheet.get(), &OwnVoiceSheetModel::closeRequested);
    sheet->close();
    EXPECT_FALSE(recorder.recording());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(sheet->shown());
}

// What the recogniser heard decides whether anything is sent.
TEST_F(OwnVoiceSheetModelTest, ATranscriptWithoutTheConsentIsRefusedAndNothingIsSent)
{
    struct Case {
        const char* name;
        std::optional<QString> heard;
        bool sent;
    };
    const QList<Case> cases{
        {"only the voice", u"мой голос в программе"_s, false},
        {"only the consent", u"я даю согласие"_s, false},
        {"both, in capitals", u"Я ДАЮ СОГЛАСИЕ на использование моего ГОЛОСА"_s, true},
        {"not recognised", std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        imports.clear();
        heard = c.heard;
        sheet->open();
        sheet->setTitle(u"Мой голос"_s);
        record(8);
        sheet->create();
        ASSERT_TRUE(finished());
        EXPECT_EQ(imports.size(), c.sent ? 1 : 0);
        if (!c.sent)
            EXPECT_EQ(sheet->error(),
                      "В записи не слышно согласия. Прочитайте весь текст с начала, включая первую фразу.");
    }
}

// The import carries the trimmed name, the phrase and the whole WAV; a success reloads the
// list only with the local service, removes the file and hands the id on; a failure keeps all.
TEST_F(OwnVoiceSheetModelTest, ASuccessfulImportHandsTheIdOnAndAFailureKeepsTheRecording)
{
    QSignalSpy created(sheet.get(), &OwnVoiceSheetModel::created);
    sheet->open();
    sheet->setTitle(u"  Мой голос\t"_s);
    sheet->setGender(u"female"_s);
    record(9);
    importFails = true;
    sheet->create();
    ASSERT_TRUE(finished());
    EXPECT_EQ(sheet->error(), "Не удалось добавить голос.");
    EXPECT_TRUE(QFile::exists(recorder.path()));
    EXPECT_EQ(created.count(), 0);
    EXPECT_EQ(reloads, 0);

    importFails = false;
    for (VoiceProvider provider : {VoiceProvider::OpenAI, VoiceProvider::Local}) {
        temp.settings.setProvider(provider);
        if (!QFile::exists(recorder.path())) record(9);
        sheet->create();
        ASSERT_TRUE(finished());
        EXPECT_EQ(reloads, provider == VoiceProvider::Local ? 1 : 0);
        EXPECT_FALSE(QFile::exists(recorder.path()));
    }
    ASSERT_EQ(imports.size(), 3);
    const Import& sent = imports.last();
    EXPECT_TRUE(QRegularExpression(u"^custom_own[0-9]{6}$"_s).match(sent.id).hasMatch()) << sent.id.toStdString();
    EXPECT_NE(imports[1].id, imports[2].id);
    EXPECT_EQ(sent.title, "Мой голос");
    EXPECT_EQ(sent.gender, Gender::Female);
    EXPECT_EQ(sent.refText, OwnVoiceSheetModel::consentPhrase());
    EXPECT_EQ(sent.instruct, "own voice, recorded with consent");
    EXPECT_TRUE(sent.wav.startsWith("RIFF"));
    EXPECT_EQ(sent.wav.size(), 44 + 9 * 24000 * 2);
    // Nothing stored: the sheet asks for the quality the settings run the engine at, so that
    // the engine is not started at another one only to be started again.
    EXPECT_EQ(sent.quality, temp.settings.localQuality());
    EXPECT_EQ(sent.quality, "4bit");
    ASSERT_EQ(created.count(), 2);
    EXPECT_EQ(created.last().value(0).toString(), sent.id);
    EXPECT_FALSE(sheet->shown());
    EXPECT_EQ(sheet->error(), "");
}

}  // namespace
}  // namespace tolveramin
