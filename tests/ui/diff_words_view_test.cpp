// The transcript's word-by-word comparison on screen: each word is its own plain text, so a
// line holding markup shows it as written; changed words carry their marks (red and struck
// through on the subtitle's side, green on a green ground on the spoken side) and nothing
// else does; the words wrap inside the given width, a word longer than the line included.
#include "support/quick_scene.h"
#include "ui/design/word_diff.h"

#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Tolveramin_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_ControlsPlugin)

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;

const QByteArray kScene = R"(
import QtQuick
import Tolveramin.Design
Rectangle {
    width: 220; height: 400
    color: "#2a2733"
    Column {
        x: 10; y: 10; width: 200
        spacing: 20
        DiffWords { objectName: "before"; width: parent.width; words: before; pixelSize: 14 }
        DiffWords { objectName: "after"; width: parent.width; words: after; spoken: true; pixelSize: 14 }
    }
}
)";

bool near(QRgb c, int r, int g, int b, int within = 40)
{
    return std::abs(qRed(c) - r) < within && std::abs(qGreen(c) - g) < within && std::abs(qBlue(c) - b) < within;
}

// How many pixels of the item's rectangle in the window's picture pass `test`.
template <class Test>
int count(const QImage& shot, const QQuickItem* item, Test test)
{
    const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const qreal dpr = shot.devicePixelRatio();
    int n = 0;
    for (int y = int(r.top() * dpr); y < int(r.bottom() * dpr) && y < shot.height(); ++y)
        for (int x = int(r.left() * dpr); x < int(r.right() * dpr) && x < shot.width(); ++x)
            n += test(shot.pixel(x, y));
    return n;
}

QList<QQuickItem*> wordTexts(const QQuickItem* flow)
{
    QList<QQuickItem*> out;
    for (QQuickItem* slot : flow->childItems().first()->childItems())
        for (QQuickItem* child : slot->childItems())
            if (child->property("textFormat").isValid() && child->property("text").isValid()) out << child;
    return out;
}

TEST(DiffWordsView, MarkupShowsAsWrittenOnlyChangedWordsAreMarkedAndTheWordsWrap)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs scripts/test-env (no DISPLAY)";
    const QString longWord = u"Длинноесловокотороеневлезаетвстрокуцеликом"_s;
    const WordDiff::Result diff = WordDiff::compare(u"<b>x</b> я пришол домой &amp; "_s + longWord,
                                                    u"<b>x</b> я пришёл домой &amp; "_s + longWord);
    QTemporaryDir dir;
    auto view = testing::showQuickScene(dir.path(), kScene,
                                        {{u"before"_s, WordDiff::toVariant(diff.before)},
                                         {u"after"_s, WordDiff::toVariant(diff.after)}});
    ASSERT_TRUE(view);
    QQuickItem* before = view->contentItem()->findChild<QQuickItem*>(u"before"_s);
    QQuickItem* after = view->contentItem()->findChild<QQuickItem*>(u"after"_s);
    ASSERT_TRUE(before && after);

    // Every word as written: the markup is text, the entity is not decoded.
    QStringList shown;
    for (QQuickItem* t : wordTexts(before)) shown << t->property("text").toString();
    EXPECT_EQ(shown, (QStringList{u"<b>x</b>"_s, u"я"_s, u"пришол"_s, u"домой"_s, u"&amp;"_s, longWord}));
    const QList<QQuickItem*> afterTexts = wordTexts(after);
    ASSERT_EQ(afterTexts.size(), 6);
    const QFontMetricsF metrics(afterTexts.first()->property("font").value<QFont>());
    EXPECT_GT(afterTexts.first()->property("contentWidth").toDouble(), metrics.horizontalAdvance(u"x"_s) * 3)
        << "the markup was drawn instead of shown";

    // The words wrap inside the width, the long word breaking inside itself.
    for (const QQuickItem* flow : {before, after}) {
        EXPECT_GT(flow->height(), metrics.height() * 2.5);
        for (QQuickItem* word : wordTexts(flow))
            EXPECT_LE(word->mapToItem(flow, QPointF(word->width(), 0)).x(), flow->width() + 0.5);
    }

    QDir().mkpath(QStringLiteral(TOLVERAMIN_BINARY_DIR "/artifacts/ui"));
    QImage shot;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        shot = view->grabWindow();
        return count(shot, before, [](QRgb c) { return near(c, 0xff, 0x9a, 0x9a, 30); }) > 30;
    }, 10000)) << "the dropped word is not drawn in red";
    shot.save(QStringLiteral(TOLVERAMIN_BINARY_DIR "/artifacts/ui/diff-words.png"));

    // Only the changed word carries a mark: red on the subtitle's side, green on the spoken one
    // (a stray pixel or two of a glyph's coloured edge is not a mark).
    auto slotOf = [](const QQuickItem* flow, int index) { return wordTexts(flow).at(index); };
    auto red = [](QRgb c) { return near(c, 0xff, 0x9a, 0x9a, 30); };
    auto green = [](QRgb c) { return near(c, 0x7f, 0xe3, 0xb0, 30); };
    EXPECT_GT(count(shot, slotOf(before, 2), red), 30);
    EXPECT_GT(count(shot, slotOf(after, 2), green), 30);
    // Struck through: one row of the dropped word is red across most of its width.
    const QRect dropped = slotOf(before, 2)->mapRectToScene(QRectF(0, 0, slotOf(before, 2)->width(),
                                                                  slotOf(before, 2)->height())).toRect();
    int widest = 0;
    for (int y = dropped.top(); y <= dropped.bottom(); ++y) {
        int run = 0;
        for (int x = dropped.left(); x <= dropped.right(); ++x) run += red(shot.pixel(x, y));
        widest = std::max(widest, run);
    }
    EXPECT_GT(widest, dropped.width() * 7 / 10);
    for (int i : {0, 1, 3, 4, 5}) {
        EXPECT_LT(count(shot, slotOf(before, i), red), 4) << i;
        EXPECT_LT(count(shot, slotOf(after, i), green), 4) << i;
    }
    // The green ground at 16 % over the card's colour, under the changed word only.
    auto ground = [](QRgb c) { return near(c, 0x37, 0x45, 0x47, 8); };
    EXPECT_GT(count(shot, slotOf(after, 2), ground), 20);
    EXPECT_EQ(count(shot, slotOf(after, 1), ground), 0);
}

}  // namespace
}  // namespace tolveramin
