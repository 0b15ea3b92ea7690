#pragma once

#include "core/dub_language.h"
#include "core/gender.h"
#include "core/http_client.h"
#include "core/result.h"
#include "speech/remote_voice.h"
#include "speech/voice_provider.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

namespace tolveramin {

class GeminiSpeech;

// The voices a user can choose for Azure, Gemini, Cartesia and MiniMax on the user's own key,
// as RemoteVoice values in display order: the catalogue behind VoiceCatalog for these four.
// Each list is complete or a failure, never a part: a failure on any Cartesia page fails the
// whole list.
//
// Azure keeps the voices whose locale (or one of whose secondary locales) is the dubbing
// language's, sorted by name. Gemini has no voice list: its model list is asked for, the key's
// speech models go to GeminiSpeech, and the fixed 30 voices are returned. Cartesia is read
// page by page (at most five pages of 100), sorted by name. MiniMax gives the user's cloned
// and designed voices, then the system voices of the language (all of them when none is).
//
// Stateless apart from the Gemini model choice it hands on. Requests name their service in
// `keyService`; every request has a 20 s time-out. Runs on the thread that awaits it.
class CloudVoices {
public:
    explicit CloudVoices(GeminiSpeech& gemini);

    // By provider; the region is read for Azure only.
    QCoro::Task<Result<QList<RemoteVoice>>> voices(VoiceProvider provider, QString key, DubLanguage language,
                                                    QString region) const;

    static QCoro::Task<Result<QList<RemoteVoice>>> azure(QString key, QString region, DubLanguage language);
    QCoro::Task<Result<QList<RemoteVoice>>> gemini(QString key) const;
    static QCoro::Task<Result<QList<RemoteVoice>>> cartesia(QString key, DubLanguage language);
    static QCoro::Task<Result<QList<RemoteVoice>>> miniMax(QString key, DubLanguage language);

    // Sends an Azure request and checks its status; a host that cannot be looked up (a region
    // that does not exist) becomes the message that names `region` and says where to find it.
    static QCoro::Task<Result<QByteArray>> azureRequest(HttpRequest request, QString region);
    [[nodiscard]] static Failure azureRegionNotFound(const QString& region);

    // The readers of each reply, for the lists above.
    [[nodiscard]] static Result<QList<RemoteVoice>> decodeAzure(const QByteArray& body, DubLanguage language);
    // The speech models ("tts" in the name, "models/" taken out), in reply order.
    [[nodiscard]] static Result<QStringList> decodeGeminiModels(const QByteArray& body);
    struct CartesiaPage {
        QList<RemoteVoice> voices;
        bool hasMore = false;
        std::optional<QString> nextPage;
    };
    [[nodiscard]] static Result<CartesiaPage> decodeCartesiaPage(const QByteArray& body);
    [[nodiscard]] static Result<QList<RemoteVoice>> decodeMiniMax(const QByteArray& body, DubLanguage language);

    // Female when a whole word of the text is a female word, else male for a male word, else
    // unknown; words are runs of letters, compared in lower case.
    [[nodiscard]] static Gender guessGender(const QString& text);

    // The fixed Gemini voices: 14 female, then 16 male, the preset voices first. Their names
    // are translated once, in the interface language of the first use.
    [[nodiscard]] static const QList<RemoteVoice>& geminiVoices();

    static constexpr int kCartesiaPages = 5;
    static constexpr const char* kCartesiaVersion = "2026-08-14";

private:
    GeminiSpeech& m_gemini;
};

}  // namespace tolveramin
