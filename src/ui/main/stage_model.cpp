/*
 * Computes the stage's geometry and decides which message, opacity and texts it shows. The
 * rectangles build on each other: imageFrame places the picture, zoneRect lays the subtitle zone
 * over that frame, overlayRect grows the zone into a text box, and lineTop positions the text
 * column inside the box. The non-static methods adapt QML's values, such as a null QVariant for an
 * absent reason or speaker, to the static rules.
 */
#include "ui/main/stage_model.h"

#include "features/l10n.h"

#include <algorithm>

namespace tolveramin {

namespace {
constexpr double kLabelClearance = 4;
}  // namespace

using namespace Qt::StringLiterals;

StageModel::StageModel(QObject* parent) : QObject(parent) {}

QRectF StageModel::imageFrame(QSizeF stage, QSizeF image)
{
    const double w = stage.width(), h = stage.height();
    // The negated comparisons also catch NaN, and they keep a zero height out of the division
    // below.
    if (!(image.width() >= 1) || !(image.height() >= 1)) return {0, 0, w, h};
    const double aspect = image.width() / image.height();
    // The shorter fit wins: a 2:1 picture in a 1000 × 400 stage would need a height of 500, so it
    // becomes 800 × 400 and starts at x = 100.
    const QSizeF size = h < w / aspect ? QSizeF(h * aspect, h) : QSizeF(w, w / aspect);
    return {(w - size.width()) / 2, (h - size.height()) / 2, size.width(), size.height()};
}

QRectF StageModel::zoneRect(QRectF p, double top, double bottom, double width, double midX)
{
    // The arguments are fractions of the frame, and midX is a centre: width 0.6 at midX 0.5 starts
    // at 0.2 of the frame's width.
    return {p.x() + p.width() * (midX - width * 0.5), p.y() + p.height() * top, p.width() * width,
            p.height() * (bottom - top)};
}

QRectF StageModel::overlayRect(QRectF zone, double stageHeight)
{
    const double w = std::max(zone.width(), 200.0), h = std::max(zone.height(), 96.0);
    // It is the box's centre that is held: in a stage 600 high it stays at 544 or above, so a box
    // of the least height 96 ends at 592 at the lowest.
    const double cy = std::min(zone.center().y(), stageHeight - 56);
    return {zone.center().x() - w / 2, cy - h / 2, w, h};
}

double StageModel::lineTop(QRectF box, double columnHeight, QRectF label)
{
    const double centred = (box.height() - columnHeight) / 2;
    const bool across = label.isValid() && label.right() > box.left() && label.left() < box.right();
    // A label beside the box, or wholly below the centred column, leaves the column where it is.
    if (!across || label.top() > box.top() + centred + columnHeight) return centred;
    // The label's bottom is converted to box coordinates. With a box at 100 of height 96 and a
    // column of 40, centred is 28; a label ending at 130 moves the column to 34.
    return std::max(centred, label.bottom() + kLabelClearance - box.top());
}

StageModel::Message StageModel::message(bool stalled, bool paused, bool ready, bool access, bool video)
{
    if (stalled) return Message::Stall;
    if (paused) return Message::Paused;
    if (!ready && access) return video ? Message::VideoHint : Message::GameHint;
    // Without screen access the banner speaks instead.
    return Message::None;
}

double StageModel::pictureOpacity(bool ready, bool running, bool windowChosen, bool hasPreview)
{
    if (!hasPreview) return 0;
    if (ready) return running ? 0.7 : 0.88;
    // The whole-screen screenshot, dimmed behind the hint.
    return windowChosen ? 0 : 0.28;
}

bool StageModel::editorShown(bool showZone, bool running, bool hasPreview, bool video, bool speech)
{
    // Video mode or the speech method alone does not hide the editor; the two together do.
    return showZone && !running && hasPreview && !(video && speech);
}

QString StageModel::speakerLine(const QString& speaker, const QString& gender)
{
    const QString sign = gender == u"female"_s ? u"♀"_s : gender == u"male"_s ? u"♂"_s : u"?"_s;
    return speaker.toUpper() + u' ' + sign;
}

QRectF StageModel::frameFor(double stageWidth, double stageHeight, QSize image) const
{
    return imageFrame({stageWidth, stageHeight}, QSizeF(image));
}

int StageModel::messageFor(bool stalled, const QVariant& paused, bool ready, bool access, bool video) const
{
    // Only the presence of a reason counts, not its text, so an empty string still pauses.
    const bool hasReason = paused.isValid() && !paused.isNull();
    return int(message(stalled, hasReason, ready, access, video));
}

QString StageModel::placeholder(bool running, bool hasPicture) const
{
    if (hasPicture) return {};
    return running ? L10n::tr(u"Жду реплику…"_s) : L10n::tr(u"Здесь появятся субтитры"_s);
}

QString StageModel::speakerFor(const QVariant& speaker, const QString& gender) const
{
    // Without a speaker the line is empty; the gender sign is not shown alone.
    if (!speaker.isValid() || speaker.isNull()) return {};
    return speakerLine(speaker.toString(), gender);
}

QString StageModel::pausedTitle(const QVariant& reason) const
{
    // The whole title is translated, the reason with it ("Пауза: %@").
    return L10n::tr(u"Пауза: "_s + reason.toString());
}

}  // namespace tolveramin
