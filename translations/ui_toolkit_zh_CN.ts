<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>ui_toolkit</name>
    <message>
        <source>Not on the drive: the drive did not take this value and holds %1.</source>
        <translation>未写入驱动器：驱动器未接受此值，仍为 %1。</translation>
    </message>
    <message>
        <source>Com Error!</source>
        <translation>通讯错误！</translation>
    </message>
    <message>
        <source>Please check connection and restart!</source>
        <translation>请检查连接后重新启动！</translation>
    </message>
    <message>
        <source>Receive Device Num failed!</source>
        <translation>接收设备号失败！</translation>
    </message>
    <message>
        <source>CRC failed!</source>
        <translation>CRC 校验失败！</translation>
    </message>
    <message>
        <source>PC Error!</source>
        <translation>PC 错误！</translation>
    </message>
    <message>
        <source>Please configure COM first!</source>
        <translation>请先配置串口！</translation>
    </message>
    <message>
        <source>Please shut down the other window first!</source>
        <translation>请先关闭其他窗口！</translation>
    </message>
    <message>
        <source>Prompt!</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>%1 failed: another command is using the drive. Try again when it has finished.</source>
        <translation>%1失败：另一条命令正在使用驱动器。请待其完成后重试。</translation>
    </message>
    <message>
        <source>%1 failed: the drive did not answer. Check the connection.</source>
        <translation>%1失败：驱动器无应答。请检查连接。</translation>
    </message>
    <message>
        <source>%1 stopped: the drive did not take register %2 &quot;%3&quot;. Nothing was committed to the EEPROM. Check the connection and try again.</source>
        <translation>%1已中止：驱动器未接受寄存器 %2“%3”。未写入 EEPROM。请检查连接后重试。</translation>
    </message>
    <message>
        <source>The file holds values outside the tool&apos;s ranges: %1. Save To Drive asks before it writes them.</source>
        <translation>文件中有超出软件范围的值：%1。“保存到驱动器”写入这些值之前会先询问。</translation>
    </message>
    <message>
        <source>The set holds values outside the tool&apos;s ranges: %1.

Write them to the drive and commit them to the EEPROM anyway?</source>
        <translation>参数组中有超出软件范围的值：%1。

仍要将它们写入驱动器并写入 EEPROM 吗？</translation>
    </message>
</context>
</TS>
