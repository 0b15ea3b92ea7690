/*
 * Presents the local voice engine's state as texts, symbols and flags, and passes the user's
 * commands on to it. Most getters compute from the engine and settings on each read, so their
 * signals are simply forwarded as changed(); the self-check has its own checkChanged(). The
 * chooser's ticks go through plan(), which the total, the button and download() share, so what is
 * announced is what gets installed. The self-check is a coroutine that can outlast the model and
 * is guarded by a shared flag.
 */
#include "ui/voices/local_engine_section_model.h"

#include "core/diagnostics.h"
#include "features/l10n.h"
#include "platform/desktop_services.h"
#include "speech/voice_settings.h"
#include "ui/voices/ru_engine_picker_model.h"

#include <QVariantMap>

namespace tolveramin {

using namespace Qt::StringLiterals;

namespace {

// Download sizes in gigabytes: the interpreter and libraries needed once, the two Russian
// models and the Ukrainian voices with translation.
constexpr double kLibsGB = 1.4;
// These sizes are repeated as text in options(), so a change here needs the same change there.
constexpr double kFastGB = 2.2;
constexpr double kCleanGB = 2.9;
constexpr double kUkrainianGB = 1.2;

using Kind = LocalEngineStatus::Kind;

}  // namespace

LocalEngineSectionModel::LocalEngineSectionModel(Parts parts, QObject* parent)
    : QObject(parent), m_parts(std::move(parts))
{
    LocalVoiceEngine* engine = m_parts.engine;
    // Taken at construction so that an installation already running is still noticed when it ends.
    m_wasInstalling = engine->isInstalling();
    connect(engine, &LocalVoiceEngine::statusChanged, this, &LocalEngineSectionModel::changed);
    connect(engine, &LocalVoiceEngine::healthChanged, this, &LocalEngineSectionModel::changed);
    connect(engine, &LocalVoiceEngine::installChanged, this, &LocalEngineSectionModel::onInstallChanged);
    connect(m_parts.settings, &VoiceSettings::providerChanged, this, &LocalEngineSectionModel::changed);
    connect(m_parts.settings, &VoiceSettings::localQualityChanged, this, &LocalEngineSectionModel::changed);
}

// check() and its progress callback hold copies of this flag; once it is false they stop before
// touching members of the destroyed model.
LocalEngineSectionModel::~LocalEngineSectionModel() { *m_alive = false; }

bool LocalEngineSectionModel::shownHere() const { return m_parts.settings->provider() == VoiceProvider::Local; }

QString LocalEngineSectionModel::form() const
{
    // Asked first because an installed engine can be fetching further packs, and then the
    // installer's progress takes precedence.
    if (m_parts.engine->isInstalling()) return u"installing"_s;
    return m_parts.engine->isInstalled() ? u"installed"_s : u"notInstalled"_s;
}

QString LocalEngineSectionModel::installStep() const { return L10n::tr(m_parts.engine->installStep()); }
double LocalEngineSectionModel::installProgress() const { return m_parts.engine->installProgress(); }

QString LocalEngineSectionModel::statusIcon() const
{
    switch (m_parts.engine->status().kind) {
    case Kind::NotInstalled:
    case Kind::Stopped: return u"pause.circle"_s;
    case Kind::Starting: return QString();
    case Kind::Ready: return u"checkmark.seal.fill"_s;
    case Kind::Failed: return u"exclamationmark.triangle.fill"_s;
    }
    return QString();
}

QString LocalEngineSectionModel::statusTone() const
{
    switch (m_parts.engine->status().kind) {
    case Kind::Ready: return u"good"_s;
    case Kind::Failed: return u"warning"_s;
    default: return u"muted"_s;
    }
}

QString LocalEngineSectionModel::statusText() const
{
    const LocalEngineStatus& status = m_parts.engine->status();
    switch (status.kind) {
    case Kind::NotInstalled: return L10n::tr(u"Не установлено"_s);
    case Kind::Stopped: return L10n::tr(u"Остановлено"_s);
    case Kind::Starting: return L10n::tr(u"Загружаю модели в память… (~20 с)"_s);
    case Kind::Ready: {
        // Built whole, then translated: "Готово · " keeps its blank when nothing is loaded.
        const LocalEngineHealth& health = m_parts.engine->health();
        // With ru and mt loaded the text to translate is "Готово · RU · перевод".
        QStringList parts;
        if (health.ru) parts << u"RU"_s;
        if (health.uk) parts << u"UA"_s;
        if (health.mt) parts << u"перевод"_s;
        return L10n::tr(u"Готово · "_s + parts.join(u" · "_s));
    }
    case Kind::Failed: return L10n::tr(status.message);
    }
    return QString();
}

bool LocalEngineSectionModel::restartShown() const { return m_parts.engine->status().kind == Kind::Failed; }

bool LocalEngineSectionModel::qualityShown() const
{
    // With a single model there is nothing to choose between.
    return m_parts.engine->hasModel(u"4bit"_s) && m_parts.engine->hasModel(u"8bit"_s);
}

QString LocalEngineSectionModel::quality() const { return m_parts.settings->localQuality(); }

bool LocalEngineSectionModel::moreButtonShown() const
{
    const LocalVoiceEngine& engine = *m_parts.engine;
    // The optional voice pack counts as a pack still to fetch: the chooser then says whether
    // it can be fetched from here at all.
    return !(engine.hasModel(u"4bit"_s) && engine.hasModel(u"8bit"_s) && engine.hasUkrainian() && engine.hasPack());
}

QString LocalEngineSectionModel::moreButtonTitle() const
{
    return L10n::tr(m_showMore ? u"Скрыть"_s : u"Докачать"_s);
}

QString LocalEngineSectionModel::checkHeader() const
{
    // m_checking serves twice: having a value means a check is running, and the value is the step
    // shown as the header.
    return L10n::tr(m_checking ? *m_checking : u"Проверка: каждая модель делает свою работу по-настоящему"_s);
}

QVariantList LocalEngineSectionModel::checkRows() const
{
    QVariantList rows;
    for (const SelfCheckItem& item : m_checkResults) {
        // The verdict has three states. The empty one must be sorted out first, since the
        // expressions below dereference ok for the other two.
        const bool none = !item.ok.has_value();
        rows << QVariantMap{
            // The row's title is shown as the engine wrote it; its detail is translated.
            {u"title"_s, item.title},
            {u"detail"_s, L10n::tr(item.detail)},
            {u"icon"_s, none ? u"minus.circle"_s : *item.ok ? u"checkmark.circle.fill"_s : u"xmark.octagon.fill"_s},
            {u"tone"_s, none ? u"none"_s : *item.ok ? u"good"_s : u"fault"_s},
        };
    }
    return rows;
}

QVariantList LocalEngineSectionModel::options() const
{
    const LocalVoiceEngine& engine = *m_parts.engine;
    QVariantList list;
    const auto add = [&](const QString& key, const QString& title, const QString& detail, bool checked) {
        list << QVariantMap{{u"key"_s, key}, {u"title"_s, L10n::tr(title)}, {u"detail"_s, L10n::tr(detail)},
                            {u"checked"_s, checked}};
    };
    // A pack already on disk gets no row, but its tick keeps whatever value it had; plan() allows
    // for that.
    if (!engine.hasModel(u"4bit"_s))
        add(u"fast"_s, u"Русский · Быстро"_s, u"2,2 ГБ · начинает говорить почти сразу"_s, m_fast);
    if (!engine.hasModel(u"8bit"_s))
        add(u"clean"_s, u"Русский · Чище"_s, u"2,9 ГБ · звучит чище, но медленнее"_s, m_clean);
    // Written in Ukrainian in every interface language.
    if (!engine.hasUkrainian())
        add(u"ukrainian"_s, u"Українська + переклад з російських субтитрів"_s, u"1,2 ГБ · очень быстрая"_s,
            m_ukrainian);
    return list;
}

LocalEngineSectionModel::Plan LocalEngineSectionModel::plan() const
{
    const LocalVoiceEngine& engine = *m_parts.engine;
    Plan plan;
    // The ticks alone are not enough. m_fast can still be true after the 4-bit model has arrived
    // and its row has gone, so presence is tested again to avoid fetching it twice.
    if (m_fast && !engine.hasModel(u"4bit"_s)) plan.ru << u"4bit"_s;
    if (m_clean && !engine.hasModel(u"8bit"_s)) plan.ru << u"8bit"_s;
    plan.uk = m_ukrainian && !engine.hasUkrainian();
    return plan;
}

double LocalEngineSectionModel::totalGB() const
{
    const Plan p = plan();
    // The libraries count just for a first installation. With the default ticks and nothing on
    // disk the sum is 1.4 + 2.2 + 1.2 = 4.8; on an installed engine, adding the cleaner model
    // alone gives 2.9.
    double total = m_parts.engine->isInstalled() ? 0 : kLibsGB;
    for (const QString& variant : p.ru) total += variant == u"4bit"_s ? kFastGB : kCleanGB;
    if (p.uk) total += kUkrainianGB;
    return total;
}

QString LocalEngineSectionModel::downloadTitle() const
{
    if (plan().empty()) return L10n::tr(u"Выберите, что скачать"_s);
    // The template is translated while it still holds %1, so one entry covers all sizes. The
    // number is put in afterwards with one decimal and a comma, such as "4,8".
    return L10n::tr(u"Скачать навсегда (~%1 ГБ)"_s).arg(QString::number(totalGB(), 'f', 1).replace(u'.', u','));
}

bool LocalEngineSectionModel::downloadEnabled() const { return !plan().empty() && m_parts.engine->packPinned(); }

QString LocalEngineSectionModel::unpinnedNote() const
{
    if (m_parts.engine->packPinned()) return QString();
    return L10n::tr(u"Скачать пакет отсюда нельзя: его контрольные суммы пока заглушки, а сервер моделей "
                    u"недоступен, поэтому загрузка закончилась бы ошибкой проверки. Встроенный движок работает без него."_s);
}

QString LocalEngineSectionModel::installError() const { return L10n::tr(m_parts.engine->installError()); }

void LocalEngineSectionModel::shown()
{
    m_showMore = false;
    resetChooser();
    // Clears the finished rows but not m_checking: a check still running goes on, keeps its header
    // and delivers its rows here when done.
    m_checkResults.clear();
    emit changed();
    emit checkChanged();
    LocalVoiceEngine& engine = *m_parts.engine;
    // Just the stopped state leads to a start. An engine that is starting or ready is left alone,
    // and a failed one waits for restart().
    if (engine.isInstalled() && engine.status().kind == Kind::Stopped)
        engine.start(m_parts.settings->localQuality(), false);
}

void LocalEngineSectionModel::resetChooser()
{
    m_fast = true;
    m_clean = false;
    m_ukrainian = true;
    // A chooser opened for further downloads starts with no Russian variant ticked.
    if (m_parts.engine->hasRussian()) m_fast = m_clean = false;
}

void LocalEngineSectionModel::restart() { m_parts.engine->start(m_parts.settings->localQuality(), false); }

void LocalEngineSectionModel::cancelInstall()
{
    // Only a running installer is stopped; the engine reports the end.
    if (m_parts.engine->isInstalling()) m_parts.engine->cancelInstall();
}

void LocalEngineSectionModel::setQuality(const QString& quality)
{
    // Other strings are dropped without a word, so the settings receive from here nothing but the
    // two known variants.
    if (quality == u"4bit"_s || quality == u"8bit"_s) m_parts.settings->setLocalQuality(quality);
}

void LocalEngineSectionModel::toggleMore()
{
    m_showMore = !m_showMore;
    // The chooser inside starts fresh each time it opens.
    if (m_showMore) resetChooser();
    emit changed();
}

void LocalEngineSectionModel::toggleOption(const QString& key)
{
    // Maps the key to the member it flips; an unknown key gives null and changes nothing.
    bool* choice = key == u"fast"_s ? &m_fast : key == u"clean"_s ? &m_clean : key == u"ukrainian"_s ? &m_ukrainian : nullptr;
    if (!choice) return;
    *choice = !*choice;
    emit changed();
}

void LocalEngineSectionModel::download()
{
    // Tested here too, so a call that bypasses the disabled button starts no installation.
    if (!downloadEnabled()) return;
    const Plan p = plan();
    m_parts.engine->install(p.ru, p.uk);
}

void LocalEngineSectionModel::revealFolder()
{
    if (m_parts.desktop) m_parts.desktop->revealFile(m_parts.engine->base());
}

void LocalEngineSectionModel::onInstallChanged()
{
    LocalVoiceEngine& engine = *m_parts.engine;
    const bool installing = engine.isInstalling();
    // installChanged also arrives at times other than the end, so the end is recognised by the
    // step from installing to not installing.
    const bool ended = m_wasInstalling && !installing;
    // Stored before anything is emitted or started, so a nested call sees the new state and does
    // not count the same end twice.
    m_wasInstalling = installing;
    emit changed();
    // The question is whether an engine is there now, not how the run went: a first installation
    // that left nothing behind stops here, while an installed engine whose further download was
    // cancelled goes on to start.
    if (!ended || !engine.isInstalled()) return;
    engine.start(m_parts.settings->localQuality(), false);
    // The returned task is not awaited; loading goes on by itself and nothing here depends on its
    // result.
    if (m_parts.loadVoices) m_parts.loadVoices();
}

void LocalEngineSectionModel::runCheck()
{
    if (m_checking) return;
    // Set before check() begins, so a second click meets the guard above and the header changes at
    // once.
    m_checking = u"Начинаю…"_s;
    m_checkResults.clear();
    emit checkChanged();
    check(m_parts.settings->localQuality());
}

// Takes the quality by value because the coroutine's frame must own it across the suspension.
QCoro::Task<void> LocalEngineSectionModel::check(QString quality)
{
    // A copy in the frame, since m_alive itself cannot be read once the model is destroyed.
    std::shared_ptr<bool> alive = m_alive;
    // The task is made in a statement of its own, not inside the co_await expression: GCC 12
    // destroys a temporary of that expression (here the progress callback) twice, which dropped
    // the shared flag's count below its holders.
    auto task = m_parts.engine->selfCheck(quality, [this, alive](const QString& step) {
        if (!*alive) return;
        m_checking = step;
        emit checkChanged();
    });
    QList<SelfCheckItem> rows = co_await std::move(task);
    // The model may have gone during the wait; nothing below may run then, as it all uses members.
    if (!*alive) co_return;
    m_checkResults = std::move(rows);
    // Rows and the end of the run are both in place before the signal, so the view never sees a
    // finished check without its results.
    m_checking.reset();
    Diagnostics::write(QStringLiteral("local engine: self-check shown, %1 rows").arg(m_checkResults.size()));
    emit checkChanged();
}

}  // namespace tolveramin
