#pragma once

// The main window's side column as the tab tests use it: what the program logged it voiced and
// what it stored, the column read for a word and clicked as a user would, and the program
// opened beside the fixture with one line played through it. Needs the session of
// game_mode_session.h (and so scripts/test-env).
#include "game_mode_session.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

#include <gtest/gtest.h>

namespace tolveramin::testing {

inline QStringList voiced(const GameModeSession& session) { return session.logWith(QStringLiteral("game voice: ")); }

// "game voice: Марго · female_warm · Привет." → {speaker, voice, text}.
inline QStringList parts(const QString& line)
{
    return line.mid(QStringLiteral("game voice: ").size()).split(QStringLiteral(" · "));
}

inline QString serverLog(const GameModeSession& session)
{
    return QString::fromUtf8(session.file(QStringLiteral("data/TOLVERAMIN/LocalTTS/server.log")));
}

// The settings the program stored.
inline QJsonObject stored(const GameModeSession& session)
{
    return QJsonDocument::fromJson(session.file(QStringLiteral("config/TOLVERAMIN/defaults.json"))).object();
}

inline void activate(const QString& window)
{
    GameModeSession::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    GameModeSession::pause(400);
}

inline const QRect kTabs(980, 80, 340, 60);
inline const QRect kSide(980, 140, 340, 700);

// The user's view of the main window: its side column is read for a word, then clicked. The
// pictures taken go to build/artifacts, named with `shotPrefix`.
class SideColumn {
public:
    SideColumn(QString id, QString shotPrefix) : m_id(std::move(id)), m_prefix(std::move(shotPrefix)) {}
    [[nodiscard]] const QString& id() const { return m_id; }

    std::optional<QRect> find(const QString& shot, const QString& word, QRect area, int tries = 8) const
    {
        for (int i = 0; i < tries; ++i) {
            const QImage picture = GameModeSession::shot(m_id, m_prefix + shot);
            if (const auto box = findWord(screenWords(picture, area, true, scaleForTry(i)), word)) return box;
            GameModeSession::pause(500);
        }
        return std::nullopt;
    }
    // Like find, scrolling the side column down while the word is not on it (the panels above
    // it may fill the column).
    std::optional<QRect> findScrolling(const QString& shot, const QString& word, QRect area = kSide) const
    {
        for (int i = 0; i < 8; ++i) {
            if (const auto box = find(shot, word, area, 2)) return box;
            scroll(5);
        }
        return std::nullopt;
    }
    // Three wheel steps over the side column: button 5 scrolls down, 4 up.
    void scroll(int button) const
    {
        activate(m_id);
        GameModeSession::run(QStringLiteral("xdotool"),
                             {QStringLiteral("mousemove"), QStringLiteral("--window"), m_id, QString::number(kSide.center().x()),
                              QString::number(kSide.center().y()), QStringLiteral("click"), QStringLiteral("--repeat"),
                              QStringLiteral("3"), QString::number(button)});
        GameModeSession::pause(600);
    }
    bool click(const QString& shot, const QString& word, QRect area, int tries = 8) const
    {
        activate(m_id);
        const auto box = find(shot, word, area, tries);
        if (box) GameModeSession::click(m_id, box->center());
        return box.has_value();
    }
    // The tab bar's small labels do not read back reliably: its three tabs share its width.
    void clickTab(int tab) const
    {
        activate(m_id);
        GameModeSession::click(m_id, QPoint(kTabs.left() + kTabs.width() * (2 * tab + 1) / 6, kTabs.center().y()));
        GameModeSession::pause(800);
    }

private:
    QString m_id;
    QString m_prefix;
};

// The program started (after the fixture as the client, unless `withFixture` is false) and its
// main window's id once it shows.
inline void openWindow(GameModeSession& session, QString& id, bool withFixture = true)
{
    if (withFixture) {
        ASSERT_TRUE(session.startFixture({QStringLiteral("--name-color"), QStringLiteral("#ffcc33"), QStringLiteral("--font-size"),
                                          QStringLiteral("30"), QStringLiteral("--text-rect"), QStringLiteral("0,0.55,1,0.35")}));
    }
    ASSERT_TRUE(session.startProgram());
    ASSERT_TRUE(waitUntil([&] { return !(id = GameModeSession::windowTitled(QStringLiteral("TOLVERAMIN"))).isEmpty(); }, 30000));
    GameModeSession::pause(2000);
}

// Shows a line until it is voiced, then clears the zone. Gives the new "game voice" line.
inline QString play(GameModeSession& session, const QString& line)
{
    const qsizetype before = voiced(session).size();
    EXPECT_TRUE(session.show(line));
    (void)waitUntil([&] { return voiced(session).size() > before; }, 120000);
    GameModeSession::pause(2000);
    EXPECT_TRUE(session.show(QString()));
    GameModeSession::pause(1500);
    return voiced(session).value(before);
}

}  // namespace tolveramin::testing
