<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>Batch</name>
    <message>
        <source>メモがありません</source>
        <translation>--memo needs some text</translation>
    </message>
    <message>
        <source>警告: カレンダーの一部が画像の外にあります (%1 個の文字)</source>
        <translation>warning: part of the calendar lies outside the picture (characters outside: %1)</translation>
    </message>
</context>
<context>
    <name>IniFile</name>
    <message>
        <source>%1 に書き込めません</source>
        <translation>Cannot write to %1</translation>
    </message>
</context>
<context>
    <name>PictureFormats</name>
    <message>
        <source>アイコン</source>
        <translation>Icon</translation>
    </message>
    <message>
        <source>ビットマップ</source>
        <translation>Bitmap</translation>
    </message>
    <message>
        <source>JPEG イメージファイル</source>
        <translation>JPEG image file</translation>
    </message>
    <message>
        <source>フルカラーベタ</source>
        <translation>Raw full-color image</translation>
    </message>
</context>
<context>
    <name>Pictures</name>
    <message>
        <source>文字を描画できません: メモリが足りません</source>
        <translation>Cannot draw the text: not enough memory</translation>
    </message>
    <message>
        <source>文字を描画できません</source>
        <translation>Cannot draw the text</translation>
    </message>
    <message>
        <source>FAL ファイルが不正です</source>
        <translation>Invalid FAL file</translation>
    </message>
    <message>
        <source>画像が大きすぎます: %1 × %2 ピクセル (一辺 %3、合計 %4 ピクセルまで)</source>
        <translation>Picture too large: %1 × %2 pixels (at most %3 on a side and %4 in all)</translation>
    </message>
    <message>
        <source>画像データが足りません: %1 × %2 ピクセルの画像に対してファイルが小さすぎます</source>
        <translation>Not enough picture data: the file is too small for a picture of %1 × %2 pixels</translation>
    </message>
    <message>
        <source>認識できない画像形式です</source>
        <translation>Unrecognized picture format</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>日付に変換できない値が渡されました</source>
        <translation>The year and month given do not form a date</translation>
    </message>
</context>
<context>
    <name>SusiePlugins</name>
    <message>
        <source>TSPIs は複数生成できません</source>
        <translation>Only one Susie plug-in host can be made</translation>
    </message>
    <message>
        <source>%1:Susie Pluginがロードできませんでした</source>
        <translation>%1: the Susie plug-in could not be loaded</translation>
    </message>
    <message>
        <source>%1は[%2]では使えないSusie Plugin APIです</source>
        <translation>The Susie plug-in [%2] does not provide %1</translation>
    </message>
</context>
</TS>
