#include "display/image_file.h"

#include <QFile>
#include <QImageWriter>

namespace rcterm {
namespace {

bool Fail(QString* error, const QString& path, const QString& cause) {
    if (error != nullptr) {
        *error = QStringLiteral("Cannot save the still image to \"%1\": %2").arg(path, cause);
    }
    return false;
}

}  // namespace

bool WriteImageFile(const QImage& image, const QString& path, const char* format, QString* error) {
    // A plain file written in place: errors of the disk surface at flush and close, which are
    // checked, since the image writer alone does not see them.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return Fail(error, path, file.errorString());
    }
    QImageWriter writer(&file, format);
    const bool written = writer.write(image);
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
