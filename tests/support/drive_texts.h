#pragma once

#include <QString>

namespace veltrane::testing {

// What the windows say when the drive does not answer as it should, spelled out here rather
// than taken from the program, so that a changed text fails the tests.
inline const QString kComError = QStringLiteral("Com Error!");
inline const QString kCheckConnection = QStringLiteral("Please check connection and restart!");

}  // namespace veltrane::testing
