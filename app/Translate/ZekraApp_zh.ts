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
    <message>
        <source>SaveAsPicture</source>
        <translation>保存为图片</translation>
    </message>
</context>
<context>
    <name>ZDocument</name>
    <message>
        <source>DOCUMENT</source>
        <translation>文档</translation>
    </message>
</context>
<context>
    <name>ZDialogButtonRow</name>
    <message>
        <source>Ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>ZFavorityDialog</name>
    <message>
        <source>add to document template</source>
        <translation>添加到文档模板</translation>
    </message>
    <message>
        <source>add to background template</source>
        <translation>添加到背景模板</translation>
    </message>
    <message>
        <source>add to effect template</source>
        <translation>添加到特效</translation>
    </message>
    <message>
        <source>add to photo frame template</source>
        <translation>添加到相框</translation>
    </message>
    <message>
        <source>add to shape template</source>
        <translation>添加到裁剪区</translation>
    </message>
    <message>
        <source>add to mask template</source>
        <translation>添加到遮罩</translation>
    </message>
    <message>
        <source>add to style template</source>
        <translation>添加到形状样式</translation>
    </message>
    <message>
        <source>add to map chart template</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>add to brush style template</source>
        <translation>收藏画刷样式</translation>
    </message>
    <message>
        <source>add to brush shape template</source>
        <translation>收藏画笔形状</translation>
    </message>
    <message>
        <source>add to symbol template</source>
        <translation>添加到符号</translation>
    </message>
    <message>
        <source>Classification:</source>
        <translation>分类：</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
</context>
<context>
    <name>ZNewDocumentDialog</name>
    <message>
        <source>New Document</source>
        <translation>新建文档</translation>
    </message>
    <message>
        <source>size:</source>
        <translation>大小：</translation>
    </message>
</context>
<context>
    <name>ZRemindToSaveDLG</name>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Do you need to save the document ? </source>
        <translation>是否需要保存文档？</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Not save</source>
        <translation>不保存</translation>
    </message>
</context>
<context>
    <name>ZResourceManagerDialogContent</name>
    <message>
        <source>close</source>
        <translation>关闭</translation>
    </message>
</context>
<context>
    <name>ZSetPageSizeDialog</name>
    <message>
        <source>Page Size</source>
        <translation>页面尺寸</translation>
    </message>
    <message>
        <source>current size:</source>
        <translation>当前尺寸：</translation>
    </message>
</context>
<context>
    <name>ZShortCutDialog</name>
    <message>
        <source>Short Cut</source>
        <translation>快捷键</translation>
    </message>
    <message>
        <source>close</source>
        <translation>关闭</translation>
    </message>
</context>
<context>
    <name>ZWelcomeDialog</name>
    <message>
        <source>Recent Open</source>
        <translation>最近打开</translation>
    </message>
</context>
<context>
    <name>ZMainStatusBar</name>
    <message>
        <source>Ready</source>
        <translation>准备</translation>
    </message>
</context>
<context>
    <name>ZDialog</name>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>ZIntInput</name>
    <message>
        <source>pixel</source>
        <translation>像素</translation>
    </message>
    <message>
        <source>inch</source>
        <translation>英寸</translation>
    </message>
    <message>
        <source>cm</source>
        <translation>厘米</translation>
    </message>
    <message>
        <source>mm</source>
        <translation>毫米</translation>
    </message>
</context>
<context>
    <name>ZSimpleDialog</name>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>ZWarningDialog</name>
    <message>
        <source>Yes</source>
        <translation>是</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>No</source>
        <translation>否</translation>
    </message>
</context>
</TS>
