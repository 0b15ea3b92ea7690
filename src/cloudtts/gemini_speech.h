#pragma once

#include "core/http_client.h"
#include "core/result.h"
#include "speech/speech_job.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tolveramin {

// Gemini speech: a content-generation request answered with audio instead of text, returned
// as a WAV file. The service offers several speech models whose names change and which a key
// may or may not be allowed to use, and two request forms: the modern one carries the style
// in the text part's metadata and the voice as "voice"; the plain one carries the style in
// the text and the voice as a prebuilt voice.
//
// So one object per program keeps, for the run, the models to try and whether the modern form
// goes first. Each line walks through (model, form) attempts in that order: a 404 drops the
// model from the list, a 400 on a modern attempt turns the modern form off, and the next
// attempt follows; a body that names an invalid key ends the walk at once. Loading the Gemini
// voice list hands the key's own speech models to chooseGeminiModel().
//
// The token counts of every answer go to `recordUsage`, which must return at once.
// Callable from any thread: one lock guards the model list and the flag, and a line takes its
// snapshot of both when it starts. synthesize() runs on the thread that awaits it.
class GeminiSpeech {
public:
    using UsageRecord = std::function<void(qint64 inputTokens, qint64 outputTokens)>;

    explicit GeminiSpeech(UsageRecord recordUsage = {});

    // The built-in model names, newest first.
    [[nodiscard]] static const QStringList& defaults();

    struct Attempt {
        QString model;
        bool modern = false;
        friend bool operator==(const Attempt&, const Attempt&) = default;
    };
    // For each model of the list: (model, modern) while the modern form is on, then always
    // (model, plain).
    [[nodiscard]] QList<Attempt> attempts() const;
    [[nodiscard]] QStringList models() const;
    [[nodiscard]] bool modern() const;

    // The key's speech models become the list: the major ones (no "lite", no "pro") first,
    // then the higher version, then the released before the preview, the sort stable; the
    // built-in names the key did not list follow in their own order. Turns the modern form on
    // and logs the first chosen name.
    void chooseGeminiModel(const QStringList& names);
    // The number in the second dash-separated piece ("gemini-2.5-flash-preview-tts": 2.5), else 0.
    [[nodiscard]] static double version(const QString& name);

    // An English description of how to say the line: mood, language, pace, temperament.
    [[nodiscard]] static QString stylePhrase(const SpeechJob& job);
    [[nodiscard]] static QJsonObject requestBody(const SpeechJob& job, const QString& voice, bool modern);
    [[nodiscard]] static Result<HttpRequest> request(const SpeechJob& job, const QString& key, const QString& voice,
                                                     const Attempt& attempt);

    QCoro::Task<Result<QByteArray>> synthesize(SpeechJob job, QString key, QString voice);

    // The audio of a good answer: raw 16-bit samples wrapped as WAV at the rate of the MIME
    // type (24000 when it names none), a WAV passed on byte for byte. Records the usage first,
    // whether or not audio follows. `characters` is the line's length, the output estimate
    // when the service reports no count.
    [[nodiscard]] Result<QByteArray> readAnswer(const QByteArray& body, qsizetype characters) const;
    // "audio/L16;codec=pcm;rate=16000" → 16000; 24000 when no usable rate is named.
    [[nodiscard]] static qint64 sampleRate(const QString& mimeType);

private:
    UsageRecord m_recordUsage;
    mutable QMutex m_lock;
    QStringList m_models;
    bool m_modern = true;
};

}  // namespace tolveramin
