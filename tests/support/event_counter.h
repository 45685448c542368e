#pragma once

#include <QEvent>
#include <QObject>
#include <map>
#include <vector>

namespace rcterm::test {

// Counts the events of one type that a set of widgets receive, such as their paints.
class EventCounter final : public QObject {
  public:
    EventCounter(QEvent::Type type, const std::vector<QObject*>& watched);
    ~EventCounter() override;

    int Count() const;
    int CountOf(const QObject* watched) const;
    void Reset();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    const QEvent::Type type_;
    std::vector<QObject*> watched_;
    std::map<const QObject*, int> counts_;
};

}  // namespace rcterm::test
