/*
 * Supplies the Russian translation table as one block of static text, with no parsing, lookup or
 * state of its own. The block has two sections, opened by the marker rows "# exact" and "#
 * patterns": the first pairs whole English sentences with whole Russian ones, the second pairs
 * sentences that have variable parts with templates. The function only hands out a view of that
 * block, so splitting it into rows, matching an English text and filling in the arguments are left
 * to whoever reads the view. Calls need no order or set-up, and each one yields the same
 * characters.
 */
#include "core/localization/hardcoded_ui_text_data.h"

// Russian texts of the hard-coded UI texts: "English<TAB>Russian" for every fixed English
// text, then "English form<TAB>template" for every pattern row, {arg1} and {arg2} marking the groups.
std::string_view hardcodedTranslationData_ru()
{
    // The view points into a string literal, which lives as long as the program, so callers may
    // keep it without copying. Everything up to )~~" is data: a C++ comment or stray blank line
    // added inside would become table text. Being raw, the literal keeps \n as a backslash and an
    // n, so each entry stays on one physical row, and quotes need no escaping. Row order matters
    // to a first-match reader: "Jazz Hot Songs" fits both "{arg1} Hot Songs" and the later, looser
    // "{arg1} Songs". With arg1 = Spotify and arg2 = timeout, the launch failure template gives
    // "Не удалось запустить Spotify: timeout."
    return R"~~(# exact
Confirm	Подтвердить
Cancel	Отмена
Save	Сохранить
Saving	Сохранение
Done	Готово
Retry	Повторить попытку
Refresh	Обновить
Name A-Z	Название А–Я
Name Z-A	Название Я–А
Reload	Загрузить заново
Streaming App Library	Библиотека стриминговых приложений
Loading streaming library...	Загрузка стриминговой библиотеки...
No streaming library data	Нет данных стриминговой библиотеки
Streaming Platforms	Стриминговые платформы
Cloud Storage	Облачное хранилище
Video Apps	Видеоприложения
Failed to load streaming library	Не удалось загрузить стриминговую библиотеку
Camera or microphone permission was not granted. Screen mirroring may be affected	Не предоставлено разрешение на камеру или микрофон. Это может повлиять на трансляцию экрана
Device not connected. Please connect a device and try again	Устройство не подключено. Подключите устройство и повторите попытку
Failed to send launch command. Please check the network connection	Не удалось отправить команду запуска. Проверьте сетевое подключение
Search Again	Искать снова
Clear	Очистить
More	Ещё
Collapse	Свернуть
Connect	Подключить
Manual Connect	Подключить вручную
Manual Device	Устройство вручную
Device Name (Optional)	Имя устройства (необязательно)
e.g. My Device	Например: Моё устройство
IP Address	IP-адрес
Port	Порт
Please enter IP address	Введите IP-адрес
Please enter a valid port number (1-65535)	Пожалуйста, введите действительный номер порта (1-65535).
Remote Devices	Удалённые устройства
Refresh devices	Обновить список устройств
Searching devices...	Поиск устройств...
No controllable devices found	Управляемые устройства не найдены
Make sure the remote control service is running on the device	Убедитесь, что на устройстве запущена служба удалённого управления
Make sure the device is on the same Wi-Fi network and remote control service is running	Убедитесь, что устройство находится в той же сети Wi-Fi и на нём запущена служба удалённого управления
Connection Failed	Не удалось подключиться
Connection Error	Ошибка подключения
Unable to connect to device	Не удаётся подключиться к устройству
Back	Назад
Volume	Громкость
Menu	Меню
Click to minimize/restore screen control	Нажмите, чтобы свернуть или восстановить управление экраном
Add to Play Queue	Добавить в очередь воспроизведения
Add to Playlist	Добавить в плейлист
Add to My Playlist	Добавить в мой плейлист
Add to Library	Добавить в медиатеку
View Song Details	Сведения о песне
View Artist	Перейти к исполнителю
View Album	Перейти к альбому
Favorite	В избранное
Unfavorite	Убрать из избранного
Follow	Подписаться
Following	Вы подписаны
Favorite Songs	Избранные песни
Favorite Artists	Избранные исполнители
Favorite Albums	Избранные альбомы
Recently Played	Недавно прослушанное
Artist	Исполнитель
Album	Альбом
Songs	Песни
Song Name	Название песни
Format	Формат
Path	Путь
Playlist	Плейлист
City Rankings	Рейтинги городов
Artist Rankings	Рейтинг исполнителей
Song Rankings	Рейтинг песен
Hot Songs Ranking	Рейтинг популярных песен
Hot Chart	Хит-парад
Featured Albums	Избранные альбомы
Featured Songs	Избранные песни
Weekly Top 100	Топ-100 недели
Top Playlist Rankings	Рейтинг популярных плейлистов
Top Album Rankings	Рейтинг популярных альбомов
Global	Весь мир
Mainland China	Материковый Китай
Hong Kong	Гонконг
South Korea	Южная Корея
Japan	Япония
United States	США
United Kingdom	Великобритания
France	Франция
Germany	Германия
Australia	Австралия
Singapore	Сингапур
Canada	Канада
Brazil	Бразилия
India	Индия
Mexico	Мексика
Recently Added	Недавно добавленные
Library	Медиатека
Subpage	Подстраница
Home	Главная
Rankings	Рейтинги
Genres	Жанры
For You	Для вас
Featured Topics	Тематические подборки
New Releases	Новые релизы
Hot Artists	Популярные исполнители
Categories	Категории
Your Library	Ваша медиатека
Top Results	Лучшие результаты
Music Videos	Музыкальные клипы
Stations	Радиостанции
Content	Контент
Music	Музыка
♪	♪
Unknown Title	Неизвестное название
Unknown Track	Неизвестный трек
Unknown Playlist	Неизвестный плейлист
No tracks in this playlist	В этом плейлисте нет треков
No search content	Нет содержимого для поиска
Enter a keyword	Введите ключевое слово
No search suggestions	Нет подсказок для поиска
No search results	Ничего не найдено
No artist info	Нет сведений об исполнителе
No album info	Нет сведений об альбоме
Artist information is empty, unable to load details	Сведения об исполнителе пусты, не удаётся загрузить подробности
Album ID is empty, unable to load tracks	ID альбома пуст, не удаётся загрузить треки
Playlist ID is empty, unable to load tracks	ID плейлиста пуст, не удаётся загрузить треки
Apple Music returned empty data	Apple Music вернул пустые данные
Apple Music request timed out	Истекло время ожидания запроса к Apple Music
Music-User-Token is missing	Отсутствует Music-User-Token
Developer Token is missing	Отсутствует Developer Token
No tracks available to add	Нет треков для добавления
No playable tracks for this artist	Нет доступных для воспроизведения треков этого исполнителя
No tracks available to add for this artist	Нет треков этого исполнителя для добавления
No playable tracks for this album	Нет доступных для воспроизведения треков в этом альбоме
No tracks available to add for this album	Нет треков из этого альбома для добавления
No playable tracks in this playlist	Нет доступных для воспроизведения треков в этом плейлисте
No tracks available to add in this playlist	Нет треков из этого плейлиста для добавления
Added to My Playlist	Добавлено в мой плейлист
Failed to add to My Playlist	Не удалось добавить в мой плейлист
Added to Library	Добавлено в медиатеку
Failed to add to Library	Не удалось добавить в медиатеку
Added to play queue	Добавлено в очередь воспроизведения
Failed to add to play queue	Не удалось добавить в очередь воспроизведения
Playlist ID is empty, unable to add to library	ID плейлиста пуст, не удаётся добавить в медиатеку
Album ID is empty, unable to add to library	ID альбома пуст, не удаётся добавить в медиатеку
Artist ID is empty, unable to add to library	ID исполнителя пуст, не удаётся добавить в медиатеку
Please configure Music-User-Token first	Сначала настройте Music-User-Token
Configure the Developer Token in lib/applemusic/data/config/apple_music_local_config first	Сначала настройте Developer Token в lib/applemusic/data/config/apple_music_local_config
Library search requires Music-User-Token. Configure it in lib/applemusic/data/config/apple_music_local_config first	Для поиска в медиатеке нужен Music-User-Token. Сначала настройте его в lib/applemusic/data/config/apple_music_local_config
Please configure WebDAV in the Files app first	Сначала настройте WebDAV в приложении «Файлы»
Unnamed Category	Категория без названия
Search History	История поиска
Recent Searches	Недавние запросы
Search	Поиск
Log In	Войти
Verification Code	Код подтверждения
Get Code	Получить код
Please enter phone number	Введите номер телефона
Please enter a valid phone number	Введите правильный номер телефона
Please enter verification code	Введите код подтверждения
Verification code sent	Код подтверждения отправлен
Failed to send verification code	Не удалось отправить код подтверждения
Login successful	Вход выполнен
Login failed	Не удалось войти
Tap to retry after configuration	Нажмите, чтобы повторить после настройки
Enter keywords to start searching	Введите ключевые слова, чтобы начать поиск
Artists, songs, albums, playlists	Исполнители, песни, альбомы, плейлисты
Artists, songs, playlists...	Исполнители, песни, плейлисты...
View More Songs	Больше песен
View More Albums	Больше альбомов
View More Playlists	Больше плейлистов
View More Artists	Больше исполнителей
Unknown Artist	Неизвестный исполнитель
Unknown Album	Неизвестный альбом
Unknown Song	Неизвестная песня
Editor Picks	Выбор редакции
Selected Albums	Отобранные альбомы
Recommended Playlists	Рекомендуемые плейлисты
Immersive Recommended Playlists	Рекомендуемые иммерсивные плейлисты
No songs	Нет песен
No category content	Нет содержимого в этой категории
No music genres	Нет музыкальных жанров
No recommendations	Нет рекомендаций
Hot New Albums	Популярные новые альбомы
Hi-Res Exclusive	Эксклюзивно в Hi-Res
Master Quality	Мастер-качество
Ultra Master	Ультра-мастер
Master	Мастер
HD Surround	HD-объёмный звук
High Quality	Высокое качество
Standard	Стандартное
Dolby Atmos	Dolby Atmos
Spatial Audio	Пространственное аудио
Lossless Quality	Качество без потерь
Lossy Quality	Качество с потерями
Album Recommendations	Рекомендуемые альбомы
Burn-in Test Discs	Диски для прогрева аппаратуры
Surround Immersive	Иммерсивный объёмный звук
Hi-Fi Audio	Hi-Fi-звук
Recommended	Рекомендуем
No tracks in this album	В этом альбоме нет треков
No songs in this album	В этом альбоме нет песен
No songs for this artist	У этого исполнителя нет песен
No content	Нет содержимого
No albums	Нет альбомов
No created playlists	Нет созданных плейлистов
My playlists are empty	Мои плейлисты пусты
Created Playlist	Созданный плейлист
No playlists	Нет плейлистов
No filters	Нет фильтров
Loading filters...	Загрузка фильтров...
Album Filters	Фильтры альбомов
Filter >	Фильтр >
Reset	Сбросить
Hot Songs	Популярные песни
No hot songs	Нет популярных песен
Artist Bio	Об исполнителе
No artist introduction available	Описание исполнителя отсутствует
Artist Details	Сведения об исполнителе
Select Artist	Выбрать исполнителя
Already on artist details	Вы уже на странице исполнителя
Already on artist songs	Вы уже на странице песен исполнителя
Already on album details	Вы уже на странице альбома
Album Details	Сведения об альбоме
Category Details	Сведения о категории
My Playlist	Мой плейлист
Failed to load favorite songs	Не удалось загрузить избранные песни
Failed to load favorite artists	Не удалось загрузить избранных исполнителей
Failed to load favorite albums	Не удалось загрузить избранные альбомы
Artist info missing, unable to play	Нет сведений об исполнителе, воспроизведение невозможно
Artist info missing, unable to open	Нет сведений об исполнителе, открыть невозможно
Artist info missing, unable to add	Нет сведений об исполнителе, добавить невозможно
Song info missing, unable to play	Нет сведений о песне, воспроизведение невозможно
Song info missing, unable to favorite	Нет сведений о песне, добавить в избранное невозможно
Song info missing, unable to add	Нет сведений о песне, добавить невозможно
Song info missing, unable to add to library	Нет сведений о песне, добавить в медиатеку нельзя
Song info missing, unable to add to playlist	Нет сведений о песне, добавить в плейлист нельзя
Artist info error	Ошибка в сведениях об исполнителе
Song info error	Ошибка в сведениях о песне
Album info error	Ошибка в сведениях об альбоме
Playlist info error	Ошибка в данных плейлиста
Artist info unavailable	Сведения об исполнителе недоступны
Artist info is loading, please try again later	Сведения об исполнителе загружаются, повторите попытку позже
Artist details are not connected yet	Страница исполнителя пока не подключена
Album info unavailable	Сведения об альбоме недоступны
Album details are not connected yet	Страница альбома пока не подключена
Album info missing, unable to open	Нет сведений об альбоме, открыть невозможно
Album info missing, unable to play	Нет сведений об альбоме, воспроизведение невозможно
Album info missing, unable to add	Нет сведений об альбоме, добавить невозможно
Album playback failed	Не удалось воспроизвести альбом
Playlist info missing, unable to open	Нет сведений о плейлисте, открыть невозможно
Playlist info missing, unable to play	Нет сведений о плейлисте, воспроизведение невозможно
Playlist info missing, unable to add	Нет сведений о плейлисте, добавить невозможно
Banner content info missing, unable to open	Нет сведений о баннере, открыть невозможно
Content info missing, unable to open	Нет сведений о содержимом, открыть невозможно
Play command sent	Команда воспроизведения отправлена
Playlist added to play queue	Плейлист добавлен в очередь воспроизведения
Album added to play queue	Альбом добавлен в очередь воспроизведения
Added to playlist	Добавлено в плейлист
Failed to add to playlist	Не удалось добавить в плейлист
Operation failed	Не удалось выполнить операцию
Song playback failed	Не удалось воспроизвести песню
Failed to favorite album	Не удалось добавить альбом в избранное
Failed to unfavorite album	Не удалось убрать альбом из избранного
Failed to favorite playlist	Не удалось добавить плейлист в избранное
Failed to unfavorite playlist	Не удалось убрать плейлист из избранного
Failed to favorite artist	Не удалось добавить исполнителя в избранное
Failed to unfavorite artist	Не удалось убрать исполнителя из избранного
Favorited	В избранном
Adding folder	Добавление папки
Folder added	Папка добавлена
Playing	Воспроизведение
Failed to favorite	Не удалось добавить в избранное
New Playlist	Новый плейлист
Enter playlist name	Введите название плейлиста
Playlist created	Плейлист создан
Playlist updated	Плейлист обновлён
Playlist deleted	Плейлист удалён
Unnamed Playlist	Плейлист без названия
Switch Account >	Сменить аккаунт >
Failed to log out of the current account	Не удалось выйти из текущего аккаунта
Enter username	Введите имя пользователя
Username	Имя пользователя
Avatar	Аватар
Default Quality	Качество по умолчанию
Edit Username	Изменить имя пользователя
Nickname updated	Никнейм обновлён
Failed to update nickname	Не удалось обновить никнейм
Nickname cannot be empty	Никнейм не может быть пустым
Avatar updated	Аватар обновлён
Failed to update avatar	Не удалось обновить аватар
Please sign in first	Сначала войдите в аккаунт
Avatar image is empty	Изображение аватара пустое
Failed to upload avatar	Не удалось загрузить аватар
Unexpected avatar upload result	Неожиданный результат загрузки аватара
Avatar must be at least 100x100	Размер аватара должен быть не меньше 100x100
Unable to read avatar image	Не удаётся прочитать изображение аватара
Unable to parse avatar image	Не удаётся обработать изображение аватара
Avatar image cannot exceed 500 KB	Изображение аватара не может превышать 500 КБ
Failed to set default quality	Не удалось установить качество по умолчанию
Failed to load default quality	Не удалось загрузить качество по умолчанию
Native lossless DSD hardware decoding with more musical detail	Нативное аппаратное декодирование DSD без потерь с большей детализацией музыки
192 kHz Ultra Master	Ультра-мастер 192 кГц
High-precision sampling with professional reference sound	Высокоточная дискретизация и профессиональное эталонное звучание
96 kHz Master	Мастер 96 кГц
Precise decoding for authentic detail	Точное декодирование для достоверной детализации
Lossless (FLAC)	Без потерь (FLAC)
Trial	Пробное прослушивание
Massive high-quality music library	Огромная библиотека музыки высокого качества
Subscribe	Оформить подписку
Renew	Продлить
No favorite songs	Нет избранных песен
No favorite artists	Нет избранных исполнителей
No recent playback	Нет недавних прослушиваний
Search failed. Please try again later	Ошибка поиска. Повторите попытку позже
All	Все
Lossless	Без потерь
Dolby	Dolby
Default Sort	Сортировка по умолчанию
Smart Sort	Умная сортировка
Publish Time	Дата выхода
Album Quality	Качество альбома
Popularity	Популярность
Sort By	Сортировка
Category info error	Ошибка в сведениях о категории
Invalid playlist ID	Неверный ID плейлиста
Checkout	Оплата
Invalid checkout address	Неверный адрес страницы оплаты
Failed to open checkout	Не удалось открыть страницу оплаты
Page load failed. Please try again later	Не удалось загрузить страницу. Повторите попытку позже
No app found to handle this payment method	Не найдено приложение для этого способа оплаты
Please insert a disc on the device	Вставьте диск в устройство
Device not connected	Устройство не подключено
Unable to get drive status	Не удаётся получить состояние привода
Drive status abnormal	Неисправное состояние привода
Locate current playback	Перейти к текущему треку
Back to Device List	Назад к списку устройств
Device Properties:	Свойства устройства:
Device not connected, please connect first	Устройство не подключено, сначала подключите его
Device is not connected correctly, please check it	Устройство подключено неправильно, проверьте его
Play failed, please check device connection	Ошибка воспроизведения, проверьте подключение к устройству
Play failed. Please use screen mirroring on the device	Ошибка воспроизведения. Используйте трансляцию экрана на устройстве
Direct playback on this computer is not supported. Please operate on the device	Прямое воспроизведение на этом компьютере не поддерживается. Используйте устройство
Failed to get server list	Не удалось получить список серверов
Failed to get folder list	Не удалось получить список папок
Kugou sign-in details are missing. Please set userid/token first	Отсутствуют данные входа Kugou. Сначала укажите userid/token
Removed from play queue	Удалено из очереди воспроизведения
Loading music list...	Загрузка списка музыки...
Loading album list...	Загрузка списка альбомов...
Loading artist list...	Загрузка списка исполнителей...
Load failed	Ошибка загрузки
Play All	Воспроизвести все
Play queue is empty\nAdd songs from the Music page	Очередь воспроизведения пуста\nДобавьте песни со страницы «Музыка».
Device not connected, unable to favorite album	Устройство не подключено, не удаётся добавить альбом в избранное
Device not connected, unable to favorite genre	Устройство не подключено, не удаётся добавить жанр в избранное
Favoriting album...	Добавление альбома в избранное...
Favoriting genre...	Добавление жанра в избранное...
Unfavoriting...	Удаление из избранного...
Failed to send favorite album command	Не удалось отправить команду добавления альбома в избранное
Failed to send favorite genre command	Не удалось отправить команду добавления жанра в избранное
DAC volume control failed	Не удалось изменить громкость ЦАП
DAC mute control failed	Не удалось выключить звук ЦАП
DAC connection failed	Не удалось подключиться к ЦАП
Please connect this computer to the network before connecting the DAC	Подключите этот компьютер к сети, прежде чем подключать ЦАП
This computer and the DAC are not on the same network. Please configure the network again	Этот компьютер и ЦАП находятся в разных сетях. Настройте сеть заново
Set Up Network Again	Настроить сеть заново
Not connected to Wi-Fi. Please turn on Wi-Fi and join the local network	Нет подключения к Wi-Fi. Включите Wi-Fi и подключитесь к локальной сети
Could not get an IP address. Please check the Wi-Fi connection or restart the router	Не удалось получить IP-адрес. Проверьте подключение к Wi-Fi или перезапустите роутер
Local network OK	Локальная сеть в порядке
IP connectivity OK	IP-связь в порядке
Device IP unreachable (all attempts timed out). Please check:\n1. Whether the device is turned on\n2. Whether the device IP has changed\n3. The router's firewall settings	IP-адрес устройства недоступен (все попытки завершились по тайм-ауту). Проверьте:\n1. Включено ли устройство\n2. Не изменился ли IP-адрес устройства\n3. Настройки брандмауэра роутера
Port and protocol OK	Порт и протокол в порядке
TCP connection refused. Possible causes:\n1. The device service has not started\n2. The device service crashed\n3. The port number is incorrect	TCP-соединение отклонено. Возможные причины:\n1. Служба устройства не запущена\n2. Служба устройства аварийно завершилась\n3. Неверный номер порта
The DAC Bluetooth address is missing. Please set up the network again and reconnect	Отсутствует Bluetooth-адрес DAC. Настройте сеть заново и подключитесь снова
The DAC is unreachable right now. Please make sure the phone and the device are on the same Wi-Fi and try again	DAC временно недоступен. Убедитесь, что телефон и устройство подключены к одной сети Wi-Fi, и повторите попытку
The Wi-Fi password contains characters the device cannot receive	Пароль Wi-Fi содержит символы, которые устройство не может принять
The DAC certificate has changed. Please set up the network again and reconnect	Сертификат DAC изменился. Настройте сеть заново и подключитесь снова
No data	Нет данных
Rename	Переименовать
Network Status	Состояние сети
Bluetooth	Bluetooth
Device Info	Сведения об устройстве
Host Name	Имя хоста
Connected	Подключено
Reconnect	Переподключить
Bluetooth Name	Имя Bluetooth
Connection Status	Состояние подключения
Network Connection	Сетевое подключение
Network Name	Имя сети
MAC Address	MAC-адрес
Signal Strength	Уровень сигнала
Firmware Version	Версия прошивки
Device Model	Модель устройства
Privacy Policy	Политика конфиденциальности
Scanned	Отсканировано
Scanning	Сканирование
Scan interrupted	Сканирование прервано
Scan failed	Ошибка сканирования
Expired	Истёк срок действия
The play queue is still loading, please locate again shortly	Очередь воспроизведения ещё загружается, повторите поиск чуть позже
The current song is not in the play queue	Текущей композиции нет в очереди воспроизведения
Could not locate the current song, please try again later	Не удалось найти текущую композицию, повторите попытку позже
Removing Apple Music favorites from here is not supported yet	Удаление избранного Apple Music отсюда пока не поддерживается
Static	Статичный
AI lyric timestamps may be imprecise.\nWhen enabled, auto-scroll is disabled\nfor easier reading.	Временные метки текста, созданные ИИ, могут быть неточными.\nПри включении автопрокрутка отключается,\nчтобы было удобнее читать.
Please connect a device first	Сначала подключите устройство
Unable to get streaming app status right now	Сейчас не удаётся получить состояние стримингового приложения
This favorites category is not supported	Эта категория избранного не поддерживается
Failed to load local favorites	Не удалось загрузить локальное избранное
Failed to load playlists	Не удалось загрузить плейлисты
Failed to load albums	Не удалось загрузить альбомы
Failed to load artists	Не удалось загрузить исполнителей
Invalid recently played pagination parameters	Неверные параметры постраничной загрузки недавно прослушанного
The recently played pagination cursor did not advance	Курсор постраничной загрузки недавно прослушанного не сдвинулся
Failed to load recently played items	Не удалось загрузить недавно прослушанное
Sign in to Apple Music on the device first	Сначала войдите в Apple Music на устройстве
Unable to verify Apple Music sign-in status right now	Сейчас не удаётся проверить вход в Apple Music
This Apple Music category is not supported	Эта категория Apple Music не поддерживается
NetEase Cloud Music is not supported in this version	NetEase Cloud Music не поддерживается в этой версии
Unable to verify NetEase Cloud Music sign-in status right now	Сейчас не удаётся проверить вход в NetEase Cloud Music
Sign in to NetEase Cloud Music on the device first	Сначала войдите в NetEase Cloud Music на устройстве
Failed to check NetEase Cloud Music sign-in status	Не удалось проверить вход в NetEase Cloud Music
This NetEase Cloud Music category is not supported	Эта категория NetEase Cloud Music не поддерживается
Failed to load NetEase Cloud Music favorites	Не удалось загрузить избранное NetEase Cloud Music
KUGOU HiFi is not supported in this version	KUGOU HiFi не поддерживается в этой версии
Sign in to KUGOU HiFi first	Сначала войдите в KUGOU HiFi
This KUGOU HiFi category is not supported	Эта категория KUGOU HiFi не поддерживается
Your sign-in session has expired	Срок действия сеанса истёк
The current device does not support this feature	Текущее устройство не поддерживает эту функцию
Failed to check favorites status	Не удалось проверить состояние избранного
Failed to load more items	Не удалось загрузить больше элементов
Failed to load favorites	Не удалось загрузить избранное
Request timed out. Please try again	Истекло время ожидания запроса. Повторите попытку
Playback is currently unavailable	Воспроизведение сейчас недоступно
This item cannot be played right now	Этот элемент сейчас нельзя воспроизвести
Playback failed. Please try again later	Ошибка воспроизведения. Повторите попытку позже
Invalid song information	Неверные сведения о песне
Invalid song path	Неверный путь к песне
This song source is not supported	Этот источник песен не поддерживается
NetEase Cloud Music playback failed	Ошибка воспроизведения NetEase Cloud Music
Apple Music sign-in status check timed out	Истекло время проверки входа в Apple Music
Failed to check Apple Music sign-in status	Не удалось проверить вход в Apple Music
Failed to load Apple Music favorites	Не удалось загрузить избранное Apple Music
Failed to check KUGOU HiFi sign-in status	Не удалось проверить вход в KUGOU HiFi
Failed to load KUGOU HiFi favorites	Не удалось загрузить избранное KUGOU HiFi
Apple Music playback failed	Ошибка воспроизведения Apple Music
KUGOU HiFi playback failed	Ошибка воспроизведения KUGOU HiFi
Remove from playlist	Удалить из плейлиста
Confirm removal	Подтвердить удаление
Are you sure you want to remove this song from the playlist?	Удалить эту песню из плейлиста?
Remove	Удалить
Removed from playlist	Удалено из плейлиста
Failed to remove the song. Please check the device connection	Не удалось удалить песню. Проверьте подключение к устройству
An error occurred while removing the song	При удалении песни произошла ошибка
Close	Закрыть
Local Network Permission Required	Требуется доступ к локальной сети
This app needs local network access to discover and connect to devices.\n\nIf permission was denied, open Settings > Privacy & Security > Local Network and enable access for this app.\n\nThe app will scan for devices again when you return.	Этому приложению нужен доступ к локальной сети, чтобы находить устройства и подключаться к ним.\n\nЕсли доступ был запрещён, откройте «Настройки > Конфиденциальность и безопасность > Локальная сеть» и разрешите доступ для этого приложения.\n\nКогда вы вернётесь, приложение снова выполнит поиск устройств.
Not Now	Не сейчас
Go to Settings	Перейти в настройки
Waiting for local network permission...	Ожидание доступа к локальной сети...
Permission granted. Scanning for devices again...	Доступ предоставлен. Повторный поиск устройств...
Input Source	Источник входа
Output Port	Выходной порт
Select Input Source	Выбор источника входа
Select Output Port	Выбор выходного порта
No input sources are available	Нет доступных источников входа
Failed to switch input source	Не удалось переключить источник входа
Failed to switch output port	Не удалось переключить выходной порт
Not connected	Не подключено
Important Firmware Update Available	Доступно важное обновление прошивки
New Firmware Available	Доступна новая прошивка
Device firmware update is unavailable	Обновление прошивки устройства недоступно
The device firmware is up to date	Прошивка устройства обновлена до последней версии
Failed to check device firmware	Не удалось проверить прошивку устройства
The device did not return a valid firmware check result	Устройство не вернуло корректный результат проверки прошивки
The firmware update has started and the device will restart shortly	Обновление прошивки началось, устройство скоро перезагрузится
Failed to start the device firmware update	Не удалось запустить обновление прошивки устройства
The device will restart during the update. Keep it powered on and connected to the network.	Во время обновления устройство перезагрузится. Не отключайте его от питания и сети.
Today's submission limit has been reached. Please try again tomorrow	Дневной лимит отправок исчерпан. Повторите попытку завтра
Diagnostic log storage for this device is full. Please wait for older logs to expire and try again	Хранилище журналов диагностики этого устройства заполнено. Дождитесь удаления старых журналов и повторите попытку
The platform's diagnostic log storage is temporarily full. Please try again later	Хранилище журналов диагностики платформы временно заполнено. Повторите попытку позже
Too many submissions from this network. Please try again later	Слишком много отправок из этой сети. Повторите попытку позже
This device's identity could not be verified. Please reconnect the device and try again	Не удалось подтвердить подлинность этого устройства. Переподключите устройство и повторите попытку
The server returned an invalid feedback result	Сервер вернул недопустимый результат отзыва
Please connect a Velmora device that supports feedback first	Сначала подключите устройство Velmora с поддержкой отзывов
Network request failed	Сетевой запрос не выполнен
Follow failed, please check the device connection	Не удалось подписаться, проверьте подключение устройства
Failed to get the album list	Не удалось получить список альбомов
Failed to get the artist list	Не удалось получить список исполнителей
Unknown source	Неизвестный источник
Network set up	Сеть настроена
The device address is empty	Адрес устройства пуст
The linked volume change did not take effect	Изменение связанной громкости не применилось
WebSocket not connected, cannot send the settings command	WebSocket не подключён, не удаётся отправить команду настройки
Unknown	Неизвестно
Unable to get the audio output information, please try again later	Не удалось получить сведения об аудиовыходе, повторите попытку позже
The current DSD output mode does not support volume control on this device, please adjust the volume on the downstream device	Текущий режим вывода DSD не поддерживает регулировку громкости на этом устройстве, регулируйте громкость на подключённом устройстве
The current audio format does not support volume control on this device, please adjust the volume on the downstream device	Текущий аудиоформат не поддерживает регулировку громкости на этом устройстве, регулируйте громкость на подключённом устройстве
Fixed digital volume is on, please adjust the volume on the downstream device	Включена фиксированная цифровая громкость, регулируйте громкость на подключённом устройстве
Unable to get the audio pass-through state, please try again later	Не удалось получить состояние прямой передачи звука, повторите попытку позже
The audio output is in pass-through mode, the volume cannot be adjusted	Аудиовыход в режиме прямой передачи, громкость нельзя изменить
The device did not confirm the input switch	Устройство не подтвердило переключение входа
The device did not confirm the output switch	Устройство не подтвердило переключение выхода
The device did not confirm the output gain setting	Устройство не подтвердило усиление выхода
This genre has no songs	В этом жанре нет композиций
Failed to send the play-all command	Не удалось отправить команду «Воспроизвести все»
Add failed, please check device connection	Не удалось добавить, проверьте подключение устройства
Added to favorites	Добавлено в избранное
Removed from favorites	Удалено из избранного
Actions for songs of this source are not supported yet	Действия для композиций из этого источника пока не поддерживаются
Failed to get the library overview	Не удалось получить обзор медиатеки
The device returned no removal result	Устройство не вернуло результат удаления
The removal request failed	Запрос на удаление не выполнен
Operation failed, please check device connection	Операция не выполнена, проверьте подключение устройства
The device's recently played protocol version does not match	Версия протокола недавно воспроизведённого на устройстве не совпадает
Check for Updates	Проверить обновления
Checking	Проверка
Save failed	Не удалось сохранить
Saved	Сохранено
Wi-Fi	Wi-Fi
Excellent	Отличный
Good	Хороший
Fair	Средний
Weak	Слабый
On	Включено
Off	Выключено
Connecting	Подключение
Discoverable	Видимый
The DAC's network address is missing. Please set up its network again and retry	Отсутствует сетевой адрес DAC. Настройте его сеть заново и повторите попытку
Device not connected. Please connect the device on the home page first	Устройство не подключено. Сначала подключите устройство на главной странице
Connection timed out. The device does not support remote control or the network is unstable	Время подключения истекло. Устройство не поддерживает удалённое управление или сеть нестабильна
Screen mirroring could not recover. Please exit and open screen mirroring again	Не удалось восстановить трансляцию экрана. Выйдите и снова откройте трансляцию экрана
WebRTC start failed: the device did not respond or timed out	Не удалось запустить WebRTC: устройство не ответило вовремя
WebRTC start failed: the start request could not be sent	Не удалось запустить WebRTC: не удалось отправить запрос на запуск
WebRTC start failed: no offer from the device	Не удалось запустить WebRTC: предложение от устройства не получено
The device rejected the answer	Устройство отклонило ответ
Failed to send the answer	Не удалось отправить ответ
The screen mirroring service has been shut down	Служба трансляции экрана остановлена
The screen mirroring service was shut down or the session changed while WebRTC was starting	Служба трансляции экрана остановлена или сеанс сменился во время запуска WebRTC
The screen mirroring service was shut down or the session changed while the connection was being set up	Служба трансляции экрана остановлена или сеанс сменился во время установки соединения
The WebRTC session changed; the earlier offer was dropped	Сеанс WebRTC сменился; прежнее предложение отброшено
The connection is not set up or the session has no ID	Соединение не установлено или у сеанса нет идентификатора
WebRTC returned an empty answer	WebRTC вернул пустой ответ
Could not set up the WebRTC connection	Не удалось установить соединение WebRTC
View the current audio path	Показать текущий аудиотракт
Spotify search results can't be played on the device yet	Результаты поиска Spotify пока нельзя воспроизвести на устройстве
Can't play: this song is not in the local search results	Невозможно воспроизвести: этой песни нет в локальных результатах поиска
Couldn't add the local song to the play queue	Не удалось добавить локальную песню в очередь воспроизведения
Couldn't replace the local play queue	Не удалось заменить локальную очередь воспроизведения
The local play queue was updated, but the song didn't start	Локальная очередь воспроизведения обновлена, но песня не запустилась
Couldn't play the local song	Не удалось воспроизвести локальную песню
Local song search failed, please try again	Не удалось найти локальные песни, повторите попытку
Can't play: the KUGOU HiFi song ID is missing	Невозможно воспроизвести: отсутствует ID песни KUGOU HiFi
Can't play: this song is not in the KUGOU HiFi search results	Невозможно воспроизвести: этой песни нет в результатах поиска KUGOU HiFi
Can't play: this song is not in the NetEase Cloud Music search results	Невозможно воспроизвести: этой песни нет в результатах поиска NetEase Cloud Music
NetEase Cloud Music	NetEase Cloud Music
Mirroring quality: checking	Качество трансляции: проверка
Mirroring quality: smooth	Качество трансляции: плавно
Mirroring quality: fair	Качество трансляции: средне
Mirroring quality: poor	Качество трансляции: плохо
Picture stalled	Изображение застыло
Landscape layout not ready. Please open screen mirroring again	Горизонтальный макет не готов. Снова откройте трансляцию экрана
There are no songs in this playlist	В этом плейлисте нет песен
Play Duration	Длительность воспроизведения
Audio Quality	Качество звука
File Size	Размер файла
File Path	Путь к файлу
Stopping	Остановка
Playing all songs in the folder	Воспроизводятся все песни папки
Kugou anonymous access is not configured	Анонимный доступ к Kugou не настроен
The Kugou service address is invalid: only HTTPS is supported	Адрес сервиса Kugou недействителен: поддерживается только HTTPS
The Kugou credentials from the player could not be read	Не удалось прочитать учётные данные Kugou, полученные от плеера
Failed to load the recommendations	Не удалось загрузить рекомендации
Failed to load the categories	Не удалось загрузить категории
Failed to load the category's songs	Не удалось загрузить песни категории
Failed to load the category's albums	Не удалось загрузить альбомы категории
Failed to load the curated album filters	Не удалось загрузить фильтры избранных альбомов
Failed to load the curated albums	Не удалось загрузить избранные альбомы
Failed to load the Mine page	Не удалось загрузить страницу «Моё»
Failed to load the playlist's songs	Не удалось загрузить песни плейлиста
Failed to load the artist	Не удалось загрузить исполнителя
Failed to load the popular songs	Не удалось загрузить популярные песни
Failed to load the artist's albums	Не удалось загрузить альбомы исполнителя
Song search failed	Не удалось найти песни
Artist search failed	Не удалось найти исполнителей
Album search failed	Не удалось найти альбомы
Playlist search failed	Не удалось найти плейлисты
Kugou search failed	Поиск в Kugou не удался
Failed to load search suggestions	Не удалось загрузить подсказки поиска
Loading recently played timed out	Истекло время загрузки недавно прослушанного
The add command was sent, please wait	Команда добавления отправлена, подождите
Kugou settings are incomplete. Please set pid/pkey first	Настройки Kugou неполные. Сначала задайте pid/pkey
Kugou membership settings are incomplete. Please set pid/pkey first	Настройки подписки Kugou неполные. Сначала задайте pid/pkey
Failed to get the checkout address	Не удалось получить адрес страницы оплаты
The checkout address is empty	Адрес страницы оплаты пуст
The checkout request failed. Please check the network	Запрос страницы оплаты не выполнен. Проверьте сеть
Connect a player before signing in to Kugou	Подключите плеер перед входом в Kugou
The player could not sign out	Плееру не удалось выйти из аккаунта
Failed to pass the sign-in to the player	Не удалось передать вход на плеер
Apple Music is starting playback, please wait	Apple Music запускает воспроизведение, подождите
Can't play: the Apple Music song ID is missing	Невозможно воспроизвести: отсутствует ID трека Apple Music
Can't play: this song is not in the Apple Music search results	Невозможно воспроизвести: этого трека нет в результатах поиска Apple Music
Apple Music request failed: the base address must use https	Ошибка запроса Apple Music: базовый адрес должен использовать https
Recommended Song	Рекомендуемая песня
Recommended Album	Рекомендуемый альбом
Recommended Artist	Рекомендуемый исполнитель
KUGOU HiFi Picks	Подборка KUGOU HiFi
Failed to load recommendations	Не удалось загрузить рекомендации
Official	Официальное
Top Picks	Лучшее
Chinese	Китайское
Rock	Рок
Folk	Фолк
Electronic	Электроника
Light Music	Лёгкая музыка
Added to Now Playing	Добавлено в текущее воспроизведение
Song info missing, unable to proceed	Нет данных о треке, действие невозможно
Music-User-Token is missing. Please sign in on the device first	Отсутствует Music-User-Token. Сначала войдите на устройстве
Category	Категория
Hottest	Самые популярные
Newest	Новые
Album info missing, unable to favorite	Нет данных об альбоме, нельзя добавить в избранное
Connecting...	Подключение...
Pop	Поп
Classical	Классика
Jazz	Джаз
Hip-Hop	Хип-хоп
Country	Кантри
Blues	Блюз
Chinese Classics	Китайская классика
Official Picks	Официальная подборка
# patterns
Invalid IP address ({arg1}). Please restart the router or reconnect Wi-Fi	Недопустимый IP-адрес ({arg1}). Перезапустите роутер или переподключитесь к Wi-Fi
Network check failed: {arg1}	Сбой проверки сети: {arg1}
IP connectivity check failed: {arg1}	Сбой проверки IP-связи: {arg1}
Port and protocol check failed: {arg1}	Сбой проверки порта и протокола: {arg1}
Connecting to {arg1}...	Подключение к {arg1}...
Device Info - {arg1}	Сведения об устройстве — {arg1}
Return to the device list and reconnect to {arg1}	Вернитесь к списку устройств и снова подключитесь к {arg1}
...and {arg1} more attributes	...и ещё атрибутов: {arg1}
Now playing: {arg1}	Сейчас играет: {arg1}
{arg1} app is not installed. Please install it	Приложение {arg1} не установлено. Установите его
Failed to request required screen mirroring permissions: {arg1}	Не удалось запросить разрешения для трансляции экрана: {arg1}.
Error loading streaming library: {arg1}	Ошибка загрузки стриминговой библиотеки: {arg1}.
Starting {arg1}...	Запуск {arg1}...
{arg1} launch timed out. Please check device status	Истекло время запуска {arg1}. Проверьте состояние устройства
Failed to launch {arg1}: {arg2}	Не удалось запустить {arg1}: {arg2}.
{arg1} launched successfully	{arg1} успешно запущено
{arg1} launch failed. Please try again	Не удалось запустить {arg1}. Повторите попытку
Failed to start remote control: {arg1}	Не удалось запустить удалённое управление: {arg1}.
{arg1} is not installed. Please install it and reopen	{arg1} не установлено. Установите и откройте снова
{arg1} page is not connected yet	Страница {arg1} пока не подключена
{arg1} is not connected yet	{arg1} пока не подключено
Valid until {arg1}	Действует до {arg1}
{arg1}  {arg2} songs	{arg1} {arg2} песен
{arg1} songs	Песен: {arg1}
{arg1} artists	Исполнителей: {arg1}
{arg1} albums	Альбомов: {arg1}
Default quality set: {arg1}	Качество по умолчанию: {arg1}
Play Queue ({arg1} songs)	Очередь воспроизведения (песен: {arg1})
Favorite Artists ({arg1})	Избранные исполнители ({arg1})
Favorite Artists {arg1}	Избранные исполнители {arg1}
Favorite Albums {arg1}	Избранные альбомы {arg1}
Created Playlists {arg1}	Созданные плейлисты {arg1}
Saved Playlists {arg1}	Сохранённые плейлисты {arg1}
{arg1} Hot Songs	{arg1}: популярные песни
{arg1} Featured Albums	{arg1}: избранные альбомы
{arg1} Songs	{arg1}: песни
{arg1} Albums	{arg1}: альбомы
No results found for "{arg1}"	По запросу «{arg1}» ничего не найдено
No content found for "{arg1}"	По запросу «{arg1}» нет содержимого
No library content found for "{arg1}"	В медиатеке нет содержимого по запросу «{arg1}»
Artist · {arg1}	Исполнитель · {arg1}
Album · {arg1}	Альбом · {arg1}
Playlist · {arg1}	Плейлист · {arg1}
Song · {arg1}	Песня · {arg1}
Music Video · {arg1}	Клип · {arg1}
Station · {arg1}	Станция · {arg1}
Content · {arg1}	Контент · {arg1}
Failed to favorite: {arg1}	Не удалось добавить в избранное: {arg1}.
Added to playlist: {arg1}	Добавлено в плейлист: {arg1}
Failed to add to playlist: {arg1}	Не удалось добавить в плейлист: {arg1}.
Play failed: {arg1}	Ошибка воспроизведения: {arg1}.
Operation failed: {arg1}	Не удалось выполнить операцию: {arg1}.
Load failed: {arg1}	Ошибка загрузки: {arg1}.
Search failed: {arg1}	Ошибка поиска: {arg1}.
Failed to load music genres: {arg1}	Не удалось загрузить музыкальные жанры: {arg1}.
Failed to load rankings: {arg1}	Не удалось загрузить рейтинги: {arg1}.
Failed to load featured topics: {arg1}	Не удалось загрузить тематические подборки: {arg1}.
Failed to load hot artists: {arg1}	Не удалось загрузить популярных исполнителей: {arg1}.
Failed to load hot songs: {arg1}	Не удалось загрузить популярные песни: {arg1}.
Failed to load new releases: {arg1}	Не удалось загрузить новые релизы: {arg1}.
Failed to load categories: {arg1}	Не удалось загрузить категории: {arg1}.
Failed to load my playlists: {arg1}	Не удалось загрузить мои плейлисты: {arg1}.
Failed to load more: {arg1}	Не удалось загрузить больше: {arg1}.
Failed to load content: {arg1}	Не удалось загрузить содержимое: {arg1}.
Failed to load artist details: {arg1}	Не удалось загрузить сведения об исполнителе: {arg1}.
Failed to load album tracks: {arg1}	Не удалось загрузить треки альбома: {arg1}.
Failed to load playlist tracks: {arg1}	Не удалось загрузить треки плейлиста: {arg1}.
Apple Music HTTP error: {arg1}	Ошибка HTTP Apple Music: {arg1}.
Apple Music connection error: {arg1}	Ошибка подключения к Apple Music: {arg1}.
Apple Music request failed: {arg1}	Ошибка запроса к Apple Music: {arg1}.
Configuration error: {arg1}	Ошибка конфигурации: {arg1}.
Network error: {arg1}	Ошибка сети: {arg1}.
Device discovery failed: {arg1}	Не удалось обнаружить устройства: {arg1}.
{arg1} (unavailable)	{arg1} (недоступно)
{arg1} is not installed	{arg1} не установлено
Too many requests. Please try again in {arg1} seconds	Слишком много запросов. Повторите попытку через {arg1} с
Network request failed: {arg1}	Сетевой запрос не выполнен: {arg1}
Failed to read the data: {arg1}	Не удалось прочитать данные: {arg1}
The volume change for {arg1} did not take effect	Изменение громкости для {arg1} не применилось
WebSocket operation failed: {arg1}	Ошибка операции WebSocket: {arg1}
Initialization failed: {arg1}	Ошибка инициализации: {arg1}
TimeoutException: Device firmware check timed out (timeout: {arg1})	TimeoutException: истекло время проверки прошивки устройства (лимит: {arg1})
WebRTC initialization failed: {arg1}	Ошибка инициализации WebRTC: {arg1}
WebRTC connection failed to start: {arg1}	Не удалось запустить соединение WebRTC: {arg1}
Jitter {arg1} ms	Джиттер {arg1} мс
Dropped frames +{arg1}	Потеряно кадров +{arg1}
Stutters +{arg1}	Рывки +{arg1}
Playing playlist: {arg1}	Воспроизводится плейлист: {arg1}
Invalid Apple Music request path: {arg1}	Недопустимый путь запроса Apple Music: {arg1}
Failed to load recommendations: {arg1}	Не удалось загрузить рекомендации: {arg1}
Failed to load the categories: {arg1}	Не удалось загрузить категории: {arg1}
Failed to load the curated albums: {arg1}	Не удалось загрузить избранные альбомы: {arg1}
Failed to load the Mine page: {arg1}	Не удалось загрузить страницу «Моё»: {arg1}
Failed to unfavorite: {arg1}	Не удалось удалить из избранного: {arg1}
Connected to {arg1}	Подключено к {arg1}
Reconnecting... ({arg1}/{arg2})	Переподключение... ({arg1}/{arg2})
)~~";
}
