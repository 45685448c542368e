#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <optional>

#include "dialogs/prompts.h"

class QEventLoop;

namespace rcterm::test {

// Answers every prompt as the test says and records what was asked, one line per prompt:
// "error|caption|text", "info|caption|text", "ask|caption|text", "open|title|filter",
// "save|title|filter|suffix".
class RecordingPrompts final : public Prompts {
  public:
    bool AskYesNo(const QString& caption, const QString& text, bool defaultYes) override;
    void ShowError(const QString& caption, const QString& text) override;
    // With informationBlocks, stays open as a modal box does, running the events, until
    // DismissInformation (recorded as "info-dismissed") or 10 s ("info-timed-out").
    void ShowInformation(const QString& caption, const QString& text) override;
    void DismissInformation() override;
    std::optional<QString> ChooseOpenFile(const QString& title, const QString& filter) override;
    // The file type is the one whose pattern the answer's suffix matches, else the first.
    std::optional<SaveChoice> ChooseSaveFile(const QString& title, const QString& filter,
                                             const QString& defaultSuffix) override;

    QStringList asked;
    std::deque<bool> yesNoAnswers;    // empty: the default button
    std::deque<QString> fileAnswers;  // an empty string, or none left: cancel
    bool lastDefaultYes = false;
    bool informationBlocks = false;

  private:
    QEventLoop* information_ = nullptr;
    std::optional<QString> NextFileAnswer();
};

}  // namespace rcterm::test
