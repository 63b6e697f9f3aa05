/*
 * Supplies clocks and waits that keep Qt events running. Both clocks read one elapsed timer
 * started in the constructor, so their values share a starting point, and the microsecond wait
 * hands longer waits to the millisecond one.
 */
#include "link/qt_wait_host.h"

#include <algorithm>
#include <climits>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace veltrane::link {

QtWaitHost::QtWaitHost() {
    m_elapsed.start();
}

std::uint32_t QtWaitHost::tickCount() {
    // The cast wraps after about 49.7 days; unsigned differences stay right across the wrap.
    return static_cast<std::uint32_t>(m_elapsed.elapsed());
}

void QtWaitHost::processEvents(std::uint32_t maxSleepMs) {
    // Handle what is pending, then sleep in the event loop until the wait is over or an
    // event comes: the window stays alive and the core stays idle.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Events arriving now are handled inside this loop without ending it; the timer's timeout does
    // that.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(static_cast<int>(std::min<std::uint32_t>(maxSleepMs, INT_MAX)));
    loop.exec(QEventLoop::AllEvents);
}

std::uint64_t QtWaitHost::microsecondCount() {
    return static_cast<std::uint64_t>(m_elapsed.nsecsElapsed() / 1000);
}

void QtWaitHost::processEventsUs(std::uint64_t maxSleepUs) {
    // Whole milliseconds go to the timer and the rest is dropped: 2500 waits 2 ms.
    if (maxSleepUs >= 1000) {
        processEvents(
            static_cast<std::uint32_t>(std::min<std::uint64_t>(maxSleepUs / 1000, INT_MAX)));
        return;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QThread::usleep(static_cast<unsigned long>(maxSleepUs));
}

void QtWaitHost::postAfter(std::uint32_t ms, std::function<void()> fn) {
    // The application object as context makes fn run in its thread.
    QTimer::singleShot(static_cast<int>(std::min<std::uint32_t>(ms, INT_MAX)), Qt::PreciseTimer,
                       QCoreApplication::instance(), std::move(fn));
}

void QtWaitHost::post(std::function<void()> fn) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}

}  // namespace veltrane::link
