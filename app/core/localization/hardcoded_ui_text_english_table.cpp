/*
 * Supplies the fixed texts and the text patterns as one block with two sections, "exact" and
 * "patterns", laid out for the section reader in hardcoded_ui_data. Nothing is parsed here: the
 * function hands out a view of a string literal, which lives as long as the program, so callers
 * may hold on to it and to slices of it. Fields are still escaped at this point and must go
 * through that reader before they are compared or compiled as expressions. Row order carries
 * meaning among the patterns, where several expressions can fit the same text.
 */
#include "core/localization/hardcoded_ui_text_data.h"

// The Chinese-to-English table: one "Chinese<TAB>English" row per fixed text, then one
// "expression<TAB>English form" row per pattern, tried in this order.
// In the English forms {g1} and {g2} insert a group as matched, {en1} inserts group 1 translated
// by the whole algorithm again. Escapes: \\n is a line break, \\\\ a backslash.
std::string_view hardcodedEnglishTableData()
{
    // In a raw literal backslashes reach the reader untouched, so \\d arrives as two backslashes
    // and is decoded to \d. The ~~ delimiter lets brackets and quotes stand in rows. Put narrow
    // patterns before wide ones: "12 首歌曲" meets the form with a space first and gives "12 songs",
    // while the next row would capture "12 " and give two spaces. Use {en1} where the captured
    // part may itself be a table text: "播放失败: 设备未连接" becomes "Play failed: Device not connected".
    // Use {g1} for names and numbers, which must stay as matched.
    return R"~~(# exact
确定	Confirm
取消	Cancel
保存	Save
保存中	Saving
完成	Done
重试	Retry
刷新	Refresh
名称A-Z	Name A-Z
名称Z-A	Name Z-A
重新获取	Reload
流媒体应用库	Streaming App Library
正在获取流媒体库...	Loading streaming library...
暂无流媒体库数据	No streaming library data
流媒体平台	Streaming Platforms
在线网盘	Cloud Storage
视频应用	Video Apps
获取流媒体库失败	Failed to load streaming library
未获取摄像头或麦克风权限，可能影响投屏功能	Camera or microphone permission was not granted. Screen mirroring may be affected
设备未连接，请先连接设备后再试	Device not connected. Please connect a device and try again
发送启动指令失败，请检查网络连接	Failed to send launch command. Please check the network connection
重新搜索	Search Again
清空	Clear
更多	More
收起	Collapse
连接	Connect
手动连接	Manual Connect
手动连接设备	Manual Device
设备名称 (可选)	Device Name (Optional)
例如: 我的设备	e.g. My Device
IP地址	IP Address
端口	Port
请输入IP地址	Please enter IP address
请输入有效的端口号 (1-65535)	Please enter a valid port number (1-65535)
远程设备列表	Remote Devices
刷新设备列表	Refresh devices
正在搜索设备...	Searching devices...
未找到可控制的设备	No controllable devices found
请确保设备已启动远程控制服务	Make sure the remote control service is running on the device
确保设备在同一WiFi网络下，并已启动远程控制服务	Make sure the device is on the same Wi-Fi network and remote control service is running
连接失败	Connection Failed
连接错误	Connection Error
无法连接到设备	Unable to connect to device
返回	Back
音量	Volume
菜单	Menu
点击缩小/恢复投屏控制	Click to minimize/restore screen control
添加到当前播放	Add to Play Queue
添加到当前播放列表	Add to Play Queue
添加到播放列表	Add to Play Queue
添加到歌单	Add to Playlist
添加到自建歌单	Add to Playlist
添加到我的歌单	Add to My Playlist
添加到资料库	Add to Library
查看歌曲详情	View Song Details
查看艺人	View Artist
查看专辑	View Album
收藏	Favorite
取消收藏	Unfavorite
关注	Follow
已关注	Following
收藏单曲	Favorite Songs
收藏歌手	Favorite Artists
收藏专辑	Favorite Albums
最近播放	Recently Played
歌手	Artist
艺人	Artist
专辑	Album
歌曲	Songs
歌曲名称	Song Name
艺术家	Artist
格式	Format
路径	Path
单曲	Songs
歌单	Playlist
播放列表	Playlist
城市排行	City Rankings
艺人排行	Artist Rankings
歌曲排行	Song Rankings
热门歌曲排行	Hot Songs Ranking
热门榜单	Hot Chart
代表专辑	Featured Albums
代表作品	Featured Songs
每周热门100首	Weekly Top 100
热门歌单排行	Top Playlist Rankings
热门专辑排行	Top Album Rankings
每周Top100	Weekly Top 100
全球	Global
中国大陆	Mainland China
中国香港	Hong Kong
韩国	South Korea
日本	Japan
美国	United States
英国	United Kingdom
法国	France
德国	Germany
澳大利亚	Australia
新加坡	Singapore
加拿大	Canada
巴西	Brazil
印度	India
墨西哥	Mexico
最近添加	Recently Added
资料库	Library
二级页面	Subpage
主页	Home
排行榜	Rankings
音乐类型	Genres
专属推荐	For You
专题推荐	Featured Topics
最新发布	New Releases
热门艺人	Hot Artists
类别	Categories
你的资料库	Your Library
最佳结果	Top Results
音乐视频	Music Videos
电台	Stations
内容	Content
音乐	Music
音	♪
歌	♪
未知标题	Unknown Title
未知曲目	Unknown Track
未知歌单	Unknown Playlist
歌单暂无曲目	No tracks in this playlist
暂无搜索内容	No search content
请输入关键词	Enter a keyword
暂无搜索建议	No search suggestions
暂无搜索结果	No search results
暂无艺人信息	No artist info
暂无专辑信息	No album info
艺人信息为空，无法加载详情	Artist information is empty, unable to load details
专辑ID为空，无法加载曲目	Album ID is empty, unable to load tracks
歌单ID为空，无法加载曲目	Playlist ID is empty, unable to load tracks
Apple Music 返回空数据	Apple Music returned empty data
Apple Music 请求超时	Apple Music request timed out
缺少 Music-User-Token	Music-User-Token is missing
缺少 Developer Token	Developer Token is missing
当前内容暂无可添加曲目	No tracks available to add
当前艺人暂无可播放曲目	No playable tracks for this artist
当前艺人暂无可添加曲目	No tracks available to add for this artist
当前专辑暂无可播放曲目	No playable tracks for this album
当前专辑暂无可添加曲目	No tracks available to add for this album
当前歌单暂无可播放曲目	No playable tracks in this playlist
当前歌单暂无可添加曲目	No tracks available to add in this playlist
已添加到我的歌单	Added to My Playlist
添加到我的歌单失败	Failed to add to My Playlist
已添加到资料库	Added to Library
添加到资料库失败	Failed to add to Library
已添加到当前播放列表	Added to play queue
添加到当前播放列表失败	Failed to add to play queue
歌单ID为空，无法添加到资料库	Playlist ID is empty, unable to add to library
专辑ID为空，无法添加到资料库	Album ID is empty, unable to add to library
艺人ID为空，无法添加到资料库	Artist ID is empty, unable to add to library
请先配置 Music-User-Token	Please configure Music-User-Token first
请先在 lib/applemusic/data/config/apple_music_local_config 配置 Developer Token	Configure the Developer Token in lib/applemusic/data/config/apple_music_local_config first
资料库搜索需要 Music-User-Token，请先在 lib/applemusic/data/config/apple_music_local_config 配置	Library search requires Music-User-Token. Configure it in lib/applemusic/data/config/apple_music_local_config first
请先在文件应用中配置 WebDAV	Please configure WebDAV in the Files app first
未命名类别	Unnamed Category
搜索历史	Search History
最近搜索	Recent Searches
搜索	Search
登录	Log In
验证码	Verification Code
获取验证码	Get Code
请输入手机号	Please enter phone number
请输入正确的手机号	Please enter a valid phone number
请输入验证码	Please enter verification code
验证码已发送	Verification code sent
验证码发送失败	Failed to send verification code
登录成功	Login successful
登录失败	Login failed
清除	Clear
已配置后点此重试	Tap to retry after configuration
请输入关键词开始搜索	Enter keywords to start searching
艺人、歌曲、专辑、歌单	Artists, songs, albums, playlists
艺人、歌曲、歌单...	Artists, songs, playlists...
查看更多歌曲	View More Songs
查看更多专辑	View More Albums
查看更多歌单	View More Playlists
查看更多歌手	View More Artists
未知歌手	Unknown Artist
未知艺人	Unknown Artist
未知专辑	Unknown Album
未知歌曲	Unknown Song
未命名分类	Unnamed Category
编辑精选	Editor Picks
甄选专辑	Selected Albums
推荐歌单	Recommended Playlists
沉浸式推荐歌单	Immersive Recommended Playlists
暂无歌曲	No songs
暂无分类内容	No category content
暂无音乐类型	No music genres
暂无推荐数据	No recommendations
热门新专	Hot New Albums
Hi-Res专享	Hi-Res Exclusive
超清母带	Master Quality
超母带	Ultra Master
母带	Master
高清环绕	HD Surround
高品质	High Quality
标准	Standard
杜比全景声	Dolby Atmos
空间音频	Spatial Audio
无损音质	Lossless Quality
有损音质	Lossy Quality
猜你喜欢	For You
专辑推荐	Album Recommendations
煲机试音碟	Burn-in Test Discs
环绕沉浸声	Surround Immersive
高清臻音	Hi-Fi Audio
推荐	Recommended
专辑暂无曲目	No tracks in this album
专辑暂无歌曲	No songs in this album
该艺人暂无歌曲	No songs for this artist
暂无内容	No content
暂无专辑	No albums
暂无自建歌单	No created playlists
我的歌单为空	My playlists are empty
自建歌单	Created Playlist
暂无歌单	No playlists
暂无筛选项	No filters
筛选项加载中...	Loading filters...
专辑筛选	Album Filters
筛选 >	Filter >
重置	Reset
热门歌曲	Hot Songs
专辑精选	Featured Albums
暂无热门歌曲	No hot songs
歌手介绍	Artist Bio
暂未提供歌手介绍	No artist introduction available
歌手详情	Artist Details
选择歌手	Select Artist
已在歌手详情页	Already on artist details
已在歌手歌曲页	Already on artist songs
已在专辑详情页	Already on album details
专辑详情	Album Details
分类详情	Category Details
我的歌单	My Playlist
收藏歌曲加载失败	Failed to load favorite songs
收藏歌手加载失败	Failed to load favorite artists
收藏专辑加载失败	Failed to load favorite albums
歌手信息缺失，暂时无法播放	Artist info missing, unable to play
歌手信息缺失，暂时无法打开	Artist info missing, unable to open
歌手信息缺失，暂时无法添加	Artist info missing, unable to add
歌曲信息缺失，暂时无法播放	Song info missing, unable to play
歌曲信息缺失，暂时无法收藏	Song info missing, unable to favorite
歌曲信息缺失，暂时无法添加	Song info missing, unable to add
歌曲信息缺失，暂时无法添加到资料库	Song info missing, unable to add to library
歌曲信息缺失，暂时无法添加到歌单	Song info missing, unable to add to playlist
歌手信息错误	Artist info error
歌曲信息错误	Song info error
专辑信息错误	Album info error
歌单信息错误	Playlist info error
歌手信息暂不可用	Artist info unavailable
歌手信息加载中，请稍后重试	Artist info is loading, please try again later
歌手详情暂未接入	Artist details are not connected yet
专辑信息暂不可用	Album info unavailable
专辑详情暂未接入	Album details are not connected yet
专辑信息缺失，暂时无法打开	Album info missing, unable to open
专辑信息缺失，暂时无法播放	Album info missing, unable to play
专辑信息缺失，暂时无法添加	Album info missing, unable to add
专辑播放失败	Album playback failed
歌单信息缺失，暂时无法打开	Playlist info missing, unable to open
歌单信息缺失，暂时无法播放	Playlist info missing, unable to play
歌单信息缺失，暂时无法添加	Playlist info missing, unable to add
轮播内容信息缺失，暂时无法打开	Banner content info missing, unable to open
内容信息缺失，暂时无法打开	Content info missing, unable to open
已发送播放指令	Play command sent
已添加歌单到当前播放	Playlist added to play queue
已添加专辑到当前播放	Album added to play queue
已加入歌单	Added to playlist
添加到歌单失败	Failed to add to playlist
操作失败	Operation failed
歌曲播放失败	Song playback failed
添加到当前播放失败	Failed to add to play queue
收藏专辑失败	Failed to favorite album
取消收藏专辑失败	Failed to unfavorite album
收藏歌单失败	Failed to favorite playlist
取消收藏歌单失败	Failed to unfavorite playlist
收藏歌手失败	Failed to favorite artist
取消收藏歌手失败	Failed to unfavorite artist
已收藏	Favorited
正在添加文件夹	Adding folder
已添加文件夹	Folder added
开始播放	Playing
收藏失败	Failed to favorite
新建歌单	New Playlist
请输入歌单名称	Enter playlist name
歌单创建成功	Playlist created
歌单修改成功	Playlist updated
歌单已删除	Playlist deleted
未命名歌单	Unnamed Playlist
切换账号 >	Switch Account >
退出当前账号失败	Failed to log out of the current account
请输入用户名	Enter username
用户名	Username
头像	Avatar
默认音质	Default Quality
修改用户名	Edit Username
昵称修改成功	Nickname updated
昵称修改失败	Failed to update nickname
昵称不能为空	Nickname cannot be empty
头像更新成功	Avatar updated
头像更新失败	Failed to update avatar
请先登录	Please sign in first
头像图片为空	Avatar image is empty
头像上传失败	Failed to upload avatar
头像上传结果异常	Unexpected avatar upload result
头像尺寸不能小于100x100	Avatar must be at least 100x100
无法读取头像图片	Unable to read avatar image
无法解析头像图片	Unable to parse avatar image
头像图片不能超过500KB	Avatar image cannot exceed 500 KB
默认音质设置失败	Failed to set default quality
默认音质加载失败	Failed to load default quality
原生无损DSD硬解 听见音乐细节	Native lossless DSD hardware decoding with more musical detail
192khz超母带	192 kHz Ultra Master
高精度采样，专业级标杆听感	High-precision sampling with professional reference sound
96khz母带	96 kHz Master
精准解析，呈现本真细节	Precise decoding for authentic detail
无损（FLAC）	Lossless (FLAC)
试听	Trial
千万高品质曲库	Massive high-quality music library
立即开通	Subscribe
续费	Renew
暂无收藏歌曲	No favorite songs
暂无收藏歌手	No favorite artists
暂无最近播放	No recent playback
搜索失败，请稍后重试	Search failed. Please try again later
综合	All
无损	Lossless
杜比	Dolby
全景声	Spatial Audio
默认排序	Default Sort
智能排序	Smart Sort
发布时间	Publish Time
专辑音质	Album Quality
热度	Popularity
排序方式	Sort By
分类信息错误	Category info error
歌单ID无效	Invalid playlist ID
收银台	Checkout
收银台地址无效	Invalid checkout address
打开收银台失败	Failed to open checkout
页面加载失败，请稍后重试	Page load failed. Please try again later
未找到可处理该支付方式的应用	No app found to handle this payment method
请在设备端插入光盘	Please insert a disc on the device
设备未连接	Device not connected
无法获取光驱状态	Unable to get drive status
光驱状态异常	Drive status abnormal
定位当前播放	Locate current playback
返回设备列表	Back to Device List
设备属性:	Device Properties:
设备未连接，请先连接设备	Device not connected, please connect first
设备未正确连接，请检查设备	Device is not connected correctly, please check it
播放失败，请检查设备连接	Play failed, please check device connection
播放失败，请在设备端同屏操作	Play failed. Please use screen mirroring on the device
暂不支持在电脑上直接播放，请在设备端操作	Direct playback on this computer is not supported. Please operate on the device
获取服务器列表失败	Failed to get server list
获取文件夹列表失败	Failed to get folder list
缺少 Kugou 登录信息，请先设置 userid/token	Kugou sign-in details are missing. Please set userid/token first
已从播放列表移除	Removed from play queue
正在加载音乐列表...	Loading music list...
正在加载专辑列表...	Loading album list...
正在加载艺人列表...	Loading artist list...
加载失败	Load failed
播放全部	Play All
播放列表为空\n请在音乐页面添加歌曲到播放列表	Play queue is empty\nAdd songs from the Music page
设备未连接，无法收藏专辑	Device not connected, unable to favorite album
设备未连接，无法收藏风格	Device not connected, unable to favorite genre
正在收藏专辑...	Favoriting album...
正在收藏风格...	Favoriting genre...
正在取消收藏...	Unfavoriting...
收藏专辑指令发送失败	Failed to send favorite album command
收藏风格指令发送失败	Failed to send favorite genre command
DAC音量控制失败	DAC volume control failed
DAC静音控制失败	DAC mute control failed
DAC连接失败	DAC connection failed
请先将电脑连接到网络后再连接DAC	Please connect this computer to the network before connecting the DAC
当前电脑与DAC不在同一网络，请重新配网	This computer and the DAC are not on the same network. Please configure the network again
重新配网	Set Up Network Again
未连接WiFi，请打开WiFi并连接到局域网	Not connected to Wi-Fi. Please turn on Wi-Fi and join the local network
IP获取失败，请检查WiFi连接或重启路由器	Could not get an IP address. Please check the Wi-Fi connection or restart the router
本机网络正常	Local network OK
IP连通性正常	IP connectivity OK
设备IP无法触达（全部超时），请检查：\n1. 设备是否已开机\n2. 设备IP是否已变动\n3. 路由器防火墙设置	Device IP unreachable (all attempts timed out). Please check:\n1. Whether the device is turned on\n2. Whether the device IP has changed\n3. The router's firewall settings
端口与协议正常	Port and protocol OK
TCP连接被拒绝，可能原因：\n1. 设备服务未启动\n2. 设备服务崩溃\n3. 端口号不正确	TCP connection refused. Possible causes:\n1. The device service has not started\n2. The device service crashed\n3. The port number is incorrect
缺少DAC蓝牙地址，请重新配网后再连接	The DAC Bluetooth address is missing. Please set up the network again and reconnect
DAC设备暂时不可达，请确认手机和设备在同一WiFi后重试	The DAC is unreachable right now. Please make sure the phone and the device are on the same Wi-Fi and try again
WiFi密码包含设备无法接收的字符	The Wi-Fi password contains characters the device cannot receive
DAC证书已变化，请重新配网后再连接	The DAC certificate has changed. Please set up the network again and reconnect
暂无数据	No data
重命名	Rename
网络状态	Network Status
蓝牙	Bluetooth
设备信息	Device Info
主机名	Host Name
已连接	Connected
重连	Reconnect
蓝牙名称	Bluetooth Name
连接状态	Connection Status
网络连接	Network Connection
网络名称	Network Name
MAC地址	MAC Address
信号强度	Signal Strength
固件版本	Firmware Version
设备型号	Device Model
隐私政策	Privacy Policy
已扫描	Scanned
扫描中	Scanning
扫描中断	Scan interrupted
扫描失败	Scan failed
已失效	Expired
未知艺术家	Unknown Artist
播放列表还在加载，请稍后再定位	The play queue is still loading, please locate again shortly
当前歌曲不在播放列表中	The current song is not in the play queue
定位当前播放失败，请稍后重试	Could not locate the current song, please try again later
Apple Music 暂不支持远程取消收藏	Removing Apple Music favorites from here is not supported yet
静态	Static
AI歌词时间戳精度有限。\n开启后不自动滚动，\n便于阅读原文。	AI lyric timestamps may be imprecise.\nWhen enabled, auto-scroll is disabled\nfor easier reading.
请先连接设备	Please connect a device first
暂时无法获取流媒体应用状态	Unable to get streaming app status right now
暂不支持此收藏分类	This favorites category is not supported
本地收藏加载失败	Failed to load local favorites
歌单加载失败	Failed to load playlists
专辑加载失败	Failed to load albums
艺人加载失败	Failed to load artists
最近播放分页参数无效	Invalid recently played pagination parameters
最近播放分页游标没有推进	The recently played pagination cursor did not advance
最近播放加载失败	Failed to load recently played items
请先在设备端登录Apple Music	Sign in to Apple Music on the device first
暂时无法确认Apple Music登录状态	Unable to verify Apple Music sign-in status right now
暂不支持此Apple Music分类	This Apple Music category is not supported
当前版本暂不支持网易云音乐	NetEase Cloud Music is not supported in this version
暂时无法确认网易云音乐登录状态	Unable to verify NetEase Cloud Music sign-in status right now
请先在设备端登录网易云音乐	Sign in to NetEase Cloud Music on the device first
网易云音乐登录检查失败	Failed to check NetEase Cloud Music sign-in status
暂不支持此网易云音乐分类	This NetEase Cloud Music category is not supported
网易云音乐收藏加载失败	Failed to load NetEase Cloud Music favorites
当前版本暂不支持KUGOU HiFi	KUGOU HiFi is not supported in this version
请先登录KUGOU HiFi	Sign in to KUGOU HiFi first
暂不支持此KUGOU HiFi分类	This KUGOU HiFi category is not supported
登录状态已失效	Your sign-in session has expired
当前设备暂不支持此功能	The current device does not support this feature
收藏状态检查失败	Failed to check favorites status
加载更多失败	Failed to load more items
收藏内容加载失败	Failed to load favorites
请求超时，请重试	Request timed out. Please try again
当前播放功能暂不可用	Playback is currently unavailable
当前内容暂不可播放	This item cannot be played right now
播放失败，请稍后重试	Playback failed. Please try again later
歌曲信息无效	Invalid song information
歌曲路径无效	Invalid song path
暂不支持此歌曲来源	This song source is not supported
请先在设备端登录 Apple Music	Sign in to Apple Music on the device first
网易云音乐播放失败	NetEase Cloud Music playback failed
Apple Music登录检查超时	Apple Music sign-in status check timed out
Apple Music登录检查失败	Failed to check Apple Music sign-in status
Apple Music收藏加载失败	Failed to load Apple Music favorites
KUGOU HiFi登录检查失败	Failed to check KUGOU HiFi sign-in status
KUGOU HiFi收藏加载失败	Failed to load KUGOU HiFi favorites
Apple Music 登录状态检查超时	Apple Music sign-in status check timed out
Apple Music 登录状态检查失败	Failed to check Apple Music sign-in status
Apple Music 播放失败	Apple Music playback failed
KUGOU HiFi播放失败	KUGOU HiFi playback failed
从歌单移出	Remove from playlist
确认移出	Confirm removal
确定将这首歌曲从歌单中移出吗？	Are you sure you want to remove this song from the playlist?
移出	Remove
已从歌单移出	Removed from playlist
移出失败，请检查设备连接	Failed to remove the song. Please check the device connection
移出歌单时发生错误	An error occurred while removing the song
关闭	Close
需要本地网络权限	Local Network Permission Required
此应用需要访问本地网络权限以发现和连接设备。\n\n如果您拒绝了权限，请前往"设置 > 隐私与安全性 > 本地网络"中为此应用启用权限。\n\n返回应用后会自动重新扫描设备。	This app needs local network access to discover and connect to devices.\n\nIf permission was denied, open Settings > Privacy & Security > Local Network and enable access for this app.\n\nThe app will scan for devices again when you return.
稍后再说	Not Now
前往设置	Go to Settings
正在等待本地网络权限授权...	Waiting for local network permission...
权限已授予，正在重新扫描设备...	Permission granted. Scanning for devices again...
输入源	Input Source
输出端口	Output Port
输入源选择	Select Input Source
输出端口选择	Select Output Port
没有可切换的输入源	No input sources are available
输入源切换失败	Failed to switch input source
输出端口切换失败	Failed to switch output port
未连接	Not connected
发现重要固件更新	Important Firmware Update Available
发现新固件	New Firmware Available
设备固件更新接口不可用	Device firmware update is unavailable
当前已是最新固件	The device firmware is up to date
设备固件检查失败	Failed to check device firmware
设备未返回有效的固件检查结果	The device did not return a valid firmware check result
设备已进入固件升级流程，即将重启	The firmware update has started and the device will restart shortly
启动设备固件升级失败	Failed to start the device firmware update
开始升级后设备将重启，请保持设备供电和网络连接。	The device will restart during the update. Keep it powered on and connected to the network.
今日提交次数已达上限，请明天再试	Today's submission limit has been reached. Please try again tomorrow
该设备的诊断日志存储已达上限，请等待旧日志过期后再试	Diagnostic log storage for this device is full. Please wait for older logs to expire and try again
平台诊断日志存储暂时已满，请稍后再试	The platform's diagnostic log storage is temporarily full. Please try again later
当前网络提交过于频繁，请稍后再试	Too many submissions from this network. Please try again later
当前设备身份无法在平台验证，请重新连接设备后再试	This device's identity could not be verified. Please reconnect the device and try again
服务器返回的反馈结果无效	The server returned an invalid feedback result
请先连接支持问题反馈的维摩拉设备	Please connect a Velmora device that supports feedback first
网络请求失败	Network request failed
关注操作失败，请检查设备连接	Follow failed, please check the device connection
获取专辑列表失败	Failed to get the album list
获取艺人列表失败	Failed to get the artist list
未知来源	Unknown source
已配网	Network set up
设备地址为空	The device address is empty
联动音量设置未生效	The linked volume change did not take effect
WebSocket未连接，无法发送设置查询指令	WebSocket not connected, cannot send the settings command
未知	Unknown
无法获取音频输出口信息，请稍后再试	Unable to get the audio output information, please try again later
当前 DSD 输出方式不支持本机调音量，请使用后级设备调节音量	The current DSD output mode does not support volume control on this device, please adjust the volume on the downstream device
当前音频格式不支持本机调音量，请使用后级设备调节音量	The current audio format does not support volume control on this device, please adjust the volume on the downstream device
当前为数字固定音量模式，请使用后级设备调节音量	Fixed digital volume is on, please adjust the volume on the downstream device
无法获取音频直通状态，请稍后再试	Unable to get the audio pass-through state, please try again later
当前音频输出口处于音频直通模式，无法调节音量	The audio output is in pass-through mode, the volume cannot be adjusted
设备未确认输入通道切换	The device did not confirm the input switch
设备未确认输出通道切换	The device did not confirm the output switch
设备未确认输出增益设置	The device did not confirm the output gain setting
该风格下没有歌曲	This genre has no songs
发送播放全部指令失败	Failed to send the play-all command
已添加到播放列表	Added to play queue
添加失败，请检查设备连接	Add failed, please check device connection
已添加到歌单	Added to playlist
已添加到收藏	Added to favorites
已取消收藏	Removed from favorites
暂不支持此来源的歌曲操作	Actions for songs of this source are not supported yet
获取音乐库概览失败	Failed to get the library overview
设备未返回最近播放移除结果	The device returned no removal result
最近播放移除请求失败	The removal request failed
操作失败，请检查设备连接	Operation failed, please check device connection
设备端最近播放协议版本不匹配	The device's recently played protocol version does not match
检查更新	Check for Updates
检查中	Checking
保存失败	Save failed
保存成功	Saved
WiFi连接	Wi-Fi
非常好	Excellent
好	Good
一般	Fair
弱	Weak
已开启	On
未开启	Off
连接中	Connecting
可发现	Discoverable
缺少DAC网络地址，请重新配网后再尝试	The DAC's network address is missing. Please set up its network again and retry
设备未连接，请先在主页面连接设备	Device not connected. Please connect the device on the home page first
连接超时，设备不支持远程控制功能或网络异常	Connection timed out. The device does not support remote control or the network is unstable
同屏自动恢复失败，请退出后重新进入同屏	Screen mirroring could not recover. Please exit and open screen mirroring again
WebRTC启动失败：服务端响应失败或超时	WebRTC start failed: the device did not respond or timed out
WebRTC启动失败：启动请求发送失败	WebRTC start failed: the start request could not be sent
WebRTC启动失败：未收到设备offer	WebRTC start failed: no offer from the device
设备端Answer响应失败	The device rejected the answer
发送Answer失败	Failed to send the answer
RemoteWebRTCService已被释放	The screen mirroring service has been shut down
WebRTC初始化期间服务已释放或会话已切换	The screen mirroring service was shut down or the session changed while WebRTC was starting
PeerConnection创建完成时服务已释放或会话已切换	The screen mirroring service was shut down or the session changed while the connection was being set up
WebRTC会话已切换，停止处理旧offer	The WebRTC session changed; the earlier offer was dropped
PeerConnection未初始化或当前会话缺少session_id	The connection is not set up or the session has no ID
WebRTC createAnswer返回空SDP	WebRTC returned an empty answer
PeerConnection创建失败	Could not set up the WebRTC connection
查看当前音频链路	View the current audio path
Spotify 搜索结果暂不支持在设备端直接播放	Spotify search results can't be played on the device yet
无法播放：当前歌曲不在本地搜索结果中	Can't play: this song is not in the local search results
添加本地歌曲到播放列表失败	Couldn't add the local song to the play queue
替换本地播放列表失败	Couldn't replace the local play queue
本地播放列表已更新，但歌曲起播失败	The local play queue was updated, but the song didn't start
本地歌曲播放失败	Couldn't play the local song
本地歌曲搜索失败，请重试	Local song search failed, please try again
无法播放：缺少酷狗HIFI歌曲ID	Can't play: the KUGOU HiFi song ID is missing
无法播放：当前歌曲不在酷狗HIFI搜索结果中	Can't play: this song is not in the KUGOU HiFi search results
无法播放：当前歌曲不在网易云搜索结果中	Can't play: this song is not in the NetEase Cloud Music search results
网易云音乐	NetEase Cloud Music
同屏质量：检测中	Mirroring quality: checking
同屏质量：流畅	Mirroring quality: smooth
同屏质量：一般	Mirroring quality: fair
同屏质量：较差	Mirroring quality: poor
画面停滞	Picture stalled
横屏布局未就绪，请重新进入同屏	Landscape layout not ready. Please open screen mirroring again
歌单中没有歌曲	There are no songs in this playlist
播放时长	Play Duration
文件音质	Audio Quality
文件大小	File Size
文件路径	File Path
停止中	Stopping
开始播放文件夹全部歌曲	Playing all songs in the folder
酷狗匿名访问未配置	Kugou anonymous access is not configured
酷狗接口地址无效，仅支持 HTTPS	The Kugou service address is invalid: only HTTPS is supported
酷狗运行时凭据无法解密	The Kugou credentials from the player could not be read
推荐页数据加载失败	Failed to load the recommendations
分类曲库加载失败	Failed to load the categories
分类歌曲加载失败	Failed to load the category's songs
分类专辑加载失败	Failed to load the category's albums
甄选专辑标签加载失败	Failed to load the curated album filters
甄选专辑加载失败	Failed to load the curated albums
我的页面加载失败	Failed to load the Mine page
歌单歌曲加载失败	Failed to load the playlist's songs
歌手信息加载失败	Failed to load the artist
热门歌曲加载失败	Failed to load the popular songs
歌手专辑加载失败	Failed to load the artist's albums
歌曲搜索失败	Song search failed
歌手搜索失败	Artist search failed
专辑搜索失败	Album search failed
歌单搜索失败	Playlist search failed
综合搜索失败	Kugou search failed
搜索提示加载失败	Failed to load search suggestions
最近播放请求超时	Loading recently played timed out
添加指令已发送，请稍候	The add command was sent, please wait
酷狗配置不完整，请先配置 pid/pkey	Kugou settings are incomplete. Please set pid/pkey first
酷狗会员配置不完整，请先配置 pid/pkey	Kugou membership settings are incomplete. Please set pid/pkey first
获取收银台地址失败	Failed to get the checkout address
收银台地址为空	The checkout address is empty
收银台接口请求失败，请检查网络	The checkout request failed. Please check the network
请先连接横屏设备后再登录酷狗	Connect a player before signing in to Kugou
横屏设备退出登录失败	The player could not sign out
登录态同步到横屏设备失败	Failed to pass the sign-in to the player
Apple Music 正在处理播放，请稍候	Apple Music is starting playback, please wait
无法播放：缺少 Apple Music 歌曲ID	Can't play: the Apple Music song ID is missing
无法播放：当前歌曲不在 Apple Music 搜索结果中	Can't play: this song is not in the Apple Music search results
Apple Music 请求失败: 基础地址必须使用 https	Apple Music request failed: the base address must use https
推荐内容	Recommended
推荐单曲	Recommended Song
推荐专辑	Recommended Album
推荐歌手	Recommended Artist
KUGOU HiFi 推荐	KUGOU HiFi Picks
推荐页接口加载失败	Failed to load recommendations
官方	Official
精品	Top Picks
华语	Chinese
摇滚	Rock
民谣	Folk
电子	Electronic
轻音乐	Light Music
已添加到当前播放	Added to Now Playing
歌曲信息缺失，暂时无法操作	Song info missing, unable to proceed
缺少 Music-User-Token，请先完成设备登录	Music-User-Token is missing. Please sign in on the device first
分类	Category
最热	Hottest
最新	Newest
专辑信息缺失，暂时无法收藏	Album info missing, unable to favorite
连接中...	Connecting...
流行	Pop
古典	Classical
爵士	Jazz
嘻哈	Hip-Hop
乡村	Country
蓝调	Blues
华语经典	Chinese Classics
官方推荐	Official Picks
# patterns
^IP地址无效\\((.+)\\)，请重启路由器或重新连接WiFi$	Invalid IP address ({g1}). Please restart the router or reconnect Wi-Fi
^网络检查失败: (.+)$	Network check failed: {g1}
^IP连通性检查失败: (.+)$	IP connectivity check failed: {g1}
^端口与协议检查失败: (.+)$	Port and protocol check failed: {g1}
^正在连接到 (.+)\\.\\.\\.$	Connecting to {g1}...
^设备信息 - (.+)$	Device Info - {g1}
^请返回设备列表重新连接到 (.+)$	Return to the device list and reconnect to {g1}
^\\.\\.\\.还有 (.+) 个属性$	...and {g1} more attributes
^正在播放: (.+)$	Now playing: {g1}
^(.+) App没有安装请安装$	{g1} app is not installed. Please install it
^请求投屏必需权限失败: (.+)$	Failed to request required screen mirroring permissions: {g1}
^获取流媒体库异常: (.+)$	Error loading streaming library: {g1}
^正在启动 (.+)\\.\\.\\.$	Starting {g1}...
^(.+) 启动超时，请检查设备状态$	{g1} launch timed out. Please check device status
^启动 (.+) 失败: (.+)$	Failed to launch {g1}: {g2}
^(.+) 启动成功！$	{g1} launched successfully
^(.+) 启动失败，请重试$	{g1} launch failed. Please try again
^启动远程控制功能失败: (.+)$	Failed to start remote control: {g1}
^(.+) 未安装，请安装后重新进入$	{g1} is not installed. Please install it and reopen
^(.+) 页面待接入$	{g1} page is not connected yet
^(.+) 待接入$	{g1} is not connected yet
^有效期至 (.+)$	Valid until {g1}
^(.+)前有效$	Valid until {g1}
^(.+) 首歌曲$	{g1} songs
^(.+)首歌曲$	{g1} songs
^(.+)\\s+(.+)首$	{g1}  {g2} songs
^(.+)首$	{g1} songs
^(.+)位歌手$	{g1} artists
^(.+)张专辑$	{g1} albums
^已设置默认音质：(.+)$	Default quality set: {en1}
^播放列表 \\((.+)首\\)$	Play Queue ({g1} songs)
^收藏歌手\\((.+)\\)$	Favorite Artists ({g1})
^收藏歌手 (.+)$	Favorite Artists {g1}
^收藏专辑 (.+)$	Favorite Albums {g1}
^自建歌单 (.+)$	Created Playlists {g1}
^收藏歌单 (.+)$	Saved Playlists {g1}
^(.+)的歌曲$	{g1} Songs
^(.+)的专辑$	{g1} Albums
^(.+)热门歌曲$	{g1} Hot Songs
^(.+)专辑精选$	{g1} Featured Albums
^未找到“(.+)”相关结果$	No results found for "{g1}"
^未找到“(.+)”相关内容$	No content found for "{g1}"
^未在资料库中找到“(.+)”相关内容$	No library content found for "{g1}"
^歌手 · (.+)$	Artist · {g1}
^专辑 · (.+)$	Album · {g1}
^歌单 · (.+)$	Playlist · {g1}
^歌曲 · (.+)$	Song · {g1}
^播放列表 · (.+)$	Playlist · {g1}
^音乐视频 · (.+)$	Music Video · {g1}
^电台 · (.+)$	Station · {g1}
^内容 · (.+)$	Content · {g1}
^收藏失败：(.+)$	Failed to favorite: {g1}
^已加入歌单：(.+)$	Added to playlist: {g1}
^添加到歌单失败：(.+)$	Failed to add to playlist: {g1}
^播放失败: (.+)$	Play failed: {en1}
^操作失败: (.+)$	Operation failed: {en1}
^加载失败: (.+)$	Load failed: {en1}
^搜索失败: (.+)$	Search failed: {en1}
^音乐类型加载失败: (.+)$	Failed to load music genres: {en1}
^排行榜加载失败: (.+)$	Failed to load rankings: {en1}
^专题推荐加载失败: (.+)$	Failed to load featured topics: {en1}
^热门艺人加载失败: (.+)$	Failed to load hot artists: {en1}
^热门歌曲加载失败: (.+)$	Failed to load hot songs: {en1}
^最新发布加载失败: (.+)$	Failed to load new releases: {en1}
^类别加载失败: (.+)$	Failed to load categories: {en1}
^加载我的歌单失败: (.+)$	Failed to load my playlists: {g1}
^加载更多失败: (.+)$	Failed to load more: {g1}
^内容加载失败: (.+)$	Failed to load content: {en1}
^艺人详情加载失败: (.+)$	Failed to load artist details: {g1}
^专辑曲目加载失败: (.+)$	Failed to load album tracks: {g1}
^歌单曲目加载失败: (.+)$	Failed to load playlist tracks: {g1}
^Apple Music HTTP错误: (.+)$	Apple Music HTTP error: {g1}
^Apple Music 连接错误: (.+)$	Apple Music connection error: {g1}
^Apple Music 请求失败: (.+)$	Apple Music request failed: {g1}
^FormatException: (.+)$	Configuration error: {en1}
^HttpException: (.+)$	Network error: {en1}
^设备发现失败: (.+)$	Device discovery failed: {g1}
^(.+)（不可用）$	{en1} (unavailable)
^(.+)尚未安装$	{g1} is not installed
^操作过于频繁，请在 (\\d+) 秒后重试$	Too many requests. Please try again in {g1} seconds
^网络请求失败: (.+)$	Network request failed: {g1}
^解析数据失败: (.+)$	Failed to read the data: {g1}
^(.+)音量设置未生效$	The volume change for {g1} did not take effect
^WebSocket操作失败: (.+)$	WebSocket operation failed: {en1}
^初始化失败: (.+)$	Initialization failed: {en1}
^TimeoutException: 设备固件检查超时 \\(timeout: (.+)\\)$	TimeoutException: Device firmware check timed out (timeout: {g1})
^WebRTC初始化失败: (.+)$	WebRTC initialization failed: {en1}
^WebRTC连接启动失败: (.+)$	WebRTC connection failed to start: {en1}
^启动远程控制失败: (.+)$	Failed to start remote control: {en1}
^抖动 (\\d+)ms$	Jitter {g1} ms
^丢帧 \\+(\\d+)$	Dropped frames +{g1}
^卡顿 \\+(\\d+)$	Stutters +{g1}
^开始播放歌单: (.+)$	Playing playlist: {g1}
^Apple Music 请求路径无效: (.+)$	Invalid Apple Music request path: {g1}
^推荐页接口加载失败：(.+)$	Failed to load recommendations: {g1}
^分类曲库加载失败：(.+)$	Failed to load the categories: {g1}
^甄选专辑加载失败：(.+)$	Failed to load the curated albums: {g1}
^我的页面加载失败：(.+)$	Failed to load the Mine page: {g1}
^取消收藏失败：(.+)$	Failed to unfavorite: {g1}
^已连接到 (.+)$	Connected to {g1}
^重连中\\.\\.\\. \\((\\d+)/(\\d+)\\)$	Reconnecting... ({g1}/{g2})
)~~";
}
