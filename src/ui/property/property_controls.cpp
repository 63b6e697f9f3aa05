/*
 * Holds the fixed tables and number rules behind the property window's controls. Each resonance
 * slider is tied here to its box, register and parameter, and lookups run from index, box or
 * slider. The rest are pure conversions between drive values and what the controls show, so
 * nothing here keeps state or depends on call order.
 */
#include "ui/property/property_controls.h"

#include <array>
#include <cmath>

#include "parameters/parameter_ranges.h"

namespace veltrane::ui::property {

namespace {

namespace entry = parameters::entry;

// Takes the register from the stored-parameter table, so it cannot differ from the parameter
// index. As kResonance is constexpr, an index past the table fails to compile.
constexpr ResonanceSetting setting(Slider slider, BoxId box, int parameter) {
    return {slider, box, parameters::kStoredParameters[static_cast<std::size_t>(parameter)].reg,
            parameter};
}

constexpr std::array<ResonanceSetting, kResonanceSliders> kResonance{{
    setting(Slider::Slider1_0, {BoxArray::Text2, 3}, entry::kAmplitude1),
    setting(Slider::Slider1_1, {BoxArray::Text2, 2}, entry::kPhase1),
    setting(Slider::Slider2_0, {BoxArray::Text3, 3}, entry::kAmplitude2),
    setting(Slider::Slider2_1, {BoxArray::Text3, 2}, entry::kPhase2),
    setting(Slider::Slider3_0, {BoxArray::Text4, 3}, entry::kAmplitude3),
    setting(Slider::Slider3_1, {BoxArray::Text4, 2}, entry::kPhase3),
}};

}  // namespace

SliderRange sliderRange(Slider slider) {
    // The anti-resonance ranges are those of the parameters' shared range table.
    const auto range = [](int entry, int tick) {
        const parameters::ParameterRange r = parameters::RangeOf(entry);
        return SliderRange{static_cast<int>(r.low), static_cast<int>(r.high), tick};
    };
    switch (slider) {
        case Slider::Slider1_0:
        case Slider::Slider2_0:
            return range(entry::kAmplitude1, 350);
        case Slider::Slider1_1:
        case Slider::Slider2_1:
            return range(entry::kPhase1, 160);
        case Slider::Slider3_0:
        case Slider::Slider3_1:
            return range(entry::kAmplitude3, 32);
        case Slider::Slider4:
            return {10, 6000, 500};
    }
    // Reached only by a value outside the enumeration.
    return {0, 0, 1};
}

bool inRange(Slider slider, double value) {
    const SliderRange range = sliderRange(slider);
    // Both ends are allowed: 6000 passes for Slider4, 6000.5 does not. NaN fails both comparisons
    // and so is rejected.
    return value >= range.min && value <= range.max;
}

const ResonanceSetting& resonanceSetting(int index) {
    // at() throws for an index outside 0..5; a negative one turns into a huge unsigned number and
    // throws too.
    return kResonance.at(static_cast<std::size_t>(index));
}

int resonanceSettingOfBox(BoxId box) {
    for (std::size_t i = 0; i < kResonance.size(); ++i) {
        if (kResonance[i].box == box) return static_cast<int>(i);
    }
    return -1;
}

int resonanceIndex(Slider slider) {
    for (std::size_t i = 0; i < kResonance.size(); ++i) {
        if (kResonance[i].slider == slider) return static_cast<int>(i);
    }
    return -1;
}

double roundHalfEven(double value) {
    // The default rounding mode sends halves to the even neighbour.
    return std::nearbyint(value);
}

QString velocityText(int position) {
    const float rps = static_cast<float>(position) * 0.01F;
    // Two decimals are always written first, so the loop below stops at the point at the latest:
    // "60.00" becomes "60.", and the zero of 60 stays.
    QString text = QString::number(static_cast<double>(rps), 'f', 2);
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    return text;
}

QString currentText(std::uint16_t counts) {
    const float amperes = static_cast<float>(counts) / 1024.0F;
    return QString::number(static_cast<double>(amperes), 'f', 2);
}

int pulseWordWithOption(int word, int option) {
    switch (option) {
        // With word 7, option 0 gives 5 and option 1 turns 5 back into 7.
        case 0:
            return word & ~2;
        case 1:
            return word | 2;
        case 2:
            return word & ~1;
        case 3:
            return word | 1;
        case 4:
            return word & ~4;
        case 5:
            return word | 4;
        default:
            return word;
    }
}

PulseOptions optionsOfWord(int word) {
    // Word 5 has bits 0 and 2 set and bit 1 clear, which gives edge 0, mode 3 and direction 5.
    return {(word & 2) != 0 ? 1 : 0, (word & 1) != 0 ? 3 : 2, (word & 4) != 0 ? 5 : 4};
}

}  // namespace veltrane::ui::property
