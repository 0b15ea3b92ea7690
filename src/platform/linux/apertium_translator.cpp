/*
 * Translates short texts by handing them to the voiced runner on a pool thread and turning its
 * outcomes into results with a Russian text for the user and an escaped one for the log. A fixed
 * table decides which language pairs exist, and the presence of a mode file in the modes folder
 * decides whether a pair can be used now. Both translate methods check that readiness before they
 * start any work.
 */
#include "platform/linux/apertium_translator.h"

#include "core/diagnostics.h"

#include "voiceserver/apertium_translator.h"

#include <QCoroFuture>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <array>

namespace tolveramin {
namespace {

struct Pair {
    const char* from;
    const char* to;
    const char* mode;
    const char* package;
};

// Each direction is a row of its own, with its own mode, while both directions of a pair name the
// same package. Portuguese must be written "pt-BR" here, because lookups convert "pt" to that
// before comparing.
constexpr std::array kPairs{
    Pair{"ru", "uk", "rus-ukr", "apertium-rus-ukr"}, Pair{"uk", "ru", "ukr-rus", "apertium-rus-ukr"},
    Pair{"en", "es", "eng-spa", "apertium-en-es"},   Pair{"es", "en", "spa-eng", "apertium-en-es"},
    Pair{"es", "pt-BR", "es-pt_BR", "apertium-es-pt"}, Pair{"pt-BR", "es", "pt-es", "apertium-es-pt"},
};

QString normalised(const QString& code)
{
    return code == QLatin1String("pt") ? QStringLiteral("pt-BR") : code;
}

// The pointer leads into the constant table, so it stays valid; null means the pair is not offered
// in that direction.
const Pair* findPair(const QString& from, const QString& to)
{
    for (const Pair& p : kPairs)
        if (normalised(from) == QLatin1String(p.from) && normalised(to) == QLatin1String(p.to)) return &p;
    return nullptr;
}

Failure failure(FailureKind kind, const QString& userText, const QString& logText)
{
    return Failure{kind, userText, QStringLiteral("apertium: ") + logText};
}

// The runner's codes: "pt" for Brazilian Portuguese.
std::string runnerCode(const QString& code)
{
    // Both spellings end up as "pt": a request for es → pt finds the row with mode es-pt_BR, yet
    // the runner is given "es" and "pt".
    return normalised(code) == QLatin1String("pt-BR") ? std::string("pt") : code.toStdString();
}

// What the runner's outcome means to the caller.
Result<QString> answerOf(const voiced::ApertiumTranslator::Outcome& outcome, const QString& mode)
{
    if (!outcome.text) {
        const QString error = QString::fromStdString(outcome.error);
        // The failure kind is recovered from the wording of the runner's error, so a change to
        // these phrases there turns both cases into Unknown.
        if (error.contains(QLatin1String("cannot start")))
            return failure(FailureKind::NotFound, QStringLiteral("Не удалось запустить Apertium."), Diagnostics::escaped(error));
        if (error.contains(QLatin1String("timed out")))
            return failure(FailureKind::TimedOut, QStringLiteral("Apertium не ответил вовремя."), Diagnostics::escaped(error));
        return failure(FailureKind::Unknown, QStringLiteral("Apertium не смог перевести строку."), Diagnostics::escaped(error));
    }
    // Only newlines at the end are cut; other spacing of the translation is kept.
    QString out = QString::fromStdString(*outcome.text);
    while (out.endsWith(u'\n')) out.chop(1);
    if (out.trimmed().isEmpty())
        return failure(FailureKind::Unknown, QStringLiteral("Apertium вернул пустой перевод."),
                       QStringLiteral("%1 gave nothing").arg(mode));
    return out;
}

}  // namespace

ApertiumTranslator::ApertiumTranslator(QString modesFolder) : m_modesFolder(std::move(modesFolder)) {}

QString ApertiumTranslator::mode(const QString& from, const QString& to)
{
    const Pair* p = findPair(from, to);
    return p ? QString::fromLatin1(p->mode) : QString();
}

OnDeviceTranslator::Readiness ApertiumTranslator::readiness(const QString& from, const QString& to) const
{
    const Pair* p = findPair(from, to);
    if (!p) return Readiness::Unsupported;
    // Looked up on disk at every call, so a package installed while the program runs is noticed.
    // For ru → uk the file is rus-ukr.mode in the modes folder.
    return QFile::exists(m_modesFolder + u'/' + QLatin1String(p->mode) + QStringLiteral(".mode")) ? Readiness::Ready
                                                                                                : Readiness::NotInstalled;
}

QString ApertiumTranslator::installHint(const QString& from, const QString& to) const
{
    const Pair* p = findPair(from, to);
    // No hint when installing would change nothing: the pair is not in the table, or it is ready.
    if (!p || readiness(from, to) == Readiness::Ready) return QString();
    return QStringLiteral("Установите пакет %1 (sudo apt install %1).").arg(QLatin1String(p->package));
}

QCoro::Task<Result<QString>> ApertiumTranslator::translate(QString text, QString from, QString to)
{
    const QString pair = QStringLiteral("%1 → %2").arg(from, to);
    switch (readiness(from, to)) {
    case Readiness::Unsupported:
        co_return failure(FailureKind::Unsupported,
                          QStringLiteral("Перевод %1 на этом компьютере не поддерживается.").arg(pair),
                          QStringLiteral("no pair %1").arg(Diagnostics::escaped(pair)));
    case Readiness::NotInstalled:
        co_return failure(FailureKind::Unsupported,
                          QStringLiteral("Перевод %1 не установлен. %2").arg(pair, installHint(from, to)),
                          QStringLiteral("pair %1 not installed").arg(Diagnostics::escaped(pair)));
    case Readiness::Ready:
        break;
    }
    // Comes after the readiness check, so a blank text still fails for a pair that is not ready;
    // otherwise it returns unchanged without a run.
    if (text.trimmed().isEmpty()) co_return text;

    const std::string folder = m_modesFolder.toStdString();
    const std::string source = text.toStdString();
    const std::string a = runnerCode(from), b = runnerCode(to);
    // The job captures copies of the folder, text and codes and builds its own runner, so it uses
    // nothing of this object from the pool thread.
    QFuture<voiced::ApertiumTranslator::Outcome> run = QtConcurrent::run([folder, source, a, b] {
        return voiced::ApertiumTranslator(folder).translate(source, a, b);
    });
    co_return answerOf(co_await run, mode(from, to));
}

QCoro::Task<QList<Result<QString>>> ApertiumTranslator::translateMany(QStringList texts, QString from, QString to)
{
    // A single text, an empty list or a pair that is not ready is left to the base class; below
    // this point the pair is known to be ready.
    if (texts.size() < 2 || readiness(from, to) != Readiness::Ready)
        co_return co_await OnDeviceTranslator::translateMany(std::move(texts), std::move(from), std::move(to));
    const std::string folder = m_modesFolder.toStdString();
    std::vector<std::string> sources;
    for (const QString& text : texts) sources.push_back(text.toStdString());
    const std::string a = runnerCode(from), b = runnerCode(to);
    QFuture<std::vector<voiced::ApertiumTranslator::Outcome>> run = QtConcurrent::run([folder, sources, a, b] {
        return voiced::ApertiumTranslator(folder).translateMany(sources, a, b);
    });
    const std::vector<voiced::ApertiumTranslator::Outcome> outcomes = co_await run;
    QList<Result<QString>> out;
    // Outcomes are matched to texts by position. Blank texts were sent along with the rest to keep
    // the positions aligned, but their outcome is ignored and the text itself returned, so they
    // don't become "empty translation" failures. One failed line leaves the others' results
    // intact.
    for (std::size_t i = 0; i < outcomes.size(); ++i)
        out.append(texts[qsizetype(i)].trimmed().isEmpty() ? Result<QString>(texts[qsizetype(i)])
                                                           : answerOf(outcomes[i], mode(from, to)));
    co_return out;
}

}  // namespace tolveramin
