<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>koyomaru::AlertBox</name>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>情報</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>koyomaru::OpenPictureFilters</name>
    <message>
        <source>すべての画像 (%1)</source>
        <translation>All Pictures (%1)</translation>
    </message>
</context>
<context>
    <name>koyomaru::TDragButton</name>
    <message>
        <source>左右にドラッグして値を変える</source>
        <translation>Drag sideways to change the value</translation>
    </message>
</context>
<context>
    <name>koyomaru::TDragEdit</name>
    <message>
        <source>&apos;%1&apos; は整数ではありません</source>
        <translation>&apos;%1&apos; is not a valid integer.</translation>
    </message>
</context>
<context>
    <name>koyomaru::TFontDialog</name>
    <message>
        <source>フォント</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>太字(&amp;B)</source>
        <translation>&amp;Bold</translation>
    </message>
    <message>
        <source>斜体(&amp;I)</source>
        <translation>&amp;Italic</translation>
    </message>
    <message>
        <source>色</source>
        <translation>Color</translation>
    </message>
    <message>
        <source>色(&amp;C):</source>
        <translation>&amp;Color:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>色の設定</source>
        <translation>Select Color</translation>
    </message>
</context>
<context>
    <name>koyomaru::TSavePictureDialog</name>
    <message>
        <source>ﾋﾞｯﾄﾏｯﾌﾟ (*.bmp)</source>
        <translation>Bitmap Image (*.bmp)</translation>
    </message>
    <message>
        <source>JPEG Image File (*.jpg; *.jpeg)</source>
        <translation>JPEG Image (*.jpg; *.jpeg)</translation>
    </message>
    <message>
        <source>PNG Image File (*.png)</source>
        <translation>PNG Image (*.png)</translation>
    </message>
    <message>
        <source>名前を付けて保存</source>
        <translation>Save As</translation>
    </message>
</context>
<context>
    <name>koyomaru::TdlgAbout</name>
    <message>
        <source>Physical Memory Aviailable to Windows: %1 KB</source>
        <translation>Physical memory: %1 KB</translation>
    </message>
    <message>
        <source>アイコン</source>
        <translation>Icon</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Koyomaruのバージョン情報</source>
        <translation>About Koyomaru</translation>
    </message>
</context>
<context>
    <name>koyomaru::TdlgDayEdit</name>
    <message>
        <source>%1月%2日 %3</source>
        <translation>Month %1, day %2: %3</translation>
    </message>
    <message>
        <source>月</source>
        <comment>row mark</comment>
        <translation>/</translation>
    </message>
    <message>
        <source>日</source>
        <comment>row mark</comment>
        <translation> </translation>
    </message>
    <message>
        <source>休日の編集</source>
        <translation>Edit Holidays</translation>
    </message>
    <message>
        <source>予定の編集</source>
        <translation>Edit Schedule</translation>
    </message>
    <message>
        <source>題名</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>追加(&amp;A)</source>
        <translation>&amp;Add</translation>
    </message>
    <message>
        <source>休日</source>
        <translation>Holidays</translation>
    </message>
    <message>
        <source>予定</source>
        <translation>Schedule</translation>
    </message>
    <message>
        <source>削除(&amp;D)</source>
        <translation>&amp;Delete</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>月</source>
        <translation>Month</translation>
    </message>
    <message>
        <source>日</source>
        <translation>Day</translation>
    </message>
    <message>
        <source>予定の内容</source>
        <translation>Entry</translation>
    </message>
    <message>
        <source>日付を入力して下さい</source>
        <translation>Please choose a month and a day.</translation>
    </message>
</context>
<context>
    <name>koyomaru::TdlgJpeg</name>
    <message>
        <source>低画質(高圧縮率)</source>
        <translation>Low (smallest file)</translation>
    </message>
    <message>
        <source>標準</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>高画質</source>
        <translation>High</translation>
    </message>
    <message>
        <source>最高画質(低圧縮率)</source>
        <translation>Best (largest file)</translation>
    </message>
    <message>
        <source>JPEG形式で保存</source>
        <translation>Save as JPEG</translation>
    </message>
    <message>
        <source>画像ｵﾌﾟｼｮﾝ</source>
        <translation>Image Options</translation>
    </message>
    <message>
        <source>画質(&amp;Q):</source>
        <translation>&amp;Quality:</translation>
    </message>
    <message>
        <source>画質の段階</source>
        <translation>Quality level</translation>
    </message>
    <message>
        <source>ﾌﾟﾛｸﾞﾚｯｼﾌﾞ(&amp;P)</source>
        <translation>&amp;Progressive</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>koyomaru::TdlgKyureki</name>
    <message>
        <source>日は</source>
        <translation>is</translation>
    </message>
    <message>
        <source>です</source>
        <translation> </translation>
    </message>
    <message>
        <source>%1日は %2 です</source>
        <translation>Day %1 is %2</translation>
    </message>
    <message>
        <source>旧暦の設定</source>
        <translation>Rokuyo Settings</translation>
    </message>
    <message>
        <source>日付</source>
        <translation>Day</translation>
    </message>
    <message>
        <source>六曜</source>
        <translation>Rokuyo</translation>
    </message>
    <message>
        <source>日ごとの六曜</source>
        <translation>Rokuyo of each day</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>暦から設定(&amp;C)</source>
        <translation>From &amp;Calendar</translation>
    </message>
    <message>
        <source>暦から設定</source>
        <translation>From Calendar</translation>
    </message>
</context>
</TS>
