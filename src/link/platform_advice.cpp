/*
 * Returns user-facing text chosen by the os argument alone, so both systems' wording compiles into
 * either build.
 */
#include "link/platform_advice.h"

#include "link/translation.h"

namespace veltrane::link {

QString ExampleDevice(OsFamily os) {
    return os == OsFamily::Windows ? QStringLiteral("COM3") : QStringLiteral("/dev/ttyUSB0");
}

QString NoAccessAdvice(OsFamily os) {
    if (os == OsFamily::Windows) {
        return translated(
            "link",
            "Windows lets one program at a time open a COM port: close the program that has it "
            "open (a terminal, another tuning tool) and try again.");
    }
    // A running session keeps the groups it got at login, hence the second step.
    return translated(
        "link", "Add your user to the dialout group (sudo usermod -aG dialout $USER) and log in again.");
}

}  // namespace veltrane::link
