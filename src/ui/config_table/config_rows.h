#pragma once

#include <array>
#include <cstdint>

#include <QString>
#include <QStringList>

#include "parameters/config_file_format.h"

namespace veltrane::ui::config_table {

using parameters::kConfigRowCount;

// One row of the table as the window design has it. Row i is entry i of the drive's stored
// parameter set, so its register, scaling and default are those of the register map; row 2
// holds amperes, the register amperes x 1024.
struct ConfigRowDesign {
    const char16_t* name;
    std::uint16_t reg;
    const char16_t* range;
    float defaultValue;
};

inline constexpr std::array<ConfigRowDesign, kConfigRowCount> kConfigRowDesign{{
    {u"电流环比例增益P", 0, u"0--3000", 1000.0F},
    {u"电流环积分增益I", 1, u"0--1000", 200.0F},
    {u"用户设置电流值", 31, u"0.1--5.6 单位0.1A", 1.0F},
    {u"用户设置细分数", 32, u"1--512", 1.0F},
    {u"低速振动抑制幅值1", 64, u"0--3500", 0.0F},
    {u"低速振动抑制相位1", 65, u"0--1608", 0.0F},
    {u"低速振动抑制幅值2", 68, u"0--3500", 0.0F},
    {u"低速振动抑制相位2", 69, u"0--1608", 0.0F},
    {u"低速振动抑制幅值3", 72, u"0--256", 128.0F},
    {u"低速振动抑制相位3", 73, u"0--256", 128.0F},
    {u"空闲电流幅度", 78, u"0--100 单位：%", 50.0F},
    {u"空闲电流时间", 79, u"10--3000 单位：ms", 2000.0F},
    {u"输入脉冲滤波使能", 80, u"0或者1", 0.0F},
    {u"中速振动抑制系数", 153, u"0--6000", 1000.0F},
    {u"脉冲输入模式选择", 255, u"", 0.0F},
}};

// ConfigRows: the window's own fifteen rows.
struct ConfigRow {
    QString name;
    std::uint16_t reg = 0;
    QString range;
    float defaultValue = 0.0F;
    float value = 0.0F;
    // The value was read from the drive or loaded from a file in this window; until then it
    // is the design's 0 and no write sends it as the drive's set.
    bool known = false;
};
using ConfigRows = std::array<ConfigRow, kConfigRowCount>;

// Names, registers, range texts and defaults from the design; values 0.
ConfigRows designedRows();

// The grid's header format: an empty header over the fixed column, then the four fields.
inline const QString kGridFormat = QStringLiteral("|Parameters|CurrentValue|Availablein|Default");
// The headers a format text gives, fixed column first: "|A|B" -> "", "A", "B".
QStringList gridHeaders(const QString& format);

// Widths of the grid's columns in twips, the fixed column first.
inline constexpr std::array<int, 5> kGridColumnTwips{0, 1800, 1200, 1800, 1200};

}  // namespace veltrane::ui::config_table
