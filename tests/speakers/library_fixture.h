/*
 * Gives tests a CharacterLibrary whose files and settings live in a temporary directory made for
 * one test. SetUp creates the settings object, and makeLibrary passes it on by bare pointer
 * together with the fake clock, so a library must not outlive its fixture. writeFile prepares the
 * data folder, while readFile and stored look at what is on disk rather than asking the library.
 */
#pragma once

// A character library over a fresh data folder and settings file, with a fake clock.
#include "core/user_defaults.h"
#include "fakes/fake_clock.h"
#include "speakers/character_library.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace tolveramin::test {

class LibraryFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_defaults = std::make_unique<UserDefaults>(m_dir.filePath("config/defaults.json"));
    }

    // SetUp does not create this folder; here only writeFile does.
    QString dataFolder() const { return m_dir.filePath("data"); }
    QString dataFile(const QString& name) const { return dataFolder() + "/" + name; }

    std::unique_ptr<CharacterLibrary> makeLibrary(ProfileDictionary* dictionary = nullptr)
    {
        CharacterLibrary::Options options;
        options.defaults = m_defaults.get();
        options.clock = &m_clock;
        options.dataFolder = dataFolder();
        options.dictionary = dictionary;
        // One name is translated and all other text comes back unchanged.
        options.translate = [](const QString& text) {
            return text == QStringLiteral("Основная") ? QStringLiteral("Основна") : text;
        };
        return std::make_unique<CharacterLibrary>(options);
    }

    void writeFile(const QString& name, const QByteArray& bytes)
    {
        // QFile does not create missing folders, and a name may hold a subfolder.
        QDir().mkpath(QFileInfo(dataFile(name)).absolutePath());
        QFile file(dataFile(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray readFile(const QString& name) const
    {
        QFile file(dataFile(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The record as read back from the default profile's file.
    QList<GameCharacter> stored(const QString& name = QStringLiteral("characters.json")) const
    {
        // A missing or undecodable file gives an empty list too.
        auto list = decodeCharacterFile(readFile(name));
        return list ? *list : QList<GameCharacter>{};
    }

    // Declared first so that it is destroyed last, after the settings object that was given a path
    // inside it.
    QTemporaryDir m_dir;
    std::unique_ptr<UserDefaults> m_defaults;
    FakeClock m_clock;
};

inline GameCharacter record(const QString& name)
{
    GameCharacter c;
    c.id = QUuid::createUuid();
    c.name = name;
    return c;
}

}  // namespace tolveramin::test
