#pragma once

#include <QString>
#include <optional>

namespace rcterm {

// A file chosen to save to, and the file type picked for it: its index in the dialog's filter.
struct SaveChoice {
    QString path;
    int fileType = 0;
};

// Every modal question, message box and file dialog of the program goes through here, so that
// tests can answer them and see what was asked.
class Prompts {
  public:
    virtual ~Prompts();

    // Yes/No question with the question icon; defaultYes picks the default button.
    virtual bool AskYesNo(const QString& caption, const QString& text, bool defaultYes) = 0;
    virtual void ShowError(const QString& caption, const QString& text) = 0;
    virtual void ShowInformation(const QString& caption, const QString& text) = 0;
    // Closes an information box that is open, as its OK would: what it said no longer holds.
    virtual void DismissInformation() = 0;

    // filter as "Bitmap file (.bmp)|*.bmp": description and pattern separated by '|', and
    // further pairs for further file types. Empty when the user cancels.
    virtual std::optional<QString> ChooseOpenFile(const QString& title, const QString& filter) = 0;
    // defaultSuffix is appended to a name typed without one (the picked type's own suffix once
    // the user picks another type); overwriting asks first.
    virtual std::optional<SaveChoice> ChooseSaveFile(const QString& title, const QString& filter,
                                                     const QString& defaultSuffix) = 0;
};

}  // namespace rcterm
