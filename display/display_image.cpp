#include "display/display_image.h"

#include <QFile>
#include <QImageWriter>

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

bool Fail(QString* error, const QString& path, const QString& cause) {
    if (error != nullptr) {
        *error = QStringLiteral("Cannot save the still image to \"%1\": %2").arg(path, cause);
    }
    return false;
}

}  // namespace

DisplayImage::DisplayImage()
    : image_(kImageWidth, kImageHeight, QImage::Format_BGR888), canvas_(RowsOf(image_)) {
    canvas_.ClearDisplay();
}

bool DisplayImage::SaveStillImage(const QString& path, QString* error) const {
    // A plain file written in place: errors of the disk surface at flush and close, which are
    // checked, since the image writer alone does not see them.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return Fail(error, path, file.errorString());
    }
    QImageWriter writer(&file, "bmp");
    const bool written = writer.write(image_);
    if (file.error() != QFileDevice::NoError) {
        return Fail(error, path, file.errorString());
    }
    if (!written) {
        return Fail(error, path, writer.errorString());
    }
    if (!file.flush()) {
        return Fail(error, path, file.errorString());
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        return Fail(error, path, file.errorString());
    }
    return true;
}

}  // namespace rcterm
