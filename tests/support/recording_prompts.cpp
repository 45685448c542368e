/*
 * Answers prompts from queues the test fills, and logs each prompt to asked before answering it.
 * Yes/no answers come from yesNoAnswers and file answers through NextFileAnswer. Information boxes
 * can block in a nested event loop until DismissInformation ends it.
 */
#include "support/recording_prompts.h"

#include <QEventLoop>
#include <QTimer>

namespace rcterm::test {

bool RecordingPrompts::AskYesNo(const QString& caption, const QString& text, bool defaultYes) {
    asked << QString("ask|%1|%2").arg(caption, text);
    lastDefaultYes = defaultYes;
    // With no queued answer the default is returned, so an unscripted question takes the default
    // button.
    if (yesNoAnswers.empty()) {
        return defaultYes;
    }
    const bool answer = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return answer;
}

void RecordingPrompts::ShowError(const QString& caption, const QString& text) {
    asked << QString("error|%1|%2").arg(caption, text);
}

void RecordingPrompts::ShowInformation(const QString& caption, const QString& text) {
    asked << QString("info|%1|%2").arg(caption, text);
    if (!informationBlocks) {
        return;
    }
    // The nested loop keeps timers and queued events running while the box is open, which lets
    // test code call DismissInformation from inside it.
    QEventLoop loop;
    information_ = &loop;
    // The timer belongs to the loop, so it cannot fire after the loop is gone. Exit code 1 marks
    // the time-out and 0 a dismissal.
    QTimer::singleShot(10000, &loop, [&loop] { loop.exit(1); });
    if (loop.exec() != 0) {
        asked << "info-timed-out";
    }
    information_ = nullptr;
}

void RecordingPrompts::DismissInformation() {
    // With no box open, nothing is logged.
    if (information_ != nullptr) {
        asked << "info-dismissed";
        information_->exit(0);
        information_ = nullptr;
    }
}

std::optional<QString> RecordingPrompts::ChooseOpenFile(const QString& title,
                                                        const QString& filter) {
    asked << QString("open|%1|%2").arg(title, filter);
    return NextFileAnswer();
}

std::optional<SaveChoice> RecordingPrompts::ChooseSaveFile(const QString& title,
                                                           const QString& filter,
                                                           const QString& defaultSuffix) {
    asked << QString("save|%1|%2|%3").arg(title, filter, defaultSuffix);
    const std::optional<QString> path = NextFileAnswer();
    if (!path) {
        return std::nullopt;
    }
    const QStringList parts = filter.split('|');
    // Patterns sit at odd places of the '|'-split filter: "Text|*.txt|Binary|*.bin" has "*.bin" at
    // 3. The answer "out.BIN" matches ".bin" there, so the type is 3 / 2 = 1.
    for (qsizetype i = 1; i < parts.size(); i += 2) {
        if (path->endsWith(parts[i].mid(1), Qt::CaseInsensitive)) {
            return SaveChoice{*path, static_cast<int>(i / 2)};
        }
    }
    return SaveChoice{*path, 0};
}

std::optional<QString> RecordingPrompts::NextFileAnswer() {
    if (fileAnswers.empty()) {
        return std::nullopt;
    }
    const QString answer = fileAnswers.front();
    fileAnswers.pop_front();
    // An empty string is used up and means cancel.
    if (answer.isEmpty()) {
        return std::nullopt;
    }
    return answer;
}

}  // namespace rcterm::test
