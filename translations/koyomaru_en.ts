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
        <translation>The year and month do not form a date</translation>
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
    <name>koyomaru::TForm1</name>
    <message>
        <source>日付に変換できない値が渡されました</source>
        <translation>The year and month do not form a date.</translation>
    </message>
    <message>
        <source>カレンダーの一部が画像の外にあります</source>
        <translation>Part of the calendar lies outside the picture.</translation>
    </message>
    <message>
        <source>背景画像を開く</source>
        <translation>Open Background Picture</translation>
    </message>
    <message>
        <source>背景がありません</source>
        <translation>No background picture is open.</translation>
    </message>
    <message>
        <source>メモがありません</source>
        <translation>The memo is empty.</translation>
    </message>
    <message>
        <source>%1
このファイルはすでに存在します。

上書きしてよろしいですか？</source>
        <translation>%1
This file already exists.

Do you want to replace it?</translation>
    </message>
    <message>
        <source>毎月の壁紙には画像ファイルが要ります。先に背景画像を開いてください。</source>
        <translation>The monthly wallpaper needs a picture file. Open a background picture first.</translation>
    </message>
    <message>
        <source>画像がありません</source>
        <translation>No picture is open.</translation>
    </message>
    <message>
        <source>クリップボード</source>
        <translation>Clipboard</translation>
    </message>
    <message>
        <source>描画した画像を保存しますか?</source>
        <translation>Do you want to save the drawn picture?</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>破棄</source>
        <translation>Discard</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>横のズレ(&amp;X):</source>
        <translation>Offset &amp;X:</translation>
    </message>
    <message>
        <source>縦のズレ(&amp;Y):</source>
        <translation>Offset &amp;Y:</translation>
    </message>
    <message>
        <source>影を斜体にする(&amp;I)</source>
        <translation>&amp;Italic shadow</translation>
    </message>
    <message>
        <source>影の色:</source>
        <translation>Shadow color:</translation>
    </message>
    <message>
        <source>帯の色:</source>
        <translation>Backdrop color:</translation>
    </message>
    <message>
        <source>不透明度(&amp;P):</source>
        <translation>O&amp;pacity:</translation>
    </message>
    <message>
        <source>背景画像を開く(&amp;O)...</source>
        <translation>&amp;Open Background Picture…</translation>
    </message>
    <message>
        <source>背景...</source>
        <translation>Open…</translation>
    </message>
    <message>
        <source>名前を付けて保存(&amp;A)...</source>
        <translation>Save &amp;As…</translation>
    </message>
    <message>
        <source>保存...</source>
        <translation>Save…</translation>
    </message>
    <message>
        <source>壁紙に設定(&amp;W)</source>
        <translation>Set as &amp;Wallpaper</translation>
    </message>
    <message>
        <source>毎月自動で更新する(&amp;M)</source>
        <translation>Update Wallpaper &amp;Monthly</translation>
    </message>
    <message>
        <source>終了(&amp;X)</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <source>イメージの貼り付け(&amp;P)</source>
        <translation>&amp;Paste Picture</translation>
    </message>
    <message>
        <source>貼付</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>イメージのコピー(&amp;C)</source>
        <translation>&amp;Copy Picture</translation>
    </message>
    <message>
        <source>コピー</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>バージョン情報(&amp;A)</source>
        <translation>&amp;About</translation>
    </message>
    <message>
        <source>描画</source>
        <translation>Draw</translation>
    </message>
    <message>
        <source>消去</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>更新</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>全体表示(&amp;F)</source>
        <translation>Zoom to &amp;Fit</translation>
    </message>
    <message>
        <source>等倍(&amp;1)</source>
        <translation>&amp;Actual Size</translation>
    </message>
    <message>
        <source>拡大(&amp;I)</source>
        <translation>Zoom &amp;In</translation>
    </message>
    <message>
        <source>縮小(&amp;O)</source>
        <translation>Zoom &amp;Out</translation>
    </message>
    <message>
        <source>大きさを写真に合わせる(&amp;Z)</source>
        <translation>Si&amp;ze Calendar to Picture</translation>
    </message>
    <message>
        <source>ファイル(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>編集(&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>表示(&amp;V)</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>日付</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>位置/色/影</source>
        <translation>Appearance</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>休日と予定</source>
        <translation>Holidays</translation>
    </message>
    <message>
        <source>メモ</source>
        <translation>Memo</translation>
    </message>
    <message>
        <source>今日以外の月を使う(&amp;N)</source>
        <translation>Use a&amp;nother month</translation>
    </message>
    <message>
        <source>年:</source>
        <translation>Year:</translation>
    </message>
    <message>
        <source>月:</source>
        <translation>Month:</translation>
    </message>
    <message>
        <source>月の表示</source>
        <translation>Month view</translation>
    </message>
    <message>
        <source>六曜を付加する(&amp;R)</source>
        <translation>Show &amp;rokuyo</translation>
    </message>
    <message>
        <source>六曜の表示(&amp;K):</source>
        <translation>Rokuyo &amp;style:</translation>
    </message>
    <message>
        <source>設定(&amp;E)</source>
        <translation>&amp;Edit…</translation>
    </message>
    <message>
        <source>六曜を暦から求める(&amp;A)</source>
        <translation>Calculate rokuyo from the c&amp;alendar</translation>
    </message>
    <message>
        <source>左から(&amp;L):</source>
        <translation>&amp;Left:</translation>
    </message>
    <message>
        <source>上から(&amp;T):</source>
        <translation>&amp;Top:</translation>
    </message>
    <message>
        <source>横の間隔(&amp;H):</source>
        <translation>&amp;Horizontal gap:</translation>
    </message>
    <message>
        <source>縦の間隔(&amp;V):</source>
        <translation>&amp;Vertical gap:</translation>
    </message>
    <message>
        <source>平日:</source>
        <translation>Weekdays:</translation>
    </message>
    <message>
        <source>土曜日:</source>
        <translation>Saturdays:</translation>
    </message>
    <message>
        <source>日曜日:</source>
        <translation>Sundays:</translation>
    </message>
    <message>
        <source>文字に影を付ける(&amp;S)</source>
        <translation>Text &amp;shadow</translation>
    </message>
    <message>
        <source>背景の帯(&amp;B)</source>
        <translation>&amp;Backdrop</translation>
    </message>
    <message>
        <source>年の表示(&amp;Y);</source>
        <translation>&amp;Year style:</translation>
    </message>
    <message>
        <source>年の数字(&amp;N):</source>
        <translation>Year &amp;numerals:</translation>
    </message>
    <message>
        <source>&quot;年&quot;を付加(&amp;E)</source>
        <translation>Add year suffi&amp;x</translation>
    </message>
    <message>
        <source>月の表示(&amp;M):</source>
        <translation>&amp;Month style:</translation>
    </message>
    <message>
        <source>月の数字(&amp;N):</source>
        <translation>Month n&amp;umerals:</translation>
    </message>
    <message>
        <source>曜日の表示(&amp;W):</source>
        <translation>&amp;Weekday style:</translation>
    </message>
    <message>
        <source>日の数字(&amp;D):</source>
        <translation>&amp;Day numerals:</translation>
    </message>
    <message>
        <source>フォント(&amp;F)...</source>
        <translation>&amp;Font…</translation>
    </message>
    <message>
        <source>設定を変えたらすぐ描画する(&amp;L)</source>
        <translation>Redraw &amp;live as settings change</translation>
    </message>
    <message>
        <source>休日を表示する(&amp;H)</source>
        <translation>Show &amp;holidays</translation>
    </message>
    <message>
        <source>休日の名前も表示する(&amp;N)</source>
        <translation>Show holiday &amp;names</translation>
    </message>
    <message>
        <source>国民の祝日を表示する(&amp;J)</source>
        <translation>Show &amp;Japanese national holidays</translation>
    </message>
    <message>
        <source>休日の編集(&amp;K)</source>
        <translation>Ed&amp;it Holidays…</translation>
    </message>
    <message>
        <source>予定を表示する(&amp;S)</source>
        <translation>Show &amp;events</translation>
    </message>
    <message>
        <source>予定の編集(&amp;Y)</source>
        <translation>Edit E&amp;vents…</translation>
    </message>
    <message>
        <source>暦注</source>
        <translation>Calendar notes</translation>
    </message>
    <message>
        <source>二十四節気(&amp;S)</source>
        <translation>&amp;Solar terms</translation>
    </message>
    <message>
        <source>雑節(&amp;Z)</source>
        <translation>Seasonal &amp;days</translation>
    </message>
    <message>
        <source>月の満ち欠け(&amp;O)</source>
        <translation>&amp;Moon phases</translation>
    </message>
    <message>
        <source>天赦日・一粒万倍日(&amp;T)</source>
        <translation>&amp;Lucky days</translation>
    </message>
    <message>
        <source>挿入する文字列(&amp;M):</source>
        <translation>&amp;Memo text:</translation>
    </message>
</context>
<context>
    <name>koyomaru::TPreviewImage</name>
    <message>
        <source>プレビュー画像</source>
        <translation>Preview picture</translation>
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
        <translation>Edit Events</translation>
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
        <translation>Events</translation>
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
<context>
    <name>koyomaru::TfrmCanvas</name>
    <message>
        <source>プレビュー</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>ここに画像ファイルをドロップしてもおっけ～だよっ</source>
        <translation>You can drop a picture file here too!</translation>
    </message>
    <message>
        <source>読み込みの進み具合</source>
        <translation>Loading progress</translation>
    </message>
    <message>
        <source>%1 - プレビュー</source>
        <translation>%1 - Preview</translation>
    </message>
</context>
</TS>
