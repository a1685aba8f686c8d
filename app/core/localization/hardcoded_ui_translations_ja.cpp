/*
 * Supplies the Japanese table as one block of text compiled into the program. The single function
 * does no parsing, lookup or substitution: it hands back a view over a string literal, so
 * splitting the text into rows and filling in the groups is left to whoever calls it. It keeps no
 * state and needs no call before it, and repeated calls yield the same text. The row layout is
 * therefore the contract with the reader of the table, and an edit to a row changes data that the
 * compiler does not check.
 */
#include "core/localization/hardcoded_ui_text_data.h"

// Japanese texts of the hard-coded UI texts: "English<TAB>Japanese" for every fixed English
// text, then "English form<TAB>template" for every pattern row, {arg1} and {arg2} marking the groups.
std::string_view hardcodedTranslationData_ja()
{
    // The literal has static storage, so the returned view stays valid for the whole run and
    // nobody frees it. Being raw, it keeps quotes as typed, and \n stays a backslash and an n:
    // "Play queue is empty\nAdd songs from the Music page" remains one physical row. A real line
    // break there would split the entry, and spaces in place of the tab would join key and
    // translation. Text begins directly at "# exact", with no blank first line, and "# patterns"
    // opens the second section. Templates may move a group: "Connecting to {arg1}..." puts {arg1}
    // first in Japanese. No row may contain the closing sequence.
    return R"~~(# exact
Confirm	確認
Cancel	キャンセル
Save	保存
Saving	保存中
Done	完了
Retry	再試行
Refresh	更新
Name A-Z	名前 A-Z
Name Z-A	名前 Z-A
Reload	再読み込み
Streaming App Library	ストリーミングアプリライブラリ
Loading streaming library...	ストリーミングライブラリを読み込んでいます...
No streaming library data	ストリーミングライブラリのデータがありません
Streaming Platforms	ストリーミングプラットフォーム
Cloud Storage	クラウドストレージ
Video Apps	動画アプリ
Failed to load streaming library	ストリーミングライブラリを読み込めませんでした
Camera or microphone permission was not granted. Screen mirroring may be affected	カメラまたはマイクの権限が許可されていません。画面ミラーリングに影響する場合があります
Device not connected. Please connect a device and try again	デバイスが接続されていません。デバイスを接続してもう一度お試しください
Failed to send launch command. Please check the network connection	起動コマンドを送信できませんでした。ネットワーク接続を確認してください
Search Again	再検索
Clear	クリア
More	その他
Collapse	折りたたむ
Connect	接続
Manual Connect	手動接続
Manual Device	手動デバイス
Device Name (Optional)	デバイス名 (任意)
e.g. My Device	例: マイデバイス
IP Address	IP アドレス
Port	ポート
Please enter IP address	IP アドレスを入力してください
Please enter a valid port number (1-65535)	有効なポート番号 (1 ～ 65535) を入力してください。
Remote Devices	リモートデバイス
Refresh devices	デバイスを更新
Searching devices...	デバイスを検索しています...
No controllable devices found	操作できるデバイスが見つかりません
Make sure the remote control service is running on the device	デバイスでリモートコントロールサービスが動作していることを確認してください
Make sure the device is on the same Wi-Fi network and remote control service is running	デバイスが同じ Wi-Fi ネットワークにあり、リモートコントロールサービスが動作していることを確認してください
Connection Failed	接続に失敗しました
Connection Error	接続エラー
Unable to connect to device	デバイスに接続できません
Back	戻る
Volume	音量
Menu	メニュー
Click to minimize/restore screen control	クリックして画面コントロールを最小化/復元
Add to Play Queue	再生キューに追加
Add to Playlist	プレイリストに追加
Add to My Playlist	マイプレイリストに追加
Add to Library	ライブラリに追加
View Song Details	曲の詳細を表示
View Artist	アーティストを表示
View Album	アルバムを表示
Favorite	お気に入り
Unfavorite	お気に入りを解除
Follow	フォロー
Following	フォロー中
Favorite Songs	お気に入りの曲
Favorite Artists	お気に入りのアーティスト
Favorite Albums	お気に入りのアルバム
Recently Played	最近再生した項目
Artist	アーティスト
Album	アルバム
Songs	曲
Song Name	曲名
Format	フォーマット
Path	パス
Playlist	プレイリスト
City Rankings	都市別ランキング
Artist Rankings	アーティストランキング
Song Rankings	曲ランキング
Hot Songs Ranking	人気曲ランキング
Hot Chart	人気チャート
Featured Albums	代表アルバム
Featured Songs	代表曲
Weekly Top 100	週間トップ 100
Top Playlist Rankings	人気プレイリストランキング
Top Album Rankings	人気アルバムランキング
Global	グローバル
Mainland China	中国本土
Hong Kong	香港
South Korea	韓国
Japan	日本
United States	アメリカ
United Kingdom	イギリス
France	フランス
Germany	ドイツ
Australia	オーストラリア
Singapore	シンガポール
Canada	カナダ
Brazil	ブラジル
India	インド
Mexico	メキシコ
Recently Added	最近追加した項目
Library	ライブラリ
Subpage	サブページ
Home	ホーム
Rankings	ランキング
Genres	ジャンル
For You	あなたへのおすすめ
Featured Topics	注目のトピック
New Releases	新着リリース
Hot Artists	人気アーティスト
Categories	カテゴリ
Your Library	あなたのライブラリ
Top Results	トップ結果
Music Videos	ミュージックビデオ
Stations	ステーション
Content	コンテンツ
Music	ミュージック
♪	♪
Unknown Title	不明なタイトル
Unknown Track	不明なトラック
Unknown Playlist	不明なプレイリスト
No tracks in this playlist	このプレイリストにはトラックがありません
No search content	検索コンテンツがありません
Enter a keyword	キーワードを入力してください
No search suggestions	検索候補がありません
No search results	検索結果がありません
No artist info	アーティスト情報がありません
No album info	アルバム情報がありません
Artist information is empty, unable to load details	アーティスト情報が空のため、詳細を読み込めません
Album ID is empty, unable to load tracks	アルバム ID が空のため、トラックを読み込めません
Playlist ID is empty, unable to load tracks	プレイリスト ID が空のため、トラックを読み込めません
Apple Music returned empty data	Apple Music から空のデータが返されました
Apple Music request timed out	Apple Music のリクエストがタイムアウトしました
Music-User-Token is missing	Music-User-Token がありません
Developer Token is missing	Developer Token がありません
No tracks available to add	追加できるトラックがありません
No playable tracks for this artist	このアーティストの再生可能なトラックがありません
No tracks available to add for this artist	このアーティストの追加できるトラックがありません
No playable tracks for this album	このアルバムの再生可能なトラックがありません
No tracks available to add for this album	このアルバムの追加できるトラックがありません
No playable tracks in this playlist	このプレイリストの再生可能なトラックがありません
No tracks available to add in this playlist	このプレイリストの追加できるトラックがありません
Added to My Playlist	マイプレイリストに追加しました
Failed to add to My Playlist	マイプレイリストに追加できませんでした
Added to Library	ライブラリに追加しました
Failed to add to Library	ライブラリに追加できませんでした
Added to play queue	再生キューに追加しました
Failed to add to play queue	再生キューに追加できませんでした
Playlist ID is empty, unable to add to library	プレイリスト ID が空のため、ライブラリに追加できません
Album ID is empty, unable to add to library	アルバム ID が空のため、ライブラリに追加できません
Artist ID is empty, unable to add to library	アーティスト ID が空のため、ライブラリに追加できません
Please configure Music-User-Token first	先に Music-User-Token を設定してください
Configure the Developer Token in lib/applemusic/data/config/apple_music_local_config first	先に lib/applemusic/data/config/apple_music_local_config で Developer Token を設定してください
Library search requires Music-User-Token. Configure it in lib/applemusic/data/config/apple_music_local_config first	ライブラリ検索には Music-User-Token が必要です。先に lib/applemusic/data/config/apple_music_local_config で設定してください
Please configure WebDAV in the Files app first	先に「ファイル」アプリで WebDAV を設定してください
Unnamed Category	名前のないカテゴリ
Search History	検索履歴
Recent Searches	最近の検索
Search	検索
Log In	ログイン
Verification Code	認証コード
Get Code	コードを取得
Please enter phone number	電話番号を入力してください
Please enter a valid phone number	正しい電話番号を入力してください
Please enter verification code	認証コードを入力してください
Verification code sent	認証コードを送信しました
Failed to send verification code	認証コードを送信できませんでした
Login successful	ログインしました
Login failed	ログインに失敗しました
Tap to retry after configuration	設定後にタップして再試行
Enter keywords to start searching	キーワードを入力して検索を開始
Artists, songs, albums, playlists	アーティスト、曲、アルバム、プレイリスト
Artists, songs, playlists...	アーティスト、曲、プレイリスト...
View More Songs	さらに曲を表示
View More Albums	さらにアルバムを表示
View More Playlists	さらにプレイリストを表示
View More Artists	さらにアーティストを表示
Unknown Artist	不明なアーティスト
Unknown Album	不明なアルバム
Unknown Song	不明な曲
Editor Picks	編集部のおすすめ
Selected Albums	厳選アルバム
Recommended Playlists	おすすめプレイリスト
Immersive Recommended Playlists	イマーシブおすすめプレイリスト
No songs	曲がありません
No category content	このカテゴリにはコンテンツがありません
No music genres	音楽ジャンルがありません
No recommendations	おすすめがありません
Hot New Albums	人気の新作アルバム
Hi-Res Exclusive	Hi-Res 限定
Master Quality	マスター品質
Ultra Master	ウルトラマスター
Master	マスター
HD Surround	HD サラウンド
High Quality	高音質
Standard	標準
Dolby Atmos	Dolby Atmos
Spatial Audio	空間オーディオ
Lossless Quality	ロスレス音質
Lossy Quality	非可逆音質
Album Recommendations	おすすめアルバム
Burn-in Test Discs	エージング用テストディスク
Surround Immersive	サラウンドイマーシブ
Hi-Fi Audio	Hi-Fi オーディオ
Recommended	おすすめ
No tracks in this album	このアルバムにはトラックがありません
No songs in this album	このアルバムには曲がありません
No songs for this artist	このアーティストの曲はありません
No content	コンテンツがありません
No albums	アルバムがありません
No created playlists	作成したプレイリストがありません
My playlists are empty	マイプレイリストは空です
Created Playlist	作成したプレイリスト
No playlists	プレイリストがありません
No filters	フィルターがありません
Loading filters...	フィルターを読み込んでいます...
Album Filters	アルバムフィルター
Filter >	フィルター >
Reset	リセット
Hot Songs	人気曲
No hot songs	人気曲がありません
Artist Bio	アーティスト紹介
No artist introduction available	アーティスト紹介はありません
Artist Details	アーティストの詳細
Select Artist	アーティストを選択
Already on artist details	すでにアーティストの詳細を表示しています
Already on artist songs	すでにアーティストの曲を表示しています
Already on album details	すでにアルバムの詳細を表示しています
Album Details	アルバムの詳細
Category Details	カテゴリの詳細
My Playlist	マイプレイリスト
Failed to load favorite songs	お気に入りの曲を読み込めませんでした
Failed to load favorite artists	お気に入りのアーティストを読み込めませんでした
Failed to load favorite albums	お気に入りのアルバムを読み込めませんでした
Artist info missing, unable to play	アーティスト情報がないため再生できません
Artist info missing, unable to open	アーティスト情報がないため開けません
Artist info missing, unable to add	アーティスト情報がないため追加できません
Song info missing, unable to play	曲の情報がないため再生できません
Song info missing, unable to favorite	曲の情報がないためお気に入りに追加できません
Song info missing, unable to add	曲の情報がないため追加できません
Song info missing, unable to add to library	曲の情報がないためライブラリに追加できません
Song info missing, unable to add to playlist	曲の情報がないためプレイリストに追加できません
Artist info error	アーティスト情報のエラー
Song info error	曲情報のエラー
Album info error	アルバム情報のエラー
Playlist info error	プレイリスト情報のエラー
Artist info unavailable	アーティスト情報を利用できません
Artist info is loading, please try again later	アーティスト情報を読み込み中です。しばらくしてからもう一度お試しください
Artist details are not connected yet	アーティストの詳細はまだ接続されていません
Album info unavailable	アルバム情報を利用できません
Album details are not connected yet	アルバムの詳細はまだ接続されていません
Album info missing, unable to open	アルバム情報がないため開けません
Album info missing, unable to play	アルバム情報がないため再生できません
Album info missing, unable to add	アルバム情報がないため追加できません
Album playback failed	アルバムを再生できませんでした
Playlist info missing, unable to open	プレイリスト情報がないため開けません
Playlist info missing, unable to play	プレイリスト情報がないため再生できません
Playlist info missing, unable to add	プレイリスト情報がないため追加できません
Banner content info missing, unable to open	バナーの情報がないため開けません
Content info missing, unable to open	コンテンツ情報がないため開けません
Play command sent	再生コマンドを送信しました
Playlist added to play queue	プレイリストを再生キューに追加しました
Album added to play queue	アルバムを再生キューに追加しました
Added to playlist	プレイリストに追加しました
Failed to add to playlist	プレイリストに追加できませんでした
Operation failed	操作に失敗しました
Song playback failed	曲を再生できませんでした
Failed to favorite album	アルバムをお気に入りに追加できませんでした
Failed to unfavorite album	アルバムのお気に入りを解除できませんでした
Failed to favorite playlist	プレイリストをお気に入りに追加できませんでした
Failed to unfavorite playlist	プレイリストのお気に入りを解除できませんでした
Failed to favorite artist	アーティストをお気に入りに追加できませんでした
Failed to unfavorite artist	アーティストのお気に入りを解除できませんでした
Favorited	お気に入り済み
Adding folder	フォルダを追加しています
Folder added	フォルダを追加しました
Playing	再生中
Failed to favorite	お気に入りに追加できませんでした
New Playlist	新規プレイリスト
Enter playlist name	プレイリスト名を入力してください
Playlist created	プレイリストを作成しました
Playlist updated	プレイリストを更新しました
Playlist deleted	プレイリストを削除しました
Unnamed Playlist	名前のないプレイリスト
Switch Account >	アカウントを切り替え >
Failed to log out of the current account	現在のアカウントからログアウトできませんでした
Enter username	ユーザー名を入力してください
Username	ユーザー名
Avatar	アバター
Default Quality	デフォルトの音質
Edit Username	ユーザー名を編集
Nickname updated	ニックネームを更新しました
Failed to update nickname	ニックネームを更新できませんでした
Nickname cannot be empty	ニックネームは空にできません
Avatar updated	アバターを更新しました
Failed to update avatar	アバターを更新できませんでした
Please sign in first	先にサインインしてください
Avatar image is empty	アバター画像が空です
Failed to upload avatar	アバターをアップロードできませんでした
Unexpected avatar upload result	アバターのアップロード結果が不正です
Avatar must be at least 100x100	アバターは 100x100 以上にしてください
Unable to read avatar image	アバター画像を読み込めません
Unable to parse avatar image	アバター画像を解析できません
Avatar image cannot exceed 500 KB	アバター画像は 500 KB 以下にしてください
Failed to set default quality	デフォルトの音質を設定できませんでした
Failed to load default quality	デフォルトの音質を読み込めませんでした
Native lossless DSD hardware decoding with more musical detail	ネイティブのロスレス DSD ハードウェアデコードで、音楽のディテールまで
192 kHz Ultra Master	192 kHz ウルトラマスター
High-precision sampling with professional reference sound	高精度サンプリングによるプロ仕様のリファレンスサウンド
96 kHz Master	96 kHz マスター
Precise decoding for authentic detail	正確なデコードで本来のディテールを再現
Lossless (FLAC)	ロスレス (FLAC)
Trial	試聴
Massive high-quality music library	高音質の膨大な音楽ライブラリ
Subscribe	登録する
Renew	更新する
No favorite songs	お気に入りの曲がありません
No favorite artists	お気に入りのアーティストがありません
No recent playback	最近の再生はありません
Search failed. Please try again later	検索に失敗しました。しばらくしてからもう一度お試しください
All	すべて
Lossless	ロスレス
Dolby	Dolby
Default Sort	デフォルトの並び順
Smart Sort	スマート並べ替え
Publish Time	公開日時
Album Quality	アルバムの音質
Popularity	人気度
Sort By	並べ替え
Category info error	カテゴリ情報のエラー
Invalid playlist ID	無効なプレイリスト ID
Checkout	レジ
Invalid checkout address	レジの URL が無効です
Failed to open checkout	レジを開けませんでした
Page load failed. Please try again later	ページを読み込めませんでした。しばらくしてからもう一度お試しください
No app found to handle this payment method	この支払い方法に対応するアプリが見つかりません
Please insert a disc on the device	デバイスにディスクを挿入してください
Device not connected	デバイスが接続されていません
Unable to get drive status	ドライブの状態を取得できません
Drive status abnormal	ドライブの状態が異常です
Locate current playback	再生中の項目を表示
Back to Device List	デバイスリストに戻る
Device Properties:	デバイスのプロパティ:
Device not connected, please connect first	デバイスが接続されていません。先に接続してください
Device is not connected correctly, please check it	デバイスが正しく接続されていません。確認してください
Play failed, please check device connection	再生に失敗しました。デバイスの接続を確認してください
Play failed. Please use screen mirroring on the device	再生に失敗しました。デバイスで画面ミラーリングを使用してください
Direct playback on this computer is not supported. Please operate on the device	このコンピューターでの直接再生には対応していません。デバイスで操作してください
Failed to get server list	サーバー一覧を取得できませんでした
Failed to get folder list	フォルダー一覧を取得できませんでした
Kugou sign-in details are missing. Please set userid/token first	Kugou のログイン情報がありません。先に userid/token を設定してください
Removed from play queue	再生キューから削除しました
Loading music list...	ミュージックリストを読み込んでいます...
Loading album list...	アルバムリストを読み込んでいます...
Loading artist list...	アーティストリストを読み込んでいます...
Load failed	読み込みに失敗しました
Play All	すべて再生
Play queue is empty\nAdd songs from the Music page	再生キューが空です\n「ミュージック」ページから曲を追加してください
Device not connected, unable to favorite album	デバイスが接続されていないため、アルバムをお気に入りに追加できません
Device not connected, unable to favorite genre	デバイスが接続されていないため、ジャンルをお気に入りに追加できません
Favoriting album...	アルバムをお気に入りに追加しています...
Favoriting genre...	ジャンルをお気に入りに追加しています...
Unfavoriting...	お気に入りを解除しています...
Failed to send favorite album command	アルバムのお気に入りコマンドを送信できませんでした
Failed to send favorite genre command	ジャンルのお気に入りコマンドを送信できませんでした
DAC volume control failed	DAC の音量調整に失敗しました
DAC mute control failed	DAC のミュートに失敗しました
DAC connection failed	DAC に接続できませんでした
Please connect this computer to the network before connecting the DAC	DAC に接続する前にこのコンピューターをネットワークに接続してください
This computer and the DAC are not on the same network. Please configure the network again	このコンピューターと DAC が同じネットワークにありません。ネットワークを再設定してください
Set Up Network Again	ネットワークを再設定
Not connected to Wi-Fi. Please turn on Wi-Fi and join the local network	Wi-Fiに接続されていません。Wi-Fiをオンにしてローカルネットワークに接続してください
Could not get an IP address. Please check the Wi-Fi connection or restart the router	IPアドレスを取得できませんでした。Wi-Fi接続を確認するか、ルーターを再起動してください
Local network OK	ローカルネットワークは正常です
IP connectivity OK	IP接続は正常です
Device IP unreachable (all attempts timed out). Please check:\n1. Whether the device is turned on\n2. Whether the device IP has changed\n3. The router's firewall settings	デバイスのIPに到達できません（すべてタイムアウト）。次を確認してください：\n1. デバイスの電源が入っているか\n2. デバイスのIPが変わっていないか\n3. ルーターのファイアウォール設定
Port and protocol OK	ポートとプロトコルは正常です
TCP connection refused. Possible causes:\n1. The device service has not started\n2. The device service crashed\n3. The port number is incorrect	TCP接続が拒否されました。考えられる原因：\n1. デバイスのサービスが起動していない\n2. デバイスのサービスがクラッシュした\n3. ポート番号が正しくない
The DAC Bluetooth address is missing. Please set up the network again and reconnect	DACのBluetoothアドレスがありません。ネットワークを再設定してから再接続してください
The DAC is unreachable right now. Please make sure the phone and the device are on the same Wi-Fi and try again	DACに一時的に接続できません。スマートフォンとデバイスが同じWi-Fiにあることを確認して再試行してください
The Wi-Fi password contains characters the device cannot receive	Wi-Fiパスワードにデバイスが受信できない文字が含まれています
The DAC certificate has changed. Please set up the network again and reconnect	DACの証明書が変更されました。ネットワークを再設定してから再接続してください
No data	データがありません
Rename	名前を変更
Network Status	ネットワークの状態
Bluetooth	Bluetooth
Device Info	デバイス情報
Host Name	ホスト名
Connected	接続済み
Reconnect	再接続
Bluetooth Name	Bluetooth 名
Connection Status	接続状態
Network Connection	ネットワーク接続
Network Name	ネットワーク名
MAC Address	MAC アドレス
Signal Strength	信号強度
Firmware Version	ファームウェアのバージョン
Device Model	デバイスのモデル
Privacy Policy	プライバシーポリシー
Scanned	スキャン済み
Scanning	スキャン中
Scan interrupted	スキャンが中断されました
Scan failed	スキャンに失敗しました
Expired	期限切れ
The play queue is still loading, please locate again shortly	再生キューを読み込み中です。しばらくしてからもう一度お試しください
The current song is not in the play queue	現在の曲は再生キューにありません
Could not locate the current song, please try again later	現在の曲を見つけられませんでした。後でもう一度お試しください
Removing Apple Music favorites from here is not supported yet	ここから Apple Music のお気に入りを解除することはまだできません
Static	静的
AI lyric timestamps may be imprecise.\nWhen enabled, auto-scroll is disabled\nfor easier reading.	AI による歌詞のタイムスタンプは正確でない場合があります。\nオンにすると自動スクロールしないため、\n原文を読みやすくなります。
Please connect a device first	先にデバイスを接続してください
Unable to get streaming app status right now	現在、ストリーミングアプリの状態を取得できません
This favorites category is not supported	このお気に入りカテゴリには対応していません
Failed to load local favorites	ローカルのお気に入りを読み込めませんでした
Failed to load playlists	プレイリストを読み込めませんでした
Failed to load albums	アルバムを読み込めませんでした
Failed to load artists	アーティストを読み込めませんでした
Invalid recently played pagination parameters	最近再生した項目のページパラメーターが無効です
The recently played pagination cursor did not advance	最近再生した項目のページカーソルが進みませんでした
Failed to load recently played items	最近再生した項目を読み込めませんでした
Sign in to Apple Music on the device first	先にデバイスで Apple Music にサインインしてください
Unable to verify Apple Music sign-in status right now	現在、Apple Music のサインイン状態を確認できません
This Apple Music category is not supported	この Apple Music カテゴリには対応していません
NetEase Cloud Music is not supported in this version	このバージョンは NetEase Cloud Music に対応していません
Unable to verify NetEase Cloud Music sign-in status right now	現在、NetEase Cloud Music のサインイン状態を確認できません
Sign in to NetEase Cloud Music on the device first	先にデバイスで NetEase Cloud Music にサインインしてください
Failed to check NetEase Cloud Music sign-in status	NetEase Cloud Music のサインイン状態を確認できませんでした
This NetEase Cloud Music category is not supported	この NetEase Cloud Music カテゴリには対応していません
Failed to load NetEase Cloud Music favorites	NetEase Cloud Music のお気に入りを読み込めませんでした
KUGOU HiFi is not supported in this version	このバージョンは KUGOU HiFi に対応していません
Sign in to KUGOU HiFi first	先に KUGOU HiFi にサインインしてください
This KUGOU HiFi category is not supported	この KUGOU HiFi カテゴリには対応していません
Your sign-in session has expired	サインインセッションの有効期限が切れました
The current device does not support this feature	現在のデバイスはこの機能に対応していません
Failed to check favorites status	お気に入りの状態を確認できませんでした
Failed to load more items	さらに読み込めませんでした
Failed to load favorites	お気に入りを読み込めませんでした
Request timed out. Please try again	リクエストがタイムアウトしました。もう一度お試しください
Playback is currently unavailable	現在、再生は利用できません
This item cannot be played right now	この項目は現在再生できません
Playback failed. Please try again later	再生に失敗しました。しばらくしてからもう一度お試しください
Invalid song information	曲の情報が無効です
Invalid song path	曲のパスが無効です
This song source is not supported	この曲のソースには対応していません
NetEase Cloud Music playback failed	NetEase Cloud Music の再生に失敗しました
Apple Music sign-in status check timed out	Apple Music のサインイン確認がタイムアウトしました
Failed to check Apple Music sign-in status	Apple Music のサインイン状態を確認できませんでした
Failed to load Apple Music favorites	Apple Music のお気に入りを読み込めませんでした
Failed to check KUGOU HiFi sign-in status	KUGOU HiFi のサインイン状態を確認できませんでした
Failed to load KUGOU HiFi favorites	KUGOU HiFi のお気に入りを読み込めませんでした
Apple Music playback failed	Apple Music の再生に失敗しました
KUGOU HiFi playback failed	KUGOU HiFi の再生に失敗しました
Remove from playlist	プレイリストから削除
Confirm removal	削除の確認
Are you sure you want to remove this song from the playlist?	この曲をプレイリストから削除しますか?
Remove	削除
Removed from playlist	プレイリストから削除しました
Failed to remove the song. Please check the device connection	曲を削除できませんでした。デバイスの接続を確認してください
An error occurred while removing the song	曲の削除中にエラーが発生しました
Close	閉じる
Local Network Permission Required	ローカルネットワークへのアクセス許可が必要です
This app needs local network access to discover and connect to devices.\n\nIf permission was denied, open Settings > Privacy & Security > Local Network and enable access for this app.\n\nThe app will scan for devices again when you return.	このアプリはデバイスの検出と接続のため、ローカルネットワークへのアクセスが必要です。\n\nアクセスを拒否した場合は、「設定 > プライバシーとセキュリティ > ローカルネットワーク」でこのアプリのアクセスを有効にしてください。\n\nアプリに戻ると、デバイスを再スキャンします。
Not Now	後で
Go to Settings	設定を開く
Waiting for local network permission...	ローカルネットワークへのアクセス許可を待っています...
Permission granted. Scanning for devices again...	許可されました。デバイスを再スキャンしています...
Input Source	入力ソース
Output Port	出力ポート
Select Input Source	入力ソースを選択
Select Output Port	出力ポートを選択
No input sources are available	利用できる入力ソースがありません
Failed to switch input source	入力ソースを切り替えられませんでした
Failed to switch output port	出力ポートを切り替えられませんでした
Not connected	未接続
Important Firmware Update Available	重要なファームウェアアップデートがあります
New Firmware Available	新しいファームウェアがあります
Device firmware update is unavailable	デバイスのファームウェアアップデートは利用できません
The device firmware is up to date	デバイスのファームウェアは最新です
Failed to check device firmware	デバイスのファームウェアを確認できませんでした
The device did not return a valid firmware check result	デバイスから有効なファームウェア確認結果が返されませんでした
The firmware update has started and the device will restart shortly	ファームウェアのアップデートを開始しました。まもなくデバイスが再起動します
Failed to start the device firmware update	デバイスのファームウェアアップデートを開始できませんでした
The device will restart during the update. Keep it powered on and connected to the network.	アップデート中にデバイスが再起動します。電源を入れたまま、ネットワークに接続しておいてください。
Today's submission limit has been reached. Please try again tomorrow	本日の送信上限に達しました。明日もう一度お試しください
Diagnostic log storage for this device is full. Please wait for older logs to expire and try again	このデバイスの診断ログの保存容量が上限に達しました。古いログの期限切れを待ってから再度お試しください
The platform's diagnostic log storage is temporarily full. Please try again later	プラットフォームの診断ログの保存領域が一時的にいっぱいです。しばらくしてから再度お試しください
Too many submissions from this network. Please try again later	このネットワークからの送信が多すぎます。しばらくしてから再度お試しください
This device's identity could not be verified. Please reconnect the device and try again	このデバイスの識別情報を確認できませんでした。デバイスを再接続してから再度お試しください
The server returned an invalid feedback result	サーバーから無効なフィードバック結果が返されました
Please connect a Velmora device that supports feedback first	先にフィードバックに対応した Velmora デバイスを接続してください
Network request failed	ネットワークリクエストに失敗しました
Follow failed, please check the device connection	フォローに失敗しました。デバイスの接続を確認してください
Failed to get the album list	アルバム一覧を取得できませんでした
Failed to get the artist list	アーティスト一覧を取得できませんでした
Unknown source	不明なソース
Network set up	ネットワーク設定済み
The device address is empty	デバイスのアドレスが空です
The linked volume change did not take effect	リンク音量の変更が反映されませんでした
WebSocket not connected, cannot send the settings command	WebSocketが接続されていないため、設定コマンドを送信できません
Unknown	不明
Unable to get the audio output information, please try again later	オーディオ出力の情報を取得できません。しばらくしてから再試行してください
The current DSD output mode does not support volume control on this device, please adjust the volume on the downstream device	現在のDSD出力モードではこの機器で音量を調整できません。接続先の機器で音量を調整してください
The current audio format does not support volume control on this device, please adjust the volume on the downstream device	現在のオーディオ形式ではこの機器で音量を調整できません。接続先の機器で音量を調整してください
Fixed digital volume is on, please adjust the volume on the downstream device	デジタル固定音量が有効です。接続先の機器で音量を調整してください
Unable to get the audio pass-through state, please try again later	オーディオのパススルー状態を取得できません。しばらくしてから再試行してください
The audio output is in pass-through mode, the volume cannot be adjusted	オーディオ出力がパススルーモードのため、音量を調整できません
The device did not confirm the input switch	機器が入力の切り替えを確認しませんでした
The device did not confirm the output switch	機器が出力の切り替えを確認しませんでした
The device did not confirm the output gain setting	機器が出力ゲインの設定を確認しませんでした
This genre has no songs	このジャンルには曲がありません
Failed to send the play-all command	すべて再生のコマンドを送信できませんでした
Add failed, please check device connection	追加に失敗しました。デバイスの接続を確認してください
Added to favorites	お気に入りに追加しました
Removed from favorites	お気に入りから削除しました
Actions for songs of this source are not supported yet	このソースの曲の操作にはまだ対応していません
Failed to get the library overview	ライブラリの概要を取得できませんでした
The device returned no removal result	デバイスから削除結果が返されませんでした
The removal request failed	削除リクエストに失敗しました
Operation failed, please check device connection	操作に失敗しました。デバイスの接続を確認してください
The device's recently played protocol version does not match	デバイスの再生履歴プロトコルのバージョンが一致しません
Check for Updates	アップデートを確認
Checking	確認中
Save failed	保存に失敗しました
Saved	保存しました
Wi-Fi	Wi-Fi
Excellent	非常に良い
Good	良い
Fair	普通
Weak	弱い
On	オン
Off	オフ
Connecting	接続中
Discoverable	検出可能
The DAC's network address is missing. Please set up its network again and retry	DACのネットワークアドレスがありません。ネットワークを設定し直してから再試行してください
Device not connected. Please connect the device on the home page first	デバイスが接続されていません。まずホーム画面でデバイスを接続してください
Connection timed out. The device does not support remote control or the network is unstable	接続がタイムアウトしました。デバイスがリモート操作に対応していないか、ネットワークが不安定です
Screen mirroring could not recover. Please exit and open screen mirroring again	画面ミラーリングを自動復旧できませんでした。終了してから画面ミラーリングを開き直してください
WebRTC start failed: the device did not respond or timed out	WebRTCの開始に失敗しました：デバイスが応答しないかタイムアウトしました
WebRTC start failed: the start request could not be sent	WebRTCの開始に失敗しました：開始要求を送信できませんでした
WebRTC start failed: no offer from the device	WebRTCの開始に失敗しました：デバイスからオファーを受信していません
The device rejected the answer	デバイスがアンサーを拒否しました
Failed to send the answer	アンサーを送信できませんでした
The screen mirroring service has been shut down	画面ミラーリングサービスは終了しました
The screen mirroring service was shut down or the session changed while WebRTC was starting	WebRTCの開始中に画面ミラーリングサービスが終了したか、セッションが切り替わりました
The screen mirroring service was shut down or the session changed while the connection was being set up	接続の確立中に画面ミラーリングサービスが終了したか、セッションが切り替わりました
The WebRTC session changed; the earlier offer was dropped	WebRTCセッションが切り替わったため、以前のオファーは破棄されました
The connection is not set up or the session has no ID	接続が確立されていないか、セッションにIDがありません
WebRTC returned an empty answer	WebRTCが空のアンサーを返しました
Could not set up the WebRTC connection	WebRTC接続を確立できませんでした
View the current audio path	現在のオーディオ経路を表示
Spotify search results can't be played on the device yet	Spotify の検索結果はまだデバイスで再生できません
Can't play: this song is not in the local search results	再生できません：この曲はローカルの検索結果にありません
Couldn't add the local song to the play queue	ローカルの曲を再生キューに追加できませんでした
Couldn't replace the local play queue	ローカルの再生キューを置き換えられませんでした
The local play queue was updated, but the song didn't start	ローカルの再生キューは更新されましたが、曲の再生を開始できませんでした
Couldn't play the local song	ローカルの曲を再生できませんでした
Local song search failed, please try again	ローカルの曲の検索に失敗しました。もう一度お試しください
Can't play: the KUGOU HiFi song ID is missing	再生できません：KUGOU HiFi の曲 ID がありません
Can't play: this song is not in the KUGOU HiFi search results	再生できません：この曲は KUGOU HiFi の検索結果にありません
Can't play: this song is not in the NetEase Cloud Music search results	再生できません：この曲は NetEase Cloud Music の検索結果にありません
NetEase Cloud Music	NetEase Cloud Music
Mirroring quality: checking	ミラーリング品質：確認中
Mirroring quality: smooth	ミラーリング品質：良好
Mirroring quality: fair	ミラーリング品質：普通
Mirroring quality: poor	ミラーリング品質：不良
Picture stalled	映像が停止しています
Landscape layout not ready. Please open screen mirroring again	横向きレイアウトの準備ができていません。画面ミラーリングを開き直してください
There are no songs in this playlist	このプレイリストには曲がありません
Play Duration	再生時間
Audio Quality	音質
File Size	ファイルサイズ
File Path	ファイルパス
Stopping	停止しています
Playing all songs in the folder	フォルダ内のすべての曲を再生しています
Kugou anonymous access is not configured	Kugou の匿名アクセスが設定されていません
The Kugou service address is invalid: only HTTPS is supported	Kugou のサービスアドレスが無効です：HTTPS のみ対応しています
The Kugou credentials from the player could not be read	プレーヤーから受け取った Kugou の認証情報を読み取れませんでした
Failed to load the recommendations	おすすめを読み込めませんでした
Failed to load the categories	カテゴリを読み込めませんでした
Failed to load the category's songs	カテゴリの曲を読み込めませんでした
Failed to load the category's albums	カテゴリのアルバムを読み込めませんでした
Failed to load the curated album filters	厳選アルバムのフィルターを読み込めませんでした
Failed to load the curated albums	厳選アルバムを読み込めませんでした
Failed to load the Mine page	マイページを読み込めませんでした
Failed to load the playlist's songs	プレイリストの曲を読み込めませんでした
Failed to load the artist	アーティストを読み込めませんでした
Failed to load the popular songs	人気曲を読み込めませんでした
Failed to load the artist's albums	アーティストのアルバムを読み込めませんでした
Song search failed	曲の検索に失敗しました
Artist search failed	アーティストの検索に失敗しました
Album search failed	アルバムの検索に失敗しました
Playlist search failed	プレイリストの検索に失敗しました
Kugou search failed	Kugou の検索に失敗しました
Failed to load search suggestions	検索候補を読み込めませんでした
Loading recently played timed out	最近再生した曲の読み込みがタイムアウトしました
The add command was sent, please wait	追加コマンドを送信しました。しばらくお待ちください
Kugou settings are incomplete. Please set pid/pkey first	Kugou の設定が不完全です。先に pid/pkey を設定してください
Kugou membership settings are incomplete. Please set pid/pkey first	Kugou 会員の設定が不完全です。先に pid/pkey を設定してください
Failed to get the checkout address	決済ページのアドレスを取得できませんでした
The checkout address is empty	決済ページのアドレスが空です
The checkout request failed. Please check the network	決済ページのリクエストに失敗しました。ネットワークを確認してください
Connect a player before signing in to Kugou	Kugou にログインする前にプレーヤーを接続してください
The player could not sign out	プレーヤーをログアウトできませんでした
Failed to pass the sign-in to the player	ログイン情報をプレーヤーに渡せませんでした
Apple Music is starting playback, please wait	Apple Music が再生を開始しています。お待ちください
Can't play: the Apple Music song ID is missing	再生できません：Apple Music の曲 ID がありません
Can't play: this song is not in the Apple Music search results	再生できません：この曲は Apple Music の検索結果にありません
Apple Music request failed: the base address must use https	Apple Music のリクエストに失敗しました：ベースアドレスは https を使用する必要があります
Recommended Song	おすすめの曲
Recommended Album	おすすめのアルバム
Recommended Artist	おすすめのアーティスト
KUGOU HiFi Picks	KUGOU HiFi のおすすめ
Failed to load recommendations	おすすめを読み込めませんでした
Official	公式
Top Picks	厳選
Chinese	中国語
Rock	ロック
Folk	フォーク
Electronic	エレクトロニック
Light Music	イージーリスニング
Added to Now Playing	再生中リストに追加しました
Song info missing, unable to proceed	曲の情報が不足しているため操作できません
Music-User-Token is missing. Please sign in on the device first	Music-User-Token がありません。先にデバイスでサインインしてください
Category	カテゴリ
Hottest	人気順
Newest	新着順
Album info missing, unable to favorite	アルバム情報がないため、お気に入りに追加できません
Connecting...	接続中...
Pop	ポップ
Classical	クラシック
Jazz	ジャズ
Hip-Hop	ヒップホップ
Country	カントリー
Blues	ブルース
Chinese Classics	中国語の名曲
Official Picks	公式おすすめ
# patterns
Invalid IP address ({arg1}). Please restart the router or reconnect Wi-Fi	IPアドレスが無効です（{arg1}）。ルーターを再起動するか、Wi-Fiに再接続してください
Network check failed: {arg1}	ネットワークの確認に失敗しました: {arg1}
IP connectivity check failed: {arg1}	IP接続の確認に失敗しました: {arg1}
Port and protocol check failed: {arg1}	ポートとプロトコルの確認に失敗しました: {arg1}
Connecting to {arg1}...	{arg1} に接続しています...
Device Info - {arg1}	デバイス情報 - {arg1}
Return to the device list and reconnect to {arg1}	デバイスリストに戻り、{arg1} に再接続してください
...and {arg1} more attributes	...その他の属性 {arg1}
Now playing: {arg1}	再生中: {arg1}
{arg1} app is not installed. Please install it	{arg1} アプリがインストールされていません。インストールしてください
Failed to request required screen mirroring permissions: {arg1}	画面ミラーリングに必要な権限を要求できませんでした: {arg1}
Error loading streaming library: {arg1}	ストリーミングライブラリの読み込みエラー: {arg1}
Starting {arg1}...	{arg1} を起動しています...
{arg1} launch timed out. Please check device status	{arg1} の起動がタイムアウトしました。デバイスの状態を確認してください
Failed to launch {arg1}: {arg2}	{arg1} の起動に失敗しました: {arg2}
{arg1} launched successfully	{arg1} を起動しました
{arg1} launch failed. Please try again	{arg1} を起動できませんでした。もう一度お試しください
Failed to start remote control: {arg1}	リモートコントロールを開始できませんでした: {arg1}
{arg1} is not installed. Please install it and reopen	{arg1} がインストールされていません。インストールしてから開き直してください
{arg1} page is not connected yet	{arg1} ページはまだ接続されていません
{arg1} is not connected yet	{arg1} はまだ接続されていません
Valid until {arg1}	有効期限: {arg1}
{arg1}  {arg2} songs	{arg1} {arg2} 曲
{arg1} songs	{arg1} 曲
{arg1} artists	{arg1} 人のアーティスト
{arg1} albums	{arg1} 枚のアルバム
Default quality set: {arg1}	デフォルトの音質を設定しました: {arg1}
Play Queue ({arg1} songs)	再生キュー ({arg1} 曲)
Favorite Artists ({arg1})	お気に入りのアーティスト ({arg1})
Favorite Artists {arg1}	お気に入りのアーティスト {arg1}
Favorite Albums {arg1}	お気に入りのアルバム {arg1}
Created Playlists {arg1}	作成したプレイリスト {arg1}
Saved Playlists {arg1}	保存したプレイリスト {arg1}
{arg1} Hot Songs	{arg1} の人気曲
{arg1} Featured Albums	{arg1} の代表アルバム
{arg1} Songs	{arg1} の曲
{arg1} Albums	{arg1} のアルバム
No results found for "{arg1}"	「{arg1}」の検索結果はありません
No content found for "{arg1}"	「{arg1}」に関するコンテンツはありません
No library content found for "{arg1}"	ライブラリに「{arg1}」に関するコンテンツはありません
Artist · {arg1}	アーティスト · {arg1}
Album · {arg1}	アルバム · {arg1}
Playlist · {arg1}	プレイリスト · {arg1}
Song · {arg1}	曲 · {arg1}
Music Video · {arg1}	ミュージックビデオ · {arg1}
Station · {arg1}	ステーション · {arg1}
Content · {arg1}	コンテンツ · {arg1}
Failed to favorite: {arg1}	お気に入りに追加できませんでした: {arg1}
Added to playlist: {arg1}	プレイリストに追加しました: {arg1}
Failed to add to playlist: {arg1}	プレイリストに追加できませんでした: {arg1}
Play failed: {arg1}	再生に失敗しました: {arg1}
Operation failed: {arg1}	操作に失敗しました: {arg1}
Load failed: {arg1}	読み込みに失敗しました: {arg1}
Search failed: {arg1}	検索に失敗しました: {arg1}
Failed to load music genres: {arg1}	音楽ジャンルを読み込めませんでした: {arg1}
Failed to load rankings: {arg1}	ランキングを読み込めませんでした: {arg1}
Failed to load featured topics: {arg1}	注目のトピックを読み込めませんでした: {arg1}
Failed to load hot artists: {arg1}	人気アーティストを読み込めませんでした: {arg1}
Failed to load hot songs: {arg1}	人気曲を読み込めませんでした: {arg1}
Failed to load new releases: {arg1}	新着リリースを読み込めませんでした: {arg1}
Failed to load categories: {arg1}	カテゴリを読み込めませんでした: {arg1}
Failed to load my playlists: {arg1}	マイプレイリストを読み込めませんでした: {arg1}
Failed to load more: {arg1}	さらに読み込めませんでした: {arg1}
Failed to load content: {arg1}	コンテンツを読み込めませんでした: {arg1}
Failed to load artist details: {arg1}	アーティストの詳細を読み込めませんでした: {arg1}
Failed to load album tracks: {arg1}	アルバムのトラックを読み込めませんでした: {arg1}
Failed to load playlist tracks: {arg1}	プレイリストのトラックを読み込めませんでした: {arg1}
Apple Music HTTP error: {arg1}	Apple Music HTTP エラー: {arg1}
Apple Music connection error: {arg1}	Apple Music 接続エラー: {arg1}
Apple Music request failed: {arg1}	Apple Music のリクエストに失敗しました: {arg1}
Configuration error: {arg1}	設定エラー: {arg1}
Network error: {arg1}	ネットワークエラー: {arg1}
Device discovery failed: {arg1}	デバイスの検出に失敗しました: {arg1}
{arg1} (unavailable)	{arg1} (利用不可)
{arg1} is not installed	{arg1} はインストールされていません
Too many requests. Please try again in {arg1} seconds	リクエストが多すぎます。{arg1} 秒後に再度お試しください
Network request failed: {arg1}	ネットワークリクエストに失敗しました: {arg1}
Failed to read the data: {arg1}	データを読み取れませんでした: {arg1}
The volume change for {arg1} did not take effect	{arg1} の音量の変更が反映されませんでした
WebSocket operation failed: {arg1}	WebSocket操作に失敗しました: {arg1}
Initialization failed: {arg1}	初期化に失敗しました: {arg1}
TimeoutException: Device firmware check timed out (timeout: {arg1})	TimeoutException: デバイスのファームウェア確認がタイムアウトしました（制限時間: {arg1}）
WebRTC initialization failed: {arg1}	WebRTCの初期化に失敗しました: {arg1}
WebRTC connection failed to start: {arg1}	WebRTC接続を開始できませんでした: {arg1}
Jitter {arg1} ms	ジッター {arg1} ms
Dropped frames +{arg1}	フレーム落ち +{arg1}
Stutters +{arg1}	カクつき +{arg1}
Playing playlist: {arg1}	プレイリストを再生中: {arg1}
Invalid Apple Music request path: {arg1}	Apple Music のリクエストパスが無効です：{arg1}
Failed to load recommendations: {arg1}	おすすめを読み込めませんでした: {arg1}
Failed to load the categories: {arg1}	カテゴリを読み込めませんでした: {arg1}
Failed to load the curated albums: {arg1}	厳選アルバムを読み込めませんでした: {arg1}
Failed to load the Mine page: {arg1}	マイページを読み込めませんでした: {arg1}
Failed to unfavorite: {arg1}	お気に入りを解除できませんでした：{arg1}
Connected to {arg1}	{arg1} に接続しました
Reconnecting... ({arg1}/{arg2})	再接続中... ({arg1}/{arg2})
)~~";
}
