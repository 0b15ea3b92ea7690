#pragma once

#include "core/clock.h"
#include "core/dub_language.h"
#include "core/enum_text.h"
#include "platform/output_volume.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QUuid>
#include <QVariantList>

#include <functional>
#include <optional>

namespace tolveramin {

// The verdict of one row of the self-check, in this order; the log and the views use the
// raw value.
enum class CheckState { Ok, Warn, Fail, Info };
inline constexpr EnumText<CheckState, 4> kCheckStateText{{{
    {CheckState::Ok, "ok"}, {CheckState::Warn, "warn"}, {CheckState::Fail, "fail"}, {CheckState::Info, "info"}}}};

// One row of the self-check: its subject and the explanation or advice, both already in the
// interface language.
struct CheckItem {
    QUuid id = QUuid::createUuid();  // new for every row
    QString title;
    CheckState state = CheckState::Info;
    QString detail;
};

// The translator back-ends as the check tells them apart.
enum class CheckTranslator { Auto, Offline, Gemini, OpenAI };

// The local voice engine's process as the check reports it.
enum class CheckEngineState { NotInstalled, Stopped, Starting, Ready, Failed };

// What the self-check reads outside the reader, gathered by the application at every run.
struct CheckFacts {
    // The subtitle zone, fractions of the picture; top and bottom from its top edge.
    double subtitleTop = 0.7;
    double subtitleBottom = 0.96;
    double subtitleWidth = 0.7;
    double subtitleCenter = 0.5;
    DubLanguage dubLanguage = DubLanguage::Russian;

    // The voice provider: the local engine, or a cloud service named `providerTitle`.
    bool localProvider = true;
    QString providerTitle;
    bool providerKeySaved = false;
    bool engineInstalled = false;
    bool hasRussian = false;
    bool hasUkrainian = false;
    bool hasZonos = false;
    CheckEngineState engine = CheckEngineState::NotInstalled;
    QString engineFailure;  // the failure text while `engine` is Failed
    bool engineTranslatorReady = false;  // the engine's own offline translator answers

    // The translator chosen for the mode (video phrases or game lines) and the one in effect
    // with the saved keys (never Auto).
    CheckTranslator translatorChoice = CheckTranslator::Auto;
    CheckTranslator translatorInEffect = CheckTranslator::Offline;

    // The game's sound is lowered under the voice ("duckOriginal").
    bool duckOriginal = true;
};

// The rows of the self-check, each made from what its step found. `tr` is the interface
// translation that every title and detail passes through when the row is made.
namespace CheckRows {

using Translate = std::function<QString(const QString&)>;

inline constexpr double kNarrowZone = 0.04;
inline constexpr double kVideoZoneTop = 0.3;
inline constexpr int kShownTextLength = 70;
inline constexpr int kQuietVolume = 14;
inline constexpr double kRecentRestartSeconds = 600.0;

// "Запись экрана": granted, or refused with the desktop's reason (Russian).
[[nodiscard]] CheckItem screenAccess(bool granted, const QString& refusal, const Translate& tr);
// "Окно" when the whole screen is selected.
[[nodiscard]] CheckItem wholeScreen(bool videoMode, const Translate& tr);
// "Окно" after the capture attempt: the window found, or the failure's description.
[[nodiscard]] CheckItem windowFound(const QString& label, const Translate& tr);
[[nodiscard]] CheckItem windowFailed(const QString& description, const Translate& tr);
// "Картинка".
[[nodiscard]] CheckItem picture(bool black, const Translate& tr);
// "Рамка субтитров".
[[nodiscard]] CheckItem zone(double top, double bottom, bool videoMode, const Translate& tr);
// The part of the picture the text check reads, in fractions with the origin at its lower left.
[[nodiscard]] QRectF textRegion(const CheckFacts& facts);
// "Текст в рамке": the recognised text; empty for none or a failed recognition.
[[nodiscard]] CheckItem text(const QString& recognized, bool videoMode, const Translate& tr);
// "Голос".
[[nodiscard]] CheckItem voice(const CheckFacts& facts, const Translate& tr);
// "Перевод". In game mode with Russian dubbing, Russian subtitles need none: the row says so
// and names the translator that English subtitles get.
[[nodiscard]] std::optional<CheckItem> translation(const CheckFacts& facts, bool videoMode, const Translate& tr);
// "Громкость системы"; none when the volume could not be read.
[[nodiscard]] CheckItem volume(const std::optional<OutputVolumeReading>& reading, const Translate& tr);
// "Звук игры"; only in game mode: whether the game's sound is taken for ducking.
[[nodiscard]] std::optional<CheckItem> gameSound(const CheckFacts& facts, bool videoMode, bool running, bool ducking,
                                                 const Translate& tr);
// "Звук видео"; only in video mode.
[[nodiscard]] std::optional<CheckItem> videoSound(bool videoMode, bool running, bool ducking, const Translate& tr);
// "Стабильность"; only when reading restarted by itself less than 10 minutes ago.
[[nodiscard]] std::optional<CheckItem> stability(SteadyTime lastRestart, SteadyTime now, const Translate& tr);

// The diagnostic line of a run: "check: " and each row's title=state, joined with ", ".
[[nodiscard]] QString logLine(const QList<CheckItem>& rows);
// The rows for the views: maps with "id", "title", "state" (raw value) and "detail".
[[nodiscard]] QVariantList toVariant(const QList<CheckItem>& rows);

}  // namespace CheckRows
}  // namespace tolveramin
