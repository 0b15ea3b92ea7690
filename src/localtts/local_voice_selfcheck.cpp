// LocalVoiceEngine: the self-check. It starts the engine and tries each installed part in
// turn — every voice set speaks a test phrase, the translator translates a sentence, and the
// Russian phrase just spoken is fed back through recognition, speech detection and the voice
// print — and gives one row per part, each also written to the diagnostic log.
#include "localtts/local_voice_engine.h"

#include "core/diagnostics.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QVariantMap>

#include <cmath>
#include <cstring>
#include <memory>

namespace tolveramin {

namespace {

// Runs the checks one after another, because later ones feed on earlier ones: checkSpeech leaves a
// good Russian sample in `held`, and selfCheck resamples it to 16 kHz for transcribe, vad and
// voiceGender. Without a sample those three are not tried. runSelfCheck lets one run go at a time,
// publishes each step and then the finished rows through selfCheckChanged, and selfCheckRows hands
// the rows out as variant maps.
const QString kEngineTitle = QStringLiteral("Движок на компьютере");
// Serves both as the text to speak and, through held->text, as the reference for wordScore, so
// changing it also changes what the recognition score is measured against.
const QString kRussianPhrase = QStringLiteral("Проверка связи. Слышишь меня? Мы на месте.");
const QString kUkrainianPhrase = QStringLiteral("Перевірка зв'язку. Чуєш мене?");
const QString kTranslateSentence = QStringLiteral("Где ты был всю ночь?");

// `ok` has three states: true, false, and nullopt for a part that could not be tried because
// something is not installed. Each row gets a fresh id, so ids differ from run to run.
void add(QList<SelfCheckItem>& rows, const QString& title, std::optional<bool> ok, const QString& detail)
{
    rows.push_back(SelfCheckItem{QUuid::createUuid(), title, ok, detail});
    const QString verdict = !ok ? QStringLiteral("not installed") : *ok ? QStringLiteral("ok") : QStringLiteral("FAILED");
    Diagnostics::write(QStringLiteral("self-check ") + title + QStringLiteral(": ") + verdict + QStringLiteral(" — ") + detail);
}

double seconds(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e9; }

// The share of the spoken phrase's distinct words that the transcript holds.
double wordScore(const QString& spoken, const QString& heard)
{
    // Sets make repeated words count once and word order not matter. If 3 of 5 distinct spoken
    // words are heard, the score is 0.6; extra words in the transcript do not lower it. A phrase
    // without words scores 0, which also avoids dividing by zero.
    const QStringList spokenWords = LocalVoiceEngine::words(spoken);
    const QSet<QString> said(spokenWords.begin(), spokenWords.end());
    if (said.isEmpty()) return 0;
    const QStringList heardWords = LocalVoiceEngine::words(heard);
    const QSet<QString> got(heardWords.begin(), heardWords.end());
    qsizetype found = 0;
    for (const QString& w : said) found += got.contains(w);
    return double(found) / double(said.size());
}

}  // namespace

// rows, held and progress are references into the frame of selfCheck, which awaits each call and
// so keeps them alive. The strings are copies that the coroutine owns.
QCoro::Task<void> LocalVoiceEngine::checkSpeech(QList<SelfCheckItem>& rows, std::optional<HeldSample>& held,
                                                std::function<void(const QString&)>& progress, QString title,
                                                QString text, QString language, QString engine)
{
    progress(QStringLiteral("Озвучиваю: ") + title + QStringLiteral("…"));
    // Built by hand instead of by speakRequest, which picks one engine from the language and the
    // settings; here the caller names the engine, so Russian can be tried on both qwen and zonos.
    QJsonObject body{{QStringLiteral("text"), text}, {QStringLiteral("lang"), language}, {QStringLiteral("voice"), QString()},
                     {QStringLiteral("speed"), 1}, {QStringLiteral("engine"), engine}};
    HttpRequest request = jsonPost(QStringLiteral("/speak"), QJsonDocument(body).toJson(QJsonDocument::Compact), 60000);
    // Shared ownership lets the chunk handler, moved into the client, and this coroutine use the
    // same buffer and the same first-byte time.
    auto bytes = std::make_shared<QByteArray>();
    auto firstByte = std::make_shared<std::optional<double>>();
    QElapsedTimer clock;
    clock.start();
    HttpStreamHandlers handlers;
    // The copied timer keeps its start moment, so times taken inside and outside the handler count
    // from the same point. Empty chunks do not count as the first sound.
    handlers.onChunk = [bytes, firstByte, clock](QByteArrayView chunk) {
        if (!*firstByte && !chunk.isEmpty()) *firstByte = seconds(clock);
        bytes->append(chunk);
    };
    auto answer = co_await HttpClient::shared().stream(std::move(request), std::move(handlers));
    if (!answer) {
        add(rows, title, false, answer.failure().userText);
        co_return;
    }
    if (answer->status != 200) {
        add(rows, title, false, QStringLiteral("ошибка %1").arg(answer->status));
        co_return;
    }
    const double rate = sampleRateOf(answer->headers);
    std::vector<float> samples(static_cast<std::size_t>(bytes->size()) / sizeof(float));
    if (!samples.empty()) std::memcpy(samples.data(), bytes->constData(), samples.size() * sizeof(float));
    float peak = 0;
    // NaN and infinite samples are passed over; an infinite one would otherwise make a broken
    // signal look loud.
    for (float s : samples)
        if (std::isfinite(s)) peak = std::max(peak, std::abs(s));
    const double length = double(samples.size()) / rate;
    // Status 200 alone does not prove that there is speech. At 24000 Hz, 48000 samples last 2 s
    // and pass with a peak of 0.2, while 12000 samples last 0.5 s and fail however loud they are.
    // Too short and too quiet share one message.
    if (length > 0.8 && peak > 0.01) {
        add(rows, title, true, QStringLiteral("первый звук через %1 с, фраза %2 с")
                                   .arg(firstByte->value_or(seconds(clock)), 0, 'f', 2)
                                   .arg(length, 0, 'f', 1));
        // The first good Russian phrase is kept, and a later one from zonos replaces it. Ukrainian
        // is never kept, as the recognition check below asks for "ru". The samples are moved out
        // only now, after length and peak have been taken.
        if (language == QLatin1String("ru") && (!held || engine == QLatin1String("zonos")))
            held = HeldSample{std::move(samples), rate, text, engine};
    } else {
        add(rows, title, false, QStringLiteral("модель вернула тишину"));
    }
}

QCoro::Task<QList<SelfCheckItem>> LocalVoiceEngine::selfCheck(QString quality, std::function<void(const QString&)> progress)
{
    // Calling an empty std::function throws, so a missing callback is replaced by one that does
    // nothing.
    if (!progress) progress = [](const QString&) {};
    QList<SelfCheckItem> rows;
    std::optional<HeldSample> held;
    // Without an installation or a started engine nothing else can be tried, so the result is a
    // single row.
    if (!isInstalled()) {
        add(rows, kEngineTitle, std::nullopt, QStringLiteral("Локальные голоса не скачаны"));
        co_return rows;
    }
    progress(QStringLiteral("Запускаю движок…"));
    QElapsedTimer clock;
    clock.start();
    const bool ready = co_await waitReady(hasRussian() ? DubLanguage::Russian : DubLanguage::Ukrainian, quality);
    if (!ready) {
        add(rows, kEngineTitle, false, QStringLiteral("не запустился — см. server.log"));
        co_return rows;
    }
    add(rows, kEngineTitle, true, QStringLiteral("готов за %1 с").arg(seconds(clock), 0, 'f', 1));

    const QString qwenTitle = QStringLiteral("Русский голос Qwen");
    if (hasRussian())
        co_await checkSpeech(rows, held, progress, qwenTitle, kRussianPhrase, QStringLiteral("ru"), QStringLiteral("qwen"));
    else
        add(rows, qwenTitle, std::nullopt, QStringLiteral("не скачан"));
    const QString zonosTitle = QStringLiteral("Русский голос ZONOS3");
    if (hasZonos())
        co_await checkSpeech(rows, held, progress, zonosTitle, kRussianPhrase, QStringLiteral("ru"), QStringLiteral("zonos"));
    else
        add(rows, zonosTitle, std::nullopt, QStringLiteral("не скачан"));
    const QString ukTitle = QStringLiteral("Украинский голос");
    // The translator is tried only along with the Ukrainian voice. Without that voice there is one
    // "not installed" row for the voice and none for translation.
    if (hasUkrainian()) {
        co_await checkSpeech(rows, held, progress, ukTitle, kUkrainianPhrase, QStringLiteral("uk"), QString());
        progress(QStringLiteral("Перевожу RU→UA…"));
        clock.restart();
        const auto translated = co_await translate(kTranslateSentence, quality);
        const QString title = QStringLiteral("Перевод RU→UA");
        if (translated)
            add(rows, title, !translated->isEmpty(),
                QStringLiteral("«%1» за %2 с").arg(*translated).arg(seconds(clock), 0, 'f', 2));
        else
            add(rows, title, false, translated.failure().userText);
    } else {
        add(rows, ukTitle, std::nullopt, QStringLiteral("не скачан"));
    }

    std::optional<std::vector<float>> sample;
    // A phrase of 48000 samples at 24000 Hz becomes 32000 samples, still 2 s long. The held rate
    // comes from sampleRateOf and so is never zero.
    if (held) sample = resample(held->samples, held->rate, 16000);
    const QString heardText = held ? held->text : QString();

    const QString asrTitle = QStringLiteral("Распознавание Whisper");
    // The order of cases matters: a missing Whisper is reported even without a sample, and missing
    // Russian recognition is reported as not installed rather than failed. If Whisper is there but
    // no sample is, no row is added, since the speech rows already show why.
    if (!hasWhisper()) {
        add(rows, asrTitle, std::nullopt, QStringLiteral("не скачано (нужно только для видео по голосу)"));
    } else if (sample && !m_paths.hasRecognition(QStringLiteral("ru"))) {
        // The built-in recogniser knows English only; Russian comes with the voice pack.
        add(rows, asrTitle, std::nullopt, QStringLiteral("русская речь не распознаётся без набора голосов (нужно только для видео по голосу)"));
    } else if (sample) {
        progress(QStringLiteral("Распознаю речь (Whisper)…"));
        clock.restart();
        // Passes a copy, because the speech detection and voice print checks below need the same
        // samples.
        const auto heard = co_await transcribe(*sample, QStringLiteral("ru"), quality);
        if (heard) {
            const double score = wordScore(heardText, heard->text);
            // Recognition may miss some words: of seven distinct words, five heard give 0.71 and
            // pass, four give 0.57 and fail.
            add(rows, asrTitle, score >= 0.6,
                QStringLiteral("«%1» (%2% слов) за %3 с")
                    .arg(heard->text)
                    .arg(score * 100, 0, 'f', 0)
                    .arg(seconds(clock), 0, 'f', 2));
        } else {
            add(rows, asrTitle, false, heard.failure().userText);
        }
    }

    if (sample && hasSpeechModel(QStringLiteral("vad"))) {
        progress(QStringLiteral("Ищу речь в звуке (VAD)…"));
        clock.restart();
        const auto probabilities = co_await vad(*sample, QStringLiteral("selfcheck"));
        const QString title = QStringLiteral("Поиск речи (VAD)");
        if (probabilities) {
            qsizetype speech = 0;
            // Each probability above 0.5 adds one. Out of 100 values, 31 such give a share of 0.31
            // and pass, while exactly 30 do not; an empty list counts as a share of 0 and fails.
            for (float p : *probabilities) speech += p > 0.5f;
            const double share = probabilities->empty() ? 0 : double(speech) / double(probabilities->size());
            add(rows, title, share > 0.3,
                QStringLiteral("речь в %1% звука за %2 с").arg(share * 100, 0, 'f', 0).arg(seconds(clock), 0, 'f', 2));
        } else {
            add(rows, title, false, probabilities.failure().userText);
        }
    }
    if (sample && hasSpeechModel(QStringLiteral("ecapa"))) {
        progress(QStringLiteral("Определяю голос героя…"));
        clock.restart();
        // A held phrase lasts more than 0.8 s, so at 16 kHz it has at least 12800 samples, above
        // the 12000 that voiceGender demands. An empty result here therefore points to the request
        // or its answer, not to a short sample.
        const auto print = co_await voiceGender(*sample, quality);
        const QString title = QStringLiteral("Отпечаток голоса героя");
        if (print)
            add(rows, title, print->embedding.size() > 10,
                QStringLiteral("женский на %1%, %2 чисел за %3 с")
                    .arg(double(print->female) * 100, 0, 'f', 0)
                    .arg(print->embedding.size())
                    .arg(seconds(clock), 0, 'f', 2));
        else
            add(rows, title, false, QStringLiteral("модель не ответила"));
    }
    co_return rows;
}

void LocalVoiceEngine::runSelfCheck(const QString& quality)
{
    // A call during a run is ignored, so two runs never write the same rows and step. The flag is
    // lowered only when the rows are in place.
    if (m_selfChecking) return;
    m_selfChecking = true;
    m_selfCheckItems.clear();
    m_selfCheckStep.clear();
    emit selfCheckChanged();
    QPointer<LocalVoiceEngine> self(this);
    // The lambda captures nothing and takes its values as parameters: parameters are copied into
    // the coroutine frame, while captures would live in the temporary lambda, which is gone after
    // this statement although the coroutine may still be suspended.
    [](QPointer<LocalVoiceEngine> self, QString quality) -> QCoro::Task<void> {
        // Made before it is awaited: GCC 12 destroys a temporary of a co_await expression twice.
        auto task = self->selfCheck(quality, [self](const QString& step) {
            if (!self) return;
            self->m_selfCheckStep = step;
            emit self->selfCheckChanged();
        });
        auto rows = co_await std::move(task);
        // The engine may have been destroyed during the checks; its rows are then dropped.
        // Otherwise all three members are updated before the signal, so a listener sees a finished
        // state.
        if (!self) co_return;
        self->m_selfCheckItems = std::move(rows);
        self->m_selfCheckStep.clear();
        self->m_selfChecking = false;
        emit self->selfCheckChanged();
    }(self, quality);
}

QVariantList LocalVoiceEngine::selfCheckRows() const
{
    QVariantList out;
    for (const SelfCheckItem& item : m_selfCheckItems) {
        QVariantMap row{{QStringLiteral("id"), item.id.toString(QUuid::WithoutBraces)},
                        {QStringLiteral("title"), item.title},
                        {QStringLiteral("detail"), item.detail}};
        // A part that was not tried gets an invalid QVariant, so a reader can tell it from false,
        // which means that the check failed.
        row.insert(QStringLiteral("ok"), item.ok ? QVariant(*item.ok) : QVariant());
        out << row;
    }
    return out;
}

}  // namespace tolveramin
