// The sign-in card on screen: its tabs and links under real mouse clicks move it between its
// modes, each mode shows only its own fields and links, and every mode is pictured in both
// interface languages (<build>/artifacts/ui/auth-card-*.png).
#include "account/account_fixture.h"
#include "account/account_sign_in.h"
#include "features/ui_locale.h"
#include "support/quick_scene.h"
#include "ui/account/auth_card_model.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Plugins of statically linked QML modules have to be named in the program, otherwise the linker
// may drop them and the scenes' imports fail when they load.
Q_IMPORT_QML_PLUGIN(Tolveramin_AccountPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_ControlsPlugin)

namespace tolveramin::testing {
namespace {

using namespace Qt::StringLiterals;
using Mode = AuthCardModel::Mode;

// accountStore and accountSignIn are context properties that SetUp hands over under exactly these
// names, and SetUp finds the card by its objectName.
const QByteArray kScene = R"(
import QtQuick
import Tolveramin.Account
Rectangle {
    width: 520; height: 600
    gradient: Gradient {
        GradientStop { position: 0; color: "#2a1d4a" }
        GradientStop { position: 1; color: "#0c0b18" }
    }
    AuthCard {
        objectName: "card"
        anchors.centerIn: parent
        width: 400
        account: accountStore
        signIn: accountSignIn
    }
}
)";

// Opens the card signed out before a test body runs. A test that needs another window resets
// m_view first; from then on shown, click, picture and m_card can't be used, as they work on that
// view.
class AuthCardView : public AccountFixture {
protected:
    // The base class is constructed first, so its store and client already exist when signIn takes
    // them.
    AuthCardView() : signIn(*store, client) {}
    void SetUp() override
    {
        // A skip here leaves out the test body, but TearDown still runs, with m_view still null.
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs scripts/test-env (no DISPLAY)";
        // Saving an image does not create missing directories, so the folder has to exist before
        // the first picture.
        QDir().mkpath(kArtifacts);
        // The store is started and signed out before the scene binds to it, so the card opens in
        // its sign-in mode.
        store->markStarted();
        store->signOutLocally();
        m_view = testing::showQuickScene(dir.path(), kScene, {{u"accountStore"_s, store.get()}, {u"accountSignIn"_s, &signIn}});
        ASSERT_TRUE(m_view);
        QObject* card = m_view->rootObject()->findChild<QObject*>(u"card"_s);
        // A failed assertion in SetUp keeps the test body from running, so the bodies use m_card
        // without checking it.
        ASSERT_NE(card, nullptr);
        m_card = qobject_cast<AuthCardModel*>(card->property("model").value<QObject*>());
        ASSERT_NE(m_card, nullptr);
    }
    void TearDown() override
    {
        // The view goes while the store and signIn its scene refers to are still alive. The
        // language is shared by the whole process, so it is put back to Russian, the language of
        // the messages the tests expect.
        m_view.reset();
        UILocale::shared().setLanguage(UILocale::Russian);
    }
    bool shown(const QString& name) const { return findShownItem(m_view->contentItem(), name) != nullptr; }
    void click(const QString& name)
    {
        clickShownItem(m_view.get(), name);
        // Turns the event loop so the click's effects reach the scene before the caller looks at
        // it.
        QTest::qWait(150);
    }
    void picture(const QString& name)
    {
        // Longer than the wait after a click, to let the card settle before it is grabbed. A
        // picture that can't be saved fails the test without stopping it.
        QTest::qWait(250);
        EXPECT_TRUE(m_view->grabWindow().save(kArtifacts + u"/auth-card-"_s + name + u".png"_s)) << name.toStdString();
    }

    // Loads `text` as a window scene over the given context objects and waits until it shows;
    // none (with the test failed) when it does not.
    QQuickWindow* showScene(QQmlApplicationEngine& engine, const QString& name, const QByteArray& text,
                            std::initializer_list<std::pair<QString, QObject*>> context)
    {
        QFile scene(dir.filePath(name));
        if (!scene.open(QIODevice::WriteOnly)) {
            ADD_FAILURE() << "cannot write " << name.toStdString();
            return nullptr;
        }
        scene.write(text);
        scene.close();
        engine.addImportPath(u"qrc:/qt/qml"_s);
        // Connected before the load, so warnings raised while the scene is built count as failures
        // too, not just those that come later.
        QObject::connect(&engine, &QQmlEngine::warnings, [](const QList<QQmlError>& warnings) {
            for (const QQmlError& e : warnings) ADD_FAILURE() << e.toString().toStdString();
        });
        // Has to come before load, since the scene's bindings look these names up as soon as it is
        // created.
        for (const auto& [key, object] : context) engine.rootContext()->setContextProperty(key, object);
        engine.load(QUrl::fromLocalFile(scene.fileName()));
        // A failed load leaves no root object and a root that is not a window casts to null; both
        // end in the failure below.
        auto* window = engine.rootObjects().size() == 1 ? qobject_cast<QQuickWindow*>(engine.rootObjects().first()) : nullptr;
        if (!window || !QTest::qWaitForWindowExposed(window)) {
            ADD_FAILURE() << name.toStdString() << " did not show";
            return nullptr;
        }
        // The window belongs to the engine, so the caller keeps the engine alive for as long as it
        // uses the pointer.
        return window;
    }

    const QString kArtifacts = QStringLiteral(TOLVERAMIN_BINARY_DIR "/artifacts/ui");
    AccountSignIn signIn;
    std::unique_ptr<QQuickView> m_view;
    // Owned by the scene, not by the fixture: it dangles once m_view is reset.
    AuthCardModel* m_card = nullptr;
};

// Goes by clicks from sign-in to sign-up and back, then to reset and back, and after that sets the
// modes on the model directly for the pictures.
TEST_F(AuthCardView, TabsAndLinksMoveTheCardAndEachModeShowsItsOwnParts)
{
    EXPECT_EQ(m_card->mode(), Mode::SignIn);
    EXPECT_TRUE(shown(u"signInTab"_s) && shown(u"forgotLink"_s) && shown(u"passwordField"_s));
    // With || inside EXPECT_FALSE, a single shown item out of the three is enough to fail.
    EXPECT_FALSE(shown(u"usernameField"_s) || shown(u"codeField"_s) || shown(u"backLink"_s));
    click(u"signUpTab"_s);
    EXPECT_EQ(m_card->mode(), Mode::SignUp);
    EXPECT_TRUE(shown(u"usernameField"_s));
    EXPECT_FALSE(shown(u"forgotLink"_s) || shown(u"resendLink"_s) || shown(u"backLink"_s));
    // The forgot link is hidden in sign-up mode, so the card returns to sign-in before the link is
    // clicked.
    click(u"signInTab"_s);
    click(u"forgotLink"_s);
    EXPECT_EQ(m_card->mode(), Mode::Reset);
    EXPECT_FALSE(shown(u"signInTab"_s) || shown(u"passwordField"_s));
    EXPECT_TRUE(shown(u"emailField"_s) && shown(u"backLink"_s));
    // A bad e-mail shows its message on the card, from the button.
    click(u"cardButton"_s);
    EXPECT_EQ(m_card->shownMessage(), u"Впишите почту, например name@example.com"_s);
    EXPECT_TRUE(shown(u"cardMessage"_s));
    click(u"backLink"_s);
    EXPECT_EQ(m_card->mode(), Mode::SignIn);
    // Leaving the mode takes its message along.
    EXPECT_FALSE(shown(u"cardMessage"_s));

    // Every mode in both languages, for the eye.
    const std::pair<Mode, const char*> modes[] = {{Mode::SignIn, "sign-in"}, {Mode::SignUp, "sign-up"},
                                                  {Mode::Code, "code"}, {Mode::Reset, "reset"},
                                                  {Mode::ResetCode, "reset-code"}, {Mode::NewPassword, "new-password"}};
    m_card->setEmail(u"anna@example.org"_s);
    for (const auto language : {UILocale::Russian, UILocale::Ukrainian}) {
        // The language changes under the live scene, so its texts have to follow without a reload.
        UILocale::shared().setLanguage(language);
        // Two languages by six modes give twelve files, for example auth-card-reset-code-uk.png.
        const QString suffix = language == UILocale::Russian ? u"-ru"_s : u"-uk"_s;
        for (const auto& [mode, name] : modes) {
            m_card->switchTo(mode);
            // Comparing two booleans checks presence and absence at once: ResetCode has the code
            // field but no resend link. There is no wait after switchTo, so visibility has to
            // follow the mode at once.
            EXPECT_EQ(shown(u"codeField"_s), mode == Mode::Code || mode == Mode::ResetCode) << name;
            EXPECT_EQ(shown(u"resendLink"_s), mode == Mode::Code) << name;
            picture(QLatin1String(name) + suffix);
        }
    }
}

// The menu opens as soon as the window is complete; the test finds the entries by the objectName
// accountItems.
const QByteArray kMenuScene = R"(
import QtQuick
import QtQuick.Controls
import Tolveramin.Account
ApplicationWindow {
    width: 640; height: 480
    visible: true
    Menu {
        id: menu
        objectName: "menu"
        AccountMenuItems { objectName: "accountItems"; account: accountStore }
    }
    Component.onCompleted: menu.open()
}
)";

// The account's menu entry: "Удалить аккаунт…" asks first; "Отмена" sends nothing, "Удалить" deletes.
TEST_F(AuthCardView, DeletingTheAccountAsksFirstCancelSendsNothingAndDeleteSignsOut)
{
    m_view.reset();
    const QString id = signedIn();
    // Synced before the scene loads, so the user name is there for the menu title checked below.
    run(store->sync());
    QQmlApplicationEngine engine;
    QQuickWindow* window = showScene(engine, u"menu.qml"_s, kMenuScene, {{u"accountStore"_s, store.get()}});
    ASSERT_NE(window, nullptr);
    QObject* items = window->findChild<QObject*>(u"accountItems"_s);
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->property("title").toString(), u"anna"_s);

    auto* question = items->property("deleteQuestion").value<QObject*>();
    ASSERT_NE(question, nullptr);
    // Forgets the requests of signing in and syncing, so the list checked after the cancel holds
    // just what the question caused.
    service.server().clearRequests();
    QMetaObject::invokeMethod(question, "open");
    QTest::qWait(300);
    EXPECT_TRUE(question->property("visible").toBool());
    EXPECT_TRUE(window->grabWindow().save(kArtifacts + u"/account-delete-question.png"_s));
    QMetaObject::invokeMethod(question, "reject");  // "Отмена"
    // A popup stays visible until its closing transition ends, hence the wait before the check.
    QTest::qWait(300);
    EXPECT_FALSE(question->property("visible").toBool());
    EXPECT_TRUE(service.server().requests().isEmpty());
    EXPECT_EQ(store->phase(), AccountStore::Phase::SignedIn);
    EXPECT_TRUE(service.userExists(id));

    // "Удалить": the account goes at the service and the session here ends.
    QMetaObject::invokeMethod(question, "open");
    QTest::qWait(300);
    QObject* confirm = question->findChild<QObject*>(u"confirmDelete"_s);
    ASSERT_NE(confirm, nullptr);
    // Emits the button's signal directly, which runs its handler without a mouse event.
    QMetaObject::invokeMethod(confirm, "clicked");
    // Deleting goes through the service, so the test waits for the phase itself rather than a
    // fixed time.
    ASSERT_TRUE(waitUntil([&] { return store->phase() == AccountStore::Phase::SignedOut; }));
    EXPECT_FALSE(question->property("visible").toBool());
    EXPECT_FALSE(service.userExists(id));
}

// The content is a Component, so creating it is up to the gate; the objectName inside tells
// whether it is on screen.
const QByteArray kGateScene = R"(
import QtQuick
import QtQuick.Controls
import Tolveramin.Account
ApplicationWindow {
    width: 900; height: 700
    visible: true
    AccountGate {
        objectName: "gate"
        anchors.fill: parent
        account: accountStore
        signIn: accountSignIn
        content: Component { Rectangle { objectName: "content"; color: "#204030" } }
    }
}
)";

// The gate in a window: a reset owed keeps the content behind the new-password card, and a
// link for another account asks in a dialog before it switches.
TEST_F(AuthCardView, TheGateAsksBeforeALinkSwitchesAccounts)
{
    m_view.reset();
    signedIn();
    run(store->sync());
    // Set before the window loads, so the gate starts with a signed-in account that still owes a
    // password.
    store->setNeedsNewPassword(true);
    // A second user with a session of its own, so the link's tokens belong to someone other than
    // the signed-in anna.
    const QString boris = service.addUser(u"boris@example.org"_s, u"secret-1"_s, u"boris"_s);
    const QJsonObject tokens = service.issueSession(boris);
    // Both tokens go in through one arg call, so a percent sign inside the first can't be taken
    // for the second marker.
    const QUrl link(u"tolveramin://auth#access_token=%1&refresh_token=%2"_s.arg(
        tokens.value(u"access_token"_s).toString(), tokens.value(u"refresh_token"_s).toString()));

    QQmlApplicationEngine engine;
    QQuickWindow* window =
        showScene(engine, u"gate.qml"_s, kGateScene, {{u"accountStore"_s, store.get()}, {u"accountSignIn"_s, &signIn}});
    ASSERT_NE(window, nullptr);
    // The fixture's shown looks into m_view, which is null by now, so this one searches the new
    // window.
    const auto shownIn = [&](const QString& name) { return findShownItem(window->contentItem(), name) != nullptr; };
    EXPECT_TRUE(shownIn(u"authCard"_s));
    EXPECT_FALSE(shownIn(u"content"_s));
    QObject* dialog = window->findChild<QObject*>(u"switchAccountDialog"_s);
    ASSERT_NE(dialog, nullptr);

    // handle finishes while the question is still open; the answer comes later through the dialog.
    run(signIn.handle(link));
    QTest::qWait(300);
    ASSERT_TRUE(dialog->property("visible").toBool());
    EXPECT_TRUE(window->grabWindow().save(kArtifacts + u"/account-switch-question.png"_s));
    QMetaObject::invokeMethod(dialog, "reject");
    QTest::qWait(300);
    EXPECT_FALSE(dialog->property("visible").toBool());
    EXPECT_EQ(store->email(), u"anna@example.org"_s);

    // The same link works again after a refusal: rejecting neither uses up its tokens nor blocks a
    // second question.
    run(signIn.handle(link));
    QTest::qWait(300);
    ASSERT_TRUE(dialog->property("visible").toBool());
    QMetaObject::invokeMethod(dialog, "accept");
    // Accepting also lifts the reset owed by the first account: the content appears and the
    // new-password card is gone.
    ASSERT_TRUE(waitUntil([&] { return shownIn(u"content"_s); }));
    EXPECT_EQ(store->email(), u"boris@example.org"_s);
    EXPECT_FALSE(shownIn(u"authCard"_s));
}

}  // namespace
}  // namespace tolveramin::testing
