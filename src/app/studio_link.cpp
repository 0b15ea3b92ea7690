/*
 * Assembles the voice studio and its own-voice sheet, giving them callbacks in place of direct
 * ties to the player, translator and voicing. The microphone serves a recorder, the sheet takes
 * the recorder and the studio takes the sheet, so they are built in that order. A recording goes
 * from the sheet to the engine for recognition or import. The callbacks keep pointers taken from
 * the given parts, so settings, voicing, speech and translation must be non-null and outlive the
 * models.
 */
#include "app/studio_link.h"

#include "app/speech_stack.h"
#include "app/translation_stack.h"
#include "core/diagnostics.h"
#include "localtts/local_stream_player.h"
#include "localtts/local_voice_engine.h"
#include "platform/linux/pulse_voice_input.h"
#include "speech/voice_catalog.h"
#include "speech/voice_list_loader.h"
#include "speech/voice_settings.h"
#include "ui/studio/own_voice_recorder.h"
#include "ui/studio/own_voice_sheet_model.h"
#include "ui/studio/voice_studio_model.h"
#include "video/video_translator.h"
#include "voicing/line_voicer.h"
#include "voicing/program_voicing.h"

#include <QFile>
#include <QtEndian>

namespace tolveramin {

namespace {

// The samples of a WAV file of ours (16-bit mono behind the plain 44-byte header) as floats.
std::vector<float> samplesOf(const QByteArray& wav)
{
    std::vector<float> out;
    // A file with the header alone, or shorter, gives no samples; this also keeps the count below
    // from going negative.
    if (wav.size() <= 44) return out;
    // Two bytes make one sample, and an odd last byte is dropped: 49 bytes leave 5 after the
    // header, which gives 2 samples. Dividing by 32768 maps 16384 to 0.5 and -32768 to exactly
    // -1.0.
    const qsizetype count = (wav.size() - 44) / 2;
    out.reserve(std::size_t(count));
    for (qsizetype i = 0; i < count; ++i)
        out.push_back(float(qFromLittleEndian<qint16>(wav.constData() + 44 + i * 2)) / 32768.0f);
    return out;
}

}  // namespace

StudioLink::StudioLink(Parts parts, QObject* parent) : m_input(std::make_unique<PulseVoiceInput>())
{
    LocalVoiceEngine& engine = LocalVoiceEngine::shared();
    VoiceSettings* settings = parts.settings;
    auto loadVoices = [lists = &parts.speech->voiceLists()] { return lists->loadVoices(); };
    auto* recorder = new OwnVoiceRecorder(
        *m_input,
        [player = &parts.speech->player()](QByteArray wav) {
            player->playAudio(std::move(wav), VoiceFX{}, 1.0f, PlayerCallbacks{});
        },
        parent);

    OwnVoiceSheetModel::Parts sheetParts;
    sheetParts.recorder = recorder;
    sheetParts.settings = settings;
    // The recording's text from the local engine's recogniser for Russian; where it has none
    // (the built-in one knows English only) the check is skipped.
    sheetParts.transcribe = [&engine, settings](QString path) -> QCoro::Task<std::optional<QString>> {
        QFile file(path);
        // An unreadable file ends the same way as failed recognition, with no text, but leaves no
        // log line here.
        if (!file.open(QIODevice::ReadOnly)) co_return std::nullopt;
        // The recogniser is given 16000 samples a second, so the recording is converted from the
        // recorder's own rate first.
        std::vector<float> samples = LocalVoiceEngine::resample(samplesOf(file.readAll()),
                                                                OwnVoiceRecorder::kSampleRate, 16000);
        auto heard = co_await engine.transcribe(std::move(samples), QStringLiteral("ru"), settings->localQuality());
        if (!heard) {
            Diagnostics::write(QStringLiteral("own voice: not recognised: ") + heard.failure().logText);
            co_return std::nullopt;
        }
        co_return heard->text;
    };
    sheetParts.importVoice = [&engine](QString id, Gender gender, QString title, QString refText, QString instruct,
                                       QByteArray wav, QString quality) {
        return engine.importVoice(std::move(id), gender, std::move(title), std::move(refText), std::move(instruct),
                                  std::move(wav), std::move(quality));
    };
    sheetParts.loadVoices = loadVoices;
    auto* sheet = new OwnVoiceSheetModel(std::move(sheetParts), parent);

    VoiceStudioModel::Parts studioParts;
    studioParts.engine = &engine;
    studioParts.settings = settings;
    studioParts.library = parts.library;
    studioParts.ownVoice = sheet;
    studioParts.speak = [voicing = parts.voicing](const LocalVoice& voice) {
        // The voicer can be null, and then nothing is spoken. The single voice is wrapped in a
        // list because the catalogue converts lists; value(0) gives a default voice, not an
        // out-of-range read, if the result is empty.
        if (LineVoicer* voicer = voicing->voicer()) voicer->voices().speakCustomVoice(VoiceCatalog::fromLocal({voice}).value(0));
    };
    studioParts.toEnglish = [translator = &parts.translation->translator()](QString text) {
        return translator->toEnglish(std::move(text));
    };
    studioParts.loadVoices = loadVoices;
    m_studio = new VoiceStudioModel(std::move(studioParts), parent);
}

// Defined here because the header only declares VoiceInput, and unique_ptr needs the complete type
// to delete it.
StudioLink::~StudioLink() = default;

}  // namespace tolveramin
