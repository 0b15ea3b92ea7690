/*
 * Builds the program's folder paths from the XDG environment variables, with fallbacks under the
 * home folder, and checks ids before they serve as file names.
 */
#include "core/data_folder.h"

#include <QDir>

#include <cstdlib>

namespace tolveramin::DataFolder {

namespace {
QString xdgFolder(const char* variable, const char* fallbackUnderHome)
{
    const char* value = std::getenv(variable);
    // A relative value is invalid by the XDG rules and is ignored like an empty one.
    if (value && *value && value[0] == '/') return QString::fromLocal8Bit(value);
    // With XDG_CONFIG_HOME unset, empty or "conf" the result is "<home>/.config"; "/srv/conf" is
    // taken as it stands.
    return QDir::homePath() + QLatin1Char('/') + QLatin1String(fallbackUnderHome);
}
}  // namespace

QString path()
{
    return xdgFolder("XDG_DATA_HOME", ".local/share") + QStringLiteral("/TOLVERAMIN");
}

QString file(const QString& name)
{
    return path() + QLatin1Char('/') + name;
}

bool ensure()
{
    // mkpath() also succeeds when the folder already exists, so repeated calls do no harm.
    return QDir().mkpath(path());
}

QString configPath()
{
    return xdgFolder("XDG_CONFIG_HOME", ".config") + QStringLiteral("/TOLVERAMIN");
}

bool isSafeName(const QString& id)
{
    if (id.isEmpty() || id.size() > 128 || id == QLatin1String(".") || id == QLatin1String(".."))
        return false;
    // Compares ASCII ranges only: "é" is refused, which QChar::isLetter() would accept, and so is
    // "/".
    for (const QChar c : id) {
        const bool allowed = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-')
            || c == QLatin1Char('_') || c == QLatin1Char('.');
        if (!allowed) return false;
    }
    return true;
}

}  // namespace tolveramin::DataFolder
