/*
 * Installs itself as the event filter on each watched object when constructed and removes itself
 * in the destructor. Meanwhile it tallies events of one type per object. Count sums the tallies
 * and Reset clears them.
 */
#include "support/event_counter.h"

namespace rcterm::test {

EventCounter::EventCounter(QEvent::Type type, const std::vector<QObject*>& watched)
    : type_(type), watched_(watched) {
    for (QObject* object : watched_) {
        object->installEventFilter(this);
    }
}

EventCounter::~EventCounter() {
    for (QObject* object : watched_) {
        object->removeEventFilter(this);
    }
}

int EventCounter::Count() const {
    int total = 0;
    for (const auto& [object, count] : counts_) {
        total += count;
    }
    return total;
}

int EventCounter::CountOf(const QObject* watched) const {
    const auto found = counts_.find(watched);
    return found == counts_.end() ? 0 : found->second;
}

void EventCounter::Reset() {
    counts_.clear();
}

bool EventCounter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == type_) {
        ++counts_[watched];
    }
    // The event is passed on unfiltered, so counting never changes what the watched objects
    // receive.
    return QObject::eventFilter(watched, event);
}

}  // namespace rcterm::test
