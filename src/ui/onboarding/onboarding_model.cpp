/*
 * Runs the first-run wizard: the step shown, what its pages report and the voice downloads. Most
 * of what is shown is computed from the Facts a callback returns at the moment of asking, so
 * refresh() must be called when they change; `changed` then makes QML read the properties again.
 * begin() comes first and fixes the step list. download() asks the engine for an install, and when
 * Spanish or Portuguese lacks the Russian base, refresh() notices the end of that install and
 * starts the second.
 */
#include "ui/onboarding/onboarding_model.h"

#include "core/diagnostics.h"
#include "features/l10n.h"
#include "ui/main/source_card_model.h"

#include <QStringList>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace tolveramin {

using namespace Qt::StringLiterals;

namespace {

struct StepInfo {
    const char* name;  // in the diagnostic log
    const char* label;
    const char* heading;
    const char* symbol;
};

// Indexed by int(Step), so the rows must stay in the enum's order. Labels and headings are read as
// UTF-8, while the names go through fromLatin1 and must stay ASCII.
constexpr StepInfo kSteps[] = {
    {"access", "Доступ", "Доступ к экрану", "lock.display"},
    {"source", "Игра", "Где играешь?", "gamecontroller.fill"},
    {"language", "Язык", "На каком языке озвучить?", "waveform"},
    {"zone", "Субтитры", "Где субтитры?", "rectangle.dashed"},
};

QString nameOf(OnboardingModel::Step step) { return QString::fromLatin1(kSteps[int(step)].name); }

// The language page's chips, in the order of the dubbing languages.
struct LanguageInfo {
    DubLanguage language;
    const char* code;
    const char* name;
};
constexpr LanguageInfo kLanguages[] = {
    {DubLanguage::Russian, "RU", "Русский"},
    {DubLanguage::Ukrainian, "UA", "Українська"},
    {DubLanguage::Spanish, "ES", "Español"},
    {DubLanguage::Portuguese, "PT", "Português"},
};

QString nameOf(DubLanguage language)
{
    for (const LanguageInfo& info : kLanguages)
        if (info.language == language) return QString::fromUtf8(info.name);
    return {};
}

// Spanish and Portuguese speak through the second local engine, which needs the Russian base.
bool needsSecondEngine(DubLanguage language)
{
    return language == DubLanguage::Spanish || language == DubLanguage::Portuguese;
}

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
    // The choice is not kept here: language() shows it once the facts callback returns it.
    m_chooseLanguage(*chosen);
    emit changed();
}

std::optional<OnboardingModel::Step> OnboardingModel::stepFromValue(int value)
{
    // Checked before the cast, because a Step later indexes kSteps without a range check.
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
    // With a cloud service no local voices are needed, so any language counts as ready.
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
    // A picture of the whole screen is not enough: without a chosen window the zone step stays
    // unchecked.
    case Step::Zone: return facts.hasPicture && facts.windowChosen;
    }
    return false;
}

QString OnboardingModel::counterText(const QList<Step>& steps, Step step)
{
    // Index 1 of three steps becomes "Шаг 2 из 3". Each pass below replaces the first %lld still
    // left, 4 characters long, and does nothing if a translation lacks it.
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

QStringList OnboardingModel::accessHelp(const Facts& facts)
{
    if (facts.screenAccess) return {};
    if (facts.waylandOnly || facts.accessRefusal.isEmpty())
        return {u"1. Окна других программ снимаются только в сеансе X11 или XWayland: выйди из системы и выбери "
                u"на экране входа сеанс X11 (Xorg)."_s,
                u"2. Войди снова и нажми «Перезапустить» — программа увидит окна после нового запуска."_s};
    // An X session whose windows still cannot be read: the reason, then how to look again.
    return {facts.accessRefusal, u"Когда причина устранена, нажми «Проверить»."_s};
}

bool OnboardingModel::clientHasWindow(const QVariantList& sources, const QString& rawValue)
{
    return SourceCardModel::clientHasWindow(sources, rawValue);
}

QString OnboardingModel::downloadSize(DubLanguage language, const Facts& facts)
{
    QString size;
    switch (language) {
    case DubLanguage::Russian: size = u"2,2 ГБ"_s; break;
    case DubLanguage::Ukrainian: size = u"1,2 ГБ"_s; break;
    case DubLanguage::Spanish:
    // 3,9 is the Russian base's 2,2 plus the second engine's 1,7, since both are fetched when the
    // base is missing.
    case DubLanguage::Portuguese: size = facts.hasRussian ? u"1,7 ГБ"_s : u"3,9 ГБ"_s; break;
    }
    if (!facts.engineInstalled) size += L10n::tr(u" + 1,4 ГБ при первой загрузке"_s);
    return size;
}

OnboardingModel::VoiceStatus OnboardingModel::voiceStatus(const Facts& facts)
{
    // Running installs come before readiness, so a language whose voices are there still shows a
    // download's progress. The base install is asked about first, as in progressStep() and
    // progressValue(), which keeps row, text and bar on the same install.
    if (facts.installing) return VoiceStatus::Installing;
    if (facts.zonosInstalling) return VoiceStatus::ZonosInstalling;
    if (voicesReady(facts.language, facts)) return VoiceStatus::Ready;
    return VoiceStatus::Offer;
}

QString OnboardingModel::percent(double value)
{
    // Rounded down so that 100% appears only at a full value. isfinite() comes before the clamp:
    // infinity gives 0 as well, and NaN never reaches the cast to int.
    const double whole = std::isfinite(value) ? std::floor(std::clamp(value, 0.0, 1.0) * 100) : 0;
    return L10n::tr(QString::number(int(whole)) + u'%');
}

QVariantList OnboardingModel::languageItems() const
{
    const Facts now = facts();
    QVariantList out;
    for (const LanguageInfo& info : kLanguages)
        out << QVariantMap{{u"value"_s, kDubLanguageText.rawValue(info.language)},
                           {u"code"_s, QString::fromLatin1(info.code)},
                           {u"name"_s, QString::fromUtf8(info.name)},
                           {u"ready"_s, voicesReady(info.language, now)}};
    return out;
}

QString OnboardingModel::progressStep() const
{
    const Facts now = facts();
    return L10n::tr(now.installing ? now.installStep : now.zonosInstalling ? now.zonosStep : QString());
}

double OnboardingModel::progressValue() const
{
    const Facts now = facts();
    return now.installing ? now.installProgress : now.zonosInstalling ? now.zonosProgress : 0.0;
}

QString OnboardingModel::voiceText() const
{
    const Facts now = facts();
    switch (voiceStatus(now)) {
    case VoiceStatus::Ready: return L10n::tr(u"Голоса готовы"_s) + u" — "_s + L10n::tr(nameOf(now.language));
    case VoiceStatus::Offer:
        return L10n::tr(u"Голоса нужно скачать"_s) + u" · "_s + downloadSize(now.language, now);
    default: return {};
    }
}

QString OnboardingModel::installErrorText() const
{
    const Facts now = facts();
    // An error of the base install hides one of the second engine.
    return L10n::tr(!now.installError.isEmpty() ? now.installError : now.zonosError);
}

void OnboardingModel::download()
{
    const Facts now = facts();
    // Ignored while either install runs, so that a repeated press starts no other one.
    if (now.installing || now.zonosInstalling) return;
    const QString raw = kDubLanguageText.rawValue(now.language);
    if (needsSecondEngine(now.language)) {
        if (now.hasRussian) {
            Diagnostics::write(u"onboarding: download "_s + raw + u" (second engine)"_s);
            if (m_engine.installZonos) m_engine.installZonos();
            return;
        }
        // The Russian base first; its end starts the second engine (see refresh()).
        m_zonosAfterBase = true;
        Diagnostics::write(u"onboarding: download "_s + raw + u" (Russian base, then the second engine)"_s);
        if (m_engine.install) m_engine.install({u"4bit"_s}, false);
        return;
    }
    Diagnostics::write(u"onboarding: download "_s + raw);
    if (!m_engine.install) return;
    // install() takes the Russian part as a list and Ukrainian as a flag, so Ukrainian alone is an
    // empty list and true.
    if (now.language == DubLanguage::Ukrainian) m_engine.install({}, true);
    else m_engine.install({u"4bit"_s}, false);
}

void OnboardingModel::cancelDownload()
{
    const Facts now = facts();
    if (now.installing) {
        // Dropped before the engine is told, so a refresh() set off by the cancelling finds no
        // second install to start.
        m_zonosAfterBase = false;
        Diagnostics::write(u"onboarding: download cancelled"_s);
        if (m_engine.cancelInstall) m_engine.cancelInstall();
    } else if (now.zonosInstalling) {
        Diagnostics::write(u"onboarding: download cancelled"_s);
        if (m_engine.cancelZonos) m_engine.cancelZonos();
    }
}

void OnboardingModel::refresh()
{
    const Facts now = facts();
    // An install's end is the change from true to false between two refreshes. m_wasInstalling is
    // updated before the engine callbacks run, so a refresh() from within them does not see the
    // same end twice.
    const bool ended = m_wasInstalling && !now.installing;
    m_wasInstalling = now.installing;
    if (ended && m_shown && now.engineInstalled) {
        Diagnostics::write(u"onboarding: base install ended"_s);
        if (m_engine.useInstalled) m_engine.useInstalled();
        // An install can end without bringing the Russian base, so its presence is checked before
        // the second engine is started. The flag is cleared before the call, so the follow-up
        // starts once.
        if (m_zonosAfterBase && now.hasRussian && !now.hasZonos) {
            m_zonosAfterBase = false;
            Diagnostics::write(u"onboarding: second engine install after the base"_s);
            if (m_engine.installZonos) m_engine.installZonos();
        }
    }
    emit changed();
}

void OnboardingModel::begin()
{
    m_shown = true;
    m_zonosAfterBase = false;
    // Taken from the facts, so an install already running when the wizard opens is noticed at its
    // end, and one that ended earlier is not.
    m_wasInstalling = facts().installing;
    // Not decided again until the next begin(), so an access step stays in the list, with its
    // check mark, when access is granted meanwhile.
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
    // Refuses a value outside 0 to 3 and a step left out of this showing, such as 0 when the
    // screen could already be captured. Whether earlier steps are done is not asked.
    if (!step || !m_steps.contains(*step)) return;
    m_step = *step;
    Diagnostics::write(u"onboarding: step "_s + nameOf(m_step));
    emit changed();
}

void OnboardingModel::next()
{
    // A step missing from the list counts as the first, so the move leads to the second. On the
    // last step nothing happens; ending the wizard is left to finish().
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

// A running download is not cancelled. Since refresh() tests m_shown, a base install that ends
// later does not lead to useInstalled() either.
void OnboardingModel::finish()
{
    Diagnostics::write(u"onboarding: finished at "_s + nameOf(m_step));
    // The follow-up of a base install waits only while the wizard is shown.
    m_shown = false;
    m_zonosAfterBase = false;
    emit finished();
}

QVariantList OnboardingModel::stepItems() const
{
    const Facts facts = m_facts ? m_facts() : Facts{};
    QVariantList out;
    for (qsizetype i = 0; i < m_steps.size(); ++i) {
        const Step step = m_steps[i];
        // `step` is the enum value that goTo() takes, `number` the place in this list: Source is
        // step 1 in both cases, but number 1 without the access step and 2 with it.
        out << QVariantMap{{u"step"_s, int(step)},
                           {u"label"_s, label(step)},
                           {u"symbol"_s, QString::fromUtf8(kSteps[int(step)].symbol)},
                           {u"done"_s, isDone(step, facts)},
                           {u"number"_s, QString::number(i + 1)}};
    }
    return out;
}

}  // namespace tolveramin
