#pragma once

#include "core/dub_language.h"
#include "core/result.h"
#include "translation/translator_choice.h"

#include <QCoroTask>
#include <QString>

namespace tolveramin {

// What translates one game line into the dubbing language: the video translator in the
// program (it resolves the choice against the saved keys and picks the cloud model, the
// Russian-to-Ukrainian path or the on-device translator). Main thread.
class LineTranslator {
public:
    virtual ~LineTranslator() = default;
    // `from`: the source language code ("en"). The failure's userText says what went wrong.
    virtual QCoro::Task<Result<QString>> translate(QString text, QString from, DubLanguage target,
                                                   TranslatorChoice choice) = 0;
};

}  // namespace tolveramin
