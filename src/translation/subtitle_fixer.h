#pragma once

#include "core/result.h"
#include "translation/translator_choice.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace tolveramin {

// Gives one recognised Russian subtitle line to a cloud chat model for editing, with a 4 s
// time-out: fix() repairs recognition errors only; fit() shortens the line to a length that
// can be spoken in the time of the game's own phrase, repairing on the way. An answer that
// strays too far from the line is not used: fix() then gives the line back unchanged, fit()
// falls back to fix(). Errors of the chat call reach the caller (fit() does not then try fix()).
//
// No state; runs on the calling thread, several calls at once.
namespace SubtitleFixer {

inline constexpr double kTimeoutSeconds = 4;

QCoro::Task<Result<QString>> fix(QString line, std::optional<QString> speaker, QStringList context,
                                 TranslatorChoice engine, QString apiKey);
QCoro::Task<Result<QString>> fit(QString line, int maxChars, std::optional<QString> speaker, QStringList context,
                                 TranslatorChoice engine, QString apiKey);

// The request texts, and the checks on the answers.
[[nodiscard]] QString fixSystemText();
[[nodiscard]] QString fitSystemText();
[[nodiscard]] QString fixPrompt(const QString& line, const std::optional<QString>& speaker, const QStringList& context);
[[nodiscard]] QString fitPrompt(const QString& line, int maxChars, const std::optional<QString>& speaker,
                                const QStringList& context);
[[nodiscard]] bool acceptsFix(const QString& answer, const QString& line);
[[nodiscard]] bool acceptsFit(const QString& answer, const QString& line);

}  // namespace SubtitleFixer
}  // namespace tolveramin
