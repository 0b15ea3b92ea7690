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
        // A copy: the answer is given to every call, and co_return may move what it is given.
        if (result) {
            Result<QString> answer = *result;
            co_return answer;
        }
        co_return QStringLiteral("локальний переклад");
    }
    QCoro::Task<Result<Marked>> translateMarked(QString russian, QString quality) override
    {
        Result<QString> text = co_await translate(std::move(russian), std::move(quality));
        if (!text) co_return text.failure();
        co_return Marked{*text, unknown};
    }

    QStringList unknown;  // the words every translation leaves in Russian
    QStringList asked;
    QStringList qualities;
};

}  // namespace tolveramin
