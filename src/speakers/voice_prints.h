#pragma once

#include "core/gender.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace tolveramin {

// The voice prints of one game profile, kept by character name, and those of unnamed speakers
// (in memory only). A print is a vector of floats standing for a voice's timbre; prints are
// compared as unit vectors by their dot product.
//
// The file of a profile is "voiceprints.json" in the data folder for the default profile and
// "heroes/<id>.voiceprints.json" for any other: a JSON object from name to {"vector": [numbers],
// "count": integer}. The store only reads it; a missing or malformed file gives no prints (a
// malformed one is left as it is and logged).
//
// Main thread; normalized() and cosine() are pure and callable anywhere.
class VoicePrints : public QObject {
    Q_OBJECT
public:
    struct Print {
        std::vector<float> vector;
        qint64 count = 0;
        friend bool operator==(const Print&, const Print&) = default;
    };
    struct Stranger {
        int number = 0;
        std::vector<float> vector;
        qint64 count = 0;
        Gender gender = Gender::Unknown;
        std::optional<QString> voiceID;
    };

    explicit VoicePrints(QString dataFolder, QObject* parent = nullptr);

    [[nodiscard]] const QHash<QString, Print>& prints() const { return m_prints; }
    [[nodiscard]] QList<Stranger>& strangers() { return m_strangers; }

    // Brings the prints to a profile: reads its file unless that profile is the one loaded last.
    // True when the file was read (or found missing or malformed) now.
    bool load(const QString& profileID);

    // Empty for an id that cannot name a file.
    [[nodiscard]] QString url(const QString& profileID) const;

    // Scaled to unit length (the divisor at least 1e-6, so zeros stay zeros).
    [[nodiscard]] static std::vector<float> normalized(const std::vector<float>& v);
    // Dot product in float, 0 for empty or unequal vectors: the cosine for normalised ones.
    [[nodiscard]] static float cosine(const std::vector<float>& a, const std::vector<float>& b);

signals:
    void printsChanged();

private:
    QString m_dataFolder;
    QHash<QString, Print> m_prints;
    QString m_profile;
    bool m_loadedOnce = false;
    QList<Stranger> m_strangers;
};

}  // namespace tolveramin
