/*
 * Translates the symbol names used by the views into resource paths of SVG files through one
 * constant hash. The table holds only base names; file() looks a symbol up and wraps the result in
 * the resource folder and extension, while symbols() returns the keys alone. Both read the same
 * hash, which is filled on first use and not changed afterwards, so every symbol that is listed
 * also gets a path. Nothing here opens a drawing: a path says that the table has an entry, not
 * that the file loads.
 */
#include "ui/design/symbol_icons.h"

#include <QHash>

namespace tolveramin {
namespace {

// Symbol names as the views write them, and the bundled drawing (Bootstrap Icons, MIT, from
// Debian's bootstrap-icons package; the licence lies beside the files) that stands for each.
const QHash<QString, QString>& table()
{
    // Several symbols may share a drawing, so the table cannot be read backwards: "key",
    // "key.fill" and "key.horizontal.fill" all give key-fill, and "cloud" and "globe" both give
    // globe. The drawing need not resemble the name either; "clock" shows hourglass-split. To add
    // a symbol, write the base name of a bundled file without folder or extension, spelled
    // exactly. SymbolIcon's known only tests that the path is not empty, so a misspelt base name
    // would still count as known while paint() draws nothing. A key written twice compiles, but
    // only one of its values survives.
    static const QHash<QString, QString> files{
        {QStringLiteral("arrow.clockwise"), QStringLiteral("arrow-clockwise")},
        {QStringLiteral("arrow.clockwise.circle.fill"), QStringLiteral("arrow-repeat")},
        {QStringLiteral("arrow.counterclockwise"), QStringLiteral("arrow-counterclockwise")},
        {QStringLiteral("arrow.down.circle"), QStringLiteral("arrow-down-circle")},
        {QStringLiteral("arrow.down.circle.fill"), QStringLiteral("arrow-down-circle-fill")},
        {QStringLiteral("arrow.right"), QStringLiteral("arrow-right")},
        {QStringLiteral("arrow.up.left.and.arrow.down.right"), QStringLiteral("arrows-angle-expand")},
        {QStringLiteral("book.closed.fill"), QStringLiteral("book-fill")},
        {QStringLiteral("book.pages.fill"), QStringLiteral("book-half")},
        {QStringLiteral("calendar"), QStringLiteral("calendar3")},
        {QStringLiteral("camera.viewfinder"), QStringLiteral("camera")},
        {QStringLiteral("captions.bubble.fill"), QStringLiteral("chat-square-text-fill")},
        {QStringLiteral("character.book.closed"), QStringLiteral("journal-text")},
        {QStringLiteral("character.cursor.ibeam"), QStringLiteral("cursor-text")},
        {QStringLiteral("chart.bar.xaxis"), QStringLiteral("bar-chart-fill")},
        {QStringLiteral("checkmark"), QStringLiteral("check-lg")},
        {QStringLiteral("checkmark.circle.fill"), QStringLiteral("check-circle-fill")},
        {QStringLiteral("checkmark.seal.fill"), QStringLiteral("patch-check-fill")},
        {QStringLiteral("clock"), QStringLiteral("hourglass-split")},
        {QStringLiteral("checkmark.shield"), QStringLiteral("shield-check")},
        {QStringLiteral("chevron.down"), QStringLiteral("chevron-down")},
        {QStringLiteral("chevron.left"), QStringLiteral("chevron-left")},
        {QStringLiteral("chevron.right"), QStringLiteral("chevron-right")},
        {QStringLiteral("chevron.up"), QStringLiteral("chevron-up")},
        {QStringLiteral("cloud"), QStringLiteral("globe")},
        {QStringLiteral("creditcard"), QStringLiteral("credit-card")},
        {QStringLiteral("creditcard.fill"), QStringLiteral("credit-card-fill")},
        {QStringLiteral("crown.fill"), QStringLiteral("award-fill")},
        {QStringLiteral("display"), QStringLiteral("display")},
        {QStringLiteral("ear"), QStringLiteral("ear")},
        {QStringLiteral("ellipsis"), QStringLiteral("three-dots")},
        {QStringLiteral("exclamationmark.circle.fill"), QStringLiteral("exclamation-circle-fill")},
        {QStringLiteral("exclamationmark.shield.fill"), QStringLiteral("shield-exclamation")},
        {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("exclamation-triangle-fill")},
        {QStringLiteral("film"), QStringLiteral("film")},
        {QStringLiteral("film.stack"), QStringLiteral("collection-play")},
        {QStringLiteral("folder"), QStringLiteral("folder")},
        {QStringLiteral("forward.fill"), QStringLiteral("fast-forward-fill")},
        {QStringLiteral("gamecontroller"), QStringLiteral("controller")},
        {QStringLiteral("gamecontroller.fill"), QStringLiteral("controller")},
        {QStringLiteral("gauge.with.dots.needle.50percent"), QStringLiteral("speedometer")},
        {QStringLiteral("gauge.with.needle"), QStringLiteral("speedometer2")},
        {QStringLiteral("gearshape"), QStringLiteral("gear")},
        {QStringLiteral("globe"), QStringLiteral("globe")},
        {QStringLiteral("hand.raised"), QStringLiteral("hand-index")},
        {QStringLiteral("hare.fill"), QStringLiteral("lightning-charge-fill")},
        {QStringLiteral("info.circle"), QStringLiteral("info-circle")},
        {QStringLiteral("info.circle.fill"), QStringLiteral("info-circle-fill")},
        {QStringLiteral("internaldrive"), QStringLiteral("folder")},
        {QStringLiteral("key"), QStringLiteral("key-fill")},
        {QStringLiteral("key.fill"), QStringLiteral("key-fill")},
        {QStringLiteral("key.horizontal.fill"), QStringLiteral("key-fill")},
        {QStringLiteral("lightbulb"), QStringLiteral("lightbulb")},
        {QStringLiteral("list.bullet.rectangle"), QStringLiteral("card-list")},
        {QStringLiteral("lock.display"), QStringLiteral("pc-display")},
        {QStringLiteral("lock.fill"), QStringLiteral("lock-fill")},
        {QStringLiteral("macwindow"), QStringLiteral("window")},
        {QStringLiteral("macwindow.on.rectangle"), QStringLiteral("window-stack")},
        {QStringLiteral("menubar.arrow.up.rectangle"), QStringLiteral("menu-app")},
        {QStringLiteral("mic"), QStringLiteral("mic")},
        {QStringLiteral("minus.circle"), QStringLiteral("dash-circle")},
        {QStringLiteral("pause.circle"), QStringLiteral("pause-circle")},
        {QStringLiteral("pause.circle.fill"), QStringLiteral("pause-circle-fill")},
        {QStringLiteral("pause.fill"), QStringLiteral("pause-fill")},
        {QStringLiteral("pencil"), QStringLiteral("pencil")},
        {QStringLiteral("person.2.fill"), QStringLiteral("people-fill")},
        {QStringLiteral("person.3.fill"), QStringLiteral("people-fill")},
        {QStringLiteral("person.crop.circle.badge.checkmark"), QStringLiteral("person-check")},
        {QStringLiteral("person.crop.circle.badge.questionmark"), QStringLiteral("person-exclamation")},
        {QStringLiteral("person.crop.circle.badge.xmark"), QStringLiteral("person-x")},
        {QStringLiteral("person.fill"), QStringLiteral("person-fill")},
        {QStringLiteral("person.wave.2.fill"), QStringLiteral("person-video3")},
        {QStringLiteral("pill"), QStringLiteral("capsule")},
        {QStringLiteral("play.fill"), QStringLiteral("play-fill")},
        {QStringLiteral("play.rectangle"), QStringLiteral("play-btn")},
        {QStringLiteral("play.rectangle.fill"), QStringLiteral("play-btn-fill")},
        {QStringLiteral("plus"), QStringLiteral("plus-lg")},
        {QStringLiteral("puzzlepiece.extension"), QStringLiteral("puzzle")},
        {QStringLiteral("questionmark.circle"), QStringLiteral("question-circle")},
        {QStringLiteral("record.circle"), QStringLiteral("record-circle")},
        {QStringLiteral("rectangle.compress.vertical"), QStringLiteral("arrows-collapse")},
        {QStringLiteral("rectangle.dashed"), QStringLiteral("bounding-box")},
        {QStringLiteral("rectangle.portrait.and.arrow.right"), QStringLiteral("box-arrow-right")},
        {QStringLiteral("safari"), QStringLiteral("compass")},
        {QStringLiteral("slider.horizontal.3"), QStringLiteral("sliders")},
        {QStringLiteral("slider.vertical.3"), QStringLiteral("sliders2-vertical")},
        {QStringLiteral("sparkles"), QStringLiteral("stars")},
        {QStringLiteral("speaker.slash.fill"), QStringLiteral("volume-mute-fill")},
        {QStringLiteral("speaker.wave.1.fill"), QStringLiteral("volume-down-fill")},
        {QStringLiteral("speaker.wave.2.fill"), QStringLiteral("volume-up-fill")},
        {QStringLiteral("square.and.arrow.down"), QStringLiteral("download")},
        {QStringLiteral("square.and.arrow.down.on.square"), QStringLiteral("box-arrow-in-down")},
        {QStringLiteral("square.and.arrow.up"), QStringLiteral("box-arrow-up")},
        {QStringLiteral("stop.fill"), QStringLiteral("stop-fill")},
        {QStringLiteral("text.bubble"), QStringLiteral("chat-text")},
        {QStringLiteral("text.viewfinder"), QStringLiteral("textarea-t")},
        {QStringLiteral("theatermasks.fill"), QStringLiteral("mask")},
        {QStringLiteral("timer"), QStringLiteral("stopwatch")},
        {QStringLiteral("tortoise.fill"), QStringLiteral("hourglass-split")},
        {QStringLiteral("trash"), QStringLiteral("trash")},
        {QStringLiteral("wand.and.sparkles"), QStringLiteral("magic")},
        {QStringLiteral("waveform"), QStringLiteral("soundwave")},
        {QStringLiteral("waveform.badge.magnifyingglass"), QStringLiteral("search")},
        {QStringLiteral("waveform.badge.plus"), QStringLiteral("plus-circle")},
        {QStringLiteral("xmark"), QStringLiteral("x-lg")},
        {QStringLiteral("xmark.octagon"), QStringLiteral("x-octagon")},
        {QStringLiteral("xmark.octagon.fill"), QStringLiteral("x-octagon-fill")},
    };
    // Returned by reference, so that lookups cost no copy. Initialising the static is guarded by
    // the language, and after that there are only reads, which is why calls from several threads
    // need no lock.
    return files;
}

}  // namespace

// The match is exact and case-sensitive, with no shortening to a simpler name: "play.circle" is
// not in the table and does not fall back to "play.fill". An empty symbol is looked up like any
// other and has no entry.
QString SymbolIcons::file(const QString& symbol)
{
    // A find with an end check tells a missing symbol apart from a present one without adding
    // anything to the hash.
    const auto found = table().constFind(symbol);
    // The empty string is the signal for an unknown symbol. SymbolIcon keeps it as its file,
    // reports known as false and skips painting. The check must come before the dereference below,
    // as the end iterator points at no entry.
    if (found == table().constEnd()) return {};
    // The leading colon selects Qt's resource system, so the drawing is not looked for on disk.
    // For example, "play.fill" maps to play-fill and gives
    // :/qt/qml/Tolveramin/Design/icons/play-fill.svg. The folder must match the place where the
    // build puts the icons.
    return QStringLiteral(":/qt/qml/Tolveramin/Design/icons/%1.svg").arg(*found);
}

// Lists what file() can resolve, one name per table entry, as the views write them and not as the
// drawings are called. The list is built anew on each call and belongs to the caller.
QStringList SymbolIcons::symbols()
{
    // QHash keeps no useful order, and Qt seeds its hashing per process, so the keys may come out
    // differently from run to run.
    QStringList names = table().keys();
    // Sorting makes the result stable. It goes by character code, so a plain name comes before its
    // longer forms: "key", "key.fill", "key.horizontal.fill".
    names.sort();
    return names;
}

}  // namespace tolveramin
