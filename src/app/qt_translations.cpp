#include "app/qt_translations.h"

#include "core/diagnostics.h"
#include "features/ui_locale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tolveramin {

namespace {

// The catalogues whose texts the program shows: widgets and platform dialogs, and Qt Quick.
constexpr const char* kCatalogues[] = {"qtbase", "qtdeclarative"};

}  // namespace

QtTranslations::QtTranslations(UILocale& locale, QObject* parent) : QObject(parent), m_locale(locale)
{
    load();
    connect(&m_locale, &UILocale::languageChanged, this, &QtTranslations::load);
}

QtTranslations::~QtTranslations()
{
    for (const auto& t : m_translators) QCoreApplication::removeTranslator(t.get());
}

QStringList QtTranslations::installed() const { return m_installed; }

void QtTranslations::load()
{
    for (const auto& t : m_translators) QCoreApplication::removeTranslator(t.get());
    m_translators.clear();
    m_installed.clear();
    const QString suffix = m_locale.language() == UILocale::Ukrainian ? QStringLiteral("uk") : QStringLiteral("ru");
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* catalogue : kCatalogues) {
        auto translator = std::make_unique<QTranslator>();
        const QString name = QString::fromLatin1(catalogue) + u'_' + suffix;
        if (!translator->load(name, folder)) continue;
        QCoreApplication::installTranslator(translator.get());
        m_installed << name + QStringLiteral(".qm");
        m_translators.push_back(std::move(translator));
    }
    if (m_installed.isEmpty() && !m_toldMissing) {
        m_toldMissing = true;
        Diagnostics::write(QStringLiteral("qt translations: none for \"") + suffix + QStringLiteral("\" in ") + folder);
    }
}

}  // namespace tolveramin
