#include "app/still_image.h"

#include <QClipboard>
#include <QGuiApplication>

#include "dialogs/prompts.h"
#include "display/display_image.h"
#include "display/image_file.h"
#include "program/program_description.h"

namespace rcterm {

namespace {

// The file types of the save dialog, in the order of its filter.
enum FileType { kBitmap = 0, kPngAtWindowSize = 1 };

// A name's own suffix wins over the type picked in the dialog, so that a file never holds
// another format than its name says.
FileType TypeOf(const SaveChoice& choice) {
    if (choice.path.endsWith(".png", Qt::CaseInsensitive)) {
        return kPngAtWindowSize;
    }
    if (choice.path.endsWith(".bmp", Qt::CaseInsensitive)) {
        return kBitmap;
    }
    return choice.fileType == kPngAtWindowSize ? kPngAtWindowSize : kBitmap;
}

}  // namespace

StillImage::StillImage(const ProgramDescription& description, Prompts& prompts,
                       const DisplayImage& displayImage, std::function<QSize()> displaySize)
    : description_(description),
      prompts_(prompts),
      displayImage_(displayImage),
      displaySize_(std::move(displaySize)) {}

void StillImage::actSaveExecute() {
    const std::optional<SaveChoice> choice = prompts_.ChooseSaveFile(
        "Save STILL IMAGE as", "Bitmap file (.bmp)|*.bmp|PNG image at window size (.png)|*.png",
        "bmp");
    if (!choice) {
        return;
    }
    QString error;
    const bool saved = TypeOf(*choice) == kPngAtWindowSize
                           ? WriteImageFile(AtWindowSize(), choice->path, "png", &error)
                           : displayImage_.SaveStillImage(choice->path, &error);
    if (!saved) {
        prompts_.ShowError(QString::fromStdString(description_.messageCaption), error);
    }
}

void StillImage::actCopyImageExecute() {
    QGuiApplication::clipboard()->setImage(AtWindowSize());
}

QImage StillImage::AtWindowSize() const {
    const QSize size = displaySize_().expandedTo(QSize(1, 1));
    return displayImage_.Image()
        .scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

}  // namespace rcterm
