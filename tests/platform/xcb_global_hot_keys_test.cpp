// The shortcuts as key grabs on a private X server: presses made through XTEST (xdotool)
// reach the action, a key another program holds is logged and left out while the others
// work, and switching off and on again registers them anew.
#include "platform/linux/xcb_global_hot_keys.h"

#include "support/wait.h"
#include "support/x11_test_display.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

// m_keys is declared after m_server and so destroyed before it, while the server object still
// exists.
class XcbGlobalHotKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) GTEST_SKIP() << "xdotool is missing";
        ASSERT_TRUE(m_dir.isValid());
        // Set before the hot keys are created, so that the diagnostics log read by log() lands in
        // this test's own directory.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path()));
        ASSERT_TRUE(m_server.start());
        m_keys = std::make_unique<XcbGlobalHotKeys>(m_server.display());
        m_keys->action = [this](quint32 id) { m_pressed << id; };
    }

    // Presses Control+Alt+`letter` on the private server.
    void press(char letter)
    {
        // DISPLAY is changed for the child process only. Waiting for it to finish keeps successive
        // presses in order, and the letter is lowered because an upper-case key name would add
        // Shift to the combination.
        QProcess xdotool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_server.display());
        xdotool.setProcessEnvironment(env);
        xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+") + QChar::fromLatin1(letter).toLower()});
        ASSERT_TRUE(xdotool.waitForFinished(10000));
    }
    // The presses seen once the events have come in.
    QList<quint32> pressedAfter(qsizetype count)
    {
        // Running out of time is no failure here: the caller compares whatever has come, and tests
        // that expect no press wait out the full time.
        testing::waitUntil([&] { return m_pressed.size() >= count; }, 3000);
        testing::waitUntil([] { return false; }, 100);  // and nothing more
        // Empties the list, so each call reports just the presses since the previous one.
        return std::exchange(m_pressed, {});
    }
    QString log() const
    {
        QFile file(m_dir.filePath(QStringLiteral("TOLVERAMIN/diagnostics.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir m_dir;
    testing::PrivateXServer m_server;
    std::unique_ptr<XcbGlobalHotKeys> m_keys;
    QList<quint32> m_pressed;
};

TEST_F(XcbGlobalHotKeysTest, PressesReachTheActionOnlyWhileEnabled)
{
    press('R');
    EXPECT_TRUE(pressedAfter(1).isEmpty()) << "not yet enabled";
    m_keys->enable();
    ASSERT_TRUE(m_keys->enabled());
    for (const char letter : {'R', 'S', 'P', 'L'}) press(letter);
    // The ids follow the order R, S, P, L, from 1 to 4.
    EXPECT_EQ(pressedAfter(4), (QList<quint32>{1, 2, 3, 4}));

    m_keys->disable();
    EXPECT_FALSE(m_keys->enabled());
    press('R');
    EXPECT_TRUE(pressedAfter(1).isEmpty());

    m_keys->enable();
    press('L');
    // Exactly one 4: a grab registered twice would show up as a second entry.
    EXPECT_EQ(pressedAfter(1), QList<quint32>{4});
}

TEST_F(XcbGlobalHotKeysTest, AKeyAnotherProgramHoldsIsLoggedAndTheOthersStillWork)
{
    // Another client grabs Control+Alt+S first.
    xcb_connection_t* other = xcb_connect(m_server.display().toLocal8Bit().constData(), nullptr);
    // xcb_connect() returns an object even on failure, so the error state is tested, not the
    // pointer.
    ASSERT_FALSE(xcb_connection_has_error(other));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(other);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, 's');
    ASSERT_TRUE(codes);
    // Waits for the server's answer, so the grab is in force before enable() tries the same key. A
    // null result means success.
    xcb_generic_error_t* error = xcb_request_check(
        other, xcb_grab_key_checked(other, 1, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, codes[0], XCB_GRAB_MODE_ASYNC,
                                    XCB_GRAB_MODE_ASYNC));
    EXPECT_EQ(error, nullptr);
    std::free(error);
    std::free(codes);
    xcb_key_symbols_free(symbols);

    m_keys->enable();
    EXPECT_TRUE(log().contains(QStringLiteral("hotkey Ctrl+Alt+S not registered: 10"))) << log().toStdString();
    for (const char letter : {'R', 'S', 'P', 'L'}) press(letter);
    // The remaining keys keep their ids; nothing moves up to fill the place of 2.
    EXPECT_EQ(pressedAfter(3), (QList<quint32>{1, 3, 4}));
    // Closing the connection releases the grab, so it stays open until the presses have been
    // checked.
    xcb_disconnect(other);
}

}  // namespace
}  // namespace tolveramin
