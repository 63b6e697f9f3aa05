#pragma once

#include <string>
#include <vector>

#include <QApplication>
#include <QMouseEvent>
#include <QString>

#include "link/bytes.h"
#include "support/rig.h"
#include "ui/current_loop/current_loop_window.h"

namespace veltrane::ui::current_loop::test {

// The real current-loop window over the simulated drive, on the virtual clock, with the
// drive's gains at 1000 and 200.
struct WindowRig {
    WindowRig() {
        rig.drive.model().setReg(0, 1000);
        rig.drive.model().setReg(1, 200);
    }

    // The three boxes filled in, then "Test".
    void runTest(const QString& p, const QString& i, const QString& amplitude) {
        window.textBox(0)->setText(p);
        window.textBox(1)->setText(i);
        window.textBox(2)->setText(amplitude);
        window.testButton()->click();
    }
    void sendMouse(QEvent::Type type, QPoint pixel, Qt::MouseButton button, Qt::MouseButtons held,
                   Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QMouseEvent event(type, QPointF(pixel), window.plotPicture()->mapToGlobal(QPointF(pixel)),
                          button, held, modifiers);
        QApplication::sendEvent(window.plotPicture(), &event);
    }
    // The requests the drive received, in hex, in order.
    std::vector<std::string> requests() const {
        std::vector<std::string> out;
        for (const auto& frame : rig.drive.requests()) out.push_back(link::toHex(frame));
        return out;
    }

    veltrane::testing::Rig rig;
    CurrentLoopSession session;
    CurrentLoopWindow window{rig.context(), session};
};

}  // namespace veltrane::ui::current_loop::test
