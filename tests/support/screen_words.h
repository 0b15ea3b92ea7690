#pragma once

// Words read by Tesseract on a picture of the program's interface, for the tests that drive
// the real window and find its buttons and texts on screen.
#include <QImage>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace tolveramin::testing {

struct ScreenWord {
    QString text;
    QRect box;
};

// The words in `area` of `image` (all of it when none), their boxes in the picture's
// coordinates. Interface text is small and light on dark: it is read in grey, inverted (unless
// `lightOnDark` is false) and scaled up `scale` times, with Tesseract's `languages` and further
// `options` (such as "--psm", "7" for a single line).
inline QList<ScreenWord> screenWords(const QImage& image, QRect area = {}, bool lightOnDark = true, int scale = 3,
                                     const QString& languages = QStringLiteral("rus+eng"), const QStringList& options = {})
{
    area = area.isNull() ? image.rect() : area.intersected(image.rect());
    QImage grey = image.copy(area).convertToFormat(QImage::Format_Grayscale8);
    if (grey.isNull()) return {};
    if (lightOnDark) grey.invertPixels();
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("ocr.png"));
    grey.scaled(grey.size() * scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(png);
    // One thread: Tesseract's OpenMP threads crawl on a busy machine (the suite runs beside
    // other tests).
    QProcess ocr;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    ocr.setProcessEnvironment(env);
    ocr.start(QStringLiteral("tesseract"),
              QStringList{png, QStringLiteral("-"), QStringLiteral("-l"), languages} + options + QStringList{QStringLiteral("tsv")});
    ocr.waitForFinished(90000);
    QList<ScreenWord> out;
    for (const QString& line : QString::fromUtf8(ocr.readAllStandardOutput()).split(u'\n')) {
        const QStringList f = line.split(u'\t');
        if (f.size() < 12 || f[0] != QLatin1String("5") || f[11].trimmed().isEmpty()) continue;
        out.append({f[11].trimmed(), QRect(area.x() + f[6].toInt() / scale, area.y() + f[7].toInt() / scale,
                                           f[8].toInt() / scale, f[9].toInt() / scale)});
    }
    return out;
}

// The first word that contains `text` (any case), with its centre in `area` when one is given.
inline std::optional<QRect> findWord(const QList<ScreenWord>& found, const QString& text, QRect area = {})
{
    for (const ScreenWord& w : found)
        if (w.text.contains(text, Qt::CaseInsensitive) && (area.isNull() || area.contains(w.box.center())))
            return w.box;
    return std::nullopt;
}

// The scale for the n-th try of a read that is tried again: a word Tesseract misses at one
// scale every time (an icon read as part of it) is mostly read at another.
inline int scaleForTry(int n)
{
    constexpr int kScales[] = {3, 4, 2};
    return kScales[n % 3];
}

}  // namespace tolveramin::testing
