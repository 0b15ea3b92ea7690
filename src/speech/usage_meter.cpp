/*
 * Adds spoken characters to the current month's dictionary by reading it whole, raising the counts
 * and writing it back, so counts of the other services are kept.
 */
#include "speech/usage_meter.h"

#include "core/user_defaults.h"

#include <QDateTime>
#include <QJsonObject>

namespace tolveramin {

UsageMeter::UsageMeter(UserDefaults& defaults, const Clock& clock, std::function<void(int)> openAISpeech)
    : m_defaults(defaults), m_clock(clock), m_openAISpeech(std::move(openAISpeech))
{
}

QString UsageMeter::monthKey(WallTime time)
{
    // The milliseconds become a local date, so a line spoken near midnight at a month's end counts
    // by the user's own clock.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    const QDate date = QDateTime::fromMSecsSinceEpoch(ms).date();
    return QString::asprintf("usage.%04d-%02d", date.year(), date.month());
}

double UsageMeter::creditFactor(const QString& elevenModel)
{
    return elevenModel.contains(QLatin1String("flash")) || elevenModel.contains(QLatin1String("turbo")) ? 0.5 : 1.0;
}

void UsageMeter::add(VoiceProvider provider, int characters, const QString& elevenModel)
{
    if (provider == VoiceProvider::Local || characters <= 0) return;
    // Reported separately from the monthly count, which is still raised below.
    if (provider == VoiceProvider::OpenAI && m_openAISpeech) m_openAISpeech(characters);
    const QString key = monthKey(m_clock.wallNow());
    QJsonObject month = m_defaults.dictionaryValue(key).value_or(QJsonObject());
    // A member of another type is a broken count: it starts again from 0.
    const QString member = rawValue(provider);
    month.insert(member, month.value(member).toDouble(0) + characters);
    if (provider == VoiceProvider::ElevenLabs) {
        const QString credits = QStringLiteral("elevenCredits");
        // Kept beside the character count: 1000 characters on a "flash" model add 500 credits.
        // Fractions are kept, so 5 characters add 2.5.
        month.insert(credits, month.value(credits).toDouble(0) + characters * creditFactor(elevenModel));
    }
    m_defaults.setDictionary(key, month);
}

}  // namespace tolveramin
