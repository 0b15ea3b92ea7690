/*
 * Serves the voice engine over HTTP on the loopback address: speech, voice making, speech
 * detection, recognition and translation. The constructor installs the routes, run binds the port
 * and starts the engines loading on a second thread, and the handlers answer while that goes on. A
 * request first passes the pre-routing handler, which checks the caller and the body size, and
 * then its route, which checks the fields before doing any work. Loading reports its progress
 * through flags that the health route and the recognition routes read.
 */
#include "voiceserver/voice_server.h"

#include "voiceserver/espeak_synth.h"
#include "voiceserver/guarded_http_server.h"
#include "voiceserver/pitch_tracker.h"
#include "voiceserver/request_body.h"
#include "voiceserver/voice_activity.h"
#include "voiceserver/voice_design.h"
#include "voiceserver/voice_print.h"
#include "voiceserver/wav_file.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <future>
#include <optional>
#include <thread>

namespace tolveramin::voiced {

static_assert(std::endian::native == std::endian::little,
              "the wire format is little-endian float32; this build writes memory as it is");

using json = nlohmann::ordered_json;

namespace {
void answer(httplib::Response& res, int status, const json& body)
{
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

void refuse(httplib::Response& res, int status, const std::string& error)
{
    answer(res, status, json{{"error", error}});
}

// Null means the header is absent, which callers tell apart from an empty value. The pointer leads
// into the request and is valid only as long as it.
const std::string* header(const httplib::Request& req, const char* name)
{
    auto it = req.headers.find(name);
    return it == req.headers.end() ? nullptr : &it->second;
}

std::string headerOr(const httplib::Request& req, const char* name, const std::string& fallback)
{
    const std::string* value = header(req, name);
    return value ? *value : fallback;
}

// The JSON body as an object, or an answer already set.
std::optional<json> objectBody(const httplib::Request& req, httplib::Response& res, std::size_t limit)
{
    RequestBody parsed = parseObjectBody(req.body, limit);
    if (!parsed.body) refuse(res, parsed.status, parsed.error);
    // The move is needed because the result is a member of a local object, which a plain return
    // would copy.
    return std::move(parsed.body);
}

// The fields every made or imported voice carries: its id, gender, title and description.
VoiceCatalogue::CustomVoice customVoiceOf(const json& body)
{
    VoiceCatalogue::CustomVoice voice;
    voice.id = stringField(body, "id");
    // Anything but "female" becomes "male", so later code meets only these two values. The id is
    // taken as sent; each route checks it before use.
    voice.gender = stringField(body, "gender") == "female" ? "female" : "male";
    voice.title = stringField(body, "title");
    voice.instruct = stringField(body, "instruct");
    return voice;
}

bool describedTooLong(const VoiceCatalogue::CustomVoice& voice)
{
    // Sizes are bytes of UTF-8, so 400 holds some 200 Cyrillic letters.
    return voice.title.size() > 400 || voice.instruct.size() > 8000;
}

bool isEnglish(const std::string& language)
{
    // An absent or automatic language counts as English, the one language recognised here. The
    // dash in the prefix lets "en-US" in and keeps "eng" out.
    return language.empty() || language == "en" || language == "auto"
        || language.rfind("en-", 0) == 0;
}

const char* outcomeError(VoiceCatalogue::Outcome outcome)
{
    // There is no default case, so compilers that check enum switches can warn when an outcome is
    // added without a text.
    switch (outcome) {
    case VoiceCatalogue::Outcome::Ok: return "";
    case VoiceCatalogue::Outcome::NotFound: return "voice not found";
    case VoiceCatalogue::Outcome::Exists: return "a voice with this id exists";
    case VoiceCatalogue::Outcome::Io: return "cannot write the voice files";
    case VoiceCatalogue::Outcome::BadAudio: return "the recording is not a usable WAV";
    case VoiceCatalogue::Outcome::SynthFailed: return "espeak-ng could not speak the sample";
    }
    return "failed";
}

int outcomeStatus(VoiceCatalogue::Outcome outcome)
{
    switch (outcome) {
    case VoiceCatalogue::Outcome::Ok: return 200;
    case VoiceCatalogue::Outcome::NotFound: return 404;
    case VoiceCatalogue::Outcome::Exists: return 409;
    case VoiceCatalogue::Outcome::BadAudio: return 400;
    // Covers failures on the server's side, such as Io and SynthFailed; a new outcome that is the
    // caller's mistake needs a case of its own.
    default: return 500;
    }
}

std::size_t limitFor(const std::string& path)
{
    // A new route that takes audio must be named here, or its body is held to the JSON limit.
    if (path == "/transcribe" || path == "/vad" || path == "/listen") return VoiceServer::kAudioLimit;
    if (path == "/import_voice") return VoiceServer::kImportLimit;
    return VoiceServer::kJsonLimit;
}
}  // namespace

// The later members read m_options, not the parameter, which has been moved from by then. This
// needs m_options declared before them in the class.
VoiceServer::VoiceServer(ServerOptions options, std::string token)
    : m_options(std::move(options)),
      m_guard(std::move(token), m_options.port),
      m_catalogue(m_options.base),
      m_recognizer(SpeechRecognizer::defaultModelFolder()),
      m_http(std::make_unique<GuardedHttpServer>(GuardedHttpServer::Limits{}, m_refusals))
{
    installRoutes();
}

VoiceServer::~VoiceServer() = default;

void VoiceServer::setError(const std::string& error)
{
    std::fprintf(stderr, "voiced: %s\n", error.c_str());
    // Loading writes the error while a health request may read it on another thread. Only the
    // latest message is kept.
    std::lock_guard lock(m_errorLock);
    m_error = error;
}

std::string VoiceServer::healthJson() const
{
    json health;
    health["ru"] = m_ru.load();
    health["uk"] = m_uk.load();
    health["mt"] = m_mt.load();
    // Says that loading has ended, not that it worked; the other flags and the error tell the
    // result.
    health["done"] = m_done.load();
    health["quality"] = m_options.quality;
    health["llm"] = false;
    std::lock_guard lock(m_errorLock);
    if (!m_error.empty()) health["error"] = m_error;
    return health.dump();
}

void VoiceServer::loadEngines()
{
    // A server that only listens skips the voices and the translator, and their flags stay as they
    // were set at the start.
    if (!m_options.listenOnly) {
        if (!EspeakSynth::initialize()) {
            setError("espeak-ng could not be loaded");
        } else {
            std::vector<std::string> lists = {"ru", "uk"};
            // The list named by the option is set up first, so its voices become usable before the
            // other's.
            if (m_options.first == "ukrainian") std::swap(lists[0], lists[1]);
            for (const std::string& list : lists) {
                std::string error;
                // The empty callback means setUp reports no progress. A failure in one list does
                // not keep the other from being set up.
                if (m_catalogue.setUp(list, {}, error))
                    (list == "uk" ? m_uk : m_ru).store(true);
                else
                    setError("voices " + list + ": " + error);
            }
        }
        m_mt.store(m_translator.hasPair("ru", "uk"));
    }
    // A missing model is not an error, and one that fails to load is only logged: neither shows up
    // as an error in the health answer.
    if (m_recognizer.modelPresent() && !m_recognizer.load())
        std::fprintf(stderr, "voiced: the English recognition model could not be loaded\n");
    // Set last, after every engine had its turn: recognizerLoaded stops waiting on it, and the
    // transcribe route reads it to tell loading from missing.
    m_done.store(true);
    std::fprintf(stderr, "voiced: loaded ru=%d uk=%d mt=%d asr=%d\n", m_ru.load(), m_uk.load(),
                 m_mt.load(), m_recognizer.loaded());
}

bool VoiceServer::recognizerLoaded()
{
    // The engines load in the background after the server answers; a request that comes
    // meanwhile (the voices may be ready before the recogniser) waits for the loading, 20 s at
    // most, instead of failing.
    for (int i = 0; i < 400 && !m_done.load() && m_recognizer.modelPresent() && !m_recognizer.loaded(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Asked again because the loop also ends when time runs out, when loading finished without
    // success or when there is no model.
    return m_recognizer.loaded();
}

void VoiceServer::installRoutes()
{
    // The handlers run on the HTTP server's threads, several at a time, and many hold this
    // pointer, so the object must outlive the serving.
    httplib::Server& http = *m_http;
    // One ceiling for the whole server; the tighter limits by path are applied in the pre-routing
    // handler.
    http.set_payload_max_length(kAudioLimit);
    http.set_read_timeout(10, 0);
    // Audio goes out in small blocks as it is made; Nagle's algorithm would hold each one back
    // until the client acknowledges the last (some 40 ms on loopback).
    http.set_tcp_nodelay(true);
    // Runs before a route is chosen and before the body is read, so a refused caller costs no
    // upload. Returning Handled sends the answer as set and skips the route.
    http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        // httplib drops a header without a value; an empty Origin still comes from a page.
        static const std::string kEmpty;
        const std::string* origin = header(req, "Origin");
        if (!origin && GuardedHttpServer::currentHeadHadOrigin()) origin = &kEmpty;
        // Two Host headers could name us in one and another place in the other.
        if (req.get_header_value_count("Host") > 1) {
            m_refusals.note("duplicate Host", req.method + " " + req.path);
            refuse(res, 400, "more than one Host header");
            return httplib::Server::HandlerResponse::Handled;
        }
        // Absent headers go in as null, so the guard can tell missing from empty.
        if (auto refusal = m_guard.check(header(req, "Host"), origin, header(req, kTokenHeader))) {
            m_refusals.note(refusal->error, req.method + " " + req.path);
            refuse(res, refusal->status, refusal->error);
            return httplib::Server::HandlerResponse::Handled;
        }
        // A length too big for the type comes back as the largest value and is refused as well. An
        // absent length skips this test and is left to the limit set below.
        if (req.has_header("Content-Length")
            && std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10)
                   > limitFor(req.path)) {
            refuse(res, 413, "body too large");
            return httplib::Server::HandlerResponse::Handled;
        }
        // A chunked body, or one without a length, is cut off as it arrives.
        GuardedHttpServer::limitBody(limitFor(req.path));
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        // Refused callers are logged once per kind and second by the guard, not here.
        if (res.status == 401 || res.status == 403) return;
        // Method and path are the caller's own text, so they are escaped before they reach the
        // log.
        std::fprintf(stderr, "voiced: %s %s %d\n", RefusalLog::escaped(req.method, 16).c_str(),
                     RefusalLog::escaped(req.path).c_str(), res.status);
    });

    http.Get("/health", [this](const httplib::Request&, httplib::Response& res) {
        // The health text is already serialised, so it bypasses answer, which would dump it a
        // second time.
        res.set_content(healthJson(), "application/json");
    });
    for (const char* path : {"/prepare_qwen", "/prepare_zonos"})
        http.Get(path, [](const httplib::Request&, httplib::Response& res) {
            // There is nothing to prepare here; the fixed answer lets a client that asks go on.
            answer(res, 200, json{{"ok", true}});
        });

    // Every check that can refuse comes before the content provider is set, because the status can
    // no longer change once audio is flowing.
    http.Post("/speak", [this](const httplib::Request& req, httplib::Response& res) {
        auto body = objectBody(req, res, kJsonLimit);
        if (!body) return;
        const std::string text = stringField(*body, "text");
        const std::string lang = stringField(*body, "lang");
        std::string voice = stringField(*body, "voice");
        if (text.size() > kTextLimit) return refuse(res, 413, "text too long");
        // An empty name stands for a language the synthesiser does not serve.
        const std::string espeakLanguage = EspeakSynth::languageFor(lang);
        if (espeakLanguage.empty()) return refuse(res, 400, "unsupported language");
        if (!voice.empty() && !isVoiceId(voice)) return refuse(res, 400, "bad voice id");
        // What was asked for, without the text itself.
        std::fprintf(stderr, "voiced: speak lang=%s voice=%s chars=%zu\n", lang.c_str(),
                     voice.empty() ? "default" : voice.c_str(), text.size());
        if (m_options.listenOnly) return refuse(res, 503, "this server was started for listening only");
        std::optional<VoiceParams> params;
        // An id that is well formed but unknown is no error: the default voice of the language
        // speaks instead, and if that is not listed yet, the plain VoiceParams defaults do.
        if (!voice.empty()) params = m_catalogue.find(voice);
        if (!params) params = m_catalogue.find(VoiceCatalogue::defaultVoice(lang));
        if (!params) params = VoiceParams{};
        double speed = 1.0;
        if (auto it = body->find("speed"); it != body->end() && it->is_number()) speed = it->get<double>();
        // NaN would pass through the clamp, so it is replaced first. A speed of 10 becomes 3.
        if (!std::isfinite(speed)) speed = 1.0;
        speed = std::clamp(speed, 0.5, 3.0);
        // The request may come before the loading thread has reached espeak-ng, so the handler
        // does not rely on it.
        if (!EspeakSynth::initialize()) return refuse(res, 503, "espeak-ng is not loaded");
        // The body is bare samples with no WAV header, so this is where the client learns the
        // rate.
        res.set_header("X-Sample-Rate", std::to_string(EspeakSynth::sampleRate()));
        // Chunked, because the length is unknown until synthesis ends. The provider runs after
        // this handler has returned, which is why it holds copies of the text and settings and not
        // references.
        res.set_chunked_content_provider(
            "application/octet-stream",
            [text, espeakLanguage, voiceParams = *params, speed](std::size_t, httplib::DataSink& sink) {
                EspeakSynth::synthesize(text, espeakLanguage, voiceParams, speed,
                                        [&sink](const float* s, std::size_t n) {
                                            // Four bytes per float, so 480 samples go out as 1920
                                            // bytes. The result of the write goes back to the
                                            // synthesiser, which is how it learns that the client
                                            // has gone.
                                            return sink.write(reinterpret_cast<const char*>(s), n * 4);
                                        });
                // Ends the chunked body; without it the client would keep waiting for more.
                sink.done();
                return true;
            });
    });

    // A designed or blended voice joins the catalogue and is answered with its settings.
    const auto addDesigned = [this](httplib::Response& res, const VoiceCatalogue::CustomVoice& voice) {
        const auto outcome = m_catalogue.addCustom(voice);
        if (outcome != VoiceCatalogue::Outcome::Ok)
            return refuse(res, outcomeStatus(outcome), outcomeError(outcome));
        answer(res, 200, json{{"id", voice.id}, {"gender", voice.gender}, {"params", toJson(voice.params)}});
    };

    http.Post("/design", [addDesigned](const httplib::Request& req, httplib::Response& res) {
        auto body = objectBody(req, res, kJsonLimit);
        if (!body) return;
        VoiceCatalogue::CustomVoice voice = customVoiceOf(*body);
        // The id becomes part of the sample's file name, so it must pass this check before the
        // catalogue sees it.
        if (!isCustomVoiceId(voice.id)) return refuse(res, 400, "bad voice id");
        if (describedTooLong(voice)) return refuse(res, 413, "title or description too long");
        // The title counts as description too: a voice titled "Old sailor" is aged even with an
        // empty description.
        voice.params = VoiceDesign::fromDescription(voice.gender, voice.title + " " + voice.instruct);
        addDesigned(res, voice);
    });

    http.Post("/blend", [this, addDesigned](const httplib::Request& req, httplib::Response& res) {
        auto body = objectBody(req, res, kJsonLimit);
        if (!body) return;
        VoiceCatalogue::CustomVoice voice = customVoiceOf(*body);
        const std::string a = stringField(*body, "a");
        const std::string b = stringField(*body, "b");
        if (!isCustomVoiceId(voice.id)) return refuse(res, 400, "bad voice id");
        // The sources may be built-in voices, so they are held to the general id check and not the
        // one for custom ids.
        if (!isVoiceId(a) || !isVoiceId(b)) return refuse(res, 400, "bad source voice id");
        if (describedTooLong(voice)) return refuse(res, 413, "title or description too long");
        double t = 0.5;
        if (auto it = body->find("t"); it != body->end() && it->is_number()) t = it->get<double>();
        // Parameters are copied into the new voice, so deleting a source later does not change the
        // blend.
        const auto first = m_catalogue.find(a);
        const auto second = m_catalogue.find(b);
        if (!first || !second) return refuse(res, 404, "source voice not found");
        voice.params = VoiceDesign::blend(*first, *second, t);
        // Repeats the treatment blend gives t, so the list records the value used: 1.7 is saved as
        // 1, a value that is not finite as 0.5.
        voice.extra["blend"] = json{{"a", a}, {"b", b}, {"t", std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.5}};
        addDesigned(res, voice);
    });

    http.Post("/delete_voice", [this](const httplib::Request& req, httplib::Response& res) {
        auto body = objectBody(req, res, kJsonLimit);
        if (!body) return;
        const std::string id = stringField(*body, "id");
        if (!isCustomVoiceId(id)) return refuse(res, 400, "bad voice id");
        // A built-in voice that gets this far is answered as not found, because the catalogue
        // removes only entries marked custom.
        const auto outcome = m_catalogue.removeCustom(id);
        if (outcome != VoiceCatalogue::Outcome::Ok)
            return refuse(res, outcomeStatus(outcome), outcomeError(outcome));
        answer(res, 200, json{{"ok", true}});
    });

    http.Post("/import_voice", [this](const httplib::Request& req, httplib::Response& res) {
        auto body = objectBody(req, res, kImportLimit);
        if (!body) return;
        VoiceCatalogue::CustomVoice voice = customVoiceOf(*body);
        if (!isCustomVoiceId(voice.id)) return refuse(res, 400, "bad voice id");
        const std::string refText = stringField(*body, "ref_text");
        if (describedTooLong(voice) || refText.size() > 8000)
            return refuse(res, 413, "title or texts too long");
        const auto wav = base64Decode(stringField(*body, "wav"));
        // Text that is not base64 and bytes that are not a WAV both end as an empty audio, which
        // the next test refuses.
        const auto audio = wav ? WavFile::decode(*wav) : std::nullopt;
        // At least half a second is asked for: 8000 samples at 16 kHz.
        if (!audio || audio->samples.size() < static_cast<std::size_t>(audio->rate / 2))
            return refuse(res, 400, "the recording is not a usable WAV");
        if (audio->nonFinite > 0) return refuse(res, 400, "the recording holds samples that are not numbers");
        if (audio->rate < kImportRateMin || audio->rate > kImportRateMax)
            return refuse(res, 400, "the recording's sample rate is outside 8000 to 48000 Hz");
        // The recording's own pitch sets the espeak-ng pitch around the gender's usual one
        // (about 120 Hz for men, 210 Hz for women at the middle setting).
        voice.params = VoiceDesign::fromDescription(voice.gender, voice.instruct);
        // Each 2 Hz off the middle moves the setting by one: a man at 140 Hz gets 60, a woman at
        // 190 Hz gets 40. A man at 230 Hz would get 105 and is clamped to 100. The measured pitch
        // replaces the one from the description; without a pitch the description's stays and "hz"
        // is left out.
        if (const auto hz = PitchTracker::median(audio->samples, audio->rate)) {
            const double middle = voice.gender == "female" ? 210.0 : 120.0;
            voice.params.pitch = static_cast<int>(std::lround(50 + (*hz - middle) / 2.0));
            voice.params.clamp();
            voice.extra["hz"] = static_cast<int>(std::lround(*hz));
        }
        voice.extra["imported"] = true;
        voice.extra["ref_text"] = refText;
        // The uploaded file itself is stored as the sample, so nothing is spoken. The pointer is
        // valid because a decoded audio implies decoded bytes.
        const auto outcome = m_catalogue.addCustom(voice, &*wav);
        if (outcome != VoiceCatalogue::Outcome::Ok)
            return refuse(res, outcomeStatus(outcome), outcomeError(outcome));
        answer(res, 200, json{{"id", voice.id}});
    });

    http.Post("/vad", [](const httplib::Request& req, httplib::Response& res) {
        const std::vector<float> probs = VoiceActivity::probabilities(samplesOf(req.body));
        // The frame length goes along so the client can turn an index into time: frame 10 starts
        // at sample 5120, or 0.32 s.
        answer(res, 200, json{{"probs", probs}, {"frame", VoiceActivity::kFrame}});
    });

    http.Post("/transcribe", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string language = headerOr(req, "X-Lang", "auto");
        if (!isEnglish(language))
            return refuse(res, 422, "the recognition model for " + language + " is not installed");
        if (!recognizerLoaded()) {
            // 503 tells the client to try again, 422 that trying again will not help; the done
            // flag decides between them.
            if (!m_done.load()) return refuse(res, 503, "the recognition model is loading");
            return refuse(res, 422, "the English recognition model is not installed");
        }
        const auto text = m_recognizer.recognize(samplesOf(req.body));
        // Silence is an empty string and answers 200; only a missing result is a failure.
        if (!text) return refuse(res, 500, "recognition failed");
        answer(res, 200, json{{"text", *text}, {"language", "en"}});
    });

    http.Post("/listen", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string language = headerOr(req, "X-Lang", "auto");
        const std::string engine = headerOr(req, "X-Engine", "");
        const bool embed = headerOr(req, "X-Embed", "0") == "1";
        const std::vector<float> samples = samplesOf(req.body);
        // The voice print and the pitch are worked out here while a recognition worker
        // decodes the same sound. The future is made after `samples` and so ends before it.
        struct Voice {
            std::vector<float> print;
            std::optional<float> female;
        };
        // The async policy forces a thread of its own; the default one could put the work off
        // until get. A future made this way waits in its destructor, so the early returns below
        // also last until the analysis ends.
        std::future<Voice> voice = std::async(std::launch::async, [&samples, embed] {
            Voice v;
            if (embed) v.print = VoicePrint::embedding(samples);
            v.female = VoicePrint::femaleScore(samples, 16000);
            return v;
        });
        json out;
        std::string text;
        // With "none" the language is not checked and the text stays empty, but the voice is still
        // analysed.
        if (engine != "none") {
            if (!isEnglish(language))
                return refuse(res, 422, "the recognition model for " + language + " is not installed");
            if (!recognizerLoaded()) return refuse(res, 503, "the recognition model is not loaded");
            const auto heard = m_recognizer.recognize(samples);
            if (!heard) return refuse(res, 500, "recognition failed");
            text = *heard;
        }
        out["text"] = text;
        out["language"] = isEnglish(language) ? "en" : language;
        // Waits for the analysis if recognition finished first, and passes on an exception thrown
        // there.
        const Voice heardVoice = voice.get();
        // The field is absent when no print was asked for or no speech was found, so clients must
        // not count on it.
        if (!heardVoice.print.empty()) out["embedding"] = heardVoice.print;
        if (heardVoice.female) out["female"] = *heardVoice.female;
        answer(res, 200, out);
    });

    http.Post("/translate", [this](const httplib::Request& req, httplib::Response& res) {
        auto body = objectBody(req, res, kJsonLimit);
        if (!body) return;
        const std::string text = stringField(*body, "text");
        if (text.size() > kTextLimit) return refuse(res, 413, "text too long");
        if (text.empty()) return refuse(res, 400, "no text");
        std::string from = stringField(*body, "from");
        std::string to = stringField(*body, "to");
        // A request without languages means Russian to Ukrainian.
        if (from.empty()) from = "ru";
        if (to.empty()) to = "uk";
        if (!m_translator.hasPair(from, to))
            return refuse(res, 422, "no offline translator for " + from + ">" + to);
        auto outcome = m_translator.translate(text, from, to);
        if (!outcome.text) return refuse(res, 500, outcome.error);
        // Line breaks are trimmed from this copy only when the source did not end with one: "a"
        // answered as "b\n" becomes "b", while "a\n" keeps the break.
        std::string translated = *outcome.text;
        // The pipeline ends the text with a line break the caller did not send.
        while (!translated.empty() && (translated.back() == '\n') && (text.empty() || text.back() != '\n'))
            translated.pop_back();
        // The words the translator did not know, left in the source language.
        answer(res, 200, json{{"text", translated}, {"unknown", outcome.unknown}});
    });
}

int VoiceServer::run()
{
    // Binding comes before loading, so a second server on the same port leaves with its own exit
    // code before it touches the voice files.
    if (!m_http->bind_to_port("127.0.0.1", m_options.port)) {
        std::fprintf(stderr, "voiced: port %d is taken\n", m_options.port);
        return kExitPortBusy;
    }
    m_http->widenBacklog(1024);
    std::fprintf(stderr, "voiced: serving 127.0.0.1:%d quality=%s%s\n", m_options.port,
                 m_options.quality.c_str(), m_options.listenOnly ? " listen-only" : "");
    // Loading runs aside so that health answers at once. Nothing joins this thread, so the object
    // must stay alive until loadEngines returns.
    std::thread([this] { loadEngines(); }).detach();
    // Blocks here for as long as the server runs.
    return m_http->listen_after_bind() ? 0 : 1;
}

void VoiceServer::stop()
{
    // Makes the blocked listen in run return, so it has to be called from another thread. It does
    // not wait for loading.
    m_http->stop();
}

}  // namespace tolveramin::voiced
