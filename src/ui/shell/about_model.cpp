/*
 * Serves the texts of the "about" window from constant tables and opens two folders through a
 * callback. The tables hold UTF-8 Russian; the QVariantList getters turn them into maps for QML
 * and pass the translatable parts through L10n at each call, so nothing translated is stored. The
 * pages are the exception: they go out in Russian, because that text is also their identifier. The
 * package folder is looked up on disk anew for each question and each opening, and the callback is
 * the object's only state.
 */
#include "ui/shell/about_model.h"

#include "core/data_folder.h"
#include "features/l10n.h"

#include <QCoreApplication>
#include <QDir>
#include <QVariantMap>

namespace tolveramin {

using namespace Qt::StringLiterals;

namespace {

// The libraries the program is built on and the parts of its optional voice pack, with the
// fonts and icons it carries. The libraries come with the system's packages (each with its
// licence under /usr/share/doc); the voice pack is downloaded with its licences.
constexpr AboutModel::Component kComponents[] = {
    {"Qt 6", "The Qt Company and Qt contributors", "окна, сеть и фоновые задачи программы", "LGPL-3.0-only",
     "https://www.qt.io"},
    {"QCoro", "Daniel Vrátil and QCoro contributors", "пошаговые задачи без блокировки окна", "MIT",
     "https://github.com/qcoro/qcoro"},
    {"Tesseract", "Tesseract OCR contributors", "распознавание текста субтитров", "Apache-2.0",
     "https://github.com/tesseract-ocr/tesseract"},
    {"Leptonica", "Dan Bloomberg", "подготовка снимков к распознаванию", "BSD-2-Clause", "http://www.leptonica.org"},
    {"XCB", "X.Org Foundation", "список окон и захват экрана X11 и XWayland", "X11",
     "https://xcb.freedesktop.org"},
    {"Hunspell", "László Németh and Hunspell contributors", "проверка распознанных слов по словарю",
     "LGPL-2.1-or-later", "https://hunspell.github.io"},
    {"ICU", "Unicode, Inc.", "работа с текстом: буквы, слова, регистр", "Unicode-DFS-2016",
     "https://icu.unicode.org"},
    {"CLD2", "Google", "определение языка текста", "Apache-2.0", "https://github.com/CLD2Owners/cld2"},
    {"eSpeak NG", "eSpeak NG contributors", "локальная озвучка на этом компьютере", "GPL-3.0-or-later",
     "https://github.com/espeak-ng/espeak-ng"},
    {"Apertium", "Apertium project", "перевод без интернета", "GPL-2.0-or-later", "https://www.apertium.org"},
    {"PocketSphinx", "CMU Sphinx, Carnegie Mellon University", "распознавание английской речи", "BSD-2-Clause",
     "https://github.com/cmusphinx/pocketsphinx"},
    {"libpulse", "PulseAudio developers", "звук: приглушение игры, захват и вывод голоса", "LGPL-2.1-or-later",
     "https://www.freedesktop.org/wiki/Software/PulseAudio/"},
    {"FFmpeg", "FFmpeg developers", "чтение и запись видео и звука", "LGPL-2.1-or-later", "https://ffmpeg.org"},
    {"SoundTouch", "Olli Parviainen", "ускорение речи без смены высоты голоса", "LGPL-2.1-or-later",
     "https://www.surina.net/soundtouch/"},
    {"libebur128", "Jan Kokemüller", "выравнивание громкости", "MIT", "https://github.com/jiixyj/libebur128"},
    {"libsndfile", "Erik de Castro Lopo and libsndfile contributors", "чтение и запись звуковых файлов",
     "LGPL-2.1-or-later", "https://libsndfile.github.io/libsndfile/"},
    {"libsecret", "GNOME Project", "хранение ключей в связке ключей", "LGPL-2.1-or-later",
     "https://gitlab.gnome.org/GNOME/libsecret"},
    {"cpp-httplib", "Yuji Hirose", "локальный сервер голосов", "MIT", "https://github.com/yhirose/cpp-httplib"},
    {"JSON for Modern C++", "Niels Lohmann", "файлы настроек и ответы сервисов", "MIT",
     "https://github.com/nlohmann/json"},
    {"Piper voices", "Michael Hansen (Rhasspy)", "голоса необязательного набора", "MIT",
     "https://huggingface.co/rhasspy/piper-voices"},
    {"Python", "Python Software Foundation", "среда необязательного набора голосов", "PSF-2.0",
     "https://www.python.org"},
    {"Inter", "Rasmus Andersson", "шрифт интерфейса", "OFL-1.1", "https://rsms.me/inter/"},
    {"Bootstrap Icons", "The Bootstrap Authors", "значки интерфейса", "MIT", "https://icons.getbootstrap.com"},
};

// Neighbouring literals join into one string, and that whole string is handed to L10n::tr. The
// space that ends a piece is therefore part of the text: without it two words would run together
// and the translation would be asked for a different string. The points reach the page in the
// order of this table.
constexpr AboutModel::PrivacyPoint kPrivacy[] = {
    {"rectangle.dashed", "Экран",
     "Субтитры читаются из выбранного окна прямо на этом компьютере, через захват X11 или XWayland. Снимки "
     "экрана не сохраняются и никуда не отправляются."},
    {"waveform", "Звук",
     "Звук игры или видео берётся у звукового сервера (PulseAudio или PipeWire) и обрабатывается на этом "
     "компьютере: чтобы приглушать игру, определять пол говорящего, распознавать речь и узнавать героев по "
     "голосу. Записи не сохраняются; хранятся только голосовые отпечатки героев (наборы чисел, из них нельзя "
     "восстановить голос). Если для речи без субтитров выбрано распознавание OpenAI, звук этих реплик "
     "отправляется в OpenAI."},
    {"cloud", "Облачные сервисы",
     "Только если вы их выбрали: текст реплик уходит в выбранный сервис перевода или озвучки по вашему ключу. "
     "Бесплатный перевод без ключа отправляет текст в MyMemory. Файлы для своего голоса ElevenLabs уходят в "
     "ElevenLabs."},
    {"key", "Ключи",
     "Ключи API хранятся на этом компьютере в связке ключей вашей учётной записи (GNOME Keyring или KWallet), "
     "прочитать их может только ваша учётная запись. Каждый ключ отправляется только в тот сервис, которому "
     "он принадлежит."},
    {"internaldrive", "Ваши данные",
     "Журнал, герои, голоса, настройки и диагностика хранятся только на этом компьютере, в папке данных "
     "программы."},
    {"hand.raised", "Без слежки",
     "Ни рекламы, ни аналитики. При установке набора голосов модели скачиваются с GitHub, PyPI и Hugging Face: "
     "как при любой загрузке, они видят ваш IP-адрес."},
};

// The order must follow the Page enum, since the index here is cast to Page and back: "Лицензии"
// stands at 1, which is Page::Licenses. A new page needs its title at the same position as its
// enum value.
constexpr const char* kPageTitles[] = {"О программе", "Лицензии", "Конфиденциальность"};

// The Russian text itself is what L10n::tr receives, so rewording a role or a privacy text in the
// tables also changes what is asked of the translation. The tables hold Cyrillic, hence the UTF-8
// conversion.
QString shown(const char* russian) { return L10n::tr(QString::fromUtf8(russian)); }

}  // namespace

// The callback is kept as long as the model lives, so whatever it captures must last as long. It
// may be empty; both opening methods test it first, because calling an empty std::function throws.
AboutModel::AboutModel(OpenFolder open, QObject* parent) : QObject(parent), m_open(std::move(open)) {}

// Only the exact Russian title matches, case included; a title already translated for display
// gives none.
std::optional<AboutModel::Page> AboutModel::pageFromTitle(const QString& title)
{
    for (int i = 0; i < int(std::size(kPageTitles)); ++i)
        if (title == QString::fromUtf8(kPageTitles[i])) return Page(i);
    return std::nullopt;
}

// The page must be one of the enum's values, as its number is used as the index directly.
QString AboutModel::title(Page page) { return QString::fromUtf8(kPageTitles[int(page)]); }

// The two parts are handled separately: an empty version with build "27" reads "— (27)", and with
// both empty only the dash is left.
QString AboutModel::versionText(const QString& version, const QString& build)
{
    const QString shown = version.isEmpty() ? u"—"_s : version;
    return build.isEmpty() ? shown : shown + u" ("_s + build + u')';
}

// Both spans look into constant arrays that last as long as the program, so callers may keep them
// and the pointers inside.
std::span<const AboutModel::Component> AboutModel::allComponents() { return kComponents; }
std::span<const AboutModel::PrivacyPoint> AboutModel::allPrivacyPoints() { return kPrivacy; }

// Only the role is translated. In Russian, the FFmpeg entry reads "FFmpeg developers · чтение и
// запись видео и звука".
QString AboutModel::credit(const Component& component)
{
    return QString::fromUtf8(component.author) + u" · "_s + shown(component.role);
}

// With "python3.11" in `lib` the result is `lib` + "/python3.11/site-packages". The folder's name
// carries the Python version, so it is searched for by its beginning and not spelled out. The
// match is case-sensitive, and with several such entries the listing's order decides, not the
// version number.
std::optional<QString> AboutModel::packagesFolder(const QString& lib)
{
    const QDir dir(lib);
    if (!dir.exists()) return std::nullopt;
    // The listing's own order, as the folder gives it.
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& entry : entries)
        if (entry.startsWith(u"python"_s)) return dir.filePath(entry + u"/site-packages"_s);
    return std::nullopt;
}

// Both packagesExist() and openPackagesFolder() start from this path, so the check and the opening
// look in the same place.
QString AboutModel::packagesLib() { return DataFolder::file(u"LocalTTS/venv/lib"_s); }

// No build number is passed, so the text has no brackets; an empty application version shows as
// the dash.
QString AboutModel::version() const { return versionText(QCoreApplication::applicationVersion(), {}); }

QVariantList AboutModel::pages() const
{
    QVariantList out;
    // The value stays in Russian because pageFromTitle() compares with the Russian titles; a
    // translated value would match no page.
    for (const char* page : kPageTitles)
        out << QVariantMap{{u"value"_s, QString::fromUtf8(page)}, {u"title"_s, QString::fromUtf8(page)}};
    return out;
}

QVariantList AboutModel::components() const
{
    QVariantList out;
    // The keys are plain strings that the compiler does not check against their readers in QML, so
    // a key renamed here must be renamed there too.
    for (const Component& c : kComponents)
        out << QVariantMap{{u"name"_s, QString::fromUtf8(c.name)},
                           {u"url"_s, QString::fromUtf8(c.url)},
                           {u"credit"_s, credit(c)},
                           {u"license"_s, QString::fromUtf8(c.license)}};
    return out;
}

QVariantList AboutModel::privacy() const
{
    QVariantList out;
    for (const PrivacyPoint& p : kPrivacy)
        out << QVariantMap{
            {u"icon"_s, QString::fromUtf8(p.icon)}, {u"title"_s, shown(p.title)}, {u"text"_s, shown(p.text)}};
    return out;
}

// True means that an entry beginning with "python" was found, not that "site-packages" exists in
// it.
bool AboutModel::packagesExist() const { return packagesFolder(packagesLib()).has_value(); }

void AboutModel::openPackagesFolder() const
{
    // The folder is looked up again instead of relying on an earlier packagesExist(), as the pack
    // may have come or gone since. Without a folder nothing happens.
    if (const std::optional<QString> folder = packagesFolder(packagesLib()); folder && m_open) m_open(*folder);
}

void AboutModel::openDataFolder() const
{
    // This comes first so that the folder is there when the callback gets its path.
    DataFolder::ensure();
    if (m_open) m_open(DataFolder::path());
}

}  // namespace tolveramin
