#include "core/file_notices.h"

#include "core/diagnostics.h"

namespace tolveramin {

FileNotices::FileNotices(QObject* parent) : QObject(parent) {}

FileNotices& FileNotices::shared()
{
    static FileNotices* notices = new FileNotices;
    return *notices;
}

void FileNotices::post(const QString& text)
{
    if (text.isEmpty()) return;
    {
        std::lock_guard guard(m_lock);
        if (m_seen.contains(text)) return;
        m_seen.push_back(text);
        m_pending.push_back(text);
    }
    Diagnostics::write(QStringLiteral("notice: ") + Diagnostics::escaped(text));
    emit changed();
}

QStringList FileNotices::pending() const
{
    std::lock_guard guard(m_lock);
    return m_pending;
}

void FileNotices::dismiss(const QString& text)
{
    {
        std::lock_guard guard(m_lock);
        if (m_pending.removeAll(text) == 0) return;
    }
    emit changed();
}

}  // namespace tolveramin
