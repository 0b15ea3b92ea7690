/*
 * Turns one chosen cloud provider into the texts and links of its key guide. The position in
 * cloudProviders() is the state kept here; the getters look the guide up again on each read
 * through shown(), so nothing cached can go stale. A moved index or a change in the saved keys
 * therefore needs a single changed(). start() picks the segment at opening, and requestKey() ends
 * the visit by asking for the close first and calling addKey later.
 */
#include "ui/voices/key_guide_sheet_model.h"

#include "cloudtts/key_guide.h"
#include "features/l10n.h"
#include "reader/sleeper.h"
#include "speech/voice_settings.h"

#include <QCoroTask>
#include <QPointer>

namespace tolveramin {

using namespace Qt::StringLiterals;

namespace {

QStringList translated(const QStringList& texts)
{
    QStringList out;
    for (const QString& text : texts) out << L10n::tr(text);
    return out;
}

}  // namespace

KeyGuideSheetModel::KeyGuideSheetModel(VoiceSettings& settings, Sleeper& sleeper, QObject* parent)
    : QObject(parent), m_settings(settings), m_sleeper(sleeper)
{
    // A key saved or removed elsewhere alters the ticks in segments() and the text of the key
    // button while the index stays put.
    connect(&m_settings, &VoiceSettings::savedKeysChanged, this, &KeyGuideSheetModel::changed);
}

QList<VoiceProvider> KeyGuideSheetModel::cloudProviders()
{
    // The order matters: m_index and the segments both count positions in this list, so index 2
    // means Azure.
    return {VoiceProvider::ElevenLabs, VoiceProvider::OpenAI, VoiceProvider::Azure,
            VoiceProvider::Gemini,     VoiceProvider::Cartesia, VoiceProvider::MiniMax};
}

void KeyGuideSheetModel::setIndex(int index)
{
    // Refusing -1, 6 and the current value keeps m_index a valid position, and a view that writes
    // back the same index raises no signal.
    if (index < 0 || index >= cloudProviders().size() || index == m_index) return;
    m_index = index;
    emit changed();
}

void KeyGuideSheetModel::start()
{
    const VoiceProvider current = m_settings.provider();
    // indexOf gives -1 for a provider absent from the list; max turns that into 0, the first
    // segment.
    setIndex(std::max(0, int(cloudProviders().indexOf(current == VoiceProvider::Local ? VoiceProvider::ElevenLabs : current))));
}

QStringList KeyGuideSheetModel::segments() const
{
    QStringList out;
    for (const VoiceProvider p : cloudProviders())
        out << L10n::tr(title(p)) + (m_settings.savedKeys().contains(p) ? u" ✓"_s : QString());
    return out;
}

bool KeyGuideSheetModel::free() const { return KeyGuide::of(shown()).value_or(KeyGuide{}).free; }

QString KeyGuideSheetModel::badge() const
{
    return free() ? L10n::tr(u"Бесплатно для начала"_s) : L10n::tr(u"Платно"_s);
}

QString KeyGuideSheetModel::price() const { return L10n::tr(KeyGuide::of(shown()).value_or(KeyGuide{}).price); }

QStringList KeyGuideSheetModel::steps() const
{
    const std::optional<KeyGuide> guide = KeyGuide::of(shown());
    if (!guide) return {};
    return translated(guide->steps) << L10n::tr(KeyGuide::closingStep());
}

QStringList KeyGuideSheetModel::notes() const { return translated(KeyGuide::of(shown()).value_or(KeyGuide{}).notes); }

QString KeyGuideSheetModel::siteLabel() const
{
    return L10n::tr(u"Открыть %@"_s).replace(u"%@"_s, KeyGuide::of(shown()).value_or(KeyGuide{}).site);
}

QUrl KeyGuideSheetModel::siteUrl() const { return KeyGuide::of(shown()).value_or(KeyGuide{}).url; }

QUrl KeyGuideSheetModel::topUpUrl() const
{
    const std::optional<KeyGuide::Page> page = KeyGuide::topUp(shown());
    return page ? page->url : QUrl();
}

QString KeyGuideSheetModel::keyButtonText() const
{
    return m_settings.savedKeys().contains(shown()) ? L10n::tr(u"Изменить ключ"_s) : L10n::tr(u"Вставить ключ"_s);
}

void KeyGuideSheetModel::requestKey()
{
    // Read before the wait, so a segment changed meanwhile does not alter which provider is handed
    // on.
    const VoiceProvider provider = shown();
    emit closeRequested();
    // The lambda captures nothing: its closure dies at the end of this statement, while parameters
    // live on in the coroutine's frame.
    [](QPointer<KeyGuideSheetModel> self, Sleeper& sleeper, VoiceProvider provider) -> QCoro::Task<void> {
        co_await sleeper.sleep(kAddKeyDelaySeconds);
        // The model may be gone after the wait, which leaves the QPointer null, and addKey may
        // never have been set.
        if (self && self->addKey) self->addKey(provider);
    }(QPointer<KeyGuideSheetModel>(this), m_sleeper, provider);
}

}  // namespace tolveramin
