#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <optional>

#include "dialogs/prompts.h"

namespace rcterm::test {

// Answers every prompt as the test says and records what was asked, one line per prompt:
// "error|caption|text", "info|caption|text", "ask|caption|text", "open|title|filter",
// "save|title|filter|suffix".
class RecordingPrompts final : public Prompts {
  public:
    bool AskYesNo(const QString& caption, const QString& text, bool defaultYes) override;
    void ShowError(const QString& caption, const QString& text) override;
    void ShowInformation(const QString& caption, const QString& text) override;
    std::optional<QString> ChooseOpenFile(const QString& title, const QString& filter) override;
    std::optional<QString> ChooseSaveFile(const QString& title, const QString& filter,
                                          const QString& defaultSuffix) override;

    QStringList asked;
    std::deque<bool> yesNoAnswers;    // empty: the default button
    std::deque<QString> fileAnswers;  // an empty string, or none left: cancel
    bool lastDefaultYes = false;

  private:
    std::optional<QString> NextFileAnswer();
};

}  // namespace rcterm::test
