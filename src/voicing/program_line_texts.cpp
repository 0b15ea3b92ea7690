/*
 * Carries line repair and translation requests from voicing to the services that do the work. The
 * cloud calls need nothing from the stored parts, while the others first check that the service
 * they use was supplied. Without a spelling checker a line comes back unchanged, but without a
 * translator the caller gets a failure. The calls are coroutines that take their arguments by
 * value, so the arguments outlive the caller's statement.
 */
#include "voicing/program_line_texts.h"

#include "platform/spell_checker.h"
#include "textfix/offline_fix.h"
#include "translation/game_english.h"
#include "translation/line_translator.h"
#include "translation/subtitle_fixer.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace tolveramin {

namespace {
// Puts the same user-facing message in each failure and names the absent part only in the
// technical detail: "line translator" gives "line texts: no line translator".
Failure missing(const char* what)
{
    return Failure{FailureKind::Unsupported, QStringLiteral("Переводчик недоступен."),
                   QStringLiteral("line texts: no %1").arg(QLatin1String(what))};
}
}  // namespace

QCoro::Task<Result<QString>> ProgramLineTexts::cloudFix(QString line, std::optional<QString> speaker,
                                                        QStringList context, TranslatorChoice engine, QString apiKey)
{
    co_return co_await SubtitleFixer::fix(std::move(line), std::move(speaker), std::move(context), engine,
                                          std::move(apiKey));
}

QCoro::Task<Result<QString>> ProgramLineTexts::cloudFit(QString line, int maxChars, std::optional<QString> speaker,
                                                        QStringList context, TranslatorChoice engine, QString apiKey)
{
    co_return co_await SubtitleFixer::fit(std::move(line), maxChars, std::move(speaker), std::move(context), engine,
                                          std::move(apiKey));
}

QCoro::Task<QString> ProgramLineTexts::offlineFix(QString line, QString language, QSet<QString> protectedNames)
{
    SpellChecker* checker = m_parts.spelling;
    if (!checker) co_return line;
    // The lambda copies the strings and the name set, so the pool thread shares none of them with
    // this coroutine. The checker is captured as a bare pointer and must stay alive until the work
    // ends.
    QFuture<QString> work = QtConcurrent::run([line, language, protectedNames, checker] {
        return OfflineFix::correct(line, language, protectedNames, *checker);
    });
    co_return co_await work;
}

QCoro::Task<Result<LineTexts::English>> ProgramLineTexts::fromEnglish(QString line, DubLanguage target, Gender gender,
                                                                      QSet<QString> names)
{
    if (!m_parts.english) co_return missing("English translator");
    const Result<GameEnglish::Translation> t =
        co_await m_parts.english->translate(std::move(line), target, gender, std::move(names));
    // The translator's failure is passed on unchanged, so the caller can tell it from the failure
    // for an absent translator.
    if (!t) co_return t.failure();
    co_return English{t->text, t->fromMemory};
}

// The source language is fixed to "ru". The gender is part of the interface but is left unnamed,
// because this translator's call takes none.
QCoro::Task<Result<QString>> ProgramLineTexts::fromRussian(QString line, DubLanguage target, Gender,
                                                           TranslatorChoice choice)
{
    if (!m_parts.translator) co_return missing("line translator");
    co_return co_await m_parts.translator->translate(std::move(line), QStringLiteral("ru"), target, choice);
}

QCoro::Task<Result<UkrainianTranslator::Answer>> ProgramLineTexts::toUkrainian(QString line,
                                                                              std::optional<QString> speaker,
                                                                              Gender gender, QStringList context,
                                                                              TranslatorChoice engine,
                                                                              QHash<VoiceProvider, QString> keys)
{
    // The settings are needed as well as the translator, since the snapshot below is built from
    // them.
    if (!m_parts.ukrainian || !m_parts.settings) co_return missing("Ukrainian translator");
    // Built anew for each call, before the wait, so the translation works from the settings and
    // server state at the time it was asked for. With no localReady callback the local server
    // counts as not ready.
    UkrainianTranslator::Snapshot snapshot =
        UkrainianTranslator::snapshot(*m_parts.settings, m_parts.localReady && m_parts.localReady());
    // An absent callback means the opposite here: the web service is allowed unless webAllowed is
    // set and returns false.
    snapshot.webAllowed = !m_parts.webAllowed || m_parts.webAllowed();
    co_return co_await m_parts.ukrainian->translate(std::move(line), std::move(speaker), gender, std::move(context),
                                                    engine, std::move(keys), snapshot);
}

}  // namespace tolveramin
