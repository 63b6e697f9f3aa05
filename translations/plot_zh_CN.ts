<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>plot</name>
    <message>
        <source>P %1, I %2, %3 A: %4</source>
        <translation>P %1，I %2，%3 A：%4</translation>
    </message>
    <message>
        <source>Sample %1: %2 A</source>
        <translation>采样 %1：%2 A</translation>
    </message>
</context>
</TS>
