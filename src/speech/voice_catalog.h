#pragma once

#include "core/dub_language.h"
#include "core/result.h"
#include "speech/remote_voice.h"
#include "speech/voice_provider.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tolveramin {

struct LocalVoice;

// The voices of one provider for the voice pickers: ElevenLabs' list is fetched here
// ("/v1/voices" on its API host), OpenAI's comes from a fixed table, the local engine's and
// the other cloud services' lists come from their own folders through `Sources`.
//
// Keeps no state beyond its sources. Main thread: the local list is read there; the requests
// run on the HTTP client and are awaited.
class VoiceCatalog {
public:
    struct Sources {
        // The local engine's voices of a language (main thread); its failure is passed on.
        std::function<Result<QList<RemoteVoice>>(DubLanguage)> local;
        // The catalogues of Azure, Gemini, Cartesia and MiniMax: provider, key, language, region.
        std::function<QCoro::Task<Result<QList<RemoteVoice>>>(VoiceProvider, QString, DubLanguage, QString)> cloud;
    };

    explicit VoiceCatalog(Sources sources = {});

    QCoro::Task<Result<QList<RemoteVoice>>> voices(VoiceProvider provider, std::optional<QString> apiKey,
                                                    DubLanguage language, QString region) const;

    // The eleven OpenAI voices, five female then six male, in table order.
    [[nodiscard]] static QList<RemoteVoice> openAIVoices();
    // ElevenLabs' list as the service sends it, sorted by name (locale order, case ignored,
    // stable). A missing required member or a member of another type fails the whole list.
    [[nodiscard]] static Result<QList<RemoteVoice>> decodeElevenLabs(const QByteArray& body);
    static QCoro::Task<Result<QList<RemoteVoice>>> elevenLabs(QString key);
    // By name in the user's locale, letter case ignored; voices with equal names keep their order.
    static void sortByName(QList<RemoteVoice>& voices);
    // The local engine's voices as pickers show them.
    [[nodiscard]] static QList<RemoteVoice> fromLocal(const QList<LocalVoice>& voices);

    // The local voice chosen first for a gender: Ukrainian voices for Ukrainian, the Russian
    // ones for every other dubbing language.
    [[nodiscard]] static QString mainLocalVoice(DubLanguage language, Gender gender);

private:
    Sources m_sources;
};

}  // namespace tolveramin
