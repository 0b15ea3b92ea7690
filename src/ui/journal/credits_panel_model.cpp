/*
 * Computes what the credits panel shows from two live sources, the voice settings and the credits
 * meter. The getters read those sources anew on each call and answer with an empty, false or zero
 * value while one they need is missing. Both source setters end in onKeysChanged(), the one place
 * that starts or cancels a quota fetch. The meter's own changed signal is passed on as this
 * class's changed, so bindings read the quota or the error again.
 */
#include "ui/journal/credits_panel_model.h"

#include "features/l10n.h"
#include "features/ui_locale.h"
#include "journal/credits_meter.h"
#include "speech/voice_settings.h"

#include <QLocale>

namespace tolveramin {

namespace {

// "12 мая" / "12 травня": the month in the interface language, whatever the system's locale.
QString resetDay(const QDate& day)
{
    return UILocale::shared().locale().toString(day, QStringLiteral("d MMMM"));
}

}  // namespace

CreditsPanelModel::CreditsPanelModel(QObject* parent) : QObject(parent) {}

// The meter got its token from m_refresh, so a panel that goes away cancels the fetch it started.
CreditsPanelModel::~CreditsPanelModel() { m_refresh.cancel(); }

QObject* CreditsPanelModel::settings() const { return m_settings; }

void CreditsPanelModel::setSettings(QObject* settings)
{
    // An object of another type becomes null here and acts like clearing the settings.
    auto* typed = qobject_cast<VoiceSettings*>(settings);
    if (typed == m_settings) return;
    if (m_settings) disconnect(m_settings, nullptr, this, nullptr);
    m_settings = typed;
    if (m_settings) {
        connect(m_settings, &VoiceSettings::savedKeysChanged, this, &CreditsPanelModel::onKeysChanged);
        connect(m_settings, &VoiceSettings::providerChanged, this, &CreditsPanelModel::changed);
    }
    emit sourcesChanged();
    onKeysChanged();
}

QObject* CreditsPanelModel::meter() const { return m_meter; }

void CreditsPanelModel::setMeter(QObject* meter)
{
    auto* typed = qobject_cast<CreditsMeter*>(meter);
    if (typed == m_meter) return;
    if (m_meter) disconnect(m_meter, nullptr, this, nullptr);
    m_meter = typed;
    if (m_meter) connect(m_meter, &CreditsMeter::changed, this, &CreditsPanelModel::changed);
    emit sourcesChanged();
    // The new meter has not been asked for a quota yet. Forgetting the key state makes
    // onKeysChanged() see a change and fetch, even when the same key is still saved.
    m_elevenKey.reset();
    onKeysChanged();
}

void CreditsPanelModel::setCompact(bool compact)
{
    if (compact == m_compact) return;
    m_compact = compact;
    emit changed();
}

void CreditsPanelModel::onKeysChanged()
{
    // Sent before the early returns, since the rows depend on the saved keys even when no fetch
    // follows.
    emit changed();
    if (!m_settings || !m_meter) return;
    const bool hasKey = m_settings->savedKeys().contains(VoiceProvider::ElevenLabs);
    // An empty m_elevenKey equals neither true nor false, so the first call with both sources
    // present gets past this line. Later a change to only a Gemini key, for example, stops here
    // and leaves a running fetch alone.
    if (m_elevenKey == hasKey) return;
    m_elevenKey = hasKey;
    // Done before the check of hasKey, so removing the key also ends a running fetch.
    m_refresh.cancel();
    m_refresh.reset();
    if (!hasKey) return;
    const std::optional<QString> key = m_settings->apiKey(VoiceProvider::ElevenLabs);
    if (key && !key->isEmpty()) m_meter->refreshEleven(*key, m_refresh.token());
}

QStringList CreditsPanelModel::rows() const
{
    QStringList out;
    if (!m_settings || !m_meter) return out;
    const QSet<VoiceProvider>& saved = m_settings->savedKeys();
    const VoiceProvider chosen = m_settings->provider();
    if (saved.contains(VoiceProvider::ElevenLabs) && (!m_compact || chosen == VoiceProvider::ElevenLabs))
        out << rawValue(VoiceProvider::ElevenLabs);
    // In the compact form with Gemini chosen, a saved OpenAI key gives a row only once its
    // spending is above 0.
    for (VoiceProvider p : {VoiceProvider::Gemini, VoiceProvider::OpenAI})
        if (saved.contains(p) && (!m_compact || chosen == p || m_meter->spent(p) > 0)) out << rawValue(p);
    return out;
}

bool CreditsPanelModel::elevenHasQuota() const { return m_meter && m_meter->eleven().has_value(); }

double CreditsPanelModel::elevenLeft() const
{
    if (!elevenHasQuota()) return 0;
    const CreditsMeter::ElevenQuota& q = *m_meter->eleven();
    // A limit below 1 gives 0 and avoids the division by zero. With a limit of 10000, 2500 used
    // gives 0.75, while 12000 used would give -0.2 and is raised to 0.
    return q.limit >= 1 ? std::max(0.0, double(q.limit - q.used) / double(q.limit)) : 0.0;
}

QString CreditsPanelModel::elevenDetail() const
{
    if (!elevenHasQuota()) return {};
    const CreditsMeter::ElevenQuota& q = *m_meter->eleven();
    // Russian digit grouping whatever the interface language: "7 500".
    const QLocale grouping(QLocale::Russian, QLocale::Russia);
    QString text = L10n::tr(QStringLiteral("осталось")) + u' ' + grouping.toString(std::max<qint64>(0, q.limit - q.used))
        + u' ' + L10n::tr(QStringLiteral("из")) + u' ' + grouping.toString(q.limit) + u' '
        + L10n::tr(QStringLiteral("кредитов"));
    // The moment is moved to the meter's zone before it is cut to a day: a reset at 22:30 UTC on
    // 11 May is already 12 May at UTC+3.
    if (q.reset)
        text += QStringLiteral(" · ") + L10n::tr(QStringLiteral("обновится")) + u' '
            + resetDay(q.reset->toTimeZone(m_meter->localZone()).date());
    return text;
}

QString CreditsPanelModel::elevenStatus() const
{
    // A known quota wins over an error, so this stays empty while elevenDetail() has something to
    // show.
    if (!m_meter || elevenHasQuota()) return {};
    return m_meter->elevenError().isEmpty() ? L10n::tr(QStringLiteral("загружаю остаток…"))
                                            : L10n::tr(m_meter->elevenError());
}

}  // namespace tolveramin
