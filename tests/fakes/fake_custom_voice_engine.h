#pragma once

#include "speakers/custom_voice_engine.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <QCoroTask>

namespace tolveramin {

// A local engine for character import and export: its folder is a real one, and an accepted
// voice is written there as the engine writes it (entry in voices/ru/voices.json, recording
// beside it). Records every import request; `refuse` makes one id fail with `refusal`,
// `unavailable` makes the voice list fail.
class FakeCustomVoiceEngine final : public CustomVoiceEngine {
public:
    explicit FakeCustomVoiceEngine(QString base) : m_base(std::move(base)) {}

    QStringList imported;      // ids, in the order asked
    QSet<QString> refuse;
    QString refusal = QStringLiteral("Не удалось добавить голос.");
    bool unavailable = false;
    int nextID = 1;

    QString base() const override { return m_base; }

    Result<QSet<QString>> russianVoiceIDs() const override
    {
        if (unavailable)
            return Failure{FailureKind::NotFound, QStringLiteral("Локальные голоса не установлены"), QStringLiteral("fake: no list")};
        QSet<QString> ids;
        for (const QString& id : list().keys()) ids.insert(id);
        return ids;
    }

    QString newVoiceID() const override { return QStringLiteral("custom_new%1").arg(const_cast<FakeCustomVoiceEngine*>(this)->nextID++); }

    QCoro::Task<Result<void>> importVoice(ExportVoice voice) override
    {
        imported << voice.id;
        if (refuse.contains(voice.id))
            co_return Failure{FailureKind::HttpStatus, refusal, QStringLiteral("fake: refused")};
        addVoice(voice.id, voice.gender, voice.title, voice.wav, true, voice.instruct, voice.refText);
        co_return Result<void>();
    }

    // Puts a voice into the engine's folder as the engine itself would.
    void addVoice(const QString& id, const QString& gender, const std::optional<QString>& title, const QByteArray& wav,
                  std::optional<bool> custom = true, const std::optional<QString>& instruct = {},
                  const std::optional<QString>& refText = {})
    {
        QJsonObject entries = list();
        QJsonObject entry{{"gender", gender}};
        if (title) entry["title"] = *title;
        if (custom) entry["custom"] = *custom;
        if (instruct) entry["instruct"] = *instruct;
        if (refText) entry["ref_text"] = *refText;
        entries[id] = entry;
        QDir().mkpath(m_base + "/voices/ru");
        QFile listFile(m_base + "/voices/ru/voices.json");
        listFile.open(QIODevice::WriteOnly);
        listFile.write(QJsonDocument(entries).toJson());
        if (!wav.isEmpty()) {
            QFile wavFile(m_base + "/voices/ru/" + id + ".wav");
            wavFile.open(QIODevice::WriteOnly);
            wavFile.write(wav);
        }
    }

    QJsonObject list() const
    {
        QFile file(m_base + "/voices/ru/voices.json");
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

private:
    QString m_base;
};

}  // namespace tolveramin
