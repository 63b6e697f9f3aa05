<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>ui_config_table</name>
    <message>
        <source>Stopped at register %1: no answer</source>
        <translation>在寄存器 %1 处停止：无应答</translation>
    </message>
    <message>
        <source>Reading stopped at register %1 (%2): the drive did not answer. It and the rows after it keep their previous values.</source>
        <translation>读取在寄存器 %1（%2）处停止：驱动器无应答。该行及其后各行保留原来的值。</translation>
    </message>
    <message>
        <source>Save To Drive refused: 1 of the %1 rows (row %2) has not been read from the drive or loaded from a file. Read them with &quot;Read From Drive&quot; or &quot;Read From Disk&quot; first. Nothing was written.</source>
        <translation>拒绝保存到驱动器：%1 行中有 1 行（第 %2 行）尚未从驱动器读取或从文件载入。请先用“从驱动器读取”或“从磁盘读取”读入。未写入任何数据。</translation>
    </message>
    <message>
        <source>Save To Drive refused: %1 of the %2 rows (rows %3) have not been read from the drive or loaded from a file. Read them with &quot;Read From Drive&quot; or &quot;Read From Disk&quot; first. Nothing was written.</source>
        <translation>拒绝保存到驱动器：%2 行中有 %1 行（第 %3 行）尚未从驱动器读取或从文件载入。请先用“从驱动器读取”或“从磁盘读取”读入。未写入任何数据。</translation>
    </message>
    <message>
        <source>, </source>
        <translation>，</translation>
    </message>
    <message>
        <source>Row %1, &quot;%2&quot; = %3%4, cannot be sent to register %5, which takes 0 to 65535. Nothing was written.</source>
        <translation>第 %1 行“%2” = %3%4，无法发送到寄存器 %5，该寄存器取值为 0 到 65535。未写入任何数据。</translation>
    </message>
    <message>
        <source>Write EEprom OK!</source>
        <translation>写入 EEPROM 成功！</translation>
    </message>
    <message>
        <source>Save To Drive</source>
        <translation>保存到驱动器</translation>
    </message>
    <message>
        <source>Write EPROM</source>
        <translation>写入 EPROM</translation>
    </message>
    <message>
        <source>Restore Factory Setting OK!</source>
        <translation>恢复出厂设置成功！</translation>
    </message>
    <message>
        <source>Restore Factory Setting</source>
        <translation>恢复出厂设置</translation>
    </message>
    <message>
        <source>Could not read the file: %1. The table was not changed.</source>
        <translation>无法读取文件：%1。表格未改变。</translation>
    </message>
    <message>
        <source>Could not open the file: %1. The table was not changed.</source>
        <translation>无法打开文件：%1。表格未改变。</translation>
    </message>
    <message>
        <source> The table was not changed.</source>
        <translation>表格未改变。</translation>
    </message>
    <message>
        <source>Could not save the file: %1</source>
        <translation>无法保存文件：%1</translation>
    </message>
    <message>
        <source>QZ318-RL Config</source>
        <translation>QZ318-RL 配置表</translation>
    </message>
    <message>
        <source>text(*.txt)|*.txt</source>
        <translation>文本(*.txt)|*.txt</translation>
    </message>
    <message>
        <source>Please read the drive first or open a config file!</source>
        <translation>请先读取驱动器或打开配置文件！</translation>
    </message>
    <message>
        <source>Are you sure to save the current config to EPROM?</source>
        <translation>确定要将当前配置保存到 EPROM 吗？</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Reading from drive...please wait...</source>
        <translation>正在从驱动器读取……请稍候……</translation>
    </message>
    <message>
        <source>Readed Data OK!</source>
        <translation>数据读取成功！</translation>
    </message>
    <message>
        <source>Writing......please wait...</source>
        <translation>正在写入……请稍候……</translation>
    </message>
    <message>
        <source>Writing to drive,please wait...</source>
        <translation>正在写入驱动器，请稍候……</translation>
    </message>
    <message>
        <source>Read From Disk</source>
        <translation>从磁盘读取</translation>
    </message>
    <message>
        <source>Save To Disk</source>
        <translation>保存到磁盘</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Read From Drive</source>
        <translation>从驱动器读取</translation>
    </message>
    <message>
        <source>Parameters</source>
        <translation>参数</translation>
    </message>
    <message>
        <source>CurrentValue</source>
        <translation>当前值</translation>
    </message>
    <message>
        <source>Availablein</source>
        <translation>有效范围</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>默认值</translation>
    </message>
</context>
</TS>
