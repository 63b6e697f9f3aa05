<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>parameters</name>
    <message>
        <source>1 change not on the drive</source>
        <translation>1 项更改未写入驱动器</translation>
    </message>
    <message>
        <source>%1 changes not on the drive</source>
        <translation>%1 项更改未写入驱动器</translation>
    </message>
    <message>
        <source>EEPROM commit</source>
        <translation>写入 EEPROM</translation>
    </message>
    <message>
        <source>Factory settings restored and committed to EEPROM</source>
        <translation>已恢复出厂设置并写入 EEPROM</translation>
    </message>
    <message>
        <source>register %1</source>
        <translation>寄存器 %1</translation>
    </message>
    <message>
        <source>1 change not in EEPROM</source>
        <translation>1 项更改未写入 EEPROM</translation>
    </message>
    <message>
        <source>%1 changes not in EEPROM</source>
        <translation>%1 项更改未写入 EEPROM</translation>
    </message>
    <message>
        <source>Port %1
</source>
        <translation>端口 %1
</translation>
    </message>
    <message>
        <source>Line %1: %2 is too large a number.</source>
        <translation>第 %1 行：%2 数值过大。</translation>
    </message>
    <message>
        <source>Reading error log</source>
        <translation>正在读取错误记录</translation>
    </message>
    <message>
        <source>Record %1: 0x%2 %3</source>
        <translation>记录 %1：0x%2 %3</translation>
    </message>
    <message>
        <source>none</source>
        <translation>无</translation>
    </message>
    <message>
        <source>Over Current</source>
        <translation>过流</translation>
    </message>
    <message>
        <source>Over Voltage</source>
        <translation>过压</translation>
    </message>
    <message>
        <source>Low Voltage</source>
        <translation>欠压</translation>
    </message>
    <message>
        <source>Phase Error</source>
        <translation>相位错误</translation>
    </message>
    <message>
        <source>编码器</source>
        <translation>编码器</translation>
    </message>
    <message>
        <source>跟踪误差</source>
        <translation>跟踪误差</translation>
    </message>
    <message>
        <source>a folder</source>
        <translation>一个文件夹</translation>
    </message>
    <message>
        <source>a device</source>
        <translation>一个设备</translation>
    </message>
    <message>
        <source>a FIFO</source>
        <translation>一个 FIFO</translation>
    </message>
    <message>
        <source>a character device</source>
        <translation>一个字符设备</translation>
    </message>
    <message>
        <source>a block device</source>
        <translation>一个块设备</translation>
    </message>
    <message>
        <source>a socket</source>
        <translation>一个套接字</translation>
    </message>
    <message>
        <source>a special file</source>
        <translation>一个特殊文件</translation>
    </message>
    <message>
        <source>the folder %1 does not exist</source>
        <translation>文件夹 %1 不存在</translation>
    </message>
    <message>
        <source>%1 is not a folder</source>
        <translation>%1 不是文件夹</translation>
    </message>
    <message>
        <source>cannot create a new file in the folder %1: %2</source>
        <translation>无法在文件夹 %1 中新建文件：%2</translation>
    </message>
    <message>
        <source>the file did not take every byte</source>
        <translation>文件没有写入全部字节</translation>
    </message>
    <message>
        <source>it is a folder</source>
        <translation>它是一个文件夹</translation>
    </message>
    <message>
        <source>the file is not open</source>
        <translation>文件未打开</translation>
    </message>
    <message>
        <source>it is %1, not a regular file</source>
        <translation>它是%1，不是普通文件</translation>
    </message>
    <message>
        <source>n/a</source>
        <translation>无</translation>
    </message>
    <message>
        <source>Test %1/%2: P %3, I %4, overshoot %5</source>
        <translation>测试 %1/%2：P %3，I %4，超调 %5</translation>
    </message>
    <message>
        <source>P %1, I %2: %3</source>
        <translation>P %1，I %2：%3</translation>
    </message>
    <message>
        <source>Reverting</source>
        <translation>正在还原</translation>
    </message>
    <message>
        <source>Line 1: missing; the file is empty.</source>
        <translation>第 1 行：缺失；文件是空的。</translation>
    </message>
    <message>
        <source>Line %1: missing; the file has only %2 lines and a parameter file has %3.</source>
        <translation>第 %1 行：缺失；文件只有 %2 行，而参数文件应有 %3 行。</translation>
    </message>
    <message>
        <source>Line %1: %2 cannot be sent to the drive: register %3 takes 0 to 65535</source>
        <translation>第 %1 行：%2 无法发送到驱动器：寄存器 %3 只接受 0 到 65535</translation>
    </message>
    <message>
        <source>, and %1 x 1024 is %2</source>
        <translation>，而 %1 x 1024 为 %2</translation>
    </message>
    <message>
        <source>… (%1 characters)</source>
        <translation>…（共 %1 个字符）</translation>
    </message>
    <message>
        <source>there is no value after &quot;=&quot;.</source>
        <translation>“=”之后没有数值。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a number.</source>
        <translation>“%1”不是数字。</translation>
    </message>
    <message>
        <source>Line %1: there is no &quot;=&quot; between the name and the value.</source>
        <translation>第 %1 行：名称和数值之间没有“=”。</translation>
    </message>
    <message>
        <source>Line %1: %2</source>
        <translation>第 %1 行：%2</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 和 %2</translation>
    </message>
    <message>
        <source>Download refused: %1 of the %2 parameters (%3) has not been read from the drive or loaded from a file since the port was opened. Read the set again (Drive &gt; Connect To Drive: Close, then Open) or load a parameter file (File &gt; Open). Nothing was written.</source>
        <translation>拒绝下载：自打开端口以来，%2 个参数中有 %1 个（%3）既未从驱动器读取，也未从文件载入。请重新读取参数组（驱动器 &gt; 连接驱动器：先关闭，再打开），或载入参数文件（文件 &gt; 打开）。未写入任何数据。</translation>
    </message>
    <message>
        <source>Download refused: %1 of the %2 parameters (%3) have not been read from the drive or loaded from a file since the port was opened. Read the set again (Drive &gt; Connect To Drive: Close, then Open) or load a parameter file (File &gt; Open). Nothing was written.</source>
        <translation>拒绝下载：自打开端口以来，%2 个参数中有 %1 个（%3）既未从驱动器读取，也未从文件载入。请重新读取参数组（驱动器 &gt; 连接驱动器：先关闭，再打开），或载入参数文件（文件 &gt; 打开）。未写入任何数据。</translation>
    </message>
    <message>
        <source>%1: %2 %3 is sent as %4.</source>
        <translation>%1：%2 %3 将作为 %4 发送。</translation>
    </message>
    <message>
        <source>%1: %2 %3 is outside %4, the range the windows accept.</source>
        <translation>%1：%2 %3 超出了窗口接受的范围 %4。</translation>
    </message>
    <message>
        <source>whole numbers</source>
        <translation>整数</translation>
    </message>
    <message>
        <source>steps of 1/1024 A, read back to 0.01 A</source>
        <translation>以 1/1024 A 为步长的值，读回时精确到 0.01 A</translation>
    </message>
    <message>
        <source>%1: %2 %3 cannot be held by register %4, which holds %5; the nearest value it holds is %6 (--round sends that).</source>
        <translation>%1：%2 %3 无法保存在寄存器 %4 中，该寄存器只保存%5；它能保存的最接近的值是 %6（--round 会发送该值）。</translation>
    </message>
    <message>
        <source>%1: %2 again; %3 names it already.</source>
        <translation>%1：%2 重复出现；%3 已经指定了它。</translation>
    </message>
    <message>
        <source>%1 is missing; a parameter file names all %2.</source>
        <translation>缺少 %1；参数文件须列出全部 %2 个参数。</translation>
    </message>
    <message>
        <source>%1 are missing; a parameter file names all %2.</source>
        <translation>缺少 %1；参数文件须列出全部 %2 个参数。</translation>
    </message>
    <message>
        <source>Line %1</source>
        <translation>第 %1 行</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; is not a &quot;name = value&quot; line.</source>
        <translation>%1：“%2”不是“名称 = 数值”格式的行。</translation>
    </message>
    <message>
        <source>%1: more than one &quot;=&quot;.</source>
        <translation>%1：有不止一个“=”。</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; is not a parameter name (the names are those the windows write, such as &quot;Proportional Gain&quot;; --by-position takes the lines in order whatever they say).</source>
        <translation>%1：“%2”不是参数名（参数名即窗口写入文件时所用的英文名称，例如“Proportional Gain”；--by-position 则不论各行写的是什么，都按顺序读取）。</translation>
    </message>
    <message>
        <source>line %1</source>
        <translation>第 %1 行</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>the file is empty.</source>
        <translation>文件是空的。</translation>
    </message>
    <message>
        <source>JSON: %1 at character %2.</source>
        <translation>JSON：第 %2 个字符处 %1。</translation>
    </message>
    <message>
        <source>JSON: an array of {&quot;name&quot;, &quot;value&quot;} is expected.</source>
        <translation>JSON：应为由 {&quot;name&quot;, &quot;value&quot;} 组成的数组。</translation>
    </message>
    <message>
        <source>Entry %1</source>
        <translation>第 %1 项</translation>
    </message>
    <message>
        <source>%1: an object with a text &quot;name&quot; and a number &quot;value&quot; is expected.</source>
        <translation>%1：应为一个含文本 &quot;name&quot; 和数值 &quot;value&quot; 的对象。</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; is not a parameter name.</source>
        <translation>%1：“%2”不是参数名。</translation>
    </message>
    <message>
        <source>entry %1</source>
        <translation>第 %1 项</translation>
    </message>
    <message>
        <source>%1: %2 is register %3, not %4.</source>
        <translation>%1：%2 是寄存器 %3，而不是 %4。</translation>
    </message>
    <message>
        <source>more than 1 MiB; that is no parameter file.</source>
        <translation>超过 1 MiB；这不是参数文件。</translation>
    </message>
    <message>
        <source>Reading parameters</source>
        <translation>正在读取参数</translation>
    </message>
    <message>
        <source>Writing</source>
        <translation>正在写入</translation>
    </message>
    <message>
        <source>Committing to EEPROM</source>
        <translation>正在写入 EEPROM</translation>
    </message>
    <message>
        <source>zero</source>
        <translation>零</translation>
    </message>
    <message>
        <source>one</source>
        <translation>一</translation>
    </message>
    <message>
        <source>two</source>
        <translation>二</translation>
    </message>
    <message>
        <source>three</source>
        <translation>三</translation>
    </message>
    <message>
        <source>four</source>
        <translation>四</translation>
    </message>
    <message>
        <source>five</source>
        <translation>五</translation>
    </message>
    <message>
        <source>six</source>
        <translation>六</translation>
    </message>
    <message>
        <source>seven</source>
        <translation>七</translation>
    </message>
    <message>
        <source>eight</source>
        <translation>八</translation>
    </message>
    <message>
        <source>nine</source>
        <translation>九</translation>
    </message>
    <message>
        <source>ten</source>
        <translation>十</translation>
    </message>
    <message>
        <source>eleven</source>
        <translation>十一</translation>
    </message>
    <message>
        <source>twelve</source>
        <translation>十二</translation>
    </message>
    <message>
        <source>thirteen</source>
        <translation>十三</translation>
    </message>
    <message>
        <source>fourteen</source>
        <translation>十四</translation>
    </message>
    <message>
        <source>fifteen</source>
        <translation>十五</translation>
    </message>
    <message>
        <source>sixteen</source>
        <translation>十六</translation>
    </message>
    <message>
        <source>seventeen</source>
        <translation>十七</translation>
    </message>
    <message>
        <source>eighteen</source>
        <translation>十八</translation>
    </message>
    <message>
        <source>nineteen</source>
        <translation>十九</translation>
    </message>
    <message>
        <source>twenty</source>
        <translation>二十</translation>
    </message>
    <message>
        <source>Proportional Gain </source>
        <translation>比例增益</translation>
    </message>
    <message>
        <source>Integral Gain </source>
        <translation>积分增益</translation>
    </message>
    <message>
        <source>User Set Current Value </source>
        <translation>用户设置电流值</translation>
    </message>
    <message>
        <source>User Set Micro Step </source>
        <translation>用户设置细分</translation>
    </message>
    <message>
        <source>Amplitude1 </source>
        <translation>幅值1</translation>
    </message>
    <message>
        <source>Phase1 </source>
        <translation>相位1</translation>
    </message>
    <message>
        <source>Amplitude2 </source>
        <translation>幅值2</translation>
    </message>
    <message>
        <source>Phase2 </source>
        <translation>相位2</translation>
    </message>
    <message>
        <source>Amplitude3 </source>
        <translation>幅值3</translation>
    </message>
    <message>
        <source>Phase3 </source>
        <translation>相位3</translation>
    </message>
    <message>
        <source>Idle Current </source>
        <translation>空闲电流</translation>
    </message>
    <message>
        <source>Idle Current Delay </source>
        <translation>空闲电流延时</translation>
    </message>
    <message>
        <source>Input Pulse Filter Enable </source>
        <translation>输入脉冲滤波使能</translation>
    </message>
    <message>
        <source>Moderato Control Coefficient </source>
        <translation>中速振动抑制系数</translation>
    </message>
    <message>
        <source>Input Pulse Mode </source>
        <translation>输入脉冲模式</translation>
    </message>
    <message>
        <source>Motor Stop Mode </source>
        <translation>电机停止方式</translation>
    </message>
    <message>
        <source>Step test mode</source>
        <translation>阶跃测试模式</translation>
    </message>
    <message>
        <source>Step test value</source>
        <translation>阶跃测试值</translation>
    </message>
    <message>
        <source>Pulse generator</source>
        <translation>内置控制器</translation>
    </message>
    <message>
        <source>Error records</source>
        <translation>错误记录</translation>
    </message>
    <message>
        <source>Pulse generator velocity</source>
        <translation>内置控制器速度</translation>
    </message>
    <message>
        <source>Pulse generator move distance</source>
        <translation>内置控制器运动距离</translation>
    </message>
    <message>
        <source>Pulse generator repeat times</source>
        <translation>内置控制器重复次数</translation>
    </message>
    <message>
        <source>Pulse generator direction</source>
        <translation>内置控制器方向</translation>
    </message>
    <message>
        <source>Pulse generator interval</source>
        <translation>内置控制器间隔</translation>
    </message>
    <message>
        <source>Pulse generator both ways</source>
        <translation>内置控制器往返运动</translation>
    </message>
    <message>
        <source>Pulse generator close</source>
        <translation>内置控制器关闭</translation>
    </message>
    <message>
        <source>%1: %2 %3, %4 %5</source>
        <translation>%1：%2 %3，%4 %5</translation>
    </message>
    <message>
        <source>Register	Parameter	Unit	%1	%2	Differs
</source>
        <translation>寄存器	参数	单位	%1	%2	不同
</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>是</translation>
    </message>
    <message>
        <source> samples</source>
        <translation> 个采样</translation>
    </message>
    <message>
        <source>Overshoot %1, rise (10-90 %) %2, settling (%3 %) %4</source>
        <translation>超调 %1，上升时间（10-90 %）%2，调节时间（%3 %）%4</translation>
    </message>
    <message>
        <source>overshoot %1, rise %2, settling %3</source>
        <translation>超调 %1，上升 %2，调节 %3</translation>
    </message>
    <message>
        <source>Could not read the file: %1</source>
        <translation>无法读取文件：%1</translation>
    </message>
    <message>
        <source>Could not open the file: %1</source>
        <translation>无法打开文件：%1</translation>
    </message>
    <message>
        <source>text(*.txt)|*.txt</source>
        <translation>文本文件(*.txt)|*.txt</translation>
    </message>
</context>
</TS>
