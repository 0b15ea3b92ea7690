/*
 * Checks what the model behind the "about" window offers, without opening a window: page titles,
 * the version line, the folders, the credits and the privacy texts. The static functions are tried
 * on tables of cases, while the folder actions run on a model whose opener only records the paths
 * it is handed. The data folder is steered by XDG_DATA_HOME and the translations by the shared
 * UILocale, so a test that changes either puts it back at its end.
 */
#include "ui/shell/about_model.h"

#include "features/l10n.h"
#include "features/ui_locale.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;

// A page is keyed by its exact Russian title, whatever the interface language. A title in another
// language, in other capitals or empty gives nullopt, not a default page.
TEST(AboutModel, PagesAreFoundByTheirRussianTitleOnly)
{
    const struct {
        QString title;
        std::optional<AboutModel::Page> page;
    } cases[] = {
        {u"О программе"_s, AboutModel::Page::About},
        {u"Лицензии"_s, AboutModel::Page::Licenses},
        {u"Конфиденциальность"_s, AboutModel::Page::Privacy},
        {u"Licenses"_s, std::nullopt},
        {u"Ліцензії"_s, std::nullopt},
        {u"лицензии"_s, std::nullopt},
        {u""_s, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(AboutModel::pageFromTitle(c.title), c.page) << c.title.toStdString();
    // title() and pageFromTitle() must undo each other, so a title changed on one side alone fails
    // here.
    for (auto page : {AboutModel::Page::About, AboutModel::Page::Licenses, AboutModel::Page::Privacy})
        EXPECT_EQ(AboutModel::pageFromTitle(AboutModel::title(page)), page);
}

// The dash takes the place of the version only; a missing build drops its brackets as well, so two
// empty values leave a bare dash.
TEST(AboutModel, VersionReadsWithItsBuildAndADashForNoVersion)
{
    const struct {
        QString version, build, shown;
    } cases[] = {
        {u"1.4"_s, u"27"_s, u"1.4 (27)"_s},
        {u"1.4"_s, u""_s, u"1.4"_s},
        {u""_s, u"27"_s, u"— (27)"_s},
        {u""_s, u""_s, u"—"_s},
    };
    for (const auto& c : cases) EXPECT_EQ(AboutModel::versionText(c.version, c.build), c.shown);
}

// The folder is worked out from the name of the python entry: site-packages is never made here,
// yet its path is expected. Whether it can be used is a separate question from where it would be.
TEST(AboutModel, PackagesFolderIsTheFirstPythonEntrysSitePackages)
{
    const struct {
        const char* what;
        QStringList entries;  // folders made under "lib"; none: no "lib" at all
        bool makeLib;
        QString found;        // relative to "lib"; empty: none
    } cases[] = {
        {"no lib folder", {}, false, {}},
        {"empty lib", {}, true, {}},
        {"python3.12 without site-packages", {u"python3.12"_s}, true, u"python3.12/site-packages"_s},
        {"other entries only", {u"pkgconfig"_s, u"perl5"_s}, true, {}},
        {"python among others", {u"pkgconfig"_s, u"python3.11"_s}, true, u"python3.11/site-packages"_s},
    };
    for (const auto& c : cases) {
        // Each case gets its own root, so folders made for one cannot be found by the next.
        QTemporaryDir root;
        const QString lib = root.filePath(u"venv/lib"_s);
        if (c.makeLib) ASSERT_TRUE(QDir().mkpath(lib));
        for (const QString& entry : c.entries) ASSERT_TRUE(QDir().mkpath(lib + u'/' + entry));
        const std::optional<QString> folder = AboutModel::packagesFolder(lib);
        if (c.found.isEmpty())
            EXPECT_FALSE(folder) << c.what;
        else
            EXPECT_EQ(folder.value_or(QString()), lib + u'/' + c.found) << c.what;
    }
}

TEST(AboutModel, DataFolderIsMadeWhenMissingAndHandedToTheOpener)
{
    QTemporaryDir home;
    // The model finds its data folder through this variable, so it is set before the first call,
    // and the test stays out of the user's own folder.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QStringList opened;
    const AboutModel model([&](const QString& folder) { opened << folder; });

    EXPECT_FALSE(model.packagesExist());
    model.openPackagesFolder();  // no voice pack: nothing to open
    EXPECT_TRUE(opened.isEmpty());

    model.openDataFolder();
    const QString data = home.filePath(u"TOLVERAMIN"_s);
    ASSERT_EQ(opened, QStringList{data});
    EXPECT_TRUE(QDir(data).exists());

    // Once the voice pack's environment is there, its packages open.
    ASSERT_TRUE(QDir().mkpath(data + u"/LocalTTS/venv/lib/python3.11"_s));
    // The same model answered false above, so the answer follows the disk at each call and is not
    // fixed when the model is made.
    EXPECT_TRUE(model.packagesExist());
    model.openPackagesFolder();
    EXPECT_EQ(opened.last(), data + u"/LocalTTS/venv/lib/python3.11/site-packages"_s);
    qunsetenv("XDG_DATA_HOME");
}

TEST(AboutModel, EveryComponentIsCreditedOnceWithALicenceAndAWebAddress)
{
    QSet<QString> names;
    for (const AboutModel::Component& c : AboutModel::allComponents()) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_FALSE(names.contains(name)) << "credited twice: " << c.name;
        names << name;
        EXPECT_STRNE(c.author, "") << c.name;
        EXPECT_STRNE(c.license, "") << c.name;
        // A licence is given as a single word without spaces, so a full licence title or a
        // sentence fails here.
        EXPECT_FALSE(QString::fromUtf8(c.license).contains(u' ')) << c.name;
        const QUrl url(QString::fromUtf8(c.url));
        EXPECT_TRUE(url.isValid() && (url.scheme() == u"https"_s || url.scheme() == u"http"_s)) << c.name;
    }
    // What the program is built on, its fonts and its icons.
    for (const char* shipped : {"Qt 6", "Tesseract", "eSpeak NG", "Apertium", "PocketSphinx", "FFmpeg", "libpulse",
                                "Hunspell", "ICU", "CLD2", "cpp-httplib", "JSON for Modern C++", "QCoro", "libsecret",
                                "SoundTouch", "libebur128", "libsndfile", "Inter", "Bootstrap Icons"})
        EXPECT_TRUE(names.contains(QString::fromUtf8(shipped))) << shipped;
}

TEST(AboutModel, ShownTextsAreTranslatedButNamesAndAuthorsAreNot)
{
    // credit(), privacy() and L10n::tr() answer in the shared locale's language. In Russian a text
    // with no translation could pass unnoticed.
    UILocale::shared().setLanguage(UILocale::Ukrainian);
    const AboutModel model({});
    for (const AboutModel::Component& c : AboutModel::allComponents()) {
        const QString role = QString::fromUtf8(c.role);
        EXPECT_TRUE(L10n::table().contains(role)) << "no Ukrainian role for " << c.name;
        // The author as written, then " · ", then the role in the interface language.
        EXPECT_EQ(AboutModel::credit(c), QString::fromUtf8(c.author) + u" · "_s + L10n::tr(role));
    }
    const QVariantList privacy = model.privacy();
    // Must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(privacy.size(), qsizetype(AboutModel::allPrivacyPoints().size()));
    for (qsizetype i = 0; i < privacy.size(); ++i) {
        const AboutModel::PrivacyPoint& point = AboutModel::allPrivacyPoints()[i];
        const QVariantMap shown = privacy[i].toMap();
        for (const char* russian : {point.title, point.text}) {
            EXPECT_TRUE(L10n::table().contains(QString::fromUtf8(russian))) << russian;
            // This compares pointers, not texts: the first round holds point.title itself and is
            // matched with the shown title, the second is matched with the shown text.
            EXPECT_EQ(russian == point.title ? shown[u"title"_s] : shown[u"text"_s], L10n::tr(QString::fromUtf8(russian)));
        }
    }
    for (const QVariant& page : model.pages()) {
        const QString title = page.toMap()[u"title"_s].toString();
        EXPECT_TRUE(L10n::table().contains(title)) << title.toStdString();
    }
    // The locale is shared by the whole process, so later tests need Russian back.
    UILocale::shared().setLanguage(UILocale::Russian);
}

}  // namespace
}  // namespace tolveramin
