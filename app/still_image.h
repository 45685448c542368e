#pragma once

#include <QImage>
#include <QSize>
#include <functional>

namespace rcterm {

class DisplayImage;
class Prompts;
struct ProgramDescription;

// The still image commands of the main window: save the picture as the 244 x 68 bitmap, or as a
// PNG file at the size the window shows it, and copy it at that size to the clipboard.
class StillImage final {
  public:
    // displaySize gives the size of the window's picture at the moment of the command.
    StillImage(const ProgramDescription& description, Prompts& prompts,
               const DisplayImage& displayImage, std::function<QSize()> displaySize);

    void actSaveExecute();
    void actCopyImageExecute();

    // The picture as the window shows it: stretched to its size, each pixel a sharp block.
    QImage AtWindowSize() const;

  private:
    const ProgramDescription& description_;
    Prompts& prompts_;
    const DisplayImage& displayImage_;
    std::function<QSize()> displaySize_;
};

}  // namespace rcterm
