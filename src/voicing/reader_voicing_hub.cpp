/*
 * Lets line voicing read and change the reader's state through a narrow interface. Calls are
 * forwarded at once and nothing is cached, so answers reflect the reader as it is at that moment.
 * Timing figures and speaker names come from the reader's line assembler, and two of these answers
 * are copied into the container types the interface asks for.
 */
#include "voicing/reader_voicing_hub.h"

#include "reader/line_assembler.h"
#include "reader/subtitle_reader.h"

namespace tolveramin {

bool ReaderVoicingHub::isRunning() const { return m_reader.isRunning(); }
QString ReaderVoicingHub::status() const { return m_reader.status(); }
void ReaderVoicingHub::setStatus(const QString& status) { m_reader.setStatus(status); }

void ReaderVoicingHub::showLine(const QString& spoken, const std::optional<QString>& speaker, Gender gender)
{
    m_reader.showVoicedLine(spoken, speaker, gender);
}

void ReaderVoicingHub::showSource(const QString& text) { m_reader.showSourceText(text); }

void ReaderVoicingHub::setSpeakerTint(std::optional<quint32> tint) { m_reader.setSpeakerTint(tint); }
void ReaderVoicingHub::setPipeline(Pipeline pipeline) { m_reader.setPipeline(pipeline); }
void ReaderVoicingHub::setLastTranslationEngine(const QString& engine) { m_reader.setLastTranslationEngine(engine); }
QList<SubtitleLine> ReaderVoicingHub::history() const { return m_reader.history(); }
void ReaderVoicingHub::addToHistory(SubtitleLine line) { m_reader.addToHistory(std::move(line)); }

bool ReaderVoicingHub::replaceHistoryLine(const QUuid& id, SubtitleLine line)
{
    // The caller's line is moved on to the reader, whose answer is returned as it is.
    return m_reader.replaceHistoryLine(id, std::move(line));
}

QList<NameInk> ReaderVoicingHub::nameInks() const { return m_reader.nameInks(); }

double ReaderVoicingHub::expectedShowTime(qsizetype chars) const
{
    return m_reader.lineAssembler().expectedShowTime(chars);
}

std::vector<double> ReaderVoicingHub::originalSecondsPerChar() const
{
    const auto& values = m_reader.lineAssembler().statistics().originalSecondsPerChar();
    // Builds a new vector, so the caller's figures stay as they were when later lines change the
    // statistics.
    return {values.begin(), values.end()};
}

QSet<QString> ReaderVoicingHub::knownSpeakers() const
{
    // Gathering the names in a set drops exact duplicates and loses the assembler's order.
    QSet<QString> names;
    for (const QString& name : m_reader.lineAssembler().knownSpeakers()) names.insert(name);
    return names;
}

}  // namespace tolveramin
