<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>ui_compare</name>
    <message>
        <source>Compare</source>
        <translation>比较</translation>
    </message>
    <message>
        <source>Drive now</source>
        <translation>驱动器当前值</translation>
    </message>
    <message>
        <source>At connect</source>
        <translation>连接时</translation>
    </message>
    <message>
        <source>Factory</source>
        <translation>出厂值</translation>
    </message>
    <message>
        <source>No set was read at connect: connect to the drive first.</source>
        <translation>连接时未读取参数组：请先连接驱动器。</translation>
    </message>
    <message>
        <source>The two sets hold the same %1 values.</source>
        <translation>两组参数的 %1 个值相同。</translation>
    </message>
    <message>
        <source>%1 of %2 parameters differ.</source>
        <translation>%2 个参数中有 %1 个不同。</translation>
    </message>
    <message>
        <source> (drive: %1)</source>
        <translation>（驱动器：%1）</translation>
    </message>
    <message>
        <source>File...</source>
        <translation>文件...</translation>
    </message>
    <message>
        <source>&amp;First set</source>
        <translation>第一组(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;Second set</source>
        <translation>第二组(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Read again</source>
        <translation>重新读取(&amp;R)</translation>
    </message>
    <message>
        <source>Reads the %1 parameters from the drive afresh</source>
        <translation>从驱动器重新读取 %1 个参数</translation>
    </message>
    <message>
        <source>Co&amp;py</source>
        <translation>复制(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>关闭(&amp;C)</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>寄存器</translation>
    </message>
    <message>
        <source>Parameter</source>
        <translation>参数</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>单位</translation>
    </message>
    <message>
        <source>The two sets differ here</source>
        <translation>两组参数在此处不同</translation>
    </message>
</context>
</TS>
