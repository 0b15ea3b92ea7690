#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QCoroTask>
#include <QSet>
#include <QString>

namespace tolveramin {

// One of the user's own voices of the local engine as it travels in an export file.
struct ExportVoice {
    QString id;        // "custom_" + letters and digits
    QString gender;    // the gender text of the engine's voice list, as stored there
    QString title;
    QString refText;   // the words spoken in the recording
    std::optional<QString> instruct;  // the voice-design description
    QByteArray wav;    // the reference recording
};

// What character import and export need of the local voice engine. Main thread.
class CustomVoiceEngine {
public:
    virtual ~CustomVoiceEngine() = default;
    // The engine's folder, holding "voices/ru/voices.json" and "voices/ru/<id>.wav".
    [[nodiscard]] virtual QString base() const = 0;
    // The ids of the engine's Russian voices, built-in and custom.
    [[nodiscard]] virtual Result<QSet<QString>> russianVoiceIDs() const = 0;
    // A fresh id for the user's own voice.
    [[nodiscard]] virtual QString newVoiceID() const = 0;
    // Waits until the engine is ready (starting it, when it is not running, at the quality the
    // program runs it with) and adds the voice under its id. Ends with the failure to show
    // when the engine does not come or refuses the voice.
    virtual QCoro::Task<Result<void>> importVoice(ExportVoice voice) = 0;
};

// "custom_" followed by 1 to 32 ASCII letters and digits: the only voice ids that name files
// of the engine's folder and that the engine accepts for its own voices.
[[nodiscard]] bool isCustomVoiceID(const QString& id);

}  // namespace tolveramin
