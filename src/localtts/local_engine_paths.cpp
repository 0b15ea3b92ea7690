/*
 * Works out where the speech engine's programs and data lie and tests which parts are present.
 * standard() fills in the paths, taking environment variables first and built-in defaults after
 * them; the has… methods then look at the disk anew at each call, so a part installed later is
 * noticed without building a new object. Most of these tests come down to hasDictionary() or
 * hasWhisper().
 */
#include "localtts/local_engine_paths.h"

#include "core/data_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tolveramin {

namespace {
// An unset variable and one set to empty text both give an empty string, so standard() uses its
// default in either case.
QString fromEnvironment(const char* name)
{
    return qEnvironmentVariableIsSet(name) ? qEnvironmentVariable(name) : QString();
}
}  // namespace

LocalEnginePaths LocalEnginePaths::standard()
{
    LocalEnginePaths p;
    p.base = DataFolder::file(QStringLiteral("LocalTTS"));
    p.program = fromEnvironment("TOLVERAMIN_VOICED_PROGRAM");
    if (p.program.isEmpty())
        p.program = QCoreApplication::applicationDirPath() + QStringLiteral("/tolveramin-voiced");
    p.espeakData = fromEnvironment("TOLVERAMIN_ESPEAK_DATA");
    if (p.espeakData.isEmpty()) {
        // The first folder that exists wins, whatever dictionaries it holds. When none exists the
        // path stays empty and hasDictionary() answers no for each language.
        for (const char* folder : {"/usr/lib/x86_64-linux-gnu/espeak-ng-data", "/usr/lib/aarch64-linux-gnu/espeak-ng-data",
                                   "/usr/lib/espeak-ng-data", "/usr/share/espeak-ng-data"}) {
            if (QFileInfo(QLatin1String(folder)).isDir()) {
                p.espeakData = QLatin1String(folder);
                break;
            }
        }
    }
    p.recognitionModel = fromEnvironment("TOLVERAMIN_RECOGNITION_MODEL");
    if (p.recognitionModel.isEmpty()) p.recognitionModel = QStringLiteral("/usr/share/pocketsphinx/model/en-us");
    return p;
}

bool LocalEnginePaths::hasDictionary(const char* language) const
{
    return !espeakData.isEmpty()
        && QFileInfo::exists(espeakData + QLatin1Char('/') + QLatin1String(language) + QStringLiteral("_dict"));
}

bool LocalEnginePaths::hasModel(const QString&) const { return hasDictionary("ru"); }
bool LocalEnginePaths::hasRussian() const { return hasDictionary("ru"); }
bool LocalEnginePaths::hasUkrainian() const { return hasDictionary("uk"); }
bool LocalEnginePaths::isInstalled() const { return hasRussian() || hasUkrainian(); }
bool LocalEnginePaths::hasZonos() const { return hasDictionary("es") && hasDictionary("pt"); }
bool LocalEnginePaths::hasVoiceDesign() const { return isInstalled(); }

bool LocalEnginePaths::hasSpeechModel(const QString& kind) const
{
    if (kind == QLatin1String("vad") || kind == QLatin1String("ecapa")) return isInstalled();
    if (kind == QLatin1String("parakeet")) return hasWhisper();
    return false;
}

bool LocalEnginePaths::hasWhisper() const
{
    return QFileInfo::exists(recognitionModel + QStringLiteral("/en-us/mdef"))
        && QFileInfo::exists(recognitionModel + QStringLiteral("/en-us.lm.bin"));
}

bool LocalEnginePaths::hasProgram() const
{
    const QFileInfo info(program);
    return info.isFile() && info.isExecutable();
}

bool LocalEnginePaths::hasPack() const
{
    const QFileInfo python(file(QStringLiteral("venv/bin/python")));
    return !base.isEmpty() && python.isExecutable();
}

QStringList LocalEnginePaths::packVoices() const
{
    // With an empty base, file() would give a path from the root of the file system.
    if (base.isEmpty()) return {};
    QStringList ids;
    const QStringList models = QDir(file(QStringLiteral("pack/voices"))).entryList({QStringLiteral("*.onnx")}, QDir::Files, QDir::Name);
    // Cuts off ".onnx", five characters: "voice1.onnx" becomes the id "voice1".
    for (const QString& model : models) ids << model.chopped(5);
    return ids;
}

QStringList LocalEnginePaths::fastModelFiles()
{
    return {QStringLiteral("backbone.onnx"), QStringLiteral("codec.onnx"), QStringLiteral("speaker.onnx"),
            QStringLiteral("steer.onnx")};
}

bool LocalEnginePaths::hasFastPack() const
{
    if (base.isEmpty()) return false;
    // The pack counts as present only when each of its files is there, so a partly fetched one is
    // not used.
    for (const QString& model : fastModelFiles())
        if (!QFileInfo(file(QStringLiteral("fast/models/") + model)).isFile()) return false;
    return true;
}

bool LocalEnginePaths::hasRecognition(const QString& language) const
{
    if (language == QLatin1String("en")) return hasWhisper();
    // An empty language would test the folder "pack/asr/" itself and could wrongly succeed.
    return !base.isEmpty() && !language.isEmpty() && QFileInfo::exists(file(QStringLiteral("pack/asr/") + language));
}

}  // namespace tolveramin
