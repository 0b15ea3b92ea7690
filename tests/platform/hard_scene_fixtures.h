#pragma once

// Subtitle zones of hard game scenes, drawn on demand: bright, mixed and busy grounds, large
// and small text, outlines and shadows, coloured speaker names, in Russian, Ukrainian,
// English, Spanish and Portuguese and in several fonts. The same table feeds the recognition
// tests (one test per category) and tolveramin-ocr-fixtures, which writes it out as PNG files
// with a manifest for tolveramin-ocr-probe. Every picture is made from its seed, so a case
// looks the same on every machine that has the fonts.

#include "platform/rendered_subtitle.h"

#include <QFontDatabase>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tolveramin::testing {

struct SceneCase {
    QString category;
    QString file;            // "<category>-<nn>-<language>.png"
    QString language;        // ru, uk, en, es, pt
    QStringList recognitionLanguages;  // the locale codes the reader would pass
    SubtitleSpec spec;
    QString expected;        // what the reader should return: the lines joined with one blank
    QString name;            // the speaker's name of a "Name: text" line, else empty
};

inline QStringList recognitionLanguagesFor(const QString& language)
{
    if (language == QLatin1String("uk")) return {QStringLiteral("uk-UA"), QStringLiteral("ru-RU"), QStringLiteral("en-US")};
    if (language == QLatin1String("en")) return {QStringLiteral("en-US"), QStringLiteral("ru-RU")};
    if (language == QLatin1String("es")) return {QStringLiteral("es-ES")};
    if (language == QLatin1String("pt")) return {QStringLiteral("pt-BR")};
    return {QStringLiteral("ru-RU"), QStringLiteral("en-US")};
}

struct SceneLanguage {
    const char* code;
    QStringList lines;   // lines with capitals inside them, the letters each language needs
    QString name;        // a speaker's name for "Name: text" lines
};

inline const QList<SceneLanguage>& sceneLanguages()
{
    static const QList<SceneLanguage> languages{
        {"ru",
         {QStringLiteral("Ты опоздал на поезд, Геральт."), QStringLiteral("Мы почти пришли, держись рядом со мной."),
          QStringLiteral("Где ты была всю ночь, Анна?"), QStringLiteral("Сначала найди ключ от подвала.")},
         QStringLiteral("Борис")},
        {"uk",
         {QStringLiteral("Єдине, що я бачив, це їжак і сніг."), QStringLiteral("Ґанок, ґудзик і гарна гора."),
          QStringLiteral("Я не знаю, що їй сказати, ґазда."), QStringLiteral("Чому ти не прийшов учора, Іване?")},
         QStringLiteral("Олена")},
        {"en",
         {QStringLiteral("Where did you hide the key?"), QStringLiteral("We should leave before the storm comes."),
          QStringLiteral("Tell Marcus I will be there soon."), QStringLiteral("Nobody trusts the Baron anymore.")},
         QStringLiteral("Marcus")},
        {"es",
         {QStringLiteral("¿Dónde escondiste la llave, Tomás?"), QStringLiteral("No podemos quedarnos aquí mañana."),
          QStringLiteral("La señora García ya se fue."), QStringLiteral("¡Corre hacia el puente ahora!")},
         QStringLiteral("Tomás")},
        {"pt",
         {QStringLiteral("Você não sabe o que está dizendo."), QStringLiteral("As crianças já estão na estação."),
          QStringLiteral("Não posso ficar aqui, João."), QStringLiteral("Onde está a chave do porão?")},
         QStringLiteral("João")},
    };
    return languages;
}

// A font of a Debian package the project installs when it is there, else DejaVu Sans.
inline QString sceneFont(const char* family)
{
    const QString wanted = QString::fromLatin1(family);
    return QFontDatabase::families().contains(wanted) ? wanted : QStringLiteral("DejaVu Sans");
}

// Fonts of the Debian packages the project installs; DejaVu is always there.
inline QStringList sceneFonts()
{
    QStringList fonts;
    const QStringList families = QFontDatabase::families();
    for (const char* family : {"DejaVu Sans", "Liberation Sans", "Open Sans", "Roboto", "DejaVu Serif"}) {
        if (families.contains(QString::fromLatin1(family))) fonts.append(QString::fromLatin1(family));
    }
    if (fonts.isEmpty()) fonts.append(QStringLiteral("DejaVu Sans"));
    return fonts;
}

// One category: how its pictures are drawn. `variant` runs over the cases of the category.
struct SceneCategory {
    const char* name;
    const char* what;
    int perLanguage;  // cases per language
    const char* only = nullptr;  // language codes the category is drawn in ("ru,en"); all when none
};

// The lines of the categories that hold the misreadings of one kind of letter or word; empty
// for the others, which take the language's own lines.
inline QStringList kindLines(const QString& category, const QString& language)
{
    if (category == QLatin1String("rounded")) {
        // «в» against «з» and «+», «ш» and «щ» against «и», a lone «в» between words.
        return {QStringLiteral("Он ждал в лесу лишь до утра."), QStringLiteral("Вот и всё, лишь вода в колодце."),
                QStringLiteral("В доме тишина, в углу горит свеча."), QStringLiteral("Мы вышли в поле, ветер в спину."),
                QStringLiteral("Ищи ключ в шкафу, а не в печи."), QStringLiteral("Вдруг в дверь постучали дважды.")};
    }
    if (category == QLatin1String("capitals")) {
        // «Щ» opening the line, «Ё» in a word that needs it, both in mixed case.
        return {QStringLiteral("Щит остался в лагере у реки."), QStringLiteral("Ёлки уже в снегу, идём домой."),
                QStringLiteral("Щенок спит у двери, не буди его."), QStringLiteral("Её брат ещё не вернулся с охоты."),
                QStringLiteral("Щедрый купец отдал нам всё своё.")};
    }
    if (category == QLatin1String("english")) {
        // A lone «I», «Wait» and «hear» (the look-alikes of «|», «Walt» and «lear»), long lines.
        return {QStringLiteral("Wait, I can hear them coming closer."), QStringLiteral("Tobias: I will carry the rest of it."),
                QStringLiteral("I know what I heard, and I will not wait."),
                QStringLiteral("Wait here until I call, then run to the boats by the old mill."),
                QStringLiteral("Did you hear that? I think it came from the cellar."),
                QStringLiteral("If I fall behind, do not wait for me.")};
    }
    if (category == QLatin1String("shapes")) {
        // Long lines, so the first words stand far from the middle, over the shapes.
        const SceneLanguage* own = nullptr;
        for (const SceneLanguage& l : sceneLanguages()) {
            if (language == QLatin1String(l.code)) own = &l;
        }
        if (!own) return {};
        QStringList lines;
        for (qsizetype i = 0; i < own->lines.size(); ++i)
            lines.append(own->lines.at(i) + QLatin1Char(' ') + own->lines.at((i + 1) % own->lines.size()));
        return lines;
    }
    return {};
}

inline const QList<SceneCategory>& sceneCategories()
{
    static const QList<SceneCategory> categories{
        {"dark", "white text on a flat dark ground (the easy case)", 3},
        {"scene", "white text with a dark outline over a mid-tone scene", 3},
        {"bright", "white text with a dark outline over a bright sky, snow or lit room", 5},
        {"bright-shadow", "white text with a thin outline and a soft shadow over a bright scene", 4},
        {"mixed", "outlined white text across a ground dark on one side and bright on the other", 4},
        {"busy", "outlined white text over a busy scene of the whole brightness range", 4},
        {"large", "48-60 px lines in a 1920-wide zone over dark, scene and bright grounds", 4},
        {"name", "a coloured speaker name before the line, over busy and bright scenes", 4},
        {"small", "16 px lines, outlined over a scene or plain on dark", 4},
        {"light", "dark text on a light page", 2},
        {"name-blur", "a coloured speaker name before an outlined line over a bright ground out of focus", 3},
        {"shapes", "a long outlined line over a bright ground with large saturated shapes", 3},
        {"rounded", "Russian in rounded geometric fonts over dark, scene and bright grounds", 6, "ru"},
        {"capitals", "Russian lines opening with «Щ» or holding «Ё», over bright and busy grounds", 5, "ru"},
        {"english", "English lone «I», «Wait» and «hear», long lines, over bright, shadowed and busy grounds", 6, "en"},
    };
    return categories;
}

inline QList<SceneCase> sceneCases(const QString& onlyCategory = {})
{
    const QStringList fonts = sceneFonts();
    const QList<QColor> nameColours{QColor(255, 200, 40), QColor(90, 170, 255), QColor(240, 80, 70),
                                    QColor(100, 230, 110), QColor(255, 140, 30)};
    QList<SceneCase> cases;
    for (qsizetype k = 0; k < sceneCategories().size(); ++k) {
        const SceneCategory& category = sceneCategories().at(k);
        const QString name = QString::fromLatin1(category.name);
        if (!onlyCategory.isEmpty() && name != onlyCategory) continue;
        int index = 0;
        const QStringList only = QString::fromLatin1(category.only ? category.only : "").split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (int l = 0; l < sceneLanguages().size(); ++l) {
            const SceneLanguage& language = sceneLanguages().at(l);
            if (!only.isEmpty() && !only.contains(QString::fromLatin1(language.code))) continue;
            const QStringList own = kindLines(name, QString::fromLatin1(language.code));
            const QStringList& lines = own.isEmpty() ? language.lines : own;
            for (int v = 0; v < category.perLanguage; ++v, ++index) {
                SceneCase c;
                c.category = name;
                c.language = QString::fromLatin1(language.code);
                c.recognitionLanguages = recognitionLanguagesFor(c.language);
                SubtitleSpec& s = c.spec;
                s.seed = quint32(1000 * (k + 1) + index * 7 + 3);  // the same whichever categories are drawn
                s.family = fonts.at((index + l) % fonts.size());
                s.bold = (index % 3) == 1;
                const QString first = lines.at(v % lines.size());
                const QString second = lines.at((v + 1) % lines.size());
                s.lines = {first};
                static const int kSizes[] = {22, 28, 32, 38, 44};
                s.pixelSize = kSizes[(index + v) % 5];
                const QColor outlineColour = (index % 2) ? QColor(Qt::black) : QColor(30, 24, 20);

                if (name == QLatin1String("dark")) {
                    s.backdrop = Backdrop::Dark;
                    if (v == 2) s.lines = {first, second};
                } else if (name == QLatin1String("scene")) {
                    s.backdrop = Backdrop::Noise;
                    s.outline = outlineColour;
                } else if (name == QLatin1String("bright")) {
                    s.backdrop = Backdrop::Bright;
                    s.outline = outlineColour;
                    if (v == 4) s.lines = {first, second};
                } else if (name == QLatin1String("bright-shadow")) {
                    s.backdrop = Backdrop::Bright;
                    s.outline = outlineColour;
                    s.outlineWidth = 1.5 + (index % 2) * 0.5;
                    s.shadow = QColor(Qt::black);
                } else if (name == QLatin1String("mixed")) {
                    s.backdrop = Backdrop::Mixed;
                    s.outline = outlineColour;
                    if (v == 3) s.lines = {first, second};
                } else if (name == QLatin1String("busy")) {
                    s.backdrop = Backdrop::Busy;
                    s.outline = outlineColour;
                    if (v % 2) s.shadow = QColor(Qt::black);
                } else if (name == QLatin1String("large")) {
                    static const int kLarge[] = {48, 52, 56, 60};
                    s.pixelSize = kLarge[(index + l) % 4];
                    s.size = QSize(1920, v == 3 ? 300 : 200);
                    static const Backdrop kGrounds[] = {Backdrop::Dark, Backdrop::Noise, Backdrop::Bright, Backdrop::Noise};
                    s.backdrop = kGrounds[v % 4];
                    if (s.backdrop != Backdrop::Dark) s.outline = outlineColour;
                    if (v == 3) s.lines = {first, second};
                } else if (name == QLatin1String("name")) {
                    static const Backdrop kGrounds[] = {Backdrop::Busy, Backdrop::Noise, Backdrop::Bright, Backdrop::Busy};
                    s.backdrop = kGrounds[v % 4];
                    s.outline = outlineColour;
                    s.nameColour = nameColours.at(index % nameColours.size());
                    s.lines = {language.name + QStringLiteral(": ") + first};
                    c.name = language.name;
                } else if (name == QLatin1String("small")) {
                    s.pixelSize = 16;
                    s.bold = false;
                    s.backdrop = (v % 2) ? Backdrop::Noise : Backdrop::Dark;
                    if (s.backdrop == Backdrop::Noise) s.outline = QColor(Qt::black);
                } else if (name == QLatin1String("light")) {
                    s.backdrop = Backdrop::Light;
                    s.textColour = QColor(20, 20, 20);
                } else if (name == QLatin1String("name-blur")) {
                    // Warm and pale names on a sky or a lit room seen out of focus; the text itself
                    // a little soft in every other case, as a scaled video frame is.
                    static const QColor kPale[] = {QColor(255, 220, 120), QColor(150, 210, 255), QColor(255, 170, 90)};
                    s.backdrop = Backdrop::Bright;
                    s.groundBlur = 6 + 3 * (v % 2);
                    s.textBlur = index % 2;
                    s.outline = outlineColour;
                    if (v == 1) s.outlineWidth = 1.5;
                    if (v == 2) s.shadow = QColor(Qt::black);
                    s.nameColour = kPale[(index + l) % 3];
                    s.lines = {language.name + QStringLiteral(": ") + first};
                    c.name = language.name;
                } else if (name == QLatin1String("shapes")) {
                    s.backdrop = Backdrop::Shapes;
                    s.outline = outlineColour;
                    s.pixelSize = 28 + 4 * (v % 2);
                    if (v == 2) s.shadow = QColor(Qt::black);
                } else if (name == QLatin1String("rounded")) {
                    s.family = sceneFont(v % 2 ? "URW Gothic" : "Comfortaa");
                    static const Backdrop kGrounds[] = {Backdrop::Dark, Backdrop::Noise, Backdrop::Bright};
                    s.backdrop = kGrounds[v % 3];
                    if (s.backdrop != Backdrop::Dark) s.outline = outlineColour;
                } else if (name == QLatin1String("capitals")) {
                    static const Backdrop kGrounds[] = {Backdrop::Bright, Backdrop::Busy, Backdrop::Shapes, Backdrop::Bright,
                                                        Backdrop::Noise};
                    s.backdrop = kGrounds[v % 5];
                    s.outline = outlineColour;
                    if (v == 3) s.shadow = QColor(Qt::black);
                } else if (name == QLatin1String("english")) {
                    // Fonts whose capital I is a bare bar, like «|» and «l».
                    static const char* kBars[] = {"Liberation Sans", "Open Sans", "Roboto", "DejaVu Sans"};
                    s.family = sceneFont(kBars[v % 4]);
                    static const Backdrop kGrounds[] = {Backdrop::Bright, Backdrop::Busy, Backdrop::Shapes};
                    s.backdrop = kGrounds[v % 3];
                    s.outline = outlineColour;
                    if (v % 3 == 1) s.shadow = QColor(Qt::black);
                    if (v == 1) {
                        s.nameColour = nameColours.at(index % nameColours.size());
                        c.name = QStringLiteral("Tobias");
                    }
                }
                c.expected = s.lines.join(QLatin1Char(' '));
                c.file = QStringLiteral("%1-%2-%3.png").arg(name).arg(index, 2, 10, QLatin1Char('0')).arg(c.language);
                cases.append(std::move(c));
            }
        }
    }
    return cases;
}

// `scene` over another scene and font behind the same line, to check a rule off the set: `other`
// added to its scene's seed, its font `other` fonts on in sceneFonts(). Itself where `other` is 0.
inline SceneCase overOtherScene(SceneCase scene, int other)
{
    if (other == 0) return scene;
    scene.spec.seed += quint32(other);
    const QStringList fonts = sceneFonts();
    const qsizetype font = fonts.indexOf(scene.spec.family);
    if (font >= 0) scene.spec.family = fonts.at((font + other) % fonts.size());
    return scene;
}

// The set's picture `file`, over another scene and font where `other` is not 0; none for a file
// the set does not hold.
inline std::optional<SceneCase> sceneCase(const char* file, int other = 0)
{
    const QList<SceneCase> scenes = sceneCases();
    for (const SceneCase& scene : scenes) {
        if (scene.file == QLatin1String(file)) return overOtherScene(scene, other);
    }
    return std::nullopt;
}

}  // namespace tolveramin::testing
