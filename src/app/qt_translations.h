#pragma once

#include <QObject>

#include <memory>
#include <vector>

class QTranslator;

namespace tolveramin {

class UILocale;

// Qt's own texts (the file dialog's labels, its buttons, sizes and dates of the widget
// dialogs) in the interface language, from Debian's Qt translation package. Installed at
// construction and again on every change of the interface language. Main thread only.
class QtTranslations final : public QObject {
    Q_OBJECT
public:
    explicit QtTranslations(UILocale& locale, QObject* parent = nullptr);
    ~QtTranslations() override;

    // The catalogues that are installed now, by file name ("qtbase_uk.qm", …); empty when the
    // package is missing, in which case Qt speaks English and the log says so once.
    [[nodiscard]] QStringList installed() const;

private:
    void load();

    UILocale& m_locale;
    std::vector<std::unique_ptr<QTranslator>> m_translators;
    QStringList m_installed;
    bool m_toldMissing = false;
};

}  // namespace tolveramin
