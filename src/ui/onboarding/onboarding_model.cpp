#include "ui/onboarding/onboarding_model.h"

#include "core/diagnostics.h"
#include "features/l10n.h"

#include <QStringList>

#include <QVariantMap>

namespace tolveramin {

using namespace Qt::StringLiterals;

namespace {

struct StepInfo {
    const char* name;  // in the diagnostic log
    const char* label;
    const char* heading;
    const char* symbol;
};

constexpr StepInfo kSteps[] = {
    {"access", "Доступ", "Доступ к экрану", "lock.display"},
    {"source", "Игра", "Где играешь?", "gamecontroller.fill"},
    {"language", "Язык", "На каком языке озвучить?", "waveform"},
    {"zone", "Субтитры", "Где субтитры?", "rectangle.dashed"},
};

QString nameOf(OnboardingModel::Step step) { return QString::fromLatin1(kSteps[int(step)].name); }

}  // namespace

OnboardingModel::OnboardingModel(std::function<Facts()> facts, std::function<void(DubLanguage)> chooseLanguage,
                                 QObject* parent)
    : QObject(parent), m_facts(std::move(facts)), m_chooseLanguage(std::move(chooseLanguage))
{
}

QString OnboardingModel::language() const
{
    return kDubLanguageText.rawValue(m_facts ? m_facts().language : DubLanguage::Russian);
}

void OnboardingModel::setLanguage(const QString& language)
{
    const std::optional<DubLanguage> chosen = kDubLanguageText.parse(language);
    if (!chosen || !m_chooseLanguage) return;
    m_chooseLanguage(*chosen);
    emit changed();
}

std::optional<OnboardingModel::Step> OnboardingModel::stepFromValue(int value)
{
    if (value < 0 || value > 3) return std::nullopt;
    return Step(value);
}

QList<OnboardingModel::Step> OnboardingModel::stepsFor(bool screenAccess)
{
    if (screenAccess) return {Step::Source, Step::Language, Step::Zone};
    return {Step::Access, Step::Source, Step::Language, Step::Zone};
}

bool OnboardingModel::voicesReady(DubLanguage language, const Facts& facts)
{
    if (!facts.localVoices) return true;
    switch (language) {
    case DubLanguage::Russian: return facts.hasRussian;
    case DubLanguage::Ukrainian: return facts.hasUkrainian;
    case DubLanguage::Spanish:
    case DubLanguage::Portuguese: return facts.hasRussian && facts.hasZonos;
    }
    return false;
}

bool OnboardingModel::isDone(Step step, const Facts& facts)
{
    switch (step) {
    case Step::Access: return facts.screenAccess;
    case Step::Source: return facts.windowChosen;
    case Step::Language: return voicesReady(facts.language, facts);
    case Step::Zone: return facts.hasPicture && facts.windowChosen;
    }
    return false;
}

QString OnboardingModel::counterText(const QList<Step>& steps, Step step)
{
    const qsizetype index = steps.indexOf(step);
    QString text = L10n::tr(u"Шаг %lld из %lld"_s);
    // The placeholders are filled in their order: the position, then the count.
    for (const qsizetype value : {index < 0 ? qsizetype(1) : index + 1, steps.size()})
        if (const qsizetype at = text.indexOf(u"%lld"_s); at >= 0) text.replace(at, 4, QString::number(value));
    return L10n::tr(text);
}

QString OnboardingModel::label(Step step) { return QString::fromUtf8(kSteps[int(step)].label); }
QString OnboardingModel::headingOf(Step step) { return QString::fromUtf8(kSteps[int(step)].heading); }
QString OnboardingModel::symbol() const { return QString::fromUtf8(kSteps[int(m_step)].symbol); }

void OnboardingModel::begin()
{
    m_steps = stepsFor(m_facts ? m_facts().screenAccess : false);
    m_step = m_steps.first();
    QStringList names;
    for (const Step step : m_steps) names << nameOf(step);
    Diagnostics::write(u"onboarding: shown, steps "_s + names.join(u','));
    emit changed();
}

void OnboardingModel::goTo(int value)
{
    const std::optional<Step> step = stepFromValue(value);
    if (!step || !m_steps.contains(*step)) return;
    m_step = *step;
    Diagnostics::write(u"onboarding: step "_s + nameOf(m_step));
    emit changed();
}

void OnboardingModel::next()
{
    const qsizetype index = std::max<qsizetype>(m_steps.indexOf(m_step), 0) + 1;
    if (index >= m_steps.size()) return;
    m_step = m_steps[index];
    Diagnostics::write(u"onboarding: step "_s + nameOf(m_step));
    emit changed();
}

void OnboardingModel::back()
{
    const qsizetype index = m_steps.indexOf(m_step);
    if (index <= 0) return;
    m_step = m_steps[index - 1];
    Diagnostics::write(u"onboarding: step "_s + nameOf(m_step));
    emit changed();
}

void OnboardingModel::finish()
{
    Diagnostics::write(u"onboarding: finished at "_s + nameOf(m_step));
    emit finished();
}

QVariantList OnboardingModel::stepItems() const
{
    const Facts facts = m_facts ? m_facts() : Facts{};
    QVariantList out;
    for (qsizetype i = 0; i < m_steps.size(); ++i) {
        const Step step = m_steps[i];
        out << QVariantMap{{u"step"_s, int(step)},
                           {u"label"_s, label(step)},
                           {u"symbol"_s, QString::fromUtf8(kSteps[int(step)].symbol)},
                           {u"done"_s, isDone(step, facts)},
                           {u"number"_s, QString::number(i + 1)}};
    }
    return out;
}

}  // namespace tolveramin
