#pragma once

#include "core/result.h"

#include <QCoroTask>
#include <QString>

namespace tolveramin {

// The Russian-to-Ukrainian translator of our local voice server (its "/translate" route),
// as the Ukrainian translator needs it. The local voice engine client implements it; it
// starts the server when needed and bounds the request itself (15 s).
class LocalTranslation {
public:
    virtual ~LocalTranslation() = default;
    // `quality`: the local model quality setting, passed on unchanged.
    virtual QCoro::Task<Result<QString>> translate(QString russian, QString quality) = 0;
};

}  // namespace tolveramin
