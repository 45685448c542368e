#include "display/display_image.h"

#include "display/image_file.h"

namespace rcterm {
namespace {

// The row addresses are fetched once here; the image is never detached afterwards, as only
// const access to it is handed out.
DisplayCanvas::RowPointers RowsOf(QImage& image) {
    DisplayCanvas::RowPointers rows{};
    for (int y = 0; y < kImageHeight; ++y) {
        rows[static_cast<std::size_t>(y)] = image.scanLine(y);
    }
    return rows;
}

}  // namespace

DisplayImage::DisplayImage()
    : image_(kImageWidth, kImageHeight, QImage::Format_BGR888), canvas_(RowsOf(image_)) {
    canvas_.ClearDisplay();
}

bool DisplayImage::SaveStillImage(const QString& path, QString* error) const {
    return WriteImageFile(image_, path, "bmp", error);
}

}  // namespace rcterm
