#include "platform/linux/tesseract_text_recognizer.h"

#include "core/diagnostics.h"

#include <QDir>
#include <QHash>
#include <QFileInfo>

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <cstdlib>
#include <deque>
#include <dlfcn.h>
#include <functional>
#include <limits>
#include <future>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <pthread.h>
#include <thread>
#include <utility>
#include <vector>

namespace tolveramin {

namespace {

constexpr const char* kSystemDataPath = "/usr/share/tesseract-ocr/5/tessdata";

// Locale language → Tesseract model. Only the language part of a code counts ("pt-BR" → por).
struct LanguageRow {
    const char* locale;
    const char* model;
};
constexpr std::array kLanguageRows{
    LanguageRow{"ru", "rus"}, LanguageRow{"uk", "ukr"}, LanguageRow{"en", "eng"}, LanguageRow{"es", "spa"},
    LanguageRow{"pt", "por"}, LanguageRow{"de", "deu"}, LanguageRow{"fr", "fra"}, LanguageRow{"it", "ita"},
    LanguageRow{"pl", "pol"}, LanguageRow{"be", "bel"},
};

// Tesseract's line confidence that separates real text from noise, found on rendered
// subtitles and noise pictures (bench/recognition_bench.cpp prints both distributions).
constexpr float kTesseractCut = 55.0f;

// Page segmentation: the zone holds one to three lines, which may stand apart (a label at the
// side, a centred subtitle), so lines are found as sparse text rather than as one block.
constexpr tesseract::PageSegMode kZoneSegmentation = tesseract::PSM_SPARSE_TEXT;
constexpr tesseract::PageSegMode kScreenSegmentation = tesseract::PSM_SPARSE_TEXT;
// A whole-zone reading is spread over this many engines of its models at most, a band of the
// zone's text rows on each, read at once: most of a reading's time is the engine's pass over
// each line, so two lines read apart take the time of one.
constexpr int kBandEngines = 2;
// The tallest band read apart, in the text's line heights.
constexpr double kBandMostHeight = 1.6;
// A band is read apart only where that saves this share of the reading's time at least.
constexpr double kBandsWorthIt = 0.15;

// A ground this close to the middle of the scale does not tell light text from dark; ink
// differs from its ground by at least this much.
constexpr int kMiddleGround = 40;
constexpr int kInkContrast = 48;
// The spread of the levels between the 5th and the 95th percentile of a ground of one level.
constexpr int kPageSpread = 8;

int luminance(QRgb pixel)
{
    return (qRed(pixel) * 54 + qGreen(pixel) * 183 + qBlue(pixel) * 19) >> 8;
}

// Large text is scaled down to this line height (rows from the top of the tallest letter to
// the bottom of the lowest): Tesseract still reads every mark of it, and its page layout and
// line finding, which cost by the pixel, have less to do. The lines' recognition costs the
// same at any size, since every line is brought to the model's own height.
constexpr int kTargetLineHeight = 30;
// Small text (16 px lines) is scaled up: at its own size the marks that tell Ukrainian ґ from
// г and і from a bar, and a comma from a full stop, are a pixel or two, which the model misses.
constexpr int kSmallLineHeight = 20;
constexpr int kSmallTarget = 32;
// Runs of rows lower than this are no line of text one could read at this size (16 px text
// makes 13-16 rows), but the outline's broken pieces or the scene's streaks: scaling them up
// would only hand Tesseract a picture several times as wide.
constexpr int kSmallestLineHeight = 11;

// Ink counts as a speck of the scene when at most 4 pixels of faint ink lie in the 7 × 7
// square around it (a letter's stroke, the dot over і and a full stop beside its letter all
// have more) and it has no dark outline on three of its four sides (subtitle text on a busy
// picture is outlined or shadowed, a spark of the scene is not, also where it touches a
// letter's outline from one side). Found on rendered lines over noise pictures at 16–60 px.
constexpr int kSpeckReach = 3;
constexpr int kSpeckMostPixels = 4;
constexpr int kOutlineLuminance = 48;
constexpr int kOutlineReach = 4;
constexpr int kOutlineSides = 3;

bool outlined(const QImage& rgb, int x, int y)
{
    constexpr std::array<std::pair<int, int>, 4> kDirections{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
    int sides = 0;
    for (const auto& [dx, dy] : kDirections) {
        for (int k = 1; k <= kOutlineReach; ++k) {
            const int xx = x + dx * k;
            const int yy = y + dy * k;
            if (xx < 0 || yy < 0 || xx >= rgb.width() || yy >= rgb.height()) break;
            if (luminance(reinterpret_cast<const QRgb*>(rgb.constScanLine(yy))[xx]) < kOutlineLuminance) {
                ++sides;
                break;
            }
        }
    }
    return sides >= kOutlineSides;
}

// The specks among `faint` (one byte per pixel of `rgb`, 1 where there is any ink). With
// `outlinedStay` false an outlined speck goes too: ink told by its outline is outlined anyway.
std::vector<uchar> speckMask(const std::vector<uchar>& faint, const QImage& rgb, bool outlinedStay)
{
    const int w = rgb.width();
    const int h = rgb.height();
    const int stride = w + 1;
    std::vector<int> sums(std::size_t(stride) * (h + 1), 0);  // summed-area table of the ink
    for (int y = 0; y < h; ++y) {
        int acc = 0;
        const uchar* mask = faint.data() + std::size_t(y) * w;
        for (int x = 0; x < w; ++x) {
            acc += mask[x];
            sums[std::size_t(y + 1) * stride + x + 1] = sums[std::size_t(y) * stride + x + 1] + acc;
        }
    }
    std::vector<uchar> specks(faint.size(), 0);
    for (int y = 0; y < h; ++y) {
        const int top = std::max(0, y - kSpeckReach);
        const int bottom = std::min(h, y + kSpeckReach + 1);
        const uchar* mask = faint.data() + std::size_t(y) * w;
        for (int x = 0; x < w; ++x) {
            if (!mask[x]) continue;
            const int left = std::max(0, x - kSpeckReach);
            const int right = std::min(w, x + kSpeckReach + 1);
            const int count = sums[std::size_t(bottom) * stride + right] - sums[std::size_t(top) * stride + right]
                - sums[std::size_t(bottom) * stride + left] + sums[std::size_t(top) * stride + left];
            if (count <= kSpeckMostPixels && !(outlinedStay && outlined(rgb, x, y))) specks[std::size_t(y) * w + x] = 1;
        }
    }
    return specks;
}

struct TextRows {
    bool found = false;
    int top = 0;         // first and last row of text
    int bottom = 0;
    int lineHeight = 0;  // of the smaller lines: merged lines never make the text look larger
};

// The runs of rows that hold ink (specks left out); runs under 6 rows are marks, not lines.
TextRows textRows(const std::vector<uchar>& ink, const std::vector<uchar>& specks, int w, int h)
{
    std::vector<std::pair<int, int>> runs;
    for (int y = 0; y < h; ++y) {
        const uchar* mask = ink.data() + std::size_t(y) * w;
        const uchar* speck = specks.empty() ? nullptr : specks.data() + std::size_t(y) * w;
        int count = 0;
        for (int x = 0; x < w && count < 2; ++x) count += mask[x] && !(speck && speck[x]);
        if (count < 2) continue;
        if (!runs.empty() && runs.back().second == y - 1) runs.back().second = y;
        else runs.emplace_back(y, y);
    }
    TextRows rows;
    std::vector<int> heights;
    for (const auto& [top, bottom] : runs) {
        if (bottom - top + 1 < 6) continue;
        heights.push_back(bottom - top + 1);
        rows.top = rows.found ? std::min(rows.top, top) : top;
        rows.bottom = rows.found ? std::max(rows.bottom, bottom) : bottom;
        rows.found = true;
    }
    if (!rows.found) return rows;
    std::sort(heights.begin(), heights.end());
    rows.lineHeight = heights[(heights.size() - 1) / 2];
    return rows;
}

// A full stop closing a line is as small as a speck of the scene, but it sits on the line's
// baseline just after its last letter with no ink beyond it: such a speck is kept. The
// baseline is the lowest row of each run of dense rows (the small letters' bottoms).
constexpr int kStopDenseShare = 4;      // a dense row holds at least 1/4 of the densest row's ink
constexpr int kStopAboveBaseline = 3;   // rows a stop's ink may reach over the baseline
constexpr double kStopLetterGap = 0.5;  // of the line's height: the last letter within it to the left
constexpr double kStopClearRight = 1.0; // of the line's height: no ink within it to the right

void keepClosingStops(std::vector<uchar>& specks, const std::vector<uchar>& ink, int w, const TextRows& rows)
{
    if (!rows.found || rows.lineHeight <= 0) return;
    std::vector<int> counts(std::size_t(rows.bottom - rows.top + 1), 0);
    int densest = 0;
    for (int y = rows.top; y <= rows.bottom; ++y) {
        const std::size_t row = std::size_t(y) * w;
        int count = 0;
        for (int x = 0; x < w; ++x) count += ink[row + x] && !specks[row + x];
        counts[std::size_t(y - rows.top)] = count;
        densest = std::max(densest, count);
    }
    if (densest == 0) return;
    std::vector<int> baselines;
    for (int y = rows.top; y <= rows.bottom; ++y) {
        const bool dense = counts[std::size_t(y - rows.top)] * kStopDenseShare >= densest;
        const bool nextDense = y < rows.bottom && counts[std::size_t(y + 1 - rows.top)] * kStopDenseShare >= densest;
        if (dense && !nextDense) baselines.push_back(y);
    }
    const int gap = std::max(2, int(std::lround(kStopLetterGap * rows.lineHeight)));
    const int clear = std::max(4, int(std::lround(kStopClearRight * rows.lineHeight)));
    const int xHeight = std::max(3, rows.lineHeight / 3);
    const std::vector<uchar> found = specks;  // as found: the stop's own pixels stay specks here
    auto letterInk = [&](int x0, int x1, int y0, int y1) {
        for (int y = std::max(rows.top, y0); y <= std::min(rows.bottom, y1); ++y) {
            const std::size_t row = std::size_t(y) * w;
            for (int x = std::max(0, x0); x <= std::min(w - 1, x1); ++x) {
                if (ink[row + x] && !found[row + x]) return true;
            }
        }
        return false;
    };
    for (const int baseline : baselines) {
        for (int y = baseline - kStopAboveBaseline; y <= baseline + 1; ++y) {
            if (y < rows.top || y > rows.bottom) continue;
            const std::size_t row = std::size_t(y) * w;
            for (int x = 0; x < w; ++x) {
                if (!specks[row + x] || !ink[row + x]) continue;
                // A letter's body, higher than a stop, just before it: not a stop already read.
                if (!letterInk(x - gap, x - 1, baseline - xHeight, baseline - kStopAboveBaseline - 1)) continue;
                // The clear ground beyond it lies in the picture: a word cut out ends at its edge.
                if (x + clear >= w || letterInk(x + 1, x + clear, rows.top, rows.bottom)) continue;
                // Beside ink already kept, such as a stop read anyway, it adds nothing.
                if (letterInk(x - kSpeckReach, x + kSpeckReach, y - kSpeckReach, y + kSpeckReach)) continue;
                specks[row + x] = 0;
            }
        }
    }
}

// On a busy ground the scene leaves ink in the rows above and below the text, so the runs of
// rows that hold any ink can run together into one as tall as the picture: a 30 px line would
// be taken for 190 px and scaled down past reading. A line holds far more ink in its middle
// rows than the scene does in its own: the rows with at least a quarter of the densest row's
// ink make the line's core, and the rows next to it with a little ink (capitals' tops,
// descenders) are added, at most half the core's height each way. On clean text this height
// is 0.55–0.8 of the line's full height (Cyrillic lower case has few ascenders).
constexpr int kCoreShare = 4;          // a core row holds at least 1/4 of the densest row's ink
constexpr int kFringeShare = 12;       // a row beside the core at least 1/12
constexpr int kSmallestCore = 4;       // rows
constexpr double kMergedRuns = 2.5;    // a run this many dense heights tall has taken in the scene
constexpr double kDenseToLine = 1.7;   // a line's height from its dense height

// The height of the densest line's rows, 0 when no core of kSmallestCore rows is found.
int denseLineHeight(const std::vector<uchar>& ink, const std::vector<uchar>& specks, int w, int h)
{
    std::vector<int> counts(std::size_t(h), 0);
    int densest = 0;
    for (int y = 0; y < h; ++y) {
        const uchar* mask = ink.data() + std::size_t(y) * w;
        const uchar* speck = specks.empty() ? nullptr : specks.data() + std::size_t(y) * w;
        int count = 0;
        for (int x = 0; x < w; ++x) count += mask[x] && !(speck && speck[x]);
        counts[std::size_t(y)] = count;
        densest = std::max(densest, count);
    }
    const int core = std::max(2, densest / kCoreShare);
    const int fringe = std::max(2, densest / kFringeShare);
    // The core run with the most ink: one line of a block of several.
    int bestTop = -1, bestBottom = -1;
    qint64 bestInk = 0;
    for (int y = 0; y < h;) {
        if (counts[std::size_t(y)] < core) {
            ++y;
            continue;
        }
        const int top = y;
        qint64 sum = 0;
        while (y < h && counts[std::size_t(y)] >= core) sum += counts[std::size_t(y++)];
        if (y - top >= kSmallestCore && sum > bestInk) {
            bestInk = sum;
            bestTop = top;
            bestBottom = y - 1;
        }
    }
    if (bestTop < 0) return 0;
    const int reach = (bestBottom - bestTop + 1) / 2;
    int top = bestTop, bottom = bestBottom;
    while (top > 0 && bestTop - top < reach && counts[std::size_t(top - 1)] >= fringe) --top;
    while (bottom + 1 < h && bottom - bestBottom < reach && counts[std::size_t(bottom + 1)] >= fringe) ++bottom;
    return bottom - top + 1;
}

// Light text told by what surrounds it rather than by the ground: a pixel belongs to a light
// stroke when dark pixels (an outline, a shadow, a dark ground) stand close on both sides of it
// along a row or a column. A bright sky, snow or a lit wall has no dark pixels around it, so it
// stays ground however bright it is, while the text's outline keeps every letter. The fill's
// own level is then found among the enclosed pixels (most of them are the letters' fill), so
// the ground seen through a letter's hole, enclosed as well, stays out when it is dimmer.
constexpr int kEnclosingDark = 140;    // luminance of an outline or shadow
constexpr int kEnclosedReach = 10;     // farthest dark pixel on one side of a stroke's middle
constexpr int kEnclosedWidth = 18;     // widest light stroke between two dark sides
constexpr int kSealReach = 3;          // an outline this close seals a fill's edge
constexpr int kMostOpenEdge = 25;      // per cent of a piece's edge that may open onto ground
constexpr int kFillMargin = 10;        // fill level: the enclosed pixels' upper share less this
constexpr int kMostOpenOntoFill = 3;   // edges of a piece that open onto ground as bright as the fill

constexpr int kFillReach = 6;          // levels under the fill's that still count as fill
constexpr int kWideFillReach = 16;     // for thin strokes, dimmed by the outline on both sides
constexpr int kEnclosingDarkValue = 100;  // brightest channel of an outline, for coloured fills
constexpr int kEnclosingSoftDark = 185;   // luminance of a thin outline blurred into a bright ground

// Where two thick strokes meet (the corner of «Г», the foot of «д», the middle of «ж») the
// fill runs on along both the row and the column, so the outline is near on neither and the
// joint is not taken for fill: the letter falls apart into pieces with gaps between them, and
// the pieces, which open onto those gaps, are then dropped as ground. A joint is a small patch
// as bright as the fill, away from the picture's edge, with fill on a good part of its rim
// (two to four sides); it becomes fill. The ground seen through a letter's hole or caught
// between outlines touches the outline, not the fill, and stays ground.
constexpr int kJointSize = 12;     // widest and tallest joint, in pixels: bold strokes up to 48 px text
constexpr int kJointFillRim = 25;  // per cent of the joint's rim that is fill

void filledJoints(std::vector<uchar>& ink, const std::vector<uchar>& dark, const std::vector<uchar>& fillLike, int w, int h)
{
    // 1: in a patch looked at; 2: in a patch too large or at the edge, so no joint.
    std::vector<uchar> seen(ink.size(), 0);
    std::vector<std::size_t> members;
    std::vector<std::size_t> stack;
    std::vector<std::size_t> joints;
    constexpr std::array<std::pair<int, int>, 4> kSides{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
    auto inside = [w, h](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h; };
    for (std::size_t start = 0; start < ink.size(); ++start) {
        if (ink[start] || dark[start] || !fillLike[start] || seen[start]) continue;
        // Only a patch beside the fill can be a joint: the bright ground far from any letter is
        // never walked.
        const int sx = int(start % std::size_t(w));
        const int sy = int(start / std::size_t(w));
        if (!std::any_of(kSides.begin(), kSides.end(), [&](const std::pair<int, int>& d) {
                return inside(sx + d.first, sy + d.second) && ink[std::size_t(sy + d.second) * w + sx + d.first];
            }))
            continue;
        members.clear();
        stack.assign(1, start);
        seen[start] = 1;
        int left = sx, right = sx, top = sy, bottom = sy;
        int fillRim = 0, otherRim = 0;
        bool large = false;
        while (!stack.empty() && !large) {
            const std::size_t i = stack.back();
            stack.pop_back();
            members.push_back(i);
            const int x = int(i % std::size_t(w));
            const int y = int(i / std::size_t(w));
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            large = right - left >= kJointSize || bottom - top >= kJointSize;
            for (const auto& [dx, dy] : kSides) {
                if (!inside(x + dx, y + dy)) {
                    large = true;
                    continue;
                }
                const std::size_t j = std::size_t(y + dy) * w + x + dx;
                if (ink[j]) ++fillRim;
                else if (dark[j] || !fillLike[j]) ++otherRim;
                else if (seen[j] == 2) large = true;
                else if (!seen[j]) {
                    seen[j] = 1;
                    stack.push_back(j);
                }
            }
        }
        if (large) {
            for (const std::size_t i : members) seen[i] = 2;
            for (const std::size_t i : stack) seen[i] = 2;
            continue;
        }
        if (fillRim * 100 < (fillRim + otherRim) * kJointFillRim) continue;
        joints.insert(joints.end(), members.begin(), members.end());
    }
    // Only once every patch was judged against the fill as found.
    for (const std::size_t i : joints) ink[i] = 1;
}

// A vivid ground (an orange board, a pink patch) is as bright as white by its brightest channel,
// so where it shows between two letters or inside a letter's hole, both sides close to the
// outline, it passes for fill: the letters come out hollow and glued together. Where a good part
// of the fill is pale (white text), a piece of vivid ink is such ground when it has a pale piece just
// before it in its row (or around it) and the ground around it, outside the outline, is of its
// own colour. A speaker's name in its own colour opens its line, with nothing pale before it,
// and its colour is not the ground's: it stays; so does a line whose fill is coloured.
constexpr int kVividPiece = 30;      // per cent: (brightest − dimmest channel) ÷ brightest of vivid ink
constexpr int kPaleFillShare = 25;   // per cent of the fill's pixels that are pale in white text
constexpr int kSmallestPalePiece = 12;  // pixels: a letter's stroke, not a speck
constexpr int kGroundColourNear = 40;   // channel steps from the piece's mean colour
constexpr int kGroundColourShare = 40;  // per cent of the ground around a piece of its colour

void vividGroundDropped(std::vector<uchar>& ink, const std::vector<uchar>& dark, const QImage& rgb, int w, int h)
{
    auto vividPixel = [&](std::size_t i) {
        const QRgb p = reinterpret_cast<const QRgb*>(rgb.constScanLine(int(i / std::size_t(w))))[i % std::size_t(w)];
        const int high = std::max({qRed(p), qGreen(p), qBlue(p)});
        const int low = std::min({qRed(p), qGreen(p), qBlue(p)});
        return high > 0 && (high - low) * 100 > high * kVividPiece;
    };
    struct Piece {
        int left = 0, top = 0, right = 0, bottom = 0;
        qint64 pixels = 0, vivid = 0;
        qint64 red = 0, green = 0, blue = 0;
        std::vector<std::size_t> members;
    };
    std::vector<Piece> pieces;
    std::vector<int> label(ink.size(), -1);
    std::vector<std::size_t> stack;
    qint64 fill = 0, vividFill = 0;
    constexpr std::array<std::pair<int, int>, 4> kSides{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
    for (std::size_t start = 0; start < ink.size(); ++start) {
        if (!ink[start] || label[start] >= 0) continue;
        Piece piece;
        piece.left = piece.right = int(start % std::size_t(w));
        piece.top = piece.bottom = int(start / std::size_t(w));
        label[start] = int(pieces.size());
        stack.assign(1, start);
        while (!stack.empty()) {
            const std::size_t i = stack.back();
            stack.pop_back();
            piece.members.push_back(i);
            const int x = int(i % std::size_t(w));
            const int y = int(i / std::size_t(w));
            piece.left = std::min(piece.left, x);
            piece.right = std::max(piece.right, x);
            piece.top = std::min(piece.top, y);
            piece.bottom = std::max(piece.bottom, y);
            if (vividPixel(i)) ++piece.vivid;
            const QRgb p = reinterpret_cast<const QRgb*>(rgb.constScanLine(y))[x];
            piece.red += qRed(p);
            piece.green += qGreen(p);
            piece.blue += qBlue(p);
            for (const auto& [dx, dy] : kSides) {
                const int xx = x + dx;
                const int yy = y + dy;
                if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
                const std::size_t j = std::size_t(yy) * w + xx;
                if (ink[j] && label[j] < 0) {
                    label[j] = label[start];
                    stack.push_back(j);
                }
            }
        }
        piece.pixels = qint64(piece.members.size());
        fill += piece.pixels;
        vividFill += piece.vivid;
        pieces.push_back(std::move(piece));
    }
    if (fill == 0 || (fill - vividFill) * 100 < fill * kPaleFillShare) return;
    auto isVivid = [](const Piece& p) { return p.vivid * 2 > p.pixels; };
    for (const Piece& piece : pieces) {
        if (!isVivid(piece)) continue;
        const int height = piece.bottom - piece.top + 1;
        const bool paleBefore = std::any_of(pieces.cbegin(), pieces.cend(), [&](const Piece& other) {
            if (&other == &piece || isVivid(other) || other.pixels < kSmallestPalePiece) return false;
            const int shared = std::min(piece.bottom, other.bottom) - std::max(piece.top, other.top) + 1;
            const int otherHeight = other.bottom - other.top + 1;
            return 2 * shared >= std::min(height, otherHeight) && other.left < piece.left
                && piece.left - other.right <= std::max(height, otherHeight);
        });
        if (!paleBefore) continue;
        // The ground beyond the outline: neither ink nor dark, within a piece's height around it.
        const int red = int(piece.red / piece.pixels), green = int(piece.green / piece.pixels),
                  blue = int(piece.blue / piece.pixels);
        qint64 around = 0, same = 0;
        for (int y = std::max(0, piece.top - height); y <= std::min(h - 1, piece.bottom + height); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            for (int x = std::max(0, piece.left - height); x <= std::min(w - 1, piece.right + height); ++x) {
                const std::size_t i = std::size_t(y) * w + x;
                if (ink[i] || dark[i]) continue;
                ++around;
                const QRgb p = row[x];
                same += std::max({std::abs(qRed(p) - red), std::abs(qGreen(p) - green), std::abs(qBlue(p) - blue)})
                    <= kGroundColourNear;
            }
        }
        if (around > 0 && same * 100 >= around * kGroundColourShare) {
            for (const std::size_t i : piece.members) ink[i] = 0;
        }
    }
}

// A thin outline (a pixel and a half) falls across pixel rows as it may: where it straddles two,
// each holds only part of its darkness and may stay well above an outline's level, most often
// on the sides no shadow darkens (the top and the left), so the bar of «Т» or the top of «п»
// opens onto the ground and is lost with it. Such a line is still a narrow valley: a pixel far
// darker than the brightest within two pixels on both of its sides, along its row or its column.
// Those pixels count as outline too. A fill is never darker than what lies on both sides of it.
constexpr int kValleyReach = 2;    // pixels on each side: an outline straddling two rows
constexpr int kValleyDepth = 56;   // luminance steps under the brighter side's
constexpr int kValleyMost = 200;   // a pixel brighter than this is no outline however dark around
constexpr int kValleySides = 200;  // both sides bright: a white fill beside a bright ground
constexpr int kValleyFill = 240;   // and one of them as bright as a white fill
constexpr int kValleyBrightGround = 170;  // luminance of a bright scene's pixel
constexpr int kValleyAround = 10;        // pixels each way of the square looked at
constexpr int kValleyBrightShare = 65;   // per cent of that square bright

void withThinOutlinesDark(std::vector<uchar>& dark, const std::vector<uchar>& lum, int w, int h)
{
    // Only amid a bright scene: a thin line of a busy one's is no outline. The share of bright
    // pixels around each, from a summed-area table.
    const int stride = w + 1;
    std::vector<int> sums(std::size_t(stride) * (h + 1), 0);
    for (int y = 0; y < h; ++y) {
        int acc = 0;
        for (int x = 0; x < w; ++x) {
            acc += lum[std::size_t(y) * w + x] >= kValleyBrightGround;
            sums[std::size_t(y + 1) * stride + x + 1] = sums[std::size_t(y) * stride + x + 1] + acc;
        }
    }
    auto brightAround = [&](int x, int y) {
        const int l = std::max(0, x - kValleyAround), r = std::min(w, x + kValleyAround + 1);
        const int t = std::max(0, y - kValleyAround), b = std::min(h, y + kValleyAround + 1);
        const int bright = sums[std::size_t(b) * stride + r] - sums[std::size_t(t) * stride + r]
            - sums[std::size_t(b) * stride + l] + sums[std::size_t(t) * stride + l];
        return bright * 100 >= (r - l) * (b - t) * kValleyBrightShare;
    };
    auto valley = [&](std::size_t i, std::ptrdiff_t step, int at, int size) {
        // Beside a dark pixel it is the dimmed edge of an outline already found, not a gap in one:
        // taken in, it would thin the fill of a thin stroke.
        if ((at > 0 && dark[std::size_t(std::ptrdiff_t(i) - step)]) || (at + 1 < size && dark[std::size_t(std::ptrdiff_t(i) + step)]))
            return false;
        int before = 0, after = 0;
        for (int k = 1; k <= kValleyReach; ++k) {
            if (at - k >= 0) before = std::max<int>(before, lum[std::size_t(std::ptrdiff_t(i) - k * step)]);
            if (at + k < size) after = std::max<int>(after, lum[std::size_t(std::ptrdiff_t(i) + k * step)]);
        }
        return std::min(before, after) >= kValleySides && std::max(before, after) >= kValleyFill
            && std::min(before, after) - int(lum[i]) >= kValleyDepth;
    };
    std::vector<uchar> found(dark.size(), 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t i = std::size_t(y) * w + x;
            if (dark[i] || lum[i] > kValleyMost) continue;
            found[i] = (valley(i, 1, x, w) || valley(i, w, y, h)) && brightAround(x, y);
        }
    }
    for (std::size_t i = 0; i < dark.size(); ++i) dark[i] = uchar(dark[i] | found[i]);  // both 0 or 1
}

bool groundOutOfFocus(const std::vector<uchar>& lum, int w, int h);

// Where this much of a picture is at least this bright, its ground may be as bright as the letters'
// fill; a busy scene, with only patches that bright, keeps the pieces that open onto them.
constexpr int kFillBrightGround = 200;
constexpr double kFillBrightGroundShare = 0.4;

QImage enclosedLightInk(const QImage& rgb, bool darkByValue, int darkLevel, int fillReach, bool fillJoints)
{
    const int w = rgb.width();
    const int h = rgb.height();
    std::vector<uchar> value(std::size_t(w) * h);  // brightest channel: coloured names count fully
    std::vector<uchar> dark(std::size_t(w) * h);
    std::vector<uchar> lum(darkByValue ? 0 : std::size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* v = value.data() + std::size_t(y) * w;
        uchar* d = dark.data() + std::size_t(y) * w;
        if (darkByValue) {
            for (int x = 0; x < w; ++x) {
                const QRgb p = in[x];
                v[x] = uchar(std::max({qRed(p), qGreen(p), qBlue(p)}));
                d[x] = v[x] < kEnclosingDarkValue;
            }
            continue;
        }
        uchar* l = lum.data() + std::size_t(y) * w;
        for (int x = 0; x < w; ++x) {
            const QRgb p = in[x];
            v[x] = uchar(std::max({qRed(p), qGreen(p), qBlue(p)}));
            l[x] = uchar(luminance(p));
            d[x] = l[x] < darkLevel;
        }
    }
    bool groundInFocus = false;
    bool groundAsBrightAsFill = false;  // a sky, snow or a lit room: much of the picture as bright as the fill
    if (!darkByValue) {
        groundInFocus = !groundOutOfFocus(lum, w, h);
        // A blurred ground's soft edges are valleys too: thin outlines are told on a sharp one.
        if (groundInFocus) withThinOutlinesDark(dark, lum, w, h);
        const auto bright = std::count_if(lum.cbegin(), lum.cend(), [](uchar l) { return l >= kFillBrightGround; });
        groundAsBrightAsFill = double(bright) >= kFillBrightGroundShare * double(lum.size());
    }
    // Distances to the nearest dark pixel on each side, capped; 0 on a dark pixel.
    constexpr uchar kFar = 255;
    std::vector<uchar> across(std::size_t(w) * h, kFar);  // left + right, when both are near
    std::vector<uchar> down(std::size_t(w) * h, kFar);    // up + down
    std::vector<uchar> before(std::max(w, h));
    for (int y = 0; y < h; ++y) {
        const uchar* d = dark.data() + std::size_t(y) * w;
        uchar* a = across.data() + std::size_t(y) * w;
        int last = -1000;
        for (int x = 0; x < w; ++x) {
            if (d[x]) last = x;
            before[x] = uchar(std::min(255, x - last));
        }
        last = 1000000;
        for (int x = w - 1; x >= 0; --x) {
            if (d[x]) last = x;
            const int after = std::min(255, last - x);
            if (before[x] <= kEnclosedReach && after <= kEnclosedReach) a[x] = uchar(before[x] + after);
        }
    }
    // Down the columns a row at a time: the rows since each column's last dark pixel above, then
    // to its next one below.
    {
        std::vector<int> last(std::size_t(w), -1000);
        std::vector<uchar> above(std::size_t(w) * h);
        for (int y = 0; y < h; ++y) {
            const uchar* d = dark.data() + std::size_t(y) * w;
            uchar* a = above.data() + std::size_t(y) * w;
            for (int x = 0; x < w; ++x) {
                if (d[x]) last[std::size_t(x)] = y;
                a[x] = uchar(std::min(255, y - last[std::size_t(x)]));
            }
        }
        std::fill(last.begin(), last.end(), 1000000);
        for (int y = h - 1; y >= 0; --y) {
            const uchar* d = dark.data() + std::size_t(y) * w;
            const uchar* a = above.data() + std::size_t(y) * w;
            uchar* out = down.data() + std::size_t(y) * w;
            for (int x = 0; x < w; ++x) {
                if (d[x]) last[std::size_t(x)] = y;
                const int after = std::min(255, last[std::size_t(x)] - y);
                if (a[x] <= kEnclosedReach && after <= kEnclosedReach) out[x] = uchar(a[x] + after);
            }
        }
    }
    auto enclosed = [&](std::size_t i) {
        return !dark[i] && (across[i] <= kEnclosedWidth || down[i] <= kEnclosedWidth);
    };
    std::array<qint64, 256> histogram{};
    qint64 count = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (enclosed(i) && value[i] >= 128) {
            ++histogram[value[i]];
            ++count;
        }
    }
    int top = 255;
    for (qint64 seen = 0; top > 0; --top) {
        seen += histogram[top];
        if (seen * 4 >= count) break;  // the brightest quarter: the fill, not a pale ground in the holes
    }
    const int level = std::max(128, top - kFillMargin);
    std::vector<uchar> ink(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) ink[i] = enclosed(i) && value[i] + fillReach >= level;
    std::vector<uchar> fillLike(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) fillLike[i] = value[i] + fillReach >= level;
    // Not where the fill's dim edges count as fill: there the edge round a letter's hole borders
    // the pale ground seen through it as the fill would. Nor where a pale grey counts as the
    // outline: between two letters, or two words, whose pale outlines almost meet, the vivid
    // ground left in the narrow gap is as bright as the fill and bordered by it, and filling it
    // glues them together («Елки уже» read «ЕлАмуже»).
    if (fillJoints) filledJoints(ink, dark, fillLike, w, h);

    // A letter's fill is sealed by its outline all round; a piece of bright ground caught
    // between the text's outline and a dark thing of the scene opens onto more ground on its
    // other sides. Pieces whose edge mostly opens onto ground are dropped.
    auto sealedTowards = [&](int x, int y, int dx, int dy) {
        for (int k = 1; k <= kSealReach; ++k) {
            const int xx = x + dx * k;
            const int yy = y + dy * k;
            if (xx < 0 || yy < 0 || xx >= w || yy >= h) return false;
            const std::size_t j = std::size_t(yy) * w + xx;
            if (dark[j]) return true;
            if (ink[j]) return true;  // a hole of one pixel
        }
        return false;
    };
    // A piece that opens onto ground of its own colour as bright as the fill, at a few edges,
    // is that ground: the counter of «n» or «m» and the gap between two stems, which the
    // outlines close on three sides, where a bright sky or snow is as bright as the fill. A
    // letter's fill, sealed all round, meets its ground across the outline; a coloured name
    // that a blur lets out through its outline meets a ground of another colour.
    auto colourOf = [&](std::size_t i) {
        return reinterpret_cast<const QRgb*>(rgb.constScanLine(int(i / std::size_t(w))))[i % std::size_t(w)];
    };
    auto opensOntoItsColour = [&](const std::vector<std::size_t>& members, const std::vector<std::size_t>& onto) {
        if (qsizetype(onto.size()) < kMostOpenOntoFill) return false;
        qint64 r = 0, g = 0, b = 0;
        for (const std::size_t i : members) {
            const QRgb p = colourOf(i);
            r += qRed(p);
            g += qGreen(p);
            b += qBlue(p);
        }
        const qint64 n = qint64(members.size());
        int same = 0;
        for (const std::size_t j : onto) {
            const QRgb p = colourOf(j);
            same += std::abs(qRed(p) - r / n) <= kGroundColourNear && std::abs(qGreen(p) - g / n) <= kGroundColourNear
                && std::abs(qBlue(p) - b / n) <= kGroundColourNear;
        }
        return same >= kMostOpenOntoFill;
    };
    // Not on a ground out of focus, where a blurred thin outline lets many a letter's fill out
    // onto a ground as pale, nor where the fill's dim edges count as fill (a pale ground of
    // another colour then passes for fill too).
    const bool fillsOnly = groundInFocus && groundAsBrightAsFill && fillReach <= kFillReach;
    std::vector<std::size_t> openOnto;
    std::vector<int> label(value.size(), -1);
    std::vector<int> stack;
    std::vector<std::size_t> members;
    constexpr std::array<std::pair<int, int>, 4> kSides{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
    for (std::size_t start = 0; start < ink.size(); ++start) {
        if (!ink[start] || label[start] >= 0) continue;
        members.clear();
        stack.assign(1, int(start));
        label[start] = int(start);
        int sealed = 0, open = 0;
        openOnto.clear();
        while (!stack.empty()) {
            const std::size_t i = std::size_t(stack.back());
            stack.pop_back();
            members.push_back(i);
            const int x = int(i % std::size_t(w));
            const int y = int(i / std::size_t(w));
            for (const auto& [dx, dy] : kSides) {
                const int xx = x + dx;
                const int yy = y + dy;
                if (xx < 0 || yy < 0 || xx >= w || yy >= h) {
                    ++open;
                    continue;
                }
                const std::size_t j = std::size_t(yy) * w + xx;
                if (ink[j]) {
                    if (label[j] < 0) {
                        label[j] = int(start);
                        stack.push_back(int(j));
                    }
                    continue;
                }
                if (sealedTowards(x, y, dx, dy)) ++sealed;
                else {
                    ++open;
                    if (fillLike[j]) openOnto.push_back(j);
                }
            }
        }
        if (open * 100 > (open + sealed) * kMostOpenEdge || (fillsOnly && opensOntoItsColour(members, openOnto))) {
            for (const std::size_t i : members) ink[i] = 0;
        }
    }
    if (!darkByValue) vividGroundDropped(ink, dark, rgb, w, h);

    std::array<uchar, 256> shade{};
    for (int v = 0; v < 256; ++v) shade[std::size_t(v)] = uchar(std::clamp((level + 6 - v) * 255 / (6 + fillReach), 0, 255));
    QImage grey(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y) {
        uchar* out = grey.scanLine(y);
        const uchar* in = ink.data() + std::size_t(y) * w;
        const uchar* v = value.data() + std::size_t(y) * w;
        for (int x = 0; x < w; ++x) out[x] = in[x] ? shade[v[x]] : 255;
    }
    return grey;
}

// A letter seen as a whole against the ground around it: on a pale ground out of focus a thin
// outline, blurred, is a grey line only a little darker than the ground, and the fill between
// two such lines about as bright as the ground, so neither the ground's threshold nor what the
// outline encloses finds the strokes, though a person reads them by their outlines. The
// ground's own level under the text is the picture's closing (the brightest pixel within
// `reach` of each, then the darkest of those): anything narrower than `reach` on both sides,
// a letter with its outline, is taken out, while a ground out of focus has no such narrow
// dark things. What lies darker than that level is ink, an outline as well as a fill dimmed
// by the blur; the darkness is scaled to the picture's own strongest ink, so an outline
// faint as a whole still reads black.
constexpr int kGroundReach = 8;          // pixels: wider than a stroke with its outline at 16-44 px
constexpr int kInkBeginsAt = 60;         // percent of the strong ink's darkness: the middle grey
constexpr int kLeastDarkening = 12;      // luminance steps under the ground that are no ink at all
constexpr double kStrongInkShare = 0.995;  // the share of pixels below the strongest ink
constexpr int kSharpStep = 16;           // luminance steps between neighbours at half size: an edge in focus
constexpr double kMostSharpShare = 0.02;   // of the pixels; a lit scene in focus has 2.8 % or more
constexpr int kFlatGround = 12;          // luminance steps between the ground's darkest and brightest twentieth

// The brightest (or darkest) value within `reach` along rows, then along columns: van Herk and
// Gil-Werman's running extremes over blocks of 2 × reach + 1, two passes and one comparison
// more a pixel whatever the reach. Columns are run a whole row at a time.
template <bool brightest>
std::vector<uchar> extremeFilter(const std::vector<uchar>& in, int w, int h, int reach)
{
    auto better = [](uchar a, uchar b) { return brightest ? std::max(a, b) : std::min(a, b); };
    const int size = 2 * reach + 1;
    std::vector<uchar> across(in.size());
    std::vector<uchar> forward(static_cast<std::size_t>(w)), backward(forward.size());
    for (int y = 0; y < h; ++y) {
        const uchar* src = in.data() + std::size_t(y) * w;
        uchar* dst = across.data() + std::size_t(y) * w;
        for (int start = 0; start < w; start += size) {
            const int end = std::min(w, start + size);
            forward[start] = src[start];
            for (int i = start + 1; i < end; ++i) forward[i] = better(forward[i - 1], src[i]);
            backward[end - 1] = src[end - 1];
            for (int i = end - 2; i >= start; --i) backward[i] = better(backward[i + 1], src[i]);
        }
        for (int i = 0; i < w; ++i) dst[i] = better(backward[std::max(0, i - reach)], forward[std::min(w - 1, i + reach)]);
    }
    std::vector<uchar> down(in.size()), up(in.size()), out(in.size());
    for (int y = 0; y < h; ++y) {
        const uchar* src = across.data() + std::size_t(y) * w;
        uchar* f = down.data() + std::size_t(y) * w;
        if (y % size == 0) std::copy(src, src + w, f);
        else for (int x = 0; x < w; ++x) f[x] = better(f[x - w], src[x]);
    }
    for (int y = h - 1; y >= 0; --y) {
        const uchar* src = across.data() + std::size_t(y) * w;
        uchar* b = up.data() + std::size_t(y) * w;
        if (y % size == size - 1 || y == h - 1) std::copy(src, src + w, b);
        else for (int x = 0; x < w; ++x) b[x] = better(b[x + w], src[x]);
    }
    for (int y = 0; y < h; ++y) {
        const uchar* b = up.data() + std::size_t(std::max(0, y - reach)) * w;
        const uchar* f = down.data() + std::size_t(std::min(h - 1, y + reach)) * w;
        uchar* dst = out.data() + std::size_t(y) * w;
        for (int x = 0; x < w; ++x) dst[x] = better(b[x], f[x]);
    }
    return out;
}

// A null picture where the ground is in focus.
// The share of the pixels of `ground` that step by `step` or more to the next one across or down.
double sharpShare(const std::vector<uchar>& ground, int w, int h, int step)
{
    qint64 sharp = 0;
    for (int y = 0; y + 1 < h; ++y) {
        const uchar* g = ground.data() + std::size_t(y) * w;
        for (int x = 0; x + 1 < w; ++x)
            sharp += std::abs(int(g[x + 1]) - int(g[x])) >= step || std::abs(int(g[x + w]) - int(g[x])) >= step;
    }
    return double(sharp) / double(std::max(1, w * h));
}

// The ground's own level at half size (`hw` × `hh`): the picture halved, then its closing, which
// takes the letters out.
std::vector<uchar> halvedGround(const std::vector<uchar>& lum, int w, int h, int& hw, int& hh)
{
    hw = w / 2;
    hh = h / 2;
    if (hw < 2 || hh < 2) return {};
    std::vector<uchar> halved(std::size_t(hw) * hh);
    for (int y = 0; y < hh; ++y) {
        const uchar* a = lum.data() + std::size_t(2 * y) * w;
        const uchar* b = a + w;
        for (int x = 0; x < hw; ++x)
            halved[std::size_t(y) * hw + x] = uchar((a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1] + 2) / 4);
    }
    const int halfReach = kGroundReach / 2;
    return extremeFilter<false>(extremeFilter<true>(halved, hw, hh, halfReach), hw, hh, halfReach);
}

// Whether the ground behind the text is out of focus: its level changes by less than a few
// steps from one pixel to the next.
bool groundOutOfFocus(const std::vector<uchar>& lum, int w, int h)
{
    int hw = 0, hh = 0;
    const std::vector<uchar> closed = halvedGround(lum, w, h, hw, hh);
    return !closed.empty() && sharpShare(closed, hw, hh, kSharpStep) <= kMostSharpShare;
}

QImage darkerThanGroundInk(const QImage& rgb)
{
    const int w = rgb.width();
    const int h = rgb.height();
    std::vector<uchar> lum(std::size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < w; ++x) lum[std::size_t(y) * w + x] = uchar(luminance(in[x]));
    }
    // Only a ground out of focus: its level changes by less than a few steps from one pixel to
    // the next, while the edges of a sharp scene's things stay in the closing and would be read
    // as ink beside the letters. Told on the picture at half its size, which costs a quarter:
    // most pictures stop there.
    int hw = 0, hh = 0;
    const std::vector<uchar> closed = halvedGround(lum, w, h, hw, hh);
    if (closed.empty()) return {};
    // A flat ground (a page), whose levels lie within a few steps, is left to its own threshold,
    // which reads all it holds.
    if (sharpShare(closed, hw, hh, kSharpStep) > kMostSharpShare) return {};
    std::array<qint64, 256> levels{};
    for (const uchar v : closed) ++levels[v];
    auto level = [&](double share) {
        qint64 seen = 0;
        for (int v = 0; v < 256; ++v) {
            seen += levels[v];
            if (double(seen) > share * double(closed.size())) return v;
        }
        return 255;
    };
    if (level(0.95) - level(0.05) < kFlatGround) return {};
    const std::vector<uchar> ground =
        extremeFilter<false>(extremeFilter<true>(lum, w, h, kGroundReach), w, h, kGroundReach);
    std::array<qint64, 256> histogram{};
    std::vector<uchar> darker(lum.size());
    for (std::size_t i = 0; i < lum.size(); ++i) {
        darker[i] = uchar(std::max(0, int(ground[i]) - int(lum[i])));
        ++histogram[darker[i]];
    }
    int strong = 0;
    for (qint64 seen = 0; strong < 255; ++strong) {
        seen += histogram[strong];
        if (seen >= qint64(kStrongInkShare * double(lum.size()))) break;
    }
    // Ink begins at three fifths of the strong ink's darkness, the middle grey: a blur spreads
    // the outline's dark into the fill and the gaps beside it, and at half of it the strokes
    // grew into each other («escondliste», «ariameas» for «crianças»).
    const int middle = std::max(kLeastDarkening, strong * kInkBeginsAt / 100);
    QImage grey(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y) {
        uchar* out = grey.scanLine(y);
        const uchar* d = darker.data() + std::size_t(y) * w;
        for (int x = 0; x < w; ++x) out[x] = uchar(std::clamp(255 - int(d[x]) * 128 / middle, 0, 255));
    }
    return grey;
}

// The fill of outlined letters on a pale ground out of focus, apart from their outline. Read as
// a whole darker than the ground, a blurred outline and the fill it holds merge into bold blobs
// glued to each other (an outline with a shadow, a fill the blur has dimmed below the ground);
// the letters are still drawn by the fill's ridges between the outline's darkest pixels. A
// pixel belongs to the ring when it lies in the darker part of its small neighbourhood's range
// and clearly darker than the ground's own level; what the rings seal off from the ground is a
// letter's fill, unless every way across its ring leads to another sealed part (the hole of an
// «о» or an «а», ground seen through the letter). The ring reaches past the middle of the range,
// so that a ring the blur has thinned at a stroke's end still seals.
constexpr int kRingReach = 3;         // pixels: the neighbourhood whose range tells the ring from the fill
constexpr int kRingShare = 60;        // per cent of that range from its darkest end: the ring
constexpr int kRingLeast = 25;        // per cent of the strong ink's darkness under the ground: no ring above
constexpr int kRingCrossing = 12;     // pixels: the widest ring with its shadow, at 16-44 px text
constexpr int kGroundFillShare = 25;  // per cent of a sealed part's crossings that reach the ground: a fill

// What each of the light pixels `open` (4-connected parts) is: a part touching the picture's edge
// or as large as a sixteenth of it is ground; a part a ring seals off from it is a letter's fill
// when enough of the ways across its ring lead to the ground, else a hole seen through a letter.
enum : uchar { kNoPart, kGroundPart, kHolePart, kFillPart };

std::vector<uchar> sealedFill(const std::vector<uchar>& open, int w, int h)
{
    std::vector<int> label(open.size(), -1);
    std::vector<char> isGround;
    std::vector<int> stack;
    constexpr std::array<std::pair<int, int>, 4> kSides{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
    for (std::size_t start = 0; start < open.size(); ++start) {
        if (!open[start] || label[start] >= 0) continue;
        const int id = int(isGround.size());
        qint64 area = 0;
        bool edge = false;
        stack.assign(1, int(start));
        label[start] = id;
        while (!stack.empty()) {
            const std::size_t i = std::size_t(stack.back());
            stack.pop_back();
            ++area;
            const int x = int(i % std::size_t(w));
            const int y = int(i / std::size_t(w));
            edge = edge || x == 0 || y == 0 || x == w - 1 || y == h - 1;
            for (const auto& [dx, dy] : kSides) {
                const int xx = x + dx;
                const int yy = y + dy;
                if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
                const std::size_t j = std::size_t(yy) * w + xx;
                if (open[j] && label[j] < 0) {
                    label[j] = id;
                    stack.push_back(int(j));
                }
            }
        }
        isGround.push_back(edge || area * 16 > qint64(w) * h);
    }
    // Where the ways across each sealed part's ring lead.
    std::vector<int> toGround(isGround.size()), toSealed(isGround.size());
    for (std::size_t i = 0; i < open.size(); ++i) {
        if (!open[i] || isGround[std::size_t(label[i])]) continue;
        const int x = int(i % std::size_t(w));
        const int y = int(i / std::size_t(w));
        for (const auto& [dx, dy] : kSides) {
            for (int k = 1; k <= kRingCrossing; ++k) {
                const int xx = x + dx * k;
                const int yy = y + dy * k;
                if (xx < 0 || yy < 0 || xx >= w || yy >= h) break;
                const std::size_t j = std::size_t(yy) * w + xx;
                if (!open[j]) continue;
                if (k > 1) {
                    if (isGround[std::size_t(label[j])]) ++toGround[std::size_t(label[i])];
                    else ++toSealed[std::size_t(label[i])];
                }
                break;
            }
        }
    }
    auto fill = [&](std::size_t i) {
        if (!open[i]) return false;
        const std::size_t part = std::size_t(label[i]);
        return !isGround[part] && toGround[part] * 100 >= kGroundFillShare * (toGround[part] + toSealed[part])
            && toGround[part] > 0;
    };
    std::vector<uchar> parts(open.size(), kNoPart);
    for (std::size_t i = 0; i < open.size(); ++i) {
        if (open[i]) parts[i] = isGround[std::size_t(label[i])] ? kGroundPart : fill(i) ? kFillPart : kHolePart;
    }
    return parts;
}

// `byBrightestChannel`: a pixel's level is its brightest channel, so that a coloured fill (a blue
// name, as dark as the outline's blur by its luminance) is as light as a white one.
QImage ringSealedFill(const QImage& rgb, bool byBrightestChannel = false)
{
    const int w = rgb.width();
    const int h = rgb.height();
    if (w < 3 || h < 3) return {};
    std::vector<uchar> lum(std::size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb p = in[x];
            lum[std::size_t(y) * w + x] = uchar(byBrightestChannel ? std::max({qRed(p), qGreen(p), qBlue(p)}) : luminance(p));
        }
    }
    const std::vector<uchar> ground =
        extremeFilter<false>(extremeFilter<true>(lum, w, h, kGroundReach), w, h, kGroundReach);
    std::array<qint64, 256> histogram{};
    for (std::size_t i = 0; i < lum.size(); ++i) ++histogram[std::max(0, int(ground[i]) - int(lum[i]))];
    int strong = 0;
    for (qint64 seen = 0; strong < 255; ++strong) {
        seen += histogram[strong];
        if (seen >= qint64(kStrongInkShare * double(lum.size()))) break;
    }
    const int least = std::max(kLeastDarkening, strong * kRingLeast / 100);
    const std::vector<uchar> brightest = extremeFilter<true>(lum, w, h, kRingReach);
    const std::vector<uchar> darkest = extremeFilter<false>(lum, w, h, kRingReach);
    std::vector<uchar> light(lum.size());
    for (std::size_t i = 0; i < lum.size(); ++i) {
        const bool ring = int(ground[i]) - int(lum[i]) >= least
            && (int(lum[i]) - int(darkest[i])) * 100 < kRingShare * (int(brightest[i]) - int(darkest[i]));
        light[i] = !ring;
    }
    const std::vector<uchar> parts = sealedFill(light, w, h);
    QImage grey(w, h, QImage::Format_Grayscale8);
    bool any = false;
    for (int y = 0; y < h; ++y) {
        uchar* out = grey.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const std::size_t i = std::size_t(y) * w + x;
            const bool ink = parts[i] == kFillPart;
            out[x] = ink ? 0 : 255;
            any = any || ink;
        }
    }
    if (!any) return {};
    return grey;
}

// Outlined letters whole, their ring and the fill it seals together: where the blur is wide
// against a bold serif's strokes, the fill alone loses the thin strokes, in which the two sides
// of the outline have run into one dark line with no fill between («Єд:ıзе» for «Єдине»), and
// the ring alone leaves each thick stroke hollow. Both together draw each letter as one solid
// shape, a little bolder than its fill, its holes still open.
QImage ringAndFill(const QImage& rgb)
{
    QImage grey = ringSealedFill(rgb, true);
    if (grey.isNull()) return {};
    const QImage ring = darkerThanGroundInk(rgb);
    if (ring.isNull()) return {};
    for (int y = 0; y < grey.height(); ++y) {
        uchar* out = grey.scanLine(y);
        const uchar* dark = ring.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) out[x] = std::min(out[x], dark[x]);
    }
    return grey;
}

// The picture with its edges steepened within `region` by an unsharp mask: each channel plus
// `amount` times its difference from a Gaussian blur of width `sigma`. Where the whole picture is
// out of focus the outline's dark and the fill's light have run into each other across each
// stroke; the mask pulls them apart again, and the ring the darker-than-ground level finds then
// seals each letter's own fill instead of gluing neighbours («шришди» for «пришли», «w I» for
// «will»). Only the text's own rows and columns are worth the work.
constexpr double kRefocusSigma = 2.0;  // pixels: about a stroke's half width at 16-44 px text
constexpr int kRefocusAmount = 3;

QImage unsharpMasked(const QImage& image, QRect region, double sigma, int amount)
{
    QImage out = image.convertToFormat(QImage::Format_RGB32);
    region = region.intersected(out.rect());
    if (region.isEmpty()) return out;
    const int radius = std::max(1, int(std::ceil(3 * sigma)));
    std::vector<int> kernel(std::size_t(2 * radius + 1));
    int total = 0;
    for (int k = -radius; k <= radius; ++k) {
        kernel[std::size_t(k + radius)] = int(std::lround(256.0 * std::exp(-double(k * k) / (2 * sigma * sigma))));
        total += kernel[std::size_t(k + radius)];
    }
    // The blur along rows over the region's columns, for the rows it reaches; then down the
    // columns. Pixels beyond the picture's edge repeat its edge.
    const int w = out.width();
    const int h = out.height();
    const int top = std::max(0, region.top() - radius);
    const int bottom = std::min(h - 1, region.bottom() + radius);
    const int rw = region.width();
    std::vector<int> across(std::size_t(bottom - top + 1) * rw * 3);
    for (int y = top; y <= bottom; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(out.constScanLine(y));
        int* dst = across.data() + std::size_t(y - top) * rw * 3;
        for (int x = 0; x < rw; ++x) {
            int r = 0, g = 0, b = 0;
            for (int k = -radius; k <= radius; ++k) {
                const QRgb p = row[std::clamp(region.left() + x + k, 0, w - 1)];
                const int weight = kernel[std::size_t(k + radius)];
                r += weight * qRed(p);
                g += weight * qGreen(p);
                b += weight * qBlue(p);
            }
            dst[3 * x] = r;
            dst[3 * x + 1] = g;
            dst[3 * x + 2] = b;
        }
    }
    const qint64 norm = qint64(total) * total;
    std::vector<qint64> column(std::size_t(rw) * 3);
    std::vector<QRgb> sharpened(std::size_t(region.height()) * rw);
    for (int y = region.top(); y <= region.bottom(); ++y) {
        std::fill(column.begin(), column.end(), 0);
        for (int k = -radius; k <= radius; ++k) {
            const int* src = across.data() + std::size_t(std::clamp(y + k, top, bottom) - top) * rw * 3;
            const int weight = kernel[std::size_t(k + radius)];
            for (std::size_t i = 0; i < column.size(); ++i) column[i] += qint64(weight) * src[i];
        }
        const auto* row = reinterpret_cast<const QRgb*>(out.constScanLine(y)) + region.left();
        QRgb* dst = sharpened.data() + std::size_t(y - region.top()) * rw;
        auto steeper = [&](int original, qint64 sum) {
            const int blurred = int((sum + norm / 2) / norm);
            return std::clamp(original + amount * (original - blurred), 0, 255);
        };
        for (int x = 0; x < rw; ++x) {
            dst[x] = qRgb(steeper(qRed(row[x]), column[std::size_t(3 * x)]),
                          steeper(qGreen(row[x]), column[std::size_t(3 * x + 1)]),
                          steeper(qBlue(row[x]), column[std::size_t(3 * x + 2)]));
        }
    }
    for (int y = region.top(); y <= region.bottom(); ++y) {
        std::copy_n(sharpened.data() + std::size_t(y - region.top()) * rw, rw,
                    reinterpret_cast<QRgb*>(out.scanLine(y)) + region.left());
    }
    return out;
}

// A picture out of focus brought back into focus around its text's ink, `around` pixels beyond
// it on every side.
QImage refocusedAround(const QImage& image, QRect ink, int around)
{
    return unsharpMasked(image, ink.adjusted(-around, -around, around, around), kRefocusSigma, kRefocusAmount);
}

QString threadName(const QString& languages)
{
    // Linux thread names hold 15 bytes.
    return QStringLiteral("ocr.%1").arg(languages).left(15);
}

// The settings Tesseract's OpenMP runtime took when it was loaded, once per process: its
// thread limit (read back from the runtime itself) and the wait policy it was given. Nothing
// when Tesseract was built without OpenMP.
void logOpenMpSettings()
{
    static std::once_flag once;
    std::call_once(once, [] {
        using ThreadLimit = int (*)();
        const auto limit = reinterpret_cast<ThreadLimit>(dlsym(RTLD_DEFAULT, "omp_get_thread_limit"));
        if (!limit) return;
        const QByteArray policy = qgetenv("OMP_WAIT_POLICY");
        Diagnostics::write(QStringLiteral("ocr: OpenMP threads at most %1, wait policy %2")
                               .arg(limit())
                               .arg(policy.isEmpty() ? QStringLiteral("default") : QString::fromLatin1(policy)));
    });
}

}  // namespace

// One engine instance and the thread that owns it. Jobs run in order; the engine is made by
// the first one.
class TesseractTextRecognizer::Worker {
public:
    Worker(QString dataPath, QString languages)
        : m_dataPath(std::move(dataPath)), m_languages(std::move(languages)), m_thread([this] { run(); })
    {
    }

    ~Worker()
    {
        {
            std::lock_guard guard(m_lock);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    // Queues `job` for the worker with the engine (null when it could not be made); its result
    // comes through the future.
    template <typename T>
    std::future<T> start(std::function<T(tesseract::TessBaseAPI*)> job)
    {
        auto task = std::make_shared<std::packaged_task<T(tesseract::TessBaseAPI*)>>(std::move(job));
        std::future<T> result = task->get_future();
        post([task](tesseract::TessBaseAPI* api) { (*task)(api); });
        return result;
    }

    // Runs `job` on the worker and waits.
    template <typename T>
    T run(std::function<T(tesseract::TessBaseAPI*)> job)
    {
        return start<T>(std::move(job)).get();
    }

    void post(std::function<void(tesseract::TessBaseAPI*)> job)
    {
        {
            std::lock_guard guard(m_lock);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
    }

    [[nodiscard]] const QString& languages() const { return m_languages; }

private:
    void run()
    {
        pthread_setname_np(pthread_self(), threadName(m_languages).toUtf8().constData());
        for (;;) {
            std::function<void(tesseract::TessBaseAPI*)> job;
            {
                std::unique_lock guard(m_lock);
                m_wake.wait(guard, [this] { return m_stopping || !m_jobs.empty(); });
                if (m_jobs.empty()) break;  // stopping with nothing left
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            job(engine());
        }
        if (m_api) m_api->End();
    }

    tesseract::TessBaseAPI* engine()
    {
        if (m_api || m_failed) return m_api.get();
        auto api = std::make_unique<tesseract::TessBaseAPI>();
        const QByteArray path = QFile::encodeName(m_dataPath);
        const QByteArray languages = m_languages.toLatin1();
        // Tesseract writes its notes to stderr; they go nowhere here.
        api->SetVariable("debug_file", "/dev/null");
        if (api->Init(path.constData(), languages.constData(), tesseract::OEM_LSTM_ONLY) != 0) {
            m_failed = true;
            Diagnostics::write(QStringLiteral("ocr: tesseract could not load %1 from %2")
                                   .arg(m_languages, Diagnostics::escaped(m_dataPath)));
            return nullptr;
        }
        // We turn light-on-dark pictures ourselves; Tesseract's own per-line test only costs time.
        api->SetVariable("tessedit_do_invert", "0");
        logOpenMpSettings();
        // Which models read from now on, the first one leading: the languages a choice of the
        // game's subtitles brings.
        Diagnostics::write(QStringLiteral("ocr: models %1 loaded").arg(m_languages));
        m_api = std::move(api);
        return m_api.get();
    }

    const QString m_dataPath;
    const QString m_languages;
    std::unique_ptr<tesseract::TessBaseAPI> m_api;
    bool m_failed = false;

    std::mutex m_lock;  // guards m_jobs and m_stopping
    std::condition_variable m_wake;
    std::deque<std::function<void(tesseract::TessBaseAPI*)>> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;  // last: starts once the fields above exist
};

TesseractTextRecognizer::TesseractTextRecognizer(QString dataPath) : m_dataPath(std::move(dataPath))
{
    if (m_dataPath.isEmpty()) {
        const QByteArray prefix = qgetenv("TESSDATA_PREFIX");
        m_dataPath = prefix.isEmpty() ? QString::fromLatin1(kSystemDataPath) : QFile::decodeName(prefix);
    }
}

TesseractTextRecognizer::~TesseractTextRecognizer() = default;

QStringList TesseractTextRecognizer::installedLanguages() const
{
    QStringList models;
    const QFileInfoList files = QDir(m_dataPath).entryInfoList({QStringLiteral("*.traineddata")}, QDir::Files);
    for (const QFileInfo& file : files) {
        if (file.completeBaseName() != QLatin1String("osd")) models.append(file.completeBaseName());
    }
    return models;
}

QString TesseractTextRecognizer::languageSet(const QStringList& locales, const QStringList& installed)
{
    QStringList models;
    auto add = [&](const QString& model) {
        if (installed.contains(model) && !models.contains(model)) models.append(model);
    };
    for (const QString& locale : locales) {
        if (locale == QLatin1String("auto")) {
            for (const QString& model : QString::fromLatin1(kAutoLanguages).split(QLatin1Char('+'))) add(model);
            continue;
        }
        const QString language = locale.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
        for (const LanguageRow& row : kLanguageRows) {
            if (language == QLatin1String(row.locale)) add(QString::fromLatin1(row.model));
        }
    }
    return models.join(QLatin1Char('+'));
}

float TesseractTextRecognizer::calibratedConfidence(float tesseractConfidence)
{
    // Two straight pieces that meet at the cut: 0…cut → 0…0.4, cut…100 → 0.4…1.
    const float c = std::clamp(tesseractConfidence, 0.0f, 100.0f);
    if (c < kTesseractCut) return 0.4f * c / kTesseractCut;
    return 0.4f + 0.6f * (c - kTesseractCut) / (100.0f - kTesseractCut);
}

TesseractTextRecognizer::PreparedImage TesseractTextRecognizer::preparedImage(const QImage& image, RecognitionLevel level,
                                                                             Polarity polarity, bool dotsStay,
                                                                             bool stopsKept)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const int w = rgb.width();
    const int h = rgb.height();
    PreparedImage prepared;
    prepared.crop = QRect(0, 0, w, h);
    bool flat = false;
    QImage grey;
    if (polarity == Polarity::DarkerThanGround) {
        grey = darkerThanGroundInk(rgb);
        if (grey.isNull()) return prepared;  // not a ground out of focus: nothing found
    } else if (polarity == Polarity::RingSealedFill) {
        grey = ringSealedFill(rgb);
        if (grey.isNull()) return prepared;
    } else if (polarity == Polarity::RingAndFill) {
        grey = ringAndFill(rgb);
        if (grey.isNull()) return prepared;
    } else if (polarity != Polarity::ByGround) {
        grey = enclosedLightInk(rgb, polarity == Polarity::EnclosedColour,
                                polarity == Polarity::EnclosedSoft ? kEnclosingSoftDark : kEnclosingDark,
                                polarity == Polarity::EnclosedWide ? kWideFillReach : kFillReach,
                                polarity == Polarity::EnclosedLight || polarity == Polarity::EnclosedColour);
    } else {

    // The ground is what most pixels are: subtitle text covers a small part of its zone. Every
    // other pixel of every other row tells the shares as well as all of them.
    const int step = w >= 64 && h >= 64 ? 2 : 1;
    const qint64 samples = qint64((w + step - 1) / step) * ((h + step - 1) / step);
    auto histogramOf = [&](auto value) {
        std::array<qint64, 256> histogram{};
        for (int y = 0; y < h; y += step) {
            const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            for (int x = 0; x < w; x += step) ++histogram[value(row[x])];
        }
        return histogram;
    };
    auto percentile = [&](const std::array<qint64, 256>& histogram, double share) {
        const qint64 wanted = qint64(share * samples);
        qint64 seen = 0;
        for (int v = 0; v < 256; ++v) {
            seen += histogram[v];
            if (seen > wanted) return v;
        }
        return 255;
    };
    const std::array<qint64, 256> luminances = histogramOf(luminance);
    // Light text on a dark ground, or the reverse. A clearly dark or light ground tells it by
    // itself; a ground of middle brightness (a green, a grey) holds no answer, so there the
    // text tells it: which of the far brighter and the far darker pixels are more.
    const int ground = percentile(luminances, 0.5);
    bool lightOnDark = ground < 128;
    if (std::abs(ground - 128) < kMiddleGround) {
        qint64 brighter = 0, darker = 0;
        for (int v = 0; v < 256; ++v) {
            if (v >= ground + kInkContrast) brighter += luminances[v];
            if (v <= ground - kInkContrast) darker += luminances[v];
        }
        if (brighter != darker) lightOnDark = brighter > darker;
    }
    // On a flat ground light text is read by its brightest channel (dark text by its darkest),
    // so a red or blue name is as strong as white. On a busy ground the saturated colours of the
    // scene would climb to the brightness of the text that way, so luminance is used there.
    // A saturated ground has one dark channel (a green's red), so dark text on it is read by
    // luminance, as is text on a busy ground.
    flat = percentile(luminances, 0.85) - percentile(luminances, 0.15) < 40;
    // A flat dark ground with light text is the common, easy case: nothing else to try there.
    const bool darkGround = lightOnDark && ground < 128 - kMiddleGround;
    prepared.settled = flat && darkGround;
    // A ground of one level, a page or a box, all but the text within a few steps of it.
    prepared.plainGround = darkGround || percentile(luminances, 0.95) - percentile(luminances, 0.05) < kPageSpread;
    if (flat && !lightOnDark) {
        const auto darkest = histogramOf([](QRgb p) { return std::min({qRed(p), qGreen(p), qBlue(p)}); });
        flat = percentile(darkest, 0.5) >= 128;
    }
    auto value = [lightOnDark, flat](QRgb p) {
        if (!flat) return luminance(p);
        return lightOnDark ? std::max({qRed(p), qGreen(p), qBlue(p)}) : std::min({qRed(p), qGreen(p), qBlue(p)});
    };
    const std::array<qint64, 256> values = histogramOf(value);
    // Everything not clearly brighter than most of the ground becomes ground, so a busy scene
    // behind an outlined subtitle does not turn into ink, while a flat ground keeps even a dim
    // name. Text brighter than 200 always stays. Mirrored for dark text.
    constexpr double kGroundShare = 0.85;
    constexpr int kMargin = 16;
    const int lo = lightOnDark ? std::min(200, percentile(values, kGroundShare) + kMargin) : 0;
    const int hi = lightOnDark ? 255 : std::max(55, percentile(values, 1 - kGroundShare) - kMargin);
    std::array<uchar, 256> curve{};
    for (int v = 0; v < 256; ++v) {
        const int stretched = std::clamp((v - lo) * 255 / std::max(1, hi - lo), 0, 255);
        curve[v] = uchar(lightOnDark ? 255 - stretched : stretched);
    }

    grey = QImage(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* out = grey.scanLine(y);
        for (int x = 0; x < w; ++x) out[x] = curve[value(in[x])];
    }
    }
    // A screenshot holds text of every size anywhere: it is read whole.
    if (level != RecognitionLevel::Accurate) {
        prepared.grey = std::move(grey);
        return prepared;
    }

    std::vector<uchar> ink(std::size_t(w) * h);
    std::vector<uchar> faint(flat ? 0 : std::size_t(w) * h);  // any ink at all, for telling specks apart
    for (int y = 0; y < h; ++y) {
        const uchar* in = grey.constScanLine(y);
        uchar* mask = ink.data() + std::size_t(y) * w;
        for (int x = 0; x < w; ++x) mask[x] = in[x] < 128;
        if (flat) continue;
        uchar* any = faint.data() + std::size_t(y) * w;
        for (int x = 0; x < w; ++x) any[x] = in[x] < 192;
    }

    // A busy ground leaves specks (sparks, bright texels) among the ink, which Tesseract reads
    // as stray marks and which upset its guess of the letters' height (a line in capitals).
    std::vector<uchar> specks =
        flat ? std::vector<uchar>() : speckMask(faint, rgb, polarity == Polarity::ByGround || dotsStay);
    TextRows rows = textRows(ink, specks, w, h);
    if (rows.found) {
        const int dense = denseLineHeight(ink, specks, w, h);
        if (dense > 0 && rows.lineHeight > kTargetLineHeight && rows.lineHeight > kMergedRuns * dense)
            rows.lineHeight = int(std::lround(kDenseToLine * dense));
    }
    if (!rows.found) {
        prepared.grey = std::move(grey);
        return prepared;
    }
    // A picture of a line's end alone keeps its outlined dots already; there the scene's other
    // specks kept with them would be read as letters.
    if (!specks.empty() && stopsKept && !dotsStay) keepClosingStops(specks, ink, w, rows);
    if (!specks.empty()) {
        for (int y = 0; y < h; ++y) {
            uchar* out = grey.scanLine(y);
            const uchar* speck = specks.data() + std::size_t(y) * w;
            for (int x = 0; x < w; ++x) {
                if (speck[x]) out[x] = 255;
            }
        }
    }

    // Only the rows and columns that hold text are handed on, with a margin of half a line.
    const int margin = std::max(8, rows.lineHeight / 2);
    const int y0 = std::max(0, rows.top - margin);
    const int y1 = std::min(h, rows.bottom + 1 + margin);
    int x0 = w, x1 = 0;
    for (int y = rows.top; y <= rows.bottom; ++y) {
        const uchar* mask = ink.data() + std::size_t(y) * w;
        const uchar* speck = specks.empty() ? nullptr : specks.data() + std::size_t(y) * w;
        for (int x = 0; x < w; ++x) {
            if (mask[x] && !(speck && speck[x])) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x + 1);
            }
        }
    }
    if (x1 > x0) {
        prepared.ink = QRect(x0, rows.top, x1 - x0, rows.bottom - rows.top + 1);
        prepared.lineHeight = rows.lineHeight;
    }
    x0 = std::max(0, x0 - margin);
    x1 = std::min(w, x1 + margin);
    if (x1 - x0 >= 2 && y1 - y0 >= 2) prepared.crop = QRect(x0, y0, x1 - x0, y1 - y0);
    if (rows.lineHeight > kTargetLineHeight) prepared.scale = double(kTargetLineHeight) / rows.lineHeight;
    // Only a block that is small as a whole: on a busy ground short runs of the scene's rows
    // can pass for small lines of a block that is not small at all.
    else if (rows.lineHeight < kSmallLineHeight && rows.lineHeight >= kSmallestLineHeight
             && rows.bottom - rows.top + 1 < 3 * kSmallLineHeight)
        prepared.scale = double(kSmallTarget) / rows.lineHeight;

    if (prepared.crop != QRect(0, 0, w, h)) grey = grey.copy(prepared.crop);
    if (prepared.scale != 1.0) {
        grey = grey.scaled(std::max(2, int(std::lround(grey.width() * prepared.scale))),
                           std::max(2, int(std::lround(grey.height() * prepared.scale))), Qt::IgnoreAspectRatio,
                           Qt::SmoothTransformation);
    }
    prepared.grey = std::move(grey);
    return prepared;
}

QList<TesseractTextRecognizer::RowBand> TesseractTextRecognizer::textBands(const QImage& grey, int lineHeight)
{
    QList<RowBand> runs;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        int left = -1, right = -1;
        for (int x = 0; x < grey.width(); ++x) {
            if (row[x] >= 128) continue;
            if (left < 0) left = x;
            right = x;
        }
        if (left < 0) continue;
        if (!runs.isEmpty() && runs.last().bottom == y - 1) {
            RowBand& run = runs.last();
            run.bottom = y;
            run.left = std::min(run.left, left);
            run.right = std::max(run.right, right);
        } else {
            runs.append(RowBand{y, y, left, right});
        }
    }
    auto joined = [](const RowBand& a, const RowBand& b) {
        return RowBand{std::min(a.top, b.top), std::max(a.bottom, b.bottom), std::min(a.left, b.left),
                       std::max(a.right, b.right)};
    };
    // A mark over a capital or the dots of «ё» stand a row or two above their letter.
    const int leastGap = std::max(3, lineHeight / 4);
    QList<RowBand> bands;
    for (const RowBand& run : std::as_const(runs)) {
        if (!bands.isEmpty() && run.top - bands.last().bottom - 1 < leastGap) bands.last() = joined(bands.last(), run);
        else bands.append(run);
    }
    // A band lower than half a line is no line of text: it joins the band nearer to it.
    for (qsizetype i = 0; i < bands.size() && bands.size() > 1;) {
        const RowBand& band = bands.at(i);
        if (2 * (band.bottom - band.top + 1) >= lineHeight) {
            ++i;
            continue;
        }
        const int above = i > 0 ? band.top - bands.at(i - 1).bottom : INT_MAX;
        const int below = i + 1 < bands.size() ? bands.at(i + 1).top - band.bottom : INT_MAX;
        const qsizetype into = above <= below ? i - 1 : i + 1;
        bands[into] = joined(bands.at(into), band);
        bands.removeAt(i);
        if (into < i) --i;
    }
    return bands;
}

double TesseractTextRecognizer::bandCost(const RowBand& band, int lineHeight)
{
    return double(band.right - band.left + 1) * std::max(1.0, double(band.bottom - band.top + 1) / std::max(1, lineHeight));
}

QList<std::pair<qsizetype, qsizetype>> TesseractTextRecognizer::bandGroups(const QList<RowBand>& bands, int lineHeight,
                                                                          qsizetype groups)
{
    const qsizetype n = bands.size();
    QList<std::pair<qsizetype, qsizetype>> runs;
    if (n == 0) return runs;
    groups = std::clamp<qsizetype>(groups, 1, n);
    std::vector<double> sum(std::size_t(n) + 1, 0);
    for (qsizetype i = 0; i < n; ++i) {
        sum[std::size_t(i) + 1] = sum[std::size_t(i)] + bandCost(bands.at(i), lineHeight);
    }
    auto cost = [&sum](qsizetype from, qsizetype to) { return sum[std::size_t(to) + 1] - sum[std::size_t(from)]; };
    // best[g][i]: the least cost of the costliest run when bands [0, i] make g + 1 runs.
    const auto rows = std::size_t(groups), columns = std::size_t(n);
    std::vector<std::vector<double>> best(rows, std::vector<double>(columns, 0.0));
    std::vector<std::vector<qsizetype>> cut(rows, std::vector<qsizetype>(columns, 0));
    for (qsizetype i = 0; i < n; ++i) best[0][std::size_t(i)] = cost(0, i);
    for (qsizetype g = 1; g < groups; ++g) {
        for (qsizetype i = 0; i < n; ++i) {
            best[std::size_t(g)][std::size_t(i)] = best[std::size_t(g) - 1][std::size_t(i)];
            cut[std::size_t(g)][std::size_t(i)] = -1;  // fewer runs
            for (qsizetype j = g; j <= i; ++j) {
                const double costliest = std::max(best[std::size_t(g) - 1][std::size_t(j) - 1], cost(j, i));
                if (costliest < best[std::size_t(g)][std::size_t(i)]) {
                    best[std::size_t(g)][std::size_t(i)] = costliest;
                    cut[std::size_t(g)][std::size_t(i)] = j;
                }
            }
        }
    }
    qsizetype last = n - 1;
    for (qsizetype g = groups - 1; g >= 0 && last >= 0; --g) {
        const qsizetype from = g == 0 ? 0 : cut[std::size_t(g)][std::size_t(last)];
        if (from < 0) continue;  // as good with fewer runs
        runs.prepend({from, last});
        last = from - 1;
    }
    return runs;
}

TesseractTextRecognizer::Worker& TesseractTextRecognizer::workerFor(const QString& languages)
{
    std::lock_guard guard(m_lock);
    auto& slot = m_workers[languages];
    if (!slot) slot = std::make_unique<Worker>(m_dataPath, languages);
    return *slot;
}

TesseractTextRecognizer::Worker& TesseractTextRecognizer::besideWorkerFor(const QString& languages)
{
    std::lock_guard guard(m_lock);
    // Keyed apart from the set's own worker: no set of models is named with a space.
    auto& slot = m_workers[languages + QStringLiteral(" beside")];
    if (!slot) slot = std::make_unique<Worker>(m_dataPath, languages);
    return *slot;
}

std::vector<TesseractTextRecognizer::Worker*> TesseractTextRecognizer::bandWorkersFor(Worker& first)
{
    std::vector<Worker*> engines{&first};
    std::lock_guard guard(m_lock);
    for (int k = 1; k < kBandEngines; ++k) {
        // Keyed apart from the set's own worker: no set of models is named with a space.
        auto& slot = m_workers[first.languages() + QStringLiteral(" band %1").arg(k)];
        if (!slot) slot = std::make_unique<Worker>(m_dataPath, first.languages());
        engines.push_back(slot.get());
    }
    return engines;
}

namespace {

// The models of `set` in the script of its first one: "ukr+rus" of "ukr+rus+eng", "eng" of
// "eng+rus".
QString firstScriptModels(const QString& set)
{
    auto cyrillic = [](const QString& model) {
        return model == QLatin1String("rus") || model == QLatin1String("ukr") || model == QLatin1String("bel");
    };
    const QStringList models = set.split(QLatin1Char('+'));
    QStringList same;
    for (const QString& model : models) {
        if (cyrillic(model) == cyrillic(models.first())) same.append(model);
    }
    return same.join(QLatin1Char('+'));
}

// Whether `word` holds no letter of the other script than `language`'s (Cyrillic for "ru",
// "uk" and "be", Latin for the others).
bool ofDictionaryScript(const QString& word, const QString& language)
{
    const bool cyrillic = language == QLatin1String("ru") || language == QLatin1String("uk") || language == QLatin1String("be");
    const QChar::Script other = cyrillic ? QChar::Script_Latin : QChar::Script_Cyrillic;
    return std::none_of(word.cbegin(), word.cend(), [other](QChar c) { return c.isLetter() && c.script() == other; });
}

// The spelling languages of the models in a language set: "rus+eng" → ru, en.
QStringList dictionaryLanguages(const QString& set)
{
    QStringList languages;
    for (const QString& model : set.split(QLatin1Char('+'))) {
        for (const LanguageRow& row : kLanguageRows) {
            if (model == QLatin1String(row.model)) languages.append(QString::fromLatin1(row.locale));
        }
    }
    return languages;
}

}  // namespace

void TesseractTextRecognizer::prepare(const QStringList& languages)
{
    const QString set = languageSet(languages, installedLanguages());
    if (set.isEmpty()) return;
    // The models load on the worker, and the dictionaries with them, so that the first frame
    // read waits for neither.
    workerFor(set).post([this, dictionaries = dictionaryLanguages(set)](tesseract::TessBaseAPI*) {
        for (const QString& language : dictionaries) (void)m_spelling.hasDictionary(language);
    });
    // The models of the first one's script, for the first reading, and the first model on its
    // own, for the readings after the second (it leads most frames).
    if (set.contains(QLatin1Char('+'))) {
        workerFor(set.section(QLatin1Char('+'), 0, 0)).post([](tesseract::TessBaseAPI*) {});
        workerFor(firstScriptModels(set)).post([](tesseract::TessBaseAPI*) {});
    }
    // Where the models are all of one script, a second engine for the outline's reading.
    const QString firstModels = firstScriptModels(set);
    if (firstModels == set) besideWorkerFor(set).post([](tesseract::TessBaseAPI*) {});
    // A pale ground out of focus has its fill read beside the later readings, on a second engine
    // of the model that leads them: loaded now, not on the first such zone.
    if (set.contains(QLatin1Char('+'))) besideWorkerFor(set.section(QLatin1Char('+'), 0, 0)).post([](tesseract::TessBaseAPI*) {});
    // The engines the first reading and the outline's spread their rows over.
    Worker& first = workerFor(firstModels.contains(QLatin1Char('+')) ? firstModels.section(QLatin1Char('+'), 0, 0) : firstModels);
    Worker& outline = firstModels != set ? workerFor(set) : besideWorkerFor(set);
    for (Worker* reading : {&first, &outline}) {
        const std::vector<Worker*> engines = bandWorkersFor(*reading);
        for (std::size_t k = 1; k < engines.size(); ++k) engines.at(k)->post([](tesseract::TessBaseAPI*) {});
    }
}

namespace {

// One word of a recognised line: where its characters stand in the line's text, its box and
// Tesseract's confidence in it (0–100).
struct WordRead {
    qsizetype start = 0;
    qsizetype length = 0;
    TextBox box;
    float confidence = 0;
    QString language;  // the model that read it ("rus")
    QString text;  // as read, to tell whether the line still holds it where `start` says
    // For each glyph of the word, in order: the characters the engine weighed for it.
    QList<QList<TesseractTextRecognizer::CharacterChoice>> choices;
};

struct Recognition {
    bool engineMissing = false;
    bool timedOut = false;  // stopped at the deadline
    QList<RecognizedLine> lines;
    QList<QList<WordRead>> words;  // of each line, in the order of `lines`
};

QString utf8(tesseract::ResultIterator& it, tesseract::PageIteratorLevel level)
{
    const std::unique_ptr<char[]> text(it.GetUTF8Text(level));
    return text ? QString::fromUtf8(text.get()) : QString();
}

struct InkSpan {
    int top = -1;  // rows of the prepared picture, -1 when the columns hold no ink
    int bottom = -1;
};

// The rows that hold dark ink in the columns [from, to) of the picture, looking a little above
// the glyph box too: Tesseract's glyph boxes are loose at the top.
InkSpan inkRows(const QImage& grey, const TextBox& box, double from, double to)
{
    const int W = grey.width();
    const int H = grey.height();
    const int x0 = std::clamp(int((box.minX + from * box.width()) * W), 0, W - 1);
    const int x1 = std::clamp(int((box.minX + to * box.width()) * W), x0 + 1, W);
    const int y0 = std::clamp(int((1 - box.maxY - box.height() / 2) * H), 0, H - 1);
    const int y1 = std::clamp(int((1 - box.minY) * H) + 1, y0 + 1, H);
    InkSpan span;
    for (int y = y0; y < y1; ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = x0; x < x1; ++x) {
            if (row[x] < 128) {
                if (span.top < 0) span.top = y;
                span.bottom = y;
                break;
            }
        }
    }
    return span;
}

// The Ukrainian model has no "ґ" in its alphabet and reads it as "г". The two differ by the
// upturn at the right end of the top bar, which rises above the stem: a "г" or "Г" whose right
// end stands clearly higher than its left is a "ґ" or "Ґ".
void restoreGhe(RecognizedLine& line, const QImage& grey)
{
    for (const GlyphBox& glyph : line.glyphs) {
        if (glyph.length != 1) continue;
        const QChar c = line.text.at(glyph.start);
        if (c != QChar(0x0433) && c != QChar(0x0413)) continue;  // г, Г
        const InkSpan stem = inkRows(grey, glyph.box, 0.05, 0.4);
        const InkSpan end = inkRows(grey, glyph.box, 0.7, 0.95);
        if (stem.top < 0 || end.top < 0) continue;
        const int height = stem.bottom - stem.top + 1;
        if ((stem.top - end.top) * 100 > height * 8) line.text[glyph.start] = c == QChar(0x0433) ? QChar(0x0491) : QChar(0x0490);
    }
}

using Deadline = std::optional<std::chrono::steady_clock::time_point>;

// `stop`, when given, ends the reading between two words once it is set: a reading begun before
// it was known to be needed.
Recognition recognizeWith(tesseract::TessBaseAPI* api, const QImage& grey, QSize frame, QRect crop,
                          tesseract::PageSegMode mode, bool ukrainian, Deadline deadline,
                          const std::atomic<bool>* stop = nullptr)
{
    Recognition result;
    if (!api) {
        result.engineMissing = true;
        return result;
    }
    // Tesseract looks at its deadline between the words it recognises.
    tesseract::ETEXT_DESC monitor;
    if (deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            return result;
        }
        monitor.set_deadline_msecs(int32_t(std::min<long long>(left.count(), INT32_MAX)));
    }
    if (stop) {
        monitor.cancel = [](void* flag, int) { return static_cast<const std::atomic<bool>*>(flag)->load(); };
        monitor.cancel_this = const_cast<std::atomic<bool>*>(stop);
    }
    api->SetPageSegMode(mode);
    api->SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
    // Screen text; without a resolution Tesseract assumes 70 dpi and says so on stderr.
    api->SetSourceResolution(96);
    const int recognized = api->Recognize(deadline || stop ? &monitor : nullptr);
    if (stop && stop->load()) return result;
    if (deadline && monitor.deadline_exceeded()) {
        result.timedOut = true;
        return result;
    }
    if (recognized != 0) return result;

    const double W = grey.width();
    const double H = grey.height();
    auto normalised = [&](int left, int top, int right, int bottom) {
        return TextBox{left / W, 1 - bottom / H, right / W, 1 - top / H};
    };

    std::unique_ptr<tesseract::ResultIterator> it(api->GetIterator());
    if (!it) return result;
    RecognizedLine* line = nullptr;
    QList<WordRead>* words = nullptr;
    do {
        if (it->Empty(tesseract::RIL_SYMBOL)) continue;
        const bool newLine = !line || it->IsAtBeginningOf(tesseract::RIL_TEXTLINE);
        if (newLine) {
            RecognizedLine next;
            int l = 0, t = 0, r = 0, b = 0;
            it->BoundingBox(tesseract::RIL_TEXTLINE, &l, &t, &r, &b);
            next.box = normalised(l, t, r, b);
            next.confidence = TesseractTextRecognizer::calibratedConfidence(it->Confidence(tesseract::RIL_TEXTLINE));
            result.lines.append(std::move(next));
            result.words.append(QList<WordRead>{});
            line = &result.lines.last();
            words = &result.words.last();
        } else if (it->IsAtBeginningOf(tesseract::RIL_WORD)) {
            line->text.append(QLatin1Char(' '));
        }
        if (newLine || it->IsAtBeginningOf(tesseract::RIL_WORD)) {
            WordRead word;
            word.start = line->text.size();
            int l = 0, t = 0, r = 0, b = 0;
            it->BoundingBox(tesseract::RIL_WORD, &l, &t, &r, &b);
            word.box = normalised(l, t, r, b);
            word.confidence = it->Confidence(tesseract::RIL_WORD);
            if (const char* language = it->WordRecognitionLanguage()) word.language = QString::fromLatin1(language);
            words->append(word);
        }
        const QString symbol = utf8(*it, tesseract::RIL_SYMBOL);
        int l = 0, t = 0, r = 0, b = 0;
        it->BoundingBox(tesseract::RIL_SYMBOL, &l, &t, &r, &b);
        line->glyphs.append(GlyphBox{line->text.size(), symbol.size(), normalised(l, t, r, b)});
        line->text.append(symbol);
        QList<TesseractTextRecognizer::CharacterChoice> choices;
        tesseract::ChoiceIterator choice(*it);
        do {
            if (const char* text = choice.GetUTF8Text()) choices.append({QString::fromUtf8(text), choice.Confidence()});
        } while (choice.Next());
        words->last().choices.append(std::move(choices));
        words->last().length = line->text.size() - words->last().start;
        words->last().text.append(symbol);
    } while (it->Next(tesseract::RIL_SYMBOL));

    for (qsizetype i = result.lines.size() - 1; i >= 0; --i) {
        if (!result.lines.at(i).text.trimmed().isEmpty()) continue;
        result.lines.removeAt(i);
        result.words.removeAt(i);
    }
    if (ukrainian) {
        for (RecognizedLine& l : result.lines) restoreGhe(l, grey);
    }
    // Back from the cut and scaled picture to the frame's own normalised space.
    auto toFrame = [&](TextBox& box) {
        const double fw = frame.width(), fh = frame.height();
        const double cx = crop.x(), cw = crop.width();
        const double cyTop = crop.y(), ch = crop.height();
        box.minX = (cx + box.minX * cw) / fw;
        box.maxX = (cx + box.maxX * cw) / fw;
        // y grows upward: 1 − (row from the frame's top ÷ frame height).
        box.minY = 1 - (cyTop + (1 - box.minY) * ch) / fh;
        box.maxY = 1 - (cyTop + (1 - box.maxY) * ch) / fh;
    };
    for (RecognizedLine& l : result.lines) {
        toFrame(l.box);
        for (GlyphBox& g : l.glyphs) toFrame(g.box);
    }
    for (QList<WordRead>& lineWords : result.words) {
        for (WordRead& w : lineWords) toFrame(w.box);
    }
    return result;
}

// A reading of one picture: the engine, the picture, the frame's size and the picture's place in it.
using PictureReading = std::function<Recognition(tesseract::TessBaseAPI*, const QImage&, QSize, QRect)>;

// The reading of `prepared` by `read`, its bands of text rows (see textBands) read at once on
// `engines`, a run of neighbouring bands on each, and their lines put back together from top to
// bottom as one reading, boxes in the frame's normalised space as a reading of the whole picture
// gives them. A picture of one band, or whose bands save little, is read whole on the first
// engine. Every band's reading has ended once the answer is taken or waited for.
template <typename Engine>
std::future<Recognition> readInBands(const std::vector<Engine*>& engines, const TesseractTextRecognizer::PreparedImage& prepared,
                                     QSize frame, const PictureReading& read)
{
    auto whole = [&] {
        return engines.front()->template start<Recognition>(
            [grey = prepared.grey, crop = prepared.crop, frame, read](tesseract::TessBaseAPI* api) {
                return read(api, grey, frame, crop);
            });
    };
    const QImage& grey = prepared.grey;
    const int lineHeight = int(std::lround(prepared.lineHeight * prepared.scale));
    if (engines.size() < 2 || prepared.ink.isEmpty() || lineHeight <= 0 || grey.isNull()) return whole();
    const QList<TesseractTextRecognizer::RowBand> bands = TesseractTextRecognizer::textBands(grey, lineHeight);
    if (bands.size() < 2) return whole();
    // Bands taller than a line of the picture's text are no rows of text: rows of a busy scene's
    // ink, which the engine weighs otherwise against the whole picture than in a band.
    if (std::any_of(bands.cbegin(), bands.cend(), [lineHeight](const TesseractTextRecognizer::RowBand& band) {
            return band.bottom - band.top + 1 > kBandMostHeight * lineHeight;
        }))
        return whole();
    const auto groups = TesseractTextRecognizer::bandGroups(bands, lineHeight, qsizetype(engines.size()));
    double total = 0, costliest = 0;
    for (const auto& [from, to] : groups) {
        double cost = 0;
        for (qsizetype i = from; i <= to; ++i) cost += TesseractTextRecognizer::bandCost(bands.at(i), lineHeight);
        total += cost;
        costliest = std::max(costliest, cost);
    }
    if (groups.size() < 2 || costliest > (1 - kBandsWorthIt) * total) return whole();

    // Each run keeps the ground around it: half a line, as the whole picture's crop does, of the
    // rows between it and its neighbours (which hold no ink), and blank ground beyond them.
    const int margin = std::max(8, lineHeight / 2);
    struct Band {
        int top;  // in the rows of `grey`; above its first row where blank ground was added
        int height;
        std::future<Recognition> reading;
    };
    std::vector<Band> parts;
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const auto [from, to] = groups.at(g);
        const int inkTop = bands.at(from).top, inkBottom = bands.at(to).bottom;
        const int roomAbove = g == 0 ? inkTop : inkTop - bands.at(from - 1).bottom - 1;
        const int roomBelow = g + 1 == groups.size() ? grey.height() - 1 - inkBottom : bands.at(to + 1).top - inkBottom - 1;
        const int rowsFrom = inkTop - std::min(margin, roomAbove);
        const int rowsTo = inkBottom + std::min(margin, roomBelow);
        const int padAbove = g == 0 ? 0 : margin - std::min(margin, roomAbove);
        const int padBelow = g + 1 == groups.size() ? 0 : margin - std::min(margin, roomBelow);
        QImage picture(grey.width(), padAbove + rowsTo - rowsFrom + 1 + padBelow, QImage::Format_Grayscale8);
        picture.fill(255);
        for (int y = rowsFrom; y <= rowsTo; ++y)
            std::memcpy(picture.scanLine(padAbove + y - rowsFrom), grey.constScanLine(y), std::size_t(grey.width()));
        Band band{rowsFrom - padAbove, picture.height(), {}};
        band.reading = engines.at(std::size_t(g))->template start<Recognition>([picture, read](tesseract::TessBaseAPI* api) {
            return read(api, picture, picture.size(), QRect(QPoint(0, 0), picture.size()));
        });
        parts.push_back(std::move(band));
    }
    return std::async(std::launch::deferred, [parts = std::move(parts), greyHeight = grey.height(), crop = prepared.crop,
                                              frame]() mutable {
        // From a band's own normalised space to the frame's, through the prepared picture's.
        auto toFrame = [&](TextBox& box, const Band& band) {
            const double fw = frame.width(), fh = frame.height();
            box.minX = (crop.x() + box.minX * crop.width()) / fw;
            box.maxX = (crop.x() + box.maxX * crop.width()) / fw;
            auto y = [&](double v) {
                const double inPicture = 1 - (band.top + (1 - v) * band.height) / greyHeight;
                return 1 - (crop.y() + (1 - inPicture) * crop.height()) / fh;
            };
            box.minY = y(box.minY);
            box.maxY = y(box.maxY);
        };
        Recognition joined;
        for (Band& band : parts) {
            Recognition part = band.reading.get();
            joined.engineMissing = joined.engineMissing || part.engineMissing;
            joined.timedOut = joined.timedOut || part.timedOut;
            for (RecognizedLine& line : part.lines) {
                toFrame(line.box, band);
                for (GlyphBox& glyph : line.glyphs) toFrame(glyph.box, band);
            }
            for (QList<WordRead>& words : part.words) {
                for (WordRead& word : words) toFrame(word.box, band);
            }
            joined.lines.append(std::move(part.lines));
            joined.words.append(std::move(part.words));
        }
        // A reading stopped at the deadline in one band is stopped as a whole.
        if (joined.timedOut) {
            joined.lines.clear();
            joined.words.clear();
        }
        return joined;
    });
}

// How much trustworthy text a reading holds: the letters of its lines above the cut, each
// weighed by its confidence.
double weight(const QList<RecognizedLine>& lines)
{
    double sum = 0;
    for (const RecognizedLine& line : lines) {
        if (line.confidence < 0.4f) continue;
        qsizetype letters = 0;
        for (const QChar c : line.text) letters += c.isLetter();
        sum += double(letters) * line.confidence;
    }
    return sum;
}

// The model that read most of the letters of the lines above the cut; empty when none did.
QString leadingLanguage(const Recognition& recognition)
{
    QHash<QString, qsizetype> letters;
    for (qsizetype i = 0; i < recognition.lines.size(); ++i) {
        const RecognizedLine& line = recognition.lines.at(i);
        if (line.confidence < 0.4f) continue;
        for (const WordRead& word : recognition.words.at(i)) {
            if (word.language.isEmpty()) continue;
            const QStringView text = QStringView(line.text).mid(word.start, word.length);
            letters[word.language] += std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
        }
    }
    QString leading;
    qsizetype most = 0;
    for (auto it = letters.cbegin(); it != letters.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            leading = it.key();
        }
    }
    return leading;
}

// A reading that needs no second opinion: some text, and every line of it well above the cut.
constexpr float kConfidentLine = 0.75f;
// How much more confidence-weighted text a second reading needs to replace a confident first.
constexpr double kClearlyBetter = 1.05;
bool confident(const QList<RecognizedLine>& lines)
{
    bool any = false;
    for (const RecognizedLine& line : lines) {
        if (line.confidence < 0.4f) continue;  // noise, dropped by the zone's rules anyway
        if (line.confidence < kConfidentLine) return false;
        any = true;
    }
    return any;
}

// Whether the ink of `prepared` stands more than one and a half line heights left or right of
// all the lines in `lines` above the cut (boxes in the frame's normalised space).
bool reachesBeyond(const TesseractTextRecognizer::PreparedImage& prepared, const QList<RecognizedLine>& lines, QSize frame)
{
    if (prepared.ink.isEmpty()) return false;
    double left = 1, right = 0;
    for (const RecognizedLine& line : lines) {
        if (line.confidence < 0.4f) continue;
        left = std::min(left, line.box.minX);
        right = std::max(right, line.box.maxX);
    }
    if (right <= left) return false;
    const double reach = 1.5 * prepared.lineHeight / frame.width();
    const double inkLeft = double(prepared.ink.left()) / frame.width();
    const double inkRight = double(prepared.ink.right() + 1) / frame.width();
    return inkLeft < left - reach || inkRight > right + reach;
}

// Whether a line read leaves a gap between two of its words wider than a line's height: the
// words of a subtitle stand a third of that apart, so a word was lost there (on a bright
// ground the threshold leaves only the outline of white letters, and the model may read a
// line of hollow letters with confidence but for one word).
constexpr double kLostWordGap = 1.0;  // line heights

bool leavesGap(const Recognition& recognition, QSize frame)
{
    for (qsizetype i = 0; i < recognition.lines.size(); ++i) {
        const RecognizedLine& line = recognition.lines.at(i);
        if (line.confidence < 0.4f) continue;
        const double height = line.box.height() * frame.height();
        const QList<WordRead>& words = recognition.words.at(i);
        for (qsizetype k = 0; k + 1 < words.size(); ++k) {
            if ((words.at(k + 1).box.minX - words.at(k).box.maxX) * frame.width() > kLostWordGap * height) return true;
        }
    }
    return false;
}

// The part of a line's row beside what was read: a speaker's name drawn in another colour than
// the line, or the first or last words over a part of the scene that the whole picture's
// threshold took for ground, can be missing from a reading that is sure of the rest. That part
// is prepared on its own, so the fill level is its own ink's and not the line's, and read as
// one line.
constexpr double kSideReach = 14;         // line heights beside the line that are looked at
constexpr double kSideMostGap = 2.0;      // line heights between the piece's ink and the line
constexpr float kSideConfidence = 0.55f;  // a piece must be clearly text to join its line
constexpr double kSidePieceWidth = 1.5;   // line heights: the narrowest piece worth reading
constexpr double kSideMostHeight = 1.3;   // the tallest piece's lines, in the line's heights

struct SideRegion {
    QRect rect;  // in the frame's pixels
    bool left = true;
};

// The middle of `values` (of an even count, the upper of the two); reorders them.
double medianOf(std::vector<double>& values)
{
    const auto middle = values.begin() + qsizetype(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// The heights, in the frame's pixels, of `line`'s glyphs that read a letter.
std::vector<double> letterHeights(const RecognizedLine& line, QSize frame)
{
    std::vector<double> heights;
    for (const GlyphBox& glyph : line.glyphs) {
        if (glyph.start < line.text.size() && line.text.at(glyph.start).isLetter())
            heights.push_back(glyph.box.height() * frame.height());
    }
    return heights;
}

QRect framePixels(const TextBox& box, QSize frame)
{
    const int x0 = int(std::floor(box.minX * frame.width()));
    const int x1 = int(std::ceil(box.maxX * frame.width()));
    const int y0 = int(std::floor((1 - box.maxY) * frame.height()));
    const int y1 = int(std::ceil((1 - box.minY) * frame.height()));
    return QRect(x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0));
}

bool sameRow(const TextBox& a, const TextBox& b)
{
    return a.midY() >= b.minY && a.midY() <= b.maxY && b.midY() >= a.minY && b.midY() <= a.maxY;
}

// Where both readings of a picture saw the same word (their boxes cover one another, one word
// for one word), the better word stands: the one the language's dictionary knows when only one
// of them is a word, else the one Tesseract is clearly surer of. The ground's threshold and the
// outline's each lose letters in other places, so the reading that lost as a whole may still
// hold the better word.
constexpr float kClearlySurerWord = 10;    // points of Tesseract's word confidence
constexpr float kFarSurerWord = 25;        // between two known words
constexpr double kSameWordOverlap = 0.7;  // of the wider box of the two

using KnownWord = std::function<bool(const QString&)>;

// The least confidence (0–100) of a character the engine weighed for a glyph for it to be put
// in for the one read (in words of up to kShortWord letters, kLeastShortChoice); how many such
// swaps a word's respelling tries, the surest first; and how much surer than any other known
// word the one taken must be.
constexpr float kLeastChoice = 1.0f;
constexpr float kLeastShortChoice = 20.0f;
constexpr qsizetype kShortWord = 3;
constexpr qsizetype kMostSwaps = 8;
constexpr float kClearChoice = 0.9f;

// The letters of a word without the marks around it: «"Wait,» → «Wait».
QString wordCore(QStringView word)
{
    qsizetype from = 0, to = word.size();
    while (from < to && !word.at(from).isLetter()) ++from;
    while (to > from && !word.at(to - 1).isLetter()) --to;
    return word.mid(from, to - from).toString();
}

// Whether a line above the cut holds a word that may be one of the other script read as its
// look-alikes («Вагоп» for «Baron», «Bopuc» for «Борис»), which the first models read with
// confidence: two letters or more, every one with a look-alike in the other script, and a word
// no dictionary of the set knows.
bool hasOtherScriptLookAlike(const Recognition& recognition, const std::function<bool(const QString&)>& known)
{
    static const QString kCyrillic = QStringLiteral("аАвВеЕкКмМнНоОрРсСтТуУхХгпизЗь");
    static const QString kLatin = QStringLiteral("aAbBcCeEHkKmMnoOpPrTuxXyY");
    for (qsizetype i = 0; i < recognition.lines.size(); ++i) {
        const RecognizedLine& line = recognition.lines.at(i);
        if (line.confidence < 0.4f) continue;
        for (const WordRead& word : recognition.words.at(i)) {
            const QString core = wordCore(QStringView(line.text).mid(word.start, word.length));
            if (core.size() < 2) continue;
            const bool lookAlikes = std::all_of(core.begin(), core.end(), [](QChar c) {
                return c.script() == QChar::Script_Cyrillic ? kCyrillic.contains(c) : kLatin.contains(c);
            });
            if (lookAlikes && !known(core)) return true;
        }
    }
    return false;
}

// Whether two readings of a word differ in one letter only, their marks the same. «г», «ґ» and
// «т» are not counted apart here: the Ukrainian rule tells them by the line's letters later.
bool oneLetterApartOf(QStringView own, QStringView seen)
{
    static const QString kLeftToUkrainian = QStringLiteral("гґтГҐТ");
    if (own.size() != seen.size()) return false;
    qsizetype apart = 0;
    for (qsizetype k = 0; k < own.size(); ++k) {
        if (own.at(k) == seen.at(k)) continue;
        if (!own.at(k).isLetter() || !seen.at(k).isLetter()) return false;
        if (kLeftToUkrainian.contains(own.at(k)) || kLeftToUkrainian.contains(seen.at(k))) return false;
        ++apart;
    }
    return apart == 1;
}

// A line rebuilt word by word, each word its own or another reading's, with their glyphs.
struct RebuiltLine {
    QString text;
    QList<GlyphBox> glyphs;
    QList<WordRead> words;
    qsizetype from = 0;  // where the line's own text goes on
    bool changed = false;

    // What stands in `line` between the words taken and `word` (spaces, marks), `word` passed over.
    void takeGapBefore(const RecognizedLine& line, const WordRead& word)
    {
        text.append(line.text.mid(from, word.start - from));
        from = word.start + word.length;
    }
    // `word` of `source`, with its glyphs.
    void take(const RecognizedLine& source, const WordRead& word)
    {
        const qsizetype at = text.size();
        for (GlyphBox glyph : source.glyphs) {
            if (glyph.start < word.start || glyph.start + glyph.length > word.start + word.length) continue;
            glyph.start += at - word.start;
            glyphs.append(glyph);
        }
        text.append(source.text.mid(word.start, word.length));
        WordRead placed = word;
        placed.start = at;
        words.append(placed);
    }
    // Where it changed, the rebuilt line, with what followed the line's last word, in place of
    // `line` and its `lineWords`.
    void putInPlace(RecognizedLine& line, QList<WordRead>& lineWords)
    {
        if (!changed) return;
        text.append(line.text.mid(from));
        line.text = text;
        line.glyphs = glyphs;
        lineWords = words;
    }
};

void withSurerWords(Recognition& winner, const Recognition& other, const KnownWord& known)
{
    auto overlap = [](const TextBox& a, const TextBox& b) {
        return std::max(0.0, std::min(a.maxX, b.maxX) - std::max(a.minX, b.minX));
    };
    auto hasLetter = [](QStringView word) { return std::any_of(word.begin(), word.end(), [](QChar c) { return c.isLetter(); }); };
    for (qsizetype i = 0; i < winner.lines.size(); ++i) {
        RecognizedLine& line = winner.lines[i];
        if (line.confidence < 0.4f) continue;
        QList<std::pair<qsizetype, qsizetype>> seen;  // (line, word) of `other` on this row
        for (qsizetype j = 0; j < other.lines.size(); ++j) {
            if (!sameRow(other.lines.at(j).box, line.box)) continue;
            for (qsizetype k = 0; k < other.words.at(j).size(); ++k) seen.append({j, k});
        }
        if (seen.isEmpty()) continue;
        const QList<WordRead>& words = winner.words.at(i);
        // The script most of the line's letters are in: a word only turns into another
        // script when that is the line's own.
        int cyrillic = 0, latin = 0;
        for (const QChar c : std::as_const(line.text)) {
            cyrillic += c.isLetter() && c.script() == QChar::Script_Cyrillic;
            latin += c.isLetter() && c.script() == QChar::Script_Latin;
        }
        const QChar::Script lineScript = cyrillic > latin ? QChar::Script_Cyrillic : QChar::Script_Latin;
        RebuiltLine rebuilt;
        for (const WordRead& word : words) {
            rebuilt.takeGapBefore(line, word);
            const std::pair<qsizetype, qsizetype>* match = nullptr;
            int matches = 0;
            for (const auto& candidate : seen) {
                const WordRead& w = other.words.at(candidate.first).at(candidate.second);
                if (overlap(w.box, word.box) < kSameWordOverlap * std::max(w.box.width(), word.box.width())) continue;
                ++matches;
                match = &candidate;
            }
            if (matches == 1) {
                const RecognizedLine& source = other.lines.at(match->first);
                const WordRead& w = other.words.at(match->first).at(match->second);
                const QStringView seenText = QStringView(source.text).mid(w.start, w.length);
                const QString seenCore = wordCore(seenText);
                const QString ownCore = wordCore(QStringView(line.text).mid(word.start, word.length));
                const bool seenKnown = !seenCore.isEmpty() && known(seenCore);
                const bool ownKnown = !ownCore.isEmpty() && known(ownCore);
                // The dictionary only judges between two readings of one word: the same script,
                // about as long, and neither one far less sure.
                // A known word stays against another of its script Tesseract is not far surer
                // of; across scripts («Tb» and «Ты») only the confidence tells.
                const bool sameScript =
                    !seenCore.isEmpty() && !ownCore.isEmpty() && seenCore.at(0).script() == ownCore.at(0).script();
                const bool alike = sameScript && std::abs(seenCore.size() - ownCore.size()) <= 1
                    && w.confidence + kClearlySurerWord >= word.confidence;
                // A word of the other script that no dictionary knows, where the other reading saw
                // a known word of the line's own script about as long: the model took the letters
                // for their look-alikes («Uli» for «Щит»), however sure it was of them. So is a
                // lone letter of the other script, which another language's dictionary knows («I»
                // for «їй»).
                const bool strayScript = !sameScript && !seenCore.isEmpty() && !ownCore.isEmpty() && seenKnown
                    && (!ownKnown || ownCore.size() == 1) && seenCore.at(0).script() == lineScript && ownCore.at(0).script() != lineScript
                    && std::abs(seenCore.size() - ownCore.size()) <= 1;
                // One letter apart, with the same marks around them, the known word is the
                // reading however much surer the engine was of the unknown one («ооме» and «доме»).
                const bool oneLetterApart = sameScript && seenKnown && !ownKnown
                    && oneLetterApartOf(QStringView(line.text).mid(word.start, word.length), seenText);
                const bool better = strayScript || oneLetterApart
                    || (alike && seenKnown != ownKnown
                            ? seenKnown
                            : w.confidence >= word.confidence + kClearlySurerWord
                                && (sameScript ? !ownKnown || w.confidence >= word.confidence + kFarSurerWord
                                               : seenCore.at(0).script() == lineScript));
                if (better && seenCore != ownCore && hasLetter(seenText)) {
                    rebuilt.take(source, w);
                    rebuilt.changed = true;
                    continue;
                }
            }
            rebuilt.take(line, word);
        }
        rebuilt.putInPlace(line, winner.words[i]);
    }
}

// Letters make at least half of the piece and there are two of them or more.
bool mostlyLetters(const QString& text)
{
    qsizetype letters = 0, others = 0;
    for (const QChar c : text) {
        if (c.isLetter() || c.isMark()) ++letters;
        else if (!c.isSpace()) ++others;
    }
    return letters >= 2 && letters >= others;
}

// The words `other` read in a gap that `winner` left between two words of a line (wider than
// kLostWordGap line heights), put there: a word a dictionary knows, or one read with fair
// confidence. Their glyphs come along.
constexpr float kGapWordConfidence = 60;  // points of Tesseract's word confidence

// Where a word read as one parts into two known words, the gap between the boxes of the
// letters on either side is at least kGluedSpace line heights and kGluedSpaceOverLetters line
// heights wider than any other gap in the word. The engine's boxes for a glyph are rough (they
// may overlap their neighbours), so only a space that stands out this far is believed.
// A space between two pieces is false when the room there is at most kFalseSpace of the line's
// other spaces (their median), or, in a line of two words, kFalseSpaceOfLetters of its letters'
// height times kFalseSpace.
constexpr double kFalseSpace = 0.6;
constexpr double kFalseSpaceOfLetters = 0.3;
constexpr double kFalseSpaceBetweenWords = 0.4;
constexpr double kGluedSpace = 0.2;
constexpr double kGluedSpaceOverLetters = 0.15;

void withGapsFilled(Recognition& winner, const Recognition& other, const KnownWord& known, QSize frame)
{
    for (qsizetype i = 0; i < winner.lines.size(); ++i) {
        RecognizedLine& line = winner.lines[i];
        if (line.confidence < 0.4f) continue;
        const double height = line.box.height() * frame.height();
        const double slack = 0.2 * height / frame.width();  // boxes of neighbouring words may touch
        QList<WordRead>& words = winner.words[i];
        for (qsizetype k = words.size() - 2; k >= 0; --k) {
            const WordRead& before = words.at(k);
            const WordRead& after = words.at(k + 1);
            if ((after.box.minX - before.box.maxX) * frame.width() <= kLostWordGap * height) continue;
            // The other reading's words inside the gap, left to right.
            QString added;
            QList<GlyphBox> glyphs;
            QList<WordRead> placed;
            for (qsizetype j = 0; j < other.lines.size(); ++j) {
                const RecognizedLine& source = other.lines.at(j);
                if (!sameRow(source.box, line.box)) continue;
                for (const WordRead& w : other.words.at(j)) {
                    if (w.box.minX < before.box.maxX - slack || w.box.maxX > after.box.minX + slack) continue;
                    const QString text = source.text.mid(w.start, w.length);
                    const QString core = wordCore(text);
                    if (core.size() < 2 || !mostlyLetters(text) || (w.confidence < kGapWordConfidence && !known(core))) continue;
                    WordRead word = w;
                    word.start = added.size() + 1;  // after the space before it, from the end of `before`
                    for (GlyphBox glyph : source.glyphs) {
                        if (glyph.start < w.start || glyph.start + glyph.length > w.start + w.length) continue;
                        glyph.start += word.start - w.start;
                        glyphs.append(glyph);
                    }
                    added += QLatin1Char(' ') + text;
                    placed.append(word);
                }
            }
            if (added.isEmpty()) continue;
            const qsizetype at = before.start + before.length;
            line.text.insert(at, added);
            for (GlyphBox& glyph : line.glyphs) {
                if (glyph.start >= at) glyph.start += added.size();
            }
            for (GlyphBox& glyph : glyphs) glyph.start += at;
            line.glyphs += glyphs;
            std::sort(line.glyphs.begin(), line.glyphs.end(), [](const GlyphBox& a, const GlyphBox& b) { return a.start < b.start; });
            for (qsizetype m = k + 1; m < words.size(); ++m) words[m].start += added.size();
            for (WordRead& word : placed) word.start += at;
            for (qsizetype m = 0; m < placed.size(); ++m) words.insert(k + 1 + m, placed.at(m));
        }
    }
}

// Whether a line above the cut holds a word of kLongUnknownWord letters or more that no
// dictionary knows: most often two or three words glued together.
constexpr qsizetype kLongUnknownWord = 8;

bool holdsLongUnknownWord(const Recognition& recognition, const KnownWord& known)
{
    for (qsizetype i = 0; i < recognition.lines.size(); ++i) {
        const RecognizedLine& line = recognition.lines.at(i);
        if (line.confidence < 0.4f) continue;
        for (const WordRead& word : recognition.words.at(i)) {
            const QString core = wordCore(QStringView(line.text).mid(word.start, word.length));
            if (core.size() >= kLongUnknownWord && !known(core)) return true;
        }
    }
    return false;
}

// Calls `step(line, words, k)` for each word of each line above the cut, last word first (so a
// step may part or replace word k without moving the words still to come), skipping a word whose
// text no longer stands where it was read (another reading widened the line).
template <typename Step>
void forEachStandingWordBackwards(Recognition& recognition, Step step)
{
    for (qsizetype i = 0; i < recognition.lines.size(); ++i) {
        RecognizedLine& line = recognition.lines[i];
        if (line.confidence < 0.4f) continue;
        QList<WordRead>& words = recognition.words[i];
        for (qsizetype k = words.size() - 1; k >= 0; --k) {
            const WordRead& word = words.at(k);
            if (QStringView(line.text).mid(word.start, word.length) != word.text) continue;
            step(line, words, k);
        }
    }
}

// A word of `winner` that no dictionary knows, where `other` read two or more known words in
// its place: a piece of the scene between the words, taken for fill, glued them together
// («showighfave» for «should leave»). The other reading's words and glyphs take its place.
// `sameLength`: only where those words hold as many letters as the glued one within one and two
// or more each, for a reading that loses letters of its own (the fill a ring seals: «t ere» for
// «bétthere»).
constexpr double kGluedCover = 0.7;  // of the glued word's width the words must span

void withGluedWordsSplit(Recognition& winner, const Recognition& other, const KnownWord& known, bool sameLength = false)
{
    forEachStandingWordBackwards(winner, [&](RecognizedLine& line, QList<WordRead>& words, qsizetype k) {
        const WordRead glued = words.at(k);
        const QString core = wordCore(glued.text);
        if (core.size() < 4 || known(core)) return;
        // The other reading's words inside this one, left to right.
        const RecognizedLine* source = nullptr;
        QList<WordRead> parts;
        bool allKnown = true;
        double left = 1, right = 0;
        for (qsizetype j = 0; j < other.lines.size() && allKnown; ++j) {
            if (!sameRow(other.lines.at(j).box, line.box)) continue;
            for (const WordRead& w : other.words.at(j)) {
                const double inside = std::min(w.box.maxX, glued.box.maxX) - std::max(w.box.minX, glued.box.minX);
                if (inside < kSameWordOverlap * w.box.width()) continue;
                if (source && source != &other.lines.at(j)) allKnown = false;
                source = &other.lines.at(j);
                const QString part = wordCore(QStringView(source->text).mid(w.start, w.length));
                allKnown = allKnown && !part.isEmpty() && known(part);
                parts.append(w);
                left = std::min(left, w.box.minX);
                right = std::max(right, w.box.maxX);
            }
        }
        if (!allKnown || parts.size() < 2 || right - left < kGluedCover * glued.box.width()) return;
        if (sameLength) {
            qsizetype letters = 0;
            for (const WordRead& part : std::as_const(parts)) {
                const qsizetype size = wordCore(QStringView(source->text).mid(part.start, part.length)).size();
                if (size < 2) return;
                letters += size;
            }
            if (std::abs(letters - core.size()) > 1) return;
        }
        // The parts' text from the first one's start to the last one's end, spaces kept.
        const qsizetype from = parts.first().start;
        const qsizetype to = parts.last().start + parts.last().length;
        const QString text = source->text.mid(from, to - from);
        QList<GlyphBox> glyphs;
        for (GlyphBox glyph : source->glyphs) {
            if (glyph.start < from || glyph.start + glyph.length > to) continue;
            glyph.start += glued.start - from;
            glyphs.append(glyph);
        }
        const qsizetype shift = text.size() - glued.length;
        QList<GlyphBox> kept;
        for (GlyphBox glyph : std::as_const(line.glyphs)) {
            if (glyph.start >= glued.start && glyph.start < glued.start + glued.length) continue;
            if (glyph.start >= glued.start + glued.length) glyph.start += shift;
            kept.append(glyph);
        }
        kept += glyphs;
        std::sort(kept.begin(), kept.end(), [](const GlyphBox& a, const GlyphBox& b) { return a.start < b.start; });
        line.text.replace(glued.start, glued.length, text);
        line.glyphs = kept;
        for (qsizetype m = k + 1; m < words.size(); ++m) words[m].start += shift;
        words.removeAt(k);
        for (qsizetype m = 0; m < parts.size(); ++m) {
            WordRead part = parts.at(m);
            part.start += glued.start - from;
            words.insert(k + m, part);
        }
    });
}

// A word of `winner` that no dictionary knows, glued from two («Ondeséfij» for «Onde está»): where
// at least kGluedVotes of the picture's `readings` read one word in its place that gluedWordParts
// parts the same way («Ondesestá»: «Onde está», a speck in the space read as a letter), it
// becomes those two words. Each reading votes once, the case inside its word put aside
// («OndesEStá»). The words' glyphs come from a reading that voted so; the words after move along.
constexpr qsizetype kVotedGlued = 6;     // the fewest letters of a word parted by the readings' vote
constexpr int kGluedVotes = 2;
constexpr double kVotedSameWord = 0.8;   // of each word's width the other must cover
constexpr float kUnsureSeamLetter = 25;  // points between a letter read and another weighed for its glyph

void withGluedWordsVoted(Recognition& winner, const std::vector<Recognition>& readings, const KnownWord& known)
{
    // A word's letters with the case inside it put aside where it mixes both («OndesEStá»).
    auto evened = [](const QString& word) {
        const QStringView inside = QStringView(word).mid(1);
        const bool upper = std::any_of(inside.begin(), inside.end(), [](QChar c) { return c.isUpper(); });
        const bool lower = std::any_of(inside.begin(), inside.end(), [](QChar c) { return c.isLower(); });
        return upper && lower ? word.left(1) + inside.toString().toLower() : word;
    };
    auto letters = [](const QString& core) { return std::all_of(core.cbegin(), core.cend(), [](QChar c) { return c.isLetter(); }); };
    forEachStandingWordBackwards(winner, [&](RecognizedLine& line, QList<WordRead>& words, qsizetype k) {
        const WordRead glued = words.at(k);
        const QString core = wordCore(glued.text);
        if (core.size() < kVotedGlued || known(core) || !letters(core)) return;
        struct Vote {
            QString parted;
            int votes = 0;
            const RecognizedLine* line = nullptr;  // of the first reading that voted so
            WordRead word;
        };
        std::vector<Vote> votes;
        for (const Recognition& reading : readings) {
            bool voted = false;
            for (qsizetype j = 0; j < reading.lines.size() && j < reading.words.size() && !voted; ++j) {
                const RecognizedLine& source = reading.lines.at(j);
                if (source.confidence < 0.4f || !sameRow(source.box, line.box)) continue;
                for (const WordRead& w : reading.words.at(j)) {
                    const double inside = std::min(w.box.maxX, glued.box.maxX) - std::max(w.box.minX, glued.box.minX);
                    if (inside < kVotedSameWord * std::max(w.box.width(), glued.box.width())) continue;
                    voted = true;
                    const QString text = QStringView(source.text).mid(w.start, w.length).toString();
                    if (text != w.text || wordCore(text) != text || !letters(text)) break;
                    const QString word = evened(text);
                    const QString parted = TesseractTextRecognizer::gluedWordParts(word, w.choices, known);
                    if (parted.isEmpty()) break;
                    auto same = std::find_if(votes.begin(), votes.end(), [&](const Vote& v) { return v.parted == parted; });
                    if (same == votes.end()) votes.push_back(Vote{parted, 1, &source, w});
                    else ++same->votes;
                    break;
                }
            }
        }
        const auto best = std::max_element(votes.begin(), votes.end(), [](const Vote& a, const Vote& b) { return a.votes < b.votes; });
        if (best == votes.end() || best->votes < kGluedVotes) return;
        if (std::count_if(votes.begin(), votes.end(), [&](const Vote& v) { return v.votes == best->votes; }) > 1) return;
        // The glyphs of the voting reading's word, one for each letter, less the letter left out
        // between its two words.
        const qsizetype coreStart = glued.start + glued.text.indexOf(core);
        const qsizetype firstSize = best->parted.indexOf(u' ');
        const qsizetype secondSize = best->parted.size() - firstSize - 1;
        const qsizetype dropped = firstSize;
        QList<GlyphBox> glyphs;
        for (const GlyphBox& glyph : best->line->glyphs) {
            const qsizetype at = glyph.start - best->word.start;
            if (at < 0 || at >= best->word.length || glyph.length != 1 || at == dropped) continue;
            GlyphBox moved = glyph;
            // Past the letter left out, the space takes its place.
            moved.start = coreStart + at;
            glyphs.append(moved);
        }
        if (glyphs.size() != best->parted.size() - 1) glyphs.clear();
        const qsizetype shift = best->parted.size() - core.size();
        QList<GlyphBox> kept;
        for (GlyphBox glyph : std::as_const(line.glyphs)) {
            if (glyph.start >= coreStart && glyph.start < coreStart + core.size()) continue;
            if (glyph.start >= coreStart + core.size()) glyph.start += shift;
            kept.append(glyph);
        }
        kept += glyphs;
        std::sort(kept.begin(), kept.end(), [](const GlyphBox& a, const GlyphBox& b) { return a.start < b.start; });
        line.text.replace(coreStart, core.size(), best->parted);
        line.glyphs = kept;
        for (qsizetype m = k + 1; m < words.size(); ++m) words[m].start += shift;
        // The word becomes its two parts, the box shared out by letters; the marks before and
        // after it stay with the first and the last.
        const qsizetype before = coreStart - glued.start;
        const qsizetype after = glued.length - before - core.size();
        WordRead first = glued, second = glued;
        first.length = before + firstSize;
        first.text = line.text.mid(first.start, first.length);
        const double split = double(firstSize) / double(firstSize + secondSize);
        first.box.maxX = glued.box.minX + glued.box.width() * split;
        second.start = coreStart + firstSize + 1;
        second.length = secondSize + after;
        second.text = line.text.mid(second.start, second.length);
        second.box.minX = first.box.maxX;
        first.choices.clear();
        second.choices.clear();
        words[k] = first;
        words.insert(k + 1, second);
    });
}

// A word of `winner` that no dictionary knows, where `other` read two or more known words in its
// place with as many letters in all: the other reading saw the spaces, though perhaps not the
// letters («спиту» where it read «слит у»). Where the winner's own letters, parted as the other
// reading's words are, make known words too («спит у»), the spaces go in there and the letters
// stay the winner's.
constexpr double kSpacedSlack = 0.5;  // line heights

void withGluedWordsSpacedAsOther(Recognition& winner, const Recognition& other, const KnownWord& known, QSize frame)
{
    auto letters = [](const QString& core) { return std::all_of(core.cbegin(), core.cend(), [](QChar c) { return c.isLetter(); }); };
    forEachStandingWordBackwards(winner, [&](RecognizedLine& line, QList<WordRead>& words, qsizetype k) {
        const WordRead glued = words.at(k);
        const QString core = wordCore(glued.text);
        if (core.size() < 3 || known(core) || !letters(core)) return;
        // The other reading's words from the one over this word's start, left to right, as
        // long as they start within it (the engine's word boxes are rough: a last letter
        // may lie just past the box), until they hold as many letters.
        QList<qsizetype> sizes;
        qsizetype total = 0;
        const double slack = kSpacedSlack * line.box.height() * frame.height() / frame.width();
        for (qsizetype j = 0; j < other.lines.size() && sizes.isEmpty(); ++j) {
            const RecognizedLine& source = other.lines.at(j);
            if (!sameRow(source.box, line.box)) continue;
            for (const WordRead& w : other.words.at(j)) {
                if (total >= core.size()) break;
                if (sizes.isEmpty() ? w.box.maxX <= glued.box.minX || w.box.minX > glued.box.minX + slack
                                    : w.box.minX > glued.box.maxX + slack)
                    continue;
                const QString part = wordCore(QStringView(source.text).mid(w.start, w.length));
                if (part.isEmpty() || !letters(part) || !known(part)) break;
                sizes.append(part.size());
                total += part.size();
            }
        }
        if (sizes.size() < 2 || total != core.size()) return;
        // The winner's letters parted as the other reading's words.
        QStringList parts;
        qsizetype from = 0;
        for (const qsizetype size : std::as_const(sizes)) {
            parts.append(core.mid(from, size));
            from += size;
        }
        if (!std::all_of(parts.cbegin(), parts.cend(), [&known](const QString& part) { return known(part); })) return;
        // Spaces into the line after each part but the last; the glyphs after them move along.
        const qsizetype coreStart = glued.start + glued.text.indexOf(core);
        QList<qsizetype> cuts;
        from = 0;
        for (qsizetype m = 0; m + 1 < sizes.size(); ++m) {
            from += sizes.at(m);
            cuts.append(coreStart + from);
        }
        for (qsizetype m = cuts.size() - 1; m >= 0; --m) {
            line.text.insert(cuts.at(m), QLatin1Char(' '));
            for (GlyphBox& glyph : line.glyphs) {
                if (glyph.start >= cuts.at(m)) ++glyph.start;
            }
        }
        for (qsizetype m = k + 1; m < words.size(); ++m) words[m].start += cuts.size();
        // The word becomes its parts, the box shared out by letters; the marks before and
        // after it stay with the first and the last.
        QList<WordRead> pieces;
        const qsizetype before = coreStart - glued.start;
        const qsizetype after = glued.length - before - core.size();
        qsizetype at = glued.start;
        from = 0;
        for (qsizetype m = 0; m < sizes.size(); ++m) {
            WordRead piece = glued;
            piece.start = at;
            piece.length = sizes.at(m) + (m == 0 ? before : 0) + (m + 1 == sizes.size() ? after : 0);
            piece.text = line.text.mid(piece.start, piece.length);
            piece.box.minX = glued.box.minX + glued.box.width() * double(from) / double(core.size());
            from += sizes.at(m);
            piece.box.maxX = glued.box.minX + glued.box.width() * double(from) / double(core.size());
            piece.choices.clear();
            if (glued.choices.size() == glued.length)
                piece.choices = glued.choices.mid(piece.start - glued.start - m, piece.length);
            pieces.append(piece);
            at += piece.length + 1;
        }
        words.removeAt(k);
        for (qsizetype m = 0; m < pieces.size(); ++m) words.insert(k + m, pieces.at(m));
    });
}

// The height of a line in pixels as its letters stand: its box's, unless specks of the scene
// read with it stretched the box well beyond its tallest letters (a 67 px box over 30 px
// letters), where it is that of those letters with room for the descenders.
constexpr double kStretchedLine = 1.6;     // the box's height over the tall letters' at the least
constexpr double kLettersLine = 1.25;      // a line's height over its tall letters'

double lettersLineHeight(const RecognizedLine& line, QSize frame)
{
    const double box = line.box.height() * frame.height();
    std::vector<double> heights = letterHeights(line, frame);
    if (heights.size() < 4) return box;
    // The tall letters: capitals and ascenders, the quarter tallest of the line (a speck read as
    // a letter, or glued to one, stands above them).
    const auto tall = heights.begin() + qsizetype(heights.size() * 3 / 4);
    std::nth_element(heights.begin(), tall, heights.end());
    return box > kStretchedLine * *tall ? kLettersLine * *tall : box;
}

// The regions left and right of `line` up to the next line read on the same row or kSideReach
// line heights, cut to the frame.
QList<SideRegion> sideRegions(const RecognizedLine& line, const QList<RecognizedLine>& all, QSize frame)
{
    const QRect own = framePixels(line.box, frame);
    const int height = own.height();
    const int pad = std::max(2, int(0.35 * height));
    int leftEnd = std::max(0, own.left() - int(kSideReach * height));
    int rightEnd = std::min(frame.width(), own.right() + 1 + int(kSideReach * height));
    for (const RecognizedLine& other : all) {
        if (&other == &line || other.confidence < 0.4f || !sameRow(other.box, line.box)) continue;
        const QRect r = framePixels(other.box, frame);
        if (r.right() < own.left()) leftEnd = std::max(leftEnd, r.right() + 1);
        if (r.left() > own.right()) rightEnd = std::min(rightEnd, r.left());
    }
    const int top = std::max(0, own.top() - pad);
    const int bottom = std::min(frame.height(), own.bottom() + 1 + pad);
    QList<SideRegion> regions;
    if (own.left() - leftEnd >= height) regions.append({QRect(leftEnd, top, own.left() - leftEnd, bottom - top), true});
    if (rightEnd - own.right() - 1 >= height)
        regions.append({QRect(own.right() + 1, top, rightEnd - own.right() - 1, bottom - top), false});
    return regions;
}

// The first and last words of `line` where `seen`, another reading of the same row that
// reaches at least half a character further that way, read the same word with more letters
// on that side: «ит» becomes «Щит», «реки» becomes «реки.». The added letters take their
// boxes from `seen`.
void widenedByEdges(RecognizedLine& line, const RecognizedLine& seen)
{
    if (line.text.isEmpty() || seen.text.isEmpty()) return;
    const double half = 0.5 * line.box.width() / double(line.text.size());
    auto glyphsOf = [](const RecognizedLine& from, qsizetype start, qsizetype length, qsizetype at) {
        QList<GlyphBox> glyphs;
        for (GlyphBox glyph : from.glyphs) {
            if (glyph.start < start || glyph.start + glyph.length > start + length) continue;
            glyph.start = glyph.start - start + at;
            glyphs.append(glyph);
        }
        return glyphs;
    };
    const qsizetype lineFirst = line.text.indexOf(u' ') < 0 ? line.text.size() : line.text.indexOf(u' ');
    const qsizetype seenFirst = seen.text.indexOf(u' ') < 0 ? seen.text.size() : seen.text.indexOf(u' ');
    auto hasLetter = [](QStringView word) { return std::any_of(word.begin(), word.end(), [](QChar c) { return c.isLetter(); }); };
    // Letters may be added before a word, letters and closing marks after it.
    auto allOf = [](QStringView part, bool closing) {
        return std::all_of(part.begin(), part.end(), [closing](QChar c) {
            return c.isLetter() || (closing && QStringView(u".,!?…»\"").contains(c));
        });
    };
    const QStringView firstWord = QStringView(line.text).left(lineFirst);
    const QStringView seenWord = QStringView(seen.text).left(seenFirst);
    if (seen.box.minX < line.box.minX - half && seenWord.size() > firstWord.size() && hasLetter(firstWord)
        && seenWord.endsWith(firstWord) && allOf(seenWord.left(seenWord.size() - firstWord.size()), false)) {
        const qsizetype added = seenWord.size() - firstWord.size();
        for (GlyphBox& glyph : line.glyphs) glyph.start += added;
        line.glyphs = glyphsOf(seen, 0, added, 0) + line.glyphs;
        line.text.prepend(seen.text.left(added));
        line.box.minX = std::min(line.box.minX, seen.box.minX);
    }
    const qsizetype lineLast = line.text.lastIndexOf(u' ') + 1;
    const qsizetype seenLast = seen.text.lastIndexOf(u' ') + 1;
    const QStringView lastWord = QStringView(line.text).mid(lineLast);
    const QStringView seenEnd = QStringView(seen.text).mid(seenLast);
    if (seen.box.maxX > line.box.maxX + half && seenEnd.size() > lastWord.size() && hasLetter(lastWord)
        && seenEnd.startsWith(lastWord) && allOf(seenEnd.mid(lastWord.size()), true)) {
        const qsizetype from = seenLast + lastWord.size();
        const qsizetype added = seen.text.size() - from;
        line.glyphs += glyphsOf(seen, from, added, line.text.size());
        line.text.append(seen.text.mid(from));
        line.box.maxX = std::max(line.box.maxX, seen.box.maxX);
    }
}

// `piece` joined to `line` on its left or right, its glyphs kept.
void joinPiece(RecognizedLine& line, RecognizedLine piece, bool left)
{
    RecognizedLine& first = left ? piece : line;
    const RecognizedLine& second = left ? line : piece;
    const qsizetype shift = first.text.size() + 1;
    RecognizedLine joined = first;
    joined.text = first.text + QLatin1Char(' ') + second.text;
    joined.box = first.box.united(second.box);
    joined.confidence = std::min(line.confidence, piece.confidence);
    for (GlyphBox glyph : second.glyphs) {
        glyph.start += shift;
        joined.glyphs.append(glyph);
    }
    line = std::move(joined);
}

// Each word of a reading's lines that the dictionary does not know, spelled anew from what the
// engine weighed for its glyphs where that gives a word it knows. The glyphs keep their boxes.
void withChoicesSpelled(Recognition& recognition, const KnownWord& known)
{
    for (qsizetype i = 0; i < recognition.lines.size(); ++i) {
        RecognizedLine& line = recognition.lines[i];
        if (line.confidence < 0.4f) continue;
        for (const WordRead& word : std::as_const(recognition.words.at(i))) {
            // A line whose edges were widened by another reading holds the word elsewhere.
            if (QStringView(line.text).mid(word.start, word.length) != word.text) continue;
            QStringList glyphs;
            for (const GlyphBox& glyph : std::as_const(line.glyphs)) {
                if (glyph.start >= word.start && glyph.start + glyph.length <= word.start + word.length)
                    glyphs.append(line.text.mid(glyph.start, glyph.length));
            }
            if (glyphs.join(QString()) != word.text) continue;
            const QString spelled = TesseractTextRecognizer::wordFromChoices(glyphs, word.choices, known);
            if (spelled.size() == word.length) line.text.replace(word.start, word.length, spelled);
        }
    }
}

// Each word of a reading's lines that opens with a capital inside a sentence takes its small
// first letter where the engine weighed that about as surely and the dictionary knows the word so,
// and its «ё» where the engine weighed the dots about as surely as an «е».
void withSmallFirstLettersChosen(Recognition& recognition, const KnownWord& known)
{
    for (qsizetype i = 0; i < recognition.lines.size(); ++i) {
        RecognizedLine& line = recognition.lines[i];
        if (line.confidence < 0.4f) continue;
        for (const WordRead& word : std::as_const(recognition.words.at(i))) {
            if (word.choices.isEmpty() || word.text.isEmpty()) continue;
            if (QStringView(line.text).mid(word.start, word.length) != word.text) continue;
            qsizetype before = word.start - 1;
            while (before >= 0 && line.text.at(before).isSpace()) --before;
            const bool inside = before >= 0 && (line.text.at(before).isLetter() || line.text.at(before) == u',');
            QString chosen = TesseractTextRecognizer::withSmallFirstLetterChosen(word.text, inside, word.choices.first(), known);
            chosen = TesseractTextRecognizer::withYoChosen(chosen, word.choices, known);
            chosen = TesseractTextRecognizer::withNameAtSentenceStartSpelled(chosen, inside, word.choices, known);
            if (chosen.size() == word.length) line.text.replace(word.start, word.length, chosen);
        }
    }
}

// Each word of a line no dictionary knows that gluedWordSplit parts in two gets a space where
// the second word starts; its glyphs and the words after it move along.
void withGluedWordsParted(Recognition& recognition, const KnownWord& known, QSize frame)
{
    forEachStandingWordBackwards(recognition, [&](RecognizedLine& line, QList<WordRead>& words, qsizetype k) {
        const WordRead word = words.at(k);
        QList<qsizetype> own;  // indices into line.glyphs, in order
        for (qsizetype g = 0; g < line.glyphs.size(); ++g) {
            const GlyphBox& glyph = line.glyphs.at(g);
            if (glyph.start >= word.start && glyph.start + glyph.length <= word.start + word.length) own.append(g);
        }
        QStringList glyphs;
        QList<double> gaps;
        for (qsizetype n = 0; n < own.size(); ++n) {
            const GlyphBox& glyph = line.glyphs.at(own.at(n));
            glyphs.append(line.text.mid(glyph.start, glyph.length));
            if (n > 0) gaps.append((glyph.box.minX - line.glyphs.at(own.at(n - 1)).box.maxX) * frame.width());
        }
        if (glyphs.join(QString()) != word.text) return;
        const qsizetype at =
            TesseractTextRecognizer::gluedWordSplit(glyphs, gaps, line.box.height() * frame.height(), known);
        if (at < 0) return;
        const qsizetype cut = line.glyphs.at(own.at(at)).start;
        line.text.insert(cut, QLatin1Char(' '));
        for (GlyphBox& glyph : line.glyphs) {
            if (glyph.start >= cut) ++glyph.start;
        }
        for (qsizetype m = k + 1; m < words.size(); ++m) ++words[m].start;
        // The word becomes its two parts, each with its letters' boxes and choices.
        WordRead first = word, second = word;
        first.length = cut - word.start;
        first.text = word.text.left(first.length);
        first.box.maxX = line.glyphs.at(own.at(at - 1)).box.maxX;
        second.start = cut + 1;
        second.length = word.length - first.length;
        second.text = word.text.mid(first.length);
        second.box.minX = line.glyphs.at(own.at(at)).box.minX;
        if (word.choices.size() == glyphs.size()) {
            first.choices = word.choices.mid(0, at);
            second.choices = word.choices.mid(at);
        } else {
            first.choices.clear();
            second.choices.clear();
        }
        words[k] = first;
        words.insert(k + 1, second);
    });
}

// The spaces of a line that falseSpaces finds false: for each space between its words, whether
// it goes. The room between two words is measured between their glyphs' boxes; a word without
// glyphs stays apart.
QList<bool> falseSpacesOf(const RecognizedLine& line, const KnownWord& known, QSize frame)
{
    struct Piece {
        qsizetype start = 0, end = 0;  // of the word in the line's text
        const GlyphBox* first = nullptr;
        const GlyphBox* last = nullptr;
    };
    QList<Piece> pieces;
    for (qsizetype i = 0; i < line.text.size();) {
        while (i < line.text.size() && line.text.at(i) == u' ') ++i;
        const qsizetype start = i;
        while (i < line.text.size() && line.text.at(i) != u' ') ++i;
        if (i > start) pieces.append({start, i});
    }
    if (pieces.size() < 2) return {};
    for (const GlyphBox& glyph : line.glyphs) {
        for (Piece& piece : pieces) {
            if (glyph.start < piece.start || glyph.start >= piece.end) continue;
            if (!piece.first || glyph.start < piece.first->start) piece.first = &glyph;
            if (!piece.last || glyph.start > piece.last->start) piece.last = &glyph;
        }
    }
    std::vector<double> heights = letterHeights(line, frame);
    if (heights.empty()) return {};
    const double letterHeight = medianOf(heights);
    QStringList words;
    QList<double> gaps;
    for (qsizetype k = 0; k < pieces.size(); ++k) {
        words.append(line.text.mid(pieces.at(k).start, pieces.at(k).end - pieces.at(k).start));
        if (k == 0) continue;
        const Piece& a = pieces.at(k - 1);
        const Piece& b = pieces.at(k);
        gaps.append(a.last && b.first ? (b.first->box.minX - a.last->box.maxX) * frame.width()
                                      : std::numeric_limits<double>::infinity());
    }
    return TesseractTextRecognizer::falseSpaces(words, gaps, letterHeight, known);
}

// `line` without the spaces `drop` marks (one for each run of spaces between its words, left
// to right); its glyphs move along.
void withSpacesDropped(RecognizedLine& line, const QList<bool>& drop)
{
    QList<qsizetype> spaces;  // where each run of spaces starts
    for (qsizetype i = 1; i < line.text.size(); ++i) {
        if (line.text.at(i) == u' ' && line.text.at(i - 1) != u' ') spaces.append(i);
    }
    if (!spaces.isEmpty() && line.text.back() == u' ') spaces.removeLast();
    for (qsizetype k = std::min(spaces.size(), drop.size()) - 1; k >= 0; --k) {
        if (!drop.at(k)) continue;
        const qsizetype from = spaces.at(k);
        qsizetype removed = 0;
        while (from + removed < line.text.size() && line.text.at(from + removed) == u' ') ++removed;
        line.text.remove(from, removed);
        for (GlyphBox& glyph : line.glyphs) {
            if (glyph.start >= from) glyph.start -= removed;
        }
    }
}

}  // namespace

QList<RecognizedLine> TesseractTextRecognizer::withFalseSpacesJoined(QList<RecognizedLine> lines,
                                                                     const std::function<bool(const QString&)>& known,
                                                                     QSize frame)
{
    auto counts = [](const RecognizedLine& line) { return line.confidence >= 0.4f && !line.text.trimmed().isEmpty(); };
    for (bool joined = true; joined;) {
        joined = false;
        for (qsizetype i = 0; i < lines.size() && !joined; ++i) {
            if (!counts(lines.at(i))) continue;
            // The nearest line to the right in the row.
            qsizetype next = -1;
            for (qsizetype j = 0; j < lines.size(); ++j) {
                const TextBox& a = lines.at(i).box;
                const TextBox& b = lines.at(j).box;
                if (j == i || !counts(lines.at(j)) || !sameRow(a, b) || b.minX < a.maxX - a.height() / 2) continue;
                if (next < 0 || b.minX < lines.at(next).box.minX) next = j;
            }
            if (next < 0) continue;
            const RecognizedLine& left = lines.at(i);
            const RecognizedLine& right = lines.at(next);
            RecognizedLine both = left;
            both.text = left.text + QLatin1Char(' ') + right.text;
            both.box = left.box.united(right.box);
            const double wl = double(left.text.size()), wr = double(right.text.size());
            both.confidence = float((left.confidence * wl + right.confidence * wr) / std::max(1.0, wl + wr));
            for (GlyphBox glyph : right.glyphs) {
                glyph.start += left.text.size() + 1;
                both.glyphs.append(glyph);
            }
            const QList<bool> drop = falseSpacesOf(both, known, frame);
            const qsizetype junction = QStringView(left.text).trimmed().split(u' ', Qt::SkipEmptyParts).size() - 1;
            if (junction >= drop.size() || !drop.at(junction)) continue;
            withSpacesDropped(both, drop);
            lines[i] = std::move(both);
            lines.removeAt(next);
            joined = true;
        }
    }
    for (RecognizedLine& line : lines) {
        if (counts(line)) withSpacesDropped(line, falseSpacesOf(line, known, frame));
    }
    return lines;
}

// A stray piece of the scene's ink beside a line: how narrow beside the line, how many letters
// at most, how far above or below it (in the line's heights), and how many words the line holds.
constexpr double kStrayPieceWidth = 0.3;
constexpr qsizetype kStrayPieceLetters = 4;
constexpr double kStrayPieceReach = 1.5;
constexpr qsizetype kStrayLineWords = 3;
// Nor can it be fair text; and a known word of one or two letters («rs», the plural of «r»)
// tells nothing: the dictionaries hold every letter and many a short abbreviation.
constexpr float kStrayPieceConfidence = 0.6f;
constexpr qsizetype kStrayKnownLetters = 3;

QList<RecognizedLine> TesseractTextRecognizer::withStrayPiecesDropped(QList<RecognizedLine> lines,
                                                                      const std::function<bool(const QString&)>& known)
{
    auto strayText = [&known](const QString& text) {
        qsizetype letters = 0;
        for (const QChar c : text) {
            if (!c.isLetter()) continue;
            if (c.isUpper()) return false;
            ++letters;
        }
        if (letters == 0 || letters > kStrayPieceLetters) return false;
        const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
        return std::none_of(words.cbegin(), words.cend(), [&known](const QString& word) {
            const QString core = wordCore(word);
            return core.size() >= kStrayKnownLetters && known(core);
        });
    };
    auto strayBeside = [](const RecognizedLine& piece, const RecognizedLine& line) {
        const TextBox& p = piece.box;
        const TextBox& l = line.box;
        if (line.confidence < 0.4f || piece.confidence >= std::min(line.confidence, kStrayPieceConfidence)) return false;
        if (line.text.split(u' ', Qt::SkipEmptyParts).size() < kStrayLineWords || !mostlyLetters(line.text)) return false;
        if (p.minX < l.minX || p.maxX > l.maxX || p.width() > kStrayPieceWidth * l.width()) return false;
        if (p.midY() >= l.minY && p.midY() <= l.maxY) return false;
        const double gap = p.minY >= l.maxY ? p.minY - l.maxY : l.minY - p.maxY;
        return gap <= kStrayPieceReach * l.height();
    };
    QList<RecognizedLine> kept;
    for (const RecognizedLine& piece : std::as_const(lines)) {
        const bool stray = strayText(piece.text) && std::any_of(lines.cbegin(), lines.cend(), [&](const RecognizedLine& line) {
            return &line != &piece && strayBeside(piece, line);
        });
        if (!stray) kept.append(piece);
    }
    return kept;
}

namespace {

// A line's last letters may be cut off where the engine ended the line early: it read them as a
// piece of their own (often too unsure to count, or too short beside a line whose box the scene
// has stretched), or the ground's threshold lost them over a pale patch of the scene. Where the
// letters' ink runs on past the line's last glyph, the last word is read again together with
// what follows it on the row, and a reading that begins with the word's own letters and goes
// on past the line's end becomes the line's end; the pieces it covers go.
constexpr double kTailReach = 5.0;        // line heights past the line's end that are looked at
constexpr double kTailLeastBeyond = 0.3;  // line heights of ink past the end that tell a cut line
constexpr double kMarkLeastBeyond = 0.1;  // and a closing mark after the last letter
constexpr double kTailOpening = 0.7;      // line heights from the region's left to a reading's first glyph
constexpr float kTailConfidence = 0.5f;   // a reading of the end must be fair text

struct TailRegion {
    QRect rect;         // in the frame's pixels
    int lineEnd = 0;    // the last glyph's right edge, in the frame's pixels
    double height = 0;  // the line's letters' height, in the frame's pixels
};

// The region after `line`'s last word: its letters' rows, from the word's first glyph to
// kTailReach line heights past the line's end, cut to the frame. Empty without glyph boxes.
std::optional<TailRegion> tailRegion(const RecognizedLine& line, QSize frame)
{
    const qsizetype last = line.text.trimmed().isEmpty() ? -1 : line.text.lastIndexOf(u' ') + 1;
    if (last < 0) return std::nullopt;
    // The rows of the letters from the middle glyph's box, not the line's, which the specks of a
    // busy ground stretch.
    std::vector<double> heights = letterHeights(line, frame);
    std::vector<double> middles;
    double end = 0, wordLeft = 2;
    for (const GlyphBox& glyph : line.glyphs) {
        if (glyph.start >= line.text.size()) continue;
        end = std::max(end, glyph.box.maxX);
        if (!line.text.at(glyph.start).isLetter()) continue;
        middles.push_back(glyph.box.midY());
        if (glyph.start >= last) wordLeft = std::min(wordLeft, glyph.box.minX);
    }
    if (heights.size() < 3 || wordLeft > 1) return std::nullopt;
    const double glyph = medianOf(heights);
    const double middle = (1 - medianOf(middles)) * frame.height();
    // Small letters are about half a line's height; capitals, ascenders and descenders reach
    // half of that again above and below.
    const double height = 2 * glyph;
    TailRegion tail;
    tail.height = height;
    tail.lineEnd = int(std::ceil(end * frame.width()));
    const int x0 = std::max(0, int(std::floor(wordLeft * frame.width() - 0.2 * height)));
    const int x1 = std::min(frame.width(), int(tail.lineEnd + kTailReach * height));
    const int y0 = std::max(0, int(middle - 0.7 * height));
    const int y1 = std::min(frame.height(), int(middle + 0.7 * height));
    if (x1 - x0 < 2 || y1 - y0 < 2) return std::nullopt;
    tail.rect = QRect(x0, y0, x1 - x0, y1 - y0);
    return tail;
}

using ReadTail = std::function<std::optional<RecognizedLine>(const TailRegion&)>;

// The new end of `word` from `tail`, the reading of the line's end: the word with the letters or
// closing marks the reading adds after the word's own letters; or, where the word is none the
// dictionaries know (glued or misread with the letters after it: «ficaregfur»), the whole
// reading when it opens where the word does and every word of it is known. `from` is where
// the new end's glyphs begin in `tail`, `right` the new end's right edge (frame pixels).
struct NewEnd {
    QString text;
    qsizetype from = 0;
    double right = 0;
    bool marksOnly = false;
};

std::optional<NewEnd> newEnd(const QString& word, const RecognizedLine& tail, const TailRegion& region, QSize frame,
                             const KnownWord& known)
{
    const QString core = wordCore(word);
    if (core.isEmpty()) return std::nullopt;
    auto rightOf = [&](qsizetype from, qsizetype to) {
        double right = 0;
        for (const GlyphBox& glyph : tail.glyphs) {
            if (glyph.start >= from && glyph.start < to) right = std::max(right, glyph.box.maxX * frame.width());
        }
        return right;
    };
    const qsizetype space = tail.text.indexOf(u' ');
    const QString read = space < 0 ? tail.text : tail.text.left(space);
    // The word's own letters first (in any case: the line's own stay), then more of them, or
    // its closing marks.
    if (read.startsWith(word.left(word.indexOf(core) + core.size()), Qt::CaseInsensitive) && read.size() > word.size()) {
        const qsizetype added = read.size() - word.size();
        const QString longer = word + read.right(added);
        const QString readCore = wordCore(longer);
        if (readCore.size() > core.size() && known(core) && !known(readCore)) return std::nullopt;
        // Letters and closing marks only, lying past the line's end.
        if (!std::all_of(read.cend() - added, read.cend(),
                         [](QChar c) { return c.isLetter() || c.isMark() || QStringView(u".,!?…»\"").contains(c); }))
            return std::nullopt;
        NewEnd end{longer, word.size(), rightOf(word.size(), read.size()), readCore == core};
        if (end.right < region.lineEnd + (end.marksOnly ? kMarkLeastBeyond : kTailLeastBeyond) * region.height)
            return std::nullopt;
        return end;
    }
    if (known(core) || core.size() < kShortWord) return std::nullopt;
    const QStringList words = tail.text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    qsizetype letters = 0;
    for (const QString& w : words) {
        const QString c = wordCore(w);
        if (c.isEmpty() || !known(c)) return std::nullopt;
        letters += c.size();
    }
    double left = 2;
    for (const GlyphBox& glyph : tail.glyphs) left = std::min(left, glyph.box.minX * frame.width());
    if (letters <= core.size() || left > region.rect.left() + kTailOpening * region.height) return std::nullopt;
    NewEnd end{words.join(QLatin1Char(' ')), 0, rightOf(0, tail.text.size())};
    if (end.right < region.lineEnd + kTailLeastBeyond * region.height) return std::nullopt;
    return end;
}

void withLineEndsRead(Recognition& recognition, QSize frame, const KnownWord& known, const ReadTail& readTail)
{
    for (qsizetype i = 0; i < recognition.lines.size(); ++i) {
        RecognizedLine& line = recognition.lines[i];
        // A line that ends a sentence ends there.
        if (line.confidence < 0.4f || !mostlyLetters(line.text) || QStringView(u".!?…").contains(line.text.back())) continue;
        const std::optional<TailRegion> region = tailRegion(line, frame);
        if (!region) continue;
        const std::optional<RecognizedLine> tail = readTail(*region);
        if (!tail) continue;
        const qsizetype last = line.text.lastIndexOf(u' ') + 1;
        const QString word = line.text.mid(last);
        const std::optional<NewEnd> end = newEnd(word, *tail, *region, frame, known);
        if (!end) continue;
        // Not into a piece of the row that goes on past the new end: that piece holds those
        // letters and more.
        const double from = double(region->rect.left()) / frame.width();
        const double to = end->right / frame.width();
        const bool overrun = std::any_of(recognition.lines.cbegin(), recognition.lines.cend(), [&](const RecognizedLine& piece) {
            return &piece != &line && sameRow(piece.box, line.box) && piece.box.minX < to && piece.box.midX() > to;
        });
        if (overrun) continue;
        // The word's own glyphs stay where it is extended, and go where it is replaced.
        const qsizetype kept = last + (end->from > 0 ? word.size() : 0);
        QList<GlyphBox> glyphs;
        for (const GlyphBox& glyph : std::as_const(line.glyphs)) {
            if (glyph.start < kept) glyphs.append(glyph);
        }
        for (GlyphBox glyph : tail->glyphs) {
            if (glyph.start < end->from || glyph.start >= tail->text.size()) continue;
            glyph.start += kept - end->from;
            if (glyph.start < last + end->text.size()) glyphs.append(glyph);
        }
        line.glyphs = glyphs;
        line.text = line.text.left(last) + end->text;
        line.box.maxX = std::max(line.box.maxX, to);
        const TextBox box = line.box;
        // The pieces of the row that the new end covers.
        for (qsizetype j = recognition.lines.size() - 1; j >= 0; --j) {
            const RecognizedLine& piece = recognition.lines.at(j);
            if (j == i || !sameRow(piece.box, box) || piece.box.midX() < from || piece.box.midX() > to) continue;
            recognition.lines.removeAt(j);
            if (j < recognition.words.size()) recognition.words.removeAt(j);
            if (j < i) --i;
        }
    }
}

// A line's first letter may be lost where the scene's ink beside it was enclosed with it or the
// ground's threshold took it for the scene («a señora» for «La señora»), or misread as a small
// letter («adónde» for «¿Dónde»). A line opening with a small letter is read again from
// kStartReach line heights before its first glyph to the end of its first word; a known word
// opening with a capital (or «¿», «¡») that ends in the first word's letters, or in all of them
// but the first, becomes the line's first word.
constexpr double kStartReach = 1.0;

std::optional<TailRegion> startRegion(const RecognizedLine& line, QSize frame)
{
    const qsizetype space = line.text.indexOf(u' ');
    const qsizetype first = space < 0 ? line.text.size() : space;
    std::vector<double> heights, middles;
    double start = 2, wordRight = -1;
    for (const GlyphBox& glyph : line.glyphs) {
        if (glyph.start >= line.text.size()) continue;
        start = std::min(start, glyph.box.minX);
        if (glyph.start < first) wordRight = std::max(wordRight, glyph.box.maxX);
        if (!line.text.at(glyph.start).isLetter()) continue;
        heights.push_back(glyph.box.height());
        middles.push_back(glyph.box.midY());
    }
    if (heights.size() < 3 || wordRight < 0) return std::nullopt;
    const double height = 2 * medianOf(heights) * frame.height();
    const double middle = (1 - medianOf(middles)) * frame.height();
    TailRegion region;
    region.height = height;
    region.lineEnd = int(std::floor(start * frame.width()));  // here the line's start
    const int x0 = std::max(0, int(std::floor(region.lineEnd - kStartReach * height)));
    const int x1 = std::min(frame.width(), int(std::ceil(wordRight * frame.width() + 0.2 * height)));
    const int y0 = std::max(0, int(middle - 0.7 * height));
    const int y1 = std::min(frame.height(), int(middle + 0.7 * height));
    if (x1 - x0 < 2 || y1 - y0 < 2) return std::nullopt;
    region.rect = QRect(x0, y0, x1 - x0, y1 - y0);
    return region;
}

void withLineStartsRead(Recognition& recognition, QSize frame, const KnownWord& known, const ReadTail& readStart)
{
    for (RecognizedLine& line : recognition.lines) {
        if (line.confidence < 0.4f || !mostlyLetters(line.text) || line.text.isEmpty() || !line.text.front().isLower()) continue;
        const std::optional<TailRegion> region = startRegion(line, frame);
        if (!region) continue;
        if (const std::optional<RecognizedLine> start = readStart(*region)) {
            const QString before = line.text;
            line = TesseractTextRecognizer::withOpeningReadAgain(std::move(line), *start, known);
            if (line.text == before) line = TesseractTextRecognizer::withSpreadOpeningReadAgain(std::move(line), *start, frame, known);
        }
    }
}

// A word read in the other script inside a line of one script («їжак і cuir.» for «сніг.»),
// which no dictionary knows: the engine's models of both scripts weighed it and the other's
// won. It is read again alone, its letters' rows from a fifth of a line height before it to as
// far after it, by the models of the line's script, and a word of that script the dictionary
// knows takes its place. A blurred Cyrillic line may come back with several Latin words, known
// English words among them («Олена: Cane, me я бачив» for «Олена: Єдине, що я бачив»): each is
// read so, where the line's Cyrillic words are the more.
std::optional<TailRegion> wordRegion(const RecognizedLine& line, qsizetype from, qsizetype to, QSize frame)
{
    std::vector<double> heights, middles;
    double left = 2, right = -1;
    for (const GlyphBox& glyph : line.glyphs) {
        if (glyph.start >= line.text.size()) continue;
        if (glyph.start >= from && glyph.start < to) {
            left = std::min(left, glyph.box.minX);
            right = std::max(right, glyph.box.maxX);
        }
        if (!line.text.at(glyph.start).isLetter()) continue;
        heights.push_back(glyph.box.height());
        middles.push_back(glyph.box.midY());
    }
    if (heights.size() < 3 || right < left) return std::nullopt;
    const double height = 2 * medianOf(heights) * frame.height();
    const double middle = (1 - medianOf(middles)) * frame.height();
    TailRegion region;
    region.height = height;
    region.lineEnd = int(std::ceil(right * frame.width()));
    const int x0 = std::max(0, int(std::floor(left * frame.width() - 0.2 * height)));
    const int x1 = std::min(frame.width(), int(std::ceil(right * frame.width() + 0.2 * height)));
    const int y0 = std::max(0, int(middle - 0.7 * height));
    const int y1 = std::min(frame.height(), int(middle + 0.7 * height));
    if (x1 - x0 < 2 || y1 - y0 < 2) return std::nullopt;
    region.rect = QRect(x0, y0, x1 - x0, y1 - y0);
    return region;
}

// Whether a Latin word and a Cyrillic one are the same letters drawn alike in both scripts
// («He» and «Не», «cope» and «соре»), their case aside.
bool sameLookAlikes(QStringView latin, QStringView cyrillic)
{
    static const QString kLatin = QStringLiteral("abcehikmnoprtuxy");
    static const QString kCyrillic = QStringLiteral("авсенікмпоргтиху");
    if (latin.size() != cyrillic.size() || latin.isEmpty()) return false;
    for (qsizetype i = 0; i < latin.size(); ++i) {
        const qsizetype at = kLatin.indexOf(latin.at(i).toLower());
        if (at < 0 || kCyrillic.at(at) != cyrillic.at(i).toLower()) return false;
    }
    return true;
}

void withOtherScriptWordsRead(Recognition& recognition, QSize frame, const KnownWord& known, QChar::Script script,
                              const QList<ReadTail>& readWord)
{
    auto scriptOf = [](const QString& core) {
        if (core.isEmpty()) return QChar::Script_Unknown;
        const QChar::Script first = core.front().script();
        return std::all_of(core.cbegin(), core.cend(), [first](QChar c) { return c.isLetter() && c.script() == first; })
            ? first
            : QChar::Script_Unknown;
    };
    const QChar::Script other = script == QChar::Script_Cyrillic ? QChar::Script_Latin : QChar::Script_Cyrillic;
    for (RecognizedLine& line : recognition.lines) {
        if (line.confidence < 0.4f || !mostlyLetters(line.text)) continue;
        struct Word {
            qsizetype from = 0, to = 0;
            QChar::Script script = QChar::Script_Unknown;
        };
        QList<Word> words;
        for (qsizetype i = 0; i < line.text.size();) {
            while (i < line.text.size() && line.text.at(i) == u' ') ++i;
            const qsizetype from = i;
            while (i < line.text.size() && line.text.at(i) != u' ') ++i;
            if (i > from) words.append({from, i, scriptOf(wordCore(QStringView(line.text).mid(from, i - from)))});
        }
        const auto ofLine = std::count_if(words.cbegin(), words.cend(), [&](const Word& w) { return w.script == script; });
        const auto ofOther = std::count_if(words.cbegin(), words.cend(), [&](const Word& w) { return w.script == other; });
        if (ofOther < 1 || ofLine < 2) continue;
        // A Cyrillic line may hold several such words, known English words among them («Cane,
        // me я бачив» for «Єдине, що я бачив»), as long as its own script's words are the more.
        const bool cyrillicLine = script == QChar::Script_Cyrillic;
        if (ofOther > 1 && (!cyrillicLine || ofLine <= ofOther)) continue;
        // The last word first: a word put in place moves only what follows it.
        for (qsizetype n = words.size() - 1; n >= 0; --n) {
            const Word& word = words.at(n);
            if (word.script != other) continue;
            const QString read = line.text.mid(word.from, word.to - word.from);
            const bool knownRead = known(wordCore(read));
            if (knownRead && !cyrillicLine) continue;
            const std::optional<TailRegion> region = wordRegion(line, word.from, word.to, frame);
            if (!region) continue;
            // The first of the readings that gives one word of the line's script the dictionary
            // knows; a known English word that the Cyrillic models read as its own look-alikes
            // («he» as «не») is the same shapes either way: the letter rules weigh it by the line,
            // and a real English word or name in a Cyrillic line stays.
            std::optional<RecognizedLine> again;
            QString fresh;
            for (const ReadTail& reading : readWord) {
                again = reading(*region);
                if (!again) continue;
                fresh = again->text.trimmed();
                if (!fresh.contains(u' ') && scriptOf(wordCore(fresh)) == script && known(wordCore(fresh))
                    && !(knownRead && sameLookAlikes(wordCore(read), wordCore(fresh))))
                    break;
                again.reset();
            }
            if (!again) continue;
            const qsizetype offset = again->text.indexOf(fresh);
            const qsizetype shift = fresh.size() - read.size();
            QList<GlyphBox> glyphs;
            for (GlyphBox glyph : std::as_const(line.glyphs)) {
                if (glyph.start >= word.from && glyph.start < word.to) continue;
                if (glyph.start >= word.to) glyph.start += shift;
                glyphs.append(glyph);
            }
            for (GlyphBox glyph : again->glyphs) {
                if (glyph.start < offset || glyph.start >= offset + fresh.size()) continue;
                glyph.start += word.from - offset;
                glyphs.append(glyph);
            }
            std::sort(glyphs.begin(), glyphs.end(), [](const GlyphBox& a, const GlyphBox& b) { return a.start < b.start; });
            line.glyphs = glyphs;
            line.text.replace(word.from, read.size(), fresh);
        }
    }
}

// A word of one letter («і», «в», «з», «а», «я», «о») is a short thin glyph that a busy or
// bright ground swallows or turns into a mark («0», «|», «!»): the reading then holds a space
// between two words about twice as wide as the line's others, or a lone mark standing as a
// word there. The two words with what lies between them are read again as one line; where that
// reading keeps a word on either side as it was and holds one such letter between them, the
// letter takes the space's or the mark's place.
constexpr double kLoneLetterSpace = 1.8;  // times the line's other spaces (their median)

void withLoneLettersRead(Recognition& recognition, QSize frame, const KnownWord& known, QStringView oneLetterWords,
                         const ReadTail& readWords)
{
    auto cyrillicWord = [](QStringView core) {
        return !core.isEmpty()
            && std::all_of(core.cbegin(), core.cend(), [](QChar c) { return c.isLetter() && c.script() == QChar::Script_Cyrillic; });
    };
    auto loneMark = [](QStringView word) {
        return word.size() == 1 && (word.front().isDigit() || word.front() == u'|' || word.front() == u'!');
    };
    for (RecognizedLine& line : recognition.lines) {
        if (line.confidence < 0.4f || !mostlyLetters(line.text)) continue;
        struct Word {
            qsizetype from = 0, to = 0;
            double left = 2, right = -1;
        };
        QList<Word> words;
        for (qsizetype i = 0; i < line.text.size();) {
            while (i < line.text.size() && line.text.at(i) == u' ') ++i;
            const qsizetype from = i;
            while (i < line.text.size() && line.text.at(i) != u' ') ++i;
            if (i == from) continue;
            Word word{from, i};
            for (const GlyphBox& glyph : std::as_const(line.glyphs)) {
                if (glyph.start < from || glyph.start >= i) continue;
                word.left = std::min(word.left, glyph.box.minX);
                word.right = std::max(word.right, glyph.box.maxX);
            }
            words.append(word);
        }
        auto placed = [](const Word& w) { return w.right >= w.left; };
        auto space = [&](qsizetype k) { return (words.at(k + 1).left - words.at(k).right) * frame.width(); };
        auto coreOf = [&](const Word& w) { return wordCore(QStringView(line.text).mid(w.from, w.to - w.from)); };
        for (qsizetype k = words.size() - 2; k >= 0; --k) {
            const Word before = words.at(k);
            // A lone mark between the two words, or none and a wide space.
            const bool mark = k + 2 < words.size() && loneMark(QStringView(line.text).mid(words.at(k + 1).from, 1))
                && words.at(k + 1).to - words.at(k + 1).from == 1;
            const Word after = words.at(mark ? k + 2 : k + 1);
            if (!placed(before) || !placed(after) || !cyrillicWord(coreOf(before)) || !cyrillicWord(coreOf(after))) continue;
            if (!mark) {
                std::vector<double> others;
                for (qsizetype n = 0; n + 1 < words.size(); ++n) {
                    if (n != k && placed(words.at(n)) && placed(words.at(n + 1))) others.push_back(space(n));
                }
                if (others.size() < 2 || space(k) < kLoneLetterSpace * medianOf(others)) continue;
            }
            const std::optional<TailRegion> region = wordRegion(line, before.from, after.to, frame);
            if (!region) continue;
            const std::optional<RecognizedLine> again = readWords(*region);
            if (!again) continue;
            const QStringList read = again->text.trimmed().split(u' ', Qt::SkipEmptyParts);
            if (read.size() != 3 || read.at(1).size() != 1 || !oneLetterWords.contains(read.at(1).front())) continue;
            const QChar letter = read.at(1).front();
            const QString first = wordCore(read.at(0));
            const QString was = coreOf(before);
            // The words on either side read as they were, but for one letter of one of them
            // («ґарна» for «гарна»).
            auto differing = [](const QString& a, const QString& b) {
                if (a.size() != b.size()) return a.size() + b.size();
                qsizetype n = 0;
                for (qsizetype i = 0; i < a.size(); ++i) n += a.at(i).toLower() != b.at(i).toLower();
                return n;
            };
            const qsizetype last = differing(wordCore(read.at(2)), coreOf(after));
            if (last > 1) continue;
            if (differing(first, was) + last > 1) {
                // The letter glued to the end of the word before, which no dictionary knows
                // so and does without it («Воти всё» for «Вот и всё»): the space goes before it.
                if (mark || last != 0 || (first + letter).compare(was, Qt::CaseInsensitive) != 0 || known(was) || !known(first))
                    continue;
                qsizetype at = before.from;
                while (!line.text.at(at).isLetter()) ++at;
                at += first.size();
                for (GlyphBox& glyph : line.glyphs) {
                    if (glyph.start >= at) ++glyph.start;
                }
                line.text.insert(at, QLatin1Char(' '));
                continue;
            }
            if (mark) {
                line.text[words.at(k + 1).from] = letter;
                continue;
            }
            // The letter's glyph comes along from the reading.
            const qsizetype at = before.to;
            for (GlyphBox& glyph : line.glyphs) {
                if (glyph.start >= at) glyph.start += 2;
            }
            const qsizetype inRead = again->text.indexOf(QLatin1Char(' ') + read.at(1) + QLatin1Char(' ')) + 1;
            for (GlyphBox glyph : again->glyphs) {
                if (inRead <= 0 || glyph.start != inRead) continue;
                glyph.start = at + 1;
                line.glyphs.append(glyph);
            }
            std::sort(line.glyphs.begin(), line.glyphs.end(), [](const GlyphBox& a, const GlyphBox& b) { return a.start < b.start; });
            line.text.insert(at, QLatin1Char(' ') + QString(letter));
        }
    }
}

// `line` with its characters from `at`, `length` of them, replaced by `fresh`, read again in
// `again` from `freshAt` to `freshEnd`: its glyphs there take the place of the old ones, and
// those after it move with the text.
void replaceWithReadAgain(RecognizedLine& line, qsizetype at, qsizetype length, const QString& fresh,
                          const RecognizedLine& again, qsizetype freshAt, qsizetype freshEnd)
{
    const qsizetype shift = fresh.size() - length;
    QList<GlyphBox> glyphs;
    for (GlyphBox glyph : std::as_const(line.glyphs)) {
        if (glyph.start >= at && glyph.start < at + length) continue;
        if (glyph.start >= at + length) glyph.start += shift;
        glyphs.append(glyph);
    }
    for (GlyphBox glyph : again.glyphs) {
        if (glyph.start < freshAt || glyph.start >= freshEnd) continue;
        glyph.start += at - freshAt;
        glyphs.append(glyph);
    }
    std::sort(glyphs.begin(), glyphs.end(), [](const GlyphBox& a, const GlyphBox& b) { return a.start < b.start; });
    line.text.replace(at, length, fresh);
    line.glyphs = glyphs;
}

// A word the rules respelled by one letter from what the engine read («thre» -> «tire»), read
// again alone: where that reading is a third known word of the word's script one letter from the
// engine's own (a letter more, less or another, accents aside: «the»), the word is that one, with
// its glyphs; the glyphs and words after it move along. A letter the engine read twice or one
// glyph read for two is no swap of one letter. Only changes of one base letter: case, an accent
// or a hook («г»/«ґ») are the other rules' to tell, but for the engine's own letters read alone
// with the hook that makes them a known word. Words of two letters read alone are too often
// another short word («Ve» -> «We» -> «Vie»).
constexpr qsizetype kRespelledReadAlone = 3;  // the fewest letters of a word read alone, and of its reading

void withRespelledWordsReadAlone(Recognition& recognition, QSize frame, const KnownWord& known, const ReadTail& readWord)
{
    auto base = [](QChar c) { return QString(c).normalized(QString::NormalizationForm_D).front().toLower(); };
    auto folded = [&](const QString& word) {
        QString out;
        for (const QChar c : word) out += c == u'ґ' || c == u'Ґ' ? QChar(u'г') : base(c);
        return out;
    };
    // Whether two words are one letter apart: one put in, taken out or swapped.
    auto oneApart = [](const QString& a, const QString& b) {
        if (std::abs(a.size() - b.size()) > 1 || a == b) return false;
        qsizetype i = 0;
        while (i < a.size() && i < b.size() && a.at(i) == b.at(i)) ++i;
        qsizetype ja = a.size(), jb = b.size();
        while (ja > i && jb > i && a.at(ja - 1) == b.at(jb - 1)) --ja, --jb;
        return ja - i <= 1 && jb - i <= 1;
    };
    for (qsizetype i = 0; i < recognition.lines.size() && i < recognition.words.size(); ++i) {
        RecognizedLine& line = recognition.lines[i];
        if (line.confidence < 0.4f || !mostlyLetters(line.text)) continue;
        QList<WordRead>& words = recognition.words[i];
        for (qsizetype k = words.size() - 1; k >= 0; --k) {
            const WordRead& word = words.at(k);
            if (word.start + word.length > line.text.size()) continue;
            const QString now = line.text.mid(word.start, word.length);
            const QString core = wordCore(now);
            const QString read = wordCore(word.text);
            if (core.size() != read.size() || core.size() < kRespelledReadAlone || core == read || !known(core)) continue;
            qsizetype swapped = 0;
            for (qsizetype n = 0; n < core.size(); ++n) swapped += folded(core.mid(n, 1)) != folded(read.mid(n, 1));
            if (swapped != 1 || now.indexOf(core) != word.text.indexOf(read)) continue;
            const std::optional<TailRegion> region = wordRegion(line, word.start, word.start + word.length, frame);
            if (!region) continue;
            const std::optional<RecognizedLine> again = readWord(*region);
            if (!again) continue;
            const QString alone = again->text.trimmed();
            const QString fresh = wordCore(alone);
            // Or the engine's own letters, read alone with the hook of «ґ» that makes them a word
            // the dictionary knows where the engine's were none («Ганок» read alone as «Ґанок»):
            // the respelling gives way to them.
            auto hookedOnly = [](const QString& hooked, const QString& plain) {
                if (hooked.size() != plain.size() || hooked == plain) return false;
                for (qsizetype n = 0; n < hooked.size(); ++n) {
                    const QChar h = hooked.at(n), p = plain.at(n);
                    if (h != p && !((h == u'ґ' && p == u'г') || (h == u'Ґ' && p == u'Г'))) return false;
                }
                return true;
            };
            const bool hooked = fresh.size() >= kRespelledReadAlone && !alone.contains(u' ') && known(fresh)
                && hookedOnly(fresh, read) && !known(read);
            if (!hooked
                && (fresh.size() < kRespelledReadAlone || alone.contains(u' ') || !known(fresh) || fresh.front().script() != core.front().script()
                    || folded(fresh) == folded(core) || folded(fresh) == folded(read) || !oneApart(folded(fresh), folded(read))))
                continue;
            const qsizetype from = word.start + now.indexOf(core);
            const qsizetype shift = fresh.size() - core.size();
            const qsizetype freshAt = alone.indexOf(fresh) + again->text.indexOf(alone);
            replaceWithReadAgain(line, from, core.size(), fresh, *again, freshAt, freshAt + fresh.size());
            for (qsizetype m = k + 1; m < words.size(); ++m) words[m].start += shift;
        }
    }
}

// Two words the engine read as one, the space between them lost and a letter or two misread
// where they meet («lallleve» for «la llave»): a word no dictionary knows, read again alone,
// reads as two words of its script the dictionary knows whose letters are at most two apart
// from the engine's own (each one put in, taken out or swapped); the two take its place.
// A longer word may be three glued together over a busy scene, whose streaks close the spaces
// in every reading of the whole picture and leave the last word's end apart («тудзиілібарі а»
// for «ґудзик і гарна»): where the word alone reads as no such words, it is read again as a
// coloured fill (`readAsFill`), then with a word of one or two letters after it, and three known
// words of its script may take their place, their letters at most two fifths of the engine's
// apart. The first word keeps the case the engine read its first letter in.
constexpr qsizetype kGluedWordLetters = 5;  // the fewest letters of a word read for two
constexpr qsizetype kGluedEndLetters = 2;   // the most letters of a glued word's end read apart

void withGluedWordsReadApart(Recognition& recognition, QSize frame, const KnownWord& known, const ReadTail& readWord,
                             const ReadTail& readAsFill)
{
    auto lettersApart = [](const QString& a, const QString& b) {
        std::vector<qsizetype> row(b.size() + 1);
        std::iota(row.begin(), row.end(), 0);
        for (qsizetype i = 1; i <= a.size(); ++i) {
            qsizetype diagonal = row[0];
            row[0] = i;
            for (qsizetype j = 1; j <= b.size(); ++j) {
                const qsizetype above = row[j];
                row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a.at(i - 1).toLower() != b.at(j - 1).toLower())});
                diagonal = above;
            }
        }
        return row[b.size()];
    };
    for (qsizetype n = 0; n < recognition.lines.size(); ++n) {
        RecognizedLine& line = recognition.lines[n];
        if (line.confidence < 0.4f || !mostlyLetters(line.text)) continue;
        QList<std::pair<qsizetype, qsizetype>> words;
        for (qsizetype i = 0; i < line.text.size();) {
            while (i < line.text.size() && line.text.at(i) == u' ') ++i;
            const qsizetype from = i;
            while (i < line.text.size() && line.text.at(i) != u' ') ++i;
            if (i > from) words.append({from, i});
        }
        if (words.size() < 3) continue;
        for (qsizetype k = words.size() - 1; k >= 0; --k) {
            const auto [from, to] = words.at(k);
            const QString now = line.text.mid(from, to - from);
            const QString core = wordCore(now);
            auto ofScript = [&](const QString& w) {
                return !w.isEmpty() && std::all_of(w.cbegin(), w.cend(), [&](QChar c) { return c.isLetter() && c.script() == core.front().script(); });
            };
            if (core.size() < kGluedWordLetters || known(core) || !ofScript(core)) continue;
            const bool mayBeThree = core.size() >= kLongUnknownWord;
            // The glued word's end read apart: a word of one or two letters of its script right after it.
            qsizetype endTo = -1;
            QString end;
            if (mayBeThree && k + 1 < words.size()) {
                const auto [nextFrom, nextTo] = words.at(k + 1);
                const QString next = line.text.mid(nextFrom, nextTo - nextFrom);
                if (next.size() <= kGluedEndLetters && ofScript(next) && now.endsWith(core)) {
                    endTo = nextTo;
                    end = next;
                }
            }
            // Each way of reading it again, in order: alone as light text (then by the ground),
            // alone as a fill, with its end as light text, with its end as a fill.
            struct Way {
                qsizetype to;
                const ReadTail* read;
            };
            std::vector<Way> ways{{to, &readWord}};
            if (mayBeThree) ways.push_back({to, &readAsFill});
            if (endTo >= 0) {
                ways.push_back({endTo, &readWord});
                ways.push_back({endTo, &readAsFill});
            }
            for (const Way& way : ways) {
                const bool withEnd = way.to != to;
                const std::optional<TailRegion> region = wordRegion(line, from, way.to, frame);
                if (!region) continue;
                const std::optional<RecognizedLine> again = (*way.read)(*region);
                if (!again) continue;
                const QString alone = again->text.trimmed();
                const QStringList parts = alone.split(u' ', Qt::SkipEmptyParts);
                if (parts.size() != 2 && !(mayBeThree && parts.size() == 3)) continue;
                QStringList cores;
                for (const QString& part : parts) cores.append(wordCore(part));
                if (!std::all_of(cores.cbegin(), cores.cend(), [&](const QString& w) { return ofScript(w) && known(w); })) continue;
                const QString engine = withEnd ? core + end : core;
                const qsizetype most = parts.size() == 2 && !withEnd ? 2 : std::max<qsizetype>(2, 2 * engine.size() / 5);
                if (lettersApart(cores.join(QString()), engine) > most) continue;
                // What stands before and after the word's letters («¿», «,») stays.
                const qsizetype at = from + now.indexOf(core);
                const qsizetype length = withEnd ? way.to - at : core.size();
                // Beyond two words read alone as light text, the words must stand as read, one
                // space apart, for their glyphs to keep their places.
                const bool beyondTwo = parts.size() == 3 || withEnd || way.read != &readWord;
                QString fresh = cores.join(QLatin1Char(' '));
                if (beyondTwo && core.front().isLower()) fresh[0] = fresh.at(0).toLower();
                const qsizetype shift = fresh.size() - length;
                const qsizetype freshAt = again->text.indexOf(alone) + alone.indexOf(cores.first());
                const qsizetype freshEnd = again->text.indexOf(alone) + alone.lastIndexOf(cores.last()) + cores.last().size();
                if (beyondTwo && freshEnd - freshAt != fresh.size()) continue;
                replaceWithReadAgain(line, at, length, fresh, *again, freshAt, freshEnd);
                if (n < recognition.words.size()) {
                    for (WordRead& read : recognition.words[n]) {
                        if (read.start >= at + length) read.start += shift;
                        else if (read.start + read.length > at) read.length += shift;
                    }
                }
                break;
            }
        }
    }
}

// A line of one word between two lines of its row (a row read in pieces: «Você | ma, | sabe, o
// que…»), read again with the word before it and the word after it as one line: where that
// reading holds those two words (their letters) around one known word of the piece's script, that
// word is the piece's («não»), with its glyphs, and the row's three lines are one.
void withRowPiecesReadTogether(Recognition& recognition, QSize frame, const KnownWord& known, const ReadTail& readWords)
{
    constexpr double kAbutting = 0.01;  // of the frame's width the pieces may overlap
    auto firstWord = [](const QString& text) { return text.left(text.indexOf(u' ') < 0 ? text.size() : text.indexOf(u' ')); };
    for (qsizetype i = 0; i < recognition.lines.size(); ++i) {
        const RecognizedLine& piece = recognition.lines.at(i);
        const QString core = wordCore(piece.text);
        if (piece.confidence < 0.4f || piece.text.contains(u' ') || core.isEmpty()) continue;
        qsizetype left = -1, right = -1;
        for (qsizetype j = 0; j < recognition.lines.size(); ++j) {
            const RecognizedLine& other = recognition.lines.at(j);
            if (j == i || other.confidence < 0.4f || !sameRow(other.box, piece.box)) continue;
            if (other.box.maxX <= piece.box.minX + kAbutting
                && (left < 0 || other.box.maxX > recognition.lines.at(left).box.maxX))
                left = j;
            if (other.box.minX >= piece.box.maxX - kAbutting
                && (right < 0 || other.box.minX < recognition.lines.at(right).box.minX))
                right = j;
        }
        if (left < 0 || right < 0) continue;
        const RecognizedLine& leftLine = recognition.lines.at(left);
        const RecognizedLine& rightLine = recognition.lines.at(right);
        const qsizetype lastStart = leftLine.text.lastIndexOf(u' ') + 1;
        const QString before = leftLine.text.mid(lastStart);
        const QString after = firstWord(rightLine.text);
        const std::optional<TailRegion> from = wordRegion(leftLine, lastStart, leftLine.text.size(), frame);
        const std::optional<TailRegion> to = wordRegion(rightLine, 0, after.size(), frame);
        if (!from || !to || wordCore(before).isEmpty() || wordCore(after).isEmpty()) continue;
        TailRegion region = *from;
        region.rect = from->rect.united(to->rect);
        region.lineEnd = to->lineEnd;
        const std::optional<RecognizedLine> again = readWords(region);
        if (!again) continue;
        const QStringList words = again->text.split(u' ', Qt::SkipEmptyParts);
        if (words.size() != 3 || wordCore(words.at(0)).compare(wordCore(before), Qt::CaseInsensitive) != 0
            || wordCore(words.at(2)).compare(wordCore(after), Qt::CaseInsensitive) != 0)
            continue;
        const QString fresh = wordCore(words.at(1));
        if (fresh.isEmpty() || !known(fresh) || fresh.front().script() != core.front().script()) continue;
        // The middle word's glyphs, where it stands in the reading.
        const qsizetype at = again->text.indexOf(words.at(1), again->text.indexOf(words.at(0)) + words.at(0).size());
        const qsizetype coreAt = at + words.at(1).indexOf(fresh);
        RecognizedLine middle = piece;
        middle.text = fresh;
        middle.glyphs.clear();
        for (GlyphBox glyph : again->glyphs) {
            if (glyph.start < coreAt || glyph.start >= coreAt + fresh.size()) continue;
            glyph.start -= coreAt;
            middle.glyphs.append(glyph);
        }
        // A comma after the word the pieces read and the reading together did not («sabe,»):
        // the marks by ink put a real one back.
        RecognizedLine rest = rightLine;
        const qsizetype afterCore = after.indexOf(wordCore(after)) + wordCore(after).size();
        if (afterCore < after.size() && words.at(2).endsWith(wordCore(words.at(2)))
            && std::all_of(after.cbegin() + afterCore, after.cend(), [](QChar c) { return c == u',' || c == u';'; })) {
            const qsizetype cut = after.size() - afterCore;
            rest.text.remove(afterCore, cut);
            QList<GlyphBox> kept;
            for (GlyphBox glyph : std::as_const(rest.glyphs)) {
                if (glyph.start >= afterCore && glyph.start < after.size()) continue;
                if (glyph.start >= after.size()) glyph.start -= cut;
                kept.append(glyph);
            }
            rest.glyphs = kept;
        }
        RecognizedLine row = leftLine;
        joinPiece(row, std::move(middle), false);
        joinPiece(row, std::move(rest), false);
        recognition.lines[left] = std::move(row);
        for (const qsizetype gone : {std::max(i, right), std::min(i, right)}) {
            recognition.lines.removeAt(gone);
            if (gone < recognition.words.size()) recognition.words.removeAt(gone);
        }
        i = -1;  // the lines have moved: look again from the first
    }
}

// A word the dictionary knows where the engine weighed, for one of its letters, another about as
// surely that makes another known word («Tall»: «Tell», «rum»: «run»): the line's run of letters
// led the engine's choice there. Read alone, as withOtherScriptWordsRead reads a word, the
// letters' own shapes decide: where that reading is the other word, it takes the word's place.
// So for a word of small letters no dictionary knows.
void withTwoWayWordsReadAlone(Recognition& recognition, QSize frame, const KnownWord& known, const ReadTail& readWord)
{
    constexpr float kOtherLetterChoice = 40;  // how sure of the other letter the engine must be
    constexpr float kOtherLetterBehind = 50;  // … and how near the letter it read
    constexpr qsizetype kUnknownReadAlone = 4;  // the fewest letters of an unknown word read alone
    for (qsizetype i = 0; i < recognition.lines.size() && i < recognition.words.size(); ++i) {
        RecognizedLine& line = recognition.lines[i];
        if (line.confidence < 0.4f || !mostlyLetters(line.text)) continue;
        for (const WordRead& word : std::as_const(recognition.words.at(i))) {
            if (QStringView(line.text).mid(word.start, word.length) != word.text) continue;
            if (word.choices.size() != word.text.size()) continue;
            const QString core = wordCore(word.text);
            // A word of small letters no dictionary knows, misread for one it knows of as many
            // letters («befaje», «podémos»), likewise: where read alone it is a known word with
            // at least half its letters in their places, that word stands.
            if (core.size() >= kUnknownReadAlone && !known(core)
                && std::all_of(core.cbegin(), core.cend(), [](QChar c) { return c.isLower(); })) {
                const std::optional<TailRegion> region = wordRegion(line, word.start, word.start + word.length, frame);
                if (!region) continue;
                const std::optional<RecognizedLine> again = readWord(*region);
                if (!again) continue;
                const QString fresh = wordCore(again->text.trimmed());
                if (fresh.size() != core.size() || !known(fresh)) continue;
                qsizetype same = 0;
                for (qsizetype k = 0; k < core.size(); ++k) same += fresh.at(k) == core.at(k);
                if (2 * same < core.size()) continue;
                line.text.replace(word.start + word.text.indexOf(core), core.size(), fresh);
                continue;
            }
            if (core.size() < 2 || !known(core)) continue;
            QStringList others;
            for (qsizetype k = 0; k < word.text.size(); ++k) {
                const QChar was = word.text.at(k);
                if (!was.isLetter()) continue;
                const QList<TesseractTextRecognizer::CharacterChoice>& weighed = word.choices.at(k);
                const auto read = std::find_if(weighed.cbegin(), weighed.cend(),
                                               [&](const auto& c) { return c.text == QString(was); });
                const float readConfidence = read != weighed.cend() ? read->confidence : 0;
                for (const auto& choice : weighed) {
                    if (choice.text.size() != 1 || !choice.text.at(0).isLetter() || choice.confidence < kOtherLetterChoice
                        || choice.confidence + kOtherLetterBehind < readConfidence)
                        continue;
                    const QChar letter = was.isUpper() ? choice.text.at(0).toUpper() : choice.text.at(0).toLower();
                    if (letter == was || letter.script() != was.script()) continue;
                    // A mark over a letter is a few pixels the word read alone weighs no better
                    // («se» or «sé»).
                    if (QString(letter).normalized(QString::NormalizationForm_D).front()
                        == QString(was).normalized(QString::NormalizationForm_D).front())
                        continue;
                    QString candidate = word.text;
                    candidate[k] = letter;
                    if (known(wordCore(candidate)) && !others.contains(candidate)) others.append(candidate);
                }
            }
            if (others.isEmpty()) continue;
            const std::optional<TailRegion> region = wordRegion(line, word.start, word.start + word.length, frame);
            if (!region) continue;
            const std::optional<RecognizedLine> again = readWord(*region);
            if (!again) continue;
            const QString fresh = wordCore(again->text.trimmed());
            const auto other = std::find_if(others.cbegin(), others.cend(), [&](const QString& o) { return wordCore(o) == fresh; });
            if (other == others.cend()) continue;
            line.text.replace(word.start, word.length, *other);
        }
    }
}

}  // namespace

RecognizedLine TesseractTextRecognizer::withOpeningReadAgain(RecognizedLine line, const RecognizedLine& start,
                                                             const std::function<bool(const QString&)>& known)
{
    const qsizetype space = line.text.indexOf(u' ');
    const QString word = space < 0 ? line.text : line.text.left(space);
    // The reading's last word, which ends where the line's first one does.
    const QString read = start.text.trimmed();
    const qsizetype from = read.lastIndexOf(u' ') + 1;
    const QString fresh = read.mid(from);
    const QString core = wordCore(fresh);
    if (word.isEmpty() || !word.front().isLower() || core.isEmpty() || !core.front().isUpper() || !known(core)) return line;
    if (!fresh.front().isUpper() && !QStringView(u"¿¡«\"").contains(fresh.front())) return line;
    const bool longer = fresh.size() > word.size() && fresh.endsWith(word, Qt::CaseInsensitive);
    const bool firstMisread =
        fresh.size() >= word.size() && word.size() > 1 && fresh.endsWith(QStringView(word).mid(1), Qt::CaseInsensitive);
    if (!longer && !firstMisread) return line;
    const qsizetype shift = fresh.size() - word.size();
    QList<GlyphBox> glyphs;
    const qsizetype offset = start.text.indexOf(read) + from;
    for (GlyphBox glyph : start.glyphs) {
        if (glyph.start < offset || glyph.start >= offset + fresh.size()) continue;
        glyph.start -= offset;
        glyphs.append(glyph);
    }
    for (GlyphBox glyph : std::as_const(line.glyphs)) {
        if (glyph.start < word.size()) continue;
        glyph.start += shift;
        glyphs.append(glyph);
    }
    for (const GlyphBox& glyph : std::as_const(glyphs)) line.box.minX = std::min(line.box.minX, glyph.box.minX);
    line.glyphs = glyphs;
    line.text = fresh + line.text.mid(word.size());
    return line;
}

RecognizedLine TesseractTextRecognizer::withSpreadOpeningReadAgain(RecognizedLine line, const RecognizedLine& start,
                                                                   QSize frame,
                                                                   const std::function<bool(const QString&)>& known)
{
    // A letter is at most about as wide as it is tall; a glyph over this many letter heights
    // stands for several letters.
    constexpr double kSpreadWord = 1.5;
    const qsizetype space = line.text.indexOf(u' ');
    const qsizetype first = space < 0 ? line.text.size() : space;
    if (first == 0 || space < 0) return line;
    std::vector<double> heights;
    double left = 2, right = -1;
    for (const GlyphBox& glyph : std::as_const(line.glyphs)) {
        if (glyph.start >= line.text.size()) continue;
        if (glyph.start < first) {
            left = std::min(left, glyph.box.minX);
            right = std::max(right, glyph.box.maxX);
        }
        if (line.text.at(glyph.start).isLetter()) heights.push_back(glyph.box.height());
    }
    if (heights.size() < 3 || right < left) return line;
    const double letterHeight = medianOf(heights) * frame.height();
    if ((right - left) * frame.width() <= kSpreadWord * letterHeight * double(first)) return line;
    const QString read = start.text.trimmed();
    const QStringList words = read.split(u' ', Qt::SkipEmptyParts);
    if (words.size() < 2) return line;
    if (!read.front().isUpper() && !QStringView(u"¿¡«\"").contains(read.front())) return line;
    bool longKnown = false;
    for (const QString& word : words) {
        const QString core = wordCore(word);
        if (core.isEmpty()) continue;
        if (!known(core)) return line;
        longKnown = longKnown || core.size() > 1;
    }
    if (!longKnown) return line;
    const qsizetype offset = start.text.indexOf(read);
    const qsizetype shift = read.size() - first;
    QList<GlyphBox> glyphs;
    for (GlyphBox glyph : start.glyphs) {
        if (glyph.start < offset || glyph.start >= offset + read.size()) continue;
        glyph.start -= offset;
        glyphs.append(glyph);
    }
    for (GlyphBox glyph : std::as_const(line.glyphs)) {
        if (glyph.start < first) continue;
        glyph.start += shift;
        glyphs.append(glyph);
    }
    for (const GlyphBox& glyph : std::as_const(glyphs)) line.box.minX = std::min(line.box.minX, glyph.box.minX);
    line.glyphs = glyphs;
    line.text = read + line.text.mid(first);
    return line;
}

namespace {

// Whether a word from `apostrophe` on is one of the contractions of «I»: 'm, 'll, 've, 'd.
bool contractionOfI(const QString& t, qsizetype apostrophe)
{
    if (apostrophe >= t.size() || (t.at(apostrophe) != u'\'' && t.at(apostrophe) != QChar(0x2019))) return false;
    qsizetype end = apostrophe + 1;
    while (end < t.size() && t.at(end).isLetter()) ++end;
    const QString tail = t.mid(apostrophe + 1, end - apostrophe - 1);
    return tail == QLatin1String("m") || tail == QLatin1String("ll") || tail == QLatin1String("ve") || tail == QLatin1String("d");
}

// A speaker's name drawn in its own colour before the line («Олена:» in amber, the rest in
// white): read with the line, its letters are the ones the line's preparation suits least, and
// they come back misread («у Флена», «Tomá a»). The glyphs that open the line in a colour far
// from the rest of it are read again on their own, as what is of that colour, and a clear name
// read there takes their place.
constexpr float kNameInkApart = 0.25f;     // of the scale, in the farthest channel: another ink
constexpr float kVividName = 0.3f;         // (brightest − dimmest channel) ÷ brightest of a name's ink
constexpr int kNameColourNear = 40;        // channel steps from the name's colour that are its ink
constexpr int kNameColourFar = 100;        // … and that are ground
constexpr float kClearName = 0.7f;         // the confidence a name read apart needs
constexpr qsizetype kLongestName = 32;

struct Ink {
    float red = 0, green = 0, blue = 0;  // 0…1
};

// The colour of a glyph's fill: the mean of the brightest quarter of its box by the brightest
// channel (the outline and most of the ground are darker).
std::optional<Ink> glyphInk(const QImage& rgb, const TextBox& box)
{
    const QRect r = framePixels(box, rgb.size()).intersected(rgb.rect());
    if (r.width() < 2 || r.height() < 2) return std::nullopt;
    std::array<int, 256> histogram{};
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) ++histogram[std::max({qRed(row[x]), qGreen(row[x]), qBlue(row[x])})];
    }
    const int count = r.width() * r.height();
    int level = 255;
    for (int seen = 0; level > 0; --level) {
        seen += histogram[level];
        if (seen * 4 >= count) break;
    }
    double red = 0, green = 0, blue = 0;
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            if (std::max({qRed(row[x]), qGreen(row[x]), qBlue(row[x])}) < level) continue;
            red += qRed(row[x]);
            green += qGreen(row[x]);
            blue += qBlue(row[x]);
            ++n;
        }
    }
    if (n == 0) return std::nullopt;
    return Ink{float(red / n / 255), float(green / n / 255), float(blue / n / 255)};
}

float inkApart(const Ink& a, const Ink& b)
{
    return std::max({std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
}

bool vivid(const Ink& c)
{
    const float high = std::max({c.red, c.green, c.blue});
    const float low = std::min({c.red, c.green, c.blue});
    return high > 0.25f && (high - low) / high > kVividName;
}

// One to three words of letters (a hyphen or an apostrophe inside), the first a capital, and
// perhaps the colon: what a speaker's name read apart must look like.
bool nameShaped(const QString& text)
{
    QString t = text.trimmed();
    if (t.endsWith(QLatin1Char(':'))) t.chop(1);
    const QStringList words = t.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty() || words.size() > 3 || t.size() > kLongestName || !words.first().at(0).isUpper()) return false;
    qsizetype letters = 0;
    for (const QString& word : words) {
        for (const QChar c : word) {
            if (c.isLetter() || c.isMark()) ++letters;
            else if (c != u'-' && c != u'\'' && c != QChar(0x2019)) return false;
        }
    }
    return letters >= 3;
}

// The number of glyphs that open `line` in a vivid ink far from its other glyphs' (the name
// with its colon), 0 when the line does not open so. A lone glyph before them, a word of its
// own in neither ink, is a mark of the scene read as a letter («у Олена: Чому…» beside a wire):
// `from` is then 1, the first of the name's glyphs, and the count takes it in.
qsizetype colouredOpening(const RecognizedLine& line, const QImage& rgb, Ink& ink, qsizetype& from)
{
    from = 0;
    const qsizetype limit = std::min<qsizetype>(line.glyphs.size(), kLongestName + 2);
    if (line.glyphs.size() < 6) return 0;
    // The line's own ink: the middle of its later glyphs' (a name is at most its first words).
    QList<Ink> later;
    for (qsizetype i = line.glyphs.size() / 2; i < line.glyphs.size(); ++i) {
        if (line.glyphs.at(i).start < line.text.size() && !line.text.at(line.glyphs.at(i).start).isLetter()) continue;
        if (const auto c = glyphInk(rgb, line.glyphs.at(i).box)) later.append(*c);
    }
    if (later.size() < 3) return 0;
    auto middle = [&later](float Ink::*channel) {
        QList<float> values;
        for (const Ink& c : later) values.append(c.*channel);
        std::sort(values.begin(), values.end());
        return values.at(values.size() / 2);
    };
    const Ink own{middle(&Ink::red), middle(&Ink::green), middle(&Ink::blue)};
    qsizetype count = 0;
    QList<Ink> opening;
    const GlyphBox& lone = line.glyphs.first();
    if (lone.start + lone.length < line.text.size() && line.text.at(lone.start + lone.length) == u' ') {
        const auto c = glyphInk(rgb, lone.box);
        if (c && inkApart(*c, own) >= kNameInkApart) {
            const auto next = glyphInk(rgb, line.glyphs.at(1).box);
            if (next && inkApart(*next, own) >= kNameInkApart && inkApart(*c, *next) >= kNameInkApart) from = count = 1;
        } else if (const auto next = glyphInk(rgb, line.glyphs.at(1).box); next && inkApart(*next, own) >= kNameInkApart) {
            from = count = 1;
        }
    }
    for (; count < limit; ++count) {
        const GlyphBox& glyph = line.glyphs.at(count);
        const auto c = glyphInk(rgb, glyph.box);
        if (!c || inkApart(*c, own) < kNameInkApart) break;
        opening.append(*c);
    }
    if (count - from < 2 || count >= limit) return 0;
    Ink mean;
    for (const Ink& c : opening) {
        mean.red += c.red / float(opening.size());
        mean.green += c.green / float(opening.size());
        mean.blue += c.blue / float(opening.size());
    }
    if (!vivid(mean)) return 0;
    ink = mean;
    return count;
}

// The part of `rgb` in `region` as dark ink where it is of the colour `ink`, white elsewhere,
// scaled by `scale`. Pieces of that colour too large for a letter of a line `lineHeight` high,
// or wider than `widest` (the name's letters, glued by a blur, make one piece), or beside the
// rows of `name` (where its glyphs were read, in the region's pixels) or after it, are the
// scene's or the line's and stay white.
QImage inkOfColour(const QImage& rgb, QRect region, const Ink& ink, int lineHeight, int widest, QRect name, double scale)
{
    const int w = region.width();
    const int h = region.height();
    const int r0 = int(ink.red * 255), g0 = int(ink.green * 255), b0 = int(ink.blue * 255);
    std::vector<int> apart(std::size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(region.top() + y)) + region.left();
        for (int x = 0; x < w; ++x)
            apart[std::size_t(y) * w + x] =
                std::max({std::abs(qRed(in[x]) - r0), std::abs(qGreen(in[x]) - g0), std::abs(qBlue(in[x]) - b0)});
    }
    constexpr int kMiddle = (kNameColourNear + kNameColourFar) / 2;
    std::vector<uchar> kept(apart.size(), 0);
    std::vector<int> label(apart.size(), -1);
    std::vector<int> stack;
    std::vector<QRect> letters;
    for (std::size_t start = 0; start < apart.size(); ++start) {
        if (apart[start] >= kMiddle || label[start] >= 0) continue;
        label[start] = int(letters.size());
        stack.assign(1, int(start));
        int x0 = w, x1 = -1, y0 = h, y1 = -1;
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            const int x = i % w, y = i / w;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
            for (const auto& [dx, dy] : std::array<std::pair<int, int>, 4>{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}}) {
                const int xx = x + dx, yy = y + dy;
                if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
                const std::size_t j = std::size_t(yy) * w + xx;
                if (apart[j] < kMiddle && label[j] < 0) {
                    label[j] = label[start];
                    stack.push_back(int(j));
                }
            }
        }
        const QRect box(QPoint(x0, y0), QPoint(x1, y1));
        letters.push_back(box);
        if (box.height() > 1.25 * lineHeight || box.width() > widest || box.bottom() < name.top() || box.top() > name.bottom()
            || box.left() > name.right())
            continue;
        for (int y = std::max(0, y0 - 1); y <= std::min(h - 1, y1 + 1); ++y)
            for (int x = std::max(0, x0 - 1); x <= std::min(w - 1, x1 + 1); ++x) kept[std::size_t(y) * w + x] = 1;
    }
    QImage grey(region.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y) {
        uchar* out = grey.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const std::size_t i = std::size_t(y) * w + x;
            out[x] = kept[i] ? uchar(std::clamp((apart[i] - kNameColourNear) * 255 / (kNameColourFar - kNameColourNear), 0, 255)) : 255;
        }
    }
    if (scale != 1.0)
        grey = grey.scaled(std::max(2, int(std::lround(grey.width() * scale))), std::max(2, int(std::lround(grey.height() * scale))),
                           Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return grey;
}

// A name read apart too unsure to stand still tells how it closes: where it ends in a colon
// after as many letters as `before`, the line's own reading of the name's glyphs, which closed
// with a point or a comma there («João.» against «Noão:»), that mark is the name's colon.
void withNameColonRead(RecognizedLine& line, const QString& before, const QString& apart)
{
    if (!apart.endsWith(QLatin1Char(':')) || before.size() < 2 || !QStringView(u".,;").contains(before.back())) return;
    const QString name = before.chopped(1);
    auto letters = [](const QString& text) { return std::count_if(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); }); };
    if (!nameShaped(name) || letters(name) != letters(apart) || !line.text.startsWith(before)) return;
    line.text[before.size() - 1] = QLatin1Char(':');
}

template <typename ReadLine>
void withNameReadApart(RecognizedLine& line, const QImage& rgb, const ReadLine& readLine)
{
    Ink ink;
    qsizetype from = 0;
    const qsizetype count = colouredOpening(line, rgb, ink, from);
    if (count == 0) return;
    TextBox name = line.glyphs.at(from).box;
    for (qsizetype i = from + 1; i < count; ++i) name = name.united(line.glyphs.at(i).box);
    const QRect own = framePixels(line.box, rgb.size());
    const int height = own.height();
    const QRect glyphs = framePixels(name, rgb.size());
    // A letter may have been lost before the name, none after its colour ends; nor before it
    // where a mark of the scene was read there.
    const int margin = from > 0 ? height / 8 : height / 2;
    const QRect region = QRect(QPoint(glyphs.left() - margin, own.top() - height / 3),
                               QPoint(glyphs.right() + height / 2, own.bottom() + height / 3))
                             .intersected(rgb.rect());
    const QRect where(glyphs.left() - region.left(), own.top() - region.top(), glyphs.width(), own.height());
    if (region.width() < 4 || region.height() < 4) return;
    const double scale = height > kTargetLineHeight ? double(kTargetLineHeight) / height
                         : height < kSmallLineHeight ? double(kSmallTarget) / height : 1.0;
    const Recognition piece = readLine(inkOfColour(rgb, region, ink, height, glyphs.width() + height, where, scale), region);
    if (piece.lines.size() != 1 || piece.words.first().isEmpty()) return;
    // The name runs to the first word with a colon; marks of the scene after it are no part of it.
    const RecognizedLine& found = piece.lines.first();
    const QList<WordRead>& words = piece.words.first();
    qsizetype end = 0;
    float surest = 100;
    for (const WordRead& word : words) {
        end = word.start + word.length;
        surest = std::min(surest, word.confidence);
        if (found.text.mid(word.start, word.length).contains(QLatin1Char(':'))) break;
    }
    QString text = found.text.left(end).trimmed();
    const qsizetype restFrom = line.glyphs.at(count).start;
    const QString before = line.text.left(restFrom).trimmed();
    if (TesseractTextRecognizer::calibratedConfidence(surest) < kClearName || !nameShaped(text)) {
        withNameColonRead(line, before, text);
        return;
    }
    // The colon stays where the line had it; one read with the name is not read twice.
    if (before.endsWith(QLatin1Char(':')) && !text.endsWith(QLatin1Char(':'))) text.append(QLatin1Char(':'));
    if (before == text) return;
    qsizetype lead = restFrom;
    while (lead < line.text.size() && line.text.at(lead).isSpace()) ++lead;
    if (text.endsWith(QLatin1Char(':')) && lead < line.text.size() && line.text.at(lead) == u':') {
        ++lead;
        while (lead < line.text.size() && line.text.at(lead).isSpace()) ++lead;
    }
    RecognizedLine named;
    named.text = text + QLatin1Char(' ') + line.text.mid(lead);
    named.confidence = line.confidence;
    named.box = line.box;
    for (const GlyphBox& glyph : found.glyphs) {
        if (glyph.start + glyph.length > text.size()) continue;
        named.glyphs.append(glyph);
        named.box = named.box.united(glyph.box);
    }
    const qsizetype shift = text.size() + 1 - lead;
    for (qsizetype i = count; i < line.glyphs.size(); ++i) {
        GlyphBox glyph = line.glyphs.at(i);
        if (glyph.start < lead) continue;
        glyph.start += shift;
        named.glyphs.append(glyph);
    }
    line = std::move(named);
}

// The words of the lines above the cut.
// Whether reading a line's name apart turned a name the dictionaries know into a word they do
// not («Tomás» into «Momás»: on a ground out of focus the name's colour keeps its letters only
// in part).
bool lostKnownName(const QString& before, const QString& after, const KnownWord& known)
{
    const QString was = wordCore(before.section(QLatin1Char(' '), 0, 0));
    const QString now = wordCore(after.section(QLatin1Char(' '), 0, 0));
    return was != now && was.size() >= 2 && known(was) && !known(now);
}

qsizetype wordsOf(const QList<RecognizedLine>& lines)
{
    qsizetype count = 0;
    for (const RecognizedLine& line : lines) {
        if (line.confidence >= 0.4f) count += line.text.count(QLatin1Char(' ')) + 1;
    }
    return count;
}

// The confidence a line under the cut is lifted to when its words are plainly text.
constexpr float kKnownWordsLine = 0.45f;
constexpr qsizetype kLeastKnownWords = 4;

// The lines of `lines` under the cut whose words the dictionaries know, lifted above it.
void withKnownLinesLifted(QList<RecognizedLine>& lines, const KnownWord& known)
{
    for (RecognizedLine& line : lines) {
        if (line.confidence < 0.4f && TesseractTextRecognizer::readsAsKnownWords(line.text, known))
            line.confidence = kKnownWordsLine;
    }
}

// A reading still unsure, or one that left out ink beside its lines (a name read, the line
// after it not), tried once more on the letters as a whole darker than the ground around them:
// a blurred thin outline on a pale ground. It wins with more confident letters and without
// words glued together. `prepared` is the picture's DarkerThanGround preparation.
template <typename Read>
void withLettersDarkerThanGround(Recognition& recognition, const QImage& image,
                                 const TesseractTextRecognizer::PreparedImage& prepared, const Read& read,
                                 const KnownWord& known)
{
    if (recognition.timedOut) return;
    if (prepared.ink.isEmpty()) return;
    if (confident(recognition.lines) && !reachesBeyond(prepared, recognition.lines, image.size())) return;
    Recognition dark = read(prepared);
    if (dark.timedOut) return;
    withKnownLinesLifted(dark.lines, known);
    if (weight(dark.lines) > weight(recognition.lines) && 5 * wordsOf(dark.lines) >= 4 * wordsOf(recognition.lines))
        std::swap(recognition, dark);
    withSurerWords(recognition, dark, known);
}

// The letters of the words of three letters or more in the lines that count, and how many of
// them are of words the dictionaries know: a reading that lost letters inside its words («maña a»
// for «mañana») may still have as many known words. Shorter words are left out: the pieces of a
// misread word are often known two-letter words.
struct KnownWords {
    qsizetype letters = 0;
    qsizetype known = 0;
};

KnownWords knownWordsOf(const QList<RecognizedLine>& lines, const KnownWord& known)
{
    KnownWords count;
    for (const RecognizedLine& line : lines) {
        if (line.confidence < 0.4f) continue;
        for (const QString& word : line.text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString core = wordCore(word);
            if (core.size() < 3) continue;
            count.letters += core.size();
            if (known(core)) count.known += core.size();
        }
    }
    return count;
}

// A speaker's name with its colon that `other`, another reading of the picture, opens a line
// with, put in for the words `winner` read over the same span of that row, where those do not
// open with a name and its colon: a name drawn in another colour than its line is read by one
// preparation and its line by another («па Cade, …» where the fill's ring-sealed reading lost
// the blue name «Олена:» that the letters read whole gave). The name must be read clearly, and
// the words it replaces must end where it ends, none of them a known word of three letters or
// more, so that no word of the line is cut or lost. A name the dictionaries know may be less sure:
// the engine is seldom sure of a blurred bold letter.
constexpr float kClearNameWord = 60;  // Tesseract's word confidence a name put in needs

void withNameTakenFrom(Recognition& winner, const Recognition& other, const KnownWord& known)
{
    for (qsizetype i = 0; i < winner.lines.size() && i < winner.words.size(); ++i) {
        RecognizedLine& line = winner.lines[i];
        QList<WordRead>& words = winner.words[i];
        if (line.confidence < 0.4f || words.size() < 2) continue;
        const QString opening = line.text.mid(words.first().start, words.first().length);
        if (opening.endsWith(QLatin1Char(':')) && nameShaped(opening)) continue;
        for (qsizetype j = 0; j < other.lines.size() && j < other.words.size(); ++j) {
            const RecognizedLine& source = other.lines.at(j);
            const QList<WordRead>& seen = other.words.at(j);
            if (source.confidence < 0.4f || seen.size() < 2 || !sameRow(source.box, line.box)) continue;
            const WordRead& name = seen.first();
            const QString text = source.text.mid(name.start, name.length);
            if (!text.endsWith(QLatin1Char(':')) || !nameShaped(text)) continue;
            if (name.confidence < kClearNameWord && !known(wordCore(text))) continue;
            // The name starts where the line does, give or take half a letter.
            const double slack = (line.box.maxY - line.box.minY) / 2;
            if (name.box.minX > words.first().box.minX + slack) continue;
            // The words over the name's span: up to the first one that starts after it.
            qsizetype over = 0;
            while (over < words.size() && words.at(over).box.minX < name.box.maxX) ++over;
            if (over == 0 || over == words.size() || words.at(over - 1).box.maxX > name.box.maxX + slack) continue;
            const bool keepsWords = std::none_of(words.cbegin(), words.cbegin() + over, [&](const WordRead& word) {
                const QString core = wordCore(QStringView(line.text).mid(word.start, word.length));
                return core.size() >= 3 && known(core);
            });
            if (!keepsWords) continue;
            const qsizetype restFrom = words.at(over).start;
            const qsizetype shift = text.size() + 1 - restFrom;
            RecognizedLine named;
            named.text = text + QLatin1Char(' ') + line.text.mid(restFrom);
            named.confidence = line.confidence;
            named.box = line.box.united(name.box);
            for (const GlyphBox& glyph : source.glyphs) {
                if (glyph.start < name.start || glyph.start + glyph.length > name.start + name.length) continue;
                named.glyphs.append(GlyphBox{glyph.start - name.start, glyph.length, glyph.box});
            }
            for (GlyphBox glyph : std::as_const(line.glyphs)) {
                if (glyph.start < restFrom) continue;
                glyph.start += shift;
                named.glyphs.append(glyph);
            }
            QList<WordRead> rebuilt{name};
            rebuilt.first().start = 0;
            for (qsizetype k = over; k < words.size(); ++k) {
                WordRead word = words.at(k);
                word.start += shift;
                rebuilt.append(word);
            }
            line = std::move(named);
            words = std::move(rebuilt);
            break;
        }
    }
}

// Whether the lines above the cut of `lines` reach as far left and right, within half a line's
// height, as those of `before` did.
bool keepsSpan(const QList<RecognizedLine>& lines, const QList<RecognizedLine>& before, QSize frame)
{
    auto span = [frame](const QList<RecognizedLine>& of) {
        QRect all;
        for (const RecognizedLine& line : of) {
            if (line.confidence >= 0.4f) all = all.united(framePixels(line.box, frame));
        }
        return all;
    };
    const QRect spanBefore = span(before);
    const QRect spanNow = span(lines);
    const int slack = spanBefore.height() / 2;
    return spanBefore.isEmpty()
        || (spanNow.left() <= spanBefore.left() + slack && spanNow.right() >= spanBefore.right() - slack);
}

// A picture on a pale ground out of focus (`darker`, its DarkerThanGround preparation, is found
// there only) read once more on the letters' fill apart from their ring: a blurred outline
// merged with its fill, which the readings of the outline or of both together glue into bold
// blobs and lose letters of, even where the engine is sure («q eda nos» for «quedarnos»). That
// reading wins with more letters in known words and no smaller share of them, or, where the
// reading so far is unsure, with as many and more confident letters and no words glued together.
// `fillRead` gives the reading of the RingSealedFill preparation, which is empty where `darker` is.
// Whether that reading won.
template <typename FillRead>
bool withRingSealedFillRead(Recognition& recognition, const QImage& image,
                            const TesseractTextRecognizer::PreparedImage& fillPrepared, const FillRead& fillRead,
                            const KnownWord& known)
{
    if (recognition.timedOut || fillPrepared.ink.isEmpty()) return false;
    Recognition fill = fillRead();
    if (fill.timedOut) return false;
    withKnownLinesLifted(fill.lines, known);
    const KnownWords byFill = knownWordsOf(fill.lines, known);
    const KnownWords now = knownWordsOf(recognition.lines, known);
    // A reading that left much of the ink unread has no share to keep: a lone known word read
    // sure beside a line read in pieces under the cut («ate»).
    const bool noSmallerShare = byFill.known * now.letters >= now.known * byFill.letters
        || reachesBeyond(fillPrepared, recognition.lines, image.size());
    // Words glued together are no known words: more letters in known words, at no smaller share,
    // say that the words were parted right, however many fewer there are.
    const bool better = byFill.known > now.known
        || (byFill.known == now.known && !confident(recognition.lines) && weight(fill.lines) > weight(recognition.lines)
            && 5 * wordsOf(fill.lines) >= 4 * wordsOf(recognition.lines));
    // Nor where it lost part of what was read before: a name whose pale fill went with the ring.
    const bool won = noSmallerShare && better && keepsSpan(fill.lines, recognition.lines, image.size());
    if (won) std::swap(recognition, fill);
    withSurerWords(recognition, fill, known);
    withNameTakenFrom(recognition, fill, known);
    return won;
}

// A colon after a name at a line's start that a reading lost, put back where `darker` (the
// picture's DarkerThanGround preparation) holds its two dots in the gap before the next word:
// the fill's reading loses it, since a colon's blurred dots hold no fill.
constexpr int kColonParting = 40;  // luminance steps the row between a colon's two dots is paler

// How dark a colon's two dots stand in one column of `grey` over rows y0..y1: the paler of the two
// dots' darkest, or 255 where the column holds no such pair. The inked rows (under 128) must run
// from one dot to the other with a row at least `kColonParting` steps paler than both between
// them, each dot within half the line's height and each one dark spot, not two strokes (the top
// and middle bars of «з» or «е» part again inside); the lower dot reaches the line's lower half.
int colonDotsInColumn(const QImage& grey, int x, int y0, int y1)
{
    const int height = y1 - y0 + 1;
    std::vector<int> column(static_cast<std::size_t>(height));
    for (int y = y0; y <= y1; ++y) column[std::size_t(y - y0)] = grey.constScanLine(y)[x];
    const auto inked = [](int v) { return v < 128; };
    const auto top = std::find_if(column.cbegin(), column.cend(), inked);
    const auto end = std::find_if(column.crbegin(), column.crend(), inked).base();
    if (top >= end || end - top < 3) return 255;
    const auto parting = std::max_element(top + 1, end - 1);
    const auto upper = std::min_element(top, parting);
    const auto lower = std::min_element(parting + 1, end);
    const int paler = std::max(*upper, *lower);
    if (*parting - paler < kColonParting || 2 * (parting - top) > height || 2 * (end - parting - 1) > height
        || 2 * (end - column.cbegin()) < height)
        return 255;
    // One spot each: no row inside a dot, between its darkest and the dot's far edge, parts it again.
    const auto oneSpot = [](auto from, auto darkest, auto to) {
        int climbed = *darkest;
        for (auto it = darkest; it != from; --it) {
            climbed = std::max(climbed, *(it - 1));
            if (climbed - *(it - 1) >= kColonParting) return false;
        }
        climbed = *darkest;
        for (auto it = darkest + 1; it != to; ++it) {
            climbed = std::max(climbed, *it);
            if (climbed - *it >= kColonParting) return false;
        }
        return true;
    };
    if (!oneSpot(top, upper, parting) || !oneSpot(parting + 1, lower, end)) return 255;
    return paler;
}

// A colon whose dots the gap between the name and the next word cuts (the blur spreads the name's
// last letter and the words' boxes over them) is told column by column instead, a little past the
// gap on the right, where the gap is no wider than half the line's height (a wider one holds a
// letter the reading lost) (a quarter of the line's height, and of the next word's width, so that a colon
// after a next word of one letter is not taken for this one): a column holding both dots darkest of its neighbours two columns either side,
// so that a letter's edge, which darkens into the letter, is not taken for one.
bool colonDotsNearGap(const QImage& grey, int x0, int x1, int y0, int y1, int nextWidth)
{
    const int height = y1 - y0 + 1;
    if (2 * (x1 - x0 + 1) > height) return false;
    const int from = std::max(0, x0 - 2);
    const int to = std::min(grey.width() - 1, x1 + std::min(height, nextWidth) / 4 + 2);
    std::vector<int> dark(static_cast<std::size_t>(to - from + 1));
    for (int x = from; x <= to; ++x) dark[std::size_t(x - from)] = colonDotsInColumn(grey, x, y0, y1);
    for (int x = std::max(x0, from + 2); x <= to - 2; ++x) {
        const int v = dark[std::size_t(x - from)];
        if (v >= 128) continue;
        const bool peak = v < dark[std::size_t(x - 2 - from)] && v < dark[std::size_t(x + 2 - from)];
        if (peak) return true;
    }
    return false;
}

void withNameColonSeen(Recognition& recognition, const TesseractTextRecognizer::PreparedImage& darker, QSize frame)
{
    if (darker.grey.isNull()) return;
    for (qsizetype i = 0; i < recognition.lines.size() && i < recognition.words.size(); ++i) {
        RecognizedLine& line = recognition.lines[i];
        QList<WordRead>& words = recognition.words[i];
        if (line.confidence < 0.4f || words.size() < 2) continue;
        const WordRead& first = words.at(0);
        const QString name = line.text.mid(first.start, first.length);
        if (!nameShaped(name) || !name.back().isLetter()) continue;
        // The gap and the line's rows in the prepared picture's pixels.
        const QRect own = framePixels(line.box, frame);
        const int left = framePixels(first.box, frame).right() + 1;
        const int right = framePixels(words.at(1).box, frame).left() - 1;
        auto at = [&darker](int v, int origin) { return int(std::lround((v - origin) * darker.scale)); };
        const int x0 = std::max(0, at(left, darker.crop.left()));
        const int x1 = std::min(darker.grey.width() - 1, at(right, darker.crop.left()));
        const int y0 = std::max(0, at(own.top(), darker.crop.top()));
        const int y1 = std::min(darker.grey.height() - 1, at(own.bottom(), darker.crop.top()));
        const int height = y1 - y0 + 1;
        if (x1 - x0 < 1 || height < 8) continue;
        // Two dark spots one above the other, each within half the line's height, with a clearly
        // paler row between them that the blur may have left under the ink's level: the dots. Told
        // by the darkest pixel of each row; the lower dot reaches the line's lower half.
        std::vector<int> darkest(std::size_t(height), 255);
        for (int y = y0; y <= y1; ++y) {
            const uchar* row = darker.grey.constScanLine(y);
            darkest[std::size_t(y - y0)] = *std::min_element(row + x0, row + x1 + 1);
        }
        const auto inked = [](int v) { return v < 128; };
        const auto top = std::find_if(darkest.cbegin(), darkest.cend(), inked);
        const auto end = std::find_if(darkest.crbegin(), darkest.crend(), inked).base();
        if (top >= end || end - top < 3) continue;
        const auto parting = std::max_element(top + 1, end - 1);
        const int upper = *std::min_element(top, parting);
        const int lower = *std::min_element(parting + 1, end);
        const bool dots = *parting - std::max(upper, lower) >= kColonParting
            && 2 * (parting - top) <= height && 2 * (end - parting - 1) <= height
            && 2 * (end - darkest.cbegin()) >= height;
        const int nextWidth = int(std::lround(framePixels(words.at(1).box, frame).width() * darker.scale));
        if (!dots && !colonDotsNearGap(darker.grey, x0, x1, y0, y1, nextWidth)) continue;
        const qsizetype after = first.start + first.length;
        line.text.insert(after, QLatin1Char(':'));
        for (GlyphBox& glyph : line.glyphs) {
            if (glyph.start >= after) ++glyph.start;
        }
        for (qsizetype k = 1; k < words.size(); ++k) ++words[k].start;
    }
}

// The fill read once more with the text brought back into focus (`refocused` prepares it), where
// the ground is out of focus (`darker`, the DarkerThanGround preparation, is found there only) and
// the blur still kept the reading back: the fill's reading won (`fillWon`), words are left that
// the dictionaries do not know, or the ink reaches well beyond the lines read (a vivid name read
// sure, its pale line not at all). Where that still holds after it, the refocused letters are
// read whole, ring and fill together (`wholeLetters` prepares them), by the same rule.
template <typename Prepare, typename Read>
void withRefocusedFillRead(Recognition& recognition, const QImage& image,
                           const TesseractTextRecognizer::PreparedImage& darker, bool fillWon, const Prepare& refocused,
                           const Prepare& wholeLetters, const Read& read, const KnownWord& known)
{
    if (recognition.timedOut || darker.ink.isEmpty()) return;
    auto settled = [&] {
        const KnownWords now = knownWordsOf(recognition.lines, known);
        return now.letters > 0 && now.known == now.letters && !reachesBeyond(darker, recognition.lines, image.size());
    };
    if (!fillWon && settled()) return;
    const TesseractTextRecognizer::PreparedImage fill = refocused();
    if (withRingSealedFillRead(recognition, image, fill, [&] { return read(fill); }, known))
        withNameColonSeen(recognition, darker, image.size());
    if (recognition.timedOut || settled()) return;
    const TesseractTextRecognizer::PreparedImage whole = wholeLetters();
    if (withRingSealedFillRead(recognition, image, whole, [&] { return read(whole); }, known))
        withNameColonSeen(recognition, darker, image.size());
}

// A known word that the beaten reading `other` read just before line `i` of `winner` opens, on
// its row, put back («La señora» where the fill lost «La»).
void withEdgesOfBeatenLine(Recognition& winner, qsizetype i, const Recognition& other, const KnownWord& known)
{
    RecognizedLine& line = winner.lines[i];
    QList<WordRead>& words = winner.words[i];
    if (words.isEmpty()) return;
    auto overlaps = [](const TextBox& a, const TextBox& b) { return std::min(a.maxX, b.maxX) > std::max(a.minX, b.minX); };
    for (qsizetype j = 0; j < other.lines.size(); ++j) {
        const RecognizedLine& seen = other.lines.at(j);
        const QList<WordRead>& seenWords = other.words.at(j);
        if (seen.confidence < 0.4f || seenWords.isEmpty() || !sameRow(seen.box, line.box) || !overlaps(seen.box, line.box))
            continue;
        // The word just before the first word the two readings share.
        qsizetype shared = -1;
        for (qsizetype k = 0; k < seenWords.size() && shared < 0; ++k) {
            if (overlaps(seenWords.at(k).box, words.first().box)) shared = k;
        }
        if (shared != 1) continue;
        const WordRead& before = seenWords.at(shared - 1);
        const QString core = wordCore(QStringView(seen.text).mid(before.start, before.length));
        const double gap = words.first().box.minX - before.box.maxX;
        if (core.size() < 2 || !known(core) || gap < 0 || gap > line.box.height()) continue;
        // Nor where another line of the winner's stands there.
        const bool taken = std::any_of(winner.lines.cbegin(), winner.lines.cend(), [&](const RecognizedLine& piece) {
            return &piece != &line && sameRow(piece.box, line.box) && overlaps(piece.box, before.box);
        });
        if (taken) continue;
        const QString added = seen.text.mid(before.start, before.length) + QLatin1Char(' ');
        for (GlyphBox& glyph : line.glyphs) glyph.start += added.size();
        for (WordRead& word : words) word.start += added.size();
        for (GlyphBox glyph : seen.glyphs) {
            if (glyph.start < before.start || glyph.start + glyph.length > before.start + before.length) continue;
            glyph.start -= before.start;
            line.glyphs.prepend(glyph);
        }
        std::sort(line.glyphs.begin(), line.glyphs.end(), [](const GlyphBox& a, const GlyphBox& b) { return a.start < b.start; });
        line.text.prepend(added);
        WordRead put = before;
        put.start = 0;
        words.prepend(put);
        line.box.minX = std::min(line.box.minX, before.box.minX);
        return;
    }
}

// Where a reading that won lost part of a word the reading it beat had whole and known, that word
// is put back: the fill a ring seals loses a thin stroke's fill now and then and the letter with
// it («бач в», «fi e» for «бачив», «fue»), or a closing mark («дважды» for «дважды.»). The
// winner's words that lie for the most part inside the other's known word give way to it where
// they hold no more letters than it and none of them is a known word, unless their letters are
// the word's own in its order with some lost; a word of the same letters takes the other's
// closing mark where it has none, and its first letter's case or closing mark where only that
// differs: the fill read alone tells those less surely than the outline did. A known word the
// beaten reading read just before a line is put back too.
constexpr double kInsideWord = 0.4;  // of a word's width inside the other reading's word

void withLostPartsOfKnownWordsBack(Recognition& winner, const Recognition& other, const KnownWord& known)
{
    auto inside = [](const TextBox& part, const TextBox& whole) {
        const double overlap = std::min(part.maxX, whole.maxX) - std::max(part.minX, whole.minX);
        return overlap >= kInsideWord * part.width();
    };
    auto closingMark = [](QStringView word) {
        return !word.isEmpty() && QStringView(u".,:;!?").contains(word.back());
    };
    for (qsizetype i = 0; i < winner.lines.size(); ++i) {
        RecognizedLine& line = winner.lines[i];
        if (line.confidence < 0.4f) continue;
        const QList<WordRead>& words = winner.words.at(i);
        RebuiltLine rebuilt;
        const WordRead* lastWhole = nullptr;  // each word of the other reading is put back once
        for (qsizetype k = 0; k < words.size(); ++k) {
            const WordRead& word = words.at(k);
            rebuilt.takeGapBefore(line, word);
            const RecognizedLine* source = nullptr;
            const WordRead* whole = nullptr;
            for (qsizetype j = 0; j < other.lines.size() && !whole; ++j) {
                if (other.lines.at(j).confidence < 0.4f || !sameRow(other.lines.at(j).box, line.box)) continue;
                for (const WordRead& w : other.words.at(j)) {
                    const QString core = wordCore(QStringView(other.lines.at(j).text).mid(w.start, w.length));
                    if (&w != lastWhole && core.size() >= 2 && inside(word.box, w.box) && known(core)) {
                        source = &other.lines.at(j);
                        whole = &w;
                        break;
                    }
                }
            }
            // A word of the winner's before it lies inside the word too: that word stayed.
            if (!whole || (k > 0 && inside(words.at(k - 1).box, whole->box))) {
                rebuilt.take(line, word);
                continue;
            }
            const QStringView wholeText = QStringView(source->text).mid(whole->start, whole->length);
            const QString wholeCore = wordCore(wholeText);
            qsizetype last = k;
            while (last + 1 < words.size() && inside(words.at(last + 1).box, whole->box)) ++last;
            QString letters;
            bool anyKnown = false;
            for (qsizetype m = k; m <= last; ++m) {
                const QString core = wordCore(QStringView(line.text).mid(words.at(m).start, words.at(m).length));
                for (const QChar c : core) {
                    if (c.isLetter()) letters += c;
                }
                anyKnown = anyKnown || (core.size() >= 2 && known(core));
            }
            // The parts' letters in the word's order with letters lost between them: a known part
            // too is then a piece of the word («бач» of «бачив»).
            auto piecesOf = [](QStringView pieces, QStringView word) {
                qsizetype at = 0;
                for (const QChar c : word) {
                    if (at < pieces.size() && pieces.at(at) == c) ++at;
                }
                return at == pieces.size() && pieces.size() < word.size();
            };
            const QStringView own = QStringView(line.text).mid(word.start, word.length);
            const bool partsLost = last > k && letters.size() <= wholeCore.size()
                && (!anyKnown || piecesOf(letters, wholeCore));
            const bool lonePartLost = last == k && letters != wholeCore && letters.size() <= wholeCore.size()
                && (!anyKnown || piecesOf(letters, wholeCore));
            const bool markLost = last == k && letters == wholeCore && closingMark(wholeText) && !closingMark(own)
                && own.endsWith(wholeCore);
            const QString ownCore = wordCore(own);
            const bool caseOrMarkApart = last == k && ownCore != wholeCore
                ? ownCore.compare(wholeCore, Qt::CaseInsensitive) == 0 && ownCore.mid(1) == wholeCore.mid(1)
                    && own.size() - ownCore.size() == wholeText.size() - wholeCore.size()
                : last == k && closingMark(wholeText) && closingMark(own) && own.back() != wholeText.back()
                    && own.chopped(1) == wholeText.chopped(1);
            if (!partsLost && !lonePartLost && !markLost && !caseOrMarkApart) {
                rebuilt.take(line, word);
                continue;
            }
            rebuilt.take(*source, *whole);
            lastWhole = whole;
            line.box.minX = std::min(line.box.minX, whole->box.minX);
            line.box.maxX = std::max(line.box.maxX, whole->box.maxX);
            rebuilt.from = words.at(last).start + words.at(last).length;
            k = last;
            rebuilt.changed = true;
        }
        rebuilt.putInPlace(line, winner.words[i]);
        withEdgesOfBeatenLine(winner, i, other, known);
    }
}

// A crisp outlined line whose ground behind part of it is as light as its fill (a white patch,
// a pale sky) or as busy as its outline: the outline's readings take the letters' light counters
// and the ground beside them for fill there, or the scene's streaks for strokes, and leave words
// no dictionary knows («це как вні» for «це їжак і сніг»). The fill each letter's dark ring seals
// off holds neither, so where such words are left and the fill was not read yet (it is read on a
// ground out of focus only, `darker`), it is read; it wins with more letters in known words at no
// smaller share of them, where it reaches as far and leaves no word read so far out, and keeps
// what it lost of the known words read before.
constexpr float kSureName = 80;  // points of Tesseract's word confidence

// Whether a reading holds a word that asks for the sealed fill's reading on a sharp ground. A
// name the dictionaries do not know («Геральт», «João»), read sure, asks for no other reading:
// only an unknown word of three letters or more that opens with a small letter or was read
// unsure does.
bool asksForSealedFill(const Recognition& recognition, const KnownWord& known)
{
    for (qsizetype i = 0; i < recognition.lines.size(); ++i) {
        const RecognizedLine& line = recognition.lines.at(i);
        if (line.confidence < 0.4f) continue;
        for (const WordRead& word : recognition.words.at(i)) {
            const QString core = wordCore(QStringView(line.text).mid(word.start, word.length));
            if (core.size() >= 3 && (core.front().isLower() || word.confidence < kSureName) && !known(core)) return true;
        }
    }
    return false;
}

// `sealedFill` gives the picture's sealed fill (`Polarity::RingSealedFill`), perhaps prepared ahead.
template <typename Read>
void withSealedFillOnUnknownWords(Recognition& recognition, const TesseractTextRecognizer::PreparedImage& darker,
                                  const std::function<TesseractTextRecognizer::PreparedImage()>& sealedFill,
                                  QSize frame, const Read& read, const KnownWord& known)
{
    if (recognition.timedOut || !darker.ink.isEmpty() || !asksForSealedFill(recognition, known)) return;
    const KnownWords now = knownWordsOf(recognition.lines, known);
    const TesseractTextRecognizer::PreparedImage fill = sealedFill();
    if (fill.ink.isEmpty()) return;
    Recognition sealed = read(fill);
    if (sealed.timedOut) return;
    withKnownLinesLifted(sealed.lines, known);
    const KnownWords byFill = knownWordsOf(sealed.lines, known);
    // Nor where it lost a word of the reading so far between two of its pieces of a row.
    bool keepsWords = true;
    for (qsizetype i = 0; i < recognition.lines.size() && keepsWords; ++i) {
        const RecognizedLine& line = recognition.lines.at(i);
        if (line.confidence < 0.4f) continue;
        const QList<WordRead>& words = recognition.words.at(i);
        keepsWords = std::all_of(words.cbegin(), words.cend(), [&](const WordRead& word) {
            if (wordCore(QStringView(line.text).mid(word.start, word.length)).size() < 2) return true;
            return std::any_of(sealed.lines.cbegin(), sealed.lines.cend(), [&](const RecognizedLine& piece) {
                return piece.confidence >= 0.4f && sameRow(piece.box, line.box)
                    && std::min(piece.box.maxX, word.box.maxX) > std::max(piece.box.minX, word.box.minX);
            });
        });
    }
    const bool won = byFill.known > now.known && byFill.known * now.letters >= now.known * byFill.letters
        && keepsSpan(sealed.lines, recognition.lines, frame) && keepsWords;
    if (!won) {
        // A word the scene's ink glued to its neighbour («Asgrianças») may still stand parted there.
        withGluedWordsSplit(recognition, sealed, known, true);
        return;
    }
    std::swap(recognition, sealed);
    withLostPartsOfKnownWordsBack(recognition, sealed, known);
    // The fill's specks of the scene read as marks alone («—») are no line where the reading
    // beaten saw nothing.
    for (qsizetype i = recognition.lines.size() - 1; i >= 0; --i) {
        const RecognizedLine& line = recognition.lines.at(i);
        if (std::any_of(line.text.cbegin(), line.text.cend(), [](QChar c) { return c.isLetterOrNumber(); })) continue;
        const bool seenBefore = std::any_of(sealed.lines.cbegin(), sealed.lines.cend(), [&](const RecognizedLine& other) {
            return std::min(other.box.maxX, line.box.maxX) > std::max(other.box.minX, line.box.minX)
                && std::min(other.box.maxY, line.box.maxY) > std::max(other.box.minY, line.box.minY);
        });
        if (seenBefore) continue;
        recognition.lines.removeAt(i);
        recognition.words.removeAt(i);
    }
}

}  // namespace

bool TesseractTextRecognizer::readsAsKnownWords(const QString& text, const std::function<bool(const QString&)>& known)
{
    qsizetype words = 0, knownWords = 0, longKnown = 0, cyrillic = 0, latin = 0;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString core = wordCore(word);
        if (core.size() < 2) continue;
        ++words;
        for (const QChar c : core) {
            cyrillic += c.script() == QChar::Script_Cyrillic;
            latin += c.script() == QChar::Script_Latin;
        }
        if (!known(core)) continue;
        ++knownWords;
        longKnown += core.size() >= 3;
    }
    // Letters of both scripts: a scene read as look-alikes of either.
    if (std::min(cyrillic, latin) * 10 > cyrillic + latin) return false;
    return longKnown >= kLeastKnownWords && 4 * knownWords >= 3 * words;
}

QString TesseractTextRecognizer::wordFromChoices(const QStringList& glyphs, const QList<QList<CharacterChoice>>& choices,
                                                 const std::function<bool(const QString&)>& known)
{
    const QString word = glyphs.join(QString());
    if (choices.size() != glyphs.size()) return word;
    const QString core = wordCore(word);
    if (core.isEmpty() || known(core)) return word;
    // One letter put in for another: the glyph, the letter and the engine's confidence in it.
    struct Swap {
        qsizetype glyph = 0;
        QChar letter;
        float confidence = 0;
    };
    // The script of most of the word's letters: a swap puts in a letter of that script.
    qsizetype cyrillic = 0, latin = 0;
    for (const QChar c : core) {
        cyrillic += c.script() == QChar::Script_Cyrillic;
        latin += c.script() == QChar::Script_Latin;
    }
    const QChar::Script script = cyrillic > latin ? QChar::Script_Cyrillic : QChar::Script_Latin;
    // The shorter the word, the more of the dictionary lies one letter away from it.
    const float least = core.size() <= kShortWord ? kLeastShortChoice : kLeastChoice;
    QList<Swap> swaps;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        const QString& read = glyphs.at(i);
        if (read.size() != 1 || !read.at(0).isLetter()) continue;
        const QChar was = read.at(0);
        for (const CharacterChoice& choice : choices.at(i)) {
            if (choice.text.size() != 1 || !choice.text.at(0).isLetter() || choice.confidence < least) continue;
            QChar letter = choice.text.at(0);
            letter = was.isUpper() ? letter.toUpper() : was.isLower() ? letter.toLower() : letter;
            if (letter == was || letter.script() != script) continue;
            const bool seen = std::any_of(swaps.cbegin(), swaps.cend(),
                                          [&](const Swap& s) { return s.glyph == i && s.letter == letter; });
            if (!seen) swaps.append(Swap{i, letter, choice.confidence});
        }
    }
    std::stable_sort(swaps.begin(), swaps.end(), [](const Swap& a, const Swap& b) { return a.confidence > b.confidence; });
    if (swaps.size() > kMostSwaps) swaps.resize(kMostSwaps);
    auto spelled = [&](std::initializer_list<const Swap*> chosen) {
        QStringList out = glyphs;
        for (const Swap* swap : chosen) out[swap->glyph] = QString(swap->letter);
        return out.join(QString());
    };
    // One swap before two, each the surest first. Where a second known word was weighed about
    // as surely as the first, the engine cannot tell them apart and the word stays as read.
    std::optional<std::pair<QString, float>> found;
    for (const Swap& swap : std::as_const(swaps)) {
        const QString candidate = spelled({&swap});
        if (!known(wordCore(candidate))) continue;
        if (found) return swap.confidence >= kClearChoice * found->second ? word : found->first;
        found = {candidate, swap.confidence};
    }
    if (found) return found->first;
    // Two of a short word's few letters make another word.
    if (core.size() <= kShortWord) return word;
    QList<std::pair<const Swap*, const Swap*>> pairs;
    for (qsizetype a = 0; a < swaps.size(); ++a) {
        for (qsizetype b = a + 1; b < swaps.size(); ++b) {
            if (swaps.at(a).glyph != swaps.at(b).glyph) pairs.append(std::pair{&swaps.at(a), &swaps.at(b)});
        }
    }
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& x, const auto& y) {
        return x.first->confidence + x.second->confidence > y.first->confidence + y.second->confidence;
    });
    for (const auto& [first, second] : std::as_const(pairs)) {
        const QString candidate = spelled({first, second});
        if (!known(wordCore(candidate))) continue;
        const float confidence = first->confidence + second->confidence;
        if (found) return confidence >= kClearChoice * found->second ? word : found->first;
        found = {candidate, confidence};
    }
    return found ? found->first : word;
}

QString TesseractTextRecognizer::gluedWordParts(const QString& word, const QList<QList<CharacterChoice>>& choices,
                                               const std::function<bool(const QString&)>& known)
{
    auto unsure = [&](qsizetype at) {
        if (choices.size() != word.size()) return false;
        const QList<CharacterChoice>& weighed = choices.at(at);
        const auto read = std::find_if(weighed.cbegin(), weighed.cend(),
                                       [&](const CharacterChoice& c) { return c.text == QString(word.at(at)); });
        if (read == weighed.cend()) return false;
        return std::any_of(weighed.cbegin(), weighed.cend(), [&](const CharacterChoice& c) {
            return c.text.size() == 1 && c.text.at(0).isLetter() && c.text.at(0).toLower() != word.at(at).toLower()
                && c.confidence + kUnsureSeamLetter >= read->confidence;
        });
    };
    // Words parted with every letter kept are the gaps' to tell (gluedWordSplit): the dictionaries
    // know many short words, which a misread word's letters often make («гуд зик»).
    QString found;
    for (qsizetype at = 2; at + 3 <= word.size(); ++at) {
        if (!unsure(at)) continue;
        const QString first = word.left(at);
        const QString second = word.mid(at + 1);
        if (!known(first) || !known(second)) continue;
        if (!found.isEmpty()) return {};
        found = first + QLatin1Char(' ') + second;
    }
    return found;
}

qsizetype TesseractTextRecognizer::gluedWordSplit(const QStringList& glyphs, const QList<double>& gaps, double lineHeight,
                                                  const std::function<bool(const QString&)>& known)
{
    if (glyphs.size() < 4 || gaps.size() != glyphs.size() - 1 || lineHeight <= 0) return -1;
    const QString word = glyphs.join(QString());
    const QString core = wordCore(word);
    // A word of letters of one script, lower case from its first letter: a name the dictionary
    // does not know («Tobias») is not two words («To bias»).
    if (core.size() < 4 || known(core) || !core.at(0).isLower()) return -1;
    if (!std::all_of(core.cbegin(), core.cend(), [&core](QChar c) { return c.isLetter() && c.script() == core.at(0).script(); }))
        return -1;
    // A letter alone is a word where the language has such words; dictionaries of the Latin
    // script list every letter by its name, so there only a vowel stands alone («a», «y», «o»).
    auto part = [&known](const QString& text) {
        if (text.size() == 1 && text.at(0).script() == QChar::Script_Latin)
            return QStringLiteral("aeiouy").contains(text.at(0).toLower());
        return known(text);
    };
    // The one gap that stands out from all the others, between two letters of the word itself.
    for (qsizetype at = 1; at < glyphs.size(); ++at) {
        double others = -lineHeight;
        for (qsizetype n = 0; n < gaps.size(); ++n) {
            if (n != at - 1) others = std::max(others, gaps.at(n));
        }
        const double gap = gaps.at(at - 1);
        if (gap < kGluedSpace * lineHeight || gap < others + kGluedSpaceOverLetters * lineHeight) continue;
        if (!glyphs.at(at - 1).back().isLetter() || !glyphs.at(at).front().isLetter()) return -1;
        const QString left = wordCore(glyphs.mid(0, at).join(QString()));
        const QString right = wordCore(glyphs.mid(at).join(QString()));
        return !left.isEmpty() && !right.isEmpty() && part(left) && part(right) ? at : -1;
    }
    return -1;
}

QString TesseractTextRecognizer::withOtherScriptLettersRead(QString t, const std::function<bool(const QString&)>& known)
{
    // Letters drawn alike in both scripts, Cyrillic first.
    static const QString kCyrillic = QStringLiteral("аАВеЕКМНоОрРсСТуУхХіІјЈѕЅпһ");
    static const QString kLatin = QStringLiteral("aABeEKMHoOpPcCTyYxXiIjJsSnh");
    QList<std::pair<qsizetype, qsizetype>> words;  // [start, end) of each run of letters
    for (qsizetype i = 0; i < t.size();) {
        while (i < t.size() && !t.at(i).isLetter()) ++i;
        const qsizetype start = i;
        while (i < t.size() && t.at(i).isLetter()) ++i;
        if (i > start) words.append({start, i});
    }
    auto scriptOf = [&t](std::pair<qsizetype, qsizetype> word) {
        const QChar::Script script = t.at(word.first).script();
        for (qsizetype i = word.first; i < word.second; ++i) {
            if (t.at(i).script() != script) return QChar::Script_Unknown;
        }
        return script;
    };
    for (const auto& word : std::as_const(words)) {
        const QChar::Script own = scriptOf(word);
        if (own != QChar::Script_Cyrillic && own != QChar::Script_Latin) continue;
        const QChar::Script line = own == QChar::Script_Cyrillic ? QChar::Script_Latin : QChar::Script_Cyrillic;
        int ofLine = 0;
        bool oneScript = true;
        for (const auto& other : std::as_const(words)) {
            if (other == word) continue;
            const QChar::Script script = scriptOf(other);
            ofLine += script == line;
            oneScript = oneScript && script == line;
        }
        if (!oneScript || ofLine < 2) continue;
        const QString& from = own == QChar::Script_Cyrillic ? kCyrillic : kLatin;
        const QString& to = own == QChar::Script_Cyrillic ? kLatin : kCyrillic;
        QString read;
        for (qsizetype i = word.first; i < word.second; ++i) {
            const qsizetype at = from.indexOf(t.at(i));
            if (at < 0) break;
            read.append(to.at(at));
        }
        if (read.size() != word.second - word.first) continue;
        // Small «н», «т», «к», «м», «в» look like Latin capitals: inside a sentence, a word of
        // them is the small word where the dictionary knows that («ключ OT подвала»).
        qsizetype before = word.first - 1;
        while (before >= 0 && t.at(before).isSpace()) --before;
        const bool inside = before >= 0 && !QStringLiteral(".!?:\u2026").contains(t.at(before));
        if (line == QChar::Script_Cyrillic && inside && read != read.toLower() && known(read.toLower())) read = read.toLower();
        const bool isWord = read.size() == 1 && line == QChar::Script_Latin
            ? read == u'I' || QStringLiteral("aeouy").contains(read.at(0).toLower())
            : known(read);
        if (!isWord) continue;
        t.replace(word.first, read.size(), read);
    }
    return t;
}

QList<bool> TesseractTextRecognizer::falseSpaces(const QStringList& words, const QList<double>& gaps, double letterHeight,
                                                 const std::function<bool(const QString&)>& known)
{
    QList<bool> drop(std::max<qsizetype>(words.size() - 1, 0), false);
    if (words.size() < 2 || gaps.size() != words.size() - 1 || letterHeight <= 0) return drop;
    auto letters = [](const QString& core) {
        return !core.isEmpty() && std::all_of(core.cbegin(), core.cend(), [&core](QChar c) {
            return c.isLetter() && c.script() == core.at(0).script();
        });
    };
    // A word of marks alone stands where the engine put it: the room before and after it is no
    // measure of the line's spaces.
    auto marksAlone = [](const QString& word) {
        return std::none_of(word.cbegin(), word.cend(), [](QChar c) { return c.isLetterOrNumber(); });
    };
    for (qsizetype k = 0; k + 1 < words.size(); ++k) {
        // A piece joined to the one before stays with it: three pieces are not weighed as two.
        if (k > 0 && drop.at(k - 1)) continue;
        const QString& left = words.at(k);
        const QString& right = words.at(k + 1);
        if (left.isEmpty() || right.isEmpty() || !left.back().isLetter() || !right.front().isLetter() || !right.front().isLower())
            continue;
        const QString a = wordCore(left);
        const QString b = wordCore(right);
        if (!letters(a) || !letters(b) || !letters(a + b)) continue;
        if (!known(a + b)) continue;
        // Two words, each known, stand apart unless the room between them is hardly a space.
        const double most = known(a) && known(b) ? kFalseSpaceBetweenWords : kFalseSpace;
        std::vector<double> others;
        for (qsizetype n = 0; n < gaps.size(); ++n) {
            if (n != k && std::isfinite(gaps.at(n)) && !marksAlone(words.at(n)) && !marksAlone(words.at(n + 1)))
                others.push_back(gaps.at(n));
        }
        const double reference = others.empty() ? kFalseSpaceOfLetters * letterHeight : medianOf(others);
        if (gaps.at(k) <= most * reference) drop[k] = true;
    }
    return drop;
}

QString TesseractTextRecognizer::withLoneStrokesRead(QString t, bool english, bool ukrainian)
{
    bool cyrillic = false;
    for (const QChar c : t) cyrillic = cyrillic || c.script() == QChar::Script_Cyrillic;
    if (cyrillic ? !ukrainian : !english) return t;
    auto stroke = [cyrillic](QChar c) {
        return c == u'|' || c == u'l' || c == u'[' || c == u']' || c == QChar(0x01C0) || (cyrillic && (c == u'i' || c == u'I'));
    };
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (!stroke(t.at(i))) continue;
        if (i > 0 && !t.at(i - 1).isSpace() && t.at(i - 1) != u'"' && t.at(i - 1) != QChar(0x201C) && t.at(i - 1) != u'«') continue;
        const bool alone = i + 2 < t.size() && t.at(i + 1).isSpace() && t.at(i + 2).isLetter();
        if (cyrillic) {
            if (alone) t[i] = i == 0 ? QChar(0x0406) : QChar(0x0456);  // І, і
        } else if (alone || contractionOfI(t, i + 1)) {
            t[i] = u'I';
        }
    }
    return t;
}

namespace {

// The letter runs of a text as [start, end) ranges.
QList<std::pair<qsizetype, qsizetype>> letterRuns(const QString& t)
{
    QList<std::pair<qsizetype, qsizetype>> runs;
    for (qsizetype i = 0; i < t.size();) {
        while (i < t.size() && !t.at(i).isLetter()) ++i;
        const qsizetype start = i;
        while (i < t.size() && t.at(i).isLetter()) ++i;
        if (i > start) runs.append({start, i});
    }
    return runs;
}

// Small letters drawn as their capitals are, only smaller.
const QString kSameShapeSmall = QStringLiteral("вгджзийклмнопстхцчшщъыьэюяcosvwxz");

// The fewest letters of a word in which «а» and «о» are swapped for one another.
constexpr qsizetype kShortestRoundSwap = 5;

}  // namespace

QString TesseractTextRecognizer::withLookAlikeCapitalsRead(QString t)
{
    static const QHash<QChar, QChar> kLookAlikes{
        {u'A', QChar(0x0430)}, {u'B', QChar(0x0432)}, {u'C', QChar(0x0441)}, {u'E', QChar(0x0435)},
        {u'H', QChar(0x043D)}, {u'K', QChar(0x043A)}, {u'M', QChar(0x043C)}, {u'O', QChar(0x043E)},
        {u'P', QChar(0x0440)}, {u'T', QChar(0x0442)}, {u'X', QChar(0x0445)}, {u'Y', QChar(0x0443)},
        {u'U', QChar(0x0438)}, {u'W', QChar(0x0448)},
    };
    const QList<std::pair<qsizetype, qsizetype>> words = letterRuns(t);
    int lowerCyrillic = 0;
    for (const auto& [start, end] : words) {
        bool cyrillic = true, lower = true;
        for (qsizetype i = start; i < end; ++i) {
            cyrillic = cyrillic && t.at(i).script() == QChar::Script_Cyrillic;
            lower = lower && !t.at(i).isUpper();
        }
        lowerCyrillic += cyrillic && lower;
    }
    if (lowerCyrillic < 2) return t;
    for (qsizetype w = 1; w < words.size(); ++w) {
        const auto [start, end] = words.at(w);
        if (end - start < 4) continue;
        bool lookAlikes = true;
        for (qsizetype i = start; i < end && lookAlikes; ++i) lookAlikes = kLookAlikes.contains(t.at(i));
        if (!lookAlikes) continue;
        for (qsizetype i = start; i < end; ++i) t[i] = kLookAlikes.value(t.at(i));
    }
    return t;
}
QString TesseractTextRecognizer::withGheSpelled(QString t, const std::function<bool(const QString&)>& known)
{
    auto other = [](QChar c) {
        switch (c.unicode()) {
        case 0x0433: return QChar(0x0491);  // г → ґ
        case 0x0491: return QChar(0x0433);
        case 0x0413: return QChar(0x0490);  // Г → Ґ
        case 0x0490: return QChar(0x0413);
        case 0x0442: return QChar(0x0491);  // т → ґ: a thin outline's hook and bar look alike
        case 0x0422: return QChar(0x0490);  // Т → Ґ
        default: return QChar();
        }
    };
    // Only a line with a letter Russian does not write: a Russian line read with the Ukrainian
    // model keeps its own spelling.
    static const QString kUkrainianOnly = QStringLiteral("іїєґІЇЄҐ");
    if (std::none_of(t.cbegin(), t.cend(), [](QChar c) { return kUkrainianOnly.contains(c); })) return t;
    for (qsizetype i = 0; i < t.size();) {
        while (i < t.size() && !t.at(i).isLetter()) ++i;
        const qsizetype start = i;
        while (i < t.size() && t.at(i).isLetter()) ++i;
        const QString word = t.mid(start, i - start);
        QList<qsizetype> at;
        for (qsizetype k = 0; k < word.size(); ++k) {
            if (!other(word.at(k)).isNull()) at.append(k);
        }
        if (at.isEmpty() || known(word)) continue;
        // Each one alone first, then all of them.
        QStringList candidates;
        for (const qsizetype k : std::as_const(at)) {
            QString c = word;
            c[k] = other(word.at(k));
            candidates.append(c);
        }
        if (at.size() > 1) {
            QString c = word;
            for (const qsizetype k : std::as_const(at)) c[k] = other(word.at(k));
            candidates.append(c);
        }
        // Last, each with one small «е» read for «о» or the other way round, the two round
        // letters a bar apart («Ганек» for «Ґанок»), in a word of four letters or more.
        const qsizetype swapped = candidates.size();
        for (qsizetype n = 0; n < swapped && word.size() >= 4; ++n) {
            for (qsizetype k = 0; k < word.size(); ++k) {
                const QChar c = candidates.at(n).at(k);
                if (c != QChar(0x0435) && c != QChar(0x043E)) continue;
                QString candidate = candidates.at(n);
                candidate[k] = c == QChar(0x0435) ? QChar(0x043E) : QChar(0x0435);
                candidates.append(candidate);
            }
        }
        for (const QString& c : std::as_const(candidates)) {
            if (!known(c)) continue;
            t.replace(start, word.size(), c);
            break;
        }
    }
    return t;
}

QString TesseractTextRecognizer::withLookAlikeLettersSpelled(QString t, const std::function<bool(const QString&)>& known)
{
    // Each letter and what it may have been read for.
    static const QHash<QChar, QString> kLookAlikes{
        {QChar(0x0438), QStringLiteral("й")}, {QChar(0x0439), QStringLiteral("и")},   // и й
        {QChar(0x0418), QStringLiteral("Й")}, {QChar(0x0419), QStringLiteral("И")},   // И Й
        {QChar(0x0435), QStringLiteral("ё")}, {QChar(0x0451), QStringLiteral("е")},   // е ё
        {QChar(0x0415), QStringLiteral("Ё")}, {QChar(0x0401), QStringLiteral("Е")},   // Е Ё
        {QChar(0x0430), QStringLiteral("о")}, {QChar(0x043E), QStringLiteral("а")},   // а о
        {QChar(0x0424), QStringLiteral("ч")},                                         // Ф
        {u'a', QStringLiteral("o")},          {u'o', QStringLiteral("a")},
    };
    // Swaps left to the Ukrainian rule, which still make the word's reading a guess when they
    // give a known word too («Ганок»: «Ґанок» or «Гонок»).
    static const QHash<QChar, QChar> kRivals{
        {QChar(0x0433), QChar(0x0491)}, {QChar(0x0491), QChar(0x0433)},  // г ґ
        {QChar(0x0413), QChar(0x0490)}, {QChar(0x0490), QChar(0x0413)},  // Г Ґ
    };
    for (const auto& [start, end] : letterRuns(t)) {
        if (end - start < 3) continue;
        const QString word = t.mid(start, end - start);
        if (known(word)) continue;
        // A capital inside a sentence opens a name, which the dictionary need not know: it is
        // not turned into a word it does know («Мераль» is no «Мораль»). A capital further in
        // is a misread letter whatever the word.
        qsizetype before = start - 1;
        while (before >= 0 && t.at(before).isSpace()) --before;
        const bool capitalInside = std::any_of(word.cbegin() + 1, word.cend(), [](QChar c) { return c.isUpper(); });
        if (word.at(0).isUpper() && !capitalInside && before >= 0
            && !QStringLiteral(".!?…:;—–-\"«„“(").contains(t.at(before)))
            continue;
        QString found;
        int knownSwaps = 0;
        for (qsizetype k = 0; k < word.size() && knownSwaps < 2; ++k) {
            if (const auto rival = kRivals.constFind(word.at(k)); rival != kRivals.cend()) {
                QString candidate = word;
                candidate[k] = *rival;
                knownSwaps += known(candidate);
            }
            const auto alike = kLookAlikes.constFind(word.at(k));
            if (alike == kLookAlikes.cend()) continue;
            // The capital «Ф» stands for «ч» only inside a word of small letters.
            if (word.at(k) == QChar(0x0424) && (k == 0 || !word.at(k - 1).isLower())) continue;
            // «а» and «о» make known words of many short ones.
            if (word.size() < kShortestRoundSwap && QStringLiteral("аоaoАОAO").contains(word.at(k))) continue;
            for (const QChar c : *alike) {
                QString candidate = word;
                candidate[k] = c;
                if (candidate == found || !known(candidate)) continue;
                found = candidate;
                ++knownSwaps;
            }
        }
        if (knownSwaps == 1 && !found.isEmpty()) t.replace(start, word.size(), found);
    }
    return t;
}

QString TesseractTextRecognizer::withCapitalsInSmallWordsRead(QString t, const std::function<bool(const QString&)>& known)
{
    const QList<std::pair<qsizetype, qsizetype>> runs = letterRuns(t);
    std::optional<std::pair<qsizetype, qsizetype>> capitals;
    int smallWords = 0;
    for (const auto& [start, end] : runs) {
        const QStringView word = QStringView(t).mid(start, end - start);
        const bool allCapitals = std::all_of(word.begin(), word.end(), [](QChar c) { return c.isUpper(); });
        if (allCapitals && word.size() >= 2) {
            if (capitals) return t;
            capitals = std::pair{start, end};
        }
        smallWords += std::any_of(word.begin(), word.end(), [](QChar c) { return c.isLower(); });
    }
    if (!capitals || smallWords < 2) return t;
    const auto [start, end] = *capitals;
    QString word = t.mid(start, end - start);
    for (qsizetype k = 1; k < word.size(); ++k) {
        if (!kSameShapeSmall.contains(word.at(k).toLower())) return t;
        word[k] = word.at(k).toLower();
    }
    // Inside a sentence its first letter is small too where that one is drawn alike.
    qsizetype before = start - 1;
    while (before >= 0 && t.at(before).isSpace()) --before;
    QString small = word;
    small[0] = word.at(0).toLower();
    if (before >= 0 && (t.at(before).isLetter() || t.at(before) == u',') && kSameShapeSmall.contains(small.at(0)) && known(small))
        t.replace(start, word.size(), small);
    else if (known(word))
        t.replace(start, word.size(), word);
    return t;
}

QString TesseractTextRecognizer::withSmallFirstLetterChosen(const QString& word, bool insideSentence,
                                                            const QList<CharacterChoice>& first,
                                                            const std::function<bool(const QString&)>& known)
{
    // How sure of the small letter the engine must be, and how near the capital's confidence.
    constexpr float kSmallLetterChoice = 50;
    constexpr float kSmallLetterBehind = 30;
    if (!insideSentence || word.isEmpty() || !word.at(0).isUpper() || first.isEmpty()) return word;
    const QString small = word.at(0).toLower();
    const auto read = std::find_if(first.cbegin(), first.cend(), [&](const CharacterChoice& c) { return c.text == word.at(0); });
    const float capital = read != first.cend() ? read->confidence : 0;
    const auto weighed = std::find_if(first.cbegin(), first.cend(), [&](const CharacterChoice& c) { return c.text == small; });
    if (weighed == first.cend() || weighed->confidence < kSmallLetterChoice
        || weighed->confidence + kSmallLetterBehind < capital)
        return word;
    QString lowered = word;
    lowered[0] = small.at(0);
    const QString core = wordCore(lowered);
    if (core.isEmpty() || core.at(0) != small.at(0) || !known(core) || std::any_of(core.cbegin() + 1, core.cend(), [](QChar c) { return c.isUpper(); }))
        return word;
    return lowered;
}

QString TesseractTextRecognizer::withNameAtSentenceStartSpelled(const QString& word, bool insideSentence,
                                                                const QList<QList<CharacterChoice>>& choices,
                                                                const std::function<bool(const QString&)>& known)
{
    // How sure of the other letter the engine must be, and how near the one it read.
    constexpr float kOtherLetterChoice = 50;
    constexpr float kOtherLetterBehind = 30;
    if (insideSentence || word.size() != choices.size()) return word;
    qsizetype from = 0, to = word.size();
    while (from < to && !word.at(from).isLetter()) ++from;
    while (to > from && !word.at(to - 1).isLetter()) --to;
    const QString core = word.mid(from, to - from);
    if (core.size() < 2 || !core.at(0).isUpper()
        || std::any_of(core.cbegin() + 1, core.cend(), [](QChar c) { return !c.isLower(); }))
        return word;
    const auto inSmallLetters = [](QString text) {
        text[0] = text.at(0).toLower();
        return text;
    };
    if (!known(core) || known(inSmallLetters(core))) return word;
    std::optional<QString> found;
    for (qsizetype i = from; i < to; ++i) {
        const QChar was = word.at(i);
        const auto read = std::find_if(choices.at(i).cbegin(), choices.at(i).cend(),
                                       [&](const CharacterChoice& c) { return c.text == QString(was); });
        const float readConfidence = read != choices.at(i).cend() ? read->confidence : 0;
        for (const CharacterChoice& choice : choices.at(i)) {
            if (choice.text.size() != 1 || !choice.text.at(0).isLetter() || choice.confidence < kOtherLetterChoice
                || choice.confidence + kOtherLetterBehind < readConfidence)
                continue;
            const QChar letter = was.isUpper() ? choice.text.at(0).toUpper() : choice.text.at(0).toLower();
            if (letter == was || letter.script() != was.script()) continue;
            QString candidate = core;
            candidate[i - from] = letter;
            if (!known(inSmallLetters(candidate))) continue;
            if (found && *found != candidate) return word;
            found = candidate;
        }
    }
    if (!found) return word;
    QString spelled = word;
    spelled.replace(from, to - from, *found);
    return spelled;
}

QString TesseractTextRecognizer::withYoChosen(const QString& word, const QList<QList<CharacterChoice>>& choices,
                                             const std::function<bool(const QString&)>& known)
{
    // How sure of «ё» the engine must be, and how near the «е» it read.
    constexpr float kYoChoice = 50;
    constexpr float kYoBehind = 15;
    if (word.size() != choices.size()) return word;
    QString spelled = word;
    for (qsizetype k = 0; k < word.size(); ++k) {
        const QChar e = word.at(k);
        if (e != QChar(0x0435) && e != QChar(0x0415)) continue;
        const QString yo = e == QChar(0x0435) ? QStringLiteral("ё") : QStringLiteral("Ё");
        const QList<CharacterChoice>& weighed = choices.at(k);
        const auto read = std::find_if(weighed.cbegin(), weighed.cend(), [&](const CharacterChoice& c) { return c.text == e; });
        const auto dots = std::find_if(weighed.cbegin(), weighed.cend(), [&](const CharacterChoice& c) { return c.text == yo; });
        if (dots == weighed.cend() || dots->confidence < kYoChoice
            || (read != weighed.cend() && dots->confidence + kYoBehind < read->confidence))
            continue;
        spelled[k] = yo.at(0);
    }
    if (spelled == word) return word;
    const QString core = wordCore(spelled);
    return !core.isEmpty() && known(core) ? spelled : word;
}

QString TesseractTextRecognizer::withYoRestored(QString t)
{
    // No other Russian word is spelt like these with «е».
    static const QHash<QString, QString> kYo{
        {QStringLiteral("ее"), QStringLiteral("её")},         {QStringLiteral("еще"), QStringLiteral("ещё")},
        {QStringLiteral("свое"), QStringLiteral("своё")},     {QStringLiteral("мое"), QStringLiteral("моё")},
        {QStringLiteral("твое"), QStringLiteral("твоё")},     {QStringLiteral("идем"), QStringLiteral("идём")},
        {QStringLiteral("идет"), QStringLiteral("идёт")},     {QStringLiteral("пойдем"), QStringLiteral("пойдём")},
        {QStringLiteral("пойдет"), QStringLiteral("пойдёт")}, {QStringLiteral("придет"), QStringLiteral("придёт")},
        {QStringLiteral("придем"), QStringLiteral("придём")}, {QStringLiteral("нее"), QStringLiteral("неё")},
    };
    for (qsizetype i = 0; i < t.size();) {
        while (i < t.size() && !t.at(i).isLetter()) ++i;
        const qsizetype start = i;
        while (i < t.size() && t.at(i).isLetter()) ++i;
        if (i == start) continue;
        const QString word = t.mid(start, i - start);
        const bool capital = word.at(0).isUpper();
        const QString lowered = capital ? word.at(0).toLower() + word.mid(1) : word;
        const auto yo = kYo.constFind(lowered);
        if (yo == kYo.cend()) continue;
        QString replaced = *yo;
        if (capital) replaced[0] = replaced.at(0).toUpper();
        t.replace(start, replaced.size(), replaced);
    }
    return t;
}

QString TesseractTextRecognizer::withDigitLookAlikesRead(QString t)
{
    static const QHash<QChar, QChar> kCyrillic{
        {u'0', QChar(0x043E)}, {u'3', QChar(0x0437)}, {u'4', QChar(0x0447)},
        {u'5', QChar(0x0431)}, {u'6', QChar(0x0431)}, {u'8', QChar(0x0432)},
    };
    static const QHash<QChar, QChar> kLatin{{u'0', u'o'}, {u'1', u'l'}, {u'5', u's'}};
    for (qsizetype i = 0; i < t.size();) {
        while (i < t.size() && !t.at(i).isLetterOrNumber()) ++i;
        const qsizetype start = i;
        while (i < t.size() && t.at(i).isLetterOrNumber()) ++i;
        qsizetype digit = -1;
        int digits = 0, letters = 0, upper = 0;
        QChar::Script script = QChar::Script_Unknown;
        bool oneScript = true;
        for (qsizetype k = start; k < i; ++k) {
            const QChar c = t.at(k);
            if (c.isDigit()) {
                ++digits;
                digit = k;
                continue;
            }
            if (!c.isLetter()) continue;
            ++letters;
            upper += c.isUpper();
            if (script == QChar::Script_Unknown) script = c.script();
            oneScript = oneScript && c.script() == script;
        }
        if (digits != 1 || letters < 3 || !oneScript) continue;
        const QHash<QChar, QChar>* table = script == QChar::Script_Cyrillic ? &kCyrillic
            : script == QChar::Script_Latin                              ? &kLatin
                                                                         : nullptr;
        if (!table || !table->contains(t.at(digit))) continue;
        // «1» opens no Latin word as «l».
        if (table == &kLatin && digit == start && t.at(digit) == u'1') continue;
        QChar letter = table->value(t.at(digit));
        const bool opening = digit == start && t.at(digit + 1).isLower();
        if (opening || upper == letters) letter = letter.toUpper();
        t[digit] = letter;
    }
    return t;
}

RecognizedLine TesseractTextRecognizer::withStrayTailDropped(RecognizedLine line)
{
    constexpr qsizetype kLongestTail = 3;
    static const QString kEnds = QStringLiteral(".?!\u2026");
    qsizetype end = line.text.size();
    while (end > 0 && line.text.at(end - 1).isSpace()) --end;
    // The last sentence end that a space follows.
    qsizetype cut = -1;
    for (qsizetype i = end - 1; i > 0; --i) {
        if (line.text.at(i).isSpace() && kEnds.contains(line.text.at(i - 1))) {
            cut = i;
            break;
        }
    }
    if (cut < 0) return line;
    const QStringView tail = QStringView(line.text).mid(cut, end - cut);
    qsizetype characters = 0;
    for (const QChar c : tail) {
        if (c.isSpace()) continue;
        if (c.isUpper() || c.isDigit()) return line;
        ++characters;
    }
    if (characters == 0 || characters > kLongestTail || kEnds.contains(tail.back())) return line;
    line.text.truncate(cut);
    while (!line.text.isEmpty() && line.text.back().isSpace()) line.text.chop(1);
    QList<GlyphBox> kept;
    for (const GlyphBox& glyph : std::as_const(line.glyphs)) {
        if (glyph.start < line.text.size()) kept.append(glyph);
    }
    line.glyphs = kept;
    return line;
}

namespace {
constexpr double kApartOpening = 1.0;  // the letters' heights between a lone opening word and the next
constexpr qsizetype kLongestApartOpening = 3;  // characters
}  // namespace

RecognizedLine TesseractTextRecognizer::withApartOpeningDropped(RecognizedLine line, QSize frame)
{
    // The letters' height: small letters are about half of it.
    std::vector<double> heights = letterHeights(line, frame);
    if (heights.size() < 3) return line;
    const double height = 2 * medianOf(heights);
    auto edge = [&](qsizetype from, qsizetype to, bool right) {
        double x = right ? -1 : 2;
        for (const GlyphBox& glyph : std::as_const(line.glyphs)) {
            if (glyph.start < from || glyph.start >= to) continue;
            x = right ? std::max(x, glyph.box.maxX) : std::min(x, glyph.box.minX);
        }
        return x;
    };
    // The opening: the first words, three characters at most and one of them a letter at most,
    // up to a gap that stands out.
    qsizetype characters = 0, letters = 0;
    for (qsizetype at = 0; at < line.text.size();) {
        while (at < line.text.size() && line.text.at(at).isSpace()) ++at;
        qsizetype end = at;
        while (end < line.text.size() && !line.text.at(end).isSpace()) letters += line.text.at(end++).isLetterOrNumber();
        characters += end - at;
        if (end == at || characters > kLongestApartOpening || letters > 1) return line;
        // A dash opens a line of dialogue.
        if (QStringView(line.text).mid(at, end - at).contains(u'-')
            || QStringView(line.text).mid(at, end - at).contains(QChar(0x2013))
            || QStringView(line.text).mid(at, end - at).contains(QChar(0x2014)))
            return line;
        qsizetype next = end;
        while (next < line.text.size() && line.text.at(next).isSpace()) ++next;
        if (next >= line.text.size()) return line;
        const double openingRight = edge(0, end, true);
        const double nextLeft = edge(next, line.text.size(), false);
        if (openingRight >= 0 && nextLeft <= 1 && (nextLeft - openingRight) * frame.width() >= kApartOpening * height) {
            line.text.remove(0, next);
            QList<GlyphBox> kept;
            for (GlyphBox glyph : std::as_const(line.glyphs)) {
                if (glyph.start < next) continue;
                glyph.start -= next;
                kept.append(glyph);
            }
            line.glyphs = kept;
            return line;
        }
        at = next;
    }
    return line;
}

namespace {
constexpr double kStopMostBelow = 0.15;  // of the small letters' height under the baseline
constexpr double kStopHighest = 0.45;    // of the small letters' height over it
}  // namespace

RecognizedLine TesseractTextRecognizer::withClosingStopByShape(RecognizedLine line)
{
    if (line.text.isEmpty() || (line.text.back() != u',' && line.text.back() != u':')) return line;
    const qsizetype at = line.text.size() - 1;
    // The small letters' baseline and height: those with neither an ascender, a descender nor a
    // mark above them.
    static const QString kSmall = QStringLiteral("acemnorsuvwxzавгежзиклмнопстхчшъыьэюяє");
    std::vector<double> bottoms, tops;
    std::optional<TextBox> mark;
    for (const GlyphBox& glyph : std::as_const(line.glyphs)) {
        if (glyph.start == at && glyph.length == 1) mark = glyph.box;
        if (glyph.start < line.text.size() && kSmall.contains(line.text.at(glyph.start))) {
            bottoms.push_back(glyph.box.minY);
            tops.push_back(glyph.box.maxY);
        }
    }
    if (!mark || bottoms.size() < 3) return line;
    const double baseline = medianOf(bottoms);
    const double height = medianOf(tops) - baseline;
    if (height <= 0) return line;
    // A comma's tail goes below the baseline, a colon's upper dot stands at half the small
    // letters' height: a mark that does neither is a full stop.
    if (mark->minY < baseline - kStopMostBelow * height || mark->maxY > baseline + kStopHighest * height) return line;
    line.text[at] = u'.';
    return line;
}

namespace {
// `line` without its characters in [start, start + length); the glyphs after them move along.
void dropCharacters(RecognizedLine& line, qsizetype start, qsizetype length)
{
    line.text.remove(start, length);
    QList<GlyphBox> kept;
    for (GlyphBox glyph : std::as_const(line.glyphs)) {
        if (glyph.start >= start && glyph.start < start + length) continue;
        if (glyph.start >= start + length) glyph.start -= length;
        kept.append(glyph);
    }
    line.glyphs = kept;
}
}  // namespace

RecognizedLine TesseractTextRecognizer::withEchoedEndDropped(RecognizedLine piece, const QString& before,
                                                             double startsAfter, double lineHeight)
{
    // How far after the line's end, in its heights, the echo starts at most: a space between
    // words is a good quarter of the line's height, the echo overlaps the letter's own ink.
    constexpr double kEchoReach = 0.15;
    if (startsAfter >= kEchoReach * lineHeight) return piece;
    const qsizetype space = piece.text.indexOf(u' ');
    const qsizetype firstLength = space < 0 ? piece.text.size() : space;
    const QStringView first = QStringView(piece.text).left(firstLength);
    if (first.isEmpty() || !std::all_of(first.begin(), first.end(), [](QChar c) { return c.isLetter(); })) return piece;
    // The line's last word; after a closing mark, the room holds what follows the line.
    const qsizetype end = before.size();
    if (end == 0 || !before.at(end - 1).isLetter()) return piece;
    qsizetype start = end;
    while (start > 0 && before.at(start - 1).isLetter()) --start;
    const QStringView last = QStringView(before).mid(start, end - start);
    if (last.size() <= first.size() || !last.endsWith(first, Qt::CaseInsensitive)) return piece;
    qsizetype dropped = firstLength;
    while (dropped < piece.text.size() && piece.text.at(dropped).isSpace()) ++dropped;
    dropCharacters(piece, 0, dropped);
    if (!piece.glyphs.isEmpty()) piece.box.minX = std::max(piece.box.minX, piece.glyphs.first().box.minX);
    return piece;
}

QString TesseractTextRecognizer::withSpeakerNameSpelled(const QString& line)
{
    const qsizetype colon = line.indexOf(u':');
    if (colon <= 0) return line;
    const QString name = line.left(colon);
    const QStringList parts = name.split(u' ');
    if (parts.size() > 2) return line;
    for (const QString& part : parts) {
        if (part.size() < 2 || !part.at(0).isUpper()
            || !std::all_of(part.cbegin(), part.cend(), [](QChar c) { return c.isLetter(); }))
            return line;
    }
    // The letters without the marks over them.
    auto bare = [](QStringView word) {
        QString out;
        for (const QChar c : word.toString().normalized(QString::NormalizationForm_D)) {
            if (!c.isMark()) out.append(c);
        }
        return out;
    };
    QString text = line;
    for (const QString& part : parts) {
        const QString plain = bare(part);
        for (qsizetype at = colon + 1; at < text.size();) {
            if (!text.at(at).isLetter()) {
                ++at;
                continue;
            }
            qsizetype end = at;
            while (end < text.size() && (text.at(end).isLetter() || text.at(end).isMark())) ++end;
            const QStringView word = QStringView(text).mid(at, end - at);
            if (word.size() == part.size() && word != part && bare(word) == plain) text.replace(at, end - at, part);
            at = end;
        }
    }
    return text;
}

RecognizedLine TesseractTextRecognizer::withStrayMarksDropped(RecognizedLine line)
{
    auto drop = [&line](qsizetype start, qsizetype length) { dropCharacters(line, start, length); };
    auto isMark = [](QChar c) { return !c.isLetterOrNumber() && !c.isSpace(); };
    static const QString kKept = QStringLiteral("-\u2013\u2014\u00BF\u00A1\u2026");  // dashes, ¿, ¡, …
    static const QString kOpening = QStringLiteral("\"'`\u2018\u201C\u201E\u00AB");
    static const QString kClosing = QStringLiteral("\"'`\u2019\u201D\u201C\u00BB");
    static const QString kGlued = QStringLiteral("_\\~=");
    // Spaces before the first word.
    qsizetype lead = 0;
    while (lead < line.text.size() && line.text.at(lead).isSpace()) ++lead;
    if (lead > 0) drop(0, lead);
    // A first word of marks only.
    qsizetype end = 0;
    while (end < line.text.size() && !line.text.at(end).isSpace()) ++end;
    const QStringView first = QStringView(line.text).left(end);
    if (end > 0 && end < line.text.size() && std::all_of(first.begin(), first.end(), isMark)
        && !std::any_of(first.begin(), first.end(), [](QChar c) { return kKept.contains(c); })
        && !first.startsWith(QLatin1String(".."))) {
        qsizetype next = end;
        while (next < line.text.size() && line.text.at(next).isSpace()) ++next;
        drop(0, next);
    }
    if (line.text.size() < 2 || !line.text.at(1).isLetterOrNumber()) return line;
    const QChar opening = line.text.at(0);
    if (kGlued.contains(opening)) {
        drop(0, 1);
    } else if (kOpening.contains(opening)) {
        const QStringView rest = QStringView(line.text).mid(1);
        // «'» and «’» also stand inside words («I'm», «don’t»): only one after a word's end counts.
        bool closed = false;
        for (qsizetype k = 0; k < rest.size() && !closed; ++k) {
            if (!kClosing.contains(rest.at(k))) continue;
            const bool apostrophe = rest.at(k) == u'\'' || rest.at(k) == QChar(0x2019);
            closed = !apostrophe || k + 1 >= rest.size() || !rest.at(k + 1).isLetter();
        }
        if (!closed) drop(0, 1);
    }
    return line;
}

namespace {

// Whether a reading holds its text whole and only the scene's marks keep it unsure: some line
// of letters, and every such line above the cut sure, closing a sentence, each of its words
// read sure and one a dictionary knows; the other lines above the cut are marks or specks read
// as a letter, which the zone's rules drop. Reading the outline or the fill's edges finds no
// more text there.
constexpr float kSureWord = 70;  // points of Tesseract's word confidence

bool readWhole(const Recognition& recognition, const KnownWord& known)
{
    bool any = false;
    for (qsizetype i = 0; i < recognition.lines.size(); ++i) {
        const RecognizedLine& line = recognition.lines.at(i);
        if (line.confidence < 0.4f || !mostlyLetters(line.text)) continue;
        if (line.confidence < kConfidentLine || !QStringView(u".!?…").contains(line.text.back())) return false;
        const QList<WordRead>& words = recognition.words.at(i);
        if (std::any_of(words.cbegin(), words.cend(), [](const WordRead& word) { return word.confidence < kSureWord; }))
            return false;
        for (const QString& word : line.text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString core = wordCore(word);
            if (!core.isEmpty() && !known(core)) return false;
        }
        any = true;
    }
    return any;
}

// Pictures prepared ahead on two threads of their own, in the order they will be asked for,
// while the engine reads the ones before: preparing a small part of the frame three ways costs
// more than reading it. What was not started when the owner goes is not prepared.
class PreparedAhead {
public:
    using Job = std::function<TesseractTextRecognizer::PreparedImage()>;

    explicit PreparedAhead(std::vector<Job> jobs) : m_jobs(std::move(jobs)), m_ready(m_jobs.size())
    {
        m_results.reserve(m_jobs.size());
        for (auto& ready : m_ready) m_results.push_back(ready.get_future());
        const std::size_t threads = std::min<std::size_t>(kThreads, m_jobs.size());
        for (std::size_t t = 0; t < threads; ++t) m_threads.emplace_back([this] { work(); });
    }
    PreparedAhead(const PreparedAhead&) = delete;
    PreparedAhead& operator=(const PreparedAhead&) = delete;
    ~PreparedAhead()
    {
        m_stopping = true;
        for (std::thread& thread : m_threads) thread.join();
    }

    // The `k`th picture, waited for.
    TesseractTextRecognizer::PreparedImage take(std::size_t k) { return m_results.at(k).get(); }

private:
    static constexpr std::size_t kThreads = 2;

    void work()
    {
        for (std::size_t k = m_next++; k < m_jobs.size() && !m_stopping; k = m_next++) {
            try {
                m_ready[k].set_value(m_jobs[k]());
            } catch (...) {
                m_ready[k].set_exception(std::current_exception());
            }
        }
    }

    std::vector<Job> m_jobs;
    std::vector<std::promise<TesseractTextRecognizer::PreparedImage>> m_ready;
    std::vector<std::future<TesseractTextRecognizer::PreparedImage>> m_results;
    std::atomic<std::size_t> m_next{0};
    std::atomic<bool> m_stopping{false};
    std::vector<std::thread> m_threads;
};

// One picture prepared on a thread of its own from the moment it is asked for, for the readings
// that may need it later; whoever needs it waits for it, and so does the last holder's end. Empty
// (false) where nothing was asked for.
class PreparedLater {
public:
    PreparedLater() = default;
    explicit PreparedLater(std::function<TesseractTextRecognizer::PreparedImage()> job)
        : m_ready(std::async(std::launch::async, std::move(job)).share())
    {
    }

    explicit operator bool() const { return m_ready.valid(); }
    [[nodiscard]] const TesseractTextRecognizer::PreparedImage& get() const { return m_ready.get(); }

private:
    std::shared_future<TesseractTextRecognizer::PreparedImage> m_ready;
};

// A piece of ink (8-connected) in a strip of the picture: its columns and rows, downwards.
struct InkBlob {
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    int pixels = 0;
    [[nodiscard]] int width() const { return x1 - x0 + 1; }
    [[nodiscard]] int height() const { return y1 - y0 + 1; }
    [[nodiscard]] double midX() const { return (x0 + x1) / 2.0; }
    [[nodiscard]] double midY() const { return (y0 + y1) / 2.0; }
};

std::vector<InkBlob> inkBlobs(const QImage& grey)
{
    const int w = grey.width();
    const int h = grey.height();
    std::vector<uchar> seen(std::size_t(w) * h, 0);
    std::vector<InkBlob> blobs;
    std::vector<std::pair<int, int>> stack;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (seen[std::size_t(y) * w + x] || grey.constScanLine(y)[x] >= 128) continue;
            InkBlob blob{x, x, y, y, 0};
            seen[std::size_t(y) * w + x] = 1;
            stack.emplace_back(x, y);
            while (!stack.empty()) {
                const auto [px, py] = stack.back();
                stack.pop_back();
                ++blob.pixels;
                blob.x0 = std::min(blob.x0, px);
                blob.x1 = std::max(blob.x1, px);
                blob.y0 = std::min(blob.y0, py);
                blob.y1 = std::max(blob.y1, py);
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = px + dx, ny = py + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || seen[std::size_t(ny) * w + nx]) continue;
                        if (grey.constScanLine(ny)[nx] >= 128) continue;
                        seen[std::size_t(ny) * w + nx] = 1;
                        stack.emplace_back(nx, ny);
                    }
                }
            }
            blobs.push_back(blob);
        }
    }
    return blobs;
}

// The strokes of light letters in `area` of a strip: a pixel that stands well over the darkest
// within `reach` on its left and on its right, which an outline or a shadow makes however bright
// the ground. A thin stroke at a small size keeps too little of its fill for the enclosed ink
// (a comma's head and its tail apart, or one of them alone), but still stands out of its outline.
std::vector<InkBlob> ridgeBlobs(const QImage& strip, const QRect& area, int reach, int depth)
{
    const QRect inside = area.intersected(strip.rect());
    if (inside.isEmpty()) return {};
    QImage ridges(inside.size(), QImage::Format_Grayscale8);
    ridges.fill(255);
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(strip.constScanLine(y));
        uchar* out = ridges.scanLine(y - inside.top());
        for (int x = inside.left(); x <= inside.right(); ++x) {
            int left = 255, right = 255;
            for (int k = 1; k <= reach; ++k) {
                if (x - k >= 0) left = std::min(left, luminance(row[x - k]));
                if (x + k < strip.width()) right = std::min(right, luminance(row[x + k]));
            }
            if (luminance(row[x]) - std::max(left, right) >= depth) out[x - inside.left()] = 0;
        }
    }
    std::vector<InkBlob> blobs = inkBlobs(ridges);
    for (InkBlob& b : blobs) {
        b.x0 += inside.left();
        b.x1 += inside.left();
        b.y0 += inside.top();
        b.y1 += inside.top();
    }
    return blobs;
}

// Shapes of the marks between words, in the small letters' height (xh) from their baseline.
constexpr double kMarkMostHeight = 0.8;   // a comma's or a stop's piece is lower than a small letter
constexpr double kMarkMostWidth = 0.55;   // and narrower
constexpr double kMarkNearLetter = 0.6;   // a mark follows its letter within this much
constexpr double kMarkBelow = 0.1;        // a comma's tail reaches this far under the baseline
constexpr double kMarkOnBaseline = 0.1;   // a stop's or a colon's lower dot ends this near it
constexpr double kStopLeast = 0.12;       // a stop is at least this tall or wide, a comma's head less
constexpr int kMarkApart = 2;             // columns from the letter's ink to a mark's, at least
constexpr double kPageShare = 0.6;        // of a strip within kPageSpread of its level: a page
constexpr int kPageLighter = 24;          // levels over a page's: the fill of light letters on it
constexpr double kPageLighterShare = 0.03; // of a strip that light: letters lighter than the page
constexpr double kMarkUpperDot = 0.4;     // a colon's upper dot lies at least this high over it
constexpr int kMarksZoomBelow = 26;       // pixels of a line's box: doubled before its ink is found
// A comma's stroke within its outline: its top under this much over the baseline, its foot at
// least this far under it, at least this tall and at most this wide.
constexpr double kRidgeCommaTop = 0.5;
constexpr double kRidgeCommaBelow = 0.25;
constexpr double kRidgeCommaLeast = 0.4;
constexpr double kRidgeCommaWidth = 0.4;
// A stop's: its foot this near the baseline, at least this tall and this wide, at most this large.
constexpr double kRidgeStopOff = 0.1;
constexpr double kRidgeStopLeast = 0.15;
constexpr double kRidgeStopThinnest = 0.1;
constexpr double kRidgeStopMost = 0.35;
// A small «у»'s ink: its top at most this high over the baseline, its tail at least this far under.
constexpr double kSmallLetterTop = 1.15;
constexpr double kSmallTailBelow = 0.25;

// A mark told by its strokes between two words (`ridgeBlobs` over `gap`): one stroke, apart from
// the letters on either side; a comma's from about the baseline well down below it, taller than
// wide, a stop's a dot ending on the baseline.
QChar markByRidges(const std::vector<InkBlob>& ridges, const QRect& gap, int baseline, int xHeight)
{
    const double xh = xHeight;
    const InkBlob* mark = nullptr;
    for (const InkBlob& b : ridges) {
        // What touches the gap's sides is the letters' own strokes; a pixel alone is a speck.
        if (b.x0 <= gap.left() || b.x1 >= gap.right() || b.pixels < 2) continue;
        if (mark) return {};
        mark = &b;
    }
    if (!mark) return {};
    if (mark->y0 > baseline - kRidgeCommaTop * xh && mark->y0 <= baseline
        && mark->y1 >= baseline + kRidgeCommaBelow * xh && mark->height() >= kRidgeCommaLeast * xh
        && mark->width() <= kRidgeCommaWidth * xh && 2 * mark->height() >= 3 * mark->width())
        return u',';
    if (std::abs(mark->y1 - baseline) <= std::max(1.0, kRidgeStopOff * xh) && mark->height() >= kRidgeStopLeast * xh
        && mark->width() >= kRidgeStopThinnest * xh && std::max(mark->width(), mark->height()) <= kRidgeStopMost * xh)
        return u'.';
    return {};
}

// The ink of a line's strip as what the outline encloses (small text doubled), with the small
// letters' baseline and height measured on it, for the rules that read a line's ink beside its
// glyphs. None where too few small letters show their ink, nor, `onAPage` aside, on a page: dark
// letters on one level, where the page itself would count as enclosed (unless some of the strip
// is well lighter than that level: light letters outlined on a pale ground).
struct LineInk {
    QRect band;      // the strip, in the picture's pixels
    int zoom = 1;    // the strip's pixels per picture pixel
    QImage strip;    // the picture's strip at that zoom, RGB32
    QImage grey;     // what the outline encloses in the strip, dark on white
    std::vector<InkBlob> blobs;
    int baseline = 0;  // of the small letters, in the strip's rows
    int xHeight = 0;
    // A glyph's box in the strip's pixels.
    [[nodiscard]] QRect rectOf(const TextBox& box, QSize frame) const
    {
        const QRect r = framePixels(box, frame).translated(-band.topLeft());
        return QRect(r.topLeft() * zoom, r.size() * zoom);
    }
};

// `after`: how far the strip reaches past the line's end, in line heights (room for a closing mark).
std::optional<LineInk> measuredLineInk(const RecognizedLine& line, const QImage& image, double after, bool onAPage)
{
    if (line.glyphs.size() < 3 || image.isNull()) return std::nullopt;
    const QSize frame = image.size();
    LineInk ink;
    // The line's strip, with room under it for tails.
    ink.band = framePixels(line.box, frame);
    const int lineHeight = ink.band.height();
    ink.band.adjust(-lineHeight / 2, -lineHeight / 2, int(after * lineHeight), lineHeight / 2);
    ink.band = ink.band.intersected(QRect(QPoint(0, 0), frame));
    if (ink.band.width() < 4 || ink.band.height() < 4) return std::nullopt;
    ink.strip = image.copy(ink.band).convertToFormat(QImage::Format_RGB32);
    if (!onAPage) {
        std::array<int, 256> levels{};
        int count = 0;
        for (int y = 0; y < ink.strip.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(ink.strip.constScanLine(y));
            for (int x = 0; x < ink.strip.width(); ++x, ++count) ++levels[std::size_t(luminance(row[x]))];
        }
        int level = 0;
        for (int seen = levels[0]; level < 255 && seen * 2 < count; seen += levels[std::size_t(++level)]) {}
        int near = 0;
        for (int v = std::max(0, level - kPageSpread); v <= std::min(255, level + kPageSpread); ++v) near += levels[std::size_t(v)];
        int lighter = 0;
        for (int v = level + kPageLighter; v <= 255; ++v) lighter += levels[std::size_t(v)];
        if (level >= 128 && near >= kPageShare * count && lighter < kPageLighterShare * count) return std::nullopt;
    }
    // Small text is doubled first: at its own size a letter's fill is a pixel wide and breaks.
    ink.zoom = lineHeight < kMarksZoomBelow ? 2 : 1;
    if (ink.zoom > 1)
        ink.strip = ink.strip.scaled(ink.strip.size() * ink.zoom, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ink.grey = enclosedLightInk(ink.strip, false, kEnclosingDark, kFillReach, true);
    if (ink.grey.isNull()) return std::nullopt;
    ink.blobs = inkBlobs(ink.grey);
    // The small letters' baseline and height, from the ink of the letters the engine read as
    // small ones: the piece filling most of each one's box.
    static const QString kSmall = QStringLiteral("acemnorsuvwxzавгежзиклмнопстхчшъыьэюяє");
    std::vector<int> bottoms, tops;
    for (const GlyphBox& glyph : line.glyphs) {
        if (glyph.length != 1 || glyph.start >= line.text.size() || !kSmall.contains(line.text.at(glyph.start))) continue;
        const QRect r = ink.rectOf(glyph.box, frame);
        const InkBlob* best = nullptr;
        for (const InkBlob& blob : ink.blobs) {
            if (blob.midX() < r.left() || blob.midX() > r.right()) continue;
            if (!best || blob.pixels > best->pixels) best = &blob;
        }
        if (best && best->height() >= r.height() / 2) {
            bottoms.push_back(best->y1);
            tops.push_back(best->y0);
        }
    }
    if (bottoms.size() < 3) return std::nullopt;
    std::nth_element(bottoms.begin(), bottoms.begin() + bottoms.size() / 2, bottoms.end());
    std::nth_element(tops.begin(), tops.begin() + tops.size() / 2, tops.end());
    ink.baseline = bottoms[bottoms.size() / 2];
    ink.xHeight = ink.baseline - tops[tops.size() / 2] + 1;
    if (ink.xHeight < 4) return std::nullopt;
    return ink;
}

// The lines' inks of one zone, for the rules that read a line's ink beside its glyphs: several
// of them measure the same strip of a line, and most strips are measured ahead, on threads of
// their own, while the engines read the zone's last pieces. A line changed since (its text, its
// glyphs or its box) is measured anew.
class LineInks {
public:
    LineInks() = default;
    LineInks(const LineInks&) = delete;
    LineInks& operator=(const LineInks&) = delete;
    ~LineInks()
    {
        for (std::thread& thread : m_threads) thread.join();
    }

    // Measures the marks' strips of `lines` not measured yet (every line's is read; a page's
    // strip only where a word may take a mark or a letter by its shape).
    void measureAhead(const QList<RecognizedLine>& lines, const QImage& image)
    {
        std::vector<std::shared_ptr<Entry>> jobs;
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            for (const RecognizedLine& line : lines) {
                if (line.text.size() < 3 || line.glyphs.size() < 3 || findLocked(line, image, kMarksAfter, false)) continue;
                auto entry = std::make_shared<Entry>(Entry{line, image.cacheKey(), kMarksAfter, false, {}, {}});
                entry->ink = entry->promise.get_future().share();
                m_entries.push_back(entry);
                jobs.push_back(std::move(entry));
            }
        }
        if (jobs.empty()) return;
        const std::size_t threads = std::min<std::size_t>(kThreads, jobs.size());
        auto next = std::make_shared<std::atomic<std::size_t>>(0);
        auto shared = std::make_shared<std::vector<std::shared_ptr<Entry>>>(std::move(jobs));
        for (std::size_t t = 0; t < threads; ++t)
            m_threads.emplace_back([shared, next, image] {
                for (std::size_t k = (*next)++; k < shared->size(); k = (*next)++) {
                    Entry& entry = *shared->at(k);
                    try {
                        entry.promise.set_value(measuredLineInk(entry.line, image, entry.after, entry.onAPage));
                    } catch (...) {
                        entry.promise.set_exception(std::current_exception());
                    }
                }
            });
    }

    // The ink of `line`, measured ahead or now.
    std::optional<LineInk> of(const RecognizedLine& line, const QImage& image, double after, bool onAPage)
    {
        std::shared_future<std::optional<LineInk>> ink;
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            if (const Entry* entry = findLocked(line, image, after, onAPage)) ink = entry->ink;
        }
        if (ink.valid()) return ink.get();
        std::optional<LineInk> measured = measuredLineInk(line, image, after, onAPage);
        auto entry = std::make_shared<Entry>(Entry{line, image.cacheKey(), after, onAPage, {}, {}});
        entry->promise.set_value(measured);
        entry->ink = entry->promise.get_future().share();
        const std::lock_guard<std::mutex> guard(m_lock);
        m_entries.push_back(std::move(entry));
        return measured;
    }

    // The inks the rules read on the calling thread while a scope lives.
    class Scope {
    public:
        explicit Scope(LineInks& inks) : m_before(t_current) { t_current = &inks; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope() { t_current = m_before; }

    private:
        LineInks* m_before;
    };

    [[nodiscard]] static LineInks* current() { return t_current; }

    // How far the strips of the marks' and the lone «I»'s rules and of the letters' by shape reach
    // past the line's end, in line heights.
    static constexpr double kMarksAfter = 1.0;
    static constexpr double kPageAfter = 0.5;

private:
    static constexpr std::size_t kThreads = 2;

    struct Entry {
        RecognizedLine line;
        qint64 image = 0;
        double after = 0;
        bool onAPage = false;
        std::promise<std::optional<LineInk>> promise;
        std::shared_future<std::optional<LineInk>> ink;
    };

    static bool sameLine(const RecognizedLine& a, const RecognizedLine& b)
    {
        if (a.text != b.text || !(a.box == b.box) || a.glyphs.size() != b.glyphs.size()) return false;
        for (qsizetype i = 0; i < a.glyphs.size(); ++i) {
            const GlyphBox& x = a.glyphs.at(i);
            const GlyphBox& y = b.glyphs.at(i);
            if (x.start != y.start || x.length != y.length || !(x.box == y.box)) return false;
        }
        return true;
    }

    const Entry* findLocked(const RecognizedLine& line, const QImage& image, double after, bool onAPage) const
    {
        for (const std::shared_ptr<Entry>& entry : m_entries) {
            if (entry->image == image.cacheKey() && entry->after == after && entry->onAPage == onAPage
                && sameLine(entry->line, line))
                return entry.get();
        }
        return nullptr;
    }

    static thread_local LineInks* t_current;

    std::mutex m_lock;  // guards m_entries
    std::vector<std::shared_ptr<Entry>> m_entries;
    std::vector<std::thread> m_threads;
};

thread_local LineInks* LineInks::t_current = nullptr;

// The ink of a line's strip, from the zone's measured inks where a zone is being read.
std::optional<LineInk> lineInkOf(const RecognizedLine& line, const QImage& image, double after = LineInks::kMarksAfter,
                                 bool onAPage = false)
{
    if (LineInks* inks = LineInks::current()) return inks->of(line, image, after, onAPage);
    return measuredLineInk(line, image, after, onAPage);
}

}  // namespace

QChar TesseractTextRecognizer::markByInk(const QList<QRect>& pieces, int baseline, int xHeight)
{
    if (xHeight <= 0 || pieces.isEmpty() || pieces.size() > 2) return {};
    const double xh = xHeight;
    // A comma's tail: under the baseline by a pixel at least, and taller than wide.
    auto below = [&](const QRect& r) {
        return r.bottom() >= baseline + std::max(1L, std::lround(kMarkBelow * xh)) && r.height() >= 3
            && r.height() > r.width();
    };
    // A stop, or a colon's lower dot, ends on the baseline or a pixel or so over it.
    auto onBaseline = [&](const QRect& r) {
        return r.bottom() <= baseline && r.bottom() >= baseline - std::max(1.0, kMarkOnBaseline * xh)
            && r.top() > baseline - 0.6 * xh && r.height() >= 2;
    };
    if (pieces.size() == 1) {
        const QRect& r = pieces.first();
        // A comma is one piece from about the baseline down below it; a stop sits on it.
        if (below(r) && r.top() <= baseline && r.top() > baseline - 0.7 * xh) return u',';
        if (onBaseline(r) && std::max(r.width(), r.height()) >= kStopLeast * xh) return u'.';
        return {};
    }
    QRect upper = pieces.at(0), lower = pieces.at(1);
    if (upper.center().y() > lower.center().y()) std::swap(upper, lower);
    // The two of «:» and «;» stand one above the other, the upper a dot inside the small
    // letters' height about as large as the lower one's head.
    if (upper.right() < lower.left() - 1 || lower.right() < upper.left() - 1) return {};
    if (upper.bottom() > baseline - kMarkUpperDot * xh || upper.top() < baseline - 1.1 * xh) return {};
    if (upper.width() > 2 * lower.width() + 1 || lower.width() > 2 * upper.width() + 1) return {};
    if (below(lower) && lower.top() <= baseline) return u';';
    if (onBaseline(lower)) return u':';
    return {};
}

namespace {
constexpr double kDotMostTall = 0.35;  // of the small letters' height: a stop, not a comma's head and tail
}  // namespace

bool TesseractTextRecognizer::roundDot(const QRect& piece, int xHeight)
{
    return piece.height() <= kDotMostTall * xHeight && 2 * piece.height() <= 3 * piece.width();
}

RecognizedLine TesseractTextRecognizer::withInnerMarksByInk(RecognizedLine line, const QImage& image, bool lostCommasOnly)
{
    if (line.text.size() < 3) return line;
    const QSize frame = image.size();
    const std::optional<LineInk> ink = lineInkOf(line, image);
    if (!ink) return line;
    const QRect& band = ink->band;
    const int zoom = ink->zoom;
    const QImage& strip = ink->strip;
    const QImage& grey = ink->grey;
    const std::vector<InkBlob>& blobs = ink->blobs;
    auto glyphRect = [&](const GlyphBox& glyph) { return ink->rectOf(glyph.box, frame); };
    const int baseline = ink->baseline;
    const int xHeight = ink->xHeight;
    const double xh = xHeight;
    auto glyphAt = [&](qsizetype at) -> const GlyphBox* {
        for (const GlyphBox& glyph : std::as_const(line.glyphs)) {
            if (at >= glyph.start && at < glyph.start + glyph.length) return &glyph;
        }
        return nullptr;
    };
    // «У» read inside a sentence whose ink is a small «у»'s: its top at the small letters' height
    // and its tail well under their baseline (the capital stands on it).
    for (qsizetype at = 2; at + 1 < line.text.size(); ++at) {
        if (line.text.at(at) != QChar(0x0423) || line.text.at(at - 1) != u' ' || !line.text.at(at + 1).isLower()) continue;
        const QChar before = line.text.at(at - 2);
        if (!before.isLetter() && before != u',') continue;
        const GlyphBox* glyph = glyphAt(at);
        if (!glyph || glyph->length != 1) continue;
        const QRect r = glyphRect(*glyph);
        const InkBlob* best = nullptr;
        for (const InkBlob& blob : blobs) {
            if (blob.midX() < r.left() || blob.midX() > r.right()) continue;
            if (!best || blob.pixels > best->pixels) best = &blob;
        }
        if (best && best->y1 >= baseline + kSmallTailBelow * xh && baseline - best->y0 + 1 <= kSmallLetterTop * xh)
            line.text[at] = QChar(0x0443);
    }
    auto isLetterBlob = [&](const InkBlob& b) { return b.height() > kMarkMostHeight * xh || b.width() > kMarkMostWidth * xh; };
    static const QString kMarks = QStringLiteral(",;:.");
    // From the end, so that what is put in leaves the places before it.
    for (qsizetype space = line.text.size(); space > 1; --space) {
        const bool end = space == line.text.size();
        if (!end && line.text.at(space) != u' ') continue;
        qsizetype letter = space - 1;
        // A bracket no bracket opened is a mark misread too («Ґанок) ґудзик»).
        const QChar closing = line.text.at(letter);
        const QChar read =
            kMarks.contains(closing) || (closing == u')' && !line.text.contains(u'(')) ? closing : QChar();
        if (!read.isNull()) --letter;
        if (letter < 0 || !line.text.at(letter).isLetter()) continue;
        const GlyphBox* before = glyphAt(letter);
        const GlyphBox* after = end ? nullptr : glyphAt(space + 1);
        if (!before || (!end && !after)) continue;
        const QRect left = glyphRect(*before);
        // The letter's own ink, and the next word's: the first letter's ink after it.
        auto inRow = [&](const InkBlob& b) { return b.y1 >= baseline - xh / 2 && b.y0 <= baseline - xh / 2; };
        int from = -1;
        for (const InkBlob& b : blobs) {
            if (isLetterBlob(b) && inRow(b) && b.x0 <= left.right() && b.x1 >= left.left()) from = std::max(from, b.x1);
        }
        if (from < 0) continue;
        // After the line's last letter only what stands near enough to be its mark counts: the
        // scene goes on beyond it.
        int to = std::min(grey.width(), from + 1 + int(std::ceil(kMarkNearLetter * xh)));
        if (after) {
            to = grey.width();
            const QRect right = glyphRect(*after);
            for (const InkBlob& b : blobs) {
                if (isLetterBlob(b) && inRow(b) && b.x0 > from) to = std::min(to, b.x0);
            }
            // The next word's first letter lost in the fill: nothing to measure against.
            if (to > right.right() + xh) continue;
        }
        QList<QRect> pieces;
        bool other = false;  // ink between the words that is no mark of the line
        for (const InkBlob& b : blobs) {
            if (b.x1 <= from || b.x0 >= to || b.pixels < 2) continue;
            if (b.midY() < baseline - 1.3 * xh || b.midY() > baseline + 0.8 * xh) continue;
            if (isLetterBlob(b) || b.x0 - from > kMarkNearLetter * xh || b.x0 - from < kMarkApart) {
                other = true;
                continue;
            }
            pieces.append(QRect(b.x0, b.y0, b.width(), b.height()));
        }
        QChar seen = other ? QChar() : markByInk(pieces, baseline, xHeight);
        bool strokeComma = false;
        // A comma whose fill kept only its head (a stop's shape) or a bit of its tail, a closing
        // stop whose fill is lost: their strokes.
        if (seen.isNull() || seen == u'.') {
            const int top = int(baseline - 0.8 * xh), bottom = int(baseline + 0.7 * xh);
            const QRect gap(QPoint(from + kMarkApart, top), QPoint(to - 1, bottom));
            const std::vector<InkBlob> ridges = ridgeBlobs(strip, gap, 2 * zoom, kInkContrast);
            const QChar stroke = markByRidges(ridges, gap, baseline, xHeight);
            // A stop only at the end of a reading of three words or more: before a capital the dot
            // may be the lower one of a name's colon, and a reading of one or two words (a name
            // read apart, a piece beside the line) is cut from a longer row.
            if (stroke == u',' || (stroke == u'.' && seen.isNull() && end && line.text.count(u' ') >= 2)) seen = stroke;
            strokeComma = stroke == u',';
        }
        QChar wanted;
        const QChar next = end ? QChar() : line.text.at(space + 1);
        if (!read.isNull()) {
            // A speaker's name keeps its colon.
            if (read == u':' && !line.text.left(letter).contains(u' ')) continue;
            // A comma the engine took for «;» or «:» (or a bracket); not the other way: the two
            // pieces of those the scene's specks can make beside a comma.
            if (read != u'.' && seen == u',' && seen != read) wanted = seen;
            // A stop before a small letter whose stroke is a comma's; before a capital a new
            // sentence is likelier than a misread comma.
            if (read == u'.' && strokeComma && !end && next.isLower()) wanted = u',';
            // A closing comma or colon whose ink is a stop's.
            if (end && (read == u',' || read == u':' || read == u';') && seen == u'.') wanted = seen;
            // A comma before a capital whose ink is a round dot on the baseline, with no comma's
            // stroke about it: a new sentence. A comma before a name that lost its tail under the
            // baseline still stands taller than wide there.
            if (read == u',' && !end && next.isUpper() && seen == u'.' && !strokeComma && pieces.size() == 1
                && roundDot(pieces.first(), xHeight))
                wanted = seen;
        } else if (seen == u',' && !end) {
            wanted = seen;
        } else if (seen == u'.' && (end || next.isUpper())) {
            wanted = seen;
        }
        if (wanted.isNull() || (lostCommasOnly && !(read.isNull() && wanted == u','))) continue;
        if (!read.isNull()) {
            line.text[letter + 1] = wanted;
            continue;
        }
        line.text.insert(letter + 1, wanted);
        for (GlyphBox& glyph : line.glyphs) {
            if (glyph.start > letter) ++glyph.start;
        }
        QRect mark = std::accumulate(pieces.cbegin(), pieces.cend(), QRect(), [](QRect a, const QRect& b) { return a.united(b); });
        mark = QRect(mark.topLeft() / zoom, mark.size() / zoom).translated(band.topLeft());
        const TextBox box{double(mark.left()) / frame.width(), 1 - double(mark.bottom() + 1) / frame.height(),
                          double(mark.right() + 1) / frame.width(), 1 - double(mark.top()) / frame.height()};
        const auto at = std::find_if(line.glyphs.begin(), line.glyphs.end(), [&](const GlyphBox& g) { return g.start > letter; });
        line.glyphs.insert(at, GlyphBox{letter + 1, 1, box});
    }
    return line;
}

namespace {
// Marks over a small vowel, measured in the small letters' height (xh) from their top row: a
// piece of ink of its own over the vowel's columns, its lowest row above that top, its highest
// no higher than a capital's, no larger than a letter.
constexpr double kAccentLowest = 0.1;     // its bottom row at least this far above the top
constexpr double kAccentHighest = 1.0;    // its top row at most this far above it
constexpr double kAccentMostSize = 0.9;   // its height and its width at most this
constexpr double kAccentLeast = 0.15;     // and at least this in one of them
constexpr double kAccentInset = 0.15;     // of the letter's width on each side: its neighbours' ink
constexpr double kAccentStemReach = 0.3;  // each side of a narrow stem's middle
constexpr double kAccentBody = 0.3;       // a piece whose top is this near the top is a letter's body
// An acute's or a grave's rows move sideways by this share of its width from its bottom to its
// top; a dot's and a circumflex's do not, nor a tilde's, which is far wider than high.
constexpr double kAccentSlant = 0.2;
constexpr double kTildeWide = 1.8;
// Letters' bodies and words in the outline's fill, in xh: pieces of one letter's fill lie
// closer than kAccentPieceGap, two words' farther apart than kAccentWordGap, and a word's ink
// ends within kAccentWordEdge of its glyphs' boxes.
constexpr double kAccentPieceGap = 0.12;
constexpr double kAccentWordGap = 0.6;
constexpr double kAccentWordEdge = 0.5;
// The engine's boxes of a word's last letters lag behind their ink by up to this, in xh.
constexpr double kGlyphLag = 1.2;
constexpr qsizetype kAccentGlyphWord = 3;  // letters of a word whose glyphs' boxes may place a mark
constexpr int kAccentLeastXHeight = 12;    // pixels, once small text is doubled
constexpr int kAccentFillReach = 30;       // levels under the fill's that a thin mark's pixels keep

// A small letter and its forms with a mark over it (none where the language has no such form).
struct MarkedLetter {
    char16_t bare, acute, grave, circumflex, tilde;
};
constexpr std::array kMarkedLetters{
    MarkedLetter{u'a', u'á', u'à', u'â', u'ã'}, MarkedLetter{u'e', u'é', u'è', u'ê', 0},
    MarkedLetter{u'i', u'í', u'ì', u'î', 0},    MarkedLetter{u'o', u'ó', u'ò', u'ô', u'õ'},
    MarkedLetter{u'u', u'ú', u'ù', u'û', 0},    MarkedLetter{u'n', 0, 0, 0, u'ñ'},
};

const MarkedLetter* markedLetterOf(QChar c)
{
    for (const MarkedLetter& letter : kMarkedLetters) {
        if (c == letter.bare || c == letter.acute || c == letter.grave || c == letter.circumflex || c == letter.tilde)
            return &letter;
    }
    return nullptr;
}

// What the piece of ink `mark` (in `grey`'s pixels, downwards) over a letter is: «´», «`», «^»,
// «~» or a round dot «.».
char16_t accentShape(const QImage& grey, const InkBlob& mark)
{
    if (mark.width() >= kTildeWide * mark.height()) return u'~';
    if (mark.height() < 3) return u'.';
    // The middle of the ink in the upper and the lower half of its rows.
    auto middleOf = [&](int from, int to) {
        double sum = 0;
        int count = 0;
        for (int y = from; y <= to; ++y) {
            const uchar* row = grey.constScanLine(y);
            for (int x = mark.x0; x <= mark.x1; ++x) {
                if (row[x] < 128) {
                    sum += x;
                    ++count;
                }
            }
        }
        return count ? sum / count : mark.midX();
    };
    const int half = mark.height() / 2;
    const double slant = (middleOf(mark.y0, mark.y0 + half - 1) - middleOf(mark.y1 - half + 1, mark.y1)) / mark.width();
    if (slant >= kAccentSlant) return u'´';
    if (slant <= -kAccentSlant) return u'`';
    // A caret's upper rows are narrower than its lower ones; a dot is as wide throughout.
    auto widthOf = [&](int y) {
        int from = mark.x1 + 1, to = mark.x0 - 1;
        const uchar* row = grey.constScanLine(y);
        for (int x = mark.x0; x <= mark.x1; ++x) {
            if (row[x] < 128) {
                from = std::min(from, x);
                to = std::max(to, x);
            }
        }
        return std::max(0, to - from + 1);
    };
    if (mark.height() >= 3 && widthOf(mark.y0) * 2 <= widthOf(mark.y1) && mark.width() > mark.height()) return u'^';
    return u'.';
}

// A word's letters in a line's text: `length` characters from `start`, without its marks.
struct LetterRun {
    qsizetype start = 0, length = 0;
};

// A line's letters in the outline's fill of its strip (small text doubled), each letter's body
// found by its order in its word's run of ink: what the rules that tell a letter by its shape
// measure. Rows and columns are the strip's, downwards; the strip reaches half a line's height
// past the line and is read on a page too.
struct LetterInk : LineInk {
    int top = 0;  // the small letters' top row
    double xh = 0;
    std::vector<InkBlob> bodies;              // the letters' bodies, left to right
    std::vector<std::vector<std::size_t>> runs;  // the words' ink: bodies less than a space apart

    [[nodiscard]] QRect glyphRect(const GlyphBox& glyph, QSize frame) const { return rectOf(glyph.box, frame); }
};

std::optional<LetterInk> letterInk(const RecognizedLine& line, const QImage& image)
{
    std::optional<LineInk> found = lineInkOf(line, image, LineInks::kPageAfter, true);
    if (!found) return std::nullopt;
    LetterInk ink;
    static_cast<LineInk&>(ink) = std::move(*found);
    ink.top = ink.baseline - ink.xHeight + 1;
    ink.xh = ink.xHeight;
    // Smaller letters' marks and strokes are a pixel or two, and so is the scene's dust.
    if (ink.xh < kAccentLeastXHeight) return std::nullopt;
    const double xh = ink.xh;
    // The pieces inside the small letters' rows, those one above another taken as one (a thin
    // fill breaks a letter's strokes apart); an «i»'s dot and a mark stand over them, apart.
    std::vector<const InkBlob*> pieces;
    for (const InkBlob& b : ink.blobs) {
        if (b.y1 >= ink.top + 0.2 * xh && b.y0 <= ink.baseline - 0.2 * xh && b.width() <= 2.5 * xh && b.height() <= 3 * xh)
            pieces.push_back(&b);
    }
    std::sort(pieces.begin(), pieces.end(), [](const InkBlob* a, const InkBlob* b) { return a->x0 < b->x0; });
    std::vector<InkBlob> merged;
    for (const InkBlob* b : pieces) {
        if (!merged.empty() && b->x0 <= merged.back().x1 + kAccentPieceGap * xh) {
            InkBlob& last = merged.back();
            last.x1 = std::max(last.x1, b->x1);
            last.y0 = std::min(last.y0, b->y0);
            last.y1 = std::max(last.y1, b->y1);
            last.pixels += b->pixels;
        } else {
            merged.push_back(*b);
        }
    }
    // A letter's body reaches from about the small letters' top, or higher, to their baseline.
    for (const InkBlob& b : merged) {
        if (b.y1 >= ink.baseline - 0.2 * xh && b.y0 <= ink.top + 0.3 * xh && b.height() >= 0.6 * xh) ink.bodies.push_back(b);
    }
    int runRight = 0;
    for (std::size_t k = 0; k < ink.bodies.size(); ++k) {
        const InkBlob& b = ink.bodies.at(k);
        if (ink.runs.empty() || b.x0 - runRight > kAccentWordGap * xh) {
            ink.runs.emplace_back();
            runRight = b.x1;
        }
        ink.runs.back().push_back(k);
        runRight = std::max(runRight, b.x1);
    }
    return ink;
}

// The bodies of the `length` letters of `line` from `start`, by their order in the run of ink
// the word's glyphs cover most (the engine's box of a letter may stray by a letter's part),
// where the run holds one body for each of the word's characters, with the marks beside it
// as tall as a letter, and spans what the glyphs do; none otherwise.
std::vector<const InkBlob*> wordBodies(const LetterInk& ink, const RecognizedLine& line, qsizetype start, qsizetype length,
                                       QSize frame)
{
    int from = std::numeric_limits<int>::max(), to = std::numeric_limits<int>::min();
    for (const GlyphBox& g : line.glyphs) {
        if (g.start < start || g.start >= start + length) continue;
        const QRect r = ink.glyphRect(g, frame);
        from = std::min(from, r.left());
        to = std::max(to, r.right());
    }
    const std::vector<std::size_t>* best = nullptr;
    int bestOverlap = 0;
    for (const auto& run : ink.runs) {
        const int overlap = std::min(to, ink.bodies.at(run.back()).x1) - std::max(from, ink.bodies.at(run.front()).x0) + 1;
        if (overlap > bestOverlap) {
            best = &run;
            bestOverlap = overlap;
        }
    }
    if (!best) return {};
    // Marks as tall as a letter («¿», «?») stand in the run as bodies; a comma may.
    static const QString kOpening = QStringLiteral("¿¡(«\"'“");
    static const QString kClosing = QStringLiteral("?!)»\"'”");
    static const QString kLow = QStringLiteral(",;:.");
    qsizetype before = 0, tall = 0, after = 0;
    for (qsizetype k = start - 1; k >= 0 && kOpening.contains(line.text.at(k)); --k) ++before;
    for (qsizetype k = start + length; k < line.text.size(); ++k) {
        if (kClosing.contains(line.text.at(k))) ++tall;
        else if (!kLow.contains(line.text.at(k))) break;
        ++after;
    }
    for (const qsizetype open : {before, qsizetype(0)}) {
        for (const qsizetype close : {tall, after}) {
            if (qsizetype(best->size()) != open + length + close) continue;
            const InkBlob& first = ink.bodies.at(best->at(std::size_t(open)));
            const InkBlob& last = ink.bodies.at(best->at(std::size_t(open + length - 1)));
            if (std::abs(first.x0 - from) > kAccentWordEdge * ink.xh || last.x1 < to - kAccentWordEdge * ink.xh
                || last.x1 > to + kGlyphLag * ink.xh)
                continue;
            // Nor is any letter's ink far from its glyph: a letter broken in two beside two
            // letters run together would shift the letters between.
            std::vector<const InkBlob*> letters;
            for (qsizetype k = open; k < open + length; ++k) letters.push_back(&ink.bodies.at(best->at(std::size_t(k))));
            const bool inPlace = std::all_of(line.glyphs.cbegin(), line.glyphs.cend(), [&](const GlyphBox& g) {
                if (g.start < start || g.start >= start + length || g.length != 1) return true;
                const QRect r = ink.glyphRect(g, frame);
                const double middle = letters.at(std::size_t(g.start - start))->midX();
                return middle >= r.left() - kAccentWordEdge * ink.xh && middle <= r.right() + kGlyphLag * ink.xh;
            });
            return inPlace ? letters : std::vector<const InkBlob*>{};
        }
    }
    return {};
}
}  // namespace

RecognizedLine TesseractTextRecognizer::withAccentsByInk(RecognizedLine line, const QImage& image,
                                                         const std::function<bool(const QString&)>& known)
{
    if (line.text.size() < 2 || line.glyphs.size() < 3 || image.isNull() || !known) return line;
    // Only lines holding a word that another mark over one of its letters makes a known word.
    auto swaps = [&](const QString& word, qsizetype at) {
        QList<QString> words;
        const MarkedLetter* letter = markedLetterOf(word.at(at));
        if (!letter) return words;
        for (const char16_t form : {letter->bare, letter->acute, letter->grave, letter->circumflex, letter->tilde}) {
            if (!form || QChar(form) == word.at(at)) continue;
            QString other = word;
            other[at] = QChar(form);
            if (known(other)) words.append(other);
        }
        return words;
    };
    std::vector<LetterRun> words;
    for (const auto& [from, to] : letterRuns(line.text)) {
        const LetterRun run{from, to - from};
        const QString word = line.text.mid(run.start, run.length);
        bool twoWay = false;
        for (qsizetype k = 0; k < word.size() && !twoWay; ++k) twoWay = !swaps(word, k).isEmpty();
        if (twoWay) words.push_back(run);
    }
    if (words.empty()) return line;

    const QSize frame = image.size();
    const std::optional<LetterInk> found = letterInk(line, image);
    if (!found) return line;
    const LetterInk& ink = *found;
    const QImage& grey = ink.grey;
    const QImage& strip = ink.strip;
    const std::vector<InkBlob>& blobs = ink.blobs;
    const int baseline = ink.baseline, top = ink.top;
    const double xh = ink.xh;
    // A thin mark keeps little of its fill in what the outline encloses: the pixels nearly as
    // light as the letters' fill count too (ringed by the outline, a mark's are a piece of
    // their own).
    std::vector<int> fillLevels;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* in = grey.constScanLine(y);
        const auto* row = reinterpret_cast<const QRgb*>(strip.constScanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            if (in[x] < 128) fillLevels.push_back(luminance(row[x]));
        }
    }
    if (fillLevels.empty()) return line;
    std::nth_element(fillLevels.begin(), fillLevels.begin() + qsizetype(fillLevels.size() / 2), fillLevels.end());
    const int fill = fillLevels[fillLevels.size() / 2];
    const int lightLevel = fill - std::max(kAccentFillReach, (fill - kEnclosingDark) / 2);
    QImage light(strip.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < strip.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(strip.constScanLine(y));
        uchar* out = light.scanLine(y);
        for (int x = 0; x < strip.width(); ++x) out[x] = luminance(row[x]) >= lightLevel ? 0 : 255;
    }
    const std::vector<InkBlob> lightBlobs = inkBlobs(light);
    // The form of the letter at `at`, of that `body`, its ink shows, or none where the ink does
    // not tell.
    auto formByInk = [&](qsizetype at, const InkBlob* body) -> QChar {
        const MarkedLetter* letter = markedLetterOf(line.text.at(at));
        if (!letter || !body) return {};
        // Over a stem as narrow as an «i»'s the mark may lean beyond it.
        const double middle = body->midX();
        const double reach = std::max(body->width() * (0.5 - kAccentInset), kAccentStemReach * xh);
        const int left = int(std::ceil(middle - reach)), right = int(std::floor(middle + reach));
        const double markReach = std::max(body->width() / 2.0, kAccentStemReach * xh + 1);
        const double lowest = top - kAccentLowest * xh;
        const double highest = top - kAccentHighest * xh;
        // The pieces over the letter in one map of ink; the map is not clear of ink there where a
        // larger piece (a shape of the scene, a letter's ink reaching up) or one astride the
        // letter's edge stands too.
        auto marksIn = [&](const std::vector<InkBlob>& pieces, bool& clear) {
            std::vector<const InkBlob*> marks;
            clear = true;
            for (const InkBlob& b : pieces) {
                if (b.x1 < left || b.x0 > right || b.y0 >= lowest || b.y1 < highest) continue;
                // The letter's own body, its top a little over the others' (a serif, a round top).
                if (b.y1 > top + kAccentBody * xh && b.y0 >= top - kAccentBody * xh) continue;
                if (b.y1 >= lowest || b.y0 < highest - 0.2 * xh || b.height() > kAccentMostSize * xh
                    || b.width() > kAccentMostSize * xh || std::abs(b.midX() - middle) > markReach) {
                    clear = false;
                    continue;
                }
                if (std::max(b.height(), b.width()) < kAccentLeast * xh) continue;
                marks.push_back(&b);
            }
            return marks;
        };
        bool enclosedClear = false, lightClear = false;
        std::vector<const InkBlob*> marks = marksIn(blobs, enclosedClear);
        const QImage* in = &grey;
        if (marks.empty()) {
            marks = marksIn(lightBlobs, lightClear);
            in = &light;
        }
        // No ink at all over the letter's middle columns, above its top, in either map.
        if (marks.empty()) {
            if (!enclosedClear || !lightClear) return {};
            for (const QImage* map : std::array<const QImage*, 2>{&grey, &light}) {
                for (int y = std::max(0, int(std::ceil(highest))); y < int(lowest) && y < map->height(); ++y) {
                    const uchar* row = map->constScanLine(y);
                    for (int x = std::max(0, left); x <= right && x < map->width(); ++x) {
                        if (row[x] < 128) return {};
                    }
                }
            }
            // An «i» is never without its dot: its ink lost.
            return letter->bare == u'i' ? QChar() : QChar(letter->bare);
        }
        if (marks.size() > 1) return {};
        const char16_t shape = accentShape(*in, *marks.front());
        const char16_t form = shape == u'´' ? letter->acute
                              : shape == u'`' ? letter->grave
                              : shape == u'^' ? letter->circumflex
                              : shape == u'~' ? letter->tilde
                              : letter->bare == u'i' ? letter->bare
                                                     : 0;
        // Some mark the letter has, of a shape not told apart: the read form stands if it has one.
        if (!form) return line.text.at(at) != QChar(letter->bare) ? line.text.at(at) : QChar();
        return QChar(form);
    };
    // Where a word's fill is broken into more pieces than letters, a letter's body is what of
    // that fill lies in its glyph's columns; the engine's box may have strayed onto the letter
    // beside it, so such a body only ever shows a mark, never the lack of one, and not in a
    // word of a letter or two, whose box strays onto the next word's ink.
    auto bodyInGlyph = [&](qsizetype at) -> std::optional<InkBlob> {
        std::optional<InkBlob> body;
        for (const GlyphBox& g : std::as_const(line.glyphs)) {
            if (g.start != at || g.length != 1) continue;
            const QRect r = ink.glyphRect(g, frame);
            for (const InkBlob& b : ink.bodies) {
                if (b.midX() < r.left() || b.midX() > r.right()) continue;
                if (!body) {
                    body = b;
                    continue;
                }
                body->x0 = std::min(body->x0, b.x0);
                body->x1 = std::max(body->x1, b.x1);
                body->y0 = std::min(body->y0, b.y0);
                body->y1 = std::max(body->y1, b.y1);
            }
        }
        if (body && (body->y1 < baseline - 0.2 * xh || body->y0 > top + 0.3 * xh)) return std::nullopt;
        return body;
    };
    for (const LetterRun& word : words) {
        const std::vector<const InkBlob*> letters = wordBodies(ink, line, word.start, word.length, frame);
        QString spelled = line.text.mid(word.start, word.length);
        const QString read = spelled;
        for (qsizetype k = 0; k < spelled.size(); ++k) {
            const MarkedLetter* letter = markedLetterOf(spelled.at(k));
            if (!letter || (swaps(read, k).isEmpty() && spelled.at(k) == letter->bare)) continue;
            QChar form;
            if (!letters.empty()) {
                form = formByInk(word.start + k, letters.at(std::size_t(k)));
            } else if (const std::optional<InkBlob> body = word.length >= kAccentGlyphWord ? bodyInGlyph(word.start + k) : std::nullopt) {
                form = formByInk(word.start + k, &*body);
                if (form == QChar(letter->bare)) form = QChar();
            }
            if (!form.isNull()) spelled[k] = form;
        }
        if (spelled != read && known(spelled)) line.text.replace(word.start, word.length, spelled);
    }
    return line;
}

namespace {
// The shape of English «I» alone between two words, in the small letters' height (xh).
constexpr double kStrokeLeastHeight = 1.15;  // a capital's height over the small letters'
constexpr double kStrokeMostHeight = 1.9;
constexpr double kStrokeMostWidth = 0.45;    // and no wider than a stem
constexpr double kStrokeSlenderness = 3.0;   // at least this many times as tall as wide
constexpr double kStrokeOnBaseline = 0.15;   // its foot this near the baseline
constexpr double kStrokeApart = 0.35;        // clear room on each side of it, at least
constexpr double kSpreadGlyph = 1.5;         // a glyph's box wider than this holds more than a letter
constexpr double kRoomForAWord = 1.0;        // letter heights between two glyphs' boxes: room for «I»
// Ukrainian «і»: a stem of the small letters' height, its dot apart or lost; a thin stem, as a
// blot of the scene or a letter's piece is not.
constexpr double kSmallStrokeLeastHeight = 0.8;
constexpr double kSmallStrokeMostHeight = 1.15;
constexpr double kSmallStrokeSlenderness = 4.0;

// A one-letter word drawn as one upright stroke: its letter, script, height, whether a dot over
// it is its own, the letters beside which a stroke may be their own ink, and the words it may
// stand between.
struct LoneStroke {
    QString letter;
    QChar::Script script;
    double leastHeight;  // of xh
    double mostHeight;
    double slenderness;
    bool dotted;
    QString strokeLetters;
    std::function<bool(QStringView before, QStringView after)> between;
};

// Of a dot over a stroke: at most this high and wide, of xh.
constexpr double kDotMostSize = 0.6;

RecognizedLine withLoneStrokesByInk(RecognizedLine line, const QImage& image, const LoneStroke& lone)
{
    if (line.text.size() < 3 || image.isNull()) return line;
    const QSize frame = image.size();
    auto glyphAt = [&](qsizetype at) -> const GlyphBox* {
        for (const GlyphBox& glyph : std::as_const(line.glyphs)) {
            if (at >= glyph.start && at < glyph.start + glyph.length) return &glyph;
        }
        return nullptr;
    };
    auto ofScript = [&](qsizetype from, int step) {
        qsizetype letters = 0;
        for (qsizetype i = from; i >= 0 && i < line.text.size() && line.text.at(i) != u' '; i += step) {
            if (line.text.at(i).isLetter() && line.text.at(i).script() != lone.script) return false;
            letters += line.text.at(i).isLetter();
        }
        return letters > 0;
    };
    std::vector<double> heights = letterHeights(line, frame);
    if (heights.empty()) return line;
    const double letter = medianOf(heights);
    // A space between two words of the stroke's script with room for a word the engine did not read:
    // its glyphs' boxes that far apart, or the last letter's box before it spread over more than
    // a letter («s» over «s: I»).
    auto roomy = [&](qsizetype space) {
        if (line.text.at(space) != u' ' || line.text.at(space - 1) == u' ' || space + 1 >= line.text.size()
            || !line.text.at(space + 1).isLetter() || !ofScript(space - 1, -1) || !ofScript(space + 1, 1))
            return false;
        qsizetype end = space - 1;
        while (end > 0 && !line.text.at(end).isLetter()) --end;
        const GlyphBox* lastLetter = glyphAt(end);
        const GlyphBox* last = glyphAt(space - 1);
        const GlyphBox* first = glyphAt(space + 1);
        if (!lastLetter || !last || !first) return false;
        return (lastLetter->box.width() * frame.width() > kSpreadGlyph * letter)
            || ((first->box.minX - last->box.maxX) * frame.width() > kRoomForAWord * letter);
    };
    bool any = false;
    for (qsizetype space = 1; space < line.text.size() && !any; ++space) any = roomy(space);
    if (!any) return line;
    const std::optional<LineInk> ink = lineInkOf(line, image);
    if (!ink) return line;
    const double xh = ink->xHeight;
    const int baseline = ink->baseline;
    // Ink of the line's row: reaching into the small letters' height.
    auto inRow = [&](const InkBlob& b) { return b.y1 >= baseline - xh / 2 && b.y0 <= baseline - xh / 2 && b.pixels >= 2; };
    // From the end, so that what is put in leaves the places before it.
    for (qsizetype space = line.text.size() - 1; space > 0; --space) {
        if (!roomy(space)) continue;
        const qsizetype next = space + 1;
        qsizetype wordStart = space - 1;
        while (wordStart > 0 && line.text.at(wordStart - 1) != u' ') --wordStart;
        const QStringView before = QStringView(line.text).mid(wordStart, space - wordStart);
        qsizetype nextEnd = next;
        while (nextEnd < line.text.size() && line.text.at(nextEnd) != u' ') ++nextEnd;
        const QStringView afterWord = QStringView(line.text).mid(next, nextEnd - next);
        if (before == lone.letter || afterWord == lone.letter || !lone.between(before, afterWord)) continue;
        // Next to a letter drawn as a stroke itself the stroke may be that letter, its glyph's
        // box a little off its ink («should leave», «trusts the»).
        qsizetype lastLetter = space - 1;
        while (lastLetter > wordStart && !line.text.at(lastLetter).isLetter()) --lastLetter;
        if (lone.strokeLetters.contains(line.text.at(lastLetter)) || lone.strokeLetters.contains(line.text.at(next))) continue;
        // A dotted stroke read as a mark («ґудзик! гарна») is that mark's ink.
        if (lone.dotted && lone.strokeLetters.contains(line.text.at(space - 1))) continue;
        const GlyphBox* after = glyphAt(next);
        if (!after) continue;
        // The next word's first letter: the ink of the row reaching into its glyph's box.
        const QRect right = ink->rectOf(after->box, frame);
        int to = -1;
        for (const InkBlob& b : ink->blobs) {
            if (inRow(b) && b.x1 >= right.left() && b.x0 <= right.right() && (to < 0 || b.x0 < to)) to = b.x0;
        }
        if (to < 0) continue;
        // The nearest ink before it, wholly before that glyph, must be a lone upright stroke of the
        // letter's height.
        const InkBlob* stroke = nullptr;
        for (const InkBlob& b : ink->blobs) {
            if (inRow(b) && b.x1 < to && (!stroke || b.x1 > stroke->x1)) stroke = &b;
        }
        if (!stroke || stroke->x1 >= right.left()) continue;
        const double height = stroke->height();
        if (height < lone.leastHeight * xh || height > lone.mostHeight * xh || stroke->width() > kStrokeMostWidth * xh
            || height < lone.slenderness * stroke->width()
            || std::abs(stroke->y1 - baseline) > std::max(1.0, kStrokeOnBaseline * xh))
            continue;
        if (to - stroke->x1 - 1 < kStrokeApart * xh) continue;
        // Nothing else in its columns (the dot of «i» or «!», unless the letter's own), and clear
        // room before it too.
        bool alone = true;
        int previous = -1;
        for (const InkBlob& b : ink->blobs) {
            if (&b == stroke || b.pixels < 2) continue;
            const bool dot = lone.dotted && b.y1 < stroke->y0 && b.height() <= kDotMostSize * xh
                && b.width() <= kDotMostSize * xh;
            if (b.x1 >= stroke->x0 - 1 && b.x0 <= stroke->x1 + 1 && b.y1 >= baseline - 2.2 * xh && b.y0 <= baseline + xh && !dot)
                alone = false;
            if (inRow(b) && b.x1 < stroke->x0) previous = std::max(previous, b.x1);
        }
        if (!alone || previous < 0 || stroke->x0 - previous - 1 < kStrokeApart * xh) continue;
        // Ink the engine read as a glyph (the stem of a «d» its fill parted from the bowl) is no
        // word of its own; a glyph's box as wide as two letters or more spread over more ink
        // than its letter's («s» over «s: I»).
        const bool read = std::any_of(line.glyphs.cbegin(), line.glyphs.cend(), [&](const GlyphBox& glyph) {
            const QRect r = ink->rectOf(glyph.box, frame);
            if (r.width() > kSpreadGlyph * xh) return false;
            return 2 * (std::min(r.right(), stroke->x1) - std::max(r.left(), stroke->x0) + 1) > stroke->width();
        });
        if (read) continue;
        const QRect pixels(QPoint(stroke->x0, stroke->y0) / ink->zoom + ink->band.topLeft(),
                           QSize(stroke->width(), stroke->height()) / ink->zoom);
        const TextBox box{double(pixels.left()) / frame.width(), 1 - double(pixels.bottom() + 1) / frame.height(),
                          double(pixels.right() + 1) / frame.width(), 1 - double(pixels.top()) / frame.height()};
        line.text.insert(next, lone.letter + QLatin1Char(' '));
        for (GlyphBox& glyph : line.glyphs) {
            if (glyph.start >= next) glyph.start += lone.letter.size() + 1;
        }
        const auto at = std::find_if(line.glyphs.begin(), line.glyphs.end(), [&](const GlyphBox& g) { return g.start > next; });
        line.glyphs.insert(at, GlyphBox{next, 1, box});
    }
    return line;
}

}  // namespace

RecognizedLine TesseractTextRecognizer::withLoneIByInk(RecognizedLine line, const QImage& image)
{
    // Letters drawn as one upright stroke, with or without a dot or a bar.
    static const LoneStroke kI{QStringLiteral("I"), QChar::Script_Latin, kStrokeLeastHeight, kStrokeMostHeight,
                               kStrokeSlenderness, false, QStringLiteral("lIiíìtfjJ1|!"),
                               [](QStringView, QStringView) { return true; }};
    return withLoneStrokesByInk(std::move(line), image, kI);
}

RecognizedLine TesseractTextRecognizer::withLoneSmallIByInk(RecognizedLine line, const QImage& image,
                                                            const std::function<bool(const QString&)>& known)
{
    // «і» joins two words the dictionary knows; beside «і», «ї» or a Latin stroke letter read in
    // the line a stroke may be that letter's.
    const LoneStroke small{QStringLiteral("і"), QChar::Script_Cyrillic, kSmallStrokeLeastHeight, kSmallStrokeMostHeight,
                           kSmallStrokeSlenderness, true, QStringLiteral("іїІЇlIiíìtfjJ1|!"),
                           [&known](QStringView before, QStringView after) {
                               return known(wordCore(before.toString())) && known(wordCore(after.toString()));
                           }};
    return withLoneStrokesByInk(std::move(line), image, small);
}

RecognizedLine TesseractTextRecognizer::withStrayCapitalsDropped(RecognizedLine line, const QImage& image,
                                                                 const std::function<bool(const QString&)>& known)
{
    const QSize frame = image.size();
    std::optional<LineInk> ink;
    const QList<std::pair<qsizetype, qsizetype>> runs = letterRuns(line.text);
    for (qsizetype r = runs.size() - 2; r >= 1; --r) {
        const auto [start, end] = runs.at(r);
        const QString word = line.text.mid(start, end - start);
        if (word.size() < 2 || !word.at(0).isUpper() || !std::all_of(word.cbegin() + 1, word.cend(), [](QChar c) { return c.isLower(); }))
            continue;
        // Inside a sentence: the word before ends in a letter or a comma, one space between.
        if (start < 2 || line.text.at(start - 1) != u' ' || !(line.text.at(start - 2).isLetter() || line.text.at(start - 2) == u','))
            continue;
        const QString rest = word.mid(1);
        const auto [nextStart, nextEnd] = runs.at(r + 1);
        const QString next = line.text.mid(nextStart, nextEnd - nextStart);
        if (!known(rest) || !known(next) || !next.at(0).isLower() || nextStart != end + 1 || line.text.at(end) != u' ') continue;
        const GlyphBox* capital = nullptr;
        for (const GlyphBox& glyph : std::as_const(line.glyphs)) {
            if (glyph.start == start && glyph.length == 1) capital = &glyph;
        }
        if (!capital) continue;
        if (!ink) ink = lineInkOf(line, image);
        if (!ink) return line;
        // A capital of the line's fill stands on the baseline a capital's height tall.
        const QRect box = ink->rectOf(capital->box, frame);
        const double xh = ink->xHeight;
        const bool letter = std::any_of(ink->blobs.cbegin(), ink->blobs.cend(), [&](const InkBlob& b) {
            const int inside = std::min(b.x1, box.right()) - std::max(b.x0, box.left()) + 1;
            return 2 * inside >= b.width() && b.height() >= kStrokeLeastHeight * xh
                && std::abs(b.y1 - ink->baseline) <= std::max(2.0, kStrokeOnBaseline * xh);
        });
        if (letter) continue;
        line.text.remove(start, 1);
        line.glyphs.removeIf([&](const GlyphBox& glyph) { return glyph.start == start; });
        for (GlyphBox& glyph : line.glyphs) {
            if (glyph.start > start) --glyph.start;
        }
    }
    return line;
}

// Of xh: the least height of a letter's ink; a speck is lower.
constexpr double kLetterInkLeastHeight = 0.5;
// How far apart the fill of two letters side by side may be (the sum of the channels'
// differences); a piece of another colour is twice as far from both.
constexpr int kFillColourSpread = 36;

int colourDistance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The mean colour of the strip under the enclosed ink in `blob`'s box.
QColor inkColourOf(const LineInk& ink, const InkBlob& blob)
{
    qint64 r = 0, g = 0, b = 0, n = 0;
    for (int y = blob.y0; y <= blob.y1; ++y) {
        const uchar* grey = ink.grey.constScanLine(y);
        const auto* row = reinterpret_cast<const QRgb*>(ink.strip.constScanLine(y));
        for (int x = blob.x0; x <= blob.x1; ++x) {
            if (grey[x] >= 128) continue;
            r += qRed(row[x]);
            g += qGreen(row[x]);
            b += qBlue(row[x]);
            ++n;
        }
    }
    return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

RecognizedLine TesseractTextRecognizer::withSpecksInSpacesDropped(RecognizedLine line, const QImage& image,
                                                                  const std::function<bool(const QString&)>& known)
{
    const QSize frame = image.size();
    std::optional<LineInk> ink;
    // The main piece of ink under a glyph's box.
    auto pieceUnder = [&](const GlyphBox& g) -> const InkBlob* {
        const QRect box = ink->rectOf(g.box, frame);
        const InkBlob* best = nullptr;
        for (const InkBlob& b : ink->blobs) {
            const int inside = std::min(b.x1, box.right()) - std::max(b.x0, box.left()) + 1;
            if (2 * inside >= b.width() && (!best || b.pixels > best->pixels)) best = &b;
        }
        return best;
    };
    // The piece under the `g`th glyph is of another colour than the letters' fill on both sides
    // of it, which are alike: a stroke of the scene.
    auto otherColour = [&](qsizetype g, const InkBlob& piece) {
        if (g == 0 || g + 1 >= line.glyphs.size()) return false;
        const InkBlob* left = pieceUnder(line.glyphs.at(g - 1));
        const InkBlob* right = pieceUnder(line.glyphs.at(g + 1));
        if (!left || !right || left == &piece || right == &piece) return false;
        const QColor own = inkColourOf(*ink, piece);
        const QColor before = inkColourOf(*ink, *left), after = inkColourOf(*ink, *right);
        return own.isValid() && before.isValid() && after.isValid() && colourDistance(before, after) <= kFillColourSpread
            && colourDistance(own, before) >= 2 * kFillColourSpread && colourDistance(own, after) >= 2 * kFillColourSpread;
    };
    auto glyphOf = [&](qsizetype at) -> qsizetype {
        for (qsizetype g = 0; g < line.glyphs.size(); ++g) {
            if (line.glyphs.at(g).start == at && line.glyphs.at(g).length == 1) return g;
        }
        return -1;
    };
    for (const auto& [start, end] : letterRuns(line.text)) {
        const QString word = line.text.mid(start, end - start);
        // Of small letters: a name the dictionary does not know («Оленан») is no two words.
        if (word.size() < 5 || !std::all_of(word.cbegin(), word.cend(), [](QChar c) { return c.isLower(); }) || known(word))
            continue;
        // The one letter whose leaving out parts the word into two known words of two letters
        // or more.
        qsizetype at = -1;
        for (qsizetype k = 2; k + 2 < word.size(); ++k) {
            if (!known(word.left(k)) || !known(word.mid(k + 1))) continue;
            if (at >= 0) {
                at = -1;
                break;
            }
            at = k;
        }
        if (at < 0) continue;
        const qsizetype g = glyphOf(start + at);
        if (g < 0) continue;
        if (!ink) ink = lineInkOf(line, image);
        if (!ink) return line;
        // No ink of a letter's height, or of another colour («thesrest»).
        const InkBlob* piece = pieceUnder(line.glyphs.at(g));
        if (piece && piece->height() >= kLetterInkLeastHeight * ink->xHeight && !otherColour(g, *piece)) continue;
        line.text[start + at] = u' ';
        line.glyphs.removeAt(g);
    }
    // A hyphen between two known words that is no ink of their letters («Where-did», a stroke of
    // the scene through the space).
    for (qsizetype at = 1; at + 1 < line.text.size(); ++at) {
        if (line.text.at(at) != u'-' || !line.text.at(at - 1).isLetter() || !line.text.at(at + 1).isLetter()) continue;
        qsizetype from = at, to = at + 1;
        while (from > 0 && line.text.at(from - 1).isLetter()) --from;
        while (to < line.text.size() && line.text.at(to).isLetter()) ++to;
        if (!known(line.text.mid(from, at - from)) || !known(line.text.mid(at + 1, to - at - 1))) continue;
        const qsizetype g = glyphOf(at);
        if (g < 0) continue;
        if (!ink) ink = lineInkOf(line, image);
        if (!ink) return line;
        // No ink of the line under it while the letters beside have theirs, or ink of another
        // colour.
        const InkBlob* piece = pieceUnder(line.glyphs.at(g));
        if (piece ? !otherColour(g, *piece)
                  : g == 0 || g + 1 >= line.glyphs.size() || !pieceUnder(line.glyphs.at(g - 1)) || !pieceUnder(line.glyphs.at(g + 1)))
            continue;
        line.text[at] = u' ';
        line.glyphs.removeAt(g);
    }
    return line;
}

namespace {
// «Ґ» and «Г» in a letter's fill, in shares of its body's box: a stem on the left (its middle
// in the left kGheStemSide of the box, no wider than kGheStemMostWidth) under a bar reaching the
// right edge, nothing under the bar right of the stem; «Ґ»'s bar turns up at its right end by
// at least kGheUpturn of the small letters' height.
constexpr double kGheStemSide = 0.4;
constexpr double kGheStemMostWidth = 0.4;
constexpr double kGheUpturn = 0.08;
constexpr double kGheCapital = 1.3;  // of xh: a capital's stem is at least this tall

// «Ґ», «Г» (capitals where the stem is as tall as a capital's, else small), or none, for the
// letter's `body` in the fill `grey`.
QChar gheShape(const QImage& grey, const InkBlob& body, double xh)
{
    const int w = body.width(), h = body.height();
    if (w < 4 || h < 6) return {};
    auto inkAt = [&](int x, int y) { return grey.constScanLine(y)[x] < 128; };
    // The stem: the columns inked through most of the lower part of the body.
    const int lowerFrom = body.y0 + int(std::lround(0.4 * h));
    int stemLeft = -1, stemRight = -1;
    for (int x = body.x0; x <= body.x1; ++x) {
        int count = 0;
        for (int y = lowerFrom; y <= body.y1; ++y) count += inkAt(x, y);
        if (count >= 0.8 * (body.y1 - lowerFrom + 1)) {
            if (stemLeft < 0) stemLeft = x;
            else if (x != stemRight + 1) return {};  // a second stem
            stemRight = x;
        }
    }
    if (stemLeft < 0 || (stemLeft + stemRight) / 2.0 - body.x0 > kGheStemSide * w
        || stemRight - stemLeft + 1 > kGheStemMostWidth * w)
        return {};
    // Nothing under the bar right of the stem.
    int under = 0;
    for (int y = lowerFrom; y <= body.y1; ++y) {
        for (int x = stemRight + 2; x <= body.x1; ++x) under += inkAt(x, y);
    }
    if (under > 2) return {};
    // The bar's top row just right of the stem and at the right end.
    auto topOf = [&](int from, int to) {
        for (int y = body.y0; y < lowerFrom; ++y) {
            for (int x = std::max(from, body.x0); x <= std::min(to, body.x1); ++x) {
                if (inkAt(x, y)) return y;
            }
        }
        return -1;
    };
    const int barTop = topOf(stemRight + 1, stemRight + std::max(1, w / 6));
    const int endTop = topOf(body.x1 - std::max(1, w / 6), body.x1);
    const int stemTop = topOf(stemLeft, stemRight);
    if (barTop < 0 || endTop < 0 || stemTop < 0) return {};
    // Measured at the stem: the upturn rises over a small letter's top.
    const bool capital = body.y1 - stemTop + 1 >= kGheCapital * xh;
    if (endTop <= barTop - std::max(2.0, kGheUpturn * xh)) return capital ? QChar(u'Ґ') : QChar(u'ґ');
    return capital ? QChar(u'Г') : QChar(u'г');
}
}  // namespace

RecognizedLine TesseractTextRecognizer::withGheByInk(RecognizedLine line, const QImage& image,
                                                     const std::function<bool(const QString&)>& known)
{
    if (line.text.size() < 2 || line.glyphs.size() < 3 || image.isNull() || !known) return line;
    static const QString kGhe = QStringLiteral("ґгҐГ");
    // The words of Cyrillic letters where «ґ» or «г», of either case, in place of a letter
    // makes a known word.
    auto spelledWith = [&](const QString& word, qsizetype at, QChar letter) {
        QString other = word;
        other[at] = letter;
        return other;
    };
    std::vector<LetterRun> words;
    for (const auto& [from, to] : letterRuns(line.text)) {
        const LetterRun run{from, to - from};
        const QString word = line.text.mid(run.start, run.length);
        bool cyrillic = std::all_of(word.cbegin(), word.cend(), [](QChar c) { return c.script() == QChar::Script_Cyrillic; });
        bool candidate = false;
        for (qsizetype k = 0; cyrillic && k < word.size() && !candidate; ++k) {
            if (kGhe.contains(word.at(k))) continue;
            for (const QChar c : kGhe) candidate = candidate || known(spelledWith(word, k, c));
        }
        if (candidate) words.push_back(run);
    }
    if (words.empty()) return line;
    const std::optional<LetterInk> ink = letterInk(line, image);
    if (!ink) return line;
    for (const LetterRun& word : words) {
        const std::vector<const InkBlob*> letters = wordBodies(*ink, line, word.start, word.length, image.size());
        if (letters.empty()) continue;
        const QString read = line.text.mid(word.start, word.length);
        // One letter drawn as «Ґ» or «Г» where that makes a known word: the word takes it.
        QString spelled;
        for (qsizetype k = 0; k < read.size(); ++k) {
            if (kGhe.contains(read.at(k))) continue;
            const QChar drawn = gheShape(ink->grey, *letters.at(std::size_t(k)), ink->xh);
            if (drawn.isNull() || !known(spelledWith(read, k, drawn))) continue;
            if (!spelled.isEmpty()) {
                spelled.clear();
                break;
            }
            spelled = spelledWith(read, k, drawn);
        }
        if (!spelled.isEmpty()) line.text.replace(word.start, word.length, spelled);
    }
    return line;
}

namespace {
constexpr double kShchaTailBelow = 0.15;  // of the small letters' height under the baseline, at least
constexpr double kShchaTailRight = 0.6;   // the tail's ink starts this far into the letter's breadth
}  // namespace

RecognizedLine TesseractTextRecognizer::withShchaByInk(RecognizedLine line, const QImage& image,
                                                       const std::function<bool(const QString&)>& known)
{
    if (line.text.size() < 2 || line.glyphs.size() < 3 || image.isNull() || !known) return line;
    static const QString kSha = QStringLiteral("Шш");
    struct Candidate {
        LetterRun word;
        qsizetype at = 0;  // the letter's place in the word
    };
    std::vector<Candidate> candidates;
    for (const auto& [from, to] : letterRuns(line.text)) {
        const QString word = line.text.mid(from, to - from);
        qsizetype found = -1;
        for (qsizetype k = 0; k < word.size(); ++k) {
            if (!kSha.contains(word.at(k))) continue;
            QString other = word;
            other[k] = word.at(k).isUpper() ? QChar(0x0429) : QChar(0x0449);
            if (!known(other) && !known(other.toLower())) continue;
            // Two places that could take it: the ink must tell which, and it is not asked.
            if (found >= 0) {
                found = -2;
                break;
            }
            found = k;
        }
        if (found >= 0) candidates.push_back(Candidate{LetterRun{from, to - from}, found});
    }
    if (candidates.empty()) return line;
    const std::optional<LetterInk> ink = letterInk(line, image);
    if (!ink) return line;
    for (const Candidate& c : candidates) {
        const std::vector<const InkBlob*> letters = wordBodies(*ink, line, c.word.start, c.word.length, image.size());
        if (qsizetype(letters.size()) != c.word.length) continue;
        const InkBlob& body = *letters.at(std::size_t(c.at));
        // «Щ» is «Ш» with a tail under its right stem, below the baseline.
        const int below = ink->baseline + std::max(2, int(std::lround(kShchaTailBelow * ink->xh)));
        if (body.y1 < below) continue;
        int left = -1;
        for (int y = below; y <= body.y1 && y < ink->grey.height(); ++y) {
            const uchar* row = ink->grey.constScanLine(y);
            for (int x = body.x0; x <= body.x1; ++x) {
                if (row[x] < 128 && (left < 0 || x < left)) left = x;
            }
        }
        if (left < 0 || left < body.x0 + kShchaTailRight * body.width()) continue;
        const QChar read = line.text.at(c.word.start + c.at);
        line.text[c.word.start + c.at] = read.isUpper() ? QChar(0x0429) : QChar(0x0449);
    }
    return line;
}

namespace {
// A «1»'s flag: how much farther its top reaches left of the stem than right, in stem widths.
constexpr double kFlagReach = 0.5;
}  // namespace

RecognizedLine TesseractTextRecognizer::withOneReadForIByInk(RecognizedLine line, const QImage& image, bool english,
                                                             bool ukrainian, const std::function<bool(const QString&)>& known)
{
    if (line.text.size() < 3 || image.isNull() || (!english && !ukrainian) || !known) return line;
    if (std::count_if(line.text.cbegin(), line.text.cend(), [](QChar c) { return c.isDigit(); }) != 1) return line;
    const qsizetype at = line.text.indexOf(u'1');
    if (at < 0 || (at > 0 && !line.text.at(at - 1).isSpace())) return line;
    qsizetype end = at + 1;
    while (end < line.text.size() && line.text.at(end).isLetter()) ++end;
    const QStringView rest = QStringView(line.text).mid(at + 1, end - at - 1);
    auto ofScript = [&](QChar::Script script) {
        return std::all_of(rest.begin(), rest.end(), [script](QChar c) { return c.script() == script && c.isLower(); });
    };
    QString word;
    if (english && rest.isEmpty() && end + 1 < line.text.size() && line.text.at(end) == u' '
        && line.text.at(end + 1).script() == QChar::Script_Latin) {
        // English «I» alone before a word.
        word = QStringLiteral("I");
    } else if (ukrainian && rest.size() >= 2 && ofScript(QChar::Script_Cyrillic)) {
        // Ukrainian «І» opening a word («Іване»).
        word = QChar(0x0406) + rest.toString();
        if (!known(word) && !known(word.toLower())) return line;
    } else {
        return line;
    }
    const GlyphBox* glyph = nullptr;
    for (const GlyphBox& g : std::as_const(line.glyphs)) {
        if (g.start == at && g.length == 1) glyph = &g;
    }
    if (!glyph) return line;
    const std::optional<LineInk> ink = lineInkOf(line, image);
    if (!ink) return line;
    const double xh = ink->xHeight;
    const QRect r = ink->rectOf(glyph->box, image.size());
    const InkBlob* stroke = nullptr;
    for (const InkBlob& b : ink->blobs) {
        if (b.midX() < r.left() || b.midX() > r.right()) continue;
        if (!stroke || b.pixels > stroke->pixels) stroke = &b;
    }
    // A capital's height on the baseline.
    if (!stroke || stroke->height() < kStrokeLeastHeight * xh || stroke->height() > kStrokeMostHeight * xh
        || std::abs(stroke->y1 - ink->baseline) > std::max(1.0, kStrokeOnBaseline * xh))
        return line;
    // The stem's columns at the stroke's middle, and how far its top reaches to either side of
    // them: an «I»'s bar or serifs reach both ways alike, a «1»'s flag only to the left.
    auto span = [&](int y, int from, int to) -> std::optional<std::pair<int, int>> {
        const uchar* row = ink->grey.constScanLine(y);
        int left = -1, right = -1;
        for (int x = std::max(0, from); x <= std::min(ink->grey.width() - 1, to); ++x) {
            if (row[x] >= 128) continue;
            if (left < 0) left = x;
            right = x;
        }
        if (left < 0) return std::nullopt;
        return std::pair{left, right};
    };
    const int h = stroke->height();
    std::vector<double> lefts, rights;
    for (int y = stroke->y0 + h * 2 / 5; y <= stroke->y0 + h * 3 / 5; ++y) {
        if (const auto s = span(y, stroke->x0, stroke->x1)) {
            lefts.push_back(s->first);
            rights.push_back(s->second);
        }
    }
    if (lefts.empty()) return line;
    const double stemLeft = medianOf(lefts), stemRight = medianOf(rights);
    const double stem = stemRight - stemLeft + 1;
    if (stem > kStrokeMostWidth * xh) return line;
    // A thin flag's fill may break off the stem: the top's ink as far from it as the widest stem.
    const int reach = int(std::lround(kStrokeMostWidth * xh));
    int topLeft = stroke->x1, topRight = stroke->x0;
    for (int y = stroke->y0; y <= stroke->y0 + h / 4; ++y) {
        if (const auto s = span(y, int(stemLeft) - reach, int(stemRight) + reach)) {
            topLeft = std::min(topLeft, s->first);
            topRight = std::max(topRight, s->second);
        }
    }
    const double leftOut = stemLeft - topLeft, rightOut = topRight - stemRight;
    if (leftOut > rightOut + std::max(1.0, kFlagReach * stem)) return line;
    line.text.replace(at, end - at, word);
    return line;
}

namespace {
// How far over the small letters' top a word's first letter may reach and still be small, in
// their height: a capital stands a third of it or more above them.
constexpr double kSmallFirstLetterRise = 0.15;
}  // namespace

RecognizedLine TesseractTextRecognizer::withSmallFirstLettersByInk(RecognizedLine line, const QImage& image,
                                                                   const std::function<bool(const QString&)>& known)
{
    if (line.text.size() < 3 || line.glyphs.size() < 3 || image.isNull() || !known) return line;
    // Small letters drawn as their capitals are, only smaller («й»'s breve reaches over the
    // others' top; the dots of «і», «ї» and «ё» stand apart over their bodies).
    static const QString kAlike = QStringLiteral("вгджзиклмнопстхцчшщъыьэюяёєіїcosvwxz");
    std::vector<LetterRun> words;
    for (const auto& [from, to] : letterRuns(line.text)) {
        const QChar first = line.text.at(from);
        if (from == 0 || !line.text.at(from - 1).isSpace() || !first.isUpper()
            || !kAlike.contains(first.toLower()))
            continue;
        const QStringView rest = QStringView(line.text).mid(from + 1, to - from - 1);
        if (!std::all_of(rest.begin(), rest.end(), [](QChar c) { return c.isLower(); })) continue;
        // Inside a sentence: after a word or a comma.
        qsizetype before = from - 1;
        while (before >= 0 && line.text.at(before).isSpace()) --before;
        if (before < 0 || !(line.text.at(before).isLetter() || line.text.at(before) == u',')) continue;
        QString small = line.text.mid(from, to - from);
        small[0] = first.toLower();
        if (known(small)) words.push_back(LetterRun{from, to - from});
    }
    if (words.empty()) return line;
    const std::optional<LetterInk> ink = letterInk(line, image);
    if (!ink) return line;
    for (const LetterRun& word : words) {
        const std::vector<const InkBlob*> letters = wordBodies(*ink, line, word.start, word.length, image.size());
        if (qsizetype(letters.size()) != word.length) continue;
        const InkBlob& first = *letters.front();
        if (first.y0 >= ink->top - kSmallFirstLetterRise * ink->xh && first.y1 <= ink->baseline + kSmallFirstLetterRise * ink->xh)
            line.text[word.start] = line.text.at(word.start).toLower();
    }
    return line;
}

RecognizedLine TesseractTextRecognizer::withClosingMarksMended(RecognizedLine line, bool spacedMarks)
{
    static const QString kEnds = QStringLiteral(".?!\u2026");
    static const QString kOpeningQuotes = QStringLiteral("\"\u201C\u201E\u00AB");
    static const QString kClosingQuotes = QStringLiteral("\"\u201D\u00BB");
    auto isMark = [](QChar c) { return !c.isLetterOrNumber() && !c.isSpace(); };
    while (!line.text.isEmpty() && line.text.back().isSpace()) line.text.chop(1);
    // Marks alone after the last sentence end («porão? .»): no new sentence opens with them.
    for (qsizetype i = line.text.size() - 1; i > 0; --i) {
        const QChar c = line.text.at(i);
        if (c.isLetterOrNumber()) break;
        if (c.isSpace() && kEnds.contains(line.text.at(i - 1))) {
            if (std::all_of(line.text.cbegin() + i, line.text.cend(), [&](QChar m) { return m.isSpace() || isMark(m); }))
                dropCharacters(line, i, line.text.size() - i);
            break;
        }
    }
    // A closing quote just before the line's last mark that no quote opened («porão”?»).
    const qsizetype last = line.text.size() - 1;
    if (last >= 2 && kEnds.contains(line.text.at(last)) && kClosingQuotes.contains(line.text.at(last - 1))
        && line.text.at(last - 2).isLetter()) {
        const QStringView before = QStringView(line.text).left(last - 1);
        const bool opened = std::any_of(before.begin(), before.end(), [&](QChar c) { return kOpeningQuotes.contains(c); });
        if (!opened) dropCharacters(line, last - 1, 1);
    }
    // A word of closing marks alone after a word's letters («Tomás ?»): these languages write
    // them without a space.
    if (!spacedMarks) {
        static const QString kClosing = QStringLiteral("?!.,;:\u2026");
        for (qsizetype i = line.text.size() - 1; i > 1; --i) {
            if (!line.text.at(i).isSpace() || !line.text.at(i - 1).isLetter()) continue;
            qsizetype end = i + 1;
            while (end < line.text.size() && kClosing.contains(line.text.at(end))) ++end;
            if (end == i + 1 || (end < line.text.size() && !line.text.at(end).isSpace())) continue;
            // Not an ellipsis opening a sentence that goes on.
            if (line.text.at(i + 1) == u'.' && end - i - 1 >= 2 && end < line.text.size()) continue;
            // Nor a sentence's end before a small letter: a letter read as a mark.
            if (end < line.text.size() && kEnds.contains(line.text.at(end - 1)) && end + 1 < line.text.size()
                && line.text.at(end + 1).isLower())
                continue;
            dropCharacters(line, i, 1);
        }
    }
    return line;
}

QString TesseractTextRecognizer::withOpeningQuestionMarkRead(QString t, const std::function<bool(const QString&)>& known)
{
    // The letters a small «¿» drawn close to a word's first letter is read as.
    static const QString kLookAlikes = QStringLiteral("aiegcjz\u00A1");
    static const QString kEnds = QStringLiteral(".?!\u2026");
    qsizetype start = 0;
    while (start < t.size()) {
        while (start < t.size() && t.at(start).isSpace()) ++start;
        qsizetype end = start;
        while (end < t.size() && !kEnds.contains(t.at(end))) ++end;
        if (end >= t.size()) break;
        const bool question = t.at(end) == u'?';
        const QStringView sentence = QStringView(t).mid(start, end - start);
        if (question && !sentence.contains(u'\u00BF') && sentence.size() > 2 && kLookAlikes.contains(sentence.at(0))) {
            qsizetype wordEnd = start;
            while (wordEnd < end && t.at(wordEnd).isLetter()) ++wordEnd;
            const QString word = t.mid(start, wordEnd - start);
            const QString rest = word.mid(1);
            // A sentence opens with a capital: a small first letter before a known word is the
            // mark («adónde» is a word too, but not one opening a question).
            if (rest.size() >= 3 && rest.at(0).isLetter() && (known(rest) || known(rest.toLower()))) {
                QString opened = rest;
                opened[0] = opened.at(0).toUpper();
                t.replace(start, word.size(), QStringLiteral("\u00BF") + opened);
            }
        }
        start = end + 1;
    }
    return t;
}

Result<QList<RecognizedLine>> TesseractTextRecognizer::recognize(const QImage& image, const RecognitionOptions& options)
{
    const QString set = languageSet(options.languages, installedLanguages());
    if (set.isEmpty()) {
        return Failure{FailureKind::Unsupported,
                       QStringLiteral("Нет распознавания текста для выбранного языка. Установите пакет tesseract-ocr для него."),
                       QStringLiteral("ocr: no installed model for %1").arg(options.languages.join(QLatin1Char(',')))};
    }
    if (image.isNull() || image.width() < 2 || image.height() < 2) return QList<RecognizedLine>{};

    const tesseract::PageSegMode mode =
        options.level == RecognitionLevel::Accurate ? kZoneSegmentation : kScreenSegmentation;
    const bool ukrainian = set.split(QLatin1Char('+')).contains(QLatin1String("ukr"));
    Worker& worker = workerFor(set);
    Deadline deadline;
    if (options.timeLimitSeconds > 0)
        deadline = std::chrono::steady_clock::now()
            + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(options.timeLimitSeconds));
    // With several models Tesseract reads a line again with every other model whenever a word
    // of it is unsure, which the marks and specks of a busy ground always are: two to three
    // times the work. So the first reading has the models of the first one's script, the second
    // every model, and the later ones (a pale or wide outline, the pieces beside a line) the
    // first model alone when it read most of the text.
    // A subtitle zone keeps the characters the engine weighed for each glyph besides the one it
    // read, so that a word the dictionary does not know can be spelled anew from them: about 6 %
    // more time (the decoder runs a few more beams; the network's pass stays one). A screenshot
    // for the zone finder needs no spelling.
    const char* choiceMode = options.level == RecognitionLevel::Accurate ? "2" : "0";
    // The lines' inks that the last rules read, measured ahead where the lines stand.
    LineInks lineInks;
    const LineInks::Scope lineInksRead(lineInks);
    Worker* reader = &worker;
    auto startReading = [&](const PreparedImage& prepared) {
        return readInBands(bandWorkersFor(*reader), prepared, image.size(),
                           [mode, ukrainian, deadline, choiceMode](tesseract::TessBaseAPI* api, const QImage& grey,
                                                                   QSize frame, QRect crop) {
                               if (api) api->SetVariable("lstm_choice_mode", choiceMode);
                               return recognizeWith(api, grey, frame, crop, mode, ukrainian, deadline);
                           });
    };
    auto read = [&](const PreparedImage& prepared) { return startReading(prepared).get(); };
    // A piece of the frame (a line's end or start, a word, a name, what stands beside a line)
    // read as one line. Its words are not spelled anew: no second choices, whatever the
    // engine weighed last.
    auto readPiece = [frame = image.size(), ukrainian, deadline](Worker* by, const QImage& grey, QRect crop) {
        return by->run<Recognition>([&grey, crop, frame, ukrainian, deadline](tesseract::TessBaseAPI* api) {
            if (api) api->SetVariable("lstm_choice_mode", "0");
            return recognizeWith(api, grey, frame, crop, tesseract::PSM_SINGLE_LINE, ukrainian, deadline);
        });
    };
    // The ground decides first; where that reading is unsure (a bright or busy scene behind an
    // outlined line), light text is read again as what its outline encloses, and the reading
    // with more confident text wins. A flat dark ground needs no second look.
    // Even a confident reading may have missed part of a line, such as a coloured name before
    // it that the ground's threshold took for the scene: when the outlined ink reaches well
    // beyond the lines read, that part is read too; so is a line with a gap between two words
    // where a word was lost.
    // The dictionaries of the languages read, for choosing between two readings of a word.
    const QStringList dictionaries = dictionaryLanguages(set);
    // A dictionary knows only words of its own script: the Ukrainian one takes any word in
    // Latin letters for correct («cuir», «xqzvw»).
    const KnownWord known = [this, &dictionaries](const QString& word) {
        return std::any_of(dictionaries.cbegin(), dictionaries.cend(), [&](const QString& language) {
            return ofDictionaryScript(word, language) && m_spelling.hasDictionary(language)
                && m_spelling.isCorrect(word, language);
        });
    };
    // What the outline encloses is prepared on a thread of its own from the start, beside the
    // ground's picture: the outline's reading, which most pictures need, waits for it, and it
    // costs several times what the ground's does. A flat dark ground, found only once the
    // ground's picture is made, leaves it unused.
    const PreparedLater enclosedAhead = options.level == RecognitionLevel::Accurate
                                            ? PreparedLater([image, level = options.level] {
                                                  return preparedImage(image, level, Polarity::EnclosedLight);
                                              })
                                            : PreparedLater{};
    const PreparedImage prepared = preparedImage(image, options.level);
    // The models of the other script come with the second reading; where none follows, the
    // picture is read again with them when a word may be theirs read as look-alikes.
    const QString firstModels = firstScriptModels(set);
    if (firstModels != set) reader = &workerFor(firstModels);
    // Two models of one script («ukr+rus») read each line twice: the first reading has the
    // first model alone; its script's models read the picture again where that reading is not
    // whole and no reading of the outline follows (the outline's has every model).
    const bool leadAlone = firstModels.contains(QLatin1Char('+'));
    if (leadAlone) reader = &workerFor(firstModels.section(QLatin1Char('+'), 0, 0));
    std::future<Recognition> firstReading = startReading(prepared);
    // What the outline encloses, which every picture but a flat dark ground's needs next.
    const bool outlined = !prepared.settled && options.level == RecognitionLevel::Accurate;
    const auto enclosedImage = std::make_shared<const PreparedImage>(outlined ? enclosedAhead.get() : PreparedImage{});
    const PreparedImage& enclosed = *enclosedImage;
    // The outline's reading starts beside the first one, on every model's engine where the
    // first reading has the first script's, on a second engine of the set where the models are
    // all of one script: most pictures with an outline need it read, and the two readings then
    // take the time of one. Once the first reading is found sure, it stops between two words
    // (the picture and the flag are the job's to keep).
    reader = &worker;
    const auto outlineNotNeeded = std::make_shared<std::atomic<bool>>(false);
    // A stopped reading has ended before the zone's answer goes out, so that none runs on once
    // the caller has it (and may end the process: a reading running through the engines'
    // teardown crashes it).
    struct StoppedReadings {
        std::vector<std::future<Recognition>> readings;
        ~StoppedReadings()
        {
            for (std::future<Recognition>& reading : readings) reading.wait();
        }
    } stopped;
    std::optional<std::future<Recognition>> outlineReading;
    Worker& beside = firstModels != set ? worker : besideWorkerFor(set);
    // Not on a clearly dark ground nor on a page: there the ground's own threshold leaves whole
    // letters and reads most lines sure, and the outline's reading would mostly be stopped. Once
    // started it reads on to the end of the line at hand (Tesseract looks at its stop between
    // lines), so a stopped reading costs about what a whole one does. Where the first reading
    // has only the first script's models and the last zone's text was of another script, this
    // zone's first reading is likely unsure on any ground and the outline's reading, on every
    // model, the one that reads it: it starts beside the first there.
    const bool otherScriptLikely = firstModels != set && m_otherScriptLed.load();
    if (outlined && !(prepared.plainGround && !otherScriptLikely))
        outlineReading = readInBands(bandWorkersFor(beside), enclosed, image.size(),
                                     [outlineNotNeeded, mode, ukrainian, deadline, choiceMode](
                                         tesseract::TessBaseAPI* api, const QImage& grey, QSize frame, QRect crop) {
                                         if (api) api->SetVariable("lstm_choice_mode", choiceMode);
                                         return recognizeWith(api, grey, frame, crop, mode, ukrainian, deadline,
                                                              outlineNotNeeded.get());
                                     });
    // Every such picture is tried on its letters darker than the ground too: prepared here,
    // while the engines read.
    const PreparedImage darker = outlined ? preparedImage(image, options.level, Polarity::DarkerThanGround) : PreparedImage{};
    // So is the fill its ring seals, which only such a pale ground out of focus needs.
    // The same fill with the text brought back into focus, which the fill's last reading may ask
    // for: prepared on a thread of its own beside it and the engines' readings.
    std::optional<PreparedAhead> refocusedAhead;
    if (!darker.ink.isEmpty()) {
        std::vector<PreparedAhead::Job> jobs;
        jobs.push_back([image, ink = darker.ink, around = darker.lineHeight, level = options.level] {
            return preparedImage(refocusedAround(image, ink, around), level, Polarity::RingSealedFill);
        });
        refocusedAhead.emplace(std::move(jobs));
    }
    // The fill its ring seals, prepared on a thread of its own.
    auto sealedFillLater = [&image, level = options.level] {
        return PreparedLater([image, level] { return preparedImage(image, level, Polarity::RingSealedFill); });
    };
    // On a thread of its own too: the fill is read only after the outline's reading.
    const PreparedLater fillAhead = darker.ink.isEmpty() ? PreparedLater{} : sealedFillLater();
    Recognition recognition = firstReading.get();
    // The sealed fill that a word the readings leave unknown asks for (below) costs about what a
    // reading does to prepare: where the first reading already holds such a word, it is prepared
    // from now on, on a thread of its own while the outline's reading runs.
    const PreparedLater sealedEarly =
        outlined && darker.ink.isEmpty() && !recognition.timedOut && asksForSealedFill(recognition, known)
            ? sealedFillLater()
            : PreparedLater{};
    auto needsSecondReading = [&] {
        return outlined && !recognition.engineMissing && !recognition.timedOut
            && ((!confident(recognition.lines) && !readWhole(recognition, known))
                || reachesBeyond(enclosed, recognition.lines, image.size())
                || leavesGap(recognition, image.size()));
    };
    bool secondReading = needsSecondReading();
    if (leadAlone && !secondReading && !recognition.engineMissing && !recognition.timedOut
        && !readWhole(recognition, known)) {
        reader = &workerFor(firstModels);
        recognition = read(prepared);
        reader = &worker;
        secondReading = needsSecondReading();
    }
    // Every reading of the picture, for the words they read alike.
    std::vector<Recognition> readings{recognition};
    if (outlineReading && !secondReading) {
        *outlineNotNeeded = true;
        stopped.readings.push_back(std::move(*outlineReading));
        outlineReading.reset();
    }
    // An unsure first reading often stays unsure after the outline's: the picture with the
    // fill's edges counted as fill is prepared while the outline is read, on a thread of its own:
    // the outline's reading, once done, need not wait for it.
    PreparedLater wideAhead;
    if (outlineReading && !confident(recognition.lines))
        wideAhead = PreparedLater([image, level = options.level] { return preparedImage(image, level, Polarity::EnclosedWide); });
    // It is read at once on the engine the readings after the outline's are likely to have
    // (below), where that engine is not the one reading the outline; the reading stops when the
    // outline's leaves the zone sure or the later readings go to another engine.
    // Only where the first reading found the zone in pieces (a busy scene's marks read as lines
    // of their own): a zone read as one unsure line, a threshold's hollow letters, is mostly
    // made sure by the outline, and the wide reading would be stopped after its line.
    Worker* wideReader = &worker;
    if (set.contains(QLatin1Char('+')) && leadingLanguage(recognition) == set.section(QLatin1Char('+'), 0, 0))
        wideReader = &workerFor(set.section(QLatin1Char('+'), 0, 0));
    const auto wideNotNeeded = std::make_shared<std::atomic<bool>>(false);
    std::optional<std::future<Recognition>> wideReading;
    // The engine takes the picture once it is ready; a picture without ink is not read.
    if (wideAhead && wideReader != &beside && recognition.lines.size() > 1)
        wideReading = wideReader->start<Recognition>([wideAhead, wideNotNeeded, frame = image.size(), mode, ukrainian,
                                                      deadline, choiceMode](tesseract::TessBaseAPI* api) {
            const PreparedImage& wide = wideAhead.get();
            if (wide.ink.isEmpty()) return Recognition{};
            if (api) api->SetVariable("lstm_choice_mode", choiceMode);
            return recognizeWith(api, wide.grey, frame, wide.crop, mode, ukrainian, deadline, wideNotNeeded.get());
        });
    if (firstModels != set && !secondReading && !recognition.engineMissing && !recognition.timedOut
        && hasOtherScriptLookAlike(recognition, known))
        recognition = read(prepared);
    // The readings after the second go to the first model alone when it read most of the
    // first reading and of the second.
    const QString firstModel = set.section(QLatin1Char('+'), 0, 0);
    Worker* alone = &worker;
    if (set.contains(QLatin1Char('+')) && leadingLanguage(recognition) == firstModel) alone = &workerFor(firstModel);
    if (!recognition.engineMissing && !recognition.timedOut && !prepared.settled && options.level == RecognitionLevel::Accurate) {
        const bool sure = confident(recognition.lines);
        if ((!sure && !readWhole(recognition, known)) || reachesBeyond(enclosed, recognition.lines, image.size())
            || leavesGap(recognition, image.size())) {
            Recognition other = outlineReading ? outlineReading->get() : read(enclosed);
            if (!other.timedOut) readings.push_back(other);
            if (leadingLanguage(other) != firstModel) alone = &worker;
            // A confident first reading gives way only to a clearly better one: two readings of
            // the same words differ by a hair of confidence, and the outline's may have lost a
            // full stop or a comma that the first one kept.
            const double margin = sure ? kClearlyBetter : 1.0;
            // A second reading stopped at the deadline leaves the first one standing.
            if (!other.timedOut && weight(other.lines) > margin * weight(recognition.lines)) std::swap(recognition, other);
            // A glued word first: compared word by word, it would give way to one of its parts.
            if (!other.timedOut) withGluedWordsSplit(recognition, other, known);
            if (!other.timedOut) withGluedWordsSpacedAsOther(recognition, other, known, image.size());
            if (!other.timedOut) withSurerWords(recognition, other, known);
            // A word the winner lost in the middle of a line, where the other reading saw one.
            if (!other.timedOut) withGapsFilled(recognition, other, known, image.size());
            // The reading that lost may still have seen a line's edge better: a first letter
            // («Щ» of «Щит») or a closing full stop the winner cut off.
            // Not where the winner read another piece of the row: that piece holds those letters.
            auto pieceBeside = [&recognition](const RecognizedLine& line, const RecognizedLine& seen) {
                return std::any_of(recognition.lines.cbegin(), recognition.lines.cend(), [&](const RecognizedLine& piece) {
                    return &piece != &line && sameRow(piece.box, line.box)
                        && ((piece.box.minX >= line.box.midX() && piece.box.minX < seen.box.maxX)
                            || (piece.box.maxX <= line.box.midX() && piece.box.maxX > seen.box.minX));
                });
            };
            for (RecognizedLine& line : recognition.lines) {
                for (const RecognizedLine& seen : std::as_const(other.lines)) {
                    if (seen.confidence >= 0.4f && line.confidence >= 0.4f && sameRow(seen.box, line.box)
                        && !pieceBeside(line, seen))
                        widenedByEdges(line, seen);
                }
            }
        }
        reader = alone;
        // On a sharp ground a word the outline's reading left unknown mostly stays so: the sealed
        // fill it asks for is prepared on a thread of its own while the later readings run.
        const PreparedLater sealedAhead =
            darker.ink.isEmpty() && !recognition.timedOut && asksForSealedFill(recognition, known)
                ? (sealedEarly ? sealedEarly : sealedFillLater())
                : PreparedLater{};
        // The fill's reading starts here, on a second engine of the models that read from now
        // on, beside the soft, wide and darker-than-ground readings; it stops where the zone's
        // reading ran out of time before it is weighed.
        const auto fillNotNeeded = std::make_shared<std::atomic<bool>>(false);
        std::optional<std::future<Recognition>> fillReading;
        const PreparedImage noFill;
        const PreparedImage& fillImage = fillAhead ? fillAhead.get() : noFill;
        if (!fillImage.ink.isEmpty())
            fillReading = besideWorkerFor(alone->languages())
                              .start<Recognition>([fillAhead, fillNotNeeded, frame = image.size(), mode, ukrainian,
                                                   deadline, choiceMode](tesseract::TessBaseAPI* api) {
                                  if (api) api->SetVariable("lstm_choice_mode", choiceMode);
                                  const PreparedImage& fill = fillAhead.get();
                                  return recognizeWith(api, fill.grey, frame, fill.crop, mode, ukrainian, deadline,
                                                       fillNotNeeded.get());
                              });
        // Nothing clear yet: perhaps a thin outline that a blur has made pale.
        // Unsure, with a long word no dictionary knows: the outline's reading may have glued words
        // where a vivid ground between them passed for fill, which the paler outline keeps apart.
        const bool nothing = weight(recognition.lines) == 0;
        const bool glued = !nothing && !confident(recognition.lines) && holdsLongUnknownWord(recognition, known);
        if (nothing || glued) {
            Recognition soft = read(preparedImage(image, options.level, Polarity::EnclosedSoft));
            if (!soft.timedOut) readings.push_back(soft);
            if (nothing) {
                if (weight(soft.lines) > 0) recognition = std::move(soft);
            } else if (!soft.timedOut) {
                withGluedWordsSplit(recognition, soft, known);
            }
        }
        // Still unsure: thin strokes lose their edges, which the outline dims, to the fill's
        // level; read with those edges counted as fill.
        const PreparedImage wideImage = confident(recognition.lines) || readWhole(recognition, known) ? PreparedImage{}
                                        : wideAhead ? wideAhead.get()
                                                    : preparedImage(image, options.level, Polarity::EnclosedWide);
        if (wideReading && (wideImage.ink.isEmpty() || reader != wideReader)) {
            *wideNotNeeded = true;
            stopped.readings.push_back(std::move(*wideReading));
            wideReading.reset();
        }
        if (!wideImage.ink.isEmpty()) {
            Recognition wide = wideReading ? wideReading->get() : read(wideImage);
            if (!wide.timedOut) readings.push_back(wide);
            // Edges counted as fill may also close the gaps between words: a reading that
            // glued words together is no better, however many letters it holds.
            auto words = [](const QList<RecognizedLine>& lines) {
                qsizetype count = 0;
                for (const RecognizedLine& line : lines) {
                    if (line.confidence >= 0.4f) count += line.text.count(QLatin1Char(' ')) + 1;
                }
                return count;
            };
            if (!wide.timedOut && weight(wide.lines) > weight(recognition.lines)
                && 5 * words(wide.lines) >= 4 * words(recognition.lines))
                std::swap(recognition, wide);
            if (!wide.timedOut) withGluedWordsSplit(recognition, wide, known);
            if (!wide.timedOut) withSurerWords(recognition, wide, known);
        }
        withLettersDarkerThanGround(recognition, image, darker, read, known);
        const bool fillWon =
            withRingSealedFillRead(recognition, image, fillImage, [&fillReading] { return fillReading->get(); }, known);
        if (fillReading && fillReading->valid()) {
            *fillNotNeeded = true;
            stopped.readings.push_back(std::move(*fillReading));
        }
        auto refocused = [&refocusedAhead] { return refocusedAhead->take(0); };
        std::function<PreparedImage()> wholeLetters = [&] {
            return preparedImage(refocusedAround(image, darker.ink, darker.lineHeight), options.level, Polarity::RingAndFill);
        };
        withRefocusedFillRead(recognition, image, darker, fillWon, std::function<PreparedImage()>(refocused),
                              wholeLetters, read, known);
        withSealedFillOnUnknownWords(
            recognition, darker,
            [&] {
                return sealedAhead ? sealedAhead.get()
                                   : preparedImage(image, options.level, Polarity::RingSealedFill);
            },
            image.size(), read, known);
    }
    // A word neither reading spelled right may still be among the engine's own second thoughts.
    if (options.level == RecognitionLevel::Accurate) {
        withChoicesSpelled(recognition, known);
        withSmallFirstLettersChosen(recognition, known);
    }
    if (options.level == RecognitionLevel::Accurate) withGluedWordsVoted(recognition, readings, known);
    if (options.level == RecognitionLevel::Accurate) withGluedWordsParted(recognition, known, image.size());
    // The lines are mostly read now: their inks are measured while the engines read the last pieces.
    if (options.level == RecognitionLevel::Accurate) lineInks.measureAhead(recognition.lines, image);
    if (!recognition.engineMissing && !prepared.settled && options.level == RecognitionLevel::Accurate) {
        // What the outline encloses first; where that reads unsure (the scene's dark streaks
        // enclosed with the letters), the ground's threshold of the row alone.
        auto readEnd = [&](const TailRegion& region, Polarity polarity) -> std::optional<RecognizedLine> {
            PreparedImage tail = preparedImage(image.copy(region.rect), options.level, polarity, true);
            if (tail.ink.isEmpty() || region.rect.left() + tail.ink.right() + 1 < region.lineEnd + kMarkLeastBeyond * region.height)
                return std::nullopt;
            tail.crop.translate(region.rect.topLeft());
            Recognition read = readPiece(reader, tail.grey, tail.crop);
            if (read.lines.size() != 1) return std::nullopt;
            return std::move(read.lines.first());
        };
        withLineEndsRead(recognition, image.size(), known, [&](const TailRegion& region) -> std::optional<RecognizedLine> {
            std::optional<RecognizedLine> end = readEnd(region, Polarity::EnclosedLight);
            if (end && end->confidence >= kTailConfidence) return end;
            if (!end) return std::nullopt;
            end = readEnd(region, Polarity::ByGround);
            if (end && end->confidence >= kTailConfidence) return end;
            return std::nullopt;
        });
    }
    if (!recognition.engineMissing && !prepared.settled && options.level == RecognitionLevel::Accurate) {
        // The opening word with what stands before it: as what the outline encloses, then, where
        // that reads unsure, by the ground's threshold of the row alone.
        auto readStart = [&](const TailRegion& region, Polarity polarity, Worker* by) -> std::optional<RecognizedLine> {
            PreparedImage start = preparedImage(image.copy(region.rect), options.level, polarity, true);
            if (start.ink.isEmpty()) return std::nullopt;
            start.crop.translate(region.rect.topLeft());
            Recognition read = readPiece(by, start.grey, start.crop);
            if (read.lines.size() != 1 || read.lines.first().confidence < kTailConfidence) return std::nullopt;
            return std::move(read.lines.first());
        };
        // What the outline encloses first, the ground's threshold where that reads nothing sure.
        auto readRegion = [&](Worker* by) {
            return [&readStart, by](const TailRegion& region) {
                std::optional<RecognizedLine> read = readStart(region, Polarity::EnclosedLight, by);
                return read ? read : readStart(region, Polarity::ByGround, by);
            };
        };
        withLineStartsRead(recognition, image.size(), known, readRegion(reader));
        withTwoWayWordsReadAlone(recognition, image.size(), known, readRegion(reader));
        withRowPiecesReadTogether(recognition, image.size(), known, readRegion(reader));
        withRespelledWordsReadAlone(recognition, image.size(), known, readRegion(reader));
        // The fill of a word's letters in the colour they are drawn in, for words glued where
        // the scene's streaks cross the outline.
        auto readAsFill = [&readStart, by = reader](const TailRegion& region) {
            return readStart(region, Polarity::EnclosedColour, by);
        };
        withGluedWordsReadApart(recognition, image.size(), known, readRegion(reader), readAsFill);
        // A word of the other script inside a line of the first script's, by that script's models.
        if (firstModels != set) {
            Worker* first = &workerFor(firstModels);
            const bool cyrillicFirst = firstModels.contains(QLatin1String("rus")) || firstModels.contains(QLatin1String("ukr"));
            // On a pale ground out of focus the word's own picture cut out reads nothing: its
            // letters brought back into focus are read as the fill with its ring, then as ink
            // darker than the ground, where the first reading gives no word the dictionary knows.
            std::optional<QImage> sharper;
            auto readRefocused = [&, first](Polarity polarity) -> ReadTail {
                return [&, first, polarity](const TailRegion& region) -> std::optional<RecognizedLine> {
                    if (!sharper) sharper = refocusedAround(image, darker.ink, darker.lineHeight);
                    PreparedImage word = preparedImage(sharper->copy(region.rect), options.level, polarity, true);
                    if (word.ink.isEmpty()) return std::nullopt;
                    word.crop.translate(region.rect.topLeft());
                    Recognition read = readPiece(first, word.grey, word.crop);
                    if (read.lines.size() != 1) return std::nullopt;
                    return std::move(read.lines.first());
                };
            };
            QList<ReadTail> readWord{readRegion(first)};
            if (!darker.ink.isEmpty()) readWord << readRefocused(Polarity::RingAndFill) << readRefocused(Polarity::DarkerThanGround);
            withOtherScriptWordsRead(recognition, image.size(), known,
                                     cyrillicFirst ? QChar::Script_Cyrillic : QChar::Script_Latin, readWord);
        }
        // A one-letter word lost between two words, or read as a mark, in a Cyrillic line.
        const bool russianSet = set.split(QLatin1Char('+')).contains(QLatin1String("rus"));
        if (ukrainian || russianSet)
            withLoneLettersRead(recognition, image.size(), known, ukrainian ? u"авзійоуя" : u"авикосуя", readRegion(reader));
    }
    if (!recognition.engineMissing && !prepared.settled && options.level == RecognitionLevel::Accurate) {
        // Beside each line that counts, the part of its row that the reading left out: read
        // as light text first, then, when that finds no clear text, as a coloured fill.
        auto readSide = [&](const SideRegion& region, double lineHeight, PreparedImage side) -> std::optional<RecognizedLine> {
            // The region is the line's box with a margin above and below (1.7 of its height),
            // of a stretched box still as tall as the letters' line would make it.
            if (side.ink.isEmpty() || side.lineHeight * 4 < std::min(double(region.rect.height()), 1.7 * lineHeight))
                return std::nullopt;
            // A name or a word is at least two letters wide and no taller than the line's own
            // letters; a speck, a stroke of the scene or a taller shape is not read.
            if (side.ink.width() < kSidePieceWidth * lineHeight || side.lineHeight > kSideMostHeight * lineHeight)
                return std::nullopt;
            // The piece's ink must reach to within a short gap of the line.
            const int gap = region.left ? region.rect.width() - (side.ink.right() + 1) : side.ink.left();
            if (gap > kSideMostGap * lineHeight) return std::nullopt;
            side.crop.translate(region.rect.topLeft());
            // A piece joins its line after the words are spelled.
            Recognition piece = readPiece(reader, side.grey, side.crop);
            if (piece.lines.size() != 1) return std::nullopt;
            RecognizedLine& found = piece.lines.first();
            if (found.confidence < kSideConfidence || !mostlyLetters(found.text)) return std::nullopt;
            return std::move(found);
        };
        // A line opening with marks, such as the last letters of a name before it read as
        // «>», begins where its words do: the name's piece reaches up to them, and the marks
        // do not stand between it and the line.
        QList<RecognizedLine> lines = recognition.lines;
        const bool english = set.split(QLatin1Char('+')).contains(QLatin1String("eng"));
        for (RecognizedLine& line : lines) {
            RecognizedLine opened = line;
            opened.text = withLoneStrokesRead(opened.text, english, ukrainian);
            opened = withStrayMarksDropped(std::move(opened));
            if (opened.text.size() == line.text.size() || opened.glyphs.isEmpty()) continue;
            const double left = opened.glyphs.first().box.minX;
            if (left > opened.box.minX && left < opened.box.maxX) opened.box.minX = left;
            line = std::move(opened);
        }
        struct Side {
            qsizetype line;
            SideRegion region;
            double lineHeight;
        };
        std::vector<Side> sides;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines.at(i).confidence < 0.4f || !mostlyLetters(lines.at(i).text)) continue;
            const double lineHeight = lettersLineHeight(lines.at(i), image.size());
            for (const SideRegion& region : sideRegions(lines.at(i), lines, image.size()))
                sides.push_back(Side{i, region, lineHeight});
        }
        // Each part as light text, as a coloured fill and, for a thin outline blurred on a pale
        // ground which neither finds, as letters darker as a whole than the ground around them:
        // all prepared ahead, read in that order until one holds clear text.
        constexpr std::array kSidePolarities{Polarity::EnclosedLight, Polarity::EnclosedColour,
                                             Polarity::DarkerThanGround};
        std::vector<PreparedAhead::Job> jobs;
        for (const Side& side : sides) {
            for (const Polarity polarity : kSidePolarities)
                jobs.push_back([&image, rect = side.region.rect, level = options.level, polarity] {
                    return preparedImage(image.copy(rect), level, polarity, false, false);
                });
        }
        PreparedAhead ahead(std::move(jobs));
        for (std::size_t k = 0; k < sides.size(); ++k) {
            const Side& side = sides.at(k);
            std::optional<RecognizedLine> piece;
            for (std::size_t p = 0; p < kSidePolarities.size() && !piece; ++p)
                piece = readSide(side.region, side.lineHeight, ahead.take(k * kSidePolarities.size() + p));
            if (!piece) continue;
            // The room after a line of the row may hold that line's last letters again.
            for (const RecognizedLine& abutting : lines) {
                if (abutting.confidence < 0.4f || !sameRow(abutting.box, lines.at(side.line).box)
                    || framePixels(abutting.box, image.size()).right() + 1 != side.region.rect.left() || piece->glyphs.isEmpty())
                    continue;
                const int startsAt = framePixels(piece->glyphs.first().box, image.size()).left();
                piece = TesseractTextRecognizer::withEchoedEndDropped(std::move(*piece), abutting.text,
                                                                      startsAt - side.region.rect.left(), side.lineHeight);
                break;
            }
            if (piece->text.isEmpty()) continue;
            if (side.region.left) recognition.lines[side.line] = lines.at(side.line);
            joinPiece(recognition.lines[side.line], std::move(*piece), side.region.left);
        }
    }
    if (!recognition.engineMissing && !prepared.settled && options.level == RecognitionLevel::Accurate) {
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        // A name read apart.
        auto readLine = [&](const QImage& grey, QRect region) { return readPiece(&worker, grey, region); };
        for (RecognizedLine& line : recognition.lines) {
            if (line.confidence < 0.4f) continue;
            const RecognizedLine before = line;
            withNameReadApart(line, rgb, readLine);
            if (lostKnownName(before.text, line.text, known)) line = before;
        }
    }
    const bool english = set.split(QLatin1Char('+')).contains(QLatin1String("eng"));
    const bool russian = set.split(QLatin1Char('+')).contains(QLatin1String("rus"));
    const bool cyrillic = ukrainian || russian;
    const bool spanish = set.split(QLatin1Char('+')).contains(QLatin1String("spa"));
    // Those the pieces read since changed, side by side.
    if (options.level == RecognitionLevel::Accurate) lineInks.measureAhead(recognition.lines, image);
    for (RecognizedLine& line : recognition.lines) {
        // Look-alikes first: a lone stroke before a word read in the other script («| сап») is
        // told as a word only once that word is the line's.
        if (options.level == RecognitionLevel::Accurate) line.text = withOtherScriptLettersRead(line.text, known);
        if (ukrainian) line.text = withGheSpelled(line.text, known);
        if (options.level == RecognitionLevel::Accurate) line.text = withSpeakerNameSpelled(line.text);
        if (options.level == RecognitionLevel::Accurate) {
            line.text = withLookAlikeLettersSpelled(line.text, known);
            line.text = withCapitalsInSmallWordsRead(line.text, known);
        }
        // A lone stroke opening the line is a word, not a stray mark; once the marks before
        // it have gone, it opens the line itself.
        line.text = withLoneStrokesRead(line.text, english, ukrainian);
        line = withApartOpeningDropped(std::move(line), image.size());
        line = withStrayMarksDropped(std::move(line));
        line = withStrayTailDropped(std::move(line));
        line = withClosingStopByShape(std::move(line));
        // Also after a sure first reading: the engine drops a thin comma however sure of the words.
        if (options.level == RecognitionLevel::Accurate) line = withInnerMarksByInk(std::move(line), image, !outlined);
        if (outlined && options.level == RecognitionLevel::Accurate) line = withAccentsByInk(std::move(line), image, known);
        if (outlined && ukrainian && options.level == RecognitionLevel::Accurate) line = withGheByInk(std::move(line), image, known);
        if (outlined && cyrillic && options.level == RecognitionLevel::Accurate) line = withShchaByInk(std::move(line), image, known);
        if (outlined && english) line = withLoneIByInk(std::move(line), image);
        if (outlined && ukrainian) line = withLoneSmallIByInk(std::move(line), image, known);
        if (outlined && options.level == RecognitionLevel::Accurate) line = withStrayCapitalsDropped(std::move(line), image, known);
        if (outlined && options.level == RecognitionLevel::Accurate) line = withSpecksInSpacesDropped(std::move(line), image, known);
        if (options.level == RecognitionLevel::Accurate) line = withSmallFirstLettersByInk(std::move(line), image, known);
        if (outlined && options.level == RecognitionLevel::Accurate)
            line = withOneReadForIByInk(std::move(line), image, english, ukrainian, known);
        line = withClosingMarksMended(std::move(line), set.contains(QLatin1String("fra")));
        line.text = withDigitLookAlikesRead(line.text);
        line.text = withLoneStrokesRead(line.text, english, ukrainian);
        if (cyrillic) line.text = withLookAlikeCapitalsRead(line.text);
        if (russian) line.text = withYoRestored(line.text);
    }
    if (firstModels != set && !recognition.engineMissing && !recognition.timedOut) {
        const QString leading = leadingLanguage(recognition);
        if (!leading.isEmpty()) m_otherScriptLed = !firstModels.split(QLatin1Char('+')).contains(leading);
    }
    if (options.level == RecognitionLevel::Accurate)
        recognition.lines = withFalseSpacesJoined(std::move(recognition.lines), known, image.size());
    if (options.level == RecognitionLevel::Accurate)
        recognition.lines = withStrayPiecesDropped(std::move(recognition.lines), known);
    // A question may close in a piece of the row read as a line of its own: read with the
    // piece after it (every character keeps its place).
    if (spanish && options.level == RecognitionLevel::Accurate) {
        for (RecognizedLine& line : recognition.lines) {
            const RecognizedLine* next = nullptr;
            for (const RecognizedLine& other : std::as_const(recognition.lines)) {
                if (&other != &line && sameRow(other.box, line.box) && other.box.minX >= line.box.maxX
                    && (!next || other.box.minX < next->box.minX))
                    next = &other;
            }
            const QString after = next ? QLatin1Char(' ') + next->text : QString();
            line.text = withOpeningQuestionMarkRead(line.text + after, known).left(line.text.size());
        }
    }
    if (recognition.timedOut) {
        return Failure{FailureKind::TimedOut, QStringLiteral("Распознавание текста не уложилось во время."),
                       QStringLiteral("ocr: recognition stopped after %1 s").arg(options.timeLimitSeconds, 0, 'f', 1)};
    }
    if (recognition.engineMissing) {
        return Failure{FailureKind::Unsupported,
                       QStringLiteral("Не удалось запустить распознавание текста (Tesseract)."),
                       QStringLiteral("ocr: tesseract engine for %1 unavailable").arg(set)};
    }
    return recognition.lines;
}

}  // namespace tolveramin
