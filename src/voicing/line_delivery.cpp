/*
 * Turns one game line into a speech job: deliver gets the words to speak from textFor, then voice
 * shows them, records them and hands them to the speaking engine. textFor tries the game
 * dictionary first and then the branch of the dubbing language, and gives nothing when the line
 * must stay silent. Reading can stop during a wait, so hub.isRunning is asked again before an
 * answer is used. The pause after a failed cloud repair, m_cloudFixPausedUntil, carries over from
 * line to line.
 */
#include "voicing/line_delivery.h"

#include "core/diagnostics.h"
#include "core/text.h"
#include "features/l10n.h"
#include "reader/subtitle_filters.h"
#include "speakers/character_library.h"
#include "speech/emotion.h"
#include "speech/speech_job.h"
#include "speech/voice_settings.h"
#include "textfix/game_dictionary.h"
#include "voicing/character_budget.h"
#include "voicing/crowd_voices.h"
#include "voicing/line_journal.h"
#include "voicing/line_texts.h"
#include "voicing/speaker_resolver.h"
#include "voicing/voice_choice.h"
#include "voicing/voicing_hub.h"
#include "voicing/voicing_speech.h"

#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace tolveramin {

namespace {

// Cuts before escaping, so the limit counts characters of the line itself and no escape sequence
// is split.
QString first(const QString& line, qsizetype count) { return Diagnostics::escaped(text::graphemePrefix(line, count)); }
QString esc(const QString& line) { return Diagnostics::escaped(line); }
QString seconds(double s) { return QString::asprintf("%.2f", s); }

// The Ukrainian translator's name for the engine of an answer, in the log's English: the local
// voice server translates with Apertium.
QString ukrainianEngineLogName(const QString& engine)
{
    if (engine == QStringLiteral("локально")) return QStringLiteral("Apertium");
    if (engine == QStringLiteral("кэш")) return QStringLiteral("cache");
    return Diagnostics::escaped(engine);
}

QString statusCode(DubLanguage language)
{
    switch (language) {
    case DubLanguage::Russian: return QStringLiteral("RU");
    case DubLanguage::Ukrainian: return QStringLiteral("UA");
    case DubLanguage::Spanish: return QStringLiteral("ES");
    case DubLanguage::Portuguese: return QStringLiteral("PT");
    }
    return {};
}

// The starting value of the translation results below: with no text service set, it takes the same
// failure branch as a translator that failed.
Failure missingTranslator()
{
    return Failure{FailureKind::Unknown, QStringLiteral("Переводчик недоступен."),
                   QStringLiteral("no line translator in this build")};
}

// A cue shifts some of the marked emotions and leaves the others. Hostile turns Neutral or
// Question into Excited and Excited into Shout, while a Whisper stays a Whisper; Quiet makes a
// Question a Whisper but leaves Excited alone.
Emotion withCue(Emotion e, std::optional<WordCue> cue)
{
    if (!cue) return e;
    switch (*cue) {
    case WordCue::Hostile:
        if (e == Emotion::Neutral || e == Emotion::Question) return Emotion::Excited;
        if (e == Emotion::Excited) return Emotion::Shout;
        return e;
    case WordCue::Joyful: return e == Emotion::Neutral || e == Emotion::Excited ? Emotion::Excited : e;
    case WordCue::Pleading: return e == Emotion::Neutral ? Emotion::Hesitant : e;
    case WordCue::Quiet:
        return e == Emotion::Neutral || e == Emotion::Question || e == Emotion::Hesitant ? Emotion::Whisper : e;
    }
    return e;
}

}  // namespace

LineDelivery::LineDelivery(const VoicingServices& services, SpeakerResolver& resolver, CrowdVoices& crowd,
                           VoiceChoice& voices, const CharacterBudget& budget)
    : m_services(services), m_resolver(resolver), m_crowd(crowd), m_voices(voices), m_budget(budget)
{
}

// Joins the speakers the hub knows with the characters of the library; a name in both counts once.
// It is built anew for each request, so a hero added since the last line is included.
QSet<QString> LineDelivery::heroNames() const
{
    QSet<QString> names = m_services.hub->knownSpeakers();
    for (const GameCharacter& c : m_services.library->characters()) names.insert(c.name);
    return names;
}

// The request is taken by value and lives in this frame across the waits, which keeps the
// references held by textFor and fromEnglish valid.
QCoro::Task<void> LineDelivery::deliver(DeliveryRequest request)
{
    const SteadyTime start = m_services.clockRef().now();
    // Read once, so the text, the status and the journal entry agree on the language even if the
    // setting changes during a wait.
    const DubLanguage language = m_services.settings->dubLanguage();
    const std::optional<Spoken> spoken = co_await textFor(request, language);
    if (!spoken) co_return;
    voice(request, *spoken, language, start);
}

QCoro::Task<std::optional<LineDelivery::Spoken>> LineDelivery::fromEnglish(const DeliveryRequest& request,
                                                                          DubLanguage language)
{
    VoicingHub& hub = *m_services.hub;
    const QString& line = request.line;
    const QString code = languageCode(language);
    hub.setPipeline(Pipeline::Translating);
    const SteadyTime step = m_services.clockRef().now();
    // (GCC 12 mishandles co_await inside a conditional expression: plain statements only.)
    Result<LineTexts::English> english = missingTranslator();
    if (m_services.texts) english = co_await m_services.texts->fromEnglish(line, language, request.gender, heroNames());
    // A failed translation leaves the line unvoiced; the English original is not spoken in its
    // place.
    if (!english) {
        m_services.write(QStringLiteral("game en>") + code + QStringLiteral(" FAIL: ") + esc(english.failure().userText));
        // What failed and how to get a translator: no English pair is there to download.
        hub.setStatus(L10n::tr(QStringLiteral("Строка с английского не озвучена.")) + u' '
                      + L10n::tr(english.failure().userText));
        co_return std::nullopt;
    }
    m_services.write(QStringLiteral("game en>%1 %2s%3: %4 → %5")
                         .arg(code, seconds(secondsBetween(step, m_services.clockRef().now())),
                              english->fromMemory ? QStringLiteral(" (memory)") : QString(), first(line, 60),
                              first(english->text, 60)));
    // After a stop the answer is still logged, but no longer voiced.
    if (!hub.isRunning()) co_return std::nullopt;
    co_return Spoken{english->text, L10n::tr(QStringLiteral("Перевод с английского")), true};
}

QCoro::Task<std::optional<LineDelivery::Spoken>> LineDelivery::textFor(const DeliveryRequest& request,
                                                                      DubLanguage language)
{
    VoicingHub& hub = *m_services.hub;
    VoiceSettings& settings = *m_services.settings;
    const QString& line = request.line;
    const QString code = languageCode(language);
    const bool video = m_services.isVideoMode();
    const QString subtitles = m_services.subtitlesLanguage();
    // English is looked for only outside video mode and only with subtitles set to English or
    // automatic. Under another setting, even an English line takes the ordinary path of the
    // dubbing language.
    const bool englishAllowed = !video && (subtitles == QStringLiteral("en") || subtitles == QStringLiteral("auto"));
    const bool english = englishAllowed && SubtitleFilters::isEnglishText(line);
    const Clock& clock = m_services.clockRef();

    // A dictionary entry beats the other sources in every language: no translation, repair or trim
    // follows it.
    if (m_services.dictionary)
        if (const auto fix = m_services.dictionary->fix(line, code)) {
            m_services.write(QStringLiteral("game dictionary: ") + first(line, 60) + QStringLiteral(" → ")
                             + first(*fix, 60));
            co_return Spoken{*fix, L10n::tr(QStringLiteral("Словарь игры"))};
        }

    if (language == DubLanguage::Russian) {
        std::optional<int> budget;
        if (!video && !english) {
            // The budget is a limit in characters that depends on when the line appeared; without
            // one, nothing is shortened. Video lines and English ones are not given a budget.
            budget = m_budget.fitBudget(line, request.shownAt);
            if (budget)
                m_services.write(QStringLiteral("fit: ") + QString::number(text::graphemeCount(line))
                                 + QStringLiteral(" → ≤") + QString::number(*budget) + QStringLiteral(" chars"));
        }
        if (english) co_return co_await fromEnglish(request, language);

        Spoken spoken{line, std::nullopt};
        const TranslatorChoice effective = resolved(m_services.translatorChoice(), settings);
        const bool cloud = effective == TranslatorChoice::Gemini || effective == TranslatorChoice::OpenAI;
        // The key is looked up only for the two cloud choices; with another translator it stays
        // empty and the cloud branch below is skipped.
        const std::optional<QString> key = cloud ? settings.apiKey(chatProvider(effective)) : std::nullopt;
        // Five characters stay offline, six may go to the cloud. The pause test spares the
        // following lines a wait for a service that has just failed.
        if (m_services.texts && text::graphemeCount(line) > 5 && clock.now() >= m_cloudFixPausedUntil && cloud && key) {
            hub.setPipeline(Pipeline::Translating);
            const SteadyTime step = clock.now();
            const QString engine = effective == TranslatorChoice::OpenAI ? QStringLiteral("OpenAI") : QStringLiteral("Gemini");
            Result<QString> repaired = missingTranslator();
            // With a budget the service gets the length limit along with the line. A successful
            // answer is final either way: neither the offline fix nor the quick trim runs after
            // it.
            if (budget)
                repaired = co_await m_services.texts->cloudFit(line, *budget, request.speaker, request.context, effective, *key);
            else
                repaired = co_await m_services.texts->cloudFix(line, request.speaker, request.context, effective, *key);
            const QString timing = QStringLiteral("game %1 fix %2s").arg(engine, seconds(secondsBetween(step, clock.now())));
            if (repaired) {
                if (*repaired != line)
                    m_services.write(QStringLiteral("game ") + engine + QStringLiteral(" fix: ") + esc(line)
                                     + QStringLiteral(" → ") + esc(*repaired));
                hub.setLastTranslationEngine(engine);
                m_services.write(timing);
                if (!hub.isRunning()) co_return std::nullopt;
                // The engine is named only when it changed the text; a line that came back the
                // same carries no label.
                co_return Spoken{*repaired, *repaired != line ? std::optional<QString>(engine) : std::nullopt};
            }
            // The pause counts from the failure, not from the request. The line itself is not
            // lost: it goes on to the offline fix below.
            m_cloudFixPausedUntil = clock.now() + fromSeconds(kCloudPauseSeconds);
            m_services.write(QStringLiteral("game ") + engine + QStringLiteral(" fix FAIL, offline for 60 s"));
            m_services.write(timing);
            if (!hub.isRunning()) co_return std::nullopt;
        }

        if (m_services.texts) {
            const QString fixed = co_await m_services.texts->offlineFix(line, QStringLiteral("ru"), heroNames());
            if (!hub.isRunning()) co_return std::nullopt;
            if (fixed != line) {
                m_services.write(QStringLiteral("game offline fix: ") + esc(line) + QStringLiteral(" → ") + esc(fixed));
                spoken = {fixed, L10n::tr(QStringLiteral("Проверка орфографии"))};
            }
        }
        // The budget decides whether the trim runs, and its number goes to the log. A result of
        // fewer than two characters is dropped in favour of the longer text. When the trim is
        // taken, its label replaces that of the spelling fix.
        if (budget) {
            const QString trimmed = SubtitleFilters::quickTrim(spoken.text);
            if (trimmed != spoken.text && text::graphemeCount(trimmed) >= 2) {
                m_services.write(QStringLiteral("game quick trim (≤") + QString::number(*budget) + QStringLiteral("): ")
                                 + esc(spoken.text) + QStringLiteral(" → ") + esc(trimmed));
                spoken = {trimmed, L10n::tr(QStringLiteral("Укладка"))};
            }
        }
        co_return spoken;
    }

    if (language == DubLanguage::Ukrainian && !video) {
        if (english) co_return co_await fromEnglish(request, language);
        // A line that is already Ukrainian needs only the spelling fix. Other lines, and in video
        // mode all of them, fall through to the translation from Russian at the end.
        if (m_resolver.isUkrainianSubtitle(line)) {
            Spoken spoken{line, std::nullopt};
            if (m_services.texts) {
                const QString fixed = co_await m_services.texts->offlineFix(line, QStringLiteral("uk"), heroNames());
                if (!hub.isRunning()) co_return std::nullopt;
                if (fixed != line) {
                    m_services.write(QStringLiteral("game offline fix uk: ") + esc(line) + QStringLiteral(" → ")
                                     + esc(fixed));
                    spoken = {fixed, L10n::tr(QStringLiteral("Проверка орфографии"))};
                }
            }
            co_return spoken;
        }
    }

    if (isLatin(language)) {
        if (english) co_return co_await fromEnglish(request, language);
        hub.setPipeline(Pipeline::Translating);
        const SteadyTime step = clock.now();
        Result<QString> translated = missingTranslator();
        if (m_services.texts)
            translated = co_await m_services.texts->fromRussian(line, language, request.gender, m_services.translatorChoice());
        // Unlike the Ukrainian branch at the end, a failure here leaves the line silent instead of
        // voicing the Russian text.
        if (!translated) {
            m_services.write(QStringLiteral("game ru>") + code + QStringLiteral(" FAIL: ")
                             + esc(translated.failure().userText));
            hub.setStatus(L10n::tr(QStringLiteral("Строка с русского не переведена и не озвучена.")) + u' '
                          + L10n::tr(translated.failure().userText));
            co_return std::nullopt;
        }
        m_services.write(QStringLiteral("game ru>%1 %2s: %3 → %4")
                             .arg(code, seconds(secondsBetween(step, clock.now())), first(line, 60),
                                  first(*translated, 60)));
        if (!hub.isRunning()) co_return std::nullopt;
        co_return Spoken{*translated, L10n::tr(QStringLiteral("Перевод")), true};
    }

    // Russian into Ukrainian.
    hub.setPipeline(Pipeline::Translating);
    // Empty keys are left out, so the translator sees a provider either with a key or not at all.
    QHash<VoiceProvider, QString> keys;
    for (const VoiceProvider provider : {VoiceProvider::Gemini, VoiceProvider::OpenAI})
        if (const auto it = settings.keyCache().find(provider); it != settings.keyCache().end() && !it->isEmpty())
            keys.insert(provider, *it);
    const TranslatorChoice effective = resolved(m_services.translatorChoice(), settings);
    Result<UkrainianTranslator::Answer> answer = missingTranslator();
    const SteadyTime asked = clock.now();
    if (m_services.texts)
        answer = co_await m_services.texts->toUkrainian(line, request.speaker, request.gender, request.context, effective, keys);
    if (answer) {
        m_services.write(QStringLiteral("game ru>uk %1s by %2: %3 → %4")
                             .arg(seconds(secondsBetween(asked, clock.now())), ukrainianEngineLogName(answer->engine),
                                  first(line, 60), first(answer->text, 60)));
        hub.setLastTranslationEngine(answer->engine);
        if (!hub.isRunning()) co_return std::nullopt;
        co_return Spoken{answer->text, answer->engine, true};
    }
    // Trailing full stops go because the sentence below brings its own: «Нет сети.» becomes «Нет
    // сети» before «. Озвучиваю по-русски.» follows.
    QString reason = answer.failure().userText.trimmed();
    while (reason.endsWith(u'.')) reason.chop(1);
    const QString failed = QStringLiteral("Не удалось перевести на украинский: ") + reason
        + QStringLiteral(". Озвучиваю по-русски.");
    hub.setStatus(L10n::tr(failed));
    // Stopped meanwhile, the failure stays in the status line; else the Russian line is voiced
    // and the working status follows it.
    if (!hub.isRunning()) co_return std::nullopt;
    co_return Spoken{line, std::nullopt};
}

// A role with two or more counted lines ranks as ordinary speech; a role with one line, or one not
// counted yet, is crowd. A line with neither speaker nor role is ordinary.
int LineDelivery::priority(const DeliveryRequest& request) const
{
    if (request.speaker) return kHeroPriority;
    if (!request.role) return kOrdinaryPriority;
    return m_resolver.roleLines().value(*request.role) >= 2 ? kOrdinaryPriority : kCrowdPriority;
}

// Has no wait in it, so once a text is there, display, history, status and job follow in one go.
// Text and voice are settled separately: the words come ready in spoken, the voice is chosen here
// from speaker, role and gender.
void LineDelivery::voice(const DeliveryRequest& request, const Spoken& spoken, DubLanguage language, SteadyTime start)
{
    VoicingHub& hub = *m_services.hub;
    VoiceSettings& settings = *m_services.settings;
    const Gender gender = request.gender;

    hub.showLine(spoken.text, request.speaker, gender);

    // A named hero gets a tint from the callback if one is set; otherwise the ink of the request
    // counts, and without ink a fixed colour for the gender. An unknown gender without ink leaves
    // it empty.
    std::optional<quint32> tint;
    if (request.speaker) {
        if (m_services.tint) tint = m_services.tint(*request.speaker, gender);
    } else if (!request.ink) {
        if (gender == Gender::Female) tint = 0xF7A6D8;
        else if (gender == Gender::Male) tint = 0x8EC8FF;
    } else {
        // The clamp must come before the cast: a value above 1 would spill into the next channel,
        // and a negative one does not fit an unsigned number. Red 1, green 0.5 and blue 0 give
        // 255, 127 and 0, packed as 0xFF7F00.
        const auto channel = [](float v) { return quint32(std::clamp(double(v) * 255.0, 0.0, 255.0)); };
        tint = channel(request.ink->red) * 65536 + channel(request.ink->green) * 256 + channel(request.ink->blue);
    }
    hub.setSpeakerTint(tint);

    SubtitleLine history;
    history.speaker = request.speaker;
    history.gender = gender;
    history.source = request.line;
    history.translated = spoken.text;
    // Taken from the wall clock, since the steady clock used for timings has no calendar date. The
    // journal entry below reuses this value, so both records carry the same time.
    history.date = QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(m_services.clockRef().wallNow().time_since_epoch()).count(),
        Qt::UTC);
    history.byVoice = false;
    history.engine = spoken.engine;
    history.isTranslation = spoken.translation;
    hub.addToHistory(history);

    // An empty id is a normal outcome: for a line without speaker or role, and for a role when
    // crowdVoice has nothing to give. The job then goes out without a voice id.
    VoiceChoice::Voice chosen;
    if (request.speaker) chosen = m_voices.voiceForSpeaker(*request.speaker, gender);
    else if (request.role) chosen.id = m_crowd.crowdVoice(*request.role, gender, request.ink, request.print);
    const VoiceChoice::Delivery delivery = m_voices.delivery(request.speaker);

    // Read from the game's own line, so a translation or trim that drops punctuation or a cue word
    // does not change the emotion. The energy of the request adjusts it further down.
    const Emotion marked = withCue(EmotionMarks::detectMarks(request.line), EmotionMarks::findCue(request.line));

    std::optional<QString> manner;
    // Only a speaker found in the library can have a manner; for crowd lines it stays empty.
    if (request.speaker)
        if (const auto character = m_services.library->character(*request.speaker))
            manner = VoiceChoice::manner(*character);

    SpeechLine job;
    job.text = spoken.text;
    job.gender = gender;
    job.voiceID = chosen.id;
    job.temperament = chosen.temperament;
    job.emotion = EmotionMarks::adjusted(marked, request.energy);
    job.deadline = request.deadline;
    job.volume = delivery.volume;
    job.speed = delivery.speed;
    job.priority = priority(request);
    job.line = request.filter;
    job.manner = manner;
    // The role stands in for a missing name, so the engine and the log can still tell who a crowd
    // line belongs to.
    job.speaker = request.speaker ? request.speaker : request.role;
    job.shownAt = request.shownAt;
    if (request.readAt) job.marks.append({QStringLiteral("read"), *request.readAt});
    // This mark is the time deliver began, before any translation, not the moment the text was
    // ready.
    job.marks.append({QStringLiteral("text"), start});
    // The working status goes up before the job: a failure the speaking engine reports, at
    // once or later, is then the last word of the status line and stays visible.
    QString who;
    if (request.speaker) {
        who = *request.speaker + u' '
            + (gender == Gender::Female ? QStringLiteral("♀") : gender == Gender::Male ? QStringLiteral("♂") : QStringLiteral("?"));
    } else {
        const QString word = gender == Gender::Female ? QStringLiteral("Женский")
            : gender == Gender::Male                  ? QStringLiteral("Мужской")
                                                      : QStringLiteral("Не определён");
        // The whole phrase is passed for translation, for example «женский голос», so the
        // interface language can word it as one.
        who = L10n::tr(text::lower(word) + QStringLiteral(" голос"));
    }
    // Falls back to the gender's default voice, so the status can name one even when no id was
    // chosen. If the settings find no such voice, the status simply goes without the name.
    const std::optional<RemoteVoice> named = settings.voice(chosen.id ? chosen.id : settings.voiceID(gender));
    // Composed of pieces in the interface language: the names in it are no texts of ours.
    QString status = L10n::tr(QStringLiteral("Работает")) + QStringLiteral(" · ") + statusCode(language)
        + QStringLiteral(" · ") + L10n::tr(title(settings.provider()));
    if (named) status += QStringLiteral(" · ") + named->name;
    status += QStringLiteral(" · ") + who;
    hub.setStatus(status);
    // Without a speaking engine the line is still shown, kept in the history and written to the
    // journal.
    if (m_services.speech) m_services.speech->enqueue(job);
    m_services.write(QStringLiteral("game voice: ") + (job.speaker ? Diagnostics::escaped(*job.speaker) : QStringLiteral("—"))
                     + QStringLiteral(" · ") + (chosen.id ? Diagnostics::escaped(*chosen.id) : QStringLiteral("default"))
                     + QStringLiteral(" · ") + first(spoken.text, 60));

    if (m_services.journal) {
        JournalLine entry;
        entry.date = history.date;
        entry.speaker = request.speaker;
        entry.gender = gender;
        entry.source = request.line;
        entry.spoken = spoken.text;
        entry.language = language;
        entry.provider = settings.provider();
        // The model is noted only when this provider is in use and a key for it is saved;
        // otherwise the field keeps its initial value.
        if (settings.provider() == VoiceProvider::ElevenLabs && settings.savedKeys().contains(VoiceProvider::ElevenLabs))
            entry.elevenModel = settings.elevenModel();
        m_services.journal->add(entry);
    }

}

}  // namespace tolveramin
