#pragma once

#include "core/result.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace tolveramin {

// The Russian-to-Ukrainian translator of our local voice server (its "/translate" route),
// as the Ukrainian translator needs it. The local voice engine client implements it; it
// starts the server when needed and bounds the request itself (15 s).
class LocalTranslation {
public:
    virtual ~LocalTranslation() = default;
    // `quality`: the local model quality setting, passed on unchanged.
    virtual QCoro::Task<Result<QString>> translate(QString russian, QString quality) = 0;

    // The translation with the words the translator did not know and left in Russian.
    struct Marked {
        QString text;
        QStringList unknown;
    };
    // By default nothing is known of unknown words.
    virtual QCoro::Task<Result<Marked>> translateMarked(QString russian, QString quality)
    {
        Result<QString> text = co_await translate(std::move(russian), std::move(quality));
        if (!text) co_return text.failure();
        co_return Marked{*text, {}};
    }
};

}  // namespace tolveramin
