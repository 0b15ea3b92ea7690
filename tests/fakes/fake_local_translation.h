#pragma once

#include "translation/local_translation.h"

#include <QStringList>

#include <optional>

namespace tolveramin {

// The local voice server's translator, scripted: every request gets `result` (a fixed text
// by default) and is recorded with its quality. Main thread.
class FakeLocalTranslation final : public LocalTranslation {
public:
    std::optional<Result<QString>> result;  // none: "локальный перевод"

    QCoro::Task<Result<QString>> translate(QString russian, QString quality) override
    {
        asked.append(russian);
        qualities.append(quality);
        if (result) co_return *result;
        co_return QStringLiteral("локальний переклад");
    }

    QStringList asked;
    QStringList qualities;
};

}  // namespace tolveramin
