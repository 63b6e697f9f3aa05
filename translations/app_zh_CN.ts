<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>app</name>
    <message>
        <source>Write every request and reply on the serial line to &lt;file&gt; (- for standard error).</source>
        <translation>将串行线路上的每个请求和应答写入 &lt;file&gt;（- 表示标准错误输出）。</translation>
    </message>
    <message>
        <source>Take each reply as soon as it is complete (the &quot;Fast Link&quot; entry of the Drive menu) for this run; the requests stay the same.</source>
        <translation>本次运行中应答一完整即接收（即“驱动器”菜单的“快速链路”项）；请求保持不变。</translation>
    </message>
    <message>
        <source>Show the windows in &lt;language&gt;: en or zh_CN.</source>
        <translation>以 &lt;language&gt; 显示窗口：en 或 zh_CN。</translation>
    </message>
    <message>
        <source>Tunes and configures the QZ318-RL drive.</source>
        <translation>调试和配置 QZ318-RL 驱动器。</translation>
    </message>
    <message>
        <source>veltrane: the trace %1 is incomplete: %2</source>
        <translation>veltrane: 跟踪文件 %1 不完整：%2</translation>
    </message>
</context>
</TS>
