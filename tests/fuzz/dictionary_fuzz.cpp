// The game dictionary's outside input: an imported pack, and a profile's file as it lies in
// the dictionary folder.
#include "core/clock.h"
#include "core/user_defaults.h"
#include "textfix/game_dictionary.h"
#include "textfix/pronunciation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tolveramin;
    static QTemporaryDir dir;
    static UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    static Pronunciation pronunciation(defaults, Clock::system());
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    // The pack, imported into a dictionary of its own.
    {
        const QString folder = dir.filePath(QStringLiteral("pack"));
        GameDictionary dictionary(folder, pronunciation, Clock::system());
        dictionary.load(QStringLiteral("game"));
        (void)dictionary.importData(bytes);
        (void)dictionary.exportData(QStringLiteral("game"));
        QDir(folder).removeRecursively();
    }
    // The same bytes as the profile's file.
    {
        const QString folder = dir.filePath(QStringLiteral("file"));
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/game.json"));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(bytes);
            file.close();
        }
        GameDictionary dictionary(folder, pronunciation, Clock::system());
        dictionary.load(QStringLiteral("game"));
        for (const GameDictionary::Fix& fix : dictionary.fixes()) (void)dictionary.fix(fix.source, fix.language);
        QDir(folder).removeRecursively();
    }
    return 0;
}
