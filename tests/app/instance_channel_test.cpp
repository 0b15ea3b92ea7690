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
    for (const QByteArray& line : {QByteArray("dub"), QByteArray("dub L2E=\n"), QByteArray("dub !!! L2MubXA0\n"),
                                   InstanceChannel::dubLine(QStringLiteral("relative.mp4"), QStringLiteral("/c.mp4")),
                                   good.trimmed() + " extra"})
        EXPECT_FALSE(InstanceChannel::parseDub(line).has_value()) << line.toStdString();
}

}  // namespace
}  // namespace tolveramin
