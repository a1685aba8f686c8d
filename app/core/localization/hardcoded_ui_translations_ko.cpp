/*
 * Hands back the Korean half of a translation table as one block of static text, with no parsing
 * or lookup done here. The block has two sections, opened by the lines "# exact" and "# patterns",
 * and each row below them holds an English key, one tab and the Korean text. Exact rows pair whole
 * fixed sentences, while pattern rows carry {arg1} and {arg2} on both sides so that a captured
 * value can be put into the Korean sentence. The returned view points into a string literal, so it
 * stays valid for the whole run and the caller frees nothing.
 */
#include "core/localization/hardcoded_ui_text_data.h"

// Korean texts of the hard-coded UI texts: "English<TAB>Korean" for every fixed English
// text, then "English form<TAB>template" for every pattern row, {arg1} and {arg2} marking the groups.
std::string_view hardcodedTranslationData_ko()
{
    // Being a raw literal, the text keeps tabs and line breaks as typed, while \n inside a row
    // stays a backslash and an n, so a multi-line message still fills one row; turning it into a
    // real break is left to the reader of the table. The header must follow the opening
    // parenthesis directly, or the data would begin with a blank line. Keys differ by case and
    // spacing: "{arg1} songs" gives "12곡" for "12 songs", but "{arg1} Songs" gives "{arg1}의 곡",
    // and "{arg1}  {arg2} songs" has two spaces. Korean may move a placeholder, as in "{arg1}까지
    // 유효", but must keep its name.
    return R"~~(# exact
Confirm	확인
Cancel	취소
Save	저장
Saving	저장 중
Done	완료
Retry	재시도
Refresh	새로고침
Name A-Z	이름 A-Z
Name Z-A	이름 Z-A
Reload	다시 불러오기
Streaming App Library	스트리밍 앱 라이브러리
Loading streaming library...	스트리밍 라이브러리를 불러오는 중...
No streaming library data	스트리밍 라이브러리 데이터가 없습니다
Streaming Platforms	스트리밍 플랫폼
Cloud Storage	클라우드 저장소
Video Apps	동영상 앱
Failed to load streaming library	스트리밍 라이브러리를 불러오지 못했습니다
Camera or microphone permission was not granted. Screen mirroring may be affected	카메라 또는 마이크 권한이 허용되지 않았습니다. 화면 미러링이 영향을 받을 수 있습니다
Device not connected. Please connect a device and try again	기기가 연결되지 않았습니다. 기기를 연결한 후 다시 시도하세요
Failed to send launch command. Please check the network connection	실행 명령을 보내지 못했습니다. 네트워크 연결을 확인하세요
Search Again	다시 검색
Clear	지우기
More	더보기
Collapse	접기
Connect	연결
Manual Connect	수동 연결
Manual Device	수동 기기
Device Name (Optional)	기기 이름(선택 사항)
e.g. My Device	예: 내 기기
IP Address	IP 주소
Port	포트
Please enter IP address	IP 주소를 입력하세요
Please enter a valid port number (1-65535)	유효한 포트 번호(1-65535)를 입력하세요.
Remote Devices	원격 기기
Refresh devices	기기 새로고침
Searching devices...	기기를 검색하는 중...
No controllable devices found	제어할 수 있는 기기를 찾지 못했습니다
Make sure the remote control service is running on the device	기기에서 원격 제어 서비스가 실행 중인지 확인하세요
Make sure the device is on the same Wi-Fi network and remote control service is running	기기가 같은 Wi-Fi 네트워크에 있고 원격 제어 서비스가 실행 중인지 확인하세요
Connection Failed	연결 실패
Connection Error	연결 오류
Unable to connect to device	기기에 연결할 수 없습니다
Back	뒤로
Volume	볼륨
Menu	메뉴
Click to minimize/restore screen control	클릭하여 화면 제어 최소화/복원
Add to Play Queue	재생 대기열에 추가
Add to Playlist	플레이리스트에 추가
Add to My Playlist	내 플레이리스트에 추가
Add to Library	보관함에 추가
View Song Details	곡 세부 정보 보기
View Artist	아티스트 보기
View Album	앨범 보기
Favorite	즐겨찾기
Unfavorite	즐겨찾기 해제
Follow	팔로우
Following	팔로잉
Favorite Songs	즐겨찾는 곡
Favorite Artists	즐겨찾는 아티스트
Favorite Albums	즐겨찾는 앨범
Recently Played	최근 재생
Artist	아티스트
Album	앨범
Songs	곡
Song Name	곡 이름
Format	형식
Path	경로
Playlist	플레이리스트
City Rankings	도시별 순위
Artist Rankings	아티스트 순위
Song Rankings	곡 순위
Hot Songs Ranking	인기곡 순위
Hot Chart	인기 차트
Featured Albums	대표 앨범
Featured Songs	대표곡
Weekly Top 100	주간 TOP 100
Top Playlist Rankings	인기 플레이리스트 순위
Top Album Rankings	인기 앨범 순위
Global	글로벌
Mainland China	중국 본토
Hong Kong	홍콩
South Korea	대한민국
Japan	일본
United States	미국
United Kingdom	영국
France	프랑스
Germany	독일
Australia	오스트레일리아
Singapore	싱가포르
Canada	캐나다
Brazil	브라질
India	인도
Mexico	멕시코
Recently Added	최근 추가
Library	보관함
Subpage	하위 페이지
Home	홈
Rankings	순위
Genres	장르
For You	추천
Featured Topics	추천 주제
New Releases	최신 발매
Hot Artists	인기 아티스트
Categories	카테고리
Your Library	내 보관함
Top Results	인기 결과
Music Videos	뮤직비디오
Stations	스테이션
Content	콘텐츠
Music	음악
♪	♪
Unknown Title	알 수 없는 제목
Unknown Track	알 수 없는 트랙
Unknown Playlist	알 수 없는 플레이리스트
No tracks in this playlist	이 플레이리스트에 트랙이 없습니다
No search content	검색할 콘텐츠가 없습니다
Enter a keyword	키워드를 입력하세요
No search suggestions	검색 제안이 없습니다
No search results	검색 결과가 없습니다
No artist info	아티스트 정보가 없습니다
No album info	앨범 정보가 없습니다
Artist information is empty, unable to load details	아티스트 정보가 비어 있어 세부 정보를 불러올 수 없습니다
Album ID is empty, unable to load tracks	앨범 ID가 비어 있어 트랙을 불러올 수 없습니다
Playlist ID is empty, unable to load tracks	플레이리스트 ID가 비어 있어 트랙을 불러올 수 없습니다
Apple Music returned empty data	Apple Music에서 빈 데이터를 반환했습니다
Apple Music request timed out	Apple Music 요청 시간이 초과되었습니다
Music-User-Token is missing	Music-User-Token이 없습니다
Developer Token is missing	Developer Token이 없습니다
No tracks available to add	추가할 수 있는 트랙이 없습니다
No playable tracks for this artist	이 아티스트의 재생 가능한 트랙이 없습니다
No tracks available to add for this artist	이 아티스트의 추가할 수 있는 트랙이 없습니다
No playable tracks for this album	이 앨범의 재생 가능한 트랙이 없습니다
No tracks available to add for this album	이 앨범의 추가할 수 있는 트랙이 없습니다
No playable tracks in this playlist	이 플레이리스트의 재생 가능한 트랙이 없습니다
No tracks available to add in this playlist	이 플레이리스트의 추가할 수 있는 트랙이 없습니다
Added to My Playlist	내 플레이리스트에 추가했습니다
Failed to add to My Playlist	내 플레이리스트에 추가하지 못했습니다
Added to Library	보관함에 추가했습니다
Failed to add to Library	보관함에 추가하지 못했습니다
Added to play queue	재생 대기열에 추가했습니다
Failed to add to play queue	재생 대기열에 추가하지 못했습니다
Playlist ID is empty, unable to add to library	플레이리스트 ID가 비어 있어 보관함에 추가할 수 없습니다
Album ID is empty, unable to add to library	앨범 ID가 비어 있어 보관함에 추가할 수 없습니다
Artist ID is empty, unable to add to library	아티스트 ID가 비어 있어 보관함에 추가할 수 없습니다
Please configure Music-User-Token first	먼저 Music-User-Token을 설정하세요
Configure the Developer Token in lib/applemusic/data/config/apple_music_local_config first	먼저 lib/applemusic/data/config/apple_music_local_config에서 Developer Token을 설정하세요
Library search requires Music-User-Token. Configure it in lib/applemusic/data/config/apple_music_local_config first	보관함 검색에는 Music-User-Token이 필요합니다. 먼저 lib/applemusic/data/config/apple_music_local_config에서 설정하세요
Please configure WebDAV in the Files app first	먼저 파일 앱에서 WebDAV를 설정하세요
Unnamed Category	이름 없는 카테고리
Search History	검색 기록
Recent Searches	최근 검색
Search	검색
Log In	로그인
Verification Code	인증 코드
Get Code	코드 받기
Please enter phone number	전화번호를 입력하세요
Please enter a valid phone number	올바른 전화번호를 입력하세요
Please enter verification code	인증 코드를 입력하세요
Verification code sent	인증 코드를 보냈습니다
Failed to send verification code	인증 코드를 보내지 못했습니다
Login successful	로그인했습니다
Login failed	로그인하지 못했습니다
Tap to retry after configuration	설정 후 탭하여 다시 시도
Enter keywords to start searching	검색할 키워드를 입력하세요
Artists, songs, albums, playlists	아티스트, 곡, 앨범, 플레이리스트
Artists, songs, playlists...	아티스트, 곡, 플레이리스트...
View More Songs	곡 더보기
View More Albums	앨범 더보기
View More Playlists	플레이리스트 더보기
View More Artists	아티스트 더보기
Unknown Artist	알 수 없는 아티스트
Unknown Album	알 수 없는 앨범
Unknown Song	알 수 없는 곡
Editor Picks	에디터 추천
Selected Albums	엄선한 앨범
Recommended Playlists	추천 플레이리스트
Immersive Recommended Playlists	몰입형 추천 플레이리스트
No songs	곡이 없습니다
No category content	이 카테고리에 콘텐츠가 없습니다
No music genres	음악 장르가 없습니다
No recommendations	추천 항목이 없습니다
Hot New Albums	인기 신규 앨범
Hi-Res Exclusive	Hi-Res 전용
Master Quality	마스터 음질
Ultra Master	울트라 마스터
Master	마스터
HD Surround	HD 서라운드
High Quality	고음질
Standard	표준
Dolby Atmos	Dolby Atmos
Spatial Audio	공간 음향
Lossless Quality	무손실 음질
Lossy Quality	손실 음질
Album Recommendations	추천 앨범
Burn-in Test Discs	에이징 테스트 디스크
Surround Immersive	몰입형 서라운드
Hi-Fi Audio	Hi-Fi 오디오
Recommended	추천
No tracks in this album	이 앨범에 트랙이 없습니다
No songs in this album	이 앨범에 곡이 없습니다
No songs for this artist	이 아티스트의 곡이 없습니다
No content	콘텐츠가 없습니다
No albums	앨범이 없습니다
No created playlists	만든 플레이리스트가 없습니다
My playlists are empty	내 플레이리스트가 비어 있습니다
Created Playlist	만든 플레이리스트
No playlists	플레이리스트가 없습니다
No filters	필터가 없습니다
Loading filters...	필터를 불러오는 중...
Album Filters	앨범 필터
Filter >	필터 >
Reset	초기화
Hot Songs	인기곡
No hot songs	인기곡이 없습니다
Artist Bio	아티스트 소개
No artist introduction available	아티스트 소개가 없습니다
Artist Details	아티스트 세부 정보
Select Artist	아티스트 선택
Already on artist details	이미 아티스트 세부 정보에 있습니다
Already on artist songs	이미 아티스트 곡 페이지에 있습니다
Already on album details	이미 앨범 세부 정보에 있습니다
Album Details	앨범 세부 정보
Category Details	카테고리 세부 정보
My Playlist	내 플레이리스트
Failed to load favorite songs	즐겨찾는 곡을 불러오지 못했습니다
Failed to load favorite artists	즐겨찾는 아티스트를 불러오지 못했습니다
Failed to load favorite albums	즐겨찾는 앨범을 불러오지 못했습니다
Artist info missing, unable to play	아티스트 정보가 없어 재생할 수 없습니다
Artist info missing, unable to open	아티스트 정보가 없어 열 수 없습니다
Artist info missing, unable to add	아티스트 정보가 없어 추가할 수 없습니다
Song info missing, unable to play	곡 정보가 없어 재생할 수 없습니다
Song info missing, unable to favorite	곡 정보가 없어 즐겨찾기할 수 없습니다
Song info missing, unable to add	곡 정보가 없어 추가할 수 없습니다
Song info missing, unable to add to library	곡 정보가 없어 보관함에 추가할 수 없습니다
Song info missing, unable to add to playlist	곡 정보가 없어 플레이리스트에 추가할 수 없습니다
Artist info error	아티스트 정보 오류
Song info error	곡 정보 오류
Album info error	앨범 정보 오류
Playlist info error	플레이리스트 정보 오류
Artist info unavailable	아티스트 정보를 사용할 수 없습니다
Artist info is loading, please try again later	아티스트 정보를 불러오는 중입니다. 잠시 후 다시 시도하세요
Artist details are not connected yet	아티스트 세부 정보가 아직 연결되지 않았습니다
Album info unavailable	앨범 정보를 사용할 수 없습니다
Album details are not connected yet	앨범 세부 정보가 아직 연결되지 않았습니다
Album info missing, unable to open	앨범 정보가 없어 열 수 없습니다
Album info missing, unable to play	앨범 정보가 없어 재생할 수 없습니다
Album info missing, unable to add	앨범 정보가 없어 추가할 수 없습니다
Album playback failed	앨범을 재생하지 못했습니다
Playlist info missing, unable to open	플레이리스트 정보가 없어 열 수 없습니다
Playlist info missing, unable to play	플레이리스트 정보가 없어 재생할 수 없습니다
Playlist info missing, unable to add	플레이리스트 정보가 없어 추가할 수 없습니다
Banner content info missing, unable to open	배너 정보가 없어 열 수 없습니다
Content info missing, unable to open	콘텐츠 정보가 없어 열 수 없습니다
Play command sent	재생 명령을 보냈습니다
Playlist added to play queue	플레이리스트를 재생 대기열에 추가했습니다
Album added to play queue	앨범을 재생 대기열에 추가했습니다
Added to playlist	플레이리스트에 추가했습니다
Failed to add to playlist	플레이리스트에 추가하지 못했습니다
Operation failed	작업에 실패했습니다
Song playback failed	곡을 재생하지 못했습니다
Failed to favorite album	앨범을 즐겨찾기하지 못했습니다
Failed to unfavorite album	앨범 즐겨찾기를 해제하지 못했습니다
Failed to favorite playlist	플레이리스트를 즐겨찾기하지 못했습니다
Failed to unfavorite playlist	플레이리스트 즐겨찾기를 해제하지 못했습니다
Failed to favorite artist	아티스트를 즐겨찾기하지 못했습니다
Failed to unfavorite artist	아티스트 즐겨찾기를 해제하지 못했습니다
Favorited	즐겨찾기함
Adding folder	폴더를 추가하는 중
Folder added	폴더를 추가했습니다
Playing	재생 중
Failed to favorite	즐겨찾기하지 못했습니다
New Playlist	새 플레이리스트
Enter playlist name	플레이리스트 이름을 입력하세요
Playlist created	플레이리스트를 만들었습니다
Playlist updated	플레이리스트를 업데이트했습니다
Playlist deleted	플레이리스트를 삭제했습니다
Unnamed Playlist	이름 없는 플레이리스트
Switch Account >	계정 전환 >
Failed to log out of the current account	현재 계정에서 로그아웃하지 못했습니다
Enter username	사용자 이름을 입력하세요
Username	사용자 이름
Avatar	프로필 사진
Default Quality	기본 음질
Edit Username	사용자 이름 편집
Nickname updated	닉네임을 업데이트했습니다
Failed to update nickname	닉네임을 업데이트하지 못했습니다
Nickname cannot be empty	닉네임은 비워 둘 수 없습니다
Avatar updated	프로필 사진을 업데이트했습니다
Failed to update avatar	프로필 사진을 업데이트하지 못했습니다
Please sign in first	먼저 로그인하세요
Avatar image is empty	프로필 사진 이미지가 비어 있습니다
Failed to upload avatar	프로필 사진을 업로드하지 못했습니다
Unexpected avatar upload result	프로필 사진 업로드 결과가 올바르지 않습니다
Avatar must be at least 100x100	프로필 사진은 100x100 이상이어야 합니다
Unable to read avatar image	프로필 사진 이미지를 읽을 수 없습니다
Unable to parse avatar image	프로필 사진 이미지를 처리할 수 없습니다
Avatar image cannot exceed 500 KB	프로필 사진 이미지는 500KB를 넘을 수 없습니다
Failed to set default quality	기본 음질을 설정하지 못했습니다
Failed to load default quality	기본 음질을 불러오지 못했습니다
Native lossless DSD hardware decoding with more musical detail	네이티브 무손실 DSD 하드웨어 디코딩으로 음악의 디테일까지
192 kHz Ultra Master	192kHz 울트라 마스터
High-precision sampling with professional reference sound	고정밀 샘플링으로 전문가 수준의 레퍼런스 사운드
96 kHz Master	96kHz 마스터
Precise decoding for authentic detail	정밀한 디코딩으로 본연의 디테일 재현
Lossless (FLAC)	무손실(FLAC)
Trial	미리 듣기
Massive high-quality music library	방대한 고음질 음악 라이브러리
Subscribe	구독하기
Renew	갱신
No favorite songs	즐겨찾는 곡이 없습니다
No favorite artists	즐겨찾는 아티스트가 없습니다
No recent playback	최근 재생 기록이 없습니다
Search failed. Please try again later	검색에 실패했습니다. 잠시 후 다시 시도하세요
All	전체
Lossless	무손실
Dolby	돌비
Default Sort	기본 정렬
Smart Sort	스마트 정렬
Publish Time	발매일
Album Quality	앨범 음질
Popularity	인기도
Sort By	정렬 기준
Category info error	카테고리 정보 오류
Invalid playlist ID	잘못된 플레이리스트 ID
Checkout	결제
Invalid checkout address	잘못된 결제 페이지 URL
Failed to open checkout	결제 페이지를 열지 못했습니다
Page load failed. Please try again later	페이지를 불러오지 못했습니다. 잠시 후 다시 시도하세요
No app found to handle this payment method	이 결제 방법을 처리할 앱을 찾지 못했습니다
Please insert a disc on the device	기기에 디스크를 넣으세요
Device not connected	기기가 연결되지 않았습니다
Unable to get drive status	드라이브 상태를 가져올 수 없습니다
Drive status abnormal	드라이브 상태가 비정상입니다
Locate current playback	현재 재생 위치로 이동
Back to Device List	기기 목록으로 돌아가기
Device Properties:	기기 속성:
Device not connected, please connect first	기기가 연결되지 않았습니다. 먼저 연결하세요
Device is not connected correctly, please check it	기기가 제대로 연결되지 않았습니다. 확인하세요
Play failed, please check device connection	재생에 실패했습니다. 기기 연결을 확인하세요
Play failed. Please use screen mirroring on the device	재생에 실패했습니다. 기기에서 화면 미러링을 사용하세요
Direct playback on this computer is not supported. Please operate on the device	이 컴퓨터에서 직접 재생은 지원되지 않습니다. 기기에서 조작하세요
Failed to get server list	서버 목록을 가져오지 못했습니다
Failed to get folder list	폴더 목록을 가져오지 못했습니다
Kugou sign-in details are missing. Please set userid/token first	Kugou 로그인 정보가 없습니다. 먼저 userid/token을 설정하세요
Removed from play queue	재생 대기열에서 삭제했습니다
Loading music list...	음악 목록을 불러오는 중...
Loading album list...	앨범 목록을 불러오는 중...
Loading artist list...	아티스트 목록을 불러오는 중...
Load failed	불러오지 못했습니다
Play All	모두 재생
Play queue is empty\nAdd songs from the Music page	재생 대기열이 비어 있습니다\n음악 페이지에서 노래를 추가하세요
Device not connected, unable to favorite album	기기가 연결되지 않아 앨범을 즐겨찾기할 수 없습니다
Device not connected, unable to favorite genre	기기가 연결되지 않아 장르를 즐겨찾기할 수 없습니다
Favoriting album...	앨범을 즐겨찾기하는 중...
Favoriting genre...	장르를 즐겨찾기하는 중...
Unfavoriting...	즐겨찾기를 해제하는 중...
Failed to send favorite album command	앨범 즐겨찾기 명령을 보내지 못했습니다
Failed to send favorite genre command	장르 즐겨찾기 명령을 보내지 못했습니다
DAC volume control failed	DAC 볼륨을 조절하지 못했습니다
DAC mute control failed	DAC 음소거를 하지 못했습니다
DAC connection failed	DAC에 연결하지 못했습니다
Please connect this computer to the network before connecting the DAC	DAC를 연결하기 전에 이 컴퓨터를 네트워크에 연결하세요
This computer and the DAC are not on the same network. Please configure the network again	이 컴퓨터와 DAC가 같은 네트워크에 있지 않습니다. 네트워크를 다시 설정하세요
Set Up Network Again	네트워크 다시 설정
Not connected to Wi-Fi. Please turn on Wi-Fi and join the local network	Wi-Fi에 연결되어 있지 않습니다. Wi-Fi를 켜고 로컬 네트워크에 연결하세요
Could not get an IP address. Please check the Wi-Fi connection or restart the router	IP 주소를 가져오지 못했습니다. Wi-Fi 연결을 확인하거나 라우터를 다시 시작하세요
Local network OK	로컬 네트워크 정상
IP connectivity OK	IP 연결 정상
Device IP unreachable (all attempts timed out). Please check:\n1. Whether the device is turned on\n2. Whether the device IP has changed\n3. The router's firewall settings	기기 IP에 연결할 수 없습니다(모든 시도 시간 초과). 다음을 확인하세요:\n1. 기기가 켜져 있는지\n2. 기기 IP가 바뀌지 않았는지\n3. 라우터의 방화벽 설정
Port and protocol OK	포트 및 프로토콜 정상
TCP connection refused. Possible causes:\n1. The device service has not started\n2. The device service crashed\n3. The port number is incorrect	TCP 연결이 거부되었습니다. 가능한 원인:\n1. 기기 서비스가 시작되지 않음\n2. 기기 서비스가 중단됨\n3. 포트 번호가 올바르지 않음
The DAC Bluetooth address is missing. Please set up the network again and reconnect	DAC 블루투스 주소가 없습니다. 네트워크를 다시 설정한 후 다시 연결하세요
The DAC is unreachable right now. Please make sure the phone and the device are on the same Wi-Fi and try again	지금은 DAC에 연결할 수 없습니다. 휴대폰과 기기가 같은 Wi-Fi에 있는지 확인한 후 다시 시도하세요
The Wi-Fi password contains characters the device cannot receive	Wi-Fi 비밀번호에 기기가 받을 수 없는 문자가 포함되어 있습니다
The DAC certificate has changed. Please set up the network again and reconnect	DAC 인증서가 변경되었습니다. 네트워크를 다시 설정한 후 다시 연결하세요
No data	데이터가 없습니다
Rename	이름 바꾸기
Network Status	네트워크 상태
Bluetooth	블루투스
Device Info	기기 정보
Host Name	호스트 이름
Connected	연결됨
Reconnect	다시 연결
Bluetooth Name	블루투스 이름
Connection Status	연결 상태
Network Connection	네트워크 연결
Network Name	네트워크 이름
MAC Address	MAC 주소
Signal Strength	신호 강도
Firmware Version	펌웨어 버전
Device Model	기기 모델
Privacy Policy	개인정보 처리방침
Scanned	스캔 완료
Scanning	스캔 중
Scan interrupted	스캔이 중단되었습니다
Scan failed	스캔에 실패했습니다
Expired	만료됨
The play queue is still loading, please locate again shortly	재생 대기열을 불러오는 중입니다. 잠시 후 다시 찾아 주세요
The current song is not in the play queue	현재 곡이 재생 대기열에 없습니다
Could not locate the current song, please try again later	현재 곡을 찾지 못했습니다. 나중에 다시 시도해 주세요
Removing Apple Music favorites from here is not supported yet	여기에서는 아직 Apple Music 즐겨찾기를 해제할 수 없습니다
Static	정적
AI lyric timestamps may be imprecise.\nWhen enabled, auto-scroll is disabled\nfor easier reading.	AI 가사 타임스탬프는 정확하지 않을 수 있습니다.\n켜면 자동 스크롤이 꺼지므로\n원문을 읽기 쉬워집니다.
Please connect a device first	먼저 기기를 연결하세요
Unable to get streaming app status right now	지금은 스트리밍 앱 상태를 가져올 수 없습니다
This favorites category is not supported	이 즐겨찾기 카테고리는 지원되지 않습니다
Failed to load local favorites	로컬 즐겨찾기를 불러오지 못했습니다
Failed to load playlists	플레이리스트를 불러오지 못했습니다
Failed to load albums	앨범을 불러오지 못했습니다
Failed to load artists	아티스트를 불러오지 못했습니다
Invalid recently played pagination parameters	최근 재생 페이지 매개변수가 잘못되었습니다
The recently played pagination cursor did not advance	최근 재생 페이지 커서가 진행되지 않았습니다
Failed to load recently played items	최근 재생 항목을 불러오지 못했습니다
Sign in to Apple Music on the device first	먼저 기기에서 Apple Music에 로그인하세요
Unable to verify Apple Music sign-in status right now	지금은 Apple Music 로그인 상태를 확인할 수 없습니다
This Apple Music category is not supported	이 Apple Music 카테고리는 지원되지 않습니다
NetEase Cloud Music is not supported in this version	이 버전에서는 NetEase Cloud Music을 지원하지 않습니다
Unable to verify NetEase Cloud Music sign-in status right now	지금은 NetEase Cloud Music 로그인 상태를 확인할 수 없습니다
Sign in to NetEase Cloud Music on the device first	먼저 기기에서 NetEase Cloud Music에 로그인하세요
Failed to check NetEase Cloud Music sign-in status	NetEase Cloud Music 로그인 상태를 확인하지 못했습니다
This NetEase Cloud Music category is not supported	이 NetEase Cloud Music 카테고리는 지원되지 않습니다
Failed to load NetEase Cloud Music favorites	NetEase Cloud Music 즐겨찾기를 불러오지 못했습니다
KUGOU HiFi is not supported in this version	이 버전에서는 KUGOU HiFi를 지원하지 않습니다
Sign in to KUGOU HiFi first	먼저 KUGOU HiFi에 로그인하세요
This KUGOU HiFi category is not supported	이 KUGOU HiFi 카테고리는 지원되지 않습니다
Your sign-in session has expired	로그인 세션이 만료되었습니다
The current device does not support this feature	현재 기기는 이 기능을 지원하지 않습니다
Failed to check favorites status	즐겨찾기 상태를 확인하지 못했습니다
Failed to load more items	항목을 더 불러오지 못했습니다
Failed to load favorites	즐겨찾기를 불러오지 못했습니다
Request timed out. Please try again	요청 시간이 초과되었습니다. 다시 시도하세요
Playback is currently unavailable	지금은 재생할 수 없습니다
This item cannot be played right now	이 항목은 지금 재생할 수 없습니다
Playback failed. Please try again later	재생에 실패했습니다. 잠시 후 다시 시도하세요
Invalid song information	잘못된 곡 정보
Invalid song path	잘못된 곡 경로
This song source is not supported	이 곡 출처는 지원되지 않습니다
NetEase Cloud Music playback failed	NetEase Cloud Music 재생에 실패했습니다
Apple Music sign-in status check timed out	Apple Music 로그인 상태 확인 시간이 초과되었습니다
Failed to check Apple Music sign-in status	Apple Music 로그인 상태를 확인하지 못했습니다
Failed to load Apple Music favorites	Apple Music 즐겨찾기를 불러오지 못했습니다
Failed to check KUGOU HiFi sign-in status	KUGOU HiFi 로그인 상태를 확인하지 못했습니다
Failed to load KUGOU HiFi favorites	KUGOU HiFi 즐겨찾기를 불러오지 못했습니다
Apple Music playback failed	Apple Music 재생에 실패했습니다
KUGOU HiFi playback failed	KUGOU HiFi 재생에 실패했습니다
Remove from playlist	플레이리스트에서 삭제
Confirm removal	삭제 확인
Are you sure you want to remove this song from the playlist?	이 곡을 플레이리스트에서 삭제하시겠습니까?
Remove	삭제
Removed from playlist	플레이리스트에서 삭제했습니다
Failed to remove the song. Please check the device connection	곡을 삭제하지 못했습니다. 기기 연결을 확인하세요
An error occurred while removing the song	곡을 삭제하는 중 오류가 발생했습니다
Close	닫기
Local Network Permission Required	로컬 네트워크 권한 필요
This app needs local network access to discover and connect to devices.\n\nIf permission was denied, open Settings > Privacy & Security > Local Network and enable access for this app.\n\nThe app will scan for devices again when you return.	이 앱은 기기를 찾고 연결하기 위해 로컬 네트워크 접근 권한이 필요합니다.\n\n권한을 거부했다면 설정 > 개인정보 보호 및 보안 > 로컬 네트워크에서 이 앱의 접근을 허용하세요.\n\n앱으로 돌아오면 기기를 다시 검색합니다.
Not Now	나중에
Go to Settings	설정으로 이동
Waiting for local network permission...	로컬 네트워크 권한을 기다리는 중...
Permission granted. Scanning for devices again...	권한이 허용되었습니다. 기기를 다시 검색하는 중...
Input Source	입력 소스
Output Port	출력 포트
Select Input Source	입력 소스 선택
Select Output Port	출력 포트 선택
No input sources are available	사용할 수 있는 입력 소스가 없습니다
Failed to switch input source	입력 소스를 전환하지 못했습니다
Failed to switch output port	출력 포트를 전환하지 못했습니다
Not connected	연결되지 않음
Important Firmware Update Available	중요한 펌웨어 업데이트가 있습니다
New Firmware Available	새 펌웨어가 있습니다
Device firmware update is unavailable	기기 펌웨어 업데이트를 사용할 수 없습니다
The device firmware is up to date	기기 펌웨어가 최신 상태입니다
Failed to check device firmware	기기 펌웨어를 확인하지 못했습니다
The device did not return a valid firmware check result	기기가 올바른 펌웨어 확인 결과를 반환하지 않았습니다
The firmware update has started and the device will restart shortly	펌웨어 업데이트가 시작되었으며 기기가 곧 다시 시작됩니다
Failed to start the device firmware update	기기 펌웨어 업데이트를 시작하지 못했습니다
The device will restart during the update. Keep it powered on and connected to the network.	업데이트 중에 기기가 다시 시작됩니다. 전원과 네트워크 연결을 유지하세요.
Today's submission limit has been reached. Please try again tomorrow	오늘의 제출 한도에 도달했습니다. 내일 다시 시도하세요
Diagnostic log storage for this device is full. Please wait for older logs to expire and try again	이 기기의 진단 로그 저장 공간이 가득 찼습니다. 오래된 로그가 만료된 후 다시 시도하세요
The platform's diagnostic log storage is temporarily full. Please try again later	플랫폼의 진단 로그 저장 공간이 일시적으로 가득 찼습니다. 잠시 후 다시 시도하세요
Too many submissions from this network. Please try again later	이 네트워크에서 제출이 너무 많습니다. 잠시 후 다시 시도하세요
This device's identity could not be verified. Please reconnect the device and try again	이 기기의 신원을 확인할 수 없습니다. 기기를 다시 연결한 후 다시 시도하세요
The server returned an invalid feedback result	서버가 잘못된 피드백 결과를 반환했습니다
Please connect a Velmora device that supports feedback first	먼저 피드백을 지원하는 Velmora 기기를 연결하세요
Network request failed	네트워크 요청에 실패했습니다
Follow failed, please check the device connection	팔로우하지 못했습니다. 기기 연결을 확인하세요
Failed to get the album list	앨범 목록을 가져오지 못했습니다
Failed to get the artist list	아티스트 목록을 가져오지 못했습니다
Unknown source	알 수 없는 출처
Network set up	네트워크 설정됨
The device address is empty	기기 주소가 비어 있습니다
The linked volume change did not take effect	연결된 볼륨 변경이 적용되지 않았습니다
WebSocket not connected, cannot send the settings command	WebSocket이 연결되지 않아 설정 명령을 보낼 수 없습니다
Unknown	알 수 없음
Unable to get the audio output information, please try again later	오디오 출력 정보를 가져올 수 없습니다. 잠시 후 다시 시도하세요
The current DSD output mode does not support volume control on this device, please adjust the volume on the downstream device	현재 DSD 출력 방식은 이 기기에서 볼륨 조절을 지원하지 않습니다. 연결된 기기에서 볼륨을 조절하세요
The current audio format does not support volume control on this device, please adjust the volume on the downstream device	현재 오디오 형식은 이 기기에서 볼륨 조절을 지원하지 않습니다. 연결된 기기에서 볼륨을 조절하세요
Fixed digital volume is on, please adjust the volume on the downstream device	디지털 고정 볼륨이 켜져 있습니다. 연결된 기기에서 볼륨을 조절하세요
Unable to get the audio pass-through state, please try again later	오디오 패스스루 상태를 가져올 수 없습니다. 잠시 후 다시 시도하세요
The audio output is in pass-through mode, the volume cannot be adjusted	오디오 출력이 패스스루 모드여서 볼륨을 조절할 수 없습니다
The device did not confirm the input switch	기기가 입력 전환을 확인하지 않았습니다
The device did not confirm the output switch	기기가 출력 전환을 확인하지 않았습니다
The device did not confirm the output gain setting	기기가 출력 게인 설정을 확인하지 않았습니다
This genre has no songs	이 장르에는 곡이 없습니다
Failed to send the play-all command	전체 재생 명령을 보내지 못했습니다
Add failed, please check device connection	추가하지 못했습니다. 기기 연결을 확인하세요
Added to favorites	즐겨찾기에 추가했습니다
Removed from favorites	즐겨찾기에서 삭제했습니다
Actions for songs of this source are not supported yet	이 소스의 곡 작업은 아직 지원되지 않습니다
Failed to get the library overview	라이브러리 개요를 가져오지 못했습니다
The device returned no removal result	기기가 삭제 결과를 반환하지 않았습니다
The removal request failed	삭제 요청에 실패했습니다
Operation failed, please check device connection	작업에 실패했습니다. 기기 연결을 확인하세요
The device's recently played protocol version does not match	기기의 최근 재생 프로토콜 버전이 일치하지 않습니다
Check for Updates	업데이트 확인
Checking	확인 중
Save failed	저장 실패
Saved	저장됨
Wi-Fi	Wi-Fi
Excellent	매우 좋음
Good	좋음
Fair	보통
Weak	약함
On	켜짐
Off	꺼짐
Connecting	연결 중
Discoverable	검색 가능
The DAC's network address is missing. Please set up its network again and retry	DAC의 네트워크 주소가 없습니다. 네트워크를 다시 설정한 후 다시 시도하세요
Device not connected. Please connect the device on the home page first	기기가 연결되지 않았습니다. 먼저 홈 화면에서 기기를 연결하세요
Connection timed out. The device does not support remote control or the network is unstable	연결 시간이 초과되었습니다. 기기가 원격 제어를 지원하지 않거나 네트워크가 불안정합니다
Screen mirroring could not recover. Please exit and open screen mirroring again	화면 미러링을 자동으로 복구하지 못했습니다. 종료한 후 화면 미러링을 다시 여세요
WebRTC start failed: the device did not respond or timed out	WebRTC 시작 실패: 기기가 응답하지 않거나 시간이 초과되었습니다
WebRTC start failed: the start request could not be sent	WebRTC 시작 실패: 시작 요청을 보내지 못했습니다
WebRTC start failed: no offer from the device	WebRTC 시작 실패: 기기에서 오퍼를 받지 못했습니다
The device rejected the answer	기기가 응답을 거부했습니다
Failed to send the answer	응답을 보내지 못했습니다
The screen mirroring service has been shut down	화면 미러링 서비스가 종료되었습니다
The screen mirroring service was shut down or the session changed while WebRTC was starting	WebRTC를 시작하는 동안 화면 미러링 서비스가 종료되었거나 세션이 바뀌었습니다
The screen mirroring service was shut down or the session changed while the connection was being set up	연결을 설정하는 동안 화면 미러링 서비스가 종료되었거나 세션이 바뀌었습니다
The WebRTC session changed; the earlier offer was dropped	WebRTC 세션이 바뀌어 이전 오퍼를 버렸습니다
The connection is not set up or the session has no ID	연결이 설정되지 않았거나 세션에 ID가 없습니다
WebRTC returned an empty answer	WebRTC가 빈 응답을 반환했습니다
Could not set up the WebRTC connection	WebRTC 연결을 설정하지 못했습니다
View the current audio path	현재 오디오 경로 보기
Spotify search results can't be played on the device yet	Spotify 검색 결과는 아직 기기에서 재생할 수 없습니다
Can't play: this song is not in the local search results	재생할 수 없음: 이 곡은 로컬 검색 결과에 없습니다
Couldn't add the local song to the play queue	로컬 곡을 재생 대기열에 추가하지 못했습니다
Couldn't replace the local play queue	로컬 재생 대기열을 교체하지 못했습니다
The local play queue was updated, but the song didn't start	로컬 재생 대기열은 업데이트되었지만 곡이 시작되지 않았습니다
Couldn't play the local song	로컬 곡을 재생하지 못했습니다
Local song search failed, please try again	로컬 곡 검색에 실패했습니다. 다시 시도해 주세요
Can't play: the KUGOU HiFi song ID is missing	재생할 수 없음: KUGOU HiFi 곡 ID가 없습니다
Can't play: this song is not in the KUGOU HiFi search results	재생할 수 없음: 이 곡은 KUGOU HiFi 검색 결과에 없습니다
Can't play: this song is not in the NetEase Cloud Music search results	재생할 수 없음: 이 곡은 NetEase Cloud Music 검색 결과에 없습니다
NetEase Cloud Music	NetEase Cloud Music
Mirroring quality: checking	미러링 품질: 확인 중
Mirroring quality: smooth	미러링 품질: 원활
Mirroring quality: fair	미러링 품질: 보통
Mirroring quality: poor	미러링 품질: 나쁨
Picture stalled	화면 멈춤
Landscape layout not ready. Please open screen mirroring again	가로 레이아웃이 준비되지 않았습니다. 화면 미러링을 다시 여세요
There are no songs in this playlist	이 플레이리스트에 곡이 없습니다
Play Duration	재생 시간
Audio Quality	음질
File Size	파일 크기
File Path	파일 경로
Stopping	중지하는 중
Playing all songs in the folder	폴더의 모든 곡을 재생합니다
Kugou anonymous access is not configured	Kugou 익명 접근이 설정되지 않았습니다
The Kugou service address is invalid: only HTTPS is supported	Kugou 서비스 주소가 올바르지 않습니다: HTTPS만 지원합니다
The Kugou credentials from the player could not be read	플레이어에서 받은 Kugou 자격 증명을 읽을 수 없습니다
Failed to load the recommendations	추천을 불러오지 못했습니다
Failed to load the categories	카테고리를 불러오지 못했습니다
Failed to load the category's songs	카테고리의 곡을 불러오지 못했습니다
Failed to load the category's albums	카테고리의 앨범을 불러오지 못했습니다
Failed to load the curated album filters	엄선 앨범 필터를 불러오지 못했습니다
Failed to load the curated albums	엄선 앨범을 불러오지 못했습니다
Failed to load the Mine page	내 페이지를 불러오지 못했습니다
Failed to load the playlist's songs	플레이리스트의 곡을 불러오지 못했습니다
Failed to load the artist	아티스트를 불러오지 못했습니다
Failed to load the popular songs	인기곡을 불러오지 못했습니다
Failed to load the artist's albums	아티스트의 앨범을 불러오지 못했습니다
Song search failed	곡 검색에 실패했습니다
Artist search failed	아티스트 검색에 실패했습니다
Album search failed	앨범 검색에 실패했습니다
Playlist search failed	플레이리스트 검색에 실패했습니다
Kugou search failed	Kugou 검색에 실패했습니다
Failed to load search suggestions	검색 제안을 불러오지 못했습니다
Loading recently played timed out	최근 재생 목록을 불러오는 시간이 초과되었습니다
The add command was sent, please wait	추가 명령을 보냈습니다. 잠시 기다려 주세요
Kugou settings are incomplete. Please set pid/pkey first	Kugou 설정이 완전하지 않습니다. 먼저 pid/pkey를 설정하세요
Kugou membership settings are incomplete. Please set pid/pkey first	Kugou 멤버십 설정이 완전하지 않습니다. 먼저 pid/pkey를 설정하세요
Failed to get the checkout address	결제 페이지 주소를 가져오지 못했습니다
The checkout address is empty	결제 페이지 주소가 비어 있습니다
The checkout request failed. Please check the network	결제 페이지 요청에 실패했습니다. 네트워크를 확인하세요
Connect a player before signing in to Kugou	Kugou에 로그인하기 전에 플레이어를 연결하세요
The player could not sign out	플레이어에서 로그아웃하지 못했습니다
Failed to pass the sign-in to the player	로그인 정보를 플레이어에 전달하지 못했습니다
Apple Music is starting playback, please wait	Apple Music에서 재생을 시작하는 중입니다. 잠시 기다려 주세요
Can't play: the Apple Music song ID is missing	재생할 수 없음: Apple Music 노래 ID가 없습니다
Can't play: this song is not in the Apple Music search results	재생할 수 없음: 이 노래는 Apple Music 검색 결과에 없습니다
Apple Music request failed: the base address must use https	Apple Music 요청 실패: 기본 주소는 https를 사용해야 합니다
Recommended Song	추천 곡
Recommended Album	추천 앨범
Recommended Artist	추천 아티스트
KUGOU HiFi Picks	KUGOU HiFi 추천
Failed to load recommendations	추천을 불러오지 못했습니다
Official	공식
Top Picks	엄선
Chinese	중국어
Rock	록
Folk	포크
Electronic	일렉트로닉
Light Music	경음악
Added to Now Playing	현재 재생 목록에 추가됨
Song info missing, unable to proceed	곡 정보가 없어 진행할 수 없습니다
Music-User-Token is missing. Please sign in on the device first	Music-User-Token이 없습니다. 먼저 기기에서 로그인하세요
Category	카테고리
Hottest	인기순
Newest	최신순
Album info missing, unable to favorite	앨범 정보가 없어 즐겨찾기할 수 없습니다
Connecting...	연결 중...
Pop	팝
Classical	클래식
Jazz	재즈
Hip-Hop	힙합
Country	컨트리
Blues	블루스
Chinese Classics	중국어 명곡
Official Picks	공식 추천
# patterns
Invalid IP address ({arg1}). Please restart the router or reconnect Wi-Fi	잘못된 IP 주소입니다({arg1}). 라우터를 다시 시작하거나 Wi-Fi에 다시 연결하세요
Network check failed: {arg1}	네트워크 확인 실패: {arg1}
IP connectivity check failed: {arg1}	IP 연결 확인 실패: {arg1}
Port and protocol check failed: {arg1}	포트 및 프로토콜 확인 실패: {arg1}
Connecting to {arg1}...	{arg1}에 연결하는 중...
Device Info - {arg1}	기기 정보 - {arg1}
Return to the device list and reconnect to {arg1}	기기 목록으로 돌아가 {arg1}에 다시 연결하세요
...and {arg1} more attributes	...외 {arg1}개 속성
Now playing: {arg1}	재생 중: {arg1}
{arg1} app is not installed. Please install it	{arg1} 앱이 설치되어 있지 않습니다. 설치하세요
Failed to request required screen mirroring permissions: {arg1}	화면 미러링에 필요한 권한을 요청하지 못했습니다: {arg1}
Error loading streaming library: {arg1}	스트리밍 라이브러리 불러오기 오류: {arg1}
Starting {arg1}...	{arg1} 시작 중...
{arg1} launch timed out. Please check device status	{arg1} 실행 시간이 초과되었습니다. 기기 상태를 확인하세요
Failed to launch {arg1}: {arg2}	{arg1} 실행 실패: {arg2}
{arg1} launched successfully	{arg1}을(를) 실행했습니다
{arg1} launch failed. Please try again	{arg1}을(를) 실행하지 못했습니다. 다시 시도하세요
Failed to start remote control: {arg1}	원격 제어를 시작하지 못했습니다: {arg1}
{arg1} is not installed. Please install it and reopen	{arg1}이(가) 설치되어 있지 않습니다. 설치 후 다시 여세요
{arg1} page is not connected yet	{arg1} 페이지는 아직 연결되지 않았습니다
{arg1} is not connected yet	{arg1}은(는) 아직 연결되지 않았습니다
Valid until {arg1}	{arg1}까지 유효
{arg1}  {arg2} songs	{arg1} {arg2}곡
{arg1} songs	{arg1}곡
{arg1} artists	아티스트 {arg1}명
{arg1} albums	앨범 {arg1}장
Default quality set: {arg1}	기본 음질 설정됨: {arg1}
Play Queue ({arg1} songs)	재생 대기열({arg1}곡)
Favorite Artists ({arg1})	즐겨찾는 아티스트({arg1})
Favorite Artists {arg1}	즐겨찾는 아티스트 {arg1}
Favorite Albums {arg1}	즐겨찾는 앨범 {arg1}
Created Playlists {arg1}	만든 플레이리스트 {arg1}
Saved Playlists {arg1}	저장한 플레이리스트 {arg1}
{arg1} Hot Songs	{arg1} 인기곡
{arg1} Featured Albums	{arg1} 대표 앨범
{arg1} Songs	{arg1}의 곡
{arg1} Albums	{arg1}의 앨범
No results found for "{arg1}"	"{arg1}"에 대한 검색 결과가 없습니다
No content found for "{arg1}"	"{arg1}"에 대한 콘텐츠가 없습니다
No library content found for "{arg1}"	보관함에 "{arg1}"에 대한 콘텐츠가 없습니다
Artist · {arg1}	아티스트 · {arg1}
Album · {arg1}	앨범 · {arg1}
Playlist · {arg1}	플레이리스트 · {arg1}
Song · {arg1}	노래 · {arg1}
Music Video · {arg1}	뮤직비디오 · {arg1}
Station · {arg1}	스테이션 · {arg1}
Content · {arg1}	콘텐츠 · {arg1}
Failed to favorite: {arg1}	즐겨찾기하지 못했습니다: {arg1}
Added to playlist: {arg1}	플레이리스트에 추가했습니다: {arg1}
Failed to add to playlist: {arg1}	플레이리스트에 추가하지 못했습니다: {arg1}
Play failed: {arg1}	재생 실패: {arg1}
Operation failed: {arg1}	작업 실패: {arg1}
Load failed: {arg1}	불러오기 실패: {arg1}
Search failed: {arg1}	검색 실패: {arg1}
Failed to load music genres: {arg1}	음악 장르를 불러오지 못했습니다: {arg1}
Failed to load rankings: {arg1}	순위를 불러오지 못했습니다: {arg1}
Failed to load featured topics: {arg1}	추천 주제를 불러오지 못했습니다: {arg1}
Failed to load hot artists: {arg1}	인기 아티스트를 불러오지 못했습니다: {arg1}
Failed to load hot songs: {arg1}	인기곡을 불러오지 못했습니다: {arg1}
Failed to load new releases: {arg1}	최신 발매를 불러오지 못했습니다: {arg1}
Failed to load categories: {arg1}	카테고리를 불러오지 못했습니다: {arg1}
Failed to load my playlists: {arg1}	내 플레이리스트를 불러오지 못했습니다: {arg1}
Failed to load more: {arg1}	더 불러오지 못했습니다: {arg1}
Failed to load content: {arg1}	콘텐츠를 불러오지 못했습니다: {arg1}
Failed to load artist details: {arg1}	아티스트 세부 정보를 불러오지 못했습니다: {arg1}
Failed to load album tracks: {arg1}	앨범 트랙을 불러오지 못했습니다: {arg1}
Failed to load playlist tracks: {arg1}	플레이리스트 트랙을 불러오지 못했습니다: {arg1}
Apple Music HTTP error: {arg1}	Apple Music HTTP 오류: {arg1}
Apple Music connection error: {arg1}	Apple Music 연결 오류: {arg1}
Apple Music request failed: {arg1}	Apple Music 요청 실패: {arg1}
Configuration error: {arg1}	구성 오류: {arg1}
Network error: {arg1}	네트워크 오류: {arg1}
Device discovery failed: {arg1}	기기 검색 실패: {arg1}
{arg1} (unavailable)	{arg1}(사용 불가)
{arg1} is not installed	{arg1}이(가) 설치되어 있지 않습니다
Too many requests. Please try again in {arg1} seconds	요청이 너무 많습니다. {arg1}초 후에 다시 시도하세요
Network request failed: {arg1}	네트워크 요청에 실패했습니다: {arg1}
Failed to read the data: {arg1}	데이터를 읽을 수 없습니다: {arg1}
The volume change for {arg1} did not take effect	{arg1}의 볼륨 변경이 적용되지 않았습니다
WebSocket operation failed: {arg1}	WebSocket 작업 실패: {arg1}
Initialization failed: {arg1}	초기화 실패: {arg1}
TimeoutException: Device firmware check timed out (timeout: {arg1})	TimeoutException: 기기 펌웨어 확인 시간이 초과되었습니다(제한 시간: {arg1})
WebRTC initialization failed: {arg1}	WebRTC 초기화 실패: {arg1}
WebRTC connection failed to start: {arg1}	WebRTC 연결을 시작하지 못했습니다: {arg1}
Jitter {arg1} ms	지터 {arg1} ms
Dropped frames +{arg1}	프레임 손실 +{arg1}
Stutters +{arg1}	끊김 +{arg1}
Playing playlist: {arg1}	플레이리스트 재생 중: {arg1}
Invalid Apple Music request path: {arg1}	잘못된 Apple Music 요청 경로: {arg1}
Failed to load recommendations: {arg1}	추천을 불러오지 못했습니다: {arg1}
Failed to load the categories: {arg1}	카테고리를 불러오지 못했습니다: {arg1}
Failed to load the curated albums: {arg1}	엄선 앨범을 불러오지 못했습니다: {arg1}
Failed to load the Mine page: {arg1}	내 페이지를 불러오지 못했습니다: {arg1}
Failed to unfavorite: {arg1}	즐겨찾기 해제 실패: {arg1}
Connected to {arg1}	{arg1}에 연결됨
Reconnecting... ({arg1}/{arg2})	다시 연결하는 중... ({arg1}/{arg2})
)~~";
}
