#pragma once

#include "platform/language_detector.h"

namespace tolveramin {

// LanguageDetector on CLD2 (Compact Language Detector 2) as Debian ships it.
class Cld2LanguageDetector final : public LanguageDetector {
public:
    std::optional<QString> detect(const QString& text) const override;
};

}  // namespace tolveramin
