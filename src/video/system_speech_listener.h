#pragma once

#include "reader/video_listener.h"

#include <QList>
#include <QString>

#include <mutex>

namespace tolveramin {

// What the system's speech recogniser can do for a language.
enum class SpeechReadiness { Ready, NeedsDownload, Unsupported, Unavailable };

// The speech listener over the desktop's own streaming speech recogniser. This desktop has
// none, so every language is unsupported and a start fails with the text that sends the
// user to the local model (video settings resolve the choice to it anyway). What stays is
// the cutting of a growing transcript into sentences, which every heard transcript goes
// through: sentences() and norm().
class SystemSpeechListener final : public VideoListener {
public:
    // One sentence of a transcript: trimmed of spaces and tabs, never empty; `complete` when
    // it ended with a sentence mark; `offset` in user-perceived characters of the transcript,
    // at the first character gathered for it (the space after the previous sentence).
    struct Sentence {
        QString text;
        bool complete = false;
        qsizetype offset = 0;
        friend bool operator==(const Sentence&, const Sentence&) = default;
    };

    // A sentence ends at ".", "!", "?" or "…" that is the last character or is followed by a
    // plain space (not a line break): a decimal point or "!\n" does not end one.
    [[nodiscard]] static QList<Sentence> sentences(const QString& transcript);
    // Lower case, letters and numbers only (of every script): two readings of one sentence
    // that differ in case, spaces or punctuation compare equal.
    [[nodiscard]] static QString norm(const QString& text);

    [[nodiscard]] static SpeechReadiness readiness(const QString& language);

    void setOnPhrase(PhraseSink sink) override;
    void setOrigin(SteadyTime origin) override;
    QCoro::Task<Result<void>> start(QString language) override;
    QCoro::Task<void> stop() override;
    void feed(std::span<const float> samples, double sampleRate) override;

private:
    std::mutex m_lock;
    PhraseSink m_onPhrase;
    SteadyTime m_origin{};
};

}  // namespace tolveramin
