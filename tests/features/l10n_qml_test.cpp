// The QML side of the localisation: the L10n and UILocale singletons of Tolveramin.Controls
// and the titled controls, in a real QML engine.
#include "core/user_defaults.h"
#include "features/l10n.h"
#include "features/ui_locale.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <memory>

// Pulls in the statically linked plugin of the QML module, which the import in the view below
// depends on.
Q_IMPORT_QML_PLUGIN(Tolveramin_ControlsPlugin)

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;

// A local static is built on first use, so the initialiser below can call this during static
// initialisation. The folder lives until the program exits.
QTemporaryDir& configHome()
{
    static QTemporaryDir dir;
    return dir;
}
// Runs before main, and so before a test stores a language: whatever looks up XDG_CONFIG_HOME
// later gets the temporary folder instead of the user's own.
const bool kPrivateConfig = [] {
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome().path()));
    return true;
}();

// The properties are live bindings or aliases, so reading one from C++ shows what a window would
// show at that moment. The functions are the entry points that call() invokes by name.
const QByteArray kView = R"(
import QtQuick
import Tolveramin.Controls

Item {
    property string plain: L10n.tr("Голоса")
    property string composed: L10n.tr("Читаю субтитры: " + "Окно")
    property string language: L10n.language
    property int enumLanguage: UILocale.language
    property alias buttonText: button.text
    property alias roleButtonText: roleButton.text
    property alias destructiveText: destructive.text
    property alias labelText: label.text
    property alias toggleText: toggle.text
    property alias toggleChecked: toggle.checked
    property int clicks: 0

    function chooseByRawValue(raw) { L10n.language = raw }
    function chooseRussianByEnum() { UILocale.language = UILocale.Russian }
    function clickButton() { button.clicked() }

    TitledButton { id: button; title: "Окно"; onClicked: clicks += 1 }
    TitledRoleButton { id: roleButton; title: "Закрыть"; role: TitledRoleButton.Cancel }
    TitledRoleButton { id: destructive; title: "Выход"; role: TitledRoleButton.Destructive }
    TitledLabel { id: label; title: "Голоса"; iconName: "audio-volume-high" }
    TitledToggle { id: toggle; title: "Звук"; checked: true }
}
)";

// Each test gets a fresh engine and view, but the UILocale object is shared by the whole process,
// so the language is put back to Russian at both ends.
class L10nQmlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kPrivateConfig);
        UILocale::shared().setLanguage(UILocale::Russian);
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(u"qrc:/"_s);
        m_view = create(*m_engine);
        ASSERT_NE(m_view, nullptr);
    }
    void TearDown() override
    {
        // The view goes before the engine that runs its bindings. Deleting null does nothing,
        // which covers a test that has already removed the view.
        delete m_view;
        m_engine.reset();
        UILocale::shared().setLanguage(UILocale::Russian);
    }

    // The caller owns the returned object, which outlives the local component. If the QML does not
    // load, the result is null and the errors are reported here first.
    static QObject* create(QQmlEngine& engine)
    {
        QQmlComponent component(&engine);
        component.setData(kView, QUrl(u"qrc:/l10n_qml_test/View.qml"_s));
        QObject* view = component.create();
        EXPECT_TRUE(component.errors().isEmpty()) << component.errorString().toStdString();
        return view;
    }
    QString text(const char* name) const { return m_view->property(name).toString(); }
    void call(const char* method, const QVariant& argument = {})
    {
        // Untyped QML function parameters are QVariant to the meta-object system, so the argument
        // is passed as one. An invalid variant, the default, means a call without arguments.
        if (argument.isValid())
            QMetaObject::invokeMethod(m_view, method, Q_ARG(QVariant, argument));
        else
            QMetaObject::invokeMethod(m_view, method);
    }

    std::unique_ptr<QQmlEngine> m_engine;
    QObject* m_view = nullptr;
};

TEST_F(L10nQmlTest, PlainBindingsAndTitledControlsFollowTheLanguage)
{
    EXPECT_EQ(text("plain"), u"Голоса"_s);
    EXPECT_EQ(text("buttonText"), u"Окно"_s);
    EXPECT_EQ(text("language"), u"ru"_s);

    call("chooseByRawValue", u"uk"_s);
    // One assignment in QML has to reach the C++ enum, the stored raw value and the bindings, so
    // all three are checked.
    EXPECT_EQ(UILocale::shared().language(), UILocale::Ukrainian);
    EXPECT_EQ(UserDefaults::standard().stringValue(u"uiLanguage"_s), u"uk"_s);
    EXPECT_EQ(text("language"), u"uk"_s);
    EXPECT_EQ(text("plain"), u"Голоси"_s);
    EXPECT_EQ(text("composed"), u"Читаю субтитри: Вікно"_s);
    EXPECT_EQ(text("buttonText"), u"Вікно"_s);
    EXPECT_EQ(text("roleButtonText"), u"Закрити"_s);
    EXPECT_EQ(text("destructiveText"), u"Вихід"_s);
    EXPECT_EQ(text("labelText"), u"Голоси"_s);
    // This word is the same in both languages, so the unchanged text is the right result.
    EXPECT_EQ(text("toggleText"), u"Звук"_s);

    call("chooseRussianByEnum");
    EXPECT_EQ(text("language"), u"ru"_s);
    EXPECT_EQ(text("plain"), u"Голоса"_s);
    EXPECT_EQ(text("buttonText"), u"Окно"_s);
}

TEST_F(L10nQmlTest, ALanguageChangedFromCppReachesTheBindings)
{
    // No QML code runs the change here, so the texts can follow only if the shared object notifies
    // the bindings.
    UILocale::shared().setLanguage(UILocale::Ukrainian);
    EXPECT_EQ(text("plain"), u"Голоси"_s);
    EXPECT_EQ(text("language"), u"uk"_s);
}

TEST_F(L10nQmlTest, AnUnknownRawValueIsIgnored)
{
    // Starting from Ukrainian tells an ignored value apart from a fall back to Russian.
    call("chooseByRawValue", u"uk"_s);
    call("chooseByRawValue", u"en"_s);
    EXPECT_EQ(UILocale::shared().language(), UILocale::Ukrainian);
    EXPECT_EQ(text("plain"), u"Голоси"_s);
}

TEST_F(L10nQmlTest, TheTitledControlsKeepTheirBehaviour)
{
    EXPECT_TRUE(m_view->property("toggleChecked").toBool());
    call("clickButton");
    EXPECT_EQ(m_view->property("clicks").toInt(), 1);
}

// The shared UILocale is offered to every engine; a destroyed engine must not take it along.
TEST_F(L10nQmlTest, TheSharedLocaleOutlivesAnEngine)
{
    delete m_view;
    // Cleared so that TearDown does not delete the view a second time.
    m_view = nullptr;
    m_engine.reset();

    QQmlEngine second;
    second.addImportPath(u"qrc:/"_s);
    // Declared after the engine, so it is destroyed before it.
    std::unique_ptr<QObject> view(create(second));
    ASSERT_NE(view, nullptr);
    UILocale::shared().setLanguage(UILocale::Ukrainian);
    EXPECT_EQ(view->property("plain").toString(), u"Голоси"_s);
}

}  // namespace
}  // namespace tolveramin
