#pragma once

#include <QString>
#include <QStringList>

namespace tolveramin {

// Where the built-in engine's parts are on this machine, and what is installed.
//
// The built-in engine is our server program (installed beside the application) over
// espeak-ng, Apertium and PocketSphinx from Debian. The presence checks of the engine map onto
// them as follows (each a fresh file test):
//   hasModel(quality)        espeak-ng's Russian dictionary (one model serves every quality)
//   hasRussian               espeak-ng's Russian dictionary; the voice list is written by the
//                            server itself at its start, so it is not required beforehand
//   hasUkrainian             espeak-ng's Ukrainian dictionary
//   isInstalled              hasRussian or hasUkrainian (the server program is checked at start)
//   hasZonos                 espeak-ng's Spanish and Portuguese dictionaries (the engine for the
//                            Latin languages)
//   hasVoiceDesign           isInstalled (voices are designed as espeak-ng parameter sets)
//   hasSpeechModel("vad")    isInstalled (our own detector needs no model)
//   hasSpeechModel("ecapa")  isInstalled (voice prints from spectral statistics)
//   hasSpeechModel("clean")  false (no speech cleaner is built in)
//   hasSpeechModel("parakeet"), hasWhisper   PocketSphinx's English model (pocketsphinx-en-us)
//   any other kind           false
//
// The optional voice pack (downloaded by the voice installer into the data folder):
//   hasPack                  its Python environment, "venv/bin/python", is there
//   packVoices               the ids of its voices: "pack/voices/<id>.onnx" (each written only
//                            after its digest was checked, after its configuration)
//   hasFastPack              the four model files of the fast Russian voices, "fast/models/"
//   hasRecognition(language) "en": hasWhisper; another language: "pack/asr/<language>" exists
struct LocalEnginePaths {
    QString base;          // the engine's data folder, "<data folder>/LocalTTS"
    QString program;       // tolveramin-voiced
    QString espeakData;    // espeak-ng's data folder
    QString recognitionModel;

    // The program's own paths. The server program is found beside the running program
    // (QCoreApplication::applicationDirPath()); tests point elsewhere with the environment
    // variables TOLVERAMIN_VOICED_PROGRAM (the server program), TOLVERAMIN_ESPEAK_DATA
    // (espeak-ng's data folder; an empty folder means "not installed") and
    // TOLVERAMIN_RECOGNITION_MODEL (PocketSphinx's English model folder).
    static LocalEnginePaths standard();

    [[nodiscard]] QString file(const QString& relative) const { return base + QLatin1Char('/') + relative; }

    [[nodiscard]] bool hasModel(const QString& quality) const;
    [[nodiscard]] bool hasRussian() const;
    [[nodiscard]] bool hasUkrainian() const;
    [[nodiscard]] bool isInstalled() const;
    [[nodiscard]] bool hasZonos() const;
    [[nodiscard]] bool hasVoiceDesign() const;
    [[nodiscard]] bool hasSpeechModel(const QString& kind) const;
    [[nodiscard]] bool hasWhisper() const;
    [[nodiscard]] bool hasProgram() const;
    [[nodiscard]] bool hasPack() const;
    [[nodiscard]] QStringList packVoices() const;
    [[nodiscard]] bool hasFastPack() const;
    [[nodiscard]] bool hasRecognition(const QString& language) const;
    // The fast voices' model files, in the order the installer fetches them.
    static QStringList fastModelFiles();

private:
    [[nodiscard]] bool hasDictionary(const char* language) const;
};

}  // namespace tolveramin
