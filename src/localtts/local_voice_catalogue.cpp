// LocalVoiceEngine: the voice lists of the local engine ("voices/ru/voices.json" serves every
// language but Ukrainian, "voices/uk.json" Ukrainian) and the pitches of their samples.
#include "localtts/local_voice_engine.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace tolveramin {

namespace {
const QHash<QString, QString>& russianNames()
{
    static const QHash<QString, QString> names = {
        {"female_warm", "Люси"},      {"male_nervous", "Derek"},   {"female_young", "Ashley"},
        {"male_bass", "Hank"},        {"female_firm", "Diana"},    {"male_cold", "Victor"},
        {"female_soft", "Chloe"},     {"male_commander", "Grant"}, {"male_deep", "Джей"},
        {"male_child", "Timmy"},      {"male_young", "Tyler"},     {"female_old", "Martha"},
        {"male_rough", "Frank"},      {"female_teen", "Madison"},  {"male_smooth", "Ryan"},
        {"female_husky", "Rachel"},   {"male_old", "Walter"},      {"female_cold", "Victoria"},
        {"male_teen", "Kevin"},       {"female_cheerful", "Kayla"}, {"female_tired", "Linda"},
        {"female_child", "Lily"},
    };
    return names;
}

const QHash<QString, QString>& ukrainianNames()
{
    static const QHash<QString, QString> names = {{"ua_m03", "Джей"}, {"ua_f02", "Люсі"}};
    return names;
}

const QStringList kSpareFemale = {"Olivia", "Ava", "Sophia", "Mia", "Grace", "Lily", "Hannah",
                                  "Madison", "Abigail", "Zoe", "Natalie", "Ella", "Lucy", "Ruby"};
const QStringList kSpareMale = {"James", "Robert", "David", "William", "Daniel", "Matthew", "Anthony",
                                "Steven", "Brian", "Kevin", "Eric", "Nathan", "Aaron", "Kyle",
                                "Brandon", "Logan", "Justin", "Adam", "Sean", "Dylan"};

Result<QJsonObject> readList(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Failure{FailureKind::Io, QStringLiteral("Не удалось прочитать список голосов: ") + file.errorString(),
                       QStringLiteral("local voices: cannot read %1").arg(path)};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (!doc.isObject())
        return Failure{FailureKind::Io, QStringLiteral("Список голосов повреждён."),
                       QStringLiteral("local voices: %1 does not decode: %2").arg(path, error.errorString())};
    return doc.object();
}
}  // namespace

bool LocalVoiceEngine::isMain(const QString& id)
{
    return id == QLatin1String("male_deep") || id == QLatin1String("female_warm") || id == QLatin1String("ua_m03")
        || id == QLatin1String("ua_f02");
}

Result<QList<LocalVoice>> LocalVoiceEngine::voices(DubLanguage language) const
{
    if (!isInstalled())
        return Failure{FailureKind::NotFound,
                       QStringLiteral("Локальные голоса не установлены — нажми «Установить» в панели «Озвучка»."),
                       QStringLiteral("local voices: engine not installed")};
    const auto tr = [this](const QString& s) { return m_options.translate ? m_options.translate(s) : s; };
    QList<LocalVoice> out;
    if (language == DubLanguage::Ukrainian) {
        auto list = readList(m_paths.file(QStringLiteral("voices/uk.json")));
        if (!list) return list.failure();
        struct Entry { QString id; QJsonObject value; int hz; };
        QList<Entry> entries;
        for (auto it = list->begin(); it != list->end(); ++it)
            entries.push_back({it.key(), it.value().toObject(), it.value().toObject().value(QStringLiteral("hz")).toInt(0)});
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return a.hz != b.hz ? a.hz < b.hz : a.id < b.id;
        });
        int females = 0, males = 0;
        for (const Entry& e : entries) {
            const QString genderText = e.value.value(QStringLiteral("gender")).toString();
            const Gender gender = genderText == QLatin1String("female") ? Gender::Female
                : genderText == QLatin1String("male")                 ? Gender::Male
                                                                        : Gender::Unknown;
            QString pitchWord;
            if (e.value.contains(QStringLiteral("hz"))) {
                const int hz = e.value.value(QStringLiteral("hz")).toInt();
                if (gender == Gender::Male)
                    pitchWord = hz <= 111 ? QStringLiteral("низкий") : hz <= 128 ? QStringLiteral("средний") : QStringLiteral("высокий");
                else
                    pitchWord = hz < 200 ? QStringLiteral("низкий") : hz <= 228 ? QStringLiteral("средний") : QStringLiteral("высокий");
            }
            QString name;
            if (ukrainianNames().contains(e.id)) {
                name = ukrainianNames().value(e.id);
                (gender == Gender::Female ? females : males) += 1;
            } else if (gender == Gender::Female && females <= 13) {
                name = kSpareFemale[females++];
            } else if (gender == Gender::Male && males <= 19) {
                name = kSpareMale[males++];
            } else if (e.id.startsWith(QLatin1String("Speaker_"))) {
                name = QStringLiteral("Голос ") + e.id.mid(8);
            } else {
                name = e.id;
            }
            if (!pitchWord.isEmpty()) name += QStringLiteral(" · ") + tr(pitchWord);
            QString traits = pitchWord + QLatin1Char(' ');
            if (pitchWord == QStringLiteral("низкий")) traits += QStringLiteral("deep mature");
            if (pitchWord == QStringLiteral("высокий")) traits += QStringLiteral("young high bright");
            out.push_back({e.id, name, gender, traits});
        }
        return out;
    }
    auto list = readList(m_paths.file(QStringLiteral("voices/ru/voices.json")));
    if (!list) return list.failure();
    for (auto it = list->begin(); it != list->end(); ++it) {
        const QJsonObject e = it.value().toObject();
        const QString id = it.key();
        const Gender gender = e.value(QStringLiteral("gender")).toString() == QLatin1String("female") ? Gender::Female : Gender::Male;
        const QString title = e.value(QStringLiteral("title")).toString();
        LocalVoice voice{id, {}, gender, {}};
        if (e.value(QStringLiteral("custom")).toBool(false)) {
            voice.name = title.isEmpty() ? tr(QStringLiteral("Свой голос")) : title;
            voice.traits = QStringLiteral("custom");
        } else {
            if (russianNames().contains(id)) {
                voice.name = russianNames().value(id);
                if (!title.isEmpty()) voice.name += QStringLiteral(" · ") + tr(title).toLower();
            } else {
                voice.name = title.isEmpty() ? id : tr(title);
            }
            voice.traits = QString(id).replace(QLatin1Char('_'), QLatin1Char(' ')) + QLatin1Char(' ') + title.toLower();
        }
        out.push_back(voice);
    }
    std::stable_sort(out.begin(), out.end(), [](const LocalVoice& a, const LocalVoice& b) {
        const bool af = a.gender == Gender::Female, bf = b.gender == Gender::Female;
        if (af != bf) return af;
        if (isMain(a.id) != isMain(b.id)) return isMain(a.id);
        return a.name < b.name;
    });
    return out;
}

QList<LocalVoice> LocalVoiceEngine::customVoices() const
{
    auto all = voices(DubLanguage::Russian);
    if (!all) return {};
    QList<LocalVoice> out;
    for (const LocalVoice& v : *all)
        if (v.id.startsWith(QLatin1String("custom_"))) out.push_back(v);
    std::stable_sort(out.begin(), out.end(), [](const LocalVoice& a, const LocalVoice& b) { return a.name < b.name; });
    return out;
}

QHash<QString, double> LocalVoiceEngine::libraryPitches(DubLanguage language)
{
    if (language == DubLanguage::Ukrainian) {
        QHash<QString, double> out;
        auto list = readList(m_paths.file(QStringLiteral("voices/uk.json")));
        if (!list) return out;
        for (auto it = list->begin(); it != list->end(); ++it) {
            const QJsonValue hz = it.value().toObject().value(QStringLiteral("hz"));
            if (hz.isDouble()) out.insert(it.key(), hz.toDouble());
        }
        return out;
    }
    auto all = voices(DubLanguage::Russian);
    if (all && m_options.wavPitch) {
        for (const LocalVoice& v : *all) {
            if (v.id.startsWith(QLatin1String("custom_")) || m_ruPitchCache.contains(v.id)) continue;
            if (auto hz = m_options.wavPitch(m_paths.file(QStringLiteral("voices/ru/") + v.id + QStringLiteral(".wav"))))
                m_ruPitchCache.insert(v.id, *hz);
        }
    }
    return m_ruPitchCache;
}

QList<QPair<QString, double>> LocalVoiceEngine::ruVoicePitches(Gender gender)
{
    // Keyed by id and sample time, so that a replaced sample is measured again.
    static QHash<QString, double> pitchCache;
    QList<QPair<QString, double>> out;
    auto list = readList(m_paths.file(QStringLiteral("voices/ru/voices.json")));
    if (!list || !m_options.wavPitch) return out;
    const QString wanted = gender == Gender::Female ? QStringLiteral("female") : QStringLiteral("male");
    for (auto it = list->begin(); it != list->end(); ++it) {
        const QJsonObject e = it.value().toObject();
        if (e.value(QStringLiteral("gender")).toString() != wanted || e.contains(QStringLiteral("blend"))) continue;
        const QString sample = m_paths.file(QStringLiteral("voices/ru/") + it.key() + QStringLiteral(".wav"));
        const QFileInfo info(sample);
        const qint64 modified = info.exists() ? info.lastModified().toSecsSinceEpoch() : 0;
        const QString key = it.key() + QLatin1Char('|') + QString::number(modified);
        if (!pitchCache.contains(key)) {
            const auto hz = m_options.wavPitch(sample);
            if (!hz) continue;
            pitchCache.insert(key, *hz);
        }
        out.push_back({it.key(), pitchCache.value(key)});
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return out;
}

QStringList LocalVoiceEngine::words(const QString& text)
{
    QString lowered = text.toLower();
    lowered.replace(QChar(0x0451), QChar(0x0435));   // ё -> е
    QStringList out;
    QString word;
    for (const QChar c : lowered) {
        if (c.isLetter()) {
            word += c;
            continue;
        }
        if (word.size() > 1) out.push_back(word);
        word.clear();
    }
    if (word.size() > 1) out.push_back(word);
    return out;
}

}  // namespace tolveramin
