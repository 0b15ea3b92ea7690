// The hub's capture sources: listing, the remembered choice, and opening a streaming client.
#include "reader/subtitle_reader.h"

#include "core/diagnostics.h"
#include "core/user_defaults.h"
#include "platform/app_launcher.h"
#include "platform/capture_backend.h"
#include "reader/capture_sources.h"
#include "reader/game_profiles.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace tolveramin {

namespace {

const QString kSourceKey = QStringLiteral("sourceKey");
const QString kGameWindowPrefix = QStringLiteral("gameWindow.");
// Counts looks for the client's window, not waits: the first look comes as soon as the launch
// succeeds, so 30 looks have 29 waits between them.
constexpr int kClientWindowTries = 30;

// A missing value becomes an invalid QVariant, which a reader can tell apart from an empty string.
QVariant optionalText(const std::optional<QString>& value) { return value ? QVariant(*value) : QVariant(); }

// The one place that turns a source into a map, shared by the list and the selected entry, so both
// carry the same keys. Readers find fields by these strings, so renaming one breaks them.
QVariantMap sourceMap(const CaptureSource& s)
{
    return {{QStringLiteral("id"), s.id},
            {QStringLiteral("windowID"), s.windowID ? QVariant(*s.windowID) : QVariant()},
            {QStringLiteral("appName"), s.appName},
            {QStringLiteral("title"), s.title},
            {QStringLiteral("bundleID"), optionalText(s.bundleID)},
            {QStringLiteral("label"), s.label()}};
}

}  // namespace

// Returns a copy, so the result stays valid when m_sources is replaced. An id that is not in the
// list, such as that of a closed window, gives the whole screen rather than nothing.
CaptureSource SubtitleReader::selectedSource() const
{
    for (const CaptureSource& s : m_sources)
        if (s.id == m_selectedSourceID) return s;
    return CaptureSource::wholeScreen();
}

// Compares the resolved source, not the id. When a selected window drops out of the list,
// m_selectedSourceID stays the same but the source becomes the whole screen, and that has to be
// announced too. Call it after any change to the list or the id; repeats with no change emit
// nothing.
void SubtitleReader::publishSelectedSource()
{
    CaptureSource now = selectedSource();
    if (now == m_publishedSelection) return;
    m_publishedSelection = std::move(now);
    emit selectedSourceChanged();
}

void SubtitleReader::refreshSources()
{
    CaptureContent content;
    // Without a capture backend the content stays empty and the access flag is left alone, but the
    // list is still built and the choice still made.
    if (m_services.capture) {
        Result<CaptureContent> listed = m_services.capture->content();
        // No list of windows means no picture either (no X display, a Wayland-only session):
        // the stage shows the screen access banner until a list comes.
        setHasScreenAccess(bool(listed));
        if (!listed) {
            setStatus(listed.failure().userText);
            Diagnostics::write(listed.failure().logText);
            // A failed listing leaves the old sources and selection in place, so a passing error
            // does not look like a closed window.
            return;
        }
        content = std::move(listed.value());
    }
    // Taken before m_sources is replaced, since afterwards a closed window could no longer be
    // looked up by its id for the check at the end.
    const CaptureSource before = selectedSource();
    QList<CaptureSource> sources = CaptureSources::build(content);
    if (sources != m_sources) {
        m_sources = std::move(sources);
        emit sourcesChanged();
    }
    publishSelectedSource();
    // The remembered key is offered along with the current id and whether an earlier pass already
    // chose. An empty answer keeps the selection as it is.
    const std::optional<QString> choice = CaptureSources::choose(m_sources, m_didAutoSelect, m_selectedSourceID,
                                                                 m_defaults.stringValue(kSourceKey));
    if (choice) {
        m_didAutoSelect = true;
        setSelectedSourceID(*choice);
    }
    // The chosen window closed: say so, rather than read the whole screen in silence.
    if (before.windowID && selectedSource().id != before.id) {
        Diagnostics::write(QStringLiteral("source gone: window %1").arg(*before.windowID));
        setStatus(QStringLiteral("Окно «%1» закрылось — выберите окно с игрой").arg(before.appName));
    }
}

void SubtitleReader::setHasScreenAccess(bool access)
{
    if (m_hasScreenAccess == access) return;
    m_hasScreenAccess = access;
    emit hasScreenAccessChanged();
}

// The id need not be in the list: it is still set and announced, but only a listed source is
// remembered or can switch the game profile. Choosing the same id again skips the signal and keeps
// the voiced line, yet still saves the key and checks the profile.
void SubtitleReader::setSelectedSourceID(const QString& id)
{
    if (m_selectedSourceID != id) {
        m_selectedSourceID = id;
        emit selectedSourceIDChanged();
        // The last line belonged to the old picture.
        showVoicedLine(QString(), std::nullopt, Gender::Unknown);
    }
    publishSelectedSource();
    const auto entry = std::find_if(m_sources.cbegin(), m_sources.cend(),
                                    [&](const CaptureSource& s) { return s.id == id; });
    if (entry == m_sources.cend()) return;
    // The entry's key is stored, not its id; refreshSources() reads it back and hands it to
    // choose().
    m_defaults.setString(kSourceKey, entry->key());
    // The whole screen and streaming clients are not tied to one game, so no profile is looked up
    // for them.
    if (!entry->windowID || entry->isStreamingClient()) return;
    // Each window key can have its own saved profile. The switch happens only if that profile
    // still exists and is not the current one, so reselecting a window does not reload the profile
    // already in use.
    const std::optional<QString> profile = m_defaults.stringValue(kGameWindowPrefix + entry->key());
    GameProfiles* profiles = m_services.profiles;
    if (profile && profiles && *profile != profiles->currentProfileID() && profiles->hasProfile(*profile))
        profiles->switchTo(*profile);
}

void SubtitleReader::setLaunchingApp(std::optional<StreamingApp> app)
{
    if (m_launchingApp == app) return;
    m_launchingApp = app;
    emit launchingAppChanged();
}

void SubtitleReader::launch(const QString& rawValue)
{
    if (const std::optional<StreamingApp> app = streamingAppFromRawValue(rawValue)) launch(*app);
}

// When no installed entry is found, an app with a store address goes to its store page and one
// without only gets a status. Neither path raises the launch generation, so an earlier launch goes
// on waiting for its window.
void SubtitleReader::launch(StreamingApp app)
{
    const StreamingAppInfo& info = streamingAppInfo(app);
    const QString entry = m_services.launcher ? m_services.launcher->findApplication(info.desktopEntries) : QString();
    if (entry.isEmpty()) {
        if (!info.storeURL.isEmpty()) openStore(app);
        else setStatus(info.title + QStringLiteral(" не установлен."));
        return;
    }
    // Each launch takes a new number, and callbacks with an older one do nothing. If launch 1 is
    // still waiting when launch 2 begins, its next look sees 1 against 2 and returns without
    // touching the status or the selection.
    const quint64 generation = ++m_launchGeneration;
    setLaunchingApp(app);
    setStatus(QStringLiteral("Открываю ") + info.title + QStringLiteral("…"));
    // The launcher's answer may come after the hub is gone; the QPointer then reads null and the
    // callback stops before using any member.
    QPointer<SubtitleReader> self(this);
    m_services.launcher->launch(entry, [self, app, generation](Result<void> started) {
        if (!self || generation != self->m_launchGeneration) return;
        if (!started) {
            self->setLaunchingApp(std::nullopt);
            self->setStatus(QStringLiteral("Не удалось открыть ") + streamingAppInfo(app).title + QStringLiteral(": ")
                            + started.failure().userText);
            Diagnostics::write(started.failure().logText);
            return;
        }
        self->waitForWindow(app, generation, 1);
    });
}

void SubtitleReader::openStore(StreamingApp app)
{
    const StreamingAppInfo& info = streamingAppInfo(app);
    if (info.storeURL.isEmpty() || !m_services.launcher) return;
    if (Result<void> opened = m_services.launcher->openUrl(QUrl(info.storeURL)); !opened) {
        setStatus(opened.failure().userText);
        return;
    }
    setStatus(info.title + QStringLiteral(" — страница на Flathub. После установки нажмите кнопку ещё раз."));
}

// Looks once for the client's window and, if it is not there, books the next look. The list is
// refreshed on every look because the window appears some time after the process starts. It ends
// when the window is found, the tries run out or a newer launch takes over.
void SubtitleReader::waitForWindow(StreamingApp app, quint64 launch, int attempt)
{
    if (launch != m_launchGeneration) return;
    const StreamingAppInfo& info = streamingAppInfo(app);
    refreshSources();
    const auto found = std::find_if(m_sources.cbegin(), m_sources.cend(), [&](const CaptureSource& s) {
        // An entry without a window id does not count, even if its name matches the app.
        return s.windowID && matchStreamingApp(s.bundleID, s.appName) == app;
    });
    if (found != m_sources.cend()) {
        // Copied out of the list because the calls below emit signals and may restart reading; if
        // the list were rebuilt meanwhile, the iterator would dangle.
        const QString id = found->id;
        setLaunchingApp(std::nullopt);
        if (m_isRunning && m_selectedSourceID != id) {
            // Reading moves to the client's window: taken down on the old source, started anew.
            stop();
            setSelectedSourceID(id);
            start();
            setStatus(QStringLiteral("Источник переключён на ") + info.title + QStringLiteral("."));
            return;
        }
        setSelectedSourceID(id);
        // A still preview is asked for only while reading is stopped, and only if a preview
        // callback was supplied.
        if (!m_isRunning && m_services.capturePreview) m_services.capturePreview();
        setStatus(info.title + QStringLiteral(" открыт и выбран источником. ")
                  + (app == StreamingApp::SteamLink ? QStringLiteral("Подключись к компьютеру со Steam и нажми «Начать».")
                                                    : QStringLiteral("Подключись к PS5 и нажми «Начать».")));
        return;
    }
    // Attempts count from 1, so the look numbered 30 is the last. Clearing the launching app here
    // ends the waiting state, while the client itself keeps running.
    if (attempt >= kClientWindowTries) {
        setLaunchingApp(std::nullopt);
        setStatus(info.title + QStringLiteral(" открыт, но его окно не найдено. Разверни окно и нажми ↻."));
        return;
    }
    QPointer<SubtitleReader> self(this);
    // The interval is in seconds and is cut to whole milliseconds, so 0.5 gives 500. The launch
    // number travels along unchanged, which lets the next look notice a newer launch.
    QTimer::singleShot(int(m_services.clientWindowPollSeconds * 1000), this, [self, app, launch, attempt] {
        if (self) self->waitForWindow(app, launch, attempt + 1);
    });
}

QVariantList SubtitleReader::sourcesValue() const
{
    QVariantList rows;
    rows.reserve(m_sources.size());
    for (const CaptureSource& s : m_sources) rows.push_back(sourceMap(s));
    return rows;
}

QVariantMap SubtitleReader::selectedSourceValue() const { return sourceMap(selectedSource()); }

// Gives the raw value, the same form launch(QString) accepts, or an invalid QVariant when nothing
// is being launched.
QVariant SubtitleReader::launchingAppValue() const
{
    return m_launchingApp ? QVariant(streamingAppInfo(*m_launchingApp).rawValue) : QVariant();
}

}  // namespace tolveramin
