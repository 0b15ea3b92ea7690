#pragma once

#include "core/result.h"
#include "speakers/custom_voice_engine.h"
#include "speakers/game_character.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace tolveramin {

// The file that carries one game's characters, with the user's own voices they use, to
// another installation (".tolveramin.json"): {"app", "version", "game", "characters",
// "voices"}, written indented, voices sorted by id, each voice's recording in Base64.
struct ExportFile {
    QString app = QStringLiteral("TOLVERAMIN");
    qint64 version = 1;
    QString game;
    QList<GameCharacter> characters;
    QList<ExportVoice> voices;
};

// A recording larger than this is refused on import (a reference recording is a few seconds).
inline constexpr qsizetype kMaxVoiceRecordingBytes = 32 * 1024 * 1024;

[[nodiscard]] QByteArray encodeExportFile(const ExportFile& file);
// Reads a file of another installation, which is outside input: every key must be there with
// its type, "app" must be "TOLVERAMIN", every character record readable, every voice id a
// custom voice id and every recording valid Base64 of a RIFF/WAVE file within the size limit.
// Records that share an id (an edited file) keep the first; the others get fresh ids.
[[nodiscard]] Result<ExportFile> decodeExportFile(const QByteArray& bytes);

}  // namespace tolveramin
