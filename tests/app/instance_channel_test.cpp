/*
 * Checks how a second launch hands a file dub or a link to the copy already running. One
 * InstanceChannel listens on the test's thread while the static send functions play the second
 * launch from a worker thread, and signal spies show what arrived. XDG_RUNTIME_DIR has to point at
 * a temporary folder before listen() and the send, so that both ends meet there. The line formats
 * are also tested alone, by building and parsing lines without a channel.
 */
#include "app/instance_channel.h"

#include "support/wait.h"

#include <QFuture>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

TEST(InstanceChannel, AFileDubIsHandedToTheRunningCopy)
{
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    InstanceChannel channel;
    ASSERT_TRUE(channel.listen());
    QSignalSpy dubs(&channel, &InstanceChannel::dubRequested);

    // Paths with spaces, a dash and Cyrillic letters arrive as they were sent.
    const QString input = QStringLiteral("/видео/Мой фильм.mp4");
    const QString output = QStringLiteral("/видео/Мой фильм — RU.mov");
    // The send may wait up to 2000 ms for the listening side, which lives on this thread, so it
    // runs on another one. The outer wait is longer, so a send that gives up shows as a false
    // result, not as a timeout.
    QFuture<bool> sent = QtConcurrent::run([&] { return InstanceChannel::sendDubToRunning(input, output, 2000); });
    ASSERT_TRUE(testing::waitUntil([&] { return sent.isFinished(); }, 10000));
    EXPECT_TRUE(sent.result());
    ASSERT_EQ(dubs.size(), 1);
    EXPECT_EQ(dubs[0][0].toString(), input);
    EXPECT_EQ(dubs[0][1].toString(), output);
    qunsetenv("XDG_RUNTIME_DIR");
}

TEST(InstanceChannel, DubLinesThatAreNotWholeAreRefused)
{
    const QByteArray good = InstanceChannel::dubLine(QStringLiteral("/a b.mp4"), QStringLiteral("/c.mp4"));
    EXPECT_TRUE(InstanceChannel::parseDub(good).has_value());
    // In turn: no fields, one field instead of two, a malformed field, a relative path, and a
    // third word after a good line, whose line break is trimmed off first.
    for (const QByteArray& line : {QByteArray("dub"), QByteArray("dub L2E=\n"), QByteArray("dub !!! L2MubXA0\n"),
                                   InstanceChannel::dubLine(QStringLiteral("relative.mp4"), QStringLiteral("/c.mp4")),
                                   good.trimmed() + " extra"})
        EXPECT_FALSE(InstanceChannel::parseDub(line).has_value()) << line.toStdString();
}

TEST(InstanceChannel, ALinkGivenToASecondLaunchReachesTheRunningCopy)
{
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    InstanceChannel channel;
    ASSERT_TRUE(channel.listen());
    QSignalSpy links(&channel, &InstanceChannel::linkReceived);
    QSignalSpy commands(&channel, &InstanceChannel::commandReceived);

    // The characters #, &, = and + have to arrive unchanged.
    const QString link = QStringLiteral("tolveramin://auth#access_token=a.b-c&refresh_token=r+1&type=signup");
    QFuture<bool> sent = QtConcurrent::run([&] { return InstanceChannel::sendLinkToRunning(link, 2000); });
    ASSERT_TRUE(testing::waitUntil([&] { return sent.isFinished(); }, 10000));
    EXPECT_TRUE(sent.result());
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0][0].toString(), link);
    EXPECT_EQ(commands.size(), 0);  // the link, not a Show

    // Another scheme is not ours to open.
    sent = QtConcurrent::run([&] { return InstanceChannel::sendLinkToRunning(QStringLiteral("https://example.org/"), 2000); });
    ASSERT_TRUE(testing::waitUntil([&] { return sent.isFinished(); }, 10000));
    // The sender itself learns of the refusal, and the count stays at the one link from before.
    EXPECT_FALSE(sent.result());
    EXPECT_EQ(links.size(), 1);
    qunsetenv("XDG_RUNTIME_DIR");
}

TEST(InstanceChannel, LinkLinesThatAreNotOursAreRefused)
{
    // The scheme is matched whatever its case, and the link comes back as it was written.
    EXPECT_EQ(InstanceChannel::parseLink(InstanceChannel::linkLine(QStringLiteral("TOLVERAMIN://auth#x=1"))),
              QStringLiteral("TOLVERAMIN://auth#x=1"));
    // The over-long link passes the limit by the 13 characters of its scheme part. linkLine()
    // builds such lines without complaint; it is parseLink() that turns them down.
    for (const QByteArray& line :
         {QByteArray("link"), QByteArray("link !!!\n"), InstanceChannel::linkLine(QStringLiteral("file:///etc/passwd")),
          InstanceChannel::linkLine(QStringLiteral("tolveramin://") + QString(InstanceChannel::kMaxLinkChars, u'a')),
          InstanceChannel::linkLine(QStringLiteral("tolveramin://auth")).trimmed() + " extra"})
        EXPECT_FALSE(InstanceChannel::parseLink(line).has_value()) << line.toStdString();
}

}  // namespace
}  // namespace tolveramin
