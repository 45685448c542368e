#pragma once

#include <QImage>
#include <QString>

namespace rcterm {

// Writes image to path in the given format ("bmp", "png"). On failure returns false and, when
// error is given, sets it to a message naming the file and the cause.
bool WriteImageFile(const QImage& image, const QString& path, const char* format, QString* error);

}  // namespace rcterm
