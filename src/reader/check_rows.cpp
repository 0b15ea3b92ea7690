/*
 * Turns the findings of one self-check run into display rows. Each check function tests its
 * conditions in a fixed order and returns at the first match, so the order of the tests decides
 * which advice wins. The chosen title, state and Russian text go through row(), which translates
 * them and builds the item. gameSound, videoSound and stability return nothing when their row does
 * not apply. The check functions keep no state and do not call one another, so the caller decides
 * the order of the rows before handing the list to logLine and toVariant.
 */
#include "reader/check_rows.h"

#include <QStringList>

#include <algorithm>

namespace tolveramin::CheckRows {

namespace {

// The detail passes through tr here even when a caller has translated parts of it or filled in
// names and numbers, so tr must give a usable result for text that is not one fixed phrase.
CheckItem row(const QString& title, CheckState state, const QString& detail, const Translate& tr)
{
    CheckItem item;
    item.title = tr(title);
    item.state = state;
    item.detail = tr(detail);
    return item;
}

// The first `count` characters, never splitting a character written with two code units.
QString firstCharacters(const QString& text, int count)
{
    // `end` counts UTF-16 units while `taken` counts characters: for "a", an emoji and "b" with
    // count 2, `end` goes 1, then 3, and both halves of the emoji are kept. The test of end + 1
    // stops a lone high surrogate at the end of the text from pushing `end` past its size.
    qsizetype end = 0;
    for (int taken = 0; taken < count && end < text.size(); ++taken)
        end += (text.at(end).isHighSurrogate() && end + 1 < text.size()) ? 2 : 1;
    return text.left(end);
}

// Shared by the whole-screen, found and failed rows, so these outcomes appear under the same
// title. As namespace-scope objects these strings are built during static initialisation; code
// that uses them must not run from another file's static initialisers.
const QString kWindow = QStringLiteral("Окно");
const QString kLocalVoicesMissing = QStringLiteral("Локальные голоса для этого языка не установлены — «Голоса» → «Установить».");

}  // namespace

CheckItem screenAccess(bool granted, const QString& refusal, const Translate& tr)
{
    // The refusal text is read only when access was denied, so the caller may leave it empty when
    // `granted` is true.
    if (granted) return row(QStringLiteral("Запись экрана"), CheckState::Ok, QStringLiteral("Разрешена."), tr);
    return row(QStringLiteral("Запись экрана"), CheckState::Fail, refusal, tr);
}

CheckItem wholeScreen(bool videoMode, const Translate& tr)
{
    // Video mode needs a chosen window, so the whole screen fails there; in game mode it is still
    // usable and only earns a warning.
    if (videoMode)
        return row(kWindow, CheckState::Fail,
                   QStringLiteral("Окно с видео не выбрано — выберите браузер или плеер в списке «Окно»."), tr);
    return row(kWindow, CheckState::Warn,
               QStringLiteral("Выбран весь экран. Лучше выбрать окно игры (PS Remote Play / PXPlay) — меньше ошибок."),
               tr);
}

CheckItem windowFound(const QString& label, const Translate& tr)
{
    // The label is joined in before translation, so tr receives the finished sentence, window name
    // included, and not just the fixed prefix.
    return row(kWindow, CheckState::Ok, QStringLiteral("Найдено: ") + label + QStringLiteral("."), tr);
}

CheckItem windowFailed(const QString& description, const Translate& tr)
{
    // The advice is appended with a leading space and no full stop, so `description` should end
    // its own sentence.
    return row(kWindow, CheckState::Fail,
               QStringLiteral("Не удалось снять кадр: ") + description
                   + QStringLiteral(" Откройте окно (не сворачивайте его) и нажмите ↻ рядом со списком окон."),
               tr);
}

CheckItem picture(bool black, const Translate& tr)
{
    if (black)
        return row(QStringLiteral("Картинка"), CheckState::Fail,
                   QStringLiteral("Кадр чёрный. Окно свёрнуто, на другом рабочем столе или защищено от записи. "
                                  "Если окно на виду, а кадр чёрный — перезапустите программу или войдите в "
                                  "графический сеанс заново (захват экрана иногда зависает)."),
                   tr);
    return row(QStringLiteral("Картинка"), CheckState::Ok, QStringLiteral("Кадр приходит."), tr);
}

CheckItem zone(double top, double bottom, bool videoMode, const Translate& tr)
{
    const QString title = QStringLiteral("Рамка субтитров");
    // The fractions come from a slider and a search: 0.04 − 0.0 may land a hair below 0.04.
    constexpr double kSlack = 1e-9;
    // Tested before the position, so a zone that is both narrow and high gets the advice about its
    // height. A zone whose bottom lies above its top has a negative height and fails here too.
    if (bottom - top < kNarrowZone - kSlack)
        return row(title, CheckState::Fail,
                   QStringLiteral("Рамка слишком узкая. Нажмите «Найти субтитры автоматически», когда на экране "
                                  "есть субтитры."),
                   tr);
    // Only video mode objects to a high zone: 0.05 to 0.25 is tall enough but ends above 0.3, so
    // it warns for a video and passes for a game.
    if (videoMode && bottom < kVideoZoneTop - kSlack)
        return row(title, CheckState::Warn,
                   QStringLiteral("Рамка в самом верху окна — там обычно меню страницы, а не субтитры. Нажмите "
                                  "«Найти субтитры автоматически»."),
                   tr);
    // Translated before the numbers go in, so a translation must keep both %1 and %2. Fractions
    // are shown as whole percents: 0.7 and 0.96 give 70–96%.
    const QString detail = tr(QStringLiteral("Стоит на %1–%2% высоты окна."))
                               .arg(QString::number(top * 100.0, 'f', 0), QString::number(bottom * 100.0, 'f', 0));
    return row(title, CheckState::Ok, detail, tr);
}

// Converts the centre and the top-based edges into a rectangle measured from the bottom. The
// default facts (0.7 to 0.96, width 0.7, centre 0.5) give x 0.15, y 0.04, width 0.7 and height
// 0.26.
QRectF textRegion(const CheckFacts& facts)
{
    const double x = std::clamp(facts.subtitleCenter - facts.subtitleWidth * 0.5, 0.0, 1.0);
    const double y = std::max(1.0 - facts.subtitleBottom, 0.0);
    // Cuts off what would pass the right edge: centre 0.8 with width 0.7 starts at 0.45, so only
    // 0.55 remains.
    const double width = std::min(1.0 - x, facts.subtitleWidth);
    // The minimum keeps the region from having zero or negative height when the bottom is not
    // below the top.
    const double height = std::max(facts.subtitleBottom - facts.subtitleTop, 0.01);
    return QRectF(x, y, width, height);
}

CheckItem text(const QString& recognized, bool videoMode, const Translate& tr)
{
    const QString title = QStringLiteral("Текст в рамке");
    // Recognised text settles the row in either mode. Its absence is only a warning, since nobody
    // may be speaking at the moment of the check; the mode then changes just the advice.
    if (!recognized.isEmpty())
        return row(title, CheckState::Ok,
                   tr(QStringLiteral("Читается")) + QStringLiteral(": «") + firstCharacters(recognized, kShownTextLength)
                       + QStringLiteral("»"),
                   tr);
    if (videoMode)
        return row(title, CheckState::Warn,
                   QStringLiteral("Сейчас в рамке нет текста. Включите субтитры (CC) в плеере и проверьте ещё раз в "
                                  "момент, когда кто-то говорит."),
                   tr);
    return row(title, CheckState::Warn,
               QStringLiteral("Сейчас в рамке нет текста. Проверьте в момент, когда в игре идёт диалог; в настройках "
                              "игры должны быть включены субтитры."),
               tr);
}

CheckItem voice(const CheckFacts& facts, const Translate& tr)
{
    const QString title = QStringLiteral("Голос");
    // For a cloud provider only the saved key matters; the engine and the installed voices are not
    // looked at. The provider's name is placed between separately translated pieces, because it
    // varies while they are fixed phrases.
    if (!facts.localProvider) {
        if (facts.providerKeySaved)
            return row(title, CheckState::Ok, facts.providerTitle + QStringLiteral(": ") + tr(QStringLiteral("ключ сохранён.")),
                       tr);
        return row(title, CheckState::Fail,
                   tr(QStringLiteral("Для")) + QStringLiteral(" ") + facts.providerTitle + QStringLiteral(" ")
                       + tr(QStringLiteral("нужен API-ключ — «Голоса» → «Добавить».")),
                   tr);
    }
    const DubLanguage language = facts.dubLanguage;
    bool voicesPresent = false;
    // The dubbing language decides which voice set is required; having another set installed does
    // not help.
    if (isLatin(language)) voicesPresent = facts.hasZonos;
    else if (language == DubLanguage::Ukrainian) voicesPresent = facts.hasUkrainian;
    else voicesPresent = facts.hasRussian;
    // Must stay ahead of the general test below, which would also catch this case but give less
    // exact advice. Without an installed engine, downloading voices is not enough, so that case
    // falls through to the general message.
    if (isLatin(language) && facts.engineInstalled && !facts.hasZonos)
        return row(title, CheckState::Fail,
                   QStringLiteral("Для испанского и португальского нужно скачать голоса — «Игра» → «Язык озвучки» → "
                                  "«Скачать»."),
                   tr);
    if (!(facts.engineInstalled && voicesPresent)) return row(title, CheckState::Fail, kLocalVoicesMissing, tr);
    // Reached only when both the engine and the needed voices are present, so a process that is
    // not running is just information: it starts with reading.
    switch (facts.engine) {
    case CheckEngineState::NotInstalled:
    case CheckEngineState::Stopped:
        return row(title, CheckState::Info, QStringLiteral("Движок запустится по кнопке «Начать»."), tr);
    case CheckEngineState::Starting:
        return row(title, CheckState::Warn, QStringLiteral("Локальный движок ещё загружается — подождите ~30 с."), tr);
    case CheckEngineState::Ready:
        return row(title, CheckState::Ok, QStringLiteral("Локальный движок готов."), tr);
    // Leaves the switch for the failure row after it, the one place that reads `engineFailure`. A
    // state added to the enum without a case here would be reported as a failure too.
    case CheckEngineState::Failed: break;
    }
    // Composed in Russian and translated whole, the engine's own failure inside it too.
    return row(title, CheckState::Fail, QStringLiteral("Локальный движок не запустился: ") + facts.engineFailure, tr);
}

std::optional<CheckItem> translation(const CheckFacts& facts, bool videoMode, const Translate& tr)
{
    const QString title = QStringLiteral("Перевод");
    // Comes before the key and readiness tests, so in this mode and language neither a missing key
    // nor an unready offline translator raises a warning here.
    if (!videoMode && facts.dubLanguage == DubLanguage::Russian) {
        QString english = QStringLiteral("переводчик без интернета");
        if (facts.translatorInEffect == CheckTranslator::Gemini) english = QStringLiteral("Gemini");
        if (facts.translatorInEffect == CheckTranslator::OpenAI) english = QStringLiteral("OpenAI");
        return row(title, CheckState::Info,
                   QStringLiteral("Русские субтитры звучат без перевода; английские переводит %1.").arg(english), tr);
    }
    // The switch below looks at the translator in effect, while this looks at the user's choice.
    // Comparing them exposes a fallback: Gemini chosen but Offline in effect means the key is
    // missing, and the row warns instead of reporting plain offline translation.
    const bool aiChosen =
        facts.translatorChoice == CheckTranslator::Gemini || facts.translatorChoice == CheckTranslator::OpenAI;
    switch (facts.translatorInEffect) {
    case CheckTranslator::Auto:
    case CheckTranslator::Offline:
        if (aiChosen)
            return row(title, CheckState::Warn,
                       QStringLiteral("Выбран ИИ-перевод, но ключа нет — переводится без интернета. Добавьте ключ или "
                                      "выберите «Офлайн»."),
                       tr);
        // Readiness of the engine's translator matters here only for Ukrainian dubbing of a game;
        // other combinations go on to the plain offline row.
        if (!videoMode && facts.dubLanguage == DubLanguage::Ukrainian && !facts.engineTranslatorReady)
            return row(title, CheckState::Warn,
                       QStringLiteral("Переводчик без интернета ещё не готов — он загрузится вместе с локальным "
                                      "движком."),
                       tr);
        return row(title, CheckState::Ok, QStringLiteral("Без интернета."), tr);
    case CheckTranslator::Gemini: return row(title, CheckState::Ok, QStringLiteral("Gemini."), tr);
    case CheckTranslator::OpenAI: break;
    }
    return row(title, CheckState::Ok, QStringLiteral("OpenAI."), tr);
}

CheckItem volume(const std::optional<OutputVolumeReading>& reading, const Translate& tr)
{
    const QString title = QStringLiteral("Громкость системы");
    // Nothing read is nothing known: neither "off" nor some made-up middle value.
    if (!reading)
        return row(title, CheckState::Info,
                   QStringLiteral("Громкость не прочитана: звуковой сервер не ответил."), tr);
    // Mute is tested together with zero, ahead of the level, so a muted output at 80% fails rather
    // than passing.
    if (reading->muted || reading->percent <= 0)
        return row(title, CheckState::Fail, QStringLiteral("Звук системы выключен — озвучку не будет слышно."), tr);
    // From 1 to 14 percent warns; 15 is the first level that passes.
    if (reading->percent <= kQuietVolume)
        return row(title, CheckState::Warn,
                   tr(QStringLiteral("Звук системы очень тихий (%1%).")).arg(reading->percent), tr);
    return row(title, CheckState::Ok, QString::number(reading->percent) + QStringLiteral("%."), tr);
}

std::optional<CheckItem> gameSound(const CheckFacts& facts, bool videoMode, bool running, bool ducking,
                                   const Translate& tr)
{
    if (videoMode) return std::nullopt;
    const QString title = QStringLiteral("Звук игры");
    if (!facts.duckOriginal)
        return row(title, CheckState::Info,
                   QStringLiteral("Приглушение выключено — звук игры идёт в полную громкость под озвучкой."), tr);
    // Must precede the `ducking` test: before reading starts there is no capture to judge, and a
    // false value would look like a refusal by the sound server.
    if (!running) return row(title, CheckState::Info, QStringLiteral("Проверится после «Начать»."), tr);
    if (ducking) return row(title, CheckState::Ok, QStringLiteral("Перехватывается (приглушение работает)."), tr);
    return row(title, CheckState::Warn,
               QStringLiteral("Не перехватывается — звук игры не будет приглушаться. Звуковой сервер не отдал звук "
                              "игры: проверьте, что PulseAudio или PipeWire запущен, и начните заново."),
               tr);
}

// The counterpart of gameSound: for a given mode only one of the two can return a row. This one
// does not consult `duckOriginal`.
std::optional<CheckItem> videoSound(bool videoMode, bool running, bool ducking, const Translate& tr)
{
    if (!videoMode) return std::nullopt;
    const QString title = QStringLiteral("Звук видео");
    if (!running) return row(title, CheckState::Info, QStringLiteral("Проверится после «Начать»."), tr);
    if (ducking) return row(title, CheckState::Ok, QStringLiteral("Перехватывается (приглушение работает)."), tr);
    return row(title, CheckState::Warn,
               QStringLiteral("Не перехватывается — оригинал не будет приглушаться. Звуковой сервер не отдал звук "
                              "видео: проверьте, что PulseAudio или PipeWire запущен, и начните заново."),
               tr);
}

std::optional<CheckItem> stability(SteadyTime lastRestart, SteadyTime now, const Translate& tr)
{
    // A restart 599 seconds ago still gives the warning and one 600 seconds ago does not. When
    // nothing has restarted, the caller must pass a time at least that far back, or the row
    // appears.
    if (secondsBetween(lastRestart, now) >= kRecentRestartSeconds) return std::nullopt;
    return row(QStringLiteral("Стабильность"), CheckState::Warn,
               QStringLiteral("За последние 10 минут чтение зависало и перезапускалось автоматически. Если "
                              "повторяется — перезапустите приложение."),
               tr);
}

QString logLine(const QList<CheckItem>& rows)
{
    QStringList parts;
    // Titles were translated when the rows were made, so the log shows them in the interface
    // language, while the states keep their fixed raw values, as in "Окно=ok".
    for (const CheckItem& item : rows) parts.append(item.title + QStringLiteral("=") + kCheckStateText.rawValue(item.state));
    return QStringLiteral("check: ") + parts.join(QStringLiteral(", "));
}

QVariantList toVariant(const QList<CheckItem>& rows)
{
    QVariantList list;
    // The id is created anew with each row, so it tells rows apart within one list but cannot
    // match them between runs.
    for (const CheckItem& item : rows)
        list.append(QVariantMap{{QStringLiteral("id"), item.id.toString(QUuid::WithoutBraces)},
                                {QStringLiteral("title"), item.title},
                                {QStringLiteral("state"), kCheckStateText.rawValue(item.state)},
                                {QStringLiteral("detail"), item.detail}});
    return list;
}

}  // namespace tolveramin::CheckRows
