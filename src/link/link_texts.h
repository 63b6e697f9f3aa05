#pragma once

#include <QString>

namespace veltrane::link {

// What every window says when the drive does not answer as it should: the message's title
// and its text.
inline const QString kComError = QStringLiteral("Com Error!");
inline const QString kCheckConnection = QStringLiteral("Please check connection and restart!");

}  // namespace veltrane::link
