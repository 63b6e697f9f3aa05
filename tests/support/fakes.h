/*
 * Test doubles for the user interface's services that show nothing and keep each call in order, so
 * that a test can check afterwards what the user would have seen. Message boxes also need an
 * answer, which comes from a queue the test fills.
 */
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "ui/toolkit/services.h"

namespace veltrane::testing {

// Records every message box; answers from a script, then with the first button.
class RecordingMessages final : public ui::MessageService {
public:
    // The message is recorded before onShow runs, and the answer is picked after it, so onShow can
    // look at shown and still queue the answer to this very box.
    ui::MessageAnswer show(const ui::Message& message) override {
        shown.push_back(message);
        if (onShow) onShow(message);
        if (!answers.empty()) {
            auto answer = answers.front();
            answers.pop_front();
            return answer;
        }
        return message.buttons != ui::MessageButtons::Ok ? ui::MessageAnswer::Yes
                                                           : ui::MessageAnswer::Ok;
    }
    std::vector<QString> texts() const {
        std::vector<QString> out;
        for (const auto& m : shown) out.push_back(m.text);
        return out;
    }
    int count(const QString& text) const {
        int n = 0;
        for (const auto& m : shown) n += m.text == text ? 1 : 0;
        return n;
    }

    std::vector<ui::Message> shown;
    std::deque<ui::MessageAnswer> answers;
    std::function<void(const ui::Message&)> onShow;
};

class RecordingLamp final : public ui::StatusLamp {
public:
    void show(const QString& picture) override { pictures.push_back(picture); }
    // A null string until the first picture is shown.
    QString current() const { return pictures.empty() ? QString() : pictures.back(); }
    std::vector<QString> pictures;
};

class RecordingBusy final : public ui::BusyPointer {
public:
    void setBusy(bool busy) override {
        changes.push_back(busy);
        this->busy = busy;
    }
    bool busy = false;
    std::vector<bool> changes;
};

}  // namespace veltrane::testing
