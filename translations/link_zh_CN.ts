<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>link</name>
    <message>
        <source>the adapter holds each reply up to %1 ms</source>
        <translation>转换器把每个应答最多扣留 %1 ms</translation>
    </message>
    <message>
        <source>; to lower it: Device Manager &gt; Ports &gt; the port &gt; Properties &gt; Port Settings &gt; Advanced &gt; Latency Timer (msec): 1, then plug the adapter in again</source>
        <translation>；降低方法：设备管理器 &gt; 端口 &gt; 该端口 &gt; 属性 &gt; 端口设置 &gt; 高级 &gt; 延迟计时器（毫秒）：1，然后重新插入转换器</translation>
    </message>
    <message>
        <source>; to lower it: echo 1 | sudo tee %1, or for good a udev rule (/etc/udev/rules.d/99-ftdi-latency.rules): ACTION==&quot;add&quot;, SUBSYSTEM==&quot;usb-serial&quot;, DRIVER==&quot;ftdi_sio&quot;, ATTR{latency_timer}=&quot;1&quot;</source>
        <translation>；降低方法：echo 1 | sudo tee %1，或用一条 udev 规则永久设置（/etc/udev/rules.d/99-ftdi-latency.rules）：ACTION==&quot;add&quot;, SUBSYSTEM==&quot;usb-serial&quot;, DRIVER==&quot;ftdi_sio&quot;, ATTR{latency_timer}=&quot;1&quot;</translation>
    </message>
    <message>
        <source>the %1 %2 is %3, more than the %4 a PEM file may have; it is not read</source>
        <translation>%1 %2 大小为 %3，超过 PEM 文件允许的 %4；未读取</translation>
    </message>
    <message>
        <source>a FIFO</source>
        <translation>一个 FIFO</translation>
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
        <source>a socket</source>
        <translation>一个套接字</translation>
    </message>
    <message>
        <source>no regular file</source>
        <translation>不是普通文件</translation>
    </message>
    <message>
        <source>the %1 %2 is not there</source>
        <translation>%1 %2 不存在</translation>
    </message>
    <message>
        <source>cannot read the %1 %2: %3</source>
        <translation>无法读取 %1 %2：%3</translation>
    </message>
    <message>
        <source>the %1 %2 is %3, not a file; it is not read</source>
        <translation>%1 %2 是%3，不是文件；未读取</translation>
    </message>
    <message>
        <source>the %1 %2 is no regular file; it is not read</source>
        <translation>%1 %2 不是普通文件；未读取</translation>
    </message>
    <message>
        <source>Invalid port settings &quot;%1&quot;.</source>
        <translation>端口设置“%1”无效。</translation>
    </message>
    <message>
        <source>There is no serial device for COM%1.</source>
        <translation>没有对应 COM%1 的串口设备。</translation>
    </message>
    <message>
        <source>Plug in the adapter, or set VELTRANE_COM%1 to its device.</source>
        <translation>请插入转换器，或将 VELTRANE_COM%1 设为其设备。</translation>
    </message>
    <message>
        <source>Cannot write the trace file %1: %2</source>
        <translation>无法写入跟踪文件 %1：%2</translation>
    </message>
    <message>
        <source>%1 (from line %2 on)</source>
        <translation>%1（从第 %2 行起）</translation>
    </message>
    <message>
        <source>%1 (when it was synced to the disk)</source>
        <translation>%1（同步到磁盘时）</translation>
    </message>
    <message>
        <source>network port %1</source>
        <translation>网络端口 %1</translation>
    </message>
    <message>
        <source>no network port is kept as %1; the kept ones are listed after the serial ports (Connect To Drive, &quot;Net…&quot;; veltrane-cli ports)</source>
        <translation>没有保存为 %1 的网络端口；已保存的网络端口列在串口之后（连接驱动器，“网络…”；veltrane-cli ports）</translation>
    </message>
    <message>
        <source>The port needs a name.</source>
        <translation>端口需要一个名称。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a port number or an address; give the port a name such as &quot;plant-7&quot;.</source>
        <translation>“%1”是端口号或地址；请给端口起一个名称，例如“plant-7”。</translation>
    </message>
    <message>
        <source>A port named &quot;%1&quot; is kept already.</source>
        <translation>已保存名为“%1”的端口。</translation>
    </message>
    <message>
        <source>The TLS settings go with a port behind TLS: %1.</source>
        <translation>TLS 设置只适用于经 TLS 连接的端口：%1。</translation>
    </message>
    <message>
        <source>The client certificate needs its key.</source>
        <translation>客户端证书需要其私钥。</translation>
    </message>
    <message>
        <source>The key needs its client certificate.</source>
        <translation>私钥需要其客户端证书。</translation>
    </message>
    <message>
        <source>The extra reply wait is 0..%1 ms.</source>
        <translation>额外应答等待时间为 0..%1 ms。</translation>
    </message>
    <message>
        <source>At most %1 network ports are kept.</source>
        <translation>最多保存 %1 个网络端口。</translation>
    </message>
    <message>
        <source>the settings name %1 network ports; the first %2 are read, the rest is ignored (%3)</source>
        <translation>设置中列有 %1 个网络端口；只读取前 %2 个，其余忽略（%3）</translation>
    </message>
    <message>
        <source>the network port %1 (%2) is not used: its pinned fingerprint %3</source>
        <translation>网络端口 %1（%2）未使用：其固定指纹 %3</translation>
    </message>
    <message>
        <source>the network port %1 (%2) is not used: its extra reply wait &quot;%3&quot; is not 0..%4 milliseconds</source>
        <translation>网络端口 %1（%2）未使用：其额外应答等待时间“%3”不在 0..%4 毫秒之内</translation>
    </message>
    <message>
        <source>There is no such network port.</source>
        <translation>没有这个网络端口。</translation>
    </message>
    <message>
        <source>%1 of %2 bytes</source>
        <translation>%2 字节中的 %1 字节</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 秒</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 毫秒</translation>
    </message>
    <message>
        <source>this device speaks standard Modbus, not the QZ318-RL framing</source>
        <translation>该设备使用标准 Modbus，而不是 QZ318-RL 的帧格式</translation>
    </message>
    <message>
        <source>%1 bytes for a reply of %2, our own request first (%3)</source>
        <translation>应答应为 %2 字节，收到 %1 字节，开头是我们自己的请求（%3）</translation>
    </message>
    <message>
        <source>%1; a one-byte count: %2</source>
        <translation>%1；字节计数只占一个字节：%2</translation>
    </message>
    <message>
        <source>an exception reply (code %1): %2</source>
        <translation>异常应答（代码 %1）：%2</translation>
    </message>
    <message>
        <source>%1 bytes for a reply of %2: a good reply and %3 surplus byte(s) (noise on the line, or a second device)</source>
        <translation>应答应为 %2 字节，收到 %1 字节：一个正确的应答和 %3 个多余字节（线路上有干扰，或有第二台设备）</translation>
    </message>
    <message>
        <source>%1 bytes for a reply of %2 that make no good reply (noise on the line, another device or another baud rate)</source>
        <translation>应答应为 %2 字节，收到的 %1 字节不构成正确的应答（线路上有干扰、另一台设备或波特率不同）</translation>
    </message>
    <message>
        <source>%1; the reply stopped short (a loose connection, another device or another baud rate)</source>
        <translation>%1；应答中途中断（接触不良、另一台设备或波特率不同）</translation>
    </message>
    <message>
        <source>a reply from device %1; the drive is device 1</source>
        <translation>来自设备 %1 的应答；驱动器是设备 1</translation>
    </message>
    <message>
        <source>a reply with a bad CRC (noise on the line or another baud rate)</source>
        <translation>CRC 错误的应答（线路上有干扰或波特率不同）</translation>
    </message>
    <message>
        <source>a reply to function %1, not %2</source>
        <translation>对功能码 %1 的应答，而不是 %2</translation>
    </message>
    <message>
        <source>a reply that does not match the request</source>
        <translation>与请求不相符的应答</translation>
    </message>
    <message>
        <source>the port went away (adapter unplugged?)</source>
        <translation>端口已消失（转换器被拔出？）</translation>
    </message>
    <message>
        <source>only our own request came back; {line}</source>
        <translation>只收到我们自己的请求；{line}</translation>
    </message>
    <message>
        <source>our request came back from the line with bytes changed: noise on the line ({line}) ({bytes})</source>
        <translation>我们的请求从线路上返回时有字节被改变：线路上有干扰（{line}）（{bytes}）</translation>
    </message>
    <message>
        <source>the drive answered twice: a copy of a reply came {after} after it ({bytes}), so which request a reply answered cannot be told (a device server or a radio link that repeats, or a second master on the line)</source>
        <translation>驱动器应答了两次：应答的副本在其后 {after} 到达（{bytes}），因此无法判断应答对应哪个请求（设备服务器或无线链路重复发送，或线路上有第二个主站）</translation>
    </message>
    <message>
        <source>a reply came {after} late, after its request had been given up ({bytes}), so which request a reply answered cannot be told (a slow network or device server: give the port a longer reply wait)</source>
        <translation>应答迟到了 {after}，其请求已被放弃（{bytes}），因此无法判断应答对应哪个请求（网络或设备服务器较慢：请给端口设置更长的应答等待时间）</translation>
    </message>
    <message>
        <source>the line repeats our requests: a two-wire RS-485 adapter</source>
        <translation>线路会回送我们的请求：这是两线制 RS-485 转换器</translation>
    </message>
    <message>
        <source>requests %1, replies %2, retries %3, time-outs %4, late %5, doubled %6, unplaced %7, fences %8, CRC %9, length %10, echo %11, other %12</source>
        <translation>请求 %1，应答 %2，重试 %3，超时 %4，迟到 %5，重复 %6，无法归属 %7，同步探询 %8，CRC %9，长度 %10，回送 %11，其他 %12</translation>
    </message>
    <message>
        <source>; round trip %1 / %2 / %3 ms (min / median / max)</source>
        <translation>；往返时间 %1 / %2 / %3 ms（最小 / 中位数 / 最大）</translation>
    </message>
    <message>
        <source>raw</source>
        <translation>原始</translation>
    </message>
    <message>
        <source>%1 or %2</source>
        <translation>%1 或 %2</translation>
    </message>
    <message>
        <source>%1, behind TLS %2</source>
        <translation>%1，经 TLS 为 %2</translation>
    </message>
    <message>
        <source>not a network address (%1)</source>
        <translation>不是网络地址（%1）</translation>
    </message>
    <message>
        <source>unknown scheme &quot;%1&quot;; a device server is %2</source>
        <translation>未知协议“%1”；设备服务器的地址为 %2</translation>
    </message>
    <message>
        <source>a device server takes no path after HOST:PORT</source>
        <translation>设备服务器地址在 HOST:PORT 之后不能带路径</translation>
    </message>
    <message>
        <source>an IPv6 address needs its closing &quot;]&quot;</source>
        <translation>IPv6 地址缺少结尾的“]”</translation>
    </message>
    <message>
        <source>&quot;%1&quot; after the host; expected :PORT</source>
        <translation>主机之后是“%1”；应为 :PORT</translation>
    </message>
    <message>
        <source>an IPv6 address goes in brackets: [ADDRESS]:PORT</source>
        <translation>IPv6 地址要放在方括号中：[ADDRESS]:PORT</translation>
    </message>
    <message>
        <source>no host before the port</source>
        <translation>端口之前没有主机</translation>
    </message>
    <message>
        <source>a host name has no blanks</source>
        <translation>主机名不能含空格</translation>
    </message>
    <message>
        <source>no port after the host (%1)</source>
        <translation>主机之后没有端口（%1）</translation>
    </message>
    <message>
        <source>the port &quot;%1&quot; is not a number</source>
        <translation>端口“%1”不是数字</translation>
    </message>
    <message>
        <source>the port %1 is outside 1..65535</source>
        <translation>端口 %1 不在 1..65535 之内</translation>
    </message>
    <message>
        <source>the server reads nothing of what is sent</source>
        <translation>服务器不读取发送给它的任何数据</translation>
    </message>
    <message>
        <source>%1: the connection was refused</source>
        <translation>%1：连接被拒绝</translation>
    </message>
    <message>
        <source>Check that the device server runs and that %1 is its port.</source>
        <translation>请检查设备服务器是否在运行，以及 %1 是否是它的端口。</translation>
    </message>
    <message>
        <source>%1: the host &quot;%2&quot; is not known</source>
        <translation>%1：未知主机“%2”</translation>
    </message>
    <message>
        <source>Check the host name.</source>
        <translation>请检查主机名。</translation>
    </message>
    <message>
        <source>%1: no answer from %2 within %3 s</source>
        <translation>%1：%2 在 %3 秒内没有应答</translation>
    </message>
    <message>
        <source>Check the address and that the server can be reached.</source>
        <translation>请检查地址，以及服务器是否可以访问。</translation>
    </message>
    <message>
        <source>%1: the server closed the connection</source>
        <translation>%1：服务器关闭了连接</translation>
    </message>
    <message>
        <source>Another client may hold the server&apos;s port.</source>
        <translation>可能有另一个客户端占用了服务器的端口。</translation>
    </message>
    <message>
        <source>Qt&apos;s TLS backend for Windows, tls\qschannelbackend.dll beside the program, is missing: install Veltrane again.</source>
        <translation>缺少 Qt 的 Windows TLS 后端（程序旁的 tls\qschannelbackend.dll）：请重新安装 Veltrane。</translation>
    </message>
    <message>
        <source>Qt&apos;s TLS backend needs OpenSSL 3 (Debian: libssl3).</source>
        <translation>Qt 的 TLS 后端需要 OpenSSL 3（Debian：libssl3）。</translation>
    </message>
    <message>
        <source>%1: this computer has no TLS library for Qt</source>
        <translation>%1：本计算机没有供 Qt 使用的 TLS 库</translation>
    </message>
    <message>
        <source>the server closed the connection while the line was set up</source>
        <translation>设置线路时服务器关闭了连接</translation>
    </message>
    <message>
        <source> (it said &quot;%1&quot;)</source>
        <translation>（它说“%1”）</translation>
    </message>
    <message>
        <source>Another client may hold the server&apos;s port, or its serial device may not open.</source>
        <translation>可能有另一个客户端占用了服务器的端口，或者服务器的串口设备无法打开。</translation>
    </message>
    <message>
        <source>A raw TCP port is named %1.</source>
        <translation>原始 TCP 端口的写法是 %1。</translation>
    </message>
    <message>
        <source>the server at %1 speaks telnet; for an RFC 2217 server use %2%3</source>
        <translation>%1 上的服务器使用 telnet；RFC 2217 服务器请用 %2%3</translation>
    </message>
    <message>
        <source>the server at %1 closed the connection</source>
        <translation>%1 上的服务器关闭了连接</translation>
    </message>
    <message>
        <source>no port given</source>
        <translation>未指定端口</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a port name</source>
        <translation>“%1”不是端口名</translation>
    </message>
    <message>
        <source>port %1 is outside 1..%2</source>
        <translation>端口 %1 不在 1..%2 之内</translation>
    </message>
    <message>
        <source>there is no serial port %1 (set VELTRANE_COM%1 or use a device path)</source>
        <translation>没有串口 %1（请设置 VELTRANE_COM%1 或使用设备路径）</translation>
    </message>
    <message>
        <source>process %1</source>
        <translation>进程 %1</translation>
    </message>
    <message>
        <source>process %1 (%2)</source>
        <translation>进程 %1（%2）</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 和 %2</translation>
    </message>
    <message>
        <source>%1 … and %2 more</source>
        <translation>%1 … 等另外 %2 个</translation>
    </message>
    <message>
        <source>cannot open %1: </source>
        <translation>无法打开 %1：</translation>
    </message>
    <message>
        <source>the connection failed</source>
        <translation>连接失败</translation>
    </message>
    <message>
        <source>there is no such device. Check that the adapter is plugged in (veltrane-cli ports lists the ports).</source>
        <translation>没有这个设备。请检查转换器是否已插入（veltrane-cli ports 可列出端口）。</translation>
    </message>
    <message>
        <source>it is in use by %1.</source>
        <translation>它正被 %1 占用。</translation>
    </message>
    <message>
        <source>the system gave no reason</source>
        <translation>系统未给出原因</translation>
    </message>
    <message>
        <source>. Another program may hold the port.</source>
        <translation>。可能有另一个程序占用了该端口。</translation>
    </message>
    <message>
        <source>did not open</source>
        <translation>未能打开</translation>
    </message>
    <message>
        <source>did not open: %1</source>
        <translation>未能打开：%1</translation>
    </message>
    <message>
        <source>in use by %1</source>
        <translation>被 %1 占用</translation>
    </message>
    <message>
        <source>no such device</source>
        <translation>没有这个设备</translation>
    </message>
    <message>
        <source>no permission</source>
        <translation>无权限</translation>
    </message>
    <message>
        <source>silent</source>
        <translation>无应答</translation>
    </message>
    <message>
        <source>other bytes came: another device</source>
        <translation>收到其他字节：是另一台设备</translation>
    </message>
    <message>
        <source>other bytes came (%1): another device</source>
        <translation>收到其他字节（%1）：是另一台设备</translation>
    </message>
    <message>
        <source>the drive answers (register 0 = %1%2)</source>
        <translation>驱动器有应答（寄存器 0 = %1%2）</translation>
    </message>
    <message>
        <source>Another program may hold the port.</source>
        <translation>可能有另一个程序占用了该端口。</translation>
    </message>
    <message>
        <source>Permission denied: add your user to the &apos;dialout&apos; group (sudo usermod -aG dialout $USER) and log in again, or close the program that holds the port.</source>
        <translation>权限不足：请把你的用户加入“dialout”组（sudo usermod -aG dialout $USER）并重新登录，或关闭占用该端口的程序。</translation>
    </message>
    <message>
        <source>Check that the USB adapter is plugged in.</source>
        <translation>请检查 USB 转换器是否已插入。</translation>
    </message>
    <message>
        <source>1 stop bit</source>
        <translation>1 个停止位</translation>
    </message>
    <message>
        <source>2 stop bits</source>
        <translation>2 个停止位</translation>
    </message>
    <message>
        <source>1.5 stop bits</source>
        <translation>1.5 个停止位</translation>
    </message>
    <message>
        <source>no parity</source>
        <translation>无校验</translation>
    </message>
    <message>
        <source>odd parity</source>
        <translation>奇校验</translation>
    </message>
    <message>
        <source>even parity</source>
        <translation>偶校验</translation>
    </message>
    <message>
        <source>mark parity</source>
        <translation>标记校验</translation>
    </message>
    <message>
        <source>space parity</source>
        <translation>空格校验</translation>
    </message>
    <message>
        <source>stop size %1</source>
        <translation>停止位代码 %1</translation>
    </message>
    <message>
        <source>parity %1</source>
        <translation>校验代码 %1</translation>
    </message>
    <message>
        <source>the server refused RFC 2217&apos;s com port option: it does not let a client set up its serial line</source>
        <translation>服务器拒绝了 RFC 2217 的 COM 端口选项：它不允许客户端设置其串行线路</translation>
    </message>
    <message>
        <source>the server&apos;s answer to %1 is malformed</source>
        <translation>服务器对 %1 的应答格式错误</translation>
    </message>
    <message>
        <source>the server set %1 baud where %2 was asked</source>
        <translation>服务器设置的波特率为 %1，而要求的是 %2</translation>
    </message>
    <message>
        <source>the server set %1 data bits where %2 were asked</source>
        <translation>服务器设置了 %1 个数据位，而要求的是 %2 个</translation>
    </message>
    <message>
        <source>the server set %1 where %2 was asked</source>
        <translation>服务器设置为%1，而要求的是%2</translation>
    </message>
    <message>
        <source>the server set %1 where %2 were asked</source>
        <translation>服务器设置为%1，而要求的是%2</translation>
    </message>
    <message>
        <source>the server did not answer the telnet negotiation; is it a raw TCP port (%1)?</source>
        <translation>服务器没有应答 telnet 协商；它是原始 TCP 端口（%1）吗？</translation>
    </message>
    <message>
        <source>the server speaks telnet but did not take RFC 2217&apos;s com port option</source>
        <translation>服务器使用 telnet，但没有接受 RFC 2217 的 COM 端口选项</translation>
    </message>
    <message>
        <source>baud rate</source>
        <translation>波特率</translation>
    </message>
    <message>
        <source>data bits</source>
        <translation>数据位</translation>
    </message>
    <message>
        <source>parity</source>
        <translation>校验</translation>
    </message>
    <message>
        <source>stop bits</source>
        <translation>停止位</translation>
    </message>
    <message>
        <source>the server did not confirm the line&apos;s %1</source>
        <translation>服务器没有确认线路的%1</translation>
    </message>
    <message>
        <source>the server keeps negotiating and reads nothing</source>
        <translation>服务器一直在协商，却不读取任何数据</translation>
    </message>
    <message>
        <source>Give the authority that signed it as a CA file, or pin the server&apos;s certificate by its SHA-256 fingerprint.</source>
        <translation>请将签发它的证书颁发机构作为 CA 文件提供，或用 SHA-256 指纹固定服务器的证书。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no SHA-256 fingerprint: &quot;%2&quot; is not a hex digit</source>
        <translation>“%1”不是 SHA-256 指纹：“%2”不是十六进制数字</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no SHA-256 fingerprint: it has %2 hex digits, not 64</source>
        <translation>“%1”不是 SHA-256 指纹：它有 %2 个十六进制数字，而不是 64 个</translation>
    </message>
    <message>
        <source>the private key %1 can be read or changed by other users, so it is no secret; it is not used. Make it yours alone: chmod 600 %1</source>
        <translation>私钥 %1 可被其他用户读取或修改，因此不再保密；未使用。请使其仅归你所有：chmod 600 %1</translation>
    </message>
    <message>
        <source>an EC key</source>
        <translation>EC 密钥</translation>
    </message>
    <message>
        <source>a DSA key</source>
        <translation>DSA 密钥</translation>
    </message>
    <message>
        <source>not an RSA key</source>
        <translation>不是 RSA 密钥</translation>
    </message>
    <message>
        <source>the private key %1 is %2; on Windows a client certificate needs an RSA key. Ask for a client certificate with an RSA key (openssl req -newkey rsa:2048 ...)</source>
        <translation>私钥 %1 是%2；在 Windows 上客户端证书需要 RSA 密钥。请申请使用 RSA 密钥的客户端证书（openssl req -newkey rsa:2048 ...）</translation>
    </message>
    <message>
        <source>the server does not speak TLS; without TLS the port is %1</source>
        <translation>服务器不使用 TLS；不经 TLS 时端口为 %1</translation>
    </message>
    <message>
        <source>the server at %1 speaks TLS; behind TLS the port is %2</source>
        <translation>%1 上的服务器使用 TLS；经 TLS 时端口为 %2</translation>
    </message>
    <message>
        <source>the server showed no certificate to match the pinned fingerprint</source>
        <translation>服务器没有出示可与固定指纹比对的证书</translation>
    </message>
    <message>
        <source>the server&apos;s certificate is not the pinned one (its SHA-256 fingerprint is %1)</source>
        <translation>服务器的证书不是固定的那一个（其 SHA-256 指纹为 %1）</translation>
    </message>
    <message>
        <source>If the server has a new certificate, pin its new fingerprint; otherwise someone else answers at this address.</source>
        <translation>如果服务器换了新证书，请固定其新指纹；否则就是有别的主机在这个地址上应答。</translation>
    </message>
    <message>
        <source>the server&apos;s certificate expired on %1</source>
        <translation>服务器的证书已于 %1 过期</translation>
    </message>
    <message>
        <source>The server needs a new certificate.</source>
        <translation>服务器需要新证书。</translation>
    </message>
    <message>
        <source>the server&apos;s certificate is not valid before %1</source>
        <translation>服务器的证书在 %1 之前无效</translation>
    </message>
    <message>
        <source>Check this computer&apos;s clock and the server&apos;s.</source>
        <translation>请检查本计算机和服务器的时钟。</translation>
    </message>
    <message>
        <source>the server&apos;s certificate is not signed by an authority we trust</source>
        <translation>服务器的证书不是由我们信任的证书颁发机构签发的</translation>
    </message>
    <message>
        <source>no name</source>
        <translation>无名称</translation>
    </message>
    <message>
        <source>the server&apos;s certificate is for %1, not for %2</source>
        <translation>服务器的证书是颁发给 %1 的，而不是 %2</translation>
    </message>
    <message>
        <source>Use the name the certificate gives, or ask for a certificate that names %1.</source>
        <translation>请使用证书中给出的名称，或申请一个包含 %1 的证书。</translation>
    </message>
    <message>
        <source>the server showed no certificate</source>
        <translation>服务器没有出示证书</translation>
    </message>
    <message>
        <source>the server&apos;s certificate is not good: %1</source>
        <translation>服务器的证书有问题：%1</translation>
    </message>
    <message>
        <source>It is signed by an authority this computer trusts, not by one in the CA file %1.</source>
        <translation>它由本计算机信任的证书颁发机构签发，而不是由 CA 文件 %1 中的机构签发。</translation>
    </message>
    <message>
        <source>the server wants a client certificate</source>
        <translation>服务器要求客户端证书</translation>
    </message>
    <message>
        <source>Give a certificate and its private key that the server&apos;s authority signed.</source>
        <translation>请提供由服务器的证书颁发机构签发的证书及其私钥。</translation>
    </message>
    <message>
        <source>the server refused our client certificate</source>
        <translation>服务器拒绝了我们的客户端证书</translation>
    </message>
    <message>
        <source>The server does not trust the authority that signed it, or the certificate has expired.</source>
        <translation>服务器不信任签发它的证书颁发机构，或者该证书已过期。</translation>
    </message>
    <message>
        <source>the TLS handshake failed (%1)</source>
        <translation>TLS 握手失败（%1）</translation>
    </message>
    <message>
        <source>no answer</source>
        <translation>无应答</translation>
    </message>
    <message>
        <source>CA file</source>
        <translation>CA 文件</translation>
    </message>
    <message>
        <source>the CA file %1 holds no PEM certificate</source>
        <translation>CA 文件 %1 中没有 PEM 证书</translation>
    </message>
    <message>
        <source>the client certificate %1 has no private key with it</source>
        <translation>客户端证书 %1 没有配套的私钥</translation>
    </message>
    <message>
        <source>the private key %1 has no client certificate with it</source>
        <translation>私钥 %1 没有配套的客户端证书</translation>
    </message>
    <message>
        <source>client certificate</source>
        <translation>客户端证书</translation>
    </message>
    <message>
        <source>the client certificate %1 holds no PEM certificate</source>
        <translation>客户端证书 %1 中没有 PEM 证书</translation>
    </message>
    <message>
        <source>private key</source>
        <translation>私钥</translation>
    </message>
    <message>
        <source>the private key %1 is no PEM private key (or it has a passphrase)</source>
        <translation>私钥 %1 不是 PEM 私钥（或设有密码）</translation>
    </message>
    <message>
        <source>the private key %1 does not belong to the client certificate %2 (it is another certificate&apos;s key)</source>
        <translation>私钥 %1 与客户端证书 %2 不匹配（它是另一个证书的私钥）</translation>
    </message>
    <message>
        <source>system error %1</source>
        <translation>系统错误 %1</translation>
    </message>
    <message>
        <source>Windows lets one program at a time open a COM port: close the program that has it open (a terminal, another tuning tool) and try again.</source>
        <translation>Windows 同一时间只允许一个程序打开 COM 端口：请关闭占用它的程序（终端或其他调试工具）后重试。</translation>
    </message>
    <message>
        <source>Add your user to the dialout group (sudo usermod -aG dialout $USER) and log in again.</source>
        <translation>请将您的用户加入 dialout 组（sudo usermod -aG dialout $USER）并重新登录。</translation>
    </message>
    <message>
        <source>access is denied. </source>
        <translation>访问被拒绝。</translation>
    </message>
    <message>
        <source>permission denied. </source>
        <translation>权限不足。</translation>
    </message>
</context>
</TS>
