#include "app/qt_translations.h"

#include "core/diagnostics.h"
#include "features/ui_locale.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tolveramin {

namespace {

// The catalogues whose texts the program shows: widgets and platform dialogs, and Qt Quick.
constexpr const char* kCatalogues[] = {"qtbase", "qtdeclarative"};

// The widget file dialog's list with its sizes and dates in the default locale (the interface
// language) rather than the desktop's, and its folders called as the dialog's own catalogue
// calls them. The columns are those of QFileSystemModel.
class FileListTexts final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid()) return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QLocale locale;
        switch (index.column()) {
        case 1:
            if (!files->isDir(source)) return locale.formattedDataSize(files->size(source));
            break;
        case 2:
            if (files->isDir(source)) return QCoreApplication::translate("QFileDialog", "Folder");
            break;
        case 3:
            return locale.toString(files->lastModified(source), QLocale::ShortFormat);
        default:
            break;
        }
        return QIdentityProxyModel::data(index, role);
    }
};

}  // namespace

QtTranslations::QtTranslations(UILocale& locale, QObject* parent) : QObject(parent), m_locale(locale)
{
    load();
    connect(&m_locale, &UILocale::languageChanged, this, &QtTranslations::load);
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) qApp->installEventFilter(this);
}

QtTranslations::~QtTranslations()
{
    for (const auto& t : m_translators) QCoreApplication::removeTranslator(t.get());
}

bool QtTranslations::eventFilter(QObject* watched, QEvent* event)
{
    // Shown, a widget file dialog is the program's own (the desktop's dialogs are no
    // QFileDialog); the list is swapped before its window is mapped.
    if (event->type() == QEvent::Show)
        if (auto* dialog = qobject_cast<QFileDialog*>(watched); dialog && !dialog->proxyModel())
            dialog->setProxyModel(new FileListTexts(dialog));
    return QObject::eventFilter(watched, event);
}

QStringList QtTranslations::installed() const { return m_installed; }

void QtTranslations::load()
{
    for (const auto& t : m_translators) QCoreApplication::removeTranslator(t.get());
    m_translators.clear();
    m_installed.clear();
    const bool ukrainian = m_locale.language() == UILocale::Ukrainian;
    const QString suffix = ukrainian ? QStringLiteral("uk") : QStringLiteral("ru");
    QLocale::setDefault(QLocale(ukrainian ? QLocale::Ukrainian : QLocale::Russian, ukrainian ? QLocale::Ukraine : QLocale::Russia));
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
