#pragma once

#include "platform/on_device_translator.h"

#include <QMap>
#include <QStringList>

#include <condition_variable>
#include <mutex>

namespace tolveramin {

// An on-device translator with the pairs a test gives it ("en>uk" → status; any other pair is
// unsupported). It records every readiness question, which may come from a pool thread, and
// can hold the answers back until the test releases them.
class FakeOnDeviceTranslator final : public OnDeviceTranslator {
public:
    void setPair(const QString& from, const QString& to, Readiness status)
    {
        const std::lock_guard lock(m_mutex);
        m_pairs[from + u'>' + to] = status;
    }
    // While held, readiness questions wait until release().
    void hold()
    {
        const std::lock_guard lock(m_mutex);
        m_held = true;
    }
    void release()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_held = false;
        }
        m_released.notify_all();
    }
    [[nodiscard]] QStringList asked() const
    {
        const std::lock_guard lock(m_mutex);
        return m_asked;
    }

    Readiness readiness(const QString& from, const QString& to) const override
    {
        std::unique_lock lock(m_mutex);
        m_asked << from + u'>' + to;
        m_released.wait(lock, [this] { return !m_held; });
        return m_pairs.value(from + u'>' + to, Readiness::Unsupported);
    }
    QString installHint(const QString&, const QString&) const override { return {}; }
    QCoro::Task<Result<QString>> translate(QString text, QString, QString to) override
    {
        co_return QStringLiteral("[%1] %2").arg(to, text);
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_released;
    QMap<QString, Readiness> m_pairs;
    mutable QStringList m_asked;
    bool m_held = false;
};

}  // namespace tolveramin
