#pragma once

#include <QObject>

#include <memory>
#include <vector>

class QTranslator;

namespace tolveramin {

class UILocale;

// Qt's own texts (the file dialog's labels, its buttons, sizes and dates of the widget
// dialogs) in the interface language, from Debian's Qt translation package. Installed at
// construction and again on every change of the interface language, with the interface
// language as the default locale (which names file types). The widget file dialog's list
// writes sizes and dates in the desktop's locale and its folders' type in English whatever
// the translations say: each such dialog is given a list that writes them in the interface
// language as it is first shown. Main thread only.
class QtTranslations final : public QObject {
    Q_OBJECT
public:
    explicit QtTranslations(UILocale& locale, QObject* parent = nullptr);
    ~QtTranslations() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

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
