/*
 * Builds the prompts for a chat model, sends them through AIChat::ask and decides whether the
 * answer may replace the subtitle line. fix() and fit() follow the same path: system text plus
 * scene prompt, answer stripped by trimAnswer, then acceptsFix or acceptsFit against the original
 * line. A rejected fit answer leads to a second request through fix(), so fit() can give back a
 * line that was not shortened.
 */
#include "translation/subtitle_fixer.h"

#include "core/text.h"
#include "core/text_similarity.h"
#include "translation/ai_chat.h"
#include "translation/quote_trim.h"

#include <algorithm>

namespace tolveramin::SubtitleFixer {
namespace {

// The opening shared by both prompts: the speaker, if known, and at most the last four earlier
// lines. With six lines of context mid(2) takes the third to the sixth; with two, the max() turns
// -2 into 0 and both are used. Without speaker and context it is empty.
QString scene(const std::optional<QString>& speaker, const QStringList& context)
{
    QString out;
    if (speaker) out += QStringLiteral("Говорит: ") + *speaker + u'\n';
    if (!context.isEmpty()) {
        out += QStringLiteral("Прошлые реплики сцены:\n");
        QStringList lines;
        for (const QString& c : context.mid(std::max<qsizetype>(0, context.size() - 4)))
            lines.append(QStringLiteral("— ") + c);
        out += lines.join(u'\n') + u'\n';
    }
    return out;
}

// Both sides are lower-cased, so a change of capitals alone does not count as straying from the
// line.
double similarity(const QString& answer, const QString& line)
{
    return TextSimilarity::ratio(text::lower(answer), text::lower(line));
}

}  // namespace

QString fixSystemText()
{
    return QStringLiteral(
        "Ты — корректор русских субтитров видеоигры, распознанных с экрана (OCR).\n"
        "Исправь только ошибки распознавания: латинские буквы вместо русских, перепутанные буквы, склеенные или "
        "разорванные слова, лишние символы, мусор и обрывки интерфейса. Опирайся на прошлые реплики сцены.\n"
        "Не переводи, не пересказывай, не смягчай и не меняй смысл, стиль, сленг и грубости. Не добавляй слов от себя.\n"
        "Если реплика уже правильная — верни её без изменений. Ответ — только исправленная реплика, без кавычек и "
        "имени говорящего.");
}

QString fitSystemText()
{
    return QStringLiteral(
        "Ты — редактор русского дубляжа видеоигры. Реплику нужно уложить во время оригинальной фразы, как делают"
        "     в студиях дубляжа. Заодно исправь ошибки распознавания с экрана (OCR): перепутанные буквы, склеенные "
        "слова, мусор.\n"
        "Сократи реплику до указанной длины: убери слова-паразиты, повторы, второстепенные детали, замени длинные"
        "     обороты короткими. Сохрани смысл, тон, характер говорящего, сленг, грубости, имена и числа. Не "
        "добавляй ничего от себя.\n"
        "Ответ — только готовая реплика, без кавычек и имени говорящего.");
}

QString fixPrompt(const QString& line, const std::optional<QString>& speaker, const QStringList& context)
{
    return scene(speaker, context) + QStringLiteral("Реплика для исправления:\n") + text::graphemePrefix(line, 800);
}

QString fitPrompt(const QString& line, int maxChars, const std::optional<QString>& speaker, const QStringList& context)
{
    return scene(speaker, context)
        + QStringLiteral("Длина ответа: не больше %1 символов (сейчас %2).\n").arg(maxChars).arg(text::graphemeCount(line))
        + QStringLiteral("Реплика:\n") + text::graphemePrefix(line, 800);
}

// The threshold is high because a repair should change few letters. An empty answer is refused,
// and fix() then keeps the line.
bool acceptsFix(const QString& answer, const QString& line)
{
    return !answer.isEmpty() && similarity(answer, line) >= 0.6;
}

bool acceptsFit(const QString& answer, const QString& line)
{
    const qsizetype n = text::graphemeCount(line);
    const qsizetype m = text::graphemeCount(answer);
    if (answer.isEmpty() || m >= n) return false;
    if (n > 23 ? m <= 7 : m < n / 3) return false;
    return similarity(answer, line) >= 0.25;
}

QCoro::Task<Result<QString>> fix(QString line, std::optional<QString> speaker, QStringList context,
                                 TranslatorChoice engine, QString apiKey)
{
    Result<QString> answer =
        co_await AIChat::ask(engine, fixSystemText(), fixPrompt(line, speaker, context), apiKey, kTimeoutSeconds);
    if (!answer.ok()) co_return answer.failure();
    const QString trimmed = trimAnswer(*answer);
    co_return acceptsFix(trimmed, line) ? trimmed : line;
}

QCoro::Task<Result<QString>> fit(QString line, int maxChars, std::optional<QString> speaker, QStringList context,
                                 TranslatorChoice engine, QString apiKey)
{
    Result<QString> answer = co_await AIChat::ask(engine, fitSystemText(), fitPrompt(line, maxChars, speaker, context),
                                                  apiKey, kTimeoutSeconds);
    if (!answer.ok()) co_return answer.failure();
    const QString trimmed = trimAnswer(*answer);
    if (acceptsFit(trimmed, line)) co_return trimmed;
    // This second request has its own time-out, so the caller may wait for two of them in a row.
    // The arguments can be moved because nothing reads them afterwards.
    co_return co_await fix(std::move(line), std::move(speaker), std::move(context), engine, std::move(apiKey));
}

}  // namespace tolveramin::SubtitleFixer
