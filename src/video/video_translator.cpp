/*
 * Sends a piece of text to a cloud chat model when one is resolved and has a key, and otherwise,
 * or when that request fails, down an offline chain. There the language is detected first, then
 * Ukrainian takes its own ladder of steps while other targets take an on-device route of one or
 * two hops, with the web service behind it. Failures travel as Result values, so each fallback can
 * log, replace or pass on the reason before it. Between calls only the kept route (m_session,
 * m_pair) and its counter change; they have no lock, and the readiness check, which runs on a pool
 * thread, does not touch them.
 */
#include "video/video_translator.h"

#include "core/diagnostics.h"
#include "core/text.h"
#include "platform/language_detector.h"
#include "speech/voice_settings.h"
#include "translation/ai_chat.h"
#include "translation/quote_trim.h"
#include "translation/ukrainian_translator.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace tolveramin {

namespace {

QString logName(TranslatorChoice engine)
{
    switch (engine) {
    case TranslatorChoice::Auto: return QStringLiteral("Авто");
    case TranslatorChoice::Offline: return QStringLiteral("Офлайн");
    case TranslatorChoice::Gemini: return QStringLiteral("Gemini");
    case TranslatorChoice::OpenAI: return QStringLiteral("OpenAI");
    }
    // Reached only by a value outside the listed ones; without a default label the compiler can
    // still warn about a new enumerator.
    return QString();
}

// "en", "pt-BR" → "EN", "PT" for texts shown to the user.
QString shown(const QString& code) { return code.left(2).toUpper(); }

// The web service's code of a language.
QString webCode(const QString& code) { return code == QLatin1String("pt") ? QStringLiteral("pt-BR") : code; }

}  // namespace

VideoTranslator::VideoTranslator(Parts parts) : m_parts(std::move(parts)) {}

QString VideoTranslator::languageName(DubLanguage language)
{
    switch (language) {
    case DubLanguage::Russian: return QStringLiteral("Russian");
    case DubLanguage::Ukrainian: return QStringLiteral("Ukrainian");
    case DubLanguage::Spanish: return QStringLiteral("Spanish");
    case DubLanguage::Portuguese: return QStringLiteral("Brazilian Portuguese");
    }
    return QString();
}

// The code used for routes and packages, while offline() compares the source language with
// languageCode(). The two differ only for Portuguese, so they must not be swapped.
QString VideoTranslator::systemCode(DubLanguage language)
{
    return language == DubLanguage::Portuguese ? QStringLiteral("pt-BR") : languageCode(language);
}

// The prompt lets the model answer a piece without speech with an empty line, so a successful
// cloud answer may be an empty string. translateMany() counts on this and keeps such pieces out of
// the context.
QString VideoTranslator::systemPrompt(DubLanguage to, Gender gender)
{
    // The runs of nine blanks are part of the text the models were tuned with.
    return QStringLiteral("You are a professional dubbing translator working live on video subtitles.\n"
                          "Subtitles arrive in pieces: often auto-generated, without punctuation, with recognition "
                          "errors         (wrong letters, merged or broken words, stray symbols). Translate ONLY the "
                          "new piece into natural spoken ")
        + languageName(to)
        + QStringLiteral(",         so that together with the previous dubbed lines it sounds like coherent speech of "
                         "a professional dub.\n"
                         "- If the new piece continues the previous sentence, translate it as that continuation (it "
                         "is spoken right after the previous dub line); do not repeat what was already said.\n"
                         "- Fix obvious recognition errors by meaning (e.g. \"Inis\" → \"This\", \"T-Parse\" → "
                         "\"T-Virus\").\n"
                         "- Drop sound tags like [music], speaker marks like \">>\", and garbage that is not speech.\n"
                         "- Keep it about as long as the original piece, keep tone, slang and emotion. Keep names.\n"
                         "- Speaker gender: ")
        + kGenderText.rawValue(gender)
        + QStringLiteral(" — use matching grammatical gender.\n"
                         "Reply with the translation only, no quotes or comments. If the piece contains no speech, "
                         "reply with an empty line.");
}

// With one earlier pair ("Hello", "Привет") and an unknown source the request reads "Previous
// lines (original → dub):", "- Hello → Привет", a blank line, "New piece (auto-detect language):"
// and the text. Only the new piece is cut to kPieceLimit; the context goes in whole, so its size
// is up to the caller.
QString VideoTranslator::userPrompt(const QString& text, const QString& from,
                                    const QList<QPair<QString, QString>>& context)
{
    QString out;
    if (!context.isEmpty()) {
        QStringList lines;
        for (const auto& [source, dub] : context) lines << QStringLiteral("- ") + source + QStringLiteral(" → ") + dub;
        out = QStringLiteral("Previous lines (original → dub):\n") + lines.join(u'\n') + QStringLiteral("\n\n");
    }
    out += QStringLiteral("New piece (") + (from == QLatin1String("auto") ? QStringLiteral("auto-detect language") : from)
        + QStringLiteral("):\n") + text::graphemePrefix(text, kPieceLimit);
    return out;
}

// The short form for callers without a speaker or earlier lines. The choice is passed on
// explicitly, so the default choice is not consulted here.
QCoro::Task<Result<QString>> VideoTranslator::translate(QString text, QString from, DubLanguage target,
                                                        TranslatorChoice choice)
{
    co_return co_await translate(std::move(text), std::move(from), target, Gender::Unknown, {}, choice);
}

QString VideoTranslator::gameSystemPrompt(const QString& language, Gender gender, const GameGlossary& glossary)
{
    QString out = QStringLiteral("You are a professional dubbing translator working live on a video game's "
                                 "subtitles. Translate the game's line into natural spoken ")
        + language
        + QStringLiteral(" for its voice-over.\n"
                         "- Keep it about as long as the original line, keep tone, slang and emotion.\n"
                         "- Speaker gender: ")
        + kGenderText.rawValue(gender) + QStringLiteral(" — use matching grammatical gender.\n");
    // A missing or blank description adds no line, so the model never sees a label with nothing
    // after it. Names and terms below are left out in the same way when their lists are empty.
    if (glossary.speaker && !glossary.speaker->trimmed().isEmpty())
        out += QStringLiteral("- The speaker: ") + glossary.speaker->trimmed() + u'\n';
    if (!glossary.names.isEmpty())
        out += QStringLiteral("- Character names as the game spells them (keep them as names, never translate "
                              "them as words): ")
            + glossary.names.join(QStringLiteral(", ")) + u'\n';
    if (!glossary.terms.isEmpty()) {
        out += QStringLiteral("- Use the game's terms as given (original → dub):\n");
        for (const auto& [source, dub] : glossary.terms) out += QStringLiteral("  - ") + source + QStringLiteral(" → ") + dub + u'\n';
    }
    out += QStringLiteral("Reply with the translation only, no quotes or comments.");
    return out;
}

// Unlike userPrompt(), this names no source language, so the model has to recognise it from the
// line itself.
QString VideoTranslator::gameUserPrompt(const QString& text, const QList<QPair<QString, QString>>& context)
{
    QString out;
    if (!context.isEmpty()) {
        QStringList lines;
        for (const auto& [source, dub] : context) lines << QStringLiteral("- ") + source + QStringLiteral(" → ") + dub;
        out = QStringLiteral("Previous lines (original → dub):\n") + lines.join(u'\n') + QStringLiteral("\n\n");
    }
    return out + QStringLiteral("Line:\n") + text::graphemePrefix(text, kPieceLimit);
}

// Static and free of shared state: it makes one request and reports its failure. The fallback to
// the offline path belongs to translate(). The parameters are taken by value because the coroutine
// may suspend after the caller's own strings are gone.
QCoro::Task<Result<QString>> VideoTranslator::gameLine(QString text, QString language, Gender gender,
                                                       QList<QPair<QString, QString>> context, TranslatorChoice engine,
                                                       QString apiKey, GameGlossary glossary)
{
    const Result<QString> answer = co_await AIChat::ask(engine, gameSystemPrompt(language, gender, glossary),
                                                        gameUserPrompt(text, context), apiKey, kCloudTimeoutSeconds);
    if (!answer.ok()) co_return answer.failure();
    co_return trimAnswer(*answer);
}

QCoro::Task<Result<QString>> VideoTranslator::translate(QString text, QString from, DubLanguage to, Gender gender,
                                                        QList<QPair<QString, QString>> context,
                                                        std::optional<TranslatorChoice> choice,
                                                        std::optional<GameGlossary> glossary)
{
    // The caller's choice wins, then the default from Parts, then Auto. The default is read again
    // on each call, so a changed setting applies from the next piece.
    const TranslatorChoice requested =
        choice ? *choice : (m_parts.defaultChoice ? m_parts.defaultChoice() : TranslatorChoice::Auto);
    const TranslatorChoice engine = resolved(requested, *m_parts.settings);
    if (engine == TranslatorChoice::Gemini || engine == TranslatorChoice::OpenAI) {
        // A cloud engine without a saved key skips the request and goes straight to offline(),
        // with no log line.
        if (const std::optional<QString> key = m_parts.settings->apiKey(chatProvider(engine))) {
            const SteadyTime began = clock().now();
            // Only a starting value for the variable; both branches below overwrite it before it
            // is read.
            Result<QString> answer = Failure{FailureKind::Unknown, QString(), QString()};
            if (glossary)
                answer = co_await gameLine(text, languageName(to), gender, context, engine, *key, *glossary);
            else
                answer = co_await AIChat::ask(engine, systemPrompt(to, gender), userPrompt(text, from, context), *key,
                                              kCloudTimeoutSeconds);
            if (answer.ok()) {
                Diagnostics::write(QStringLiteral("%1 translate %2s")
                                       .arg(logName(engine))
                                       .arg(secondsBetween(began, clock().now()), 0, 'f', 2));
                // gameLine() has already trimmed its reply, so only the video answer is trimmed
                // here.
                co_return glossary ? *answer : trimAnswer(*answer);
            }
            Diagnostics::write(logName(engine) + QStringLiteral(" translate FAIL, fallback to offline: ")
                               + answer.failure().logText);
        }
    }
    // Reached when the engine is not a cloud one, has no key, or failed. The cloud calls were
    // given copies, so text and from are still whole and can be moved now.
    co_return co_await offline(std::move(text), std::move(from), to, gender);
}

// Works in two passes. The first may translate the whole batch hop by hop into done; the second
// walks the pieces in order, takes what is done and sends the rest through translate(), while the
// context grows.
QCoro::Task<Result<QStringList>> VideoTranslator::translateMany(QStringList texts, QString from, DubLanguage to,
                                                                QList<Gender> genders,
                                                                QList<QPair<QString, QString>> context)
{
    // A gender list shorter than the texts is allowed; the pieces beyond its end count as Unknown.
    const auto genderOf = [&](qsizetype i) { return i < genders.size() ? genders[i] : Gender::Unknown; };
    QList<std::optional<QString>> done(texts.size());
    const TranslatorChoice engine =
        resolved(m_parts.defaultChoice ? m_parts.defaultChoice() : TranslatorChoice::Auto, *m_parts.settings);
    // Must stay in step with the test in translate(): a cloud engine without a key ends up offline
    // there, so its pieces may be batched here.
    const bool cloud = (engine == TranslatorChoice::Gemini || engine == TranslatorChoice::OpenAI)
                       && m_parts.settings->apiKey(chatProvider(engine));
    // Each condition keeps out a case offline() treats differently: "auto" needs detection per
    // piece, the same language is passed through, and Ukrainian has its own ladder. A single piece
    // gains nothing from a batch.
    const bool plain = !cloud && m_parts.onDevice && texts.size() > 1 && from != QLatin1String("auto")
                       && from != languageCode(to) && to != DubLanguage::Ukrainian;
    if (plain) {
        // The batch asks for its own route and leaves the kept session alone. With no route, done
        // stays empty and every piece goes the single way, where the install hint and the web
        // service are handled.
        const QList<QPair<QString, QString>> hops = route(from, systemCode(to));
        if (!hops.isEmpty()) {
            QStringList current = texts;
            QList<bool> failed(texts.size(), false);
            // A piece that fails keeps its old text in current and still goes into the next hop,
            // so that indexes stay aligned. With en>es, es>pt-BR and three pieces, if the second
            // fails in the first hop, it enters the second hop in English, but failed[1] stays
            // true and whatever comes back for it is not used.
            for (const auto& [a, b] : hops) {
                const QList<Result<QString>> step = co_await m_parts.onDevice->translateMany(current, a, b);
                for (qsizetype i = 0; i < current.size(); ++i) {
                    // An answer list shorter than the input counts as a failure of the pieces it
                    // lacks.
                    if (i < step.size() && step[i].ok()) current[i] = *step[i];
                    else failed[i] = true;
                }
            }
            for (qsizetype i = 0; i < texts.size(); ++i)
                if (!failed[i]) done[i] = current[i];
        }
    }
    QStringList out;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        QString dub;
        if (done[i]) {
            dub = *done[i];
        } else {
            // The context passed here already holds the dubs of the pieces before this one, which
            // is why this pass cannot run out of order or in parallel. One failure ends the whole
            // call, and the texts finished so far are not returned.
            const Result<QString> one = co_await translate(texts[i], from, to, genderOf(i), context, std::nullopt);
            if (!one.ok()) co_return one.failure();
            dub = *one;
        }
        dub = dub.trimmed();
        if (!dub.isEmpty()) {
            // A loop rather than a single removal, because the caller may hand in a longer
            // context: six pairs become seven here, and three are dropped.
            context.append({texts[i], dub});
            while (context.size() > 4) context.removeFirst();
        }
        // Blank dubs are added too, so the answer has one entry per text and indexes match the
        // input.
        out << dub;
    }
    co_return out;
}

QCoro::Task<Result<QString>> VideoTranslator::offline(QString text, QString from, DubLanguage to, Gender gender)
{
    // Detection comes first so that the checks below see a real code. When it finds nothing, from
    // stays "auto" and the call fails further down, before any route or the web service, since
    // both need a source language.
    if (from == QLatin1String("auto") && m_parts.detector)
        if (const std::optional<QString> detected = m_parts.detector->detect(text)) from = *detected;
    if (from == languageCode(to)) co_return text;
    if (from == QLatin1String("auto"))
        co_return Failure{FailureKind::Unsupported, QStringLiteral("Не удалось определить язык строки."),
                          QStringLiteral("video translator: language of the piece unknown")};

    // The order decides the quality and cost of the answer: Russian has its own translator, then a
    // ready on-device route, then a detour through Russian. Ready also covers a route through
    // Spanish, so en>es>uk is taken before Russian is considered.
    if (to == DubLanguage::Ukrainian) {
        if (from == QLatin1String("ru")) co_return co_await russianToUkrainian(std::move(text), gender);
        if (onDeviceReadiness(from, QStringLiteral("uk")) == OnDeviceTranslator::Readiness::Ready)
            co_return co_await onDevice(std::move(text), from, QStringLiteral("uk"));
        if (onDeviceReadiness(from, QStringLiteral("ru")) == OnDeviceTranslator::Readiness::Ready) {
            const Result<QString> russian = co_await onDevice(text, from, QStringLiteral("ru"));
            // onDevice() has already tried the web service for this leg if it was allowed, so its
            // failure is final and no straight translation into Ukrainian follows.
            if (!russian.ok()) co_return russian.failure();
            co_return co_await russianToUkrainian(*russian, gender);
        }
        // Neither pair on this machine: the web service translates straight into Ukrainian.
        co_return co_await onDevice(std::move(text), from, QStringLiteral("uk"));
    }
    co_return co_await onDevice(std::move(text), from, systemCode(to));
}

QCoro::Task<Result<QString>> VideoTranslator::russianToUkrainian(QString text, Gender gender)
{
    if (!m_parts.ukrainian)
        co_return Failure{FailureKind::Unsupported, QStringLiteral("Переводчик с русского на украинский недоступен."),
                          QStringLiteral("video translator: no Russian-to-Ukrainian translator")};
    // A missing localReady callback counts as a local server that is not ready.
    UkrainianTranslator::Snapshot snapshot =
        UkrainianTranslator::snapshot(*m_parts.settings, m_parts.localReady && m_parts.localReady());
    // Replaces the value taken from the settings with this object's own permission, so both ways
    // to the web follow the same callback.
    snapshot.webAllowed = webAllowed();
    const Result<UkrainianTranslator::Answer> answer = co_await m_parts.ukrainian->translate(
        std::move(text), std::nullopt, gender, {}, TranslatorChoice::Offline, {}, snapshot);
    if (!answer.ok()) co_return answer.failure();
    co_return answer->text;
}

// Returns the hops to run in order, or an empty list when nothing installed can do the pair. For
// en to pt-BR it tries the direct pair, then gives en>es and es>pt-BR if both are ready.
QList<QPair<QString, QString>> VideoTranslator::route(const QString& from, const QString& to) const
{
    using Readiness = OnDeviceTranslator::Readiness;
    if (!m_parts.onDevice) return {};
    if (m_parts.onDevice->readiness(from, to) == Readiness::Ready) return {{from, to}};
    // Apertium has no English → Portuguese pair, but English → Spanish → Portuguese reads well.
    const QString via = QStringLiteral("es");
    // Without the first two tests a pair that starts or ends in Spanish would ask for Spanish into
    // Spanish.
    if (from != via && to != via && m_parts.onDevice->readiness(from, via) == Readiness::Ready
        && m_parts.onDevice->readiness(via, to) == Readiness::Ready)
        return {{from, via}, {via, to}};
    return {};
}

OnDeviceTranslator::Readiness VideoTranslator::onDeviceReadiness(const QString& from, const QString& to) const
{
    using Status = OnDeviceTranslator::Readiness;
    if (!route(from, to).isEmpty()) return Status::Ready;
    if (!m_parts.onDevice) return Status::Unsupported;
    // route() found nothing, so the direct pair was not ready a moment ago; what is left to learn
    // is whether it can be installed.
    const Status direct = m_parts.onDevice->readiness(from, to);
    if (direct != Status::Unsupported) return direct;
    // No direct pair, but both legs through Spanish exist: a package away from ready.
    const QString via = QStringLiteral("es");
    // One ready leg and one missing package are enough: en>es ready and es>pt-BR not installed
    // gives NotInstalled.
    if (from != via && to != via && m_parts.onDevice->readiness(from, via) != Status::Unsupported
        && m_parts.onDevice->readiness(via, to) != Status::Unsupported)
        return Status::NotInstalled;
    return Status::Unsupported;
}

// The cases for "auto", the same language and Russian into Ukrainian must return before status is
// called. readiness() relies on that to tell whether it needs the pool thread.
VideoTranslator::Readiness VideoTranslator::decide(
    const QString& from, const QString& to,
    const std::function<OnDeviceTranslator::Readiness(QString, QString)>& status)
{
    if (from == QLatin1String("auto")) return Readiness::Auto;
    // By language: a Portuguese video ("pt") dubbed into Brazilian Portuguese ("pt-BR") is
    // passed through as it is, as the translator does.
    if (from == to || (from.size() == 2 && to.startsWith(from + u'-'))) return Readiness::Same;
    auto shownAs = [](OnDeviceTranslator::Readiness r) {
        switch (r) {
        case OnDeviceTranslator::Readiness::Ready: return Readiness::Ready;
        case OnDeviceTranslator::Readiness::NotInstalled: return Readiness::NeedsDownload;
        case OnDeviceTranslator::Readiness::Unsupported: return Readiness::Unsupported;
        }
        return Readiness::Unknown;
    };
    const QString uk = QStringLiteral("uk");
    if (to != uk) return shownAs(status(from, to));
    if (from == QLatin1String("ru")) return Readiness::GameModel;
    const Readiness direct = shownAs(status(from, uk));
    if (direct == Readiness::Ready) return Readiness::Ready;
    // The Russian detour counts only when it is ready. With en>uk unsupported and en>ru not
    // installed, the answer is the direct one, Unsupported.
    if (shownAs(status(from, QStringLiteral("ru"))) == Readiness::Ready) return Readiness::ViaRussian;
    return direct;
}

QCoro::Task<VideoTranslator::Readiness> VideoTranslator::readiness(QString from, QString to) const
{
    bool asked = false;
    const Readiness known = decide(from, to, [&asked](const QString&, const QString&) {
        asked = true;
        return OnDeviceTranslator::Readiness::Unsupported;
    });
    if (!asked) co_return known;
    QFuture<Readiness> answer = QtConcurrent::run([this, from, to] {
        return decide(from, to, [this](const QString& a, const QString& b) { return onDeviceReadiness(a, b); });
    });
    co_return co_await answer;
}

QCoro::Task<Result<QString>> VideoTranslator::onDevice(QString text, QString from, QString to)
{
    if (from == to) co_return text;
    const QString pair = from + u'>' + to;
    // The route is looked up only when the pair changes, so a run of lines in one language skips
    // the readiness checks. Calls for en>es, en>es and en>pt-BR make two sessions.
    if (pair != m_pair || m_session.isEmpty()) {
        const QList<QPair<QString, QString>> hops = route(from, to);
        if (hops.isEmpty()) {
            // An empty hint means no package can bring the pair, which webOrFailure() receives as
            // noPair. The kept route is not changed on this path.
            const QString hint = m_parts.onDevice ? m_parts.onDevice->installHint(from, to) : QString();
            const QString what = QStringLiteral("%1 → %2").arg(shown(from), shown(to));
            Failure none{FailureKind::Unsupported,
                         hint.isEmpty() ? QStringLiteral("Перевода %1 на этом компьютере нет.").arg(what)
                                        : QStringLiteral("Перевод %1 не установлен. %2").arg(what, hint),
                         QStringLiteral("video translator: no on-device pair %1").arg(pair)};
            co_return co_await webOrFailure(std::move(text), from, to, std::move(none), hint.isEmpty());
        }
        m_session = hops;
        m_pair = pair;
        ++m_sessionsMade;
    }
    // A second translation may replace the kept route while this one runs: use our copy.
    const QList<QPair<QString, QString>> hops = m_session;
    // Hops work on a copy, so after a failed second hop the web service still gets the original
    // text, not the half-way Spanish.
    QString current = text;
    for (const auto& [a, b] : hops) {
        Result<QString> step = co_await m_parts.onDevice->translate(current, a, b);
        if (!step.ok()) co_return co_await webOrFailure(std::move(text), from, to, step.failure(), false);
        current = *step;
    }
    co_return current;
}

QCoro::Task<Result<QString>> VideoTranslator::webOrFailure(QString text, QString from, QString to, Failure why,
                                                           bool noPair)
{
    const QString what = QStringLiteral("%1 → %2").arg(shown(from), shown(to));
    // The web request is made through the Ukrainian translator object, so without it there is no
    // web step for any pair, even when the user allows it.
    if (!webAllowed() || !m_parts.ukrainian) {
        // A pair that no package gives: the only ways left are the web service and a cloud key.
        if (noPair) co_return UkrainianTranslator::webSwitchedOff(what);
        co_return why;
    }
    // The offline reason is logged now because a failed web request returns its own failure in
    // place of it.
    Diagnostics::write(QStringLiteral("video translator: %1 offline unavailable (%2), asking MyMemory")
                           .arg(from + u'>' + to, why.logText));
    // The service takes the pair as "source|target", with "pt" widened on either side: "pt" into
    // "uk" becomes "pt-BR|uk".
    const Result<QString> web =
        co_await m_parts.ukrainian->myMemory(std::move(text), webCode(from) + u'|' + webCode(to));
    if (!web.ok())
        co_return Failure{web.failure().kind,
                          QStringLiteral("Перевод %1 не удался: %2").arg(what, web.failure().userText),
                          web.failure().logText};
    co_return *web;
}

// Uses the same kept route as the dubbing, so a call here can replace it, and the next phrase of
// another pair then makes its route again.
QCoro::Task<QString> VideoTranslator::toEnglish(QString text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || !m_parts.detector) co_return trimmed;
    const std::optional<QString> language = m_parts.detector->detect(trimmed);
    if (!language || *language == QLatin1String("en")) co_return trimmed;
    // Asking first keeps a pair that is not installed from going to the web service; only a ready
    // route that fails while running may still end there.
    if (onDeviceReadiness(*language, QStringLiteral("en")) != OnDeviceTranslator::Readiness::Ready) co_return trimmed;
    const Result<QString> english = co_await onDevice(trimmed, *language, QStringLiteral("en"));
    co_return english.ok() ? *english : trimmed;
}

}  // namespace tolveramin
