// The design system's components on a real screen: the test environment's X server with
// Mesa's software OpenGL. Screenshots go to <build>/artifacts/ui.
#include "ui/design/gradient_art.h"

#include "support/quick_items.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtPlugin>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

// The QML modules are linked statically. Naming their plugins here keeps the linker from dropping
// them, without which the imports in the snippets would fail.
Q_IMPORT_QML_PLUGIN(Tolveramin_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_ControlsPlugin)

namespace {

// Creates the folder on demand; an existing one is no error, so each caller can save straight to
// the returned path.
QString artifactPath(const QString& name)
{
    const QString folder = QStringLiteral(TOLVERAMIN_BINARY_DIR "/artifacts/ui");
    QDir().mkpath(folder);
    return folder + u'/' + name;
}

// Brightness of a picture area on the grey scale from 0 to 255. The mean tells black from dark,
// the spread tells a flat colour from a picture.
struct Luma {
    double mean = 0;
    double spread = 0;  // standard deviation
};

// Samples every seventh pixel in both directions, which is enough for an average: a 60 by 60 area
// gives 9 by 9 samples. The area must lie inside the image and must not be empty, since the sum is
// divided by the number of samples.
Luma lumaOf(const QImage& image, QRect area)
{
    double sum = 0, squares = 0;
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); y += 7)
        for (int x = area.left(); x <= area.right(); x += 7) {
            const double l = qGray(image.pixel(x, y));
            sum += l;
            squares += l * l;
            ++n;
        }
    const double mean = sum / n;
    // Variance as the mean of squares minus the square of the mean. For a flat area rounding can
    // make it slightly negative, and the root would then be NaN, so it is held at zero.
    return {mean, std::sqrt(std::max(0.0, squares / n - mean * mean))};
}

// Opens QML in a real window and gathers its warnings, so a test can demand that there were none.
class DesignGallery : public testing::Test {
protected:
    std::unique_ptr<QQuickView> show(const QUrl& source, const QVariantMap& properties = {})
    {
        auto view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // Connected before the source is set, because bindings can already warn while the file
        // loads.
        QObject::connect(view->engine(), &QQmlEngine::warnings, [this](const QList<QQmlError>& list) {
            for (const QQmlError& e : list) m_warnings << e.toString();
        });
        // Initial properties have an effect only when given before the source.
        view->setInitialProperties(properties);
        view->setSource(source);
        // Load errors are added to the same list, so a failed root object can be explained by the
        // message of the test.
        for (const QQmlError& e : view->errors()) m_warnings << e.toString();
        view->show();
        // An expectation and not an assertion, since this function returns a value; the view is
        // handed back even if the window did not appear in time.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return view;
    }

    // Writes the snippet to a numbered file and loads it from there. The number starts again in
    // each test, so later tests overwrite earlier snippets.
    std::unique_ptr<QQuickView> showQml(const QByteArray& qml)
    {
        const QString path = artifactPath(QStringLiteral("snippet-%1.qml").arg(++m_snippets));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(qml);
        // Closed before loading, so the engine reads the complete text.
        file.close();
        return show(QUrl::fromLocalFile(path));
    }

    // Pictures need a real display: the offscreen platform has no working OpenGL context here,
    // and grabs of its windows come back blank.
    static bool realScreen()
    {
        return QGuiApplication::platformName() != QLatin1String("offscreen")
               && QQuickWindow::graphicsApi() != QSGRendererInterface::Software;
    }

    // Counts from the present number, so frames drawn earlier do not help. Gives false after five
    // seconds without enough new ones.
    static bool waitForFrames(QObject* backdrop, int frames)
    {
        const int start = backdrop->property("framesDrawn").toInt();
        return QTest::qWaitFor([&] { return backdrop->property("framesDrawn").toInt() >= start + frames; }, 5000);
    }

    QStringList m_warnings;
    int m_snippets = 0;
};

const QUrl kGallery = QUrl::fromLocalFile(QStringLiteral(TOLVERAMIN_SOURCE_DIR "/tests/ui/gallery/Gallery.qml"));

TEST_F(DesignGallery, ShowsEveryComponentWithoutWarnings)
{
    // The counter belongs to the whole process, so the test looks at the difference. A test that
    // ran earlier may have filled the cache, which is why the check below is an upper limit and
    // not an exact number.
    const int rendersBefore = tolveramin::GradientArt::renderCount();
    auto view = show(kGallery);
    ASSERT_TRUE(view->rootObject()) << m_warnings.join(u'\n').toStdString();
    QObject* backdrop = qvariant_cast<QObject*>(view->rootObject()->property("backdrop"));
    ASSERT_TRUE(backdrop);
    // Without rendering no frames would arrive, and the wait would simply run out.
    if (backdrop->property("rendering").toBool()) {
        EXPECT_TRUE(waitForFrames(backdrop, 3));
    }
    QTest::qWait(200);  // let the fades of the first frames settle
    const QImage shot = view->grabWindow();
    ASSERT_TRUE(shot.save(artifactPath(QStringLiteral("gallery.png"))));
    EXPECT_TRUE(m_warnings.isEmpty()) << m_warnings.join(u'\n').toStdString();

    // Twelve presets and five avatars share the same artwork parameters: at most twelve
    // renders, every other tile is a cache hit.
    EXPECT_LE(tolveramin::GradientArt::renderCount() - rendersBefore, 12);

    // The question mark follows a title only when there is help.
    auto* titled = qvariant_cast<QQuickItem*>(view->rootObject()->property("panelTitle"));
    auto* plain = qvariant_cast<QQuickItem*>(view->rootObject()->property("plainTitle"));
    EXPECT_TRUE(qvariant_cast<QQuickItem*>(titled->property("hintButton"))->isVisible());
    EXPECT_FALSE(qvariant_cast<QQuickItem*>(plain->property("hintButton"))->isVisible());

    // The last card of the column takes the height that is left.
    auto* stack = qvariant_cast<QQuickItem*>(view->rootObject()->property("stack"));
    const QList<QQuickItem*> cards = stack->childItems();
    ASSERT_EQ(cards.size(), 4);
    // The bottom edge of the last card meets the bottom of the stack exactly.
    EXPECT_DOUBLE_EQ(cards.last()->y() + cards.last()->height(), stack->height());
    // Makes sure there is height to spare; otherwise the fill would not be exercised.
    EXPECT_GT(cards.last()->height(), cards.last()->implicitHeight());
    // The other cards keep their natural height and follow each other with a gap of 12.
    for (int i = 0; i + 1 < cards.size(); ++i) {
        EXPECT_DOUBLE_EQ(cards[i]->height(), cards[i]->implicitHeight()) << i;
        EXPECT_DOUBLE_EQ(cards[i + 1]->y(), cards[i]->y() + cards[i]->height() + 12) << i;
    }
}

TEST_F(DesignGallery, HintOpensAndClosesItsBubbleAndWrapsLongText)
{
    auto view = show(kGallery);
    ASSERT_TRUE(view->rootObject()) << m_warnings.join(u'\n').toStdString();
    auto* titled = qvariant_cast<QQuickItem*>(view->rootObject()->property("panelTitle"));
    auto* hint = qvariant_cast<QQuickItem*>(titled->property("hintButton"));
    QObject* bubble = qvariant_cast<QObject*>(hint->property("bubble"));
    // The view's scene starts at the window's corner, so scene coordinates serve directly as the
    // click position.
    const QPoint centre = hint->mapToScene(QPointF(hint->width() / 2, hint->height() / 2)).toPoint();

    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre);
    // Opening may take some frames, so the state is polled instead of read once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bubble->property("opened").toBool(); }, 2000));
    EXPECT_TRUE(hint->property("shown").toBool());
    QTest::qWait(100);
    view->grabWindow().save(artifactPath(QStringLiteral("hint-open.png")));
    auto* text = qvariant_cast<QQuickItem*>(bubble->property("contentItem"));
    // The bubble's text has a fixed width, so a long help text has to grow in lines.
    EXPECT_DOUBLE_EQ(text->width(), 280);
    EXPECT_GT(text->property("lineCount").toInt(), 1);  // wrapped, not cut
    EXPECT_FALSE(text->property("truncated").toBool());

    // The same button closes the bubble: this click falls on the same spot as the first.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bubble->property("visible").toBool(); }, 2000));
    EXPECT_FALSE(hint->property("shown").toBool());
}

TEST_F(DesignGallery, FillLastStackGivesTheLastChildTheSurplus)
{
    auto view = showQml(R"(
import QtQuick
import Tolveramin.Design
FillLastStack {
    width: 200; height: 400; spacing: 10
    Item { implicitHeight: 100 }
    Item { implicitHeight: 50 }
    Item { implicitHeight: 30; visible: false }
    Item { implicitHeight: 80 }
}
)");
    QQuickItem* stack = view->rootObject();
    ASSERT_TRUE(stack);
    // Geometry is read after the polish pass, so that the layout has been applied.
    ASSERT_TRUE(QQuickTest::qWaitForPolish(stack));
    const QList<QQuickItem*> items = stack->childItems();
    struct Expect { int index; double y, height; };
    // The first two items end at 100 and 160 with a gap of 10 after each, so the last starts at
    // 170 and gets 400 - 170 = 230. Index 2 is the hidden item: it is still a child, but takes
    // neither height nor gap.
    for (const Expect& e : {Expect{0, 0, 100}, Expect{1, 110, 50}, Expect{3, 170, 230}}) {
        EXPECT_DOUBLE_EQ(items[e.index]->y(), e.y) << e.index;
        EXPECT_DOUBLE_EQ(items[e.index]->height(), e.height) << e.index;
        EXPECT_DOUBLE_EQ(items[e.index]->width(), 200) << e.index;
    }
    // 100 + 50 + 80 and two gaps of 10. The natural height ignores both the hidden item and the
    // stretching of the last one.
    EXPECT_DOUBLE_EQ(stack->implicitHeight(), 250);
}

TEST_F(DesignGallery, BackdropRendersAMovingPicture)
{
    // The test X server renders in software, where the program holds the backdrop still.
    qputenv("TOLVERAMIN_MOVINGBG", "1");
    // A destructor does the cleanup because a skip or a failed assertion leaves the function
    // early, and the variable would then affect later tests.
    struct Restore { ~Restore() { qunsetenv("TOLVERAMIN_MOVINGBG"); } } restore;
    auto view = showQml(R"(
import QtQuick
import Tolveramin.Design
AnimatedBackground {
    width: 1320; height: 860
    tintHex: 0x8AB8FF
    readonly property var backdrop: view
}
)");
    QObject* backdrop = qvariant_cast<QObject*>(view->rootObject()->property("backdrop"));
    if (!realScreen() || !backdrop->property("rendering").toBool())
        GTEST_SKIP() << "no GPU scene graph here; run under scripts/test-env";
    // The picture is drawn at two thirds of the item's size: 1320 gives 880, and 860 gives 573.3,
    // cut to 573.
    EXPECT_EQ(backdrop->property("drawableSize").toSize(), QSize(880, 573));
    EXPECT_EQ(backdrop->property("framesPerSecond").toInt(), 15);
    ASSERT_TRUE(waitForFrames(backdrop, 3));
    const QImage first = view->grabWindow();
    // Three more frames at 15 per second take about a fifth of a second, in which the picture has
    // to change.
    ASSERT_TRUE(waitForFrames(backdrop, 3));
    const QImage later = view->grabWindow();
    first.save(artifactPath(QStringLiteral("backdrop.png")));

    // The limits are low on purpose of tolerance: they rule out a black or single-coloured window
    // without fixing the artwork.
    const Luma luma = lumaOf(first, first.rect());
    EXPECT_GT(luma.mean, 12) << "black";
    EXPECT_GT(luma.spread, 3) << "one flat colour";
    // The vignette darkens the corners against the middle.
    EXPECT_LT(lumaOf(first, QRect(0, 0, 60, 60)).mean, lumaOf(first, QRect(630, 400, 60, 60)).mean);
    EXPECT_NE(first, later) << "the picture did not move";
}

TEST_F(DesignGallery, BackdropFallsBackToTheVignetteWhenShadersFail)
{
    // The snippet points the backdrop at a folder without shaders as soon as it is complete.
    auto view = showQml(R"(
import QtQuick
import Tolveramin.Design
AnimatedBackground {
    width: 800; height: 500
    readonly property var backdrop: view
    Component.onCompleted: view.shaderFolder = "/nonexistent"
}
)");
    QObject* backdrop = qvariant_cast<QObject*>(view->rootObject()->property("backdrop"));
    // Checked before the skip, so the fallback itself is tested on the offscreen platform too.
    EXPECT_FALSE(backdrop->property("rendering").toBool());
    if (!realScreen()) GTEST_SKIP() << "pictures need the test environment's X server";
    QTest::qWait(100);
    const QImage shot = view->grabWindow();
    shot.save(artifactPath(QStringLiteral("backdrop-fallback.png")));
    // A dark field under the vignette: not black, and darker at the corner than at the
    // middle of the same edge.
    const Luma topMiddle = lumaOf(shot, QRect(380, 0, 40, 40));
    // The area for topMiddle is centred on x = 400, half of the width of 800.
    EXPECT_GT(topMiddle.mean, 5);
    EXPECT_LT(lumaOf(shot, QRect(0, 0, 40, 40)).mean, topMiddle.mean);
}

// The test X server renders with llvmpipe: animating there would keep a core busy.
TEST_F(DesignGallery, BackdropHoldsStillOnASoftwareRenderer)
{
    auto view = showQml(R"(
import QtQuick
import Tolveramin.Design
AnimatedBackground { width: 400; height: 300; readonly property var backdrop: view }
)");
    QObject* backdrop = qvariant_cast<QObject*>(view->rootObject()->property("backdrop"));
    if (!realScreen() || !backdrop->property("rendering").toBool()) GTEST_SKIP() << "no GPU scene graph here";
    // No variable forces the stillness here. The backdrop has to find out for itself, so it is
    // given up to three seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return backdrop->property("frozen").toBool(); }, 3000))
        << "still animating on " << QGuiApplication::platformName().toStdString();
}

TEST_F(DesignGallery, StillBackdropWhenAskedByTheEnvironment)
{
    qputenv("TOLVERAMIN_STILLBG", "");
    auto view = showQml(R"(
import QtQuick
import Tolveramin.Design
AnimatedBackground { width: 400; height: 300; readonly property var backdrop: view }
)");
    // Removed as soon as the view is up, so the value must have been read by then. Nothing between
    // setting and removing can leave the test early.
    qunsetenv("TOLVERAMIN_STILLBG");
    QObject* backdrop = qvariant_cast<QObject*>(view->rootObject()->property("backdrop"));
    // The flag is checked even where no picture can be drawn; the frame count below needs a
    // working renderer.
    EXPECT_TRUE(backdrop->property("frozen").toBool());
    if (!realScreen() || !backdrop->property("rendering").toBool()) GTEST_SKIP() << "no GPU scene graph here";
    QTest::qWait(300);  // settle the first frames
    const int drawn = backdrop->property("framesDrawn").toInt();
    QTest::qWait(400);  // six frames at 15 per second would be due
    // Not one frame more: the count must be equal, not just low.
    EXPECT_EQ(backdrop->property("framesDrawn").toInt(), drawn);
}

}  // namespace

namespace {

TEST_F(DesignGallery, UkrainianInterfaceTranslatesTitleAndHelp)
{
    // The language is a user setting: keep it away from the user's own settings folder.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    auto view = showQml(R"(
import QtQuick
import Tolveramin.Controls
import Tolveramin.Design
Item {
    width: 300; height: 200
    property alias title: title
    function toUkrainian() { L10n.language = "uk" }
    PanelTitle { id: title; y: 120; title: "Голоса"; icon: "waveform"; hint: "Закрыть" }
}
)");
    ASSERT_TRUE(view->rootObject()) << m_warnings.join(u'\n').toStdString();
    auto* title = qvariant_cast<QQuickItem*>(view->rootObject()->property("title"));
    // Finds the first text item below the title at each call, so it shows the current text and not
    // one remembered from before the switch.
    const auto shownTitle = [&] {
        for (QQuickItem* text : title->findChildren<QQuickItem*>())
            if (text->inherits("QQuickText")) return text->property("text").toString();
        return QString();
    };
    EXPECT_EQ(shownTitle(), QString::fromUtf8("Голоса"));
    QMetaObject::invokeMethod(view->rootObject(), "toUkrainian");
    // The same title object is read again, so the switch must reach components that already exist.
    EXPECT_EQ(shownTitle(), QString::fromUtf8("Голоси"));
    auto* hint = qvariant_cast<QQuickItem*>(title->property("hintButton"));
    QObject* bubble = qvariant_cast<QObject*>(hint->property("bubble"));
    auto* text = qvariant_cast<QQuickItem*>(bubble->property("contentItem"));
    // The help text is translated even though its bubble has not been opened.
    EXPECT_EQ(text->property("text").toString(), QString::fromUtf8("Закрити"));
}

}  // namespace

namespace {

// The segmented chips hold no state: what they show is the caller's value, and a tap only reports
// the tapped option's value, also for the chip that is on already. Values here are numbers, to show
// the control compares any value type.
TEST_F(DesignGallery, ChipSegmentShowsTheCallersValueAndReportsEveryTap)
{
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    // The starting value 7 matches none of the options. The tap list is replaced through concat
    // rather than changed in place, because QML signals a change of a var property only on
    // assignment.
    auto view = showQml(R"(
import QtQuick
import Tolveramin.Controls
import Tolveramin.Design
Item {
    width: 360; height: 120
    property int value: 7
    property var taps: []
    property alias chips: chips
    property alias empty: empty
    property alias narrow: narrow
    function toUkrainian() { L10n.language = "uk" }
    ChipSegment {
        id: chips
        width: 340
        chipName: "chip"
        options: [{ value: 0, title: "По субтитрам" }, { value: 1, title: "По голосу" }, { value: 2, title: "Нет такой строки" }]
        selection: parent.value
        onSelected: v => { parent.taps = parent.taps.concat([v]); parent.value = v }
    }
    ChipSegment { id: empty; y: 40; options: [] }
    ChipSegment {
        id: narrow; y: 70; width: 90; chipName: "narrow"
        options: [{ value: "a", title: "Очень длинное название способа озвучки" }]
        selection: "a"
    }
}
)");
    QQuickItem* root = view->rootObject();
    ASSERT_TRUE(root) << m_warnings.join(u'\n').toStdString();
    // Chips are found by the chipName, a hyphen and the option's value, such as "chip-0" or
    // "narrow-a".
    const auto chip = [&](const QString& name) { return tolveramin::testing::findShownItem(root, name); };
    const auto onStates = [&] {
        QList<bool> on;
        for (int i = 0; i < 3; ++i) on << chip(u"chip-%1"_s.arg(i))->property("on").toBool();
        return on;
    };
    const auto label = [&](QQuickItem* c) { return qvariant_cast<QQuickItem*>(c->property("contentItem")); };
    // Looks the chip up at each tap and aims at its middle, so a change of layout between taps
    // does no harm.
    const auto tap = [&](const QString& name) {
        QQuickItem* c = chip(name);
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, c->mapToScene(QPointF(c->width() / 2, c->height() / 2)).toPoint());
    };

    // A value that no option has: every chip is off.
    ASSERT_TRUE(chip(u"chip-0"_s) && chip(u"chip-2"_s));
    EXPECT_EQ(onStates(), (QList<bool>{false, false, false}));

    tap(u"chip-1"_s);
    EXPECT_EQ(root->property("value").toInt(), 1);
    // The chip turns on because the snippet's handler writes the tapped value back into its own
    // property.
    EXPECT_EQ(onStates(), (QList<bool>{false, true, false}));
    tap(u"chip-1"_s);  // on already: reported again
    tap(u"chip-2"_s);
    EXPECT_EQ(root->property("taps").toList(), (QVariantList{1, 1, 2}));
    EXPECT_EQ(onStates(), (QList<bool>{false, false, true}));

    // The caller changing its value moves the chosen chip; the chips share the row's width.
    root->setProperty("value", 0);
    EXPECT_EQ(onStates(), (QList<bool>{true, false, false}));
    double widths = 0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(chip(u"chip-%1"_s.arg(i))->height(), 26) << i;
        widths += chip(u"chip-%1"_s.arg(i))->width();
    }
    // Three chips have two gaps of 4 between them, so the chips' own widths add up to 332 of the
    // 340. The tolerance allows for rounding.
    EXPECT_NEAR(widths + 2 * 4, 340, 0.5);

    // No options: an empty row with nothing to choose.
    auto* empty = qvariant_cast<QQuickItem*>(root->property("empty"));
    EXPECT_DOUBLE_EQ(empty->implicitWidth(), 0);

    // A long title in a narrow chip is cut on one line; the pill stays 26 high.
    QQuickItem* longChip = chip(u"narrow-a"_s);
    ASSERT_TRUE(longChip);
    EXPECT_DOUBLE_EQ(longChip->height(), 26);
    EXPECT_TRUE(label(longChip)->property("truncated").toBool());
    EXPECT_EQ(label(longChip)->property("lineCount").toInt(), 1);

    // Titles go through the interface language; one the table lacks is shown as written.
    QMetaObject::invokeMethod(root, "toUkrainian");
    // The chips were created in Russian, so this reads a title that changed in place.
    EXPECT_EQ(label(chip(u"chip-0"_s))->property("text").toString(), QString::fromUtf8("За субтитрами"));
    EXPECT_EQ(label(chip(u"chip-2"_s))->property("text").toString(), QString::fromUtf8("Нет такой строки"));
    view->grabWindow().save(artifactPath(QStringLiteral("chip-segment.png")));
    EXPECT_TRUE(m_warnings.isEmpty()) << m_warnings.join(u'\n').toStdString();
}

}  // namespace

namespace {

// The two looks of the capsule button, its title through the interface language, an icon-less
// title with no gap before it, and a hit area that is the capsule, not its corners.
TEST_F(DesignGallery, PillButtonLooksAndAnswersOnlyInsideTheCapsule)
{
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    // One button adds 1 and the other 10, so the total tells which of them was pressed.
    auto view = showQml(R"(
import QtQuick
import Tolveramin.Controls
import Tolveramin.Design
Item {
    width: 360; height: 120
    property int presses: 0
    property alias forward: forward
    property alias back: back
    function toUkrainian() { L10n.language = "uk" }
    PillButton { id: forward; x: 10; y: 10; title: "Далее"; symbol: "arrow.right"; primary: true; onClicked: parent.presses++ }
    PillButton { id: back; x: 10; y: 60; title: "Назад"; onClicked: parent.presses += 10 }
}
)");
    QQuickItem* root = view->rootObject();
    ASSERT_TRUE(root) << m_warnings.join(u'\n').toStdString();
    auto* forward = qvariant_cast<QQuickItem*>(root->property("forward"));
    auto* back = qvariant_cast<QQuickItem*>(root->property("back"));
    // Gives a null pointer when the part is not shown, which the icon check below relies on.
    const auto part = [](QQuickItem* button, const char* name) {
        return tolveramin::testing::findShownItem(button, QString::fromLatin1(name));
    };

    // What sets the two looks apart: the filled button has black, heavier text, the plain one
    // white, lighter text.
    struct Look {
        QQuickItem* button;
        QColor ink;
        int weight;
        bool icon;
    };
    for (const Look& look : {Look{forward, Qt::black, QFont::DemiBold, true}, Look{back, Qt::white, QFont::Medium, false}}) {
        QQuickItem* title = part(look.button, "pillTitle");
        ASSERT_TRUE(title);
        EXPECT_DOUBLE_EQ(look.button->height(), 32);
        EXPECT_EQ(title->property("color").value<QColor>(), look.ink);
        EXPECT_EQ(title->property("font").value<QFont>().weight(), look.weight);
        EXPECT_EQ(part(look.button, "pillIcon") != nullptr, look.icon);
        // Without an icon the title starts right at the padding.
        if (!look.icon) EXPECT_DOUBLE_EQ(title->mapToItem(look.button, QPointF()).x(), 16);
    }

    const auto click = [&](QQuickItem* button, QPointF at) {
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, button->mapToScene(at).toPoint());
    };
    // Half of the height of 32, so the click lands on the capsule's middle line.
    click(forward, QPointF(forward->width() / 2, 16));
    EXPECT_EQ(root->property("presses").toInt(), 1);
    // The rounded end has its centre at 16, 16 and a radius of 16. The point 1, 1 is about 21 away
    // from it, inside the button's rectangle but outside the shape.
    click(forward, QPointF(1, 1));  // the corner outside the capsule
    // The opposite corner of the other button, which covers the right end and the lower edge.
    click(back, QPointF(back->width() - 1, 31));
    EXPECT_EQ(root->property("presses").toInt(), 1);
    click(back, QPointF(back->width() / 2, 16));
    // 1 + 10: each button has answered exactly once, so neither corner click got through.
    EXPECT_EQ(root->property("presses").toInt(), 11);

    QMetaObject::invokeMethod(root, "toUkrainian");
    // The title is looked up again after the switch, and the existing button must show the
    // translation.
    EXPECT_EQ(part(forward, "pillTitle")->property("text").toString(), QString::fromUtf8("Далі"));
    view->grabWindow().save(artifactPath(QStringLiteral("pill-button.png")));
    EXPECT_TRUE(m_warnings.isEmpty()) << m_warnings.join(u'\n').toStdString();
}

}  // namespace
