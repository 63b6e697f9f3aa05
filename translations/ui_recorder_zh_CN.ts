<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>ui_recorder</name>
    <message>
        <source>the drive stopped answering</source>
        <translation>驱动器停止响应</translation>
    </message>
    <message>
        <source>Recorder</source>
        <translation>记录仪</translation>
    </message>
    <message>
        <source>Recorder closes when the link is free</source>
        <translation>链路空闲时记录仪将关闭</translation>
    </message>
    <message>
        <source>Stopped at %1 s: %2</source>
        <translation>停止于 %1 s：%2</translation>
    </message>
    <message>
        <source>cannot write %1</source>
        <translation>无法写入 %1</translation>
    </message>
    <message>
        <source>The recording stopped: %1.</source>
        <translation>记录已停止：%1。</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>已暂停</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>正在记录</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>无法写入 %1：%2</translation>
    </message>
    <message>
        <source>Cursors: click to set A, Shift+click (or right-click) to set B</source>
        <translation>光标：单击设置 A，Shift+单击（或右键单击）设置 B</translation>
    </message>
    <message>
        <source>A %1 s   B %2 s   B - A %3 s</source>
        <translation>A %1 s   B %2 s   B - A %3 s</translation>
    </message>
    <message>
        <source>%1: no samples between the cursors</source>
        <translation>%1：两光标之间没有采样</translation>
    </message>
    <message>
        <source>%1: min %2  max %3  mean %4  B - A %5</source>
        <translation>%1：最小 %2  最大 %3  平均 %4  B - A %5</translation>
    </message>
    <message>
        <source>%1 samples/s</source>
        <translation>%1 采样/秒</translation>
    </message>
    <message>
        <source>%1 (record %2)</source>
        <translation>%1（记录 %2）</translation>
    </message>
    <message>
        <source>Wheel or + and -: zoom; drag or Left and Right: move along the time axis; Home: the whole recording
Click: cursor A; Shift+click or right-click: cursor B</source>
        <translation>滚轮或 + 和 -：缩放；拖动或左右方向键：沿时间轴移动；Home：整个记录
单击：光标 A；Shift+单击或右键单击：光标 B</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>暂停</translation>
    </message>
    <message>
        <source>Record to file</source>
        <translation>记录到文件</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Save picture</source>
        <translation>保存图片</translation>
    </message>
    <message>
        <source>Whole recording</source>
        <translation>整个记录</translation>
    </message>
    <message>
        <source>Overlaid</source>
        <translation>叠加</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV 文件 (*.csv)</translation>
    </message>
    <message>
        <source>the picture could not be encoded</source>
        <translation>无法对图片编码</translation>
    </message>
    <message>
        <source>PNG images (*.png)</source>
        <translation>PNG 图片 (*.png)</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>继续</translation>
    </message>
</context>
</TS>
