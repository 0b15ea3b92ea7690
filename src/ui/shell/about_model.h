#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <span>

namespace tolveramin {

// The window "about": its three pages, the version text, the credited components with their
// roles and licences, the privacy points, and the two folders it opens (the data folder and
// the Python packages of the optional voice pack). Texts come out in the interface language,
// except names, authors and licence identifiers. Main thread.
class AboutModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(QString version READ version CONSTANT)
    // {value, title}, both the page's Russian title (translated where shown), in page order.
    Q_PROPERTY(QVariantList pages READ pages CONSTANT)
    // {name, url, credit, license}; credit is the author, " · " and the translated role.
    Q_PROPERTY(QVariantList components READ components CONSTANT)
    // {icon, title, text}, translated.
    Q_PROPERTY(QVariantList privacy READ privacy CONSTANT)

public:
    enum class Page { About, Licenses, Privacy };

    struct Component {
        const char* name;
        const char* author;
        const char* role;     // Russian, translated when shown
        const char* license;  // an SPDX identifier
        const char* url;
    };
    struct PrivacyPoint {
        const char* icon;
        const char* title;  // Russian, translated when shown
        const char* text;
    };

    using OpenFolder = std::function<void(const QString& path)>;

    // `open` shows a folder in the file manager.
    explicit AboutModel(OpenFolder open, QObject* parent = nullptr);

    // The page of a Russian title ("О программе", "Лицензии", "Конфиденциальность"); any other
    // text gives none.
    [[nodiscard]] static std::optional<Page> pageFromTitle(const QString& title);
    [[nodiscard]] static QString title(Page page);
    // "1.4" with build "27" reads "1.4 (27)"; an empty version reads "—", an empty build is left out.
    [[nodiscard]] static QString versionText(const QString& version, const QString& build);
    [[nodiscard]] static std::span<const Component> allComponents();
    [[nodiscard]] static std::span<const PrivacyPoint> allPrivacyPoints();
    [[nodiscard]] static QString credit(const Component& component);
    // The voice pack's package folder under `lib` (its Python environment's "lib" folder): the
    // first entry whose name begins with "python", then "site-packages" in it, whether or not
    // that exists. None when `lib` cannot be listed or holds no such entry.
    [[nodiscard]] static std::optional<QString> packagesFolder(const QString& lib);

    [[nodiscard]] QString version() const;
    [[nodiscard]] QVariantList pages() const;
    [[nodiscard]] QVariantList components() const;
    [[nodiscard]] QVariantList privacy() const;
    // Asked each time the licences page is drawn: the pack may have been installed meanwhile.
    Q_INVOKABLE [[nodiscard]] bool packagesExist() const;
    Q_INVOKABLE void openPackagesFolder() const;
    // Creates the data folder when it is missing (a failure is ignored) and opens it.
    Q_INVOKABLE void openDataFolder() const;

private:
    [[nodiscard]] static QString packagesLib();

    OpenFolder m_open;
};

}  // namespace tolveramin
