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
    <message>
        <source>unknown command &quot;%1&quot;</source>
        <translation>未知命令“%1”</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>未给出命令</translation>
    </message>
    <message>
        <source>--%1 does not go with %2</source>
        <translation>--%1 不能与 %2 一起使用</translation>
    </message>
    <message>
        <source>cannot write the trace: %1</source>
        <translation>无法写入跟踪文件：%1</translation>
    </message>
    <message>
        <source>the trace %1 is incomplete: %2</source>
        <translation>跟踪文件 %1 不完整：%2</translation>
    </message>
    <message>
        <source>cannot write to standard output: %1</source>
        <translation>无法写入标准输出：%1</translation>
    </message>
    <message>
        <source>link: %1</source>
        <translation>链路：%1</translation>
    </message>
    <message>
        <source>  /usr/share/doc/veltrane/guide/index.html, docs/guide/ in the source;
  Help &gt; User Guide (F1) in veltrane; the manual: man veltrane-cli.
</source>
        <translation>  /usr/share/doc/veltrane/guide/index.html，源代码中的 docs/guide/；
  veltrane 中的 帮助 &gt; 用户指南（F1）；手册：man veltrane-cli。
</translation>
    </message>
    <message>
        <source>Ctrl+C, Ctrl+Break, closing the console window, logging off,
shutting down</source>
        <translation>Ctrl+C、Ctrl+Break、关闭控制台窗口、注销、
关机</translation>
    </message>
    <message>
        <source>  guide\index.html beside the programs (C:\Program Files\Veltrane),
  docs/guide/ in the source; Help &gt; User Guide (F1) in veltrane.
</source>
        <translation>  程序旁的 guide\index.html（C:\Program Files\Veltrane），
  源代码中的 docs/guide/；veltrane 中的 帮助 &gt; 用户指南（F1）。
</translation>
    </message>
    <message>
        <source>done</source>
        <translation>完成</translation>
    </message>
    <message>
        <source>mismatch: diff found differences, a written value read back differently,
tune met no target, or step or tune was stopped (test mode is off, the old
gains are back)</source>
        <translation>mismatch（不一致）：diff 发现差异，写入的值回读不同，tune 未达到目标，
或 step、tune 被中止（测试模式已关闭，原增益已恢复）</translation>
    </message>
    <message>
        <source>usage: unknown command or option, missing or bad argument</source>
        <translation>usage（用法）：未知的命令或选项，缺少参数或参数错误</translation>
    </message>
    <message>
        <source>port: no such port, it cannot be opened (in use, no permission), or it went away</source>
        <translation>port（端口）：没有该端口，无法打开（被占用、无权限），或端口已断开</translation>
    </message>
    <message>
        <source>drive silent: nothing arrived within the attempts (or only our own request,
on a line that repeats it)</source>
        <translation>silent（驱动器无应答）：多次尝试内没有收到任何数据（或在回送请求的线路上
只收到我们自己的请求）</translation>
    </message>
    <message>
        <source>check failed: bytes came but no good reply (CRC, device, short or overlong,
standard Modbus framing); the message shows what came</source>
        <translation>check failed（校验失败）：收到了字节但没有有效应答（CRC、设备地址、
过短或过长、标准 Modbus 帧格式）；消息中显示收到的内容</translation>
    </message>
    <message>
        <source>file invalid: the parameter file cannot be read, has a bad or unknown line, or a
value the windows refuse or its register cannot hold; nothing is sent</source>
        <translation>file invalid（文件无效）：参数文件无法读取，含有错误或未知的行，
或含有窗口拒绝或寄存器无法保存的值；不发送任何数据</translation>
    </message>
    <message>
        <source>output: standard output or an output file could not be written (full disk,
closed pipe)</source>
        <translation>output（输出）：无法写入标准输出或输出文件（磁盘已满、管道已关闭）</translation>
    </message>
    <message>
        <source>See Commands below.</source>
        <translation>见下方“命令”。</translation>
    </message>
    <message>
        <source>Exit codes:</source>
        <translation>退出码：</translation>
    </message>
    <message>
        <source>step and tune end test mode (register 2 = 0) also after a failure.</source>
        <translation>step 和 tune 在失败后也会结束测试模式（寄存器 2 = 0）。</translation>
    </message>
    <message>
        <source>%1 and a closed output pipe stop step, tune and watch alike: the
running test finishes, test mode ends and the old gains go back on the drive.</source>
        <translation>%1 以及输出管道关闭，都会同样地停止 step、tune 和 watch：
正在进行的测试完成，测试模式结束，原增益写回驱动器。</translation>
    </message>
    <message>
        <source>Usage: veltrane-cli [--port P] [options] %1</source>
        <translation>用法：veltrane-cli [--port P] [选项] %1</translation>
    </message>
    <message>
        <source>%1.</source>
        <comment>a command&apos;s purpose as a sentence</comment>
        <translation>%1。</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>选项：</translation>
    </message>
    <message>
        <source>Common options: --port P, --demo, --fast, --reply-wait MS, --trace FILE, --stats, --quiet (veltrane-cli --help).</source>
        <translation>通用选项：--port P、--demo、--fast、--reply-wait MS、--trace FILE、--stats、--quiet（veltrane-cli --help）。</translation>
    </message>
    <message>
        <source>Example:</source>
        <translation>示例：</translation>
    </message>
    <message>
        <source>The user guide (the windows and the command line, with pictures):</source>
        <translation>用户指南（窗口和命令行，附图）：</translation>
    </message>
    <message>
        <source>Serial port: a number as the connection dialog numbers them (1..12, then the ports past them), COMn (1..256), a device path, or a serial device server: %1, or a network port kept in the connection dialog, by its number (1001 on, as ports lists them) or its name. Default 1.</source>
        <translation>串口：连接对话框中的编号（1..12，其后为更多端口）、COMn（1..256）、设备路径，或串口设备服务器：%1，或连接对话框中保存的网络端口，按其编号（从 1001 起，与 ports 列出的相同）或名称。默认 1。</translation>
    </message>
    <message>
        <source>TLS: trust the authorities in FILE (PEM) instead of the system&apos;s for the server&apos;s certificate.</source>
        <translation>TLS：验证服务器证书时信任 FILE（PEM）中的证书颁发机构，而不是系统的。</translation>
    </message>
    <message>
        <source>TLS: our client certificate (PEM), sent where the server asks for one; with --tls-key.</source>
        <translation>TLS：本机的客户端证书（PEM），在服务器要求时发送；与 --tls-key 一起使用。</translation>
    </message>
    <message>
        <source>TLS: the client certificate&apos;s private key (PEM), readable by its owner only.</source>
        <translation>TLS：客户端证书的私钥（PEM），只能由其所有者读取。</translation>
    </message>
    <message>
        <source>TLS: take the server&apos;s certificate only if its SHA-256 fingerprint is this (64 hex digits, colons allowed), whoever signed it.</source>
        <translation>TLS：只有服务器证书的 SHA-256 指纹与此相同（64 位十六进制数字，可含冒号）时才接受，不论由谁签发。</translation>
    </message>
    <message>
        <source>Talk to the built-in simulated drive, no hardware.</source>
        <translation>与内置的模拟驱动器通信，无需硬件。</translation>
    </message>
    <message>
        <source>No progress and no notes; errors only.</source>
        <translation>不显示进度和提示；只显示错误。</translation>
    </message>
    <message>
        <source>Every request and reply into FILE (&quot;-&quot;: standard error), for support.</source>
        <translation>将每个请求和应答写入 FILE（“-”：标准错误），供技术支持使用。</translation>
    </message>
    <message>
        <source>Take each reply as soon as it has arrived instead of after the drive&apos;s fixed waits.</source>
        <translation>应答一到达即接收，而不是等待驱动器的固定等待时间。</translation>
    </message>
    <message>
        <source>An extra wait for each reply, 0..%1 milliseconds, for a drive behind a slow network or device server.</source>
        <translation>每个应答的额外等待时间，0..%1 毫秒，用于经慢速网络或设备服务器连接的驱动器。</translation>
    </message>
    <message>
        <source>At the end, the link&apos;s figures on standard error: requests, replies, retries, time-outs, replies set aside, failed checks and the round trip.</source>
        <translation>结束时在标准错误上输出链路统计：请求、应答、重试、超时、搁置的应答、校验失败和往返时间。</translation>
    </message>
    <message>
        <source>Show the version.</source>
        <translation>显示版本。</translation>
    </message>
    <message>
        <source>Show this help; with a command, that command&apos;s.</source>
        <translation>显示本帮助；给出命令时显示该命令的帮助。</translation>
    </message>
    <message>
        <source>write the set to FILE in the windows&apos; format (&quot;-&quot;: standard output).</source>
        <translation>以窗口程序的格式将参数组写入 FILE（“-”：标准输出）。</translation>
    </message>
    <message>
        <source>JSON instead of a file (write and diff take it back).</source>
        <translation>输出 JSON 而不是参数文件（write 和 diff 可读入）。</translation>
    </message>
    <message>
        <source>leave the EEPROM as it is.</source>
        <translation>不改动 EEPROM。</translation>
    </message>
    <message>
        <source>a value its register cannot hold exactly becomes the nearest one it holds (said on standard error) instead of being refused.</source>
        <translation>寄存器无法精确保存的值改为其可保存的最接近值（在标准错误上说明），而不是拒绝。</translation>
    </message>
    <message>
        <source>take the first %1 lines in register order whatever their names say, as the windows&apos; Open does.</source>
        <translation>按寄存器顺序读取前%1行，不论其名称，与窗口程序的“打开”相同。</translation>
    </message>
    <message>
        <source>compare the drive with the factory values instead of a file.</source>
        <translation>将驱动器与出厂值比较，而不是与文件比较。</translation>
    </message>
    <message>
        <source>go ahead.</source>
        <translation>确认执行。</translation>
    </message>
    <message>
        <source>clear all records.</source>
        <translation>清除全部记录。</translation>
    </message>
    <message>
        <source>release the protection state.</source>
        <translation>解除保护状态。</translation>
    </message>
    <message>
        <source>the time between lines, %1 (default 500).</source>
        <translation>两行之间的时间，%1（默认 500）。</translation>
    </message>
    <message>
        <source>stop after N lines.</source>
        <translation>N 行后停止。</translation>
    </message>
    <message>
        <source>proportional gain, a whole number %1.</source>
        <translation>比例增益，整数 %1。</translation>
    </message>
    <message>
        <source>integral gain, a whole number %1.</source>
        <translation>积分增益，整数 %1。</translation>
    </message>
    <message>
        <source>step amplitude in amperes, up to 5.</source>
        <translation>阶跃幅值，单位安培，最大 5。</translation>
    </message>
    <message>
        <source>put the drive&apos;s own gains back after the test (without it the test&apos;s gains stay).</source>
        <translation>测试后恢复驱动器原来的增益（不加此选项时保留测试的增益）。</translation>
    </message>
    <message>
        <source>the capture (watch: the recording) as CSV into FILE.</source>
        <translation>将采集数据（watch：记录）以 CSV 写入 FILE。</translation>
    </message>
    <message>
        <source>the plot of the capture as PNG into FILE, with a title and both axes.</source>
        <translation>将采集数据的曲线图以 PNG 写入 FILE，带标题和两个坐标轴。</translation>
    </message>
    <message>
        <source>at most N step tests, 1..100 (default 25).</source>
        <translation>最多 N 次阶跃测试，1..100（默认 25）。</translation>
    </message>
    <message>
        <source>record these registers, a list or ranges of %1 (the error records) and %2 (the readings), or &quot;all&quot;; with --fast each run of consecutive registers is one request. The CSV has a time_s column in seconds and a column per register; standard error gets a summary per register at the end.</source>
        <translation>记录这些寄存器：%1（错误记录）和 %2（读数）的列表或范围，或“all”；使用 --fast 时每段连续寄存器为一个请求。CSV 有一列以秒为单位的 time_s，每个寄存器一列；结束时在标准错误上输出每个寄存器的汇总。</translation>
    </message>
    <message>
        <source>record this long, then stop: %1, decimals allowed.</source>
        <translation>记录这么长时间后停止：%1，可带小数。</translation>
    </message>
    <message>
        <source>a record per drive into FILE.csv or FILE.json: port, device,
start, end, command, result, exit code, values read back</source>
        <translation>每台驱动器一条记录，写入 FILE.csv 或 FILE.json：端口、设备、
开始、结束、命令、结果、退出码、回读的值</translation>
    </message>
    <message>
        <source>the drives&apos; error records in the report</source>
        <translation>在报告中包含各驱动器的错误记录</translation>
    </message>
    <message>
        <source>the command again on the ports that failed in REPORT (the
command of the report when none is given)</source>
        <translation>在 REPORT 中失败的端口上再次执行命令（未给出命令时
执行报告中的命令）</translation>
    </message>
    <message>
        <source>ask every port for register 0, all at once (a read request, nothing written), and say which one has the drive.</source>
        <translation>同时向每个端口读取寄存器 0（一个读请求，不写入任何数据），并指出驱动器在哪个端口上。</translation>
    </message>
    <message>
        <source>--reply-wait takes 0..%1 milliseconds</source>
        <translation>--reply-wait 取值为 0..%1 毫秒</translation>
    </message>
    <message>
        <source>not all of the output was taken</source>
        <translation>输出未被完全接收</translation>
    </message>
    <message>
        <source>veltrane-cli: warning: %1
</source>
        <translation>veltrane-cli: 警告：%1
</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>无法写入 %1：%2</translation>
    </message>
    <message>
        <source> (see veltrane-cli --help)</source>
        <translation>（参见 veltrane-cli --help）</translation>
    </message>
    <message>
        <source>1 parameter is not in the drive&apos;s EEPROM (lost at power-off); &quot;%1&quot; commits it</source>
        <translation>1 个参数未写入驱动器的 EEPROM（断电后丢失）；“%1”可将其写入</translation>
    </message>
    <message>
        <source>%1 parameters are not in the drive&apos;s EEPROM (lost at power-off); &quot;%2&quot; commits them</source>
        <translation>%1 个参数未写入驱动器的 EEPROM（断电后丢失）；“%2”可将其写入</translation>
    </message>
    <message>
        <source>; the drive has answered twice on this line (%1 copies)</source>
        <translation>；驱动器在这条线路上应答了两次（%1 份副本）</translation>
    </message>
    <message>
        <source>%1: the drive did not answer on %2</source>
        <translation>%1：驱动器在 %2 上无应答</translation>
    </message>
    <message>
        <source>read the %1 parameters (parameter-file format or JSON)</source>
        <translation>读取%1个参数（参数文件格式或 JSON）</translation>
    </message>
    <message>
        <source>write a parameter file, read each value back, commit to EEPROM</source>
        <translation>写入参数文件，逐个回读，写入 EEPROM</translation>
    </message>
    <message>
        <source>show the parameters whose values on the drive differ from the file or the factory values, or those that differ between two files (no port)</source>
        <translation>显示驱动器上与文件或出厂值不同的参数，或两个文件之间不同的参数（无需端口）</translation>
    </message>
    <message>
        <source>show the ten error records; clear them or release the protection</source>
        <translation>显示十条错误记录；清除记录或解除保护</translation>
    </message>
    <message>
        <source>restore the factory settings and commit them to EEPROM</source>
        <translation>恢复出厂设置并写入 EEPROM</translation>
    </message>
    <message>
        <source>run the current-loop step test; overshoot, rise, settling</source>
        <translation>运行电流环阶跃测试；超调、上升、调节时间</translation>
    </message>
    <message>
        <source>auto-tune the current-loop gains (left on the drive, not committed)</source>
        <translation>自整定电流环增益（保留在驱动器上，不写入 EEPROM）</translation>
    </message>
    <message>
        <source>commit what the drive holds now to its EEPROM (register 12 = 1)</source>
        <translation>将驱动器当前的值写入其 EEPROM（寄存器 12 = 1）</translation>
    </message>
    <message>
        <source>the offset readings (registers %1) as CSV until stopped; with --registers, --duration or --csv the recorder&apos;s CSV and a summary</source>
        <translation>以 CSV 输出零点偏移读数（寄存器 %1）直到停止；使用 --registers、--duration 或 --csv 时输出记录仪的 CSV 和汇总</translation>
    </message>
    <message>
        <source>list the serial ports and their numbers; --probe finds the drive</source>
        <translation>列出串口及其编号；--probe 查找驱动器</translation>
    </message>
    <message>
        <source>writing the proportional gain (register 0)</source>
        <translation>写入比例增益（寄存器 0）</translation>
    </message>
    <message>
        <source>writing the integral gain (register 1)</source>
        <translation>写入积分增益（寄存器 1）</translation>
    </message>
    <message>
        <source>writing the step amplitude (register 4)</source>
        <translation>写入阶跃幅值（寄存器 4）</translation>
    </message>
    <message>
        <source>starting the step test (register 2 = 1)</source>
        <translation>启动阶跃测试（寄存器 2 = 1）</translation>
    </message>
    <message>
        <source>reading the capture (registers 5..204)</source>
        <translation>读取采集数据（寄存器 5..204）</translation>
    </message>
    <message>
        <source>Step response: %1, step %2 A</source>
        <translation>阶跃响应：%1，阶跃 %2 A</translation>
    </message>
    <message>
        <source>cannot write %1: the plot could not be encoded as PNG</source>
        <translation>无法写入 %1：曲线图无法编码为 PNG</translation>
    </message>
    <message>
        <source>stopped at once: the drive may still be in test mode (register 2 = 1), with the gains %1 on it; its own were %2</source>
        <translation>已立即停止：驱动器可能仍处于测试模式（寄存器 2 = 1），当前增益为 %1；其原增益为 %2</translation>
    </message>
    <message>
        <source>reading the proportional gain (register 0)</source>
        <translation>读取比例增益（寄存器 0）</translation>
    </message>
    <message>
        <source>reading the integral gain (register 1)</source>
        <translation>读取积分增益（寄存器 1）</translation>
    </message>
    <message>
        <source>reading the gains (registers 0 and 1)</source>
        <translation>读取增益（寄存器 0 和 1）</translation>
    </message>
    <message>
        <source>Reading the gains</source>
        <translation>正在读取增益</translation>
    </message>
    <message>
        <source>stopped before the step test; nothing was written</source>
        <translation>在阶跃测试前停止；未写入任何数据</translation>
    </message>
    <message>
        <source>Step test</source>
        <translation>阶跃测试</translation>
    </message>
    <message>
        <source>Ending test mode</source>
        <translation>正在结束测试模式</translation>
    </message>
    <message>
        <source>stopped at once: test mode is off, but the gains %1 may still be on the drive; its own were %2</source>
        <translation>已立即停止：测试模式已关闭，但驱动器上可能仍是增益 %1；其原增益为 %2</translation>
    </message>
    <message>
        <source>Putting the old gains back</source>
        <translation>正在恢复原增益</translation>
    </message>
    <message>
        <source>the drive may still be in test mode: register 2 = 0 was not answered</source>
        <translation>驱动器可能仍处于测试模式：寄存器 2 = 0 未得到应答</translation>
    </message>
    <message>
        <source>ending test mode (register 2 = 0)</source>
        <translation>结束测试模式（寄存器 2 = 0）</translation>
    </message>
    <message>
        <source>putting the old gains (%1) back: the drive answers %2</source>
        <translation>恢复原增益（%1）：驱动器应答 %2</translation>
    </message>
    <message>
        <source>putting the old gains (%1) back</source>
        <translation>恢复原增益（%1）</translation>
    </message>
    <message>
        <source>stopped: test mode is off and the old gains (%1) are back on the drive</source>
        <translation>已停止：测试模式已关闭，原增益（%1）已写回驱动器</translation>
    </message>
    <message>
        <source>The old gains (%1, read before the test) are back on the drive: it answers %2.</source>
        <translation>原增益（%1，测试前读取）已写回驱动器：驱动器应答 %2。</translation>
    </message>
    <message>
        <source>The gains %1 stay on the drive, not committed to EEPROM (--restore puts the old ones, %2, back).</source>
        <translation>增益 %1 保留在驱动器上，未写入 EEPROM（--restore 可恢复原增益 %2）。</translation>
    </message>
    <message>
        <source>stopped at once: the drive may still be in test mode (register 2 = 1), with the tune&apos;s gains on it; its own were %1</source>
        <translation>已立即停止：驱动器可能仍处于测试模式（寄存器 2 = 1），当前为自整定的增益；其原增益为 %1</translation>
    </message>
    <message>
        <source>no gains met the target (overshoot at most %1 %, settled within the capture) in %2 tests; the old gains (%3) are back on the drive</source>
        <translation>%2 次测试中没有增益达到目标（超调最多 %1 %，在采集时间内稳定）；原增益（%3）已写回驱动器</translation>
    </message>
    <message>
        <source>stopped after %1 tests; test mode is off and the old gains (%2) are back on the drive</source>
        <translation>%1 次测试后停止；测试模式已关闭，原增益（%2）已写回驱动器</translation>
    </message>
    <message>
        <source>auto-tune after %1 tests</source>
        <translation>自整定 %1 次测试后</translation>
    </message>
    <message>
        <source>the old gains (%1) are back on the drive</source>
        <translation>原增益（%1）已写回驱动器</translation>
    </message>
    <message>
        <source>the old gains (%1) could not be written back; the drive may hold other gains</source>
        <translation>原增益（%1）无法写回；驱动器上可能是其他增益</translation>
    </message>
    <message>
        <source>Before: %1
</source>
        <translation>之前：%1
</translation>
    </message>
    <message>
        <source>After:  %1
</source>
        <translation>之后：%1
</translation>
    </message>
    <message>
        <source>The gains %1 are on the drive, not committed to EEPROM.</source>
        <translation>增益 %1 已在驱动器上，未写入 EEPROM。</translation>
    </message>
    <message>
        <source>--%1 takes a whole number %2</source>
        <translation>--%1 取值为整数 %2</translation>
    </message>
    <message>
        <source>--%1 %2: register %3 holds whole numbers; the nearest it holds is %4</source>
        <translation>--%1 %2：寄存器 %3 只保存整数；最接近的值为 %4</translation>
    </message>
    <message>
        <source>--amps takes 0 to 5 amperes</source>
        <translation>--amps 取值为 0 到 5 安培</translation>
    </message>
    <message>
        <source>--amps takes more than 0 and up to 5 amperes</source>
        <translation>--amps 取值须大于 0 且不超过 5 安培</translation>
    </message>
    <message>
        <source>--max-tests takes 1..100 tests</source>
        <translation>--max-tests 取值为 1..100 次测试</translation>
    </message>
    <message>
        <source>Clearing error records</source>
        <translation>正在清除错误记录</translation>
    </message>
    <message>
        <source>Releasing protection</source>
        <translation>正在解除保护</translation>
    </message>
    <message>
        <source>writing %1 to register 16</source>
        <translation>向寄存器 16 写入 %1</translation>
    </message>
    <message>
        <source>reading the error records (registers 16..25)</source>
        <translation>读取错误记录（寄存器 16..25）</translation>
    </message>
    <message>
        <source>--clear and --release go one at a time</source>
        <translation>--clear 和 --release 一次只能用一个</translation>
    </message>
    <message>
        <source>--%1 needs a value</source>
        <translation>--%1 需要一个值</translation>
    </message>
    <message>
        <source>waiting</source>
        <translation>等待中</translation>
    </message>
    <message>
        <source>starting</source>
        <translation>正在启动</translation>
    </message>
    <message>
        <source>cannot start %1: %2</source>
        <translation>无法启动 %1：%2</translation>
    </message>
    <message>
        <source>stopped by a signal before the command had ended</source>
        <translation>命令结束前被信号终止</translation>
    </message>
    <message>
        <source>the command ended abnormally (%1)</source>
        <translation>命令异常结束（%1）</translation>
    </message>
    <message>
        <source>%1 (exit %2): %3</source>
        <translation>%1（退出码 %2）：%3</translation>
    </message>
    <message>
        <source>cannot read the error log</source>
        <translation>无法读取错误记录</translation>
    </message>
    <message>
        <source>, reading the error log</source>
        <translation>，正在读取错误记录</translation>
    </message>
    <message>
        <source>
Several drives at once (%1):
</source>
        <translation>
同时操作多台驱动器（%1）：
</translation>
    </message>
    <message>
        <source>ports separated by commas, each as --port takes it, N-M for
the numbers N to M, &quot;all&quot; for every port &quot;ports&quot; lists;
one process per port, one progress line per port</source>
        <translation>以逗号分隔的端口，每项写法同 --port，N-M 表示
编号 N 到 M，“all”表示 ports 列出的所有端口；
每个端口一个进程、一行进度</translation>
    </message>
    <message>
        <source>one file per drive in DIR, named after its port</source>
        <translation>每台驱动器在 DIR 中一个文件，以其端口命名</translation>
    </message>
    <message>
        <source>  The exit code is the highest of the drives&apos; exit codes.
  Example: veltrane-cli --port 1-8 --fast write drive.txt --report line.csv
</source>
        <translation>  退出码为各驱动器退出码中的最大值。
  示例：veltrane-cli --port 1-8 --fast write drive.txt --report line.csv
</translation>
    </message>
    <message>
        <source> and </source>
        <translation> 和 </translation>
    </message>
    <message>
        <source>--retry-failed takes its ports from the report; leave out --port</source>
        <translation>--retry-failed 从报告中取端口；请去掉 --port</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>无法读取 %1：%2</translation>
    </message>
    <message>
        <source>%1 does not say which command ran; give it</source>
        <translation>%1 中没有说明执行的命令；请给出命令</translation>
    </message>
    <message>
        <source>No drive failed in %1; nothing to do.</source>
        <translation>%1 中没有失败的驱动器；无需操作。</translation>
    </message>
    <message>
        <source>%1 runs on one port at a time; on several ports go %2</source>
        <translation>%1 一次只能在一个端口上运行；可在多个端口上运行的是 %2</translation>
    </message>
    <message>
        <source>--report takes a FILE.csv or a FILE.json</source>
        <translation>--report 需要 FILE.csv 或 FILE.json</translation>
    </message>
    <message>
        <source>diff with two files compares them without a drive; give no list of ports</source>
        <translation>两个文件的 diff 无需驱动器即可比较；请不要给出端口列表</translation>
    </message>
    <message>
        <source>several drives need the file by name, not on standard input</source>
        <translation>多台驱动器需要按文件名给出文件，不能用标准输入</translation>
    </message>
    <message>
        <source>--output does not go with %1</source>
        <translation>--output 不能与 %1 一起使用</translation>
    </message>
    <message>
        <source>with several drives -o takes a folder</source>
        <translation>多台驱动器时 -o 需要一个文件夹</translation>
    </message>
    <message>
        <source>cannot make the folder %1</source>
        <translation>无法创建文件夹 %1</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <comment>a count of drives and their result</comment>
        <translation>%2 %1 台</translation>
    </message>
    <message>
        <source>, </source>
        <translation>，</translation>
    </message>
    <message>
        <source>%1 on 1 drive: %2</source>
        <translation>%1，1 台驱动器：%2</translation>
    </message>
    <message>
        <source>%1 on %2 drives: %3</source>
        <translation>%1，%2 台驱动器：%3</translation>
    </message>
    <message>
        <source>link on %1: %2</source>
        <translation>%1 的链路：%2</translation>
    </message>
    <message>
        <source>Report in %1</source>
        <translation>报告已写入 %1</translation>
    </message>
    <message>
        <source>mismatch</source>
        <translation>不一致</translation>
    </message>
    <message>
        <source>usage</source>
        <translation>用法错误</translation>
    </message>
    <message>
        <source>port</source>
        <translation>端口错误</translation>
    </message>
    <message>
        <source>silent</source>
        <translation>无应答</translation>
    </message>
    <message>
        <source>check failed</source>
        <translation>校验失败</translation>
    </message>
    <message>
        <source>file invalid</source>
        <translation>文件无效</translation>
    </message>
    <message>
        <source>output</source>
        <translation>输出错误</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>失败</translation>
    </message>
    <message>
        <source>not a report of veltrane-cli (%1)</source>
        <translation>不是 veltrane-cli 的报告（%1）</translation>
    </message>
    <message>
        <source>no &quot;drives&quot; list</source>
        <translation>没有“drives”列表</translation>
    </message>
    <message>
        <source>the report is empty</source>
        <translation>报告为空</translation>
    </message>
    <message>
        <source>not a report of veltrane-cli (no port and exit_code columns)</source>
        <translation>不是 veltrane-cli 的报告（没有 port 和 exit_code 列）</translation>
    </message>
    <message>
        <source>usage: veltrane-cli %1</source>
        <translation>用法：veltrane-cli %1</translation>
    </message>
    <message>
        <source>cannot write %1: %2. The drive was not touched.</source>
        <translation>无法写入 %1：%2。未对驱动器做任何操作。</translation>
    </message>
    <message>
        <source>register %1 (%2)</source>
        <translation>寄存器 %1（%2）</translation>
    </message>
    <message>
        <source>The drive did not answer a read of several registers in full; the rest of the set was read one register a request</source>
        <translation>驱动器未完整应答一次多寄存器读取；参数组的其余部分改为每个请求读取一个寄存器</translation>
    </message>
    <message>
        <source>reading %1</source>
        <translation>读取%1</translation>
    </message>
    <message>
        <source>Read %1 parameters into %2</source>
        <translation>已读取 %1 个参数到 %2</translation>
    </message>
    <message>
        <source>reading %1 before the first write</source>
        <translation>在第一次写入前读取%1</translation>
    </message>
    <message>
        <source>nothing was written</source>
        <translation>未写入任何数据</translation>
    </message>
    <message>
        <source>reading back %1</source>
        <translation>回读%1</translation>
    </message>
    <message>
        <source>writing %1</source>
        <translation>写入%1</translation>
    </message>
    <message>
        <source>committing to EEPROM (register 12)</source>
        <translation>写入 EEPROM（寄存器 12）</translation>
    </message>
    <message>
        <source>Committed to EEPROM</source>
        <translation>已写入 EEPROM</translation>
    </message>
    <message>
        <source>%1 reads back %2 after %3 was written; nothing was committed</source>
        <translation>%1 写入 %3 后回读为 %2；未写入 EEPROM</translation>
    </message>
    <message>
        <source>Wrote %1 parameters; not committed to EEPROM (--no-commit)</source>
        <translation>已写入 %1 个参数；未写入 EEPROM（--no-commit）</translation>
    </message>
    <message>
        <source>Wrote %1 parameters and committed them to EEPROM</source>
        <translation>已写入 %1 个参数并写入 EEPROM</translation>
    </message>
    <message>
        <source>The drive holds the file&apos;s %1 values</source>
        <translation>驱动器中的 %1 个值与文件相同</translation>
    </message>
    <message>
        <source>The drive holds the %1 factory values</source>
        <translation>驱动器中的 %1 个值均为出厂值</translation>
    </message>
    <message>
        <source>Factory settings restored and committed to EEPROM</source>
        <translation>已恢复出厂设置并写入 EEPROM</translation>
    </message>
    <message>
        <source>diff --factory compares the drive with the factory values; give no file</source>
        <translation>diff --factory 将驱动器与出厂值比较；请不要给出文件</translation>
    </message>
    <message>
        <source>diff: only one of the two files can be standard input</source>
        <translation>diff：两个文件中只能有一个是标准输入</translation>
    </message>
    <message>
        <source>%1 and %2 hold the same %3 values</source>
        <translation>%1 和 %2 的 %3 个值相同</translation>
    </message>
    <message>
        <source>factory-reset overwrites the drives&apos; parameters and their EEPROM; add --yes to go ahead</source>
        <translation>factory-reset 会覆盖各驱动器的参数及其 EEPROM；加上 --yes 以确认执行</translation>
    </message>
    <message>
        <source>factory-reset overwrites the drive&apos;s parameters and its EEPROM; add --yes to go ahead</source>
        <translation>factory-reset 会覆盖驱动器的参数及其 EEPROM；加上 --yes 以确认执行</translation>
    </message>
    <message>
        <source>%1 goes with a port behind TLS: %2</source>
        <translation>%1 只适用于经 TLS 连接的端口：%2</translation>
    </message>
    <message>
        <source>%1 needs its %2</source>
        <translation>%1 需要与 %2 一起使用</translation>
    </message>
    <message>
        <source>--port needs a port: 1..256, COMn, a device path or a device server&apos;s %1</source>
        <translation>--port 需要一个端口：1..256、COMn、设备路径或设备服务器的 %1</translation>
    </message>
    <message>
        <source>--port %1: COM takes a number 1..%2</source>
        <translation>--port %1：COM 后须为 1..%2 的数字</translation>
    </message>
    <message>
        <source>--port %1: %2</source>
        <translation>--port %1：%2</translation>
    </message>
    <message>
        <source>--port %1: port numbers go from 1 to %2 (COM1 to COM%2); give other ports by their device path</source>
        <translation>--port %1：端口编号为 1 到 %2（COM1 到 COM%2）；其他端口请给出设备路径</translation>
    </message>
    <message>
        <source>--port %1: %2. Mend its fingerprint under &quot;Net…&quot; in the connection dialog, or give --tls-pin.</source>
        <translation>--port %1：%2。请在连接对话框的“网络…”中修正其指纹，或给出 --tls-pin。</translation>
    </message>
    <message>
        <source>--port %1: an empty item in the list</source>
        <translation>--port %1：列表中有空项</translation>
    </message>
    <message>
        <source>--port all: the system lists no serial ports</source>
        <translation>--port all：系统中没有串口</translation>
    </message>
    <message>
        <source>--port %1: a range goes from low to high within 1..%2</source>
        <translation>--port %1：范围须在 1..%2 之内从小到大</translation>
    </message>
    <message>
        <source>No serial ports found. Plug in the adapter, or use --demo.</source>
        <translation>未找到串口。请插入转换器，或使用 --demo。</translation>
    </message>
    <message>
        <source>A port marked &quot;no&quot; cannot be opened. </source>
        <translation>标为“no”的端口无法打开。</translation>
    </message>
    <message>
        <source>Each port was sent one read request (register 0); it reaches whatever device is on that port. Nothing was written.</source>
        <translation>已向每个端口发送一个读请求（寄存器 0）；该请求会到达端口上的任何设备。未写入任何数据。</translation>
    </message>
    <message>
        <source>The drive answered on none of the ports.</source>
        <translation>驱动器在所有端口上均无应答。</translation>
    </message>
    <message>
        <source> Nothing was sent.</source>
        <translation>未发送任何数据。</translation>
    </message>
    <message>
        <source>standard input</source>
        <translation>标准输入</translation>
    </message>
    <message>
        <source>sample (one per capture period)</source>
        <translation>采样点（每个采集周期一个）</translation>
    </message>
    <message>
        <source>current (A)</source>
        <translation>电流（A）</translation>
    </message>
    <message>
        <source>the simulated drive</source>
        <translation>模拟驱动器</translation>
    </message>
    <message>
        <source>%1..%2 milliseconds</source>
        <translation>%1..%2 毫秒</translation>
    </message>
    <message>
        <source>%1..%2 seconds (%3 days)</source>
        <translation>%1..%2 秒（%3 天）</translation>
    </message>
    <message>
        <source>--interval takes %1</source>
        <translation>--interval 取值为 %1</translation>
    </message>
    <message>
        <source>--duration takes %1</source>
        <translation>--duration 取值为 %1</translation>
    </message>
    <message>
        <source>--count takes a number of lines from 1</source>
        <translation>--count 取值为从 1 起的行数</translation>
    </message>
    <message>
        <source>%1: 0 samples
</source>
        <translation>%1：0 个采样
</translation>
    </message>
    <message>
        <source>%1: %2 samples, min %3, max %4, mean %5
</source>
        <translation>%1：%2 个采样，最小 %3，最大 %4，平均 %5
</translation>
    </message>
    <message>
        <source>%1 samples in %2 s, %3 samples/s
</source>
        <translation>%2 s 内 %1 个采样，%3 个采样/s
</translation>
    </message>
    <message>
        <source>reading register %1</source>
        <translation>读取寄存器 %1</translation>
    </message>
    <message>
        <source>reading registers %1..%2</source>
        <translation>读取寄存器 %1..%2</translation>
    </message>
    <message>
        <source>%1 s: record %2: %3</source>
        <translation>%1 s：记录 %2：%3</translation>
    </message>
</context>
</TS>
