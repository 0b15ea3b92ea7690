/*
 * Declares the adapter through which voicing reaches the subtitle reader without depending on the
 * reader's own class.
 */
#pragma once

#include "voicing/voicing_hub.h"

namespace tolveramin {

// A forward declaration is enough because only a reference is held here; the calls that need the
// full type are in the source file.
class SubtitleReader;

// The reader hub itself as line voicing sees it. Main thread.
class ReaderVoicingHub final : public VoicingHub {
public:
    explicit ReaderVoicingHub(SubtitleReader& reader) : m_reader(reader) {}

    [[nodiscard]] bool isRunning() const override;
    [[nodiscard]] QString status() const override;
    void setStatus(const QString& status) override;
    void showLine(const QString& spoken, const std::optional<QString>& speaker, Gender gender) override;
    void showSource(const QString& text) override;
    void setSpeakerTint(std::optional<quint32> tint) override;
    void setPipeline(Pipeline pipeline) override;
    void setLastTranslationEngine(const QString& engine) override;
    [[nodiscard]] QList<SubtitleLine> history() const override;
    void addToHistory(SubtitleLine line) override;
    bool replaceHistoryLine(const QUuid& id, SubtitleLine line) override;
    [[nodiscard]] QList<NameInk> nameInks() const override;
    [[nodiscard]] double expectedShowTime(qsizetype chars) const override;
    [[nodiscard]] std::vector<double> originalSecondsPerChar() const override;
    [[nodiscard]] QSet<QString> knownSpeakers() const override;

private:
    // Borrowed, not owned: the reader must outlive this object. A reference member also means that
    // the hub cannot be pointed at another reader later.
    SubtitleReader& m_reader;
};

}  // namespace tolveramin
