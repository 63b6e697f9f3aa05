#pragma once

#include <QString>

namespace veltrane::link {

// The systems the programs are built for. Texts that tell a user what to type or do (an
// example device, how to get at a port) differ between them; each says it once, here, and
// the build picks this system's row. Tests ask for either.
enum class OsFamily { Linux, Windows };

inline constexpr OsFamily kThisOs =
#ifdef Q_OS_WIN
    OsFamily::Windows;
#else
    OsFamily::Linux;
#endif

// The device an example opens: "/dev/ttyUSB0", "COM3".
QString ExampleDevice(OsFamily os);

// What a user does about a port that exists but this user's program may not open: on Linux
// the dialout group; on Windows another program holds it (a COM port has one user at a time).
QString NoAccessAdvice(OsFamily os);

}  // namespace veltrane::link
