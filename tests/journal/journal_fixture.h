#pragma once

#include "journal/journal_session.h"

#include <QDateTime>
#include <QUuid>

namespace tolveramin::testing {

inline QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// The session of the golden file: a named line read and voiced alike, and a translated line
// without speaker whose texts need escaping and hold characters outside the BMP.
inline JournalSession goldenSession()
{
    JournalSession s;
    s.id = QUuid::fromString(QStringLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301"));
    s.started = utc(2026, 12, 31, 10, 0, 0, 250);
    s.ended = utc(2026, 12, 31, 10, 25, 30);
    s.sourceLabel = QStringLiteral("Steam Link — Ведьмак");
    JournalLine a;
    a.id = QUuid::fromString(QStringLiteral("6ba7b810-9dad-11d1-80b4-00c04fd430c8"));
    a.date = utc(2026, 12, 31, 10, 0, 5, 125);
    a.speaker = QStringLiteral("Марго");
    a.gender = Gender::Female;
    a.source = a.spoken = QStringLiteral("Нам пора уходить отсюда.");
    a.language = DubLanguage::Russian;
    a.provider = VoiceProvider::Local;
    JournalLine b;
    b.id = QUuid::fromString(QStringLiteral("6ba7b811-9dad-11d1-80b4-00c04fd430c8"));
    b.date = utc(2026, 12, 31, 10, 1, 7);
    b.gender = Gender::Unknown;
    b.source = QStringLiteral("Say \"go\"\nnow");
    b.spoken = QStringLiteral("Кажи «йди» 👋🏽");
    b.language = DubLanguage::Ukrainian;
    b.provider = VoiceProvider::ElevenLabs;
    b.elevenModel = QStringLiteral("eleven_multilingual_v2");
    s.lines = {a, b};
    return s;
}

}  // namespace tolveramin::testing
