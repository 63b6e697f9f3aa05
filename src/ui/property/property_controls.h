#pragma once

#include <cstdint>

#include <QString>

namespace veltrane::ui::property {

// The number boxes of Form3, by control array and index: Text1(9) dynamic current,
// Text1(8) microstep, Text1(5) damping; Text2/Text3/Text4 index 3 amplitude, 2 phase,
// 1 lower and 0 upper threshold (hidden); Text4(4) distance, Text4(5) repeat count,
// Text4(6) interval.
enum class BoxArray { Text1, Text2, Text3, Text4 };
struct BoxId {
    BoxArray array;
    int index;
    friend bool operator==(const BoxId&, const BoxId&) = default;
};

// The sliders: Slider1(0/1), Slider2(0/1), Slider3(0/1) amplitude and phase of the three
// resonance areas; Slider4 the generator's velocity.
enum class Slider { Slider1_0, Slider1_1, Slider2_0, Slider2_1, Slider3_0, Slider3_1, Slider4 };
inline constexpr int kResonanceSliders = 6;

// Command4(0) "Start", Command4(1) "Stop".
enum class Command { Start = 0, Stop = 1 };

// Design range of a slider; no code changes it.
struct SliderRange {
    int min;
    int max;
    int tick;
};
SliderRange sliderRange(Slider slider);
bool inRange(Slider slider, double value);

// The anti-resonance slider at resonance slider index (0..5), its box, register and
// DriveParameters element.
struct ResonanceSetting {
    Slider slider;
    BoxId box;
    std::uint16_t reg;
    int parameter;
};
const ResonanceSetting& resonanceSetting(int index);
// The resonance setting whose box is box, or -1.
int resonanceSettingOfBox(BoxId box);
int resonanceIndex(Slider slider);

// Halves go to the even neighbour, as every number the drive gets.
double roundHalfEven(double value);

// The velocity readout: position x 0.01 in the form "##0.##": 10 -> "0.1", 1234 -> "12.34",
// 6000 -> "60.".
QString velocityText(int position);

// Register 31 / 1024 in the form "0.00": 3072 -> "3.00", 2355 -> "2.30", 1 -> "0.00".
QString currentText(std::uint16_t counts);

// Pulse-input word: option index 0..5 changes one bit (0 clears bit 1, 1 sets it, 2 clears
// bit 0, 3 sets it, 4 clears bit 2, 5 sets it), the other bits stay.
int pulseWordWithOption(int word, int option);
// The three options the word selects: edge (0 or 1), mode (2 or 3), direction (4 or 5).
struct PulseOptions {
    int edge;
    int mode;
    int direction;
};
PulseOptions optionsOfWord(int word);

}  // namespace veltrane::ui::property
