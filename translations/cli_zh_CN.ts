<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>cli</name>
    <message>
        <source>Usage: veltrane-cli [options] command [arguments]</source>
        <translation>用法：veltrane-cli [选项] 命令 [参数]</translation>
    </message>
    <message>
        <source>The QZ318-RL drive from scripts: read, write and compare parameter sets, restore the factory settings, step tests and auto-tune, error records and live readings.</source>
        <translation>从脚本操作 QZ318-RL 驱动器：读取、写入和比较参数集，恢复出厂设置，阶跃测试和自整定，错误记录和实时读数。</translation>
    </message>
    <message>
        <source>Commands (veltrane-cli help COMMAND for one command&apos;s options):</source>
        <translation>命令（veltrane-cli help 命令 可查看单个命令的选项）：</translation>
    </message>
    <message>
        <source>Examples:</source>
        <translation>示例：</translation>
    </message>
</context>
</TS>
