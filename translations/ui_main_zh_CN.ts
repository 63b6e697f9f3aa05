<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>ui_main</name>
    <message>
        <source>Veltrane for QZ318-RL</source>
        <translation>Veltrane：QZ318-RL 调试工具</translation>
    </message>
    <message>
        <source>Take each reply as soon as it is complete; the requests stay the same</source>
        <translation>应答一完整即接收；请求保持不变</translation>
    </message>
    <message>
        <source>The user guide could not be opened: %1</source>
        <translation>无法打开用户指南：%1</translation>
    </message>
    <message>
        <source>User Guide</source>
        <translation>用户指南</translation>
    </message>
    <message>
        <source>Open the port again as Connect To Drive &gt; Open does and read the set</source>
        <translation>像“连接驱动器 &gt; 打开”一样重新打开端口并读取参数</translation>
    </message>
    <message>
        <source>Values the drive holds in RAM only: lost at power-off unless committed (Save To Drive). Click to see them in View &gt; Changes.</source>
        <translation>驱动器仅保存在 RAM 中的值：断电即丢失，除非已提交（保存到驱动器）。单击可在“视图 &gt; 更改记录”中查看。</translation>
    </message>
    <message>
        <source>Reconnect %1</source>
        <translation>重新连接 %1</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>关闭(&amp;C)</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>另存为</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Error Log</source>
        <translation>错误日志</translation>
    </message>
    <message>
        <source>Drive Information</source>
        <translation>驱动器信息</translation>
    </message>
    <message>
        <source>Connect To Drive</source>
        <translation>连接驱动器</translation>
    </message>
    <message>
        <source>Current Loop Tuning</source>
        <translation>电流环调试</translation>
    </message>
    <message>
        <source>Property</source>
        <translation>属性</translation>
    </message>
    <message>
        <source>Offset</source>
        <translation>零点偏移</translation>
    </message>
    <message>
        <source>Read Drive Setting</source>
        <translation>读取驱动器设置</translation>
    </message>
    <message>
        <source>Save To Drive</source>
        <translation>保存到驱动器</translation>
    </message>
    <message>
        <source>Write EEPROM</source>
        <translation>写入 EEPROM</translation>
    </message>
    <message>
        <source>Restore Factory Setting</source>
        <translation>恢复出厂设置</translation>
    </message>
    <message>
        <source>Config Drive</source>
        <translation>配置驱动器</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>File</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>View</source>
        <translation>视图</translation>
    </message>
    <message>
        <source>Drive</source>
        <translation>驱动器</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>Changes</source>
        <translation>更改记录</translation>
    </message>
    <message>
        <source>Compare</source>
        <translation>比较</translation>
    </message>
    <message>
        <source>Recorder</source>
        <translation>记录仪</translation>
    </message>
    <message>
        <source>Fast Link</source>
        <translation>快速链路</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>%1 is back</source>
        <translation>%1 已恢复</translation>
    </message>
    <message>
        <source>, echoing line (two-wire RS-485)</source>
        <translation>，线路有回显（两线 RS-485）</translation>
    </message>
    <message>
        <source>, fast link</source>
        <translation>，快速链路</translation>
    </message>
    <message>
        <source>, adapter holds replies %1 ms</source>
        <translation>，适配器滞留应答 %1 ms</translation>
    </message>
    <message>
        <source>Not connected</source>
        <translation>未连接</translation>
    </message>
    <message>
        <source>Connection lost</source>
        <translation>连接已断开</translation>
    </message>
    <message>
        <source>The user guide is not installed. It is in docs/guide/ of the program&apos;s source.</source>
        <translation>未安装用户指南。它位于程序源代码的 docs/guide/ 中。</translation>
    </message>
</context>
</TS>
