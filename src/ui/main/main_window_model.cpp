/*
 * Turns a few stored choices into what the main window shows. The getters for the tab, the view,
 * the wizard, the mode and the method read the store or the video settings afresh, while the m_
 * copies record what was last announced. Setters write and then call publish(); changes from
 * elsewhere reach it through onStored() or the video settings' signals. publish() compares each
 * value with its copy and emits only for those that differ. The static functions hold the layout
 * rules and touch no member, so they can be called without a model.
 */
#include "ui/main/main_window_model.h"

#include "core/user_defaults.h"
#include "features/l10n.h"
#include "video/video_settings.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace tolveramin {

using namespace Qt::StringLiterals;

namespace {

const QString kTabKey = u"sideTab"_s;
const QString kExpertKey = u"expertUI"_s;
const QString kOnboardingKey = u"onboardingDone"_s;

// Every case of the tab type; "voices" and "session" are read back but no mode lists them.
const QStringList kAllTabs{u"game"_s, u"video"_s, u"file"_s, u"voices"_s, u"characters"_s, u"sound"_s, u"session"_s};

QString tabIcon(const QString& tab)
{
    static const QHash<QString, QString> icons{
        {u"game"_s, u"gamecontroller.fill"_s}, {u"video"_s, u"play.rectangle.fill"_s},
        {u"file"_s, u"film.stack"_s},          {u"characters"_s, u"person.2.fill"_s},
        {u"sound"_s, u"speaker.wave.2.fill"_s}};
    // A tab without an entry, such as "voices", gives an empty name.
    return icons.value(tab);
}

}  // namespace

MainWindowModel::MainWindowModel(QObject* parent)
    : MainWindowModel(UserDefaults::standard(), &VideoSettings::shared(), parent)
{
}

MainWindowModel::MainWindowModel(UserDefaults& defaults, QObject* parent) : MainWindowModel(defaults, nullptr, parent) {}

MainWindowModel::~MainWindowModel() = default;

// A null video means the model makes its own settings on the given store. m_ownVideo is declared
// before m_video in the class and so is built first; swapping the two declarations would make
// m_video read a pointer not yet set.
MainWindowModel::MainWindowModel(UserDefaults& defaults, VideoSettings* video, QObject* parent)
    : QObject(parent),
      m_defaults(defaults),
      m_ownVideo(video ? nullptr : std::make_unique<VideoSettings>(defaults)),
      m_video(video ? video : m_ownVideo.get()),
      m_sceneOnly(qEnvironmentVariableIsSet("TOLVERAMIN_SCENE_ONLY"))
{
    // The copies are filled before any signal is connected, so the first publish() reports only
    // what changed after construction. m_panels comes last because it is worked out from the other
    // copies.
    m_tab = tab();
    m_mode = mode();
    m_method = method();
    m_shownTab = shownTab();
    m_expert = expert();
    m_onboardingDone = onboardingDone();
    m_panels = sidePanels(m_shownTab, m_mode, m_method, m_expert);
    connect(&m_defaults, &UserDefaults::changed, this, &MainWindowModel::onStored);
    connect(m_video, &VideoSettings::modeChanged, this, &MainWindowModel::publish);
    connect(m_video, &VideoSettings::methodChanged, this, &MainWindowModel::publish);
}

QString MainWindowModel::tab() const
{
    const QString stored = m_defaults.stringValue(kTabKey).value_or(u"game"_s);
    // A stored text that is no known tab reads as "game"; the store itself is left as it is.
    return kAllTabs.contains(stored) ? stored : u"game"_s;
}

void MainWindowModel::setTab(const QString& tab)
{
    // An unknown name is dropped without a write. A known tab of the other mode is accepted and
    // stored, and shownTab() then decides what appears.
    if (!kAllTabs.contains(tab)) return;
    m_defaults.setString(kTabKey, tab);
    // Compares values rather than assuming a change: setting the same tab again, or a write
    // already announced through onStored(), emits nothing here.
    publish();
}

bool MainWindowModel::expert() const { return m_defaults.boolValue(kExpertKey).value_or(false); }

void MainWindowModel::setExpert(bool expert)
{
    m_defaults.setBool(kExpertKey, expert);
    publish();
}

bool MainWindowModel::onboardingDone() const { return m_defaults.boolValue(kOnboardingKey).value_or(false); }

void MainWindowModel::setOnboardingDone(bool done)
{
    m_defaults.setBool(kOnboardingKey, done);
    publish();
}

QString MainWindowModel::mode() const { return m_video->modeText(); }

void MainWindowModel::setMode(const QString& mode)
{
    if (mode != u"game"_s && mode != u"video"_s) return;
    m_video->setModeText(mode);
    publish();
}

// Nothing stored, or a text that names no method, is the speech method.
QString MainWindowModel::method() const { return m_video->methodText(); }

QVariantList MainWindowModel::tabs() const
{
    QVariantList out;
    for (const QString& id : modeTabs(mode()))
        out << QVariantMap{{u"id"_s, id}, {u"title"_s, title(id)}, {u"icon"_s, tabIcon(id)}};
    return out;
}

QVariantList MainWindowModel::panels() const
{
    QVariantList out;
    // Reads the copy, not the live choices, so the list changes together with panelsChanged. A
    // handler of an earlier signal from the same publish() still gets the previous panels.
    for (const Panel& p : m_panels)
        out << QVariantMap{{u"id"_s, p.id}, {u"title"_s, title(p.id)}, {u"natural"_s, p.natural}};
    return out;
}

QVariantMap MainWindowModel::columnsFor(double width, double height) const
{
    const Columns c = columns(width, height);
    return {{u"stageWidth"_s, c.stage.width()}, {u"stageHeight"_s, c.stage.height()}, {u"side"_s, c.side}};
}

void MainWindowModel::onStored(const QString& key)
{
    // The mode and the method are not looked for here: they arrive through the video settings' own
    // signals.
    if (key == kTabKey || key == kExpertKey || key == kOnboardingKey) publish();
}

void MainWindowModel::publish()
{
    auto update = [this](auto& field, auto now, void (MainWindowModel::*signal)()) {
        if (field == now) return;
        // The copy is replaced before the signal goes out, so a handler that leads back into
        // publish() does not find the same difference again.
        field = std::move(now);
        emit(this->*signal)();
    };
    update(m_tab, tab(), &MainWindowModel::tabChanged);
    update(m_mode, mode(), &MainWindowModel::modeChanged);
    update(m_method, method(), &MainWindowModel::methodChanged);
    update(m_shownTab, shownTab(), &MainWindowModel::shownTabChanged);
    update(m_expert, expert(), &MainWindowModel::expertChanged);
    update(m_onboardingDone, onboardingDone(), &MainWindowModel::onboardingDoneChanged);
    // Has to stay last, as it reads the copies refreshed above. Turning the expert view on in the
    // game tab puts "gameProfile" in front and fires panelsChanged; in the video tab the list
    // stays equal and only expertChanged fires.
    update(m_panels, sidePanels(m_shownTab, m_mode, m_method, m_expert), &MainWindowModel::panelsChanged);
}

MainWindowModel::Columns MainWindowModel::columns(double w, double h)
{
    if (std::isnan(w) || std::isnan(h) || !(w > 400 && h > 300)) return {QSizeF(1, 1), 1};
    const double side0 = std::max(w / 3, 300.0);
    // The width a 16:9 stage would have at the height left after 170 and 16, but at least 180
    // high, capped so that 300 and a gap of 16 remain beside it. For 1200 × 700: 514 × 16 / 9 is
    // about 914, capped to 884.
    const double stage0 = std::max(std::min(std::max(h - 170 - 16, 180.0) * 16 / 9, w - 300 - 16), 200.0);
    double side = 0, stageWidth = 0;
    // The side column gets the smaller of side0 and what stage0 leaves over. For 1200 × 700 a
    // third is 400 but only 300 is left, so the side is 300 and the stage 884 × 497.25.
    if (side0 < w - stage0 - 16) {
        side = side0;
        stageWidth = w - side0 - 16;
    } else {
        side = w - stage0 - 16;
        stageWidth = stage0;
    }
    return {QSizeF(stageWidth, stageWidth * 9 / 16), side};
}

QStringList MainWindowModel::modeTabs(const QString& mode)
{
    // Any text other than "video" gets the game tabs, so the list is never empty and shownTab()
    // can take its first entry.
    if (mode == u"video"_s) return {u"video"_s, u"file"_s, u"sound"_s};
    return {u"game"_s, u"characters"_s, u"sound"_s};
}

QString MainWindowModel::shownTab(const QString& stored, const QString& mode)
{
    const QStringList tabs = modeTabs(mode);
    // The stored tab is not overwritten: "file" shows as "game" in game mode and is back once the
    // mode is "video".
    return tabs.contains(stored) ? stored : tabs.first();
}

QList<MainWindowModel::Panel> MainWindowModel::sidePanels(const QString& tab, const QString& mode,
                                                          const QString& method, bool expert)
{
    // A tab with no branch below, such as "voices", yields an empty list; shownTab() replaces such
    // tabs before the model asks.
    QList<Panel> out;
    if (tab == u"game"_s) {
        if (expert) out << Panel{u"gameProfile"_s, false};
        out << Panel{u"dubLanguage"_s, true} << Panel{u"source"_s, false};
    } else if (tab == u"video"_s) {
        out << Panel{u"videoPanel"_s, true};
        if (method == u"subtitles"_s) out << Panel{u"zone"_s, true};
        out << Panel{u"credits"_s, true} << Panel{u"session"_s, true} << Panel{u"voicesAll"_s, false};
    } else if (tab == u"file"_s) {
        out << Panel{u"fileDub"_s, false};
    } else if (tab == u"characters"_s) {
        // The session's figures (who spoke how much) open the characters' tab.
        out << Panel{u"credits"_s, true} << Panel{u"session"_s, true} << Panel{u"voices"_s, true}
            << Panel{u"characters"_s, false};
        if (expert) out << Panel{u"voiceStudio"_s, true};
    } else if (tab == u"sound"_s) {
        if (mode == u"video"_s) out << Panel{u"gameAudio"_s, true};
        out << Panel{u"voiceFilter"_s, true} << Panel{u"rate"_s, true} << Panel{u"translator"_s, true};
        if (expert) out << Panel{u"pronunciation"_s, true} << Panel{u"detection"_s, false};
    }
    return out;
}

QString MainWindowModel::title(const QString& id)
{
    // Tabs first, then the panels of the side column.
    if (id == u"game"_s) return L10n::tr(u"Игра"_s);
    if (id == u"video"_s) return L10n::tr(u"Вживую"_s);
    if (id == u"file"_s) return L10n::tr(u"Файл"_s);
    if (id == u"characters"_s) return L10n::tr(u"Герои"_s);
    if (id == u"sound"_s) return L10n::tr(u"Звук"_s);
    if (id == u"gameProfile"_s) return L10n::tr(u"Профиль игры"_s);
    if (id == u"dubLanguage"_s) return L10n::tr(u"Язык озвучки"_s);
    if (id == u"source"_s) return L10n::tr(u"Источник субтитров"_s);
    if (id == u"zone"_s) return L10n::tr(u"Зона субтитров"_s);
    if (id == u"videoPanel"_s) return L10n::tr(u"Видео"_s);
    if (id == u"voicesAll"_s || id == u"voices"_s) return L10n::tr(u"Голоса"_s);
    if (id == u"fileDub"_s) return L10n::tr(u"Дубляж файла"_s);
    if (id == u"voiceStudio"_s) return L10n::tr(u"Студия голосов"_s);
    if (id == u"gameAudio"_s) return L10n::tr(u"Звук игры"_s);
    if (id == u"voiceFilter"_s) return L10n::tr(u"Фильтры голоса"_s);
    if (id == u"rate"_s) return L10n::tr(u"Скорость речи"_s);
    if (id == u"translator"_s) return L10n::tr(u"Переводчик"_s);
    if (id == u"pronunciation"_s) return L10n::tr(u"Словарь произношения"_s);
    if (id == u"detection"_s) return L10n::tr(u"Определение говорящего"_s);
    if (id == u"session"_s) return L10n::tr(u"Последняя сессия"_s);
    if (id == u"credits"_s) return L10n::tr(u"Остаток кредитов"_s);
    // An id without a title gives an empty string, so a new tab or panel needs a line above.
    return {};
}

}  // namespace tolveramin
