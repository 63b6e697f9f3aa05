<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>ui_current_loop</name>
    <message>
        <source>Drag a box to zoom in, click to go back one level, right-click for the full view.
The plot keeps the last five tests; Delete, or Clear in the menu of Shift+right-click,
the Menu key or Shift+F10, forgets all but the newest.
Ctrl+S saves the response as CSV or the plot as PNG; Ctrl+C copies the plot.
Ctrl+T auto-tunes the gains with a series of tests; Esc or Cancel stops it.</source>
        <translation>拖出方框可放大，单击返回上一级，右键单击显示全图。
曲线保留最近五次测试；按 Delete 键，或在 Shift+右键、菜单键或 Shift+F10
打开的菜单中选“清除”，只保留最新一次。
Ctrl+S 将响应保存为 CSV 或将曲线保存为 PNG；Ctrl+C 复制曲线。
Ctrl+T 用一系列测试自整定增益；按 Esc 或“取消”停止。</translation>
    </message>
    <message>
        <source>No capture yet: press Test.</source>
        <translation>尚无采集数据：请按“测试”。</translation>
    </message>
    <message>
        <source>Auto-Tune</source>
        <translation>自整定</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>测试</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Enter a test value above 0 first: every test steps the current by it.</source>
        <translation>请先输入大于 0 的测试值：每次测试都以该值阶跃电流。</translation>
    </message>
    <message>
        <source>Auto-tune the current loop?

Up to %1 step tests of %2 A, proportional gain %3 to %4, integral gain %5 to %6, for the quickest rise with at most %7 % overshoot, settled within the capture.

Esc or Cancel stops after the running test and puts back the gains the drive has now. Nothing is stored in the EEPROM.</source>
        <translation>自整定电流环吗？

最多 %1 次 %2 A 的阶跃测试，比例增益 %3 至 %4，积分增益 %5 至 %6，在超调不超过 %7 %、且在采集时间内稳定的前提下求最快上升。

按 Esc 或“取消”将在当前测试结束后停止，并恢复驱动器现有的增益。不会写入 EEPROM。</translation>
    </message>
    <message>
        <source>P %1, I %2</source>
        <translation>P %1，I %2</translation>
    </message>
    <message numerus="yes">
        <source>Auto-tune stopped after %n tests; the old gains (%1) are back on the drive.</source>
        <translation>
            <numerusform>自整定在 %n 次测试后停止；原增益（%1）已恢复到驱动器。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>No gains met the target in %n tests; the old gains (%1) are back on the drive.</source>
        <translation>
            <numerusform>%n 次测试中没有增益达到目标；原增益（%1）已恢复到驱动器。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Auto-tune met the target in %n tests.

Before: %1
After: %2

Keep the new gains? No puts back the old ones (%3).</source>
        <translation>
            <numerusform>自整定在 %n 次测试中达到目标。

整定前：%1
整定后：%2

保留新增益吗？选“否”将恢复原增益（%3）。</numerusform>
        </translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV 文件 (*.csv)</translation>
    </message>
    <message>
        <source>PNG images (*.png)</source>
        <translation>PNG 图像 (*.png)</translation>
    </message>
    <message>
        <source>Current Loop Tuning</source>
        <translation>电流环调试</translation>
    </message>
    <message>
        <source>there is nothing to save</source>
        <translation>没有可保存的内容</translation>
    </message>
    <message>
        <source>Proportional Gain :</source>
        <translation>比例增益：</translation>
    </message>
    <message>
        <source>Integral Gain :</source>
        <translation>积分增益：</translation>
    </message>
    <message>
        <source>Test Value :</source>
        <translation>测试值：</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
    <message>
        <source>there is no capture to save</source>
        <translation>没有可保存的采集数据</translation>
    </message>
    <message>
        <source>Save Response</source>
        <translation>保存响应</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>无法写入 %1：%2</translation>
    </message>
</context>
</TS>
