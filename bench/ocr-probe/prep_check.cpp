// tolveramin-ocr-prep: prepares every PNG of a folder in each polarity and prints, per picture
// and polarity, a digest of what the preparation hands on (grey pixels, crop, scale, ink, line
// height, flags) and its time; at the end the total time per polarity. Two builds' outputs
// compared line by line (the digests) tell whether a change to the preparation kept its pictures.
// Each picture is prepared whole (timed, the best of [repeats] runs), and without the timer as a
// piece of it for a line's end and for a side read apart, and for a screenshot. PREP_ONLY=<n>
// prepares in the n-th polarity alone (0 ByGround … 7 RingAndFill).
#include "platform/linux/tesseract_text_recognizer.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QImage>

#include <array>
#include <chrono>
#include <cstdio>
#include <map>

using tolveramin::TesseractTextRecognizer;
using Polarity = TesseractTextRecognizer::Polarity;

namespace {

QByteArray digest(const TesseractTextRecognizer::PreparedImage& p)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const QImage& g = p.grey;
    const QByteArray head = QStringLiteral("%1x%2 f%3|%4,%5,%6,%7|%8|%9,%10,%11,%12|%13|%14%15")
                                .arg(g.width()).arg(g.height()).arg(int(g.format()))
                                .arg(p.crop.x()).arg(p.crop.y()).arg(p.crop.width()).arg(p.crop.height())
                                .arg(p.scale, 0, 'g', 17)
                                .arg(p.ink.x()).arg(p.ink.y()).arg(p.ink.width()).arg(p.ink.height())
                                .arg(p.lineHeight).arg(int(p.settled)).arg(int(p.plainGround))
                                .toLatin1();
    hash.addData(head);
    const int bytes = g.isNull() ? 0 : g.width() * g.depth() / 8;
    for (int y = 0; y < g.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(g.constScanLine(y)), bytes));
    return head + ' ' + hash.result().toHex().left(16);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: tolveramin-ocr-prep <folder of PNG> [repeats]\n");
        return 2;
    }
    const int repeats = args.size() > 2 ? std::max(1, args[2].toInt()) : 1;
    const QDir dir(args[1]);
    constexpr std::array kPolarities{Polarity::ByGround,        Polarity::EnclosedLight,    Polarity::EnclosedColour,
                                     Polarity::EnclosedSoft,    Polarity::EnclosedWide,     Polarity::DarkerThanGround,
                                     Polarity::RingSealedFill,  Polarity::RingAndFill};
    constexpr std::array kNames{"ByGround", "EnclosedLight", "EnclosedColour", "EnclosedSoft", "EnclosedWide",
                                "DarkerThanGround", "RingSealedFill", "RingAndFill"};
    std::map<int, double> totals;
    int pictures = 0;
    for (const QString& name : dir.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name)) {
        const QImage image(dir.filePath(name));
        if (image.isNull()) continue;
        ++pictures;
        // The whole picture, and a piece of it as the reading of a line's end or side prepares.
        const QImage piece = image.copy(image.width() / 2, 0, image.width() - image.width() / 2, image.height());
        for (std::size_t k = 0; k < kPolarities.size(); ++k) {
            if (qEnvironmentVariableIsSet("PREP_ONLY") && qEnvironmentVariableIntValue("PREP_ONLY") != int(k)) {
                continue;
            }
            double best = 1e300;
            TesseractTextRecognizer::PreparedImage whole;
            for (int r = 0; r < repeats; ++r) {
                const auto t0 = std::chrono::steady_clock::now();
                whole = TesseractTextRecognizer::preparedImage(image, tolveramin::RecognitionLevel::Accurate,
                                                               kPolarities[k]);
                best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                                          .count());
            }
            totals[int(k)] += best;
            const auto end = TesseractTextRecognizer::preparedImage(piece, tolveramin::RecognitionLevel::Accurate,
                                                                    kPolarities[k], true);
            const auto side = TesseractTextRecognizer::preparedImage(piece, tolveramin::RecognitionLevel::Accurate,
                                                                     kPolarities[k], false, false);
            const auto fast = TesseractTextRecognizer::preparedImage(image, tolveramin::RecognitionLevel::Fast,
                                                                     kPolarities[k]);
            std::printf("%s %s whole %s end %s side %s fast %s time %.3f\n", qPrintable(name), kNames[k],
                        digest(whole).constData(), digest(end).constData(), digest(side).constData(),
                        digest(fast).constData(), best);
        }
    }
    for (const auto& [k, ms] : totals)
        std::printf("total %s %.1f ms (%.2f per picture)\n", kNames[std::size_t(k)], ms, ms / std::max(1, pictures));
    return 0;
}
