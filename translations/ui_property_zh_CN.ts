<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>ui_property</name>
    <message>
        <source>Input should be:%1~%2</source>
        <translation>输入应为：%1~%2</translation>
    </message>
    <message>
        <source>Close the InternerPulser?</source>
        <translation>关闭内置控制器吗？</translation>
    </message>
    <message>
        <source>Tips!</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Please input suitable Peak Current(0~7A)</source>
        <translation>请输入合适的峰值电流（0~7A）</translation>
    </message>
    <message>
        <source>Please insert suitable MicroStep(1~512)!</source>
        <translation>请输入合适的细分（1~512）！</translation>
    </message>
    <message>
        <source>Please input suitable Electronic Damping(0~6000)!</source>
        <translation>请输入合适的电子阻尼（0~6000）！</translation>
    </message>
    <message>
        <source>Drive Property</source>
        <translation>驱动器属性</translation>
    </message>
    <message>
        <source>Anti-resonance Tuning</source>
        <translation>抗共振调节</translation>
    </message>
    <message>
        <source>The 1st Resonance Area</source>
        <translation>第 1 共振区</translation>
    </message>
    <message>
        <source>The 2nd Resonance Area</source>
        <translation>第 2 共振区</translation>
    </message>
    <message>
        <source>The 3rd Resonance Area</source>
        <translation>第 3 共振区</translation>
    </message>
    <message>
        <source>Motor</source>
        <translation>电机</translation>
    </message>
    <message>
        <source>Inputs And Outputs</source>
        <translation>输入与输出</translation>
    </message>
    <message>
        <source>Build-in Controller</source>
        <translation>内置控制器</translation>
    </message>
    <message>
        <source>Amplitude :</source>
        <translation>幅值：</translation>
    </message>
    <message>
        <source>Phase :</source>
        <translation>相位：</translation>
    </message>
    <message>
        <source>Dynamic Current : </source>
        <translation>动态电流：</translation>
    </message>
    <message>
        <source>Microstep :</source>
        <translation>细分：</translation>
    </message>
    <message>
        <source>Electronic Damping :</source>
        <translation>电子阻尼：</translation>
    </message>
    <message>
        <source>Stop Mode</source>
        <translation>停止方式</translation>
    </message>
    <message>
        <source>Decelerated Stop</source>
        <translation>减速停止</translation>
    </message>
    <message>
        <source>Immediate Stop</source>
        <translation>立即停止</translation>
    </message>
    <message>
        <source>Input Pulse Mode</source>
        <translation>输入脉冲模式</translation>
    </message>
    <message>
        <source>Active Pulse Edge</source>
        <translation>有效脉冲沿</translation>
    </message>
    <message>
        <source>Direction Logic</source>
        <translation>方向逻辑</translation>
    </message>
    <message>
        <source>Rising</source>
        <translation>上升沿</translation>
    </message>
    <message>
        <source>Falling</source>
        <translation>下降沿</translation>
    </message>
    <message>
        <source>Pulse And Direction</source>
        <translation>脉冲+方向</translation>
    </message>
    <message>
        <source>CW/CCW</source>
        <translation>双脉冲</translation>
    </message>
    <message>
        <source>Negtive</source>
        <comment>direction logic</comment>
        <translation>负向</translation>
    </message>
    <message>
        <source>Positive</source>
        <comment>direction logic</comment>
        <translation>正向</translation>
    </message>
    <message>
        <source>Velociy :</source>
        <translation>速度：</translation>
    </message>
    <message>
        <source>Positive And Negative</source>
        <translation>正反转</translation>
    </message>
    <message>
        <source>Positive</source>
        <comment>pulser&apos;s direction</comment>
        <translation>正转</translation>
    </message>
    <message>
        <source>Repeat Times:</source>
        <translation>重复次数：</translation>
    </message>
    <message>
        <source>Move Distance:</source>
        <translation>运动距离：</translation>
    </message>
    <message>
        <source>Interval :</source>
        <translation>间隔：</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>启动</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>reading…</source>
        <translation>正在读取…</translation>
    </message>
    <message>
        <source>Repeat Times</source>
        <translation>重复次数</translation>
    </message>
    <message>
        <source>Move Distance</source>
        <translation>运动距离</translation>
    </message>
    <message>
        <source>Interval</source>
        <translation>间隔</translation>
    </message>
    <message>
        <source>%1 should be:0~65535</source>
        <translation>%1应为：0~65535</translation>
    </message>
    <message>
        <source>Input should be:0~%1</source>
        <translation>输入应为：0~%1</translation>
    </message>
    <message>
        <source>上限阀值:</source>
        <translation>上限阈值：</translation>
    </message>
    <message>
        <source>下限阀值:</source>
        <translation>下限阈值：</translation>
    </message>
    <message>
        <source>捕捉</source>
        <translation>捕捉</translation>
    </message>
</context>
</TS>
