#pragma once

#include <QImage>
#include <QString>

#include "display/display_canvas.h"

namespace rcterm {

// The 244 x 68 display image (blue, green, red per pixel) with the canvas that draws into it.
class DisplayImage {
  public:
    // Created blank: every pixel in the canvas's paper colour (OfflineColor).
    DisplayImage();
    DisplayImage(const DisplayImage&) = delete;
    DisplayImage& operator=(const DisplayImage&) = delete;

    // For painting. A copy of it shares the pixels that the canvas keeps drawing into; use
    // QImage::copy() for a picture that must not change.
    const QImage& Image() const { return image_; }
    DisplayCanvas& Canvas() { return canvas_; }

    // Writes the image in its own size as a Windows bitmap (BMP, 24 bits per pixel). On failure
    // returns false and, when error is given, sets it to a message naming the file and the cause.
    bool SaveStillImage(const QString& path, QString* error) const;

  private:
    QImage image_;
    DisplayCanvas canvas_;
};

}  // namespace rcterm
