#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "dialogs/prompts.h"

namespace rcterm {

// The real dialogs, owned by a parent window.
class QtPrompts final : public Prompts {
  public:
    explicit QtPrompts(QWidget* owner = nullptr);

    void SetOwner(QWidget* owner);

    bool AskYesNo(const QString& caption, const QString& text, bool defaultYes) override;
    void ShowError(const QString& caption, const QString& text) override;
    void ShowInformation(const QString& caption, const QString& text) override;
    void DismissInformation() override;
    std::optional<QString> ChooseOpenFile(const QString& title, const QString& filter) override;
    std::optional<SaveChoice> ChooseSaveFile(const QString& title, const QString& filter,
                                             const QString& defaultSuffix) override;

  private:
    QPointer<QWidget> owner_;
    QPointer<QMessageBox> information_;  // while ShowInformation runs
};

// "Description|*.ext|..." as the file dialogs of Qt want it: "Description (*.ext);;...".
QString QtFileFilter(const QString& filter);

}  // namespace rcterm
