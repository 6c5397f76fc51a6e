// Wakes the event loop exactly on the timer's beat.
#include "TickBeat.h"

#include <QObject>
#include <QSocketNotifier>

#ifdef Q_OS_LINUX
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#endif

TickBeat::TickBeat(QObject* owner) {
#ifdef Q_OS_LINUX
    fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    // Without a descriptor fd_ stays negative, so start and stop return early and the tick timer
    // runs alone.
    if (fd_ < 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    // Reading resets the expiry count; left unread, the descriptor would stay readable and wake
    // the loop again and again.
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, owner, [fd = fd_] {
        std::uint64_t beats = 0;
        (void)!::read(fd, &beats, sizeof beats);
    });
#else
    (void)owner;
#endif
}

TickBeat::~TickBeat() {
#ifdef Q_OS_LINUX
    notifier_.reset();  // before its descriptor goes
    if (fd_ >= 0) ::close(fd_);
#endif
}

void TickBeat::start(int periodMilliseconds) {
#ifdef Q_OS_LINUX
    if (fd_ < 0) return;
    itimerspec beat{};
    beat.it_interval.tv_sec = periodMilliseconds / 1000;
    beat.it_interval.tv_nsec = static_cast<long>(periodMilliseconds % 1000) * 1000000L;
    clock_gettime(CLOCK_MONOTONIC, &beat.it_value);
    beat.it_value.tv_sec += beat.it_interval.tv_sec;
    beat.it_value.tv_nsec += beat.it_interval.tv_nsec;
    // Both nanosecond parts are below a second, so one carry is enough: 0.9 s plus a 250 ms period
    // gives 1.15 s, kept as one more second and 150000000 ns.
    if (beat.it_value.tv_nsec >= 1000000000L) {
        beat.it_value.tv_nsec -= 1000000000L;
        ++beat.it_value.tv_sec;
    }
    timerfd_settime(fd_, TFD_TIMER_ABSTIME, &beat, nullptr);
#else
    (void)periodMilliseconds;
#endif
}

void TickBeat::stop() {
#ifdef Q_OS_LINUX
    if (fd_ < 0) return;
    // An all-zero it_value disarms the descriptor but keeps it open, so start can arm it again.
    const itimerspec off{};
    timerfd_settime(fd_, 0, &off, nullptr);
#endif
}
