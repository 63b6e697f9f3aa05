#pragma once

#include <cstdio>

#include "ui/toolkit/services.h"

namespace veltrane::app {

// Messages for a run without a user (VELTRANE_AUTOCONNECT): each goes to stderr as one line,
// with its detail, and is answered with its first button as a user pressing Enter would.
class ConsoleMessages final : public ui::MessageService {
public:
    ui::MessageAnswer show(const ui::Message& message) override {
        QString line = QStringLiteral("veltrane: message \"%1\" titled \"%2\"")
                           .arg(message.text, message.title);
        if (!message.detail.isEmpty()) line += QStringLiteral(" (%1)").arg(message.detail);
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
        std::fflush(stderr);
        ++m_count;
        return message.buttons != ui::MessageButtons::Ok ? ui::MessageAnswer::Yes
                                                           : ui::MessageAnswer::Ok;
    }
    int count() const { return m_count; }

private:
    int m_count = 0;
};

}  // namespace veltrane::app
