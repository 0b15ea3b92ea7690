#include "platform/linux/apertium_translator.h"

#include "core/diagnostics.h"

#include <QCoroProcess>
#include <QFile>
#include <QProcess>

#include <array>
#include <memory>

namespace tolveramin {
namespace {

struct Pair {
    const char* from;
    const char* to;
    const char* mode;
    const char* package;
};

constexpr std::array kPairs{
    Pair{"ru", "uk", "rus-ukr", "apertium-rus-ukr"}, Pair{"uk", "ru", "ukr-rus", "apertium-rus-ukr"},
    Pair{"en", "es", "eng-spa", "apertium-en-es"},   Pair{"es", "en", "spa-eng", "apertium-en-es"},
    Pair{"es", "pt-BR", "es-pt_BR", "apertium-es-pt"}, Pair{"pt-BR", "es", "pt-es", "apertium-es-pt"},
};

QString normalised(const QString& code)
{
    return code == QLatin1String("pt") ? QStringLiteral("pt-BR") : code;
}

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

}  // namespace

ApertiumTranslator::ApertiumTranslator(QString program, QString modesFolder, std::chrono::milliseconds timeLimit)
    : m_program(std::move(program)), m_modesFolder(std::move(modesFolder)), m_timeLimit(timeLimit)
{
}

QString ApertiumTranslator::mode(const QString& from, const QString& to)
{
    const Pair* p = findPair(from, to);
    return p ? QString::fromLatin1(p->mode) : QString();
}

OnDeviceTranslator::Readiness ApertiumTranslator::readiness(const QString& from, const QString& to) const
{
    const Pair* p = findPair(from, to);
    if (!p) return Readiness::Unsupported;
    return QFile::exists(m_modesFolder + u'/' + QLatin1String(p->mode) + QStringLiteral(".mode")) ? Readiness::Ready
                                                                                                : Readiness::NotInstalled;
}

QString ApertiumTranslator::installHint(const QString& from, const QString& to) const
{
    const Pair* p = findPair(from, to);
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
    if (text.trimmed().isEmpty()) co_return text;

    auto process = std::make_unique<QProcess>();
    process->setProgram(m_program);
    process->setArguments({QStringLiteral("-u"), mode(from, to)});
    process->setProcessChannelMode(QProcess::SeparateChannels);
    // A program that cannot be run is known when start() returns; no need to wait for it.
    process->start();
    if (process->state() == QProcess::NotRunning || !process->waitForStarted(int(m_timeLimit.count())))
        co_return failure(FailureKind::NotFound,
                          QStringLiteral("Не удалось запустить Apertium: %1").arg(process->errorString()),
                          QStringLiteral("cannot start %1: %2").arg(m_program, process->errorString()));
    process->write(text.toUtf8());
    process->closeWriteChannel();
    const bool finished = co_await qCoro(process.get()).waitForFinished(m_timeLimit);
    if (!finished) {
        process->kill();
        process->waitForFinished(1000);
        co_return failure(FailureKind::TimedOut, QStringLiteral("Apertium не ответил вовремя."),
                          QStringLiteral("%1 timed out").arg(mode(from, to)));
    }
    if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0) {
        const QString errors = QString::fromUtf8(process->readAllStandardError()).left(300);
        co_return failure(FailureKind::Unknown, QStringLiteral("Apertium не смог перевести строку."),
                          QStringLiteral("%1 exit %2: %3").arg(mode(from, to)).arg(process->exitCode()).arg(Diagnostics::escaped(errors)));
    }
    QString out = QString::fromUtf8(process->readAllStandardOutput());
    while (out.endsWith(u'\n')) out.chop(1);
    // Some stages of the Debian pairs end early on certain lines and still exit with 0.
    if (out.trimmed().isEmpty())
        co_return failure(FailureKind::Unknown, QStringLiteral("Apertium вернул пустой перевод."),
                          QStringLiteral("%1 gave nothing").arg(mode(from, to)));
    co_return out;
}

}  // namespace tolveramin
