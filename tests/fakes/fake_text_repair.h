#pragma once

#include "reader/text_repair.h"

#include <QString>

#include <vector>

namespace tolveramin {

// Records what it is asked. Its repair is one simple rule of the real one: no blank before
// ",", ".", "!" or "?".
class FakeTextRepair final : public TextRepair {
public:
    struct Fix {
        QString text;
        bool ukrainian = false;
    };
    struct Prefetch {
        QString line;
        DubLanguage language;
        QSet<QString> keepNames;
    };

    QString fixRecognition(const QString& text, bool ukrainian) const override
    {
        fixes.push_back({text, ukrainian});
        QString out = text;
        for (const QString& mark : {QStringLiteral(","), QStringLiteral("."),
                                   QStringLiteral("!"), QStringLiteral("?")})
            out.replace(QStringLiteral(" ") + mark, mark);
        return out;
    }
    void prefetchEnglish(const QString& line, DubLanguage language,
                         const QSet<QString>& keepNames) override
    {
        prefetches.push_back({line, language, keepNames});
    }

    mutable std::vector<Fix> fixes;
    std::vector<Prefetch> prefetches;
};

}  // namespace tolveramin
