/*
 * Keeps the program's mode, video and translator choices in memory and in step with the user
 * defaults store. Loading a key turns its stored text into a value, falling back to a default, and
 * a setter writes the store first and then updates the field. Both paths publish through the same
 * comparison, so a signal means that a value really changed. The recogniser questions at the end
 * are worked out from the method, source and recogniser fields and are not stored.
 */
#include "video/video_settings.h"

#include "core/user_defaults.h"
#include "features/l10n.h"
#include "video/video_language.h"

namespace tolveramin {

namespace {

// These texts are what the store holds. Loading compares the mode, method and recogniser with its
// own literals, so a text changed here must be changed there too, or saved choices fall back to
// the defaults.
constexpr EnumText<AppMode, 2> kModeText{{{{AppMode::Game, "game"}, {AppMode::Video, "video"}}}};
constexpr EnumText<VideoMethod, 2> kMethodText{{{{VideoMethod::Subtitles, "subtitles"}, {VideoMethod::Speech, "speech"}}}};
// "apple" is the stored name of the system recogniser.
constexpr EnumText<VideoRecognizer, 2> kRecognizerText{
    {{{VideoRecognizer::System, "apple"}, {VideoRecognizer::Whisper, "whisper"}}}};

// Returns true only when the value differed, and callers emit their signal on that answer; this
// also ends a loop in which a handler sets the same value again.
template <typename T>
bool assign(T& field, T value)
{
    if (field == value) return false;
    field = std::move(value);
    return true;
}

}  // namespace

VideoSettings& VideoSettings::shared()
{
    static VideoSettings* instance = new VideoSettings(UserDefaults::standard());
    return *instance;
}

VideoSettings::VideoSettings(UserDefaults& defaults, QObject* parent) : QObject(parent), m_defaults(defaults)
{
    // Signals emitted by these first loads reach nobody, since nothing can be connected to the
    // object yet.
    for (const QString& key : {kModeKey, kMethodKey, kSourceKey, kRecognizerKey, kSeparateVoicesKey, kRecordDubKey,
                               kTranslatorKey, kGameTranslatorKey, kGameSubtitlesKey, kWebTranslationKey})
        load(key);
    // The flag hides only changes announced while the write is still running, as a direct
    // connection does. A queued delivery would come after the flag is cleared, and the key would
    // be read back.
    connect(&m_defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (!m_writing) load(key);
    });
}

void VideoSettings::load(const QString& key)
{
    // A missing key gives an empty optional, which equals no text, so the comparisons below take
    // their default branch.
    const std::optional<QString> text = m_defaults.stringValue(key);
    if (key == kModeKey) {
        // Only the exact text "video" selects video mode; anything else is game mode.
        if (assign(m_mode, text == QStringLiteral("video") ? AppMode::Video : AppMode::Game)) emit modeChanged();
    } else if (key == kMethodKey) {
        // The default lies the other way round here: only "subtitles" selects captions, and a
        // missing or unknown text means speech.
        if (assign(m_method, text == QStringLiteral("subtitles") ? VideoMethod::Subtitles : VideoMethod::Speech)) {
            emit methodChanged();
            // The recogniser note depends on the method and the source as well, so a change of
            // either also announces the recogniser.
            emit recognizerChanged();
        }
    } else if (key == kSourceKey) {
        // The text is kept as it stands, even a code outside the language table; onlyLocalHears
        // later treats such a code as English.
        if (assign(m_source, text.value_or(QStringLiteral("en")))) {
            emit sourceChanged();
            emit recognizerChanged();
        }
    } else if (key == kRecognizerKey) {
        if (assign(m_recognizer, text == QStringLiteral("whisper") ? VideoRecognizer::Whisper : VideoRecognizer::System))
            emit recognizerChanged();
    } else if (key == kSeparateVoicesKey) {
        if (assign(m_separateVoices, m_defaults.boolValue(key).value_or(true))) emit separateVoicesChanged();
    } else if (key == kRecordDubKey) {
        if (assign(m_recordDub, m_defaults.boolValue(key).value_or(false))) emit recordDubChanged();
    } else if (key == kTranslatorKey) {
        // A missing, empty or unknown text ends as the automatic choice.
        if (assign(m_translator, kTranslatorChoiceText.parse(text.value_or(QString())).value_or(TranslatorChoice::Auto)))
            emit translatorChanged();
    } else if (key == kGameTranslatorKey) {
        if (assign(m_gameTranslator,
                   kTranslatorChoiceText.parse(text.value_or(QString())).value_or(TranslatorChoice::Auto)))
            emit gameTranslatorChanged();
    } else if (key == kGameSubtitlesKey) {
        if (assign(m_gameSubtitles, text.value_or(QStringLiteral("auto")))) emit gameSubtitlesChanged();
    } else if (key == kWebTranslationKey) {
        if (assign(m_webTranslation, m_defaults.boolValue(key).value_or(true))) emit webTranslationChanged();
    }
}

// Each setter stores at once, publishes a real change, and does not read its own write back.
#define TOLVERAMIN_STORE(call)      \
    do {                            \
        m_writing = true;           \
        m_defaults.call;            \
        m_writing = false;          \
    } while (false)

// The store is written before the signal goes out, so a handler that reads the store finds the new
// value. The write happens even when the mode is the same.
void VideoSettings::setMode(AppMode mode)
{
    TOLVERAMIN_STORE(setString(kModeKey, kModeText.rawValue(mode)));
    if (assign(m_mode, mode)) emit modeChanged();
}

void VideoSettings::setMethod(VideoMethod method)
{
    TOLVERAMIN_STORE(setString(kMethodKey, kMethodText.rawValue(method)));
    if (assign(m_method, method)) {
        emit methodChanged();
        emit recognizerChanged();  // the effective recogniser follows the method
    }
}

// The code is not checked against the language table, neither here nor on loading.
void VideoSettings::setSource(const QString& code)
{
    TOLVERAMIN_STORE(setString(kSourceKey, code));
    if (assign(m_source, code)) {
        emit sourceChanged();
        emit recognizerChanged();
    }
}

void VideoSettings::setRecognizer(VideoRecognizer recognizer)
{
    TOLVERAMIN_STORE(setString(kRecognizerKey, kRecognizerText.rawValue(recognizer)));
    if (assign(m_recognizer, recognizer)) emit recognizerChanged();
}

void VideoSettings::setSeparateVoices(bool on)
{
    TOLVERAMIN_STORE(setBool(kSeparateVoicesKey, on));
    if (assign(m_separateVoices, on)) emit separateVoicesChanged();
}

void VideoSettings::setRecordDub(bool on)
{
    TOLVERAMIN_STORE(setBool(kRecordDubKey, on));
    if (assign(m_recordDub, on)) emit recordDubChanged();
}

// Stored through the same text table that loading parses with, so a choice survives a restart.
void VideoSettings::setTranslator(TranslatorChoice choice)
{
    TOLVERAMIN_STORE(setString(kTranslatorKey, kTranslatorChoiceText.rawValue(choice)));
    if (assign(m_translator, choice)) emit translatorChanged();
}

// Kept under a key of its own, so game lines and video phrases can use different translators.
void VideoSettings::setGameTranslator(TranslatorChoice choice)
{
    TOLVERAMIN_STORE(setString(kGameTranslatorKey, kTranslatorChoiceText.rawValue(choice)));
    if (assign(m_gameTranslator, choice)) emit gameTranslatorChanged();
}

void VideoSettings::setGameSubtitles(const QString& code)
{
    TOLVERAMIN_STORE(setString(kGameSubtitlesKey, code));
    if (assign(m_gameSubtitles, code)) emit gameSubtitlesChanged();
}

void VideoSettings::setWebTranslation(bool on)
{
    TOLVERAMIN_STORE(setBool(kWebTranslationKey, on));
    if (assign(m_webTranslation, on)) emit webTranslationChanged();
}

#undef TOLVERAMIN_STORE

// Lives in memory only, so the store is not touched; an empty value clears the language.
void VideoSettings::setHeard(std::optional<QString> code)
{
    if (assign(m_heard, std::move(code))) emit heardChanged();
}

// Captions ignore the chosen source, which stays in its field and applies again when the method
// returns to speech.
QString VideoSettings::effectiveSource() const
{
    return m_method == VideoMethod::Subtitles ? QStringLiteral("auto") : m_source;
}

// The answer follows the method too: with source "en" it is false for speech, but true for
// subtitles, where the effective source is "auto". A code outside the table is looked up as
// English and gives false.
bool VideoSettings::onlyLocalHears() const
{
    static const QStringList localOnly{QStringLiteral("auto"), QStringLiteral("ru"), QStringLiteral("uk"),
                                       QStringLiteral("pl"), QStringLiteral("tr")};
    return localOnly.contains(VideoLanguage::find(effectiveSource()).code);
}

// The user's own choice is passed over, not overwritten, so it applies again once the language
// allows it.
VideoRecognizer VideoSettings::chosenRecognizer() const
{
    return onlyLocalHears() ? VideoRecognizer::Whisper : m_recognizer;
}

VideoRecognizer VideoSettings::effectiveRecognizer() const
{
    // No streaming system recogniser on this desktop: the local model listens.
    return VideoRecognizer::Whisper;
}

// Filled only when the rules would pick the system recogniser. With speech, source "en" and the
// system choice there is a note; with source "ru" the local model is picked anyway and the note is
// empty.
QString VideoSettings::recognizerNote() const
{
    if (chosenRecognizer() != VideoRecognizer::System) return QString();
    return L10n::tr(QStringLiteral("Системного распознавания речи на этом компьютере нет: речь слушает локальная модель."));
}

QString VideoSettings::modeText() const { return kModeText.rawValue(m_mode); }

// Unknown text is ignored and the current mode stays, unlike loading, where it turns into the
// default.
void VideoSettings::setModeText(const QString& text)
{
    if (const auto mode = kModeText.parse(text)) setMode(*mode);
}

QString VideoSettings::methodText() const { return kMethodText.rawValue(m_method); }

void VideoSettings::setMethodText(const QString& text)
{
    if (const auto method = kMethodText.parse(text)) setMethod(*method);
}

}  // namespace tolveramin
