/*
 * Stands between the voice settings and the sound panel, and puts the heard pitch into words.
 * Detection and the default gender live in VoiceSettings: the setters only write there, and the
 * change signals come back from it, so changes made elsewhere reach the panel too. The running
 * state and the pitch are kept here and share hearingChanged with everything derived from them.
 * GenderChips holds no state and builds its maps from a fixed table.
 */
#include "ui/sound/detection_panel_model.h"

#include "features/l10n.h"
#include "speech/voice_settings.h"

#include <QVariantMap>

#include <cmath>
#include <limits>

namespace tolveramin {

using namespace Qt::StringLiterals;

// The settings are held by reference and must outlive the model.
DetectionPanelModel::DetectionPanelModel(VoiceSettings& settings, QObject* parent)
    : QObject(parent), m_settings(settings)
{
    connect(&m_settings, &VoiceSettings::useAudioDetectionChanged, this, [this] {
        emit useAudioDetectionChanged();
        // hearingShown() also depends on this setting, so its readers have to be told as well.
        emit hearingChanged();
    });
    connect(&m_settings, &VoiceSettings::defaultGenderChanged, this, &DetectionPanelModel::defaultGenderChanged);
}

bool DetectionPanelModel::useAudioDetection() const { return m_settings.useAudioDetection(); }

void DetectionPanelModel::setUseAudioDetection(bool on) { m_settings.setUseAudioDetection(on); }

QString DetectionPanelModel::defaultGender() const { return kGenderText.rawValue(m_settings.defaultGender()); }

void DetectionPanelModel::setDefaultGender(const QString& gender)
{
    // A name that does not parse leaves the setting as it was, and no signal follows.
    if (const auto g = kGenderText.parse(gender)) m_settings.setDefaultGender(*g);
}

void DetectionPanelModel::setRunning(bool running)
{
    if (m_running == running) return;
    m_running = running;
    emit hearingChanged();
}

QVariant DetectionPanelModel::pitchValue() const { return m_pitch ? QVariant(*m_pitch) : QVariant(); }

void DetectionPanelModel::setPitchValue(const QVariant& pitch)
{
    std::optional<float> next;
    bool ok = false;
    const float value = pitch.isValid() && !pitch.isNull() ? pitch.toFloat(&ok) : 0.0F;
    // Null, text that is no number, infinity and NaN all end as "no pitch". A stored NaN would
    // differ even from itself, so every later set would signal a change.
    if (ok && std::isfinite(value)) next = value;
    if (next == m_pitch) return;
    m_pitch = next;
    emit hearingChanged();
}

bool DetectionPanelModel::hearingShown() const { return m_running && m_settings.useAudioDetection(); }

// Both limits belong to their gender: 170 is female, 155 is male, and 160 lies between them and
// stays Unknown.
Gender DetectionPanelModel::genderOf(float pitch)
{
    if (pitch >= kFemaleFrom) return Gender::Female;
    if (pitch <= kMaleTo) return Gender::Male;
    return Gender::Unknown;
}

// The gender is judged before the fraction is dropped, so 155.4 reads "155 Гц" with "не
// определён", while exactly 155 reads "мужской". The limits are compared as double because float
// cannot hold the largest int exactly.
QString DetectionPanelModel::hearing(std::optional<float> pitch)
{
    if (!pitch) return L10n::tr(u"Слышу: речи нет"_s);
    QString word;
    switch (genderOf(*pitch)) {
    case Gender::Female: word = u"женский"_s; break;
    case Gender::Male: word = u"мужской"_s; break;
    case Gender::Unknown: word = u"не определён"_s; break;
    }
    // The number drops its fraction (169.9 Hz reads 169); the comparison above keeps it. A
    // pitch beyond the whole numbers is held at their end.
    const double whole = std::trunc(std::clamp(double(*pitch), double(std::numeric_limits<int>::min()),
                                               double(std::numeric_limits<int>::max())));
    const QString composed = u"Слышу: "_s + QString::number(qint64(whole)) + u" Гц · "_s + word;
    return L10n::tr(composed);
}

namespace {

struct Chip {
    Gender gender;
    const char* sign;
    const char* tooltip;
    const char* fill;
};
// Unknown must stay third, since chipOf() falls back to index 2 for a gender without a row.
const Chip kChips[] = {
    {Gender::Female, "♀", "Женский", "#f7a6d8"},
    {Gender::Male, "♂", "Мужской", "#8ec8ff"},
    {Gender::Unknown, "?", "Не определён", "#ffffff"},
};

const Chip& chipOf(Gender gender)
{
    for (const Chip& c : kChips)
        if (c.gender == gender) return c;
    return kChips[2];
}

}  // namespace

QString GenderChips::sign(Gender gender) { return QString::fromUtf8(chipOf(gender).sign); }
QString GenderChips::tooltip(Gender gender) { return QString::fromUtf8(chipOf(gender).tooltip); }
QString GenderChips::fill(Gender gender) { return QString::fromLatin1(chipOf(gender).fill); }

// The options "male", "x", "female" give two chips, ♂ and then ♀. A repeated option gives a
// repeated chip, and `value` keeps the option's own text, so the view can hand it back as a
// setting.
QVariantList GenderChips::chips(const QStringList& options)
{
    QVariantList out;
    for (const QString& option : options) {
        const auto gender = kGenderText.parse(option);
        if (!gender) continue;
        out << QVariantMap{{u"value"_s, option},
                           {u"sign"_s, L10n::tr(sign(*gender))},
                           {u"tooltip"_s, L10n::tr(tooltip(*gender))},
                           {u"fill"_s, fill(*gender)}};
    }
    return out;
}

}  // namespace tolveramin
