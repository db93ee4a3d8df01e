<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>main</name>
    <message>
        <source>Kestrow</source>
        <translation>Kestrow</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
</context>
<context>
    <name>ZDocument</name>
    <message>
        <source>DOCUMENT</source>
        <translation>文档</translation>
    </message>
</context>
</TS>
