<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>FileCreator</name>
    <message>
        <source>Pictures</source>
        <translation>图片</translation>
    </message>
    <message>
        <source>All files</source>
        <translation>所有文件</translation>
    </message>
    <message>
        <source>Choose a picture</source>
        <translation>选择图片</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Symbol </source>
        <translation>符号</translation>
    </message>
    <message>
        <source>Component</source>
        <translation>部件</translation>
    </message>
</context>
<context>
    <name>ScreenDialog</name>
    <message>
        <source>The screen could not be captured, so no colour can be picked from it. Press Esc or the right mouse button to cancel.</source>
        <translation>无法截取屏幕，不能从屏幕取色。按 Esc 键或鼠标右键取消。</translation>
    </message>
</context>
<context>
    <name>StatusCode</name>
    <message>
        <source>素材包上传成功</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请登录后再操作</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器连接失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>需设置您的用户名才能上传，请到个人中心设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>该素材包服务器已存在</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>只能上传自己创建的素材包</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>您的建议已成功提交！
我们会尽快分析并处理。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>操作太频繁，请稍后再试</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>注册信息不正确</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>注册密码格式不正确</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>该用户名已被使用</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>该邮箱已被注册</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>该手机已被注册</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>注册资料不足</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>手机格式不正确</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>邮箱格式不正确</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>用户名称格式不正确</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>验证码已过期</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>不能用手机号或邮箱作为用户名</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>登录错误</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>用户名不存在</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>该手机未注册</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>该邮箱未注册</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>密码错误</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>该手机号未注册</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务异常！
请稍后再试。</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ZActions</name>
    <message>
        <source>New</source>
        <translation>新建</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Set Page Size</source>
        <translation>设置页面大小</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>SaveAs</source>
        <translation>另存为</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭文档</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>Selector</source>
        <translation>选择</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>进入</translation>
    </message>
    <message>
        <source>Return</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>Invert Select</source>
        <translation>反选</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>剪切</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>CopyRaster</source>
        <translation>复制成图像</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>粘贴</translation>
    </message>
    <message>
        <source>Origin Position Paste</source>
        <translation>原位置粘贴</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>合成部件</translation>
    </message>
    <message>
        <source>Ungroup</source>
        <translation>拆分部件</translation>
    </message>
    <message>
        <source>PasteFormat</source>
        <translation>粘贴格式</translation>
    </message>
    <message>
        <source>Rasterize symbol</source>
        <translation>栅格化符号</translation>
    </message>
    <message>
        <source>Output selection to picture</source>
        <translation>导出符号</translation>
    </message>
    <message>
        <source>Align Left</source>
        <translation>左对齐</translation>
    </message>
    <message>
        <source>Align Horizontal</source>
        <translation>左右居中</translation>
    </message>
    <message>
        <source>Align Right</source>
        <translation>右对齐</translation>
    </message>
    <message>
        <source>Align Top</source>
        <translation>顶端对齐</translation>
    </message>
    <message>
        <source>Align Vertical</source>
        <translation>上下居中</translation>
    </message>
    <message>
        <source>Align Bottom</source>
        <translation>底端对齐</translation>
    </message>
    <message>
        <source>Order to top</source>
        <translation>置顶</translation>
    </message>
    <message>
        <source>Order to bottom</source>
        <translation>置底</translation>
    </message>
    <message>
        <source>Order to forward</source>
        <translation>上移一层</translation>
    </message>
    <message>
        <source>Order to back</source>
        <translation>下移一层</translation>
    </message>
    <message>
        <source>gradient</source>
        <translation>渐变</translation>
    </message>
    <message>
        <source>mirror</source>
        <translation>镜像</translation>
    </message>
    <message>
        <source>DropShadow</source>
        <translation>阴影</translation>
    </message>
    <message>
        <source>Inverted</source>
        <translation>倒影</translation>
    </message>
    <message>
        <source>PerspectiveShadow</source>
        <translation>斜影</translation>
    </message>
    <message>
        <source>inner glow</source>
        <translation>内发光</translation>
    </message>
    <message>
        <source>outer glow</source>
        <translation>外发光</translation>
    </message>
    <message>
        <source>adjustment</source>
        <translation>基础调整</translation>
    </message>
    <message>
        <source>ColorBalance</source>
        <translation>色彩平衡</translation>
    </message>
    <message>
        <source>ColorFilter</source>
        <translation>色彩滤镜</translation>
    </message>
    <message>
        <source>NaturalSaturation</source>
        <translation>自然饱和度</translation>
    </message>
    <message>
        <source>ColorSeparation</source>
        <translation>色彩分离</translation>
    </message>
    <message>
        <source>threshold</source>
        <translation>阈值</translation>
    </message>
    <message>
        <source>transparency</source>
        <translation>透明度</translation>
    </message>
    <message>
        <source>ColorReverse</source>
        <translation>反向</translation>
    </message>
    <message>
        <source>Curve</source>
        <translation>曲线</translation>
    </message>
    <message>
        <source>ColorGradation</source>
        <translation>色阶</translation>
    </message>
    <message>
        <source>basics</source>
        <translation>基础</translation>
    </message>
    <message>
        <source>Stylize</source>
        <translation>风格化</translation>
    </message>
    <message>
        <source>Mosaic</source>
        <translation>马赛克</translation>
    </message>
    <message>
        <source>RadialBlur</source>
        <translation>漩涡特效</translation>
    </message>
    <message>
        <source>DirectionBlur</source>
        <translation>定向模糊</translation>
    </message>
    <message>
        <source>ZoomBlur</source>
        <translation>缩放模糊</translation>
    </message>
    <message>
        <source>GausBlur</source>
        <translation>高斯模糊</translation>
    </message>
    <message>
        <source>Blur</source>
        <translation>径向模糊</translation>
    </message>
    <message>
        <source>EdgeTranslucent</source>
        <translation>羽化</translation>
    </message>
    <message>
        <source>CurveMorph</source>
        <translation>曲线变形</translation>
    </message>
    <message>
        <source>ArcMorph</source>
        <translation>圆弧变形</translation>
    </message>
    <message>
        <source>CurveTile</source>
        <translation>曲线排列</translation>
    </message>
    <message>
        <source>ArcTile</source>
        <translation>圆弧排列</translation>
    </message>
    <message>
        <source>Collect as Shape Style</source>
        <translation>收藏形状样式</translation>
    </message>
    <message>
        <source>Add Background to Default</source>
        <translation>收藏背景区</translation>
    </message>
    <message>
        <source>Collect Photo Frame</source>
        <translation>收藏相框</translation>
    </message>
    <message>
        <source>Collect as effect</source>
        <translation>收藏特效</translation>
    </message>
    <message>
        <source>Collect Symbol</source>
        <translation>收藏符号</translation>
    </message>
    <message>
        <source>Collect Template</source>
        <translation>收藏文档模板</translation>
    </message>
    <message>
        <source>Collect as brush shape</source>
        <translation>收藏画笔形状</translation>
    </message>
    <message>
        <source>Collect as Map Chart</source>
        <translation>收藏为专题地图</translation>
    </message>
    <message>
        <source>Manage</source>
        <translation>管理</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>放大</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>缩小</translation>
    </message>
    <message>
        <source>Actual Pixel</source>
        <translation>实际像素</translation>
    </message>
    <message>
        <source>Display All</source>
        <translation>整页显示</translation>
    </message>
    <message>
        <source>Whole Width</source>
        <translation>整宽显示</translation>
    </message>
    <message>
        <source>Whole Height</source>
        <translation>整高显示</translation>
    </message>
    <message>
        <source>Ruler</source>
        <translation>标尺</translation>
    </message>
    <message>
        <source>Grid</source>
        <translation>网格</translation>
    </message>
    <message>
        <source>Lock Rulers</source>
        <translation>锁定参考线</translation>
    </message>
    <message>
        <source>Attribute</source>
        <translation>属性面板</translation>
    </message>
    <message>
        <source>Frame</source>
        <translation>边框面板</translation>
    </message>
    <message>
        <source>Effect</source>
        <translation>特效面板</translation>
    </message>
    <message>
        <source>Layer Manager</source>
        <translation>图层面板</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>Exit Login</source>
        <translation>退出账号</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>注册</translation>
    </message>
    <message>
        <source>short cut</source>
        <translation>快捷键</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>意见反馈</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>版本</translation>
    </message>
    <message>
        <source>从模板新建</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导出</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>锁定</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>全部解锁</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>全部显示</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>隐藏</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>缩放到符号</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>选择相似</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>复制格式</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>垂直翻转</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>水平翻转</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>顺时针旋转90度</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>逆时针旋转90度</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>旋转180度</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>等宽</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>等高</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>等尺寸</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>水平等间距分布</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>垂直等间距分布</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>水平均匀分布</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>垂直均匀分布</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>对齐文档</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>对齐所选对象</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>编辑顶点</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>交集</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>并集</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>差集</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>异集</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>合并</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>拆分</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>提取轮廓</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>自由变换</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>投影变换</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>关于Kestrow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>素材中心</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>画笔</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>橡皮擦</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>魔术橡皮擦</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>色桶</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>抠形状</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>涂抹</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>页面</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>上一页</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>下一页</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导入地理数据…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>新建画布</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>从图片新建画布…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>选区</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ZCreateToolArea</name>
    <message>
        <source>Map editor</source>
        <translation>地图编辑</translation>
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
    <name>ZDocument</name>
    <message>
        <source>DOCUMENT</source>
        <translation>文档</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>主页</translation>
    </message>
    <message>
        <source>New Document</source>
        <translation>新建文档</translation>
    </message>
    <message>
        <source>Document</source>
        <translation>文档</translation>
    </message>
    <message>
        <source>save document</source>
        <translation>保存文档</translation>
    </message>
    <message>
        <source>open document</source>
        <translation>打开文档</translation>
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
        <translation>添加到地图图表</translation>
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
    <message>
        <source>Caption:</source>
        <translation>名称：</translation>
    </message>
    <message>
        <source>unnamed</source>
        <translation>未命名</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>ZHistory</name>
    <message>
        <source>Symbol </source>
        <translation>符号</translation>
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
    <name>ZMainStatusBar</name>
    <message>
        <source>Ready</source>
        <translation>准备</translation>
    </message>
    <message>
        <source>页面</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ZMapStage</name>
    <message>
        <source>%1degree</source>
        <translation>%1°</translation>
    </message>
    <message>
        <source>%1degree%2minute%3second</source>
        <translation>%1°%2′%3″</translation>
    </message>
</context>
<context>
    <name>ZMattingResultView</name>
    <message>
        <source>Shape </source>
        <translation>形状</translation>
    </message>
</context>
<context>
    <name>ZMobileUtil</name>
    <message>
        <source>Save File</source>
        <translation>保存文件</translation>
    </message>
    <message>
        <source>Images (*.png)</source>
        <translation>图片 (*.png)</translation>
    </message>
    <message>
        <source>save image to </source>
        <translation>图片已保存到 </translation>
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
    <message>
        <source>Presets:</source>
        <translation>预设：</translation>
    </message>
    <message>
        <source>User Defined</source>
        <translation>自定义</translation>
    </message>
    <message>
        <source>width:</source>
        <translation>宽度：</translation>
    </message>
    <message>
        <source>height:</source>
        <translation>高度：</translation>
    </message>
    <message>
        <source>resolution ratio:</source>
        <translation>分辨率：</translation>
    </message>
    <message>
        <source>background:</source>
        <translation>背景：</translation>
    </message>
    <message>
        <source>pixel/inch</source>
        <translation>像素/英寸</translation>
    </message>
    <message>
        <source>pixel/cm</source>
        <translation>像素/厘米</translation>
    </message>
</context>
<context>
    <name>ZOpenPanel</name>
    <message>
        <source>Recent Open</source>
        <translation>最近打开</translation>
    </message>
</context>
<context>
    <name>ZRectangleClipper</name>
    <message>
        <source>SaveAsPicture</source>
        <translation>保存为图片</translation>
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
    <name>ZResource</name>
    <message>
        <source>export</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>import</source>
        <translation>导入</translation>
    </message>
</context>
<context>
    <name>ZResourceManagerSelectIconDialog</name>
    <message>
        <source>Set Icon</source>
        <translation>设置图标</translation>
    </message>
    <message>
        <source>System Icon</source>
        <translation>系统图标</translation>
    </message>
    <message>
        <source>Custom Icon</source>
        <translation>自定义图标</translation>
    </message>
    <message>
        <source>Path:</source>
        <translation>路径：</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>预览</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
</context>
<context>
    <name>ZSelector</name>
    <message>
        <source>Selected </source>
        <translation>已选择 </translation>
    </message>
    <message>
        <source> Symbol</source>
        <translation> 个符号</translation>
    </message>
    <message>
        <source>Selected one Symbol: </source>
        <translation>已选择一个符号：</translation>
    </message>
    <message>
        <source>Width: </source>
        <translation>宽：</translation>
    </message>
    <message>
        <source>Height: </source>
        <translation>高：</translation>
    </message>
    <message>
        <source>Degree</source>
        <translation>度</translation>
    </message>
    <message>
        <source>Rotation: </source>
        <translation>旋转：</translation>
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
    <message>
        <source>Ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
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
    <message>
        <source>precent</source>
        <translation>百分比</translation>
    </message>
    <message>
        <source>width:</source>
        <translation>宽度：</translation>
    </message>
    <message>
        <source>height:</source>
        <translation>高度：</translation>
    </message>
    <message>
        <source>new size:</source>
        <translation>新尺寸：</translation>
    </message>
    <message>
        <source>relative</source>
        <translation>相对</translation>
    </message>
    <message>
        <source>location:</source>
        <translation>定位：</translation>
    </message>
</context>
<context>
    <name>ZShapeAttributeEditor</name>
    <message>
        <source>Change Shape Style</source>
        <translation>修改形状样式</translation>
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
    <message>
        <source>Operate</source>
        <translation>操作</translation>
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
    <name>ZSmartShapeCreator</name>
    <message>
        <source>Symbol </source>
        <translation>符号</translation>
    </message>
</context>
<context>
    <name>ZSplashScreen</name>
    <message>
        <source>Kestrow</source>
        <translation>Kestrow</translation>
    </message>
</context>
<context>
    <name>ZStage</name>
    <message>
        <source>Stage</source>
        <translation>页面</translation>
    </message>
</context>
<context>
    <name>ZStageGridView</name>
    <message>
        <source>新建页面</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>删除页面</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>共 %1 页</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 页</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ZSymbol</name>
    <message>
        <source>Don&apos;t support set frame for large symbol</source>
        <translation>大尺寸符号不支持设置边框</translation>
    </message>
    <message>
        <source>Don&apos;t support set effect for large symbol</source>
        <translation>大尺寸符号不支持设置特效</translation>
    </message>
</context>
<context>
    <name>ZSymbolVisual</name>
    <message>
        <source>Don&apos;t support symbol with effect or frame to set large size</source>
        <translation>带特效或边框的符号不能设置为大尺寸</translation>
    </message>
</context>
<context>
    <name>ZTool</name>
    <message>
        <source>Enter Selector</source>
        <translation>进入选择模式</translation>
    </message>
    <message>
        <source>Enter Editor</source>
        <translation>进入编辑模式</translation>
    </message>
</context>
<context>
    <name>ZTracingRegion</name>
    <message>
        <source>Symbol </source>
        <translation>符号</translation>
    </message>
</context>
<context>
    <name>ZTmServer</name>
    <message>
        <source>Shape </source>
        <translation>形状</translation>
    </message>
</context>
<context>
    <name>ZVectorImportDialog</name>
    <message>
        <source>none</source>
        <translation>无</translation>
    </message>
    <message>
        <source>Import vector data</source>
        <translation>导入矢量数据</translation>
    </message>
    <message>
        <source>Create shapes</source>
        <translation>创建形状</translation>
    </message>
    <message>
        <source>Merge field:</source>
        <translation>合并字段：</translation>
    </message>
    <message>
        <source>Label field:</source>
        <translation>标注字段：</translation>
    </message>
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
<context>
    <name>attributeEditor</name>
    <message>
        <source>Choose a picture</source>
        <translation>选择图片</translation>
    </message>
    <message>
        <source>Pictures</source>
        <translation>图片</translation>
    </message>
    <message>
        <source>All files</source>
        <translation>所有文件</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>通道</translation>
    </message>
    <message>
        <source>RGB</source>
        <translation>RGB</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>红</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>绿</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>蓝</translation>
    </message>
    <message>
        <source>双击画布开始绘制</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>颜色</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>笔尖 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>大小</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>流量</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>间距</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>角度</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>画笔</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>笔刷</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>抖动</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>位置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>色相</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>饱和度</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>明度</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>矩形</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>椭圆</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>多边形（双击闭合）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>贝塞尔曲线（回到起点闭合）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>魔棒</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>磁性套索（双击闭合）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>新选区</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>添加到选区</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>与选区交叉</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>从选区减去</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>饱和</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>红</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>绿</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>蓝</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>绘制</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>选区运算</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>通道</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>容差</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>平滑</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>填充</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>creator</name>
    <message>
        <source>SVG pictures</source>
        <translation>SVG 图片</translation>
    </message>
    <message>
        <source>All files</source>
        <translation>所有文件</translation>
    </message>
    <message>
        <source>Choose an SVG picture</source>
        <translation>选择 SVG 图片</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>SaveAsPicture</source>
        <translation>保存为图片</translation>
    </message>
    <message>
        <source>导入地理数据</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>从图片新建画布</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
