#pragma once

// Tests that start the real program on a new settings folder and are not about its first-run
// wizard mark the wizard finished first, as after a user's first start: otherwise it stands
// over the window they drive.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace tolveramin::testing {

// Adds "onboardingDone": true to the settings file at `defaultsPath` (made when missing); a
// value the test stored itself is kept.
inline bool markFirstRunDone(const QString& defaultsPath)
{
    QFile file(defaultsPath);
    QJsonObject all;
    if (file.open(QIODevice::ReadOnly)) all = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    if (all.contains(QStringLiteral("onboardingDone"))) return true;
    all.insert(QStringLiteral("onboardingDone"), true);
    QDir().mkpath(QFileInfo(file).absolutePath());
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(QJsonDocument(all).toJson()) > 0;
}

}  // namespace tolveramin::testing
