#pragma once

#include "core/clock.h"
#include "core/result.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace tolveramin {

class Pronunciation;

// The user's own fixes of voiced lines, one list per game profile: once the user typed the
// right text for a line, the same line in that game is spoken with it. A line is found by its
// key (lower case, "ё" as "е", words of letters, marks and digits joined by one blank) under
// its language code. Each profile's fixes are the file "<profile>.json" in the dictionary
// folder (a JSON array of {"id","language","source","text","date"}; dates are seconds since
// 2001-01-01 UTC). A whole dictionary, with the pronunciation replacements, travels as a pack.
//
// A profile file that cannot be read is moved aside ("<profile>.json.corrupt-<time>") and
// reported in problemText; the profile then starts empty. A write that fails is logged and
// reported too; the fixes stay in memory and are written again by the next change.
//
// Main thread only; no lock.
class GameDictionary : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString problemText READ problemText NOTIFY problemTextChanged)
public:
    struct Fix {
        QUuid id;
        QString language;  // "ru", "uk", "es" or "pt"
        QString source;    // the line as it arrived, untrimmed
        QString text;      // the replacement, never empty
        WallTime date;
        friend bool operator==(const Fix&, const Fix&) = default;
    };

    struct Imported {
        QString game;
        qsizetype words = 0;  // pronunciation entries in the pack
        qsizetype lines = 0;  // fixes in the pack
        // What became of the pack's words and lines together: new ones, ones that took the
        // place of an entry or fix of the same form or line, and ones left out for an empty side.
        qsizetype added = 0;
        qsizetype replaced = 0;
        qsizetype skipped = 0;
    };

    // `folder`: the dictionary folder (DataFolder::file("dictionary") for the program); made
    // when first needed.
    GameDictionary(QString folder, Pronunciation& pronunciation, const Clock& clock,
                   QObject* parent = nullptr);

    [[nodiscard]] const QList<Fix>& fixes() const { return m_fixes; }  // newest first
    [[nodiscard]] const QString& profile() const { return m_profile; }
    [[nodiscard]] const QString& problemText() const { return m_problemText; }

    // The replacement stored for this line and language, or none.
    [[nodiscard]] std::optional<QString> fix(const QString& line, const QString& language) const;
    // Stores the fix of a line (replacing one of the same key), or with an empty or blank
    // text deletes it; saves and logs. A source without letters or digits does nothing.
    void set(const QString& source, const QString& language, const QString& text);
    void remove(const Fix& fix);
    // Makes the profile current and reads its file; a profile id that cannot name a file is
    // kept in memory only.
    void load(const QString& profile);

    // The pack of the current fixes and all pronunciation entries: an indented JSON object
    // with sorted keys {"app":"TOLVERAMIN","fixes","game","kind":"dictionary","pronunciation",
    // "version":1}.
    [[nodiscard]] Result<QByteArray> exportData(const QString& game) const;
    // Merges a pack: its pronunciation entries and fixes go to the front in the pack's order
    // and win over older ones of the same form or line. A pack that is not ours changes
    // nothing and fails with InvalidInput and the text notDictionaryText().
    Result<Imported> importData(const QByteArray& data);

    [[nodiscard]] static QString key(const QString& line);
    [[nodiscard]] static QString notDictionaryText();
    [[nodiscard]] QString filePath(const QString& profile) const;

signals:
    void fixesChanged();
    void problemTextChanged();

private:
    void rebuild();
    void save();
    void setProblem(const QString& text);

    QString m_folder;
    Pronunciation& m_pronunciation;
    const Clock& m_clock;
    QList<Fix> m_fixes;
    QHash<QString, QString> m_index;  // language + "|" + key → text
    QString m_profile = QStringLiteral("default");
    QString m_problemText;
    QString m_refusedProfile;  // its damaged file could not be moved aside: never written
};

}  // namespace tolveramin
