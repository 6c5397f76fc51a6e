// Wakes the event loop exactly on the timer's beat, so that the circles come on time.
#pragma once

#include <QtGlobal>

#include <memory>

class QObject;
class QSocketNotifier;

// A second's wait for the tick timer ends 1 to 2 ms late: Qt rounds the wait up to a whole millisecond and
// the kernel lets a long poll() overrun by up to 0.1 %. A timer file descriptor armed on the same
// beat, a moment after the timer's own deadlines, wakes the event loop on time, and the timer, due by
// then, fires at once. No extra wake-up: the loop wakes once a tick either way.
class TickBeat {
public:
    explicit TickBeat(QObject* owner);
    ~TickBeat();
    TickBeat(const TickBeat&) = delete;
    TickBeat& operator=(const TickBeat&) = delete;

    // Call right after starting the timer: its first deadline is one period from a moment ago.
    void start(int periodMilliseconds);
    void stop();

private:
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};
