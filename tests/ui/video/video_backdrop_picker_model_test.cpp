#include "ui/video/video_backdrop_picker_model.h"

#include "features/l10n.h"
#include "ui/design/backdrop_pictures.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;

// A picture is stored as a JPEG at its own size and announced; the reset removes it and
// announces that too; a file that is no picture changes nothing; a picture that cannot be
// written keeps the old one and says so.
TEST(VideoBackdropPicker, StoresResetsAndKeepsTheOldPictureOnFailure)
{
    L10n::setUkrainian(false);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"backgrounds/video.jpg"_s);
    VideoBackdropPickerModel picker(path);
    EXPECT_FALSE(picker.custom());
    QSignalSpy announced(&VideoBackdrop::shared(), &VideoBackdrop::videoBackdropChanged);

    QImage picture(320, 180, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 40));
    ASSERT_TRUE(picture.save(dir.filePath(u"red.png"_s)));
    picker.choose(QUrl::fromLocalFile(dir.filePath(u"red.png"_s)));
    EXPECT_TRUE(picker.custom());
    EXPECT_TRUE(picker.error().isEmpty());
    EXPECT_EQ(announced.count(), 1);
    QImageReader stored(path);
    EXPECT_EQ(stored.format(), "jpeg");
    const QImage back = stored.read();
    EXPECT_EQ(back.size(), QSize(320, 180));
    EXPECT_NEAR(qRed(back.pixel(160, 90)), 200, 8);
    EXPECT_TRUE(VideoBackdropPickerModel(path).custom());  // read again from the file

    // No picture: nothing happens.
    QFile text(dir.filePath(u"notes.png"_s));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    picker.choose(QUrl::fromLocalFile(text.fileName()));
    EXPECT_EQ(announced.count(), 1);
    EXPECT_TRUE(picker.error().isEmpty());

    // The file cannot be written (a folder stands where it goes): the failure is said and the
    // custom state kept.
    const QString blocked = dir.filePath(u"blocked/video.jpg"_s);
    ASSERT_TRUE(QDir().mkpath(blocked));
    VideoBackdropPickerModel stuck(blocked);
    stuck.choose(QUrl::fromLocalFile(dir.filePath(u"red.png"_s)));
    EXPECT_EQ(stuck.error(), u"Не удалось сохранить картинку."_s);
    EXPECT_EQ(announced.count(), 1);

    picker.reset();
    EXPECT_FALSE(picker.custom());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(announced.count(), 2);
}

}  // namespace
}  // namespace tolveramin
