/*
 * Checks DisplayImage, which owns a QImage in BGR888 format and a DisplayCanvas drawing into it. A
 * new image is filled with offline paper. SaveStillImage writes a 24-bit uncompressed BMP whose
 * rows, stored bottom row first, match the image's scan lines byte for byte. Failed saves return
 * false, and any error text names the path and its cause.
 */
#include "display/display_image.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "link/byte_order.h"

namespace rcterm {
namespace {

// 14-byte BMP file header followed by the 40-byte BITMAPINFOHEADER.
constexpr std::size_t kPixelOffset = 14 + 40;
// 68 rows of 732 bytes (244 pixels times 3) is 49776, plus 54 bytes of headers gives 49830; 732 is
// a multiple of four, so no row padding is added.
constexpr std::size_t kFileSize = kPixelOffset + kImageHeight * kImageRowBytes;  // 49830

// Returns an empty vector when the file cannot be opened, so the size check then fails.
std::vector<std::uint8_t> ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

TEST(DisplayImage, StartsAsOfflinePaper) {
    DisplayImage display;
    const QImage& image = display.Image();
    ASSERT_EQ(image.format(), QImage::Format_BGR888);
    ASSERT_EQ(image.size(), QSize(kImageWidth, kImageHeight));
    for (int y = 0; y < kImageHeight; ++y) {
        for (int x = 0; x < kImageWidth; ++x) {
            // qRgb(187, 205, 180) is the offline paper colour, stored in the image as bytes 180,
            // 205, 187.
            ASSERT_EQ(image.pixel(x, y), qRgb(187, 205, 180)) << x << "," << y;
        }
    }
}

TEST(DisplayImage, StillImageIsA24BitBottomUpBitmap) {
    DisplayImage display;
    DisplayCanvas& canvas = display.Canvas();
    canvas.SetPaperColor(OnlineColor);
    canvas.ClearDisplay();
    canvas.DrawCell(0, 0, kInverseVideo, 0x00);  // solid block at the top left
    canvas.WriteText(30, 7, kTextMode, "FENTIX");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("still.bmp"));
    QString error;
    ASSERT_TRUE(display.SaveStillImage(path, &error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());

    const std::vector<std::uint8_t> file = ReadAll(path);
    ASSERT_EQ(file.size(), kFileSize);
    const std::span<const std::uint8_t> bytes(file);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(ReadLe32(bytes, 2), kFileSize);
    EXPECT_EQ(ReadLe32(bytes, 10), kPixelOffset);
    EXPECT_EQ(ReadLe32(bytes, 14), 40u);                          // BITMAPINFOHEADER
    EXPECT_EQ(ReadLe32(bytes, 18), std::uint32_t{kImageWidth});   // width
    EXPECT_EQ(ReadLe32(bytes, 22), std::uint32_t{kImageHeight});  // positive: bottom row first
    EXPECT_EQ(ReadLe16(bytes, 26), 1u);                           // planes
    EXPECT_EQ(ReadLe16(bytes, 28), 24u);                          // bits per pixel
    EXPECT_EQ(ReadLe32(bytes, 30), 0u);                           // no compression

    // The file's first row is the picture's bottom row; every row is the image's bytes B, G, R.
    for (int y = 0; y < kImageHeight; ++y) {
        // Picture row y sits at file row 67 - y, because the file stores the bottom row first.
        const std::size_t fileRow = kPixelOffset + (kImageHeight - 1 - y) * kImageRowBytes;
        EXPECT_EQ(std::memcmp(&file[fileRow], display.Image().constScanLine(y), kImageRowBytes), 0)
            << "picture row " << y;
    }
    const std::size_t topRow = kPixelOffset + (kImageHeight - 1) * kImageRowBytes;
    EXPECT_EQ(std::vector<std::uint8_t>(&file[topRow], &file[topRow + 3]),
              (std::vector<std::uint8_t>{241, 255, 255}));  // paper: blue 241 first
    // Pixel (2, 2) is the first ink pixel of the solid block drawn at cell 0,0 inside the 2-pixel
    // margin; 3 bytes per pixel.
    const std::size_t inkPixel = kPixelOffset + (kImageHeight - 1 - 2) * kImageRowBytes + 2 * 3;
    EXPECT_EQ(std::vector<std::uint8_t>(&file[inkPixel], &file[inkPixel + 3]),
              (std::vector<std::uint8_t>{0, 0, 0}));
}

TEST(DisplayImage, UnwritableFileFailsWithItsCause) {
    DisplayImage display;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    // The folders are not created, and the message carries both the path and the system's cause.
    const QString missingFolder = dir.filePath(QStringLiteral("no/such/folder/still.bmp"));
    QString error;
    EXPECT_FALSE(display.SaveStillImage(missingFolder, &error));
    EXPECT_TRUE(error.contains(missingFolder)) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("No such file or directory"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(missingFolder));

    error.clear();
    // A directory cannot be opened as a file; a null error pointer must also be accepted.
    EXPECT_FALSE(display.SaveStillImage(dir.path(), &error));  // a folder
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(display.SaveStillImage(dir.path(), nullptr));

    // A file that opens but cannot take the data: the full disk is seen, not only open errors.
    if (QFileInfo(QStringLiteral("/dev/full")).exists()) {
        error.clear();
        EXPECT_FALSE(display.SaveStillImage(QStringLiteral("/dev/full"), &error));
        EXPECT_TRUE(error.contains(QStringLiteral("/dev/full"))) << error.toStdString();
    }
}

}  // namespace
}  // namespace rcterm
