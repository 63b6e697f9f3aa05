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
        <translation>错误记录</translation>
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
        <translation>偏置</translation>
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
    <message>
        <source>About Veltrane</source>
        <translation>关于 Veltrane</translation>
    </message>
    <message>
        <source>Veltrane Version QZ318-RL</source>
        <translation>Veltrane 版本 QZ318-RL</translation>
    </message>
    <message>
        <source>Stepper drive tuning tool</source>
        <translation>步进驱动器调试工具</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Com Not found! Please confirm connection and reconnect!</source>
        <translation>未找到串口！请确认连接后重新连接！</translation>
    </message>
    <message>
        <source>Com Err!</source>
        <translation>串口错误！</translation>
    </message>
    <message>
        <source>%1 is in use by %2. Close that program, then open the port again.</source>
        <translation>%1 正被 %2 占用。请关闭该程序，然后重新打开端口。</translation>
    </message>
    <message>
        <source>No serial device for COM%1 (set VELTRANE_COM%1 to name one)</source>
        <translation>COM%1 没有对应的串口设备（可用 VELTRANE_COM%1 指定）</translation>
    </message>
    <message>
        <source>Connect to Drive</source>
        <translation>连接驱动器</translation>
    </message>
    <message>
        <source>Choose Serial Port :</source>
        <translation>选择串口：</translation>
    </message>
    <message>
        <source>Choose Baudrate:</source>
        <translation>选择波特率：</translation>
    </message>
    <message>
        <source>%1 (--port %2 on the command line)</source>
        <translation>%1（命令行上为 --port %2）</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>查找</translation>
    </message>
    <message>
        <source>Find the drive: ask every listed port for register 0 (one read request each, which reaches whatever is on that port; nothing is written)</source>
        <translation>查找驱动器：向列出的每个端口读取寄存器 0（每个端口一次读请求，会到达该端口上连接的任何设备；不写入任何内容）</translation>
    </message>
    <message>
        <source>Find the drive</source>
        <translation>查找驱动器</translation>
    </message>
    <message>
        <source>The drive answers on %1</source>
        <translation>驱动器在 %1 上应答</translation>
    </message>
    <message>
        <source>The drive answered on none of the ports. Each port&apos;s tooltip says what it answered.</source>
        <translation>驱动器在所有端口上均无应答。各端口的工具提示显示其应答情况。</translation>
    </message>
    <message>
        <source>MODEL :</source>
        <translation>型号：</translation>
    </message>
    <message>
        <source>INPUT VOLTAGE : </source>
        <translation>输入电压：</translation>
    </message>
    <message>
        <source>OUTPUT CURRENT :</source>
        <translation>输出电流：</translation>
    </message>
    <message>
        <source>MATCHING MOTOR : </source>
        <translation>适配电机：</translation>
    </message>
    <message>
        <source>DRIVE VERSION : </source>
        <translation>驱动器版本：</translation>
    </message>
    <message>
        <source>FIRMWARE VERSION :</source>
        <translation>固件版本：</translation>
    </message>
    <message>
        <source>%1: the tool had %2, the drive holds %3</source>
        <translation>%1：软件原为 %2，驱动器现为 %3</translation>
    </message>
    <message>
        <source>Check that the device server %1 is running and that the network reaches it from this computer, then open the port again in Drive &gt; Connect To Drive.</source>
        <translation>请检查设备服务器 %1 是否在运行、本计算机能否通过网络访问它，然后在“驱动器 &gt; 连接驱动器”中重新打开端口。</translation>
    </message>
    <message>
        <source>Check the cable and the adapter, then open the port again in Drive &gt; Connect To Drive.</source>
        <translation>请检查电缆和转换器，然后在“驱动器 &gt; 连接驱动器”中重新打开端口。</translation>
    </message>
    <message>
        <source>%1 (%2): the drive forgets them when it is switched off.

Commit them to the EEPROM now? Yes commits, No leaves them uncommitted, %3</source>
        <translation>%1（%2）：驱动器断电后会丢失这些值。

现在写入 EEPROM 吗？“是”写入，“否”不写入，%3</translation>
    </message>
    <message>
        <source>Cancel keeps the port open.</source>
        <translation>“取消”保持端口打开。</translation>
    </message>
    <message>
        <source>Cancel keeps Veltrane running.</source>
        <translation>“取消”保持 Veltrane 运行。</translation>
    </message>
    <message>
        <source>Changes not in EEPROM</source>
        <translation>更改未写入 EEPROM</translation>
    </message>
    <message>
        <source>The EEPROM commit failed: the changes are still not in the drive&apos;s EEPROM. Nothing was closed.</source>
        <translation>写入 EEPROM 失败：更改仍未写入驱动器的 EEPROM。未关闭任何内容。</translation>
    </message>
    <message>
        <source>The connection to the drive was lost.</source>
        <translation>与驱动器的连接已断开。</translation>
    </message>
    <message>
        <source>The connection to the device server %1 was lost.</source>
        <translation>与设备服务器 %1 的连接已断开。</translation>
    </message>
    <message>
        <source>The connection to the device server %1 was lost; &quot;%2&quot; stopped there.</source>
        <translation>与设备服务器 %1 的连接已断开；“%2”在此中止。</translation>
    </message>
    <message>
        <source>Reconnected</source>
        <translation>已重新连接</translation>
    </message>
    <message>
        <source>The drive holds other values than the tool knew before the connection was lost (a power cycle loses what was not saved to the EEPROM, or another drive is on the cable):
%1
Nothing was written; the tool now holds the drive&apos;s values.</source>
        <translation>驱动器中的值与连接断开前软件所知的不同（断电重启会丢失未写入 EEPROM 的内容，或者电缆上接的是另一台驱动器）：
%1
未写入任何内容；软件现采用驱动器中的值。</translation>
    </message>
    <message>
        <source>The connection to the drive was lost; &quot;%1&quot; stopped there.</source>
        <translation>与驱动器的连接已断开；“%1”在此中止。</translation>
    </message>
    <message>
        <source>Network ports: add, change or remove the serial device servers (%1, also behind TLS) kept in the settings and listed after the serial ports</source>
        <translation>网络端口：添加、修改或删除保存在设置中、列在串口之后的串口设备服务器（%1，也可经过 TLS）</translation>
    </message>
    <message>
        <source>%1.</source>
        <comment>a sentence ending</comment>
        <translation>%1。</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>修改</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>the system&apos;s authorities</source>
        <translation>系统信任的证书颁发机构</translation>
    </message>
    <message>
        <source>SHA-256 fingerprint, for a server&apos;s own certificate</source>
        <translation>SHA-256 指纹，用于服务器的自签证书</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>名称：</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>地址：</translation>
    </message>
    <message>
        <source>TLS authority (CA file):</source>
        <translation>TLS 证书颁发机构（CA 文件）：</translation>
    </message>
    <message>
        <source>Client certificate:</source>
        <translation>客户端证书：</translation>
    </message>
    <message>
        <source>Client key:</source>
        <translation>客户端密钥：</translation>
    </message>
    <message>
        <source>Pinned fingerprint:</source>
        <translation>固定指纹：</translation>
    </message>
    <message>
        <source>Kept network ports (the number is --port&apos;s on the command line):</source>
        <translation>已保存的网络端口（编号即命令行上 --port 的值）：</translation>
    </message>
    <message>
        <source>The fingerprint %1</source>
        <translation>指纹%1</translation>
    </message>
    <message>
        <source>Net…</source>
        <translation>网络…</translation>
    </message>
    <message>
        <source>Network Ports</source>
        <translation>网络端口</translation>
    </message>
    <message>
        <source>Extra reply &amp;wait (ms):</source>
        <translation>额外应答等待（毫秒）(&amp;W)：</translation>
    </message>
    <message>
        <source>Added to the wait for every reply while this port is open, for a drive behind a slow network; 0 for none (the round trip the program measures is waited for anyway). --reply-wait on the command line takes its place.</source>
        <translation>此端口打开期间，每个应答额外等待的时间，用于经由慢速网络连接的驱动器；0 表示不额外等待（软件测得的往返时间无论如何都会等待）。命令行上的 --reply-wait 会取代它。</translation>
    </message>
    <message>
        <source>Read drive setting OK!</source>
        <translation>读取驱动器设置成功！</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Read drive setting</source>
        <translation>读取驱动器设置</translation>
    </message>
    <message>
        <source>Prompt!</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Download refused: &quot;%1&quot; = %2 cannot be sent to register %3, which takes 0 to 65535. Nothing was written.</source>
        <translation>拒绝下载：“%1” = %2 无法发送到寄存器 %3，该寄存器取值为 0 到 65535。未写入任何内容。</translation>
    </message>
    <message>
        <source>Download successfully!</source>
        <translation>下载成功！</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>下载</translation>
    </message>
    <message>
        <source>Are you sure to continue?</source>
        <translation>确定要继续吗？</translation>
    </message>
    <message>
        <source>Restore factory setting successfully.</source>
        <translation>恢复出厂设置成功。</translation>
    </message>
    <message>
        <source>Restore factory setting</source>
        <translation>恢复出厂设置</translation>
    </message>
    <message>
        <source>Write EEprom OK!</source>
        <translation>写入 EEPROM 成功！</translation>
    </message>
    <message>
        <source>Write data error</source>
        <translation>写入数据错误</translation>
    </message>
    <message>
        <source>Save file</source>
        <translation>保存文件</translation>
    </message>
    <message>
        <source>%1 The parameter set was not changed.</source>
        <translation>%1 参数组未更改。</translation>
    </message>
    <message>
        <source>Read config OK!</source>
        <translation>读取配置成功！</translation>
    </message>
    <message>
        <source>Data error,please read frist!</source>
        <translation>数据错误，请先读取！</translation>
    </message>
    <message>
        <source>Data Error</source>
        <translation>数据错误</translation>
    </message>
    <message>
        <source>Could not save the file: %1</source>
        <translation>无法保存文件：%1</translation>
    </message>
    <message>
        <source>Save file OK!</source>
        <translation>保存文件成功！</translation>
    </message>
    <message>
        <source>Link: %1</source>
        <translation>链路：%1</translation>
    </message>
    <message>
        <source>Link: no port open</source>
        <translation>链路：未打开端口</translation>
    </message>
</context>
</TS>
