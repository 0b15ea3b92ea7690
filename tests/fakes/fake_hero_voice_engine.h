#pragma once

#include "voicing/hero_voice_engine.h"

#include <QStringList>

#include <deque>
#include <functional>

namespace tolveramin {

// A local voice engine with scripted voice lists and pitches. Every design or blend makes a
// voice "custom_<n>" whose measured pitch is the next of `measured` (none: not measurable);
// failures are scripted the same way. Records the calls as texts: "design <title>",
// "blend <a> <b> <t with 3 decimals>", "delete <id>".
class FakeHeroVoiceEngine final : public HeroVoiceEngine {
public:
    bool installed = true;
    bool russian = true;
    bool voiceDesign = true;
    bool zonos = false;
    QHash<DubLanguage, QList<RemoteVoice>> lists;  // missing: the listing fails
    QHash<QString, double> pitches;
    QList<QPair<QString, double>> references;      // the built-in Russian voices by pitch
    std::deque<std::optional<double>> measured;
    std::deque<bool> fails;                        // true: that design call fails
    QStringList calls;
    std::function<void()> onMake;                  // runs inside each design or blend call
    int made = 0;

    [[nodiscard]] bool isInstalled() const override { return installed; }
    [[nodiscard]] bool hasRussian() const override { return russian; }
    [[nodiscard]] bool hasVoiceDesign() const override { return voiceDesign; }
    [[nodiscard]] bool hasZonos() const override { return zonos; }
    [[nodiscard]] Result<QList<RemoteVoice>> voices(DubLanguage language) const override
    {
        const DubLanguage list = language == DubLanguage::Ukrainian ? DubLanguage::Ukrainian : DubLanguage::Russian;
        if (!lists.contains(list)) return Failure{FailureKind::NotFound, QStringLiteral("нет голосов"), QStringLiteral("none")};
        return lists.value(list);
    }
    [[nodiscard]] QHash<QString, double> libraryPitches(DubLanguage) override { return pitches; }
    [[nodiscard]] QList<QPair<QString, double>> ruVoicePitches(Gender) override { return references; }
    QCoro::Task<Result<QString>> designVoice(QString title, Gender, QString, QString) override
    {
        calls << QStringLiteral("design ") + title;
        co_return make();
    }
    QCoro::Task<Result<QString>> blendVoice(QString, Gender, QString, QString a, QString b, double t, QString) override
    {
        calls << QStringLiteral("blend %1 %2 %3").arg(a, b, QString::number(t, 'f', 3));
        co_return make();
    }
    QCoro::Task<Result<void>> deleteVoice(QString id, QString) override
    {
        calls << QStringLiteral("delete ") + id;
        m_pitchOf.remove(id);
        co_return Result<void>();
    }
    [[nodiscard]] std::optional<double> samplePitch(const QString& id) override { return m_pitchOf.value(id); }
    QCoro::Task<QString> toEnglish(QString text) override { co_return QStringLiteral("EN:") + text; }

private:
    Result<QString> make()
    {
        if (onMake) onMake();
        const bool fail = !fails.empty() && fails.front();
        if (!fails.empty()) fails.pop_front();
        if (fail) return Failure{FailureKind::ServiceUnreachable, QStringLiteral("сервер недоступен"), QStringLiteral("refused")};
        const QString id = QStringLiteral("custom_%1").arg(++made);
        std::optional<double> pitch;
        if (!measured.empty()) {
            pitch = measured.front();
            measured.pop_front();
        }
        m_pitchOf.insert(id, pitch);
        return id;
    }
    QHash<QString, std::optional<double>> m_pitchOf;
};

}  // namespace tolveramin
