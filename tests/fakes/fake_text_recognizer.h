#pragma once

#include "platform/text_recognizer.h"

#include <QList>

#include <functional>
#include <mutex>

namespace tolveramin {

// Answers every recognition with the lines a test gave it (or with a failure), and records
// what it was asked. Thread-safe, like the real one.
class FakeTextRecognizer final : public TextRecognizer {
public:
    Result<QList<RecognizedLine>> recognize(const QImage& image, const RecognitionOptions& options) override
    {
        std::lock_guard guard(m_lock);
        m_requests.append(options);
        m_images.append(image);
        if (m_answer) return m_answer(image);
        if (m_failure) return *m_failure;
        return m_lines;
    }
    void prepare(const QStringList& languages) override
    {
        std::lock_guard guard(m_lock);
        m_prepared.append(languages);
    }

    void answer(QList<RecognizedLine> lines) { std::lock_guard guard(m_lock); m_lines = std::move(lines); m_failure.reset(); }
    void fail(Failure failure) { std::lock_guard guard(m_lock); m_failure = std::move(failure); }
    // Answers from the picture itself (e.g. lines encoded in a fake screenshot).
    void answerWith(std::function<Result<QList<RecognizedLine>>(const QImage&)> answer)
    {
        std::lock_guard guard(m_lock);
        m_answer = std::move(answer);
    }

    [[nodiscard]] QList<RecognitionOptions> requests() const { std::lock_guard guard(m_lock); return m_requests; }
    [[nodiscard]] QList<QImage> images() const { std::lock_guard guard(m_lock); return m_images; }
    [[nodiscard]] QList<QStringList> prepared() const { std::lock_guard guard(m_lock); return m_prepared; }

private:
    mutable std::mutex m_lock;
    QList<RecognizedLine> m_lines;
    std::optional<Failure> m_failure;
    std::function<Result<QList<RecognizedLine>>(const QImage&)> m_answer;
    QList<RecognitionOptions> m_requests;
    QList<QImage> m_images;
    QList<QStringList> m_prepared;
};

// A recognised line with a box and a confidence, for rule tests.
inline RecognizedLine fakeLine(QString text, TextBox box, float confidence = 0.9f)
{
    RecognizedLine line;
    line.text = std::move(text);
    line.box = box;
    line.confidence = confidence;
    return line;
}

}  // namespace tolveramin
