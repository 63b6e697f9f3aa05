<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>ui_diagnostics</name>
    <message>
        <source>Error Log</source>
        <translation>错误记录</translation>
    </message>
    <message>
        <source>ErrCounter:</source>
        <translation>错误计数：</translation>
    </message>
    <message>
        <source>Release Protection</source>
        <translation>解除保护</translation>
    </message>
    <message>
        <source>Clear All Records</source>
        <translation>清除全部记录</translation>
    </message>
    <message>
        <source>Record %1</source>
        <translation>记录 %1</translation>
    </message>
    <message>
        <source>Record %1: %2</source>
        <translation>记录 %1：%2</translation>
    </message>
    <message>
        <source>Analog 0-5V Speed Mode :</source>
        <translation>模拟 0-5V 调速模式：</translation>
    </message>
    <message>
        <source>External POT Mode :</source>
        <translation>外部电位器模式：</translation>
    </message>
    <message>
        <source>HiSpeed Potentiometer :</source>
        <translation>高速电位器：</translation>
    </message>
    <message>
        <source>Decel / LoSpeed Potentiometer :</source>
        <translation>减速/低速电位器：</translation>
    </message>
    <message>
        <source>Accel / Ramp Potentiometer :</source>
        <translation>加速/斜坡电位器：</translation>
    </message>
    <message>
        <source>A-phase Current Zero Point : </source>
        <translation>A 相电流零点：</translation>
    </message>
    <message>
        <source>B-phase Current Zero Point : </source>
        <translation>B 相电流零点：</translation>
    </message>
    <message>
        <source>Debug State :</source>
        <translation>调试状态：</translation>
    </message>
    <message>
        <source>Read</source>
        <translation>读取</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Debuging</source>
        <translation>调试中</translation>
    </message>
    <message>
        <source>Stop Debug</source>
        <translation>停止调试</translation>
    </message>
    <message>
        <source>Stop Read</source>
        <translation>停止读取</translation>
    </message>
    <message>
        <source>Offset</source>
        <translation>偏置</translation>
    </message>
</context>
</TS>
