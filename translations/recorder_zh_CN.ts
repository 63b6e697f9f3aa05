<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>recorder</name>
    <message>
        <source>%1 is as it was, %2</source>
        <translation>%1 保持原样，%2</translation>
    </message>
    <message>
        <source>cannot write %1: %2; %3</source>
        <translation>无法写入 %1：%2；%3</translation>
    </message>
    <message>
        <source>the recording is in %1</source>
        <translation>记录在 %1 中</translation>
    </message>
    <message>
        <source>it holds the samples up to %1 s</source>
        <translation>其中有截至 %1 s 的采样</translation>
    </message>
    <message>
        <source>it holds no samples</source>
        <translation>其中没有采样</translation>
    </message>
    <message>
        <source>nothing of the recording reached the disk</source>
        <translation>记录的任何部分都未写入磁盘</translation>
    </message>
    <message>
        <source>%1 holds no samples</source>
        <translation>%1 中没有采样</translation>
    </message>
    <message>
        <source>the samples up to %1 s are in %2</source>
        <translation>截至 %1 s 的采样在 %2 中</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 和 %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is neither a register nor a range such as %2</source>
        <translation>“%1”既不是寄存器，也不是 %2 这样的范围</translation>
    </message>
    <message>
        <source>%1 is not one of %2</source>
        <translation>%1 不在 %2 之中</translation>
    </message>
    <message>
        <source>No fault</source>
        <translation>无故障</translation>
    </message>
    <message>
        <source>no samples for %1 s</source>
        <translation>%1 s 无采样</translation>
    </message>
</context>
</TS>
