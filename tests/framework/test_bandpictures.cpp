#include <gtest/gtest.h>

#include <QImage>
#include <QSet>
#include <iterator>

#include "framework/gfx_bandpictures.h"

using namespace lanyi;

namespace {

// How many pixels of the picture are drawn (not transparent).
int inked(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += qAlpha(img.pixel(x, y)) > 0;
    return n;
}

}  // namespace

TEST(BandPictures, EachIsDrawnDistinctAndGreysOut) {
    const BandPicture all[] = {BandPicture::Select, BandPicture::Filter, BandPicture::ClearFilter,
                               BandPicture::SaveAs, BandPicture::Up,     BandPicture::Down,
                               BandPicture::Columns};
    QSet<qint64> seen;
    for (BandPicture p : all) {
        SCOPED_TRACE(int(p));
        const QImage img = bandPicture(p, 20).toImage();
        ASSERT_EQ(img.size(), QSize(20, 20));
        const int n = inked(img);
        EXPECT_GT(n, 20);   // something is drawn
        EXPECT_LT(n, 400);  // and it is not a filled square
        seen.insert(qint64(qHashBits(img.constBits(), img.sizeInBytes())));
        // Greyed: the same outline, no colour left.
        const QImage grey = bandPicture(p, 20, 1.0, false).toImage();
        EXPECT_NEAR(inked(grey), n, n / 20);
        bool colourLeft = false;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x) {
                const QRgb c = grey.pixel(x, y);
                colourLeft |= qAlpha(c) > 0 && (qRed(c) != qBlue(c) || qRed(c) != qGreen(c));
            }
        }
        EXPECT_FALSE(colourLeft);
        // Sharp on a high-density screen: drawn at twice the pixels.
        EXPECT_EQ(bandPicture(p, 20, 2.0).toImage().size(), QSize(40, 40));
    }
    EXPECT_EQ(seen.size(), int(std::size(all)));
}
