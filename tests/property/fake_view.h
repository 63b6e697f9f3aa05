/*
 * Keeps the window's state in plain public members so that the controllers can be tested without a
 * real window. A controller writes through the overridden setters, and a test then reads the
 * members, or uses the short box and slider helpers. No setter calls back into a controller, so a
 * test that types text or moves a slider must also call the matching handler itself. The one way
 * from here back into test code is the hook that closeLater runs.
 */
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ui/property/property_view.h"

namespace veltrane::ui::property::test {

inline int keyOf(BoxId box) {
    // The factor 16 keeps keys apart while an index stays within 0 to 15: array value 1 with index
    // 9 gives 25, but array value 0 with index 16 would collide with array value 1, index 0.
    return static_cast<int>(box.array) * 16 + box.index;
}

// Form3's controls as plain values, starting from the window's design.
class FakeView final : public PropertyView {
public:
    FakeView() {
        boxes[keyOf({BoxArray::Text1, 9})] = "3";
        boxes[keyOf({BoxArray::Text1, 8})] = "8";
        boxes[keyOf({BoxArray::Text1, 5})] = "2000";
        boxes[keyOf({BoxArray::Text4, 4})] = "10";
        boxes[keyOf({BoxArray::Text4, 5})] = "5";
        boxes[keyOf({BoxArray::Text4, 6})] = "50";
        sliders.fill(0);
        sliders[6] = 10;
    }

    QString boxText(BoxId box) const override {
        const auto found = boxes.find(keyOf(box));
        // A box that was not filled reads as a null QString, which compares equal to "", so a test
        // can expect "" for a box the load did not reach.
        return found == boxes.end() ? QString() : found->second;
    }
    void setBoxText(BoxId box, const QString& text) override { boxes[keyOf(box)] = text; }
    void setBoxNotOnDrive(BoxId box, const QString& driveText) override {
        notOnDrive[keyOf(box)] = driveText;
    }
    void setSliderNotOnDrive(Slider slider, const QString& driveText) override {
        sliderNotOnDrive[static_cast<std::size_t>(slider)] = driveText;
    }
    int sliderPosition(Slider slider) const override {
        return sliders.at(static_cast<std::size_t>(slider));
    }
    void setSliderPosition(Slider slider, int position) override {
        sliders.at(static_cast<std::size_t>(slider)) = position;
    }
    void selectOption(int index) override {
        // The options sit in pairs; selecting one clears its partner.
        options.at(static_cast<std::size_t>(index)) = true;
        // XOR with 1 finds the partner in both directions: 4 gives 5 and 5 gives 4.
        options.at(static_cast<std::size_t>(index ^ 1)) = false;
    }
    void selectStopType(int index) override { stopType = index; }
    bool isChecked(int index) const override { return checks.at(static_cast<std::size_t>(index)); }
    void setVelocityText(const QString& text) override { velocity = text; }
    bool isCommandVisible(Command command) const override {
        return visible.at(static_cast<std::size_t>(command));
    }
    void setCommandVisible(Command command, bool shown) override {
        visible.at(static_cast<std::size_t>(command)) = shown;
        // The log keeps the order of the calls, which the two flags alone cannot show.
        log.push_back(std::string(command == Command::Start ? "start" : "stop") +
                      (shown ? " shown" : " hidden"));
    }
    void setCommandEnabled(Command command, bool enabled) override {
        commandEnabled.at(static_cast<std::size_t>(command)) = enabled;
    }
    void disableWindow() override { windowEnabled = false; }
    void moveToOrigin() override { movedToOrigin = true; }
    void showWindow() override { shown = true; }
    void setTakesInput(bool takes) override {
        takesInput = takes;
        // Counts the blocks, so that one already lifted again still leaves a trace.
        if (!takes) ++inputBlocks;
    }
    void setFocus(FocusTarget target) override {
        focus = target == FocusTarget::Start ? "Start" : "";
    }
    void closeLater() override {
        ++closeLaterCalls;
        // The hook runs inside this call, before closeLater returns to the controller.
        if (onCloseLater) onCloseLater();
    }

    QString box(BoxArray array, int index) const { return boxText({array, index}); }
    void type(BoxArray array, int index, const QString& text) {
        boxes[keyOf({array, index})] = text;
    }
    int slider(Slider slider) const { return sliderPosition(slider); }

    bool takesInput = true;
    int inputBlocks = 0;
    std::map<int, QString> boxes;
    std::map<int, QString> notOnDrive;  // a box's mark: what the drive holds
    std::array<QString, 7> sliderNotOnDrive;  // a slider's mark, the same
    std::array<int, 7> sliders{};
    // The design: "Falling", "CW/CCW" and "Negtive" selected.
    std::array<bool, 6> options{false, true, false, true, true, false};
    int stopType = -1;
    std::array<bool, 2> checks{true, true};
    QString velocity = "0.1";
    std::array<bool, 2> visible{true, false};
    std::array<bool, 2> commandEnabled{true, true};
    bool windowEnabled = true;
    bool movedToOrigin = false;
    bool shown = false;
    std::string focus;
    int closeLaterCalls = 0;
    std::function<void()> onCloseLater;
    std::vector<std::string> log;
};

}  // namespace veltrane::ui::property::test
