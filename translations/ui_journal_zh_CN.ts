<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>ui_journal</name>
    <message>
        <source>Changes</source>
        <translation>更改记录</translation>
    </message>
    <message>
        <source>not committed to EEPROM: Save To Drive commits</source>
        <translation>未写入 EEPROM：“保存到驱动器”才会写入</translation>
    </message>
    <message>
        <source>Nothing to revert: the drive holds the values read at connect.</source>
        <translation>无需还原：驱动器中的值就是连接时读取的值。</translation>
    </message>
    <message>
        <source>, </source>
        <comment>between names</comment>
        <translation>、</translation>
    </message>
    <message numerus="yes">
        <source>Reverted %n parameter(s), %1.</source>
        <translation>
            <numerusform>已还原 %n 个参数，%1。</numerusform>
        </translation>
    </message>
    <message>
        <source>Revert</source>
        <translation>还原</translation>
    </message>
    <message>
        <source>&amp;Revert</source>
        <translation>还原(&amp;R)</translation>
    </message>
    <message>
        <source>Writes back the values read at connect; not committed to EEPROM: Save To Drive commits</source>
        <translation>写回连接时读取的值；不写入 EEPROM：“保存到驱动器”才会写入</translation>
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
        <source>Not in the drive&apos;s EEPROM: lost at power-off unless committed (Save To Drive)</source>
        <translation>不在驱动器的 EEPROM 中：除非已写入（保存到驱动器），断电即丢失</translation>
    </message>
    <message numerus="yes">
        <source>Write back the values read at connect for %n parameter(s): %1?
(%2.)</source>
        <translation>
            <numerusform>为 %n 个参数写回连接时读取的值：%1？
（%2。）</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Revert stopped after %1 of %n parameter(s): the drive did not answer. Check the connection.</source>
        <translation>
            <numerusform>还原已停止，%n 个参数中已还原 %1 个：驱动器无响应。请检查连接。</numerusform>
        </translation>
    </message>
</context>
</TS>
