<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>CommandLine</name>
    <message>
        <source>使い方: vrell [オプション...] [ファイル]
ナイフで絵を切ると、切り口から血がしたたります。ファイルを指定すると、その絵を開いて始めます。
ファイルはパスか file:// の URI で指定します。

  -h, --help     この使い方を表示して終了します
      --version  バージョンを表示して終了します
  --             これ以降の引数はすべてファイルです

Qt のプログラムに共通のオプション (-platform 名前、-display ホスト:画面 など) も使えます。
</source>
        <translation>Usage: vrell [OPTION...] [FILE]
Cut a picture with a knife, and blood drips from the cuts. Given a file, starts with that picture open.
A file is given as a path or a file:// URI.

  -h, --help     show this usage and exit
      --version  show the version and exit
  --             every argument after this is a file

The options common to Qt programs (-platform NAME, -display HOST:SCREEN, ...) work too.
</translation>
    </message>
    <message>
        <source>vrell: 認識できないオプションです: %1
</source>
        <translation>vrell: unrecognized option: %1
</translation>
    </message>
</context>
<context>
    <name>ErrorGuard</name>
    <message>
        <source>予期しないエラーが発生しました</source>
        <translation>An unexpected error occurred</translation>
    </message>
</context>
<context>
    <name>HelpViewer</name>
    <message>
        <source>ゾルヴァン ヘルプ</source>
        <translation>Vrell Help</translation>
    </message>
    <message>
        <source>ヘルプファイル %1 が見つかりません。

探した場所:
%2</source>
        <translation>The help file %1 cannot be found.

Looked in:
%2</translation>
    </message>
    <message>
        <source>.hlp</source>
        <comment>the suffix of the help file in this language</comment>
        <translation>.en.hlp</translation>
    </message>
</context>
<context>
    <name>LastingSettings</name>
    <message>
        <source>設定をファイル %1 に書き込めません。変えた設定は、次に起動したときには元に戻ります</source>
        <translation>The settings cannot be written to the file %1. The settings you changed will be back as they were the next time the program starts</translation>
    </message>
</context>
<context>
    <name>PictureDialog</name>
    <message>
        <source>ビットマップ (*.bmp)</source>
        <translation>Bitmaps (*.bmp)</translation>
    </message>
    <message>
        <source>画像ファイル (%1)</source>
        <translation>Picture files (%1)</translation>
    </message>
    <message>
        <source>PNG 画像 (*.png)</source>
        <translation>PNG pictures (*.png)</translation>
    </message>
    <message>
        <source>切り刻む絵</source>
        <translation>Picture to Cut</translation>
    </message>
    <message>
        <source>切り刻んだ絵</source>
        <translation>Cut Picture</translation>
    </message>
    <message>
        <source>血の流れる録画</source>
        <translation>Recording of the Bleeding</translation>
    </message>
    <message>
        <source>WebP アニメーション (*.webp)</source>
        <translation>WebP animations (*.webp)</translation>
    </message>
    <message>
        <source>MP4 動画 (*.mp4)</source>
        <translation>MP4 videos (*.mp4)</translation>
    </message>
    <message>
        <source>GIF アニメーション (*.gif)</source>
        <translation>GIF animations (*.gif)</translation>
    </message>
</context>
<context>
    <name>PictureErrors</name>
    <message>
        <source>ファイル %s は開けません</source>
        <translation>The file %s cannot be opened</translation>
    </message>
    <message>
        <source>ビットマップイメージが不正です</source>
        <translation>The bitmap image is not valid</translation>
    </message>
    <message>
        <source>ストリームからの読み込みエラー</source>
        <translation>Error reading from the stream</translation>
    </message>
    <message>
        <source>ファイル %s を作成できません</source>
        <translation>The file %s cannot be created</translation>
    </message>
    <message>
        <source>ストリームへの書き込みエラー</source>
        <translation>Error writing to the stream</translation>
    </message>
    <message>
        <source>画像 %s を読み込めません</source>
        <translation>The picture %s cannot be read</translation>
    </message>
    <message>
        <source>画像 %s は大きすぎて開けません: 一辺は %d ピクセルまでです</source>
        <translation>The picture %s is too large to open: a side may be at most %d pixels</translation>
    </message>
    <message>
        <source>メモリを確保できません</source>
        <translation>Cannot allocate memory</translation>
    </message>
    <message>
        <source>画像 %s は読み込みに時間がかかりすぎるので、読み込みをやめました</source>
        <translation>The picture %s took far too long to read, so its reading was stopped</translation>
    </message>
    <message>
        <source>画像 %s の形式 (%f) には対応していません</source>
        <translation>The format of the picture %s (%f) is not supported</translation>
    </message>
    <message>
        <source>ファイル %s は %f の形式では保存できません。保存できる形式: %w</source>
        <translation>The file %s cannot be saved in the %f format. Formats it can be saved in: %w</translation>
    </message>
    <message>
        <source>画像 %s は大きすぎて開けません: 空いているメモリに収まりません</source>
        <translation>The picture %s is too large to open: it does not fit in the free memory</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>録画を圧縮できません</source>
        <translation>The recording cannot be compressed</translation>
    </message>
    <message>
        <source>空の画像は録画できません</source>
        <translation>An empty picture cannot be recorded</translation>
    </message>
    <message>
        <source>画像が大きすぎて録画できません: 一辺は %d ピクセルまでです</source>
        <translation>The picture is too large to record: a side may be at most %d pixels</translation>
    </message>
    <message>
        <source>録画を動画に変換できません</source>
        <translation>The recording cannot be converted to a video</translation>
    </message>
    <message>
        <source>画面を取り込めませんでした: </source>
        <translation>The screen could not be captured: </translation>
    </message>
    <message>
        <source>表示の仕組み %s には読み取れる画面がありません</source>
        <translation>The display system %s has no screen that can be read</translation>
    </message>
    <message>
        <source>X サーバーが画面の内容を渡しませんでした</source>
        <translation>The X server did not hand over the contents of the screen</translation>
    </message>
    <message>
        <source>デスクトップポータル (org.freedesktop.portal.Screenshot) が見つかりません</source>
        <translation>The desktop portal (org.freedesktop.portal.Screenshot) cannot be found</translation>
    </message>
    <message>
        <source>画面の取り込みが許可されませんでした</source>
        <translation>Capturing the screen was not allowed</translation>
    </message>
    <message>
        <source>デスクトップポータルが画面を取り込めませんでした</source>
        <translation>The desktop portal could not capture the screen</translation>
    </message>
    <message>
        <source>デスクトップポータルの返した %s はファイルではありません</source>
        <translation>What the desktop portal returned, %s, is not a file</translation>
    </message>
    <message>
        <source>画面が大きすぎます: 一辺は %d ピクセルまでです</source>
        <translation>The screen is too large: a side may be at most %d pixels</translation>
    </message>
    <message>
        <source>画面が大きすぎて、空いているメモリに収まりません</source>
        <translation>The screen is too large to fit in the free memory</translation>
    </message>
    <message>
        <source>デスクトップポータルが応答しません</source>
        <translation>The desktop portal does not answer</translation>
    </message>
    <message>
        <source>デスクトップポータルの画像の大きさ %s が、画面の並びの大きさ %s と合いません</source>
        <translation>The size of the desktop portal&apos;s picture, %s, does not match the size of the screens&apos; layout, %s</translation>
    </message>
</context>
<context>
    <name>PicturePreview</name>
    <message>
        <source>%1 × %2 ピクセル</source>
        <translation>%1 × %2 pixels</translation>
    </message>
</context>
<context>
    <name>QProgressDialog</name>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>RecordingMessages</name>
    <message>
        <source>録画の長さが上限の%1分に達したので、録画を止めました</source>
        <translation>The recording reached its longest length of %1 minutes, so it was stopped</translation>
    </message>
    <message>
        <source>録画の大きさが上限の%1 MBに達したので、録画を止めました</source>
        <translation>The recording reached its largest size of %1 MB, so it was stopped</translation>
    </message>
    <message>
        <source>録画の圧縮が流血の速さに追いつかないので、録画を止めました</source>
        <translation>Compressing the recording could not keep up with the bleeding, so the recording was stopped</translation>
    </message>
    <message>
        <source>画像の大きさが変わったので、録画を止めました</source>
        <translation>The size of the picture changed, so the recording was stopped</translation>
    </message>
    <message>
        <source>録画を止めました: %1</source>
        <translation>The recording was stopped: %1</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>許可がありません</source>
        <translation>Permission denied</translation>
    </message>
    <message>
        <source>許可されていない操作です</source>
        <translation>Operation not permitted</translation>
    </message>
    <message>
        <source>読み込み専用ファイルシステムです</source>
        <translation>Read-only file system</translation>
    </message>
    <message>
        <source>デバイスに空き領域がありません</source>
        <translation>No space left on device</translation>
    </message>
    <message>
        <source>ディスク使用量制限を超過しました</source>
        <translation>Disk quota exceeded</translation>
    </message>
    <message>
        <source>ファイルが大きすぎます</source>
        <translation>File too large</translation>
    </message>
    <message>
        <source>そのようなファイルやディレクトリはありません</source>
        <translation>No such file or directory</translation>
    </message>
    <message>
        <source>ディレクトリではありません</source>
        <translation>Not a directory</translation>
    </message>
    <message>
        <source>ディレクトリです</source>
        <translation>Is a directory</translation>
    </message>
    <message>
        <source>ファイル名が長すぎます</source>
        <translation>File name too long</translation>
    </message>
    <message>
        <source>シンボリックリンクの階層が多すぎます</source>
        <translation>Too many levels of symbolic links</translation>
    </message>
    <message>
        <source>入力/出力エラーです</source>
        <translation>Input/output error</translation>
    </message>
    <message>
        <source>ファイルを開きすぎです</source>
        <translation>Too many open files</translation>
    </message>
    <message>
        <source>テキストファイルがビジー状態です</source>
        <translation>Text file busy</translation>
    </message>
</context>
<context>
    <name>TfrmMain</name>
    <message>
        <source>ゾルヴァン</source>
        <translation>Vrell</translation>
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
        <source>設定(&amp;C)</source>
        <translation>&amp;Settings</translation>
    </message>
    <message>
        <source>ヘルプ(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>新規作成(&amp;N)</source>
        <translation>&amp;New</translation>
    </message>
    <message>
        <source>Ctrl+N</source>
        <translation>Ctrl+N</translation>
    </message>
    <message>
        <source>開く(&amp;O)</source>
        <translation>&amp;Open...</translation>
    </message>
    <message>
        <source>Ctrl+O</source>
        <translation>Ctrl+O</translation>
    </message>
    <message>
        <source>デスクトップを切る(&amp;D)</source>
        <translation>Cut the &amp;Desktop</translation>
    </message>
    <message>
        <source>Ctrl+D</source>
        <translation>Ctrl+D</translation>
    </message>
    <message>
        <source>保存(&amp;S)</source>
        <translation>&amp;Save...</translation>
    </message>
    <message>
        <source>Ctrl+S</source>
        <translation>Ctrl+S</translation>
    </message>
    <message>
        <source>録画を開始(&amp;R)</source>
        <translation>Start &amp;Recording</translation>
    </message>
    <message>
        <source>Ctrl+R</source>
        <translation>Ctrl+R</translation>
    </message>
    <message>
        <source>コピー(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>Ctrl+C</source>
        <translation>Ctrl+C</translation>
    </message>
    <message>
        <source>貼り付け(&amp;P)</source>
        <translation>&amp;Paste</translation>
    </message>
    <message>
        <source>Ctrl+V</source>
        <translation>Ctrl+V</translation>
    </message>
    <message>
        <source>終了(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>Alt+F4</source>
        <translation>Alt+F4</translation>
    </message>
    <message>
        <source>血の色(&amp;C)</source>
        <translation>Blood &amp;Colour...</translation>
    </message>
    <message>
        <source>血の量(&amp;V)</source>
        <translation>Blood &amp;Volume...</translation>
    </message>
    <message>
        <source>効果音(&amp;S)</source>
        <translation>&amp;Sound Effects</translation>
    </message>
    <message>
        <source>目次(&amp;C)</source>
        <translation>&amp;Contents</translation>
    </message>
    <message>
        <source>F1</source>
        <translation>F1</translation>
    </message>
    <message>
        <source>バージョン情報(&amp;A)</source>
        <translation>&amp;About Vrell</translation>
    </message>
    <message>
        <source>効果音</source>
        <translation>Sound effects</translation>
    </message>
    <message>
        <source>クリップボードの画像</source>
        <translation>Clipboard picture</translation>
    </message>
    <message>
        <source>録画を停止(&amp;R)</source>
        <translation>Stop &amp;Recording</translation>
    </message>
    <message>
        <source>ゾルヴァン - 録画中 %1:%2</source>
        <translation>Vrell - Recording %1:%2</translation>
    </message>
    <message>
        <source>録画を仕上げています…</source>
        <translation>Finishing the recording…</translation>
    </message>
    <message>
        <source>録画を MP4 動画に変換しています…</source>
        <translation>Converting the recording to an MP4 video…</translation>
    </message>
    <message>
        <source>録画を GIF アニメーションに変換しています…</source>
        <translation>Converting the recording to a GIF animation…</translation>
    </message>
    <message>
        <source>録画を保存せずに捨てますか?</source>
        <translation>Throw the recording away without saving it?</translation>
    </message>
    <message>
        <source>捨てる</source>
        <translation>Throw Away</translation>
    </message>
</context>
<context>
    <name>TfrmVersion</name>
    <message>
        <source>バージョン情報</source>
        <translation>About Vrell</translation>
    </message>
    <message>
        <source>ゾルヴァン</source>
        <translation>Vrell</translation>
    </message>
    <message>
        <source>技術屋「Q.V.Z.」</source>
        <translation>Engineers “Q.V.Z.”</translation>
    </message>
    <message>
        <source>作者「ｒｕｍｅｋ」</source>
        <translation>Author “rumek”</translation>
    </message>
    <message>
        <source>OK(&amp;O)</source>
        <translation>&amp;OK</translation>
    </message>
</context>
<context>
    <name>TfrmVrellLen</name>
    <message>
        <source>血の量調整</source>
        <translation>Blood Volume</translation>
    </message>
    <message>
        <source>戻す(&amp;B)</source>
        <translation>&amp;Back</translation>
    </message>
    <message>
        <source>閉じる(&amp;C)</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
</context>
<context>
    <name>Vrell</name>
    <message>
        <source>vrell: ウィンドウを表示する画面が見つかりません。X11 なら DISPLAY に、Wayland なら WAYLAND_DISPLAY に画面を指定して起動してください（例: DISPLAY=:0 vrell）
</source>
        <translation>vrell: no screen to show the window on was found. Give one in DISPLAY for X11, or in WAYLAND_DISPLAY for Wayland (for example: DISPLAY=:0 vrell)
</translation>
    </message>
    <message>
        <source>vrell: 開くのは最初のファイルだけです。開かないファイル: %1</source>
        <translation>vrell: only the first file is opened. Files not opened: %1</translation>
    </message>
    <message>
        <source>「%1」</source>
        <translation>“%1”</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
</context>
</TS>
