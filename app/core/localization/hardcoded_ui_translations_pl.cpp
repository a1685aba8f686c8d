/*
 * Hands out one compile-time text block holding the Polish side of the UI translations, with no
 * parsing, lookup or state of its own. The block is split by two marker lines, "# exact" and then
 * "# patterns", so a row's meaning depends on which marker it stands under. The caller gets a view
 * straight into the literal, which lives for the whole program, so nothing is allocated, copied or
 * freed, and repeated calls return the same content.
 */
#include "core/localization/hardcoded_ui_text_data.h"

// Polish texts of the hard-coded UI texts: "English<TAB>Polish" for every fixed English
// text, then "English form<TAB>template" for every pattern row, {arg1} and {arg2} marking the groups.
std::string_view hardcodedTranslationData_pl()
{
    // The raw literal ends only at )~~", so quotes and parentheses in rows need no escaping, and
    // the marker starts right after the opening parenthesis to avoid an empty first line. Escapes
    // are not processed: \n in a row stays a backslash and an n, while a real line break ends the
    // row. Keep exactly one real tab per row, and leave the English side untouched, including case
    // and double spaces: "{arg1} songs" gives "{arg1} utworów", but "{arg1} Songs" gives "Utwory:
    // {arg1}". Placeholders may move within the Polish text, yet each must keep its number.
    return R"~~(# exact
Confirm	Potwierdź
Cancel	Anuluj
Save	Zapisz
Saving	Zapisywanie
Done	Gotowe
Retry	Spróbuj ponownie
Refresh	Odśwież
Name A-Z	Nazwa A-Z
Name Z-A	Nazwa Z-A
Reload	Wczytaj ponownie
Streaming App Library	Biblioteka aplikacji streamingowych
Loading streaming library...	Wczytywanie biblioteki streamingowej...
No streaming library data	Brak danych biblioteki streamingowej
Streaming Platforms	Platformy streamingowe
Cloud Storage	Dysk w chmurze
Video Apps	Aplikacje wideo
Failed to load streaming library	Nie udało się wczytać biblioteki streamingowej
Camera or microphone permission was not granted. Screen mirroring may be affected	Nie przyznano uprawnień do kamery lub mikrofonu. Może to wpłynąć na dublowanie ekranu
Device not connected. Please connect a device and try again	Urządzenie nie jest połączone. Połącz urządzenie i spróbuj ponownie
Failed to send launch command. Please check the network connection	Nie udało się wysłać polecenia uruchomienia. Sprawdź połączenie sieciowe
Search Again	Szukaj ponownie
Clear	Wyczyść
More	Więcej
Collapse	Zwiń
Connect	Połącz
Manual Connect	Połącz ręcznie
Manual Device	Urządzenie ręczne
Device Name (Optional)	Nazwa urządzenia (opcjonalnie)
e.g. My Device	np. Moje urządzenie
IP Address	Adres IP
Port	Port
Please enter IP address	Wprowadź adres IP
Please enter a valid port number (1-65535)	Proszę wprowadzić prawidłowy numer portu (1-65535)
Remote Devices	Urządzenia zdalne
Refresh devices	Odśwież urządzenia
Searching devices...	Wyszukiwanie urządzeń...
No controllable devices found	Nie znaleziono urządzeń do sterowania
Make sure the remote control service is running on the device	Upewnij się, że na urządzeniu działa usługa zdalnego sterowania
Make sure the device is on the same Wi-Fi network and remote control service is running	Upewnij się, że urządzenie jest w tej samej sieci Wi-Fi i działa na nim usługa zdalnego sterowania
Connection Failed	Połączenie nieudane
Connection Error	Błąd połączenia
Unable to connect to device	Nie można połączyć się z urządzeniem
Back	Wstecz
Volume	Głośność
Menu	Menu
Click to minimize/restore screen control	Kliknij, aby zminimalizować/przywrócić sterowanie ekranem
Add to Play Queue	Dodaj do kolejki odtwarzania
Add to Playlist	Dodaj do playlisty
Add to My Playlist	Dodaj do mojej playlisty
Add to Library	Dodaj do biblioteki
View Song Details	Pokaż szczegóły utworu
View Artist	Pokaż wykonawcę
View Album	Pokaż album
Favorite	Dodaj do ulubionych
Unfavorite	Usuń z ulubionych
Follow	Obserwuj
Following	Obserwujesz
Favorite Songs	Ulubione utwory
Favorite Artists	Ulubieni wykonawcy
Favorite Albums	Ulubione albumy
Recently Played	Ostatnio odtwarzane
Artist	Wykonawca
Album	Album
Songs	Utwory
Song Name	Nazwa utworu
Format	Format
Path	Ścieżka
Playlist	Playlista
City Rankings	Rankingi miast
Artist Rankings	Ranking wykonawców
Song Rankings	Ranking utworów
Hot Songs Ranking	Ranking popularnych utworów
Hot Chart	Lista przebojów
Featured Albums	Wyróżnione albumy
Featured Songs	Wyróżnione utwory
Weekly Top 100	Tygodniowe Top 100
Top Playlist Rankings	Ranking popularnych playlist
Top Album Rankings	Ranking popularnych albumów
Global	Cały świat
Mainland China	Chiny kontynentalne
Hong Kong	Hongkong
South Korea	Korea Południowa
Japan	Japonia
United States	Stany Zjednoczone
United Kingdom	Wielka Brytania
France	Francja
Germany	Niemcy
Australia	Australia
Singapore	Singapur
Canada	Kanada
Brazil	Brazylia
India	Indie
Mexico	Meksyk
Recently Added	Ostatnio dodane
Library	Biblioteka
Subpage	Podstrona
Home	Strona główna
Rankings	Rankingi
Genres	Gatunki
For You	Dla Ciebie
Featured Topics	Polecane tematy
New Releases	Nowości
Hot Artists	Popularni wykonawcy
Categories	Kategorie
Your Library	Twoja biblioteka
Top Results	Najlepsze wyniki
Music Videos	Teledyski
Stations	Stacje
Content	Zawartość
Music	Muzyka
♪	♪
Unknown Title	Nieznany tytuł
Unknown Track	Nieznany utwór
Unknown Playlist	Nieznana playlista
No tracks in this playlist	Brak utworów na tej playliście
No search content	Brak treści wyszukiwania
Enter a keyword	Wpisz słowo kluczowe
No search suggestions	Brak podpowiedzi wyszukiwania
No search results	Brak wyników wyszukiwania
No artist info	Brak informacji o wykonawcy
No album info	Brak informacji o albumie
Artist information is empty, unable to load details	Informacje o wykonawcy są puste, nie można wczytać szczegółów
Album ID is empty, unable to load tracks	Identyfikator albumu jest pusty, nie można wczytać utworów
Playlist ID is empty, unable to load tracks	Identyfikator playlisty jest pusty, nie można wczytać utworów
Apple Music returned empty data	Apple Music zwróciło puste dane
Apple Music request timed out	Upłynął limit czasu żądania do Apple Music
Music-User-Token is missing	Brak Music-User-Token
Developer Token is missing	Brak Developer Token
No tracks available to add	Brak utworów do dodania
No playable tracks for this artist	Brak utworów tego wykonawcy do odtworzenia
No tracks available to add for this artist	Brak utworów tego wykonawcy do dodania
No playable tracks for this album	Brak utworów z tego albumu do odtworzenia
No tracks available to add for this album	Brak utworów z tego albumu do dodania
No playable tracks in this playlist	Brak utworów z tej playlisty do odtworzenia
No tracks available to add in this playlist	Brak utworów z tej playlisty do dodania
Added to My Playlist	Dodano do mojej playlisty
Failed to add to My Playlist	Nie udało się dodać do mojej playlisty
Added to Library	Dodano do biblioteki
Failed to add to Library	Nie udało się dodać do biblioteki
Added to play queue	Dodano do kolejki odtwarzania
Failed to add to play queue	Nie udało się dodać do kolejki odtwarzania
Playlist ID is empty, unable to add to library	Identyfikator playlisty jest pusty, nie można dodać do biblioteki
Album ID is empty, unable to add to library	Identyfikator albumu jest pusty, nie można dodać do biblioteki
Artist ID is empty, unable to add to library	Identyfikator wykonawcy jest pusty, nie można dodać do biblioteki
Please configure Music-User-Token first	Najpierw skonfiguruj Music-User-Token
Configure the Developer Token in lib/applemusic/data/config/apple_music_local_config first	Najpierw skonfiguruj Developer Token w lib/applemusic/data/config/apple_music_local_config
Library search requires Music-User-Token. Configure it in lib/applemusic/data/config/apple_music_local_config first	Wyszukiwanie w bibliotece wymaga Music-User-Token. Najpierw skonfiguruj go w lib/applemusic/data/config/apple_music_local_config
Please configure WebDAV in the Files app first	Najpierw skonfiguruj WebDAV w aplikacji Pliki
Unnamed Category	Kategoria bez nazwy
Search History	Historia wyszukiwania
Recent Searches	Ostatnie wyszukiwania
Search	Szukaj
Log In	Zaloguj się
Verification Code	Kod weryfikacyjny
Get Code	Pobierz kod
Please enter phone number	Wprowadź numer telefonu
Please enter a valid phone number	Wprowadź prawidłowy numer telefonu
Please enter verification code	Wprowadź kod weryfikacyjny
Verification code sent	Wysłano kod weryfikacyjny
Failed to send verification code	Nie udało się wysłać kodu weryfikacyjnego
Login successful	Zalogowano
Login failed	Logowanie nieudane
Tap to retry after configuration	Dotknij, aby spróbować ponownie po konfiguracji
Enter keywords to start searching	Wpisz słowa kluczowe, aby rozpocząć wyszukiwanie
Artists, songs, albums, playlists	Wykonawcy, utwory, albumy, playlisty
Artists, songs, playlists...	Wykonawcy, utwory, playlisty...
View More Songs	Więcej utworów
View More Albums	Więcej albumów
View More Playlists	Więcej playlist
View More Artists	Więcej wykonawców
Unknown Artist	Nieznany wykonawca
Unknown Album	Nieznany album
Unknown Song	Nieznany utwór
Editor Picks	Wybór redakcji
Selected Albums	Wybrane albumy
Recommended Playlists	Polecane playlisty
Immersive Recommended Playlists	Polecane playlisty immersyjne
No songs	Brak utworów
No category content	Brak treści w tej kategorii
No music genres	Brak gatunków muzycznych
No recommendations	Brak rekomendacji
Hot New Albums	Popularne nowe albumy
Hi-Res Exclusive	Wyłącznie Hi-Res
Master Quality	Jakość master
Ultra Master	Ultra master
Master	Master
HD Surround	Dźwięk przestrzenny HD
High Quality	Wysoka jakość
Standard	Standardowa
Dolby Atmos	Dolby Atmos
Spatial Audio	Dźwięk przestrzenny
Lossless Quality	Jakość bezstratna
Lossy Quality	Jakość stratna
Album Recommendations	Polecane albumy
Burn-in Test Discs	Płyty testowe do wygrzewania
Surround Immersive	Immersyjny dźwięk przestrzenny
Hi-Fi Audio	Dźwięk Hi-Fi
Recommended	Polecane
No tracks in this album	Brak utworów w tym albumie
No songs in this album	Brak piosenek w tym albumie
No songs for this artist	Brak utworów tego wykonawcy
No content	Brak treści
No albums	Brak albumów
No created playlists	Brak utworzonych playlist
My playlists are empty	Moje playlisty są puste
Created Playlist	Utworzona playlista
No playlists	Brak playlist
No filters	Brak filtrów
Loading filters...	Wczytywanie filtrów...
Album Filters	Filtry albumów
Filter >	Filtruj >
Reset	Resetuj
Hot Songs	Popularne utwory
No hot songs	Brak popularnych utworów
Artist Bio	Biografia wykonawcy
No artist introduction available	Brak biografii wykonawcy
Artist Details	Szczegóły wykonawcy
Select Artist	Wybierz wykonawcę
Already on artist details	Już jesteś w szczegółach wykonawcy
Already on artist songs	Już jesteś w utworach wykonawcy
Already on album details	Już jesteś w szczegółach albumu
Album Details	Szczegóły albumu
Category Details	Szczegóły kategorii
My Playlist	Moja playlista
Failed to load favorite songs	Nie udało się wczytać ulubionych utworów
Failed to load favorite artists	Nie udało się wczytać ulubionych wykonawców
Failed to load favorite albums	Nie udało się wczytać ulubionych albumów
Artist info missing, unable to play	Brak informacji o wykonawcy, nie można odtworzyć
Artist info missing, unable to open	Brak informacji o wykonawcy, nie można otworzyć
Artist info missing, unable to add	Brak informacji o wykonawcy, nie można dodać
Song info missing, unable to play	Brak informacji o utworze, nie można odtworzyć
Song info missing, unable to favorite	Brak informacji o utworze, nie można dodać do ulubionych
Song info missing, unable to add	Brak informacji o utworze, nie można dodać
Song info missing, unable to add to library	Brak informacji o utworze, nie można dodać do biblioteki
Song info missing, unable to add to playlist	Brak informacji o utworze, nie można dodać do playlisty
Artist info error	Błąd informacji o wykonawcy
Song info error	Błąd informacji o utworze
Album info error	Błąd informacji o albumie
Playlist info error	Błąd informacji o playliście
Artist info unavailable	Informacje o wykonawcy są niedostępne
Artist info is loading, please try again later	Wczytywanie informacji o wykonawcy, spróbuj ponownie później
Artist details are not connected yet	Szczegóły wykonawcy nie są jeszcze dostępne
Album info unavailable	Informacje o albumie są niedostępne
Album details are not connected yet	Szczegóły albumu nie są jeszcze dostępne
Album info missing, unable to open	Brak informacji o albumie, nie można otworzyć
Album info missing, unable to play	Brak informacji o albumie, nie można odtworzyć
Album info missing, unable to add	Brak informacji o albumie, nie można dodać
Album playback failed	Nie udało się odtworzyć albumu
Playlist info missing, unable to open	Brak informacji o playliście, nie można otworzyć
Playlist info missing, unable to play	Brak informacji o playliście, nie można odtworzyć
Playlist info missing, unable to add	Brak informacji o playliście, nie można dodać
Banner content info missing, unable to open	Brak informacji o banerze, nie można otworzyć
Content info missing, unable to open	Brak informacji o treści, nie można otworzyć
Play command sent	Wysłano polecenie odtwarzania
Playlist added to play queue	Dodano playlistę do kolejki odtwarzania
Album added to play queue	Dodano album do kolejki odtwarzania
Added to playlist	Dodano do playlisty
Failed to add to playlist	Nie udało się dodać do playlisty
Operation failed	Operacja nie powiodła się
Song playback failed	Nie udało się odtworzyć utworu
Failed to favorite album	Nie udało się dodać albumu do ulubionych
Failed to unfavorite album	Nie udało się usunąć albumu z ulubionych
Failed to favorite playlist	Nie udało się dodać playlisty do ulubionych
Failed to unfavorite playlist	Nie udało się usunąć playlisty z ulubionych
Failed to favorite artist	Nie udało się dodać wykonawcy do ulubionych
Failed to unfavorite artist	Nie udało się usunąć wykonawcy z ulubionych
Favorited	Dodano do ulubionych
Adding folder	Dodawanie folderu
Folder added	Dodano folder
Playing	Odtwarzanie
Failed to favorite	Nie udało się dodać do ulubionych
New Playlist	Nowa playlista
Enter playlist name	Wpisz nazwę playlisty
Playlist created	Utworzono playlistę
Playlist updated	Zaktualizowano playlistę
Playlist deleted	Usunięto playlistę
Unnamed Playlist	Playlista bez nazwy
Switch Account >	Przełącz konto >
Failed to log out of the current account	Nie udało się wylogować z bieżącego konta
Enter username	Wpisz nazwę użytkownika
Username	Nazwa użytkownika
Avatar	Awatar
Default Quality	Domyślna jakość
Edit Username	Edytuj nazwę użytkownika
Nickname updated	Zaktualizowano pseudonim
Failed to update nickname	Nie udało się zaktualizować pseudonimu
Nickname cannot be empty	Pseudonim nie może być pusty
Avatar updated	Zaktualizowano awatar
Failed to update avatar	Nie udało się zaktualizować awatara
Please sign in first	Najpierw się zaloguj
Avatar image is empty	Obraz awatara jest pusty
Failed to upload avatar	Nie udało się przesłać awatara
Unexpected avatar upload result	Nieoczekiwany wynik przesyłania awatara
Avatar must be at least 100x100	Awatar musi mieć co najmniej 100x100
Unable to read avatar image	Nie można odczytać obrazu awatara
Unable to parse avatar image	Nie można przetworzyć obrazu awatara
Avatar image cannot exceed 500 KB	Obraz awatara nie może przekraczać 500 KB
Failed to set default quality	Nie udało się ustawić domyślnej jakości
Failed to load default quality	Nie udało się wczytać domyślnej jakości
Native lossless DSD hardware decoding with more musical detail	Natywne bezstratne sprzętowe dekodowanie DSD z większą ilością muzycznych szczegółów
192 kHz Ultra Master	Ultra master 192 kHz
High-precision sampling with professional reference sound	Precyzyjne próbkowanie i profesjonalne brzmienie referencyjne
96 kHz Master	Master 96 kHz
Precise decoding for authentic detail	Precyzyjne dekodowanie dla autentycznych szczegółów
Lossless (FLAC)	Bezstratnie (FLAC)
Trial	Wersja próbna
Massive high-quality music library	Ogromna biblioteka muzyki wysokiej jakości
Subscribe	Subskrybuj
Renew	Odnów
No favorite songs	Brak ulubionych utworów
No favorite artists	Brak ulubionych wykonawców
No recent playback	Brak ostatnio odtwarzanych
Search failed. Please try again later	Wyszukiwanie nie powiodło się. Spróbuj ponownie później
All	Wszystko
Lossless	Bezstratne
Dolby	Dolby
Default Sort	Domyślne sortowanie
Smart Sort	Inteligentne sortowanie
Publish Time	Data wydania
Album Quality	Jakość albumu
Popularity	Popularność
Sort By	Sortuj według
Category info error	Błąd informacji o kategorii
Invalid playlist ID	Nieprawidłowy identyfikator playlisty
Checkout	Kasa
Invalid checkout address	Nieprawidłowy adres kasy
Failed to open checkout	Nie udało się otworzyć kasy
Page load failed. Please try again later	Nie udało się wczytać strony. Spróbuj ponownie później
No app found to handle this payment method	Nie znaleziono aplikacji obsługującej tę metodę płatności
Please insert a disc on the device	Włóż płytę do urządzenia
Device not connected	Urządzenie nie jest połączone
Unable to get drive status	Nie można odczytać stanu napędu
Drive status abnormal	Nieprawidłowy stan napędu
Locate current playback	Przejdź do bieżącego utworu
Back to Device List	Wróć do listy urządzeń
Device Properties:	Właściwości urządzenia:
Device not connected, please connect first	Urządzenie nie jest połączone, najpierw je połącz
Device is not connected correctly, please check it	Urządzenie nie jest prawidłowo połączone, sprawdź je
Play failed, please check device connection	Odtwarzanie nie powiodło się, sprawdź połączenie z urządzeniem
Play failed. Please use screen mirroring on the device	Odtwarzanie nie powiodło się. Użyj dublowania ekranu na urządzeniu
Direct playback on this computer is not supported. Please operate on the device	Bezpośrednie odtwarzanie na tym komputerze nie jest obsługiwane. Obsługuj urządzenie
Failed to get server list	Nie udało się pobrać listy serwerów
Failed to get folder list	Nie udało się pobrać listy folderów
Kugou sign-in details are missing. Please set userid/token first	Brak danych logowania Kugou. Najpierw ustaw userid/token
Removed from play queue	Usunięto z kolejki odtwarzania
Loading music list...	Wczytywanie listy muzyki...
Loading album list...	Wczytywanie listy albumów...
Loading artist list...	Wczytywanie listy wykonawców...
Load failed	Wczytywanie nie powiodło się
Play All	Odtwórz wszystko
Play queue is empty\nAdd songs from the Music page	Kolejka odtwarzania jest pusta\nDodaj utwory ze strony Muzyka
Device not connected, unable to favorite album	Urządzenie nie jest połączone, nie można dodać albumu do ulubionych
Device not connected, unable to favorite genre	Urządzenie nie jest połączone, nie można dodać gatunku do ulubionych
Favoriting album...	Dodawanie albumu do ulubionych...
Favoriting genre...	Dodawanie gatunku do ulubionych...
Unfavoriting...	Usuwanie z ulubionych...
Failed to send favorite album command	Nie udało się wysłać polecenia dodania albumu do ulubionych
Failed to send favorite genre command	Nie udało się wysłać polecenia dodania gatunku do ulubionych
DAC volume control failed	Nie udało się zmienić głośności DAC
DAC mute control failed	Nie udało się wyciszyć DAC
DAC connection failed	Nie udało się połączyć z DAC
Please connect this computer to the network before connecting the DAC	Połącz ten komputer z siecią przed połączeniem z DAC
This computer and the DAC are not on the same network. Please configure the network again	Ten komputer i DAC nie są w tej samej sieci. Skonfiguruj sieć ponownie
Set Up Network Again	Skonfiguruj sieć ponownie
Not connected to Wi-Fi. Please turn on Wi-Fi and join the local network	Brak połączenia z Wi-Fi. Włącz Wi-Fi i połącz się z siecią lokalną
Could not get an IP address. Please check the Wi-Fi connection or restart the router	Nie udało się uzyskać adresu IP. Sprawdź połączenie Wi-Fi lub uruchom ponownie router
Local network OK	Sieć lokalna działa poprawnie
IP connectivity OK	Łączność IP działa poprawnie
Device IP unreachable (all attempts timed out). Please check:\n1. Whether the device is turned on\n2. Whether the device IP has changed\n3. The router's firewall settings	Adres IP urządzenia jest nieosiągalny (wszystkie próby przekroczyły limit czasu). Sprawdź:\n1. Czy urządzenie jest włączone\n2. Czy adres IP urządzenia się nie zmienił\n3. Ustawienia zapory routera
Port and protocol OK	Port i protokół działają poprawnie
TCP connection refused. Possible causes:\n1. The device service has not started\n2. The device service crashed\n3. The port number is incorrect	Połączenie TCP odrzucone. Możliwe przyczyny:\n1. Usługa urządzenia nie została uruchomiona\n2. Usługa urządzenia uległa awarii\n3. Numer portu jest nieprawidłowy
The DAC Bluetooth address is missing. Please set up the network again and reconnect	Brak adresu Bluetooth DAC. Skonfiguruj sieć ponownie i połącz się jeszcze raz
The DAC is unreachable right now. Please make sure the phone and the device are on the same Wi-Fi and try again	DAC jest chwilowo nieosiągalny. Upewnij się, że telefon i urządzenie są w tej samej sieci Wi-Fi, i spróbuj ponownie
The Wi-Fi password contains characters the device cannot receive	Hasło Wi-Fi zawiera znaki, których urządzenie nie może odebrać
The DAC certificate has changed. Please set up the network again and reconnect	Certyfikat DAC się zmienił. Skonfiguruj sieć ponownie i połącz się jeszcze raz
No data	Brak danych
Rename	Zmień nazwę
Network Status	Stan sieci
Bluetooth	Bluetooth
Device Info	Informacje o urządzeniu
Host Name	Nazwa hosta
Connected	Połączono
Reconnect	Połącz ponownie
Bluetooth Name	Nazwa Bluetooth
Connection Status	Stan połączenia
Network Connection	Połączenie sieciowe
Network Name	Nazwa sieci
MAC Address	Adres MAC
Signal Strength	Siła sygnału
Firmware Version	Wersja oprogramowania sprzętowego
Device Model	Model urządzenia
Privacy Policy	Polityka prywatności
Scanned	Zeskanowano
Scanning	Skanowanie
Scan interrupted	Skanowanie przerwane
Scan failed	Skanowanie nie powiodło się
Expired	Wygasło
The play queue is still loading, please locate again shortly	Kolejka odtwarzania wciąż się wczytuje, spróbuj ponownie za chwilę
The current song is not in the play queue	Bieżącego utworu nie ma w kolejce odtwarzania
Could not locate the current song, please try again later	Nie udało się odnaleźć bieżącego utworu, spróbuj ponownie później
Removing Apple Music favorites from here is not supported yet	Usuwanie ulubionych Apple Music stąd nie jest jeszcze obsługiwane
Static	Statyczne
AI lyric timestamps may be imprecise.\nWhen enabled, auto-scroll is disabled\nfor easier reading.	Znaczniki czasu tekstów generowane przez AI mogą być niedokładne.\nPo włączeniu automatyczne przewijanie jest wyłączone,\naby łatwiej czytać oryginał.
Please connect a device first	Najpierw połącz urządzenie
Unable to get streaming app status right now	Nie można teraz sprawdzić stanu aplikacji streamingowej
This favorites category is not supported	Ta kategoria ulubionych nie jest obsługiwana
Failed to load local favorites	Nie udało się wczytać lokalnych ulubionych
Failed to load playlists	Nie udało się wczytać playlist
Failed to load albums	Nie udało się wczytać albumów
Failed to load artists	Nie udało się wczytać wykonawców
Invalid recently played pagination parameters	Nieprawidłowe parametry stronicowania ostatnio odtwarzanych
The recently played pagination cursor did not advance	Kursor stronicowania ostatnio odtwarzanych nie przesunął się
Failed to load recently played items	Nie udało się wczytać ostatnio odtwarzanych
Sign in to Apple Music on the device first	Najpierw zaloguj się do Apple Music na urządzeniu
Unable to verify Apple Music sign-in status right now	Nie można teraz sprawdzić stanu logowania do Apple Music
This Apple Music category is not supported	Ta kategoria Apple Music nie jest obsługiwana
NetEase Cloud Music is not supported in this version	NetEase Cloud Music nie jest obsługiwany w tej wersji
Unable to verify NetEase Cloud Music sign-in status right now	Nie można teraz sprawdzić stanu logowania do NetEase Cloud Music
Sign in to NetEase Cloud Music on the device first	Najpierw zaloguj się do NetEase Cloud Music na urządzeniu
Failed to check NetEase Cloud Music sign-in status	Nie udało się sprawdzić stanu logowania do NetEase Cloud Music
This NetEase Cloud Music category is not supported	Ta kategoria NetEase Cloud Music nie jest obsługiwana
Failed to load NetEase Cloud Music favorites	Nie udało się wczytać ulubionych z NetEase Cloud Music
KUGOU HiFi is not supported in this version	KUGOU HiFi nie jest obsługiwany w tej wersji
Sign in to KUGOU HiFi first	Najpierw zaloguj się do KUGOU HiFi
This KUGOU HiFi category is not supported	Ta kategoria KUGOU HiFi nie jest obsługiwana
Your sign-in session has expired	Twoja sesja logowania wygasła
The current device does not support this feature	Bieżące urządzenie nie obsługuje tej funkcji
Failed to check favorites status	Nie udało się sprawdzić stanu ulubionych
Failed to load more items	Nie udało się wczytać kolejnych elementów
Failed to load favorites	Nie udało się wczytać ulubionych
Request timed out. Please try again	Upłynął limit czasu żądania. Spróbuj ponownie
Playback is currently unavailable	Odtwarzanie jest obecnie niedostępne
This item cannot be played right now	Tego elementu nie można teraz odtworzyć
Playback failed. Please try again later	Odtwarzanie nie powiodło się. Spróbuj ponownie później
Invalid song information	Nieprawidłowe informacje o utworze
Invalid song path	Nieprawidłowa ścieżka utworu
This song source is not supported	To źródło utworów nie jest obsługiwane
NetEase Cloud Music playback failed	Odtwarzanie z NetEase Cloud Music nie powiodło się
Apple Music sign-in status check timed out	Upłynął limit czasu sprawdzania logowania do Apple Music
Failed to check Apple Music sign-in status	Nie udało się sprawdzić stanu logowania do Apple Music
Failed to load Apple Music favorites	Nie udało się wczytać ulubionych z Apple Music
Failed to check KUGOU HiFi sign-in status	Nie udało się sprawdzić stanu logowania do KUGOU HiFi
Failed to load KUGOU HiFi favorites	Nie udało się wczytać ulubionych z KUGOU HiFi
Apple Music playback failed	Odtwarzanie z Apple Music nie powiodło się
KUGOU HiFi playback failed	Odtwarzanie z KUGOU HiFi nie powiodło się
Remove from playlist	Usuń z playlisty
Confirm removal	Potwierdź usunięcie
Are you sure you want to remove this song from the playlist?	Czy na pewno chcesz usunąć ten utwór z playlisty?
Remove	Usuń
Removed from playlist	Usunięto z playlisty
Failed to remove the song. Please check the device connection	Nie udało się usunąć utworu. Sprawdź połączenie z urządzeniem
An error occurred while removing the song	Wystąpił błąd podczas usuwania utworu
Close	Zamknij
Local Network Permission Required	Wymagane uprawnienie do sieci lokalnej
This app needs local network access to discover and connect to devices.\n\nIf permission was denied, open Settings > Privacy & Security > Local Network and enable access for this app.\n\nThe app will scan for devices again when you return.	Ta aplikacja potrzebuje dostępu do sieci lokalnej, aby wykrywać urządzenia i łączyć się z nimi.\n\nJeśli odmówiono uprawnienia, otwórz Ustawienia > Prywatność i ochrona > Sieć lokalna i włącz dostęp dla tej aplikacji.\n\nPo powrocie aplikacja ponownie wyszuka urządzenia.
Not Now	Nie teraz
Go to Settings	Przejdź do ustawień
Waiting for local network permission...	Oczekiwanie na uprawnienie do sieci lokalnej...
Permission granted. Scanning for devices again...	Przyznano uprawnienie. Ponowne wyszukiwanie urządzeń...
Input Source	Źródło wejścia
Output Port	Port wyjściowy
Select Input Source	Wybierz źródło wejścia
Select Output Port	Wybierz port wyjściowy
No input sources are available	Brak dostępnych źródeł wejścia
Failed to switch input source	Nie udało się przełączyć źródła wejścia
Failed to switch output port	Nie udało się przełączyć portu wyjściowego
Not connected	Nie połączono
Important Firmware Update Available	Dostępna ważna aktualizacja oprogramowania sprzętowego
New Firmware Available	Dostępne nowe oprogramowanie sprzętowe
Device firmware update is unavailable	Aktualizacja oprogramowania sprzętowego urządzenia jest niedostępna
The device firmware is up to date	Oprogramowanie sprzętowe urządzenia jest aktualne
Failed to check device firmware	Nie udało się sprawdzić oprogramowania sprzętowego urządzenia
The device did not return a valid firmware check result	Urządzenie nie zwróciło prawidłowego wyniku sprawdzenia oprogramowania sprzętowego
The firmware update has started and the device will restart shortly	Aktualizacja oprogramowania sprzętowego rozpoczęła się, urządzenie wkrótce uruchomi się ponownie
Failed to start the device firmware update	Nie udało się rozpocząć aktualizacji oprogramowania sprzętowego urządzenia
The device will restart during the update. Keep it powered on and connected to the network.	Urządzenie uruchomi się ponownie podczas aktualizacji. Nie wyłączaj go i nie odłączaj od sieci.
Today's submission limit has been reached. Please try again tomorrow	Osiągnięto dzisiejszy limit zgłoszeń. Spróbuj ponownie jutro
Diagnostic log storage for this device is full. Please wait for older logs to expire and try again	Magazyn dzienników diagnostycznych tego urządzenia jest pełny. Poczekaj, aż starsze dzienniki wygasną, i spróbuj ponownie
The platform's diagnostic log storage is temporarily full. Please try again later	Magazyn dzienników diagnostycznych platformy jest chwilowo pełny. Spróbuj ponownie później
Too many submissions from this network. Please try again later	Zbyt wiele zgłoszeń z tej sieci. Spróbuj ponownie później
This device's identity could not be verified. Please reconnect the device and try again	Nie udało się zweryfikować tożsamości tego urządzenia. Połącz urządzenie ponownie i spróbuj jeszcze raz
The server returned an invalid feedback result	Serwer zwrócił nieprawidłowy wynik zgłoszenia
Please connect a Velmora device that supports feedback first	Najpierw połącz urządzenie Velmora, które obsługuje zgłaszanie problemów
Network request failed	Żądanie sieciowe nie powiodło się
Follow failed, please check the device connection	Nie udało się obserwować, sprawdź połączenie z urządzeniem
Failed to get the album list	Nie udało się pobrać listy albumów
Failed to get the artist list	Nie udało się pobrać listy wykonawców
Unknown source	Nieznane źródło
Network set up	Sieć skonfigurowana
The device address is empty	Adres urządzenia jest pusty
The linked volume change did not take effect	Zmiana połączonej głośności nie została zastosowana
WebSocket not connected, cannot send the settings command	WebSocket nie jest połączony, nie można wysłać polecenia ustawień
Unknown	Nieznane
Unable to get the audio output information, please try again later	Nie udało się pobrać informacji o wyjściu audio, spróbuj ponownie później
The current DSD output mode does not support volume control on this device, please adjust the volume on the downstream device	Bieżący tryb wyjścia DSD nie obsługuje regulacji głośności w tym urządzeniu, ustaw głośność na urządzeniu podłączonym dalej
The current audio format does not support volume control on this device, please adjust the volume on the downstream device	Bieżący format audio nie obsługuje regulacji głośności w tym urządzeniu, ustaw głośność na urządzeniu podłączonym dalej
Fixed digital volume is on, please adjust the volume on the downstream device	Włączona jest stała głośność cyfrowa, ustaw głośność na urządzeniu podłączonym dalej
Unable to get the audio pass-through state, please try again later	Nie udało się pobrać stanu trybu bezpośredniego audio, spróbuj ponownie później
The audio output is in pass-through mode, the volume cannot be adjusted	Wyjście audio jest w trybie bezpośrednim, nie można regulować głośności
The device did not confirm the input switch	Urządzenie nie potwierdziło przełączenia wejścia
The device did not confirm the output switch	Urządzenie nie potwierdziło przełączenia wyjścia
The device did not confirm the output gain setting	Urządzenie nie potwierdziło wzmocnienia wyjścia
This genre has no songs	Ten gatunek nie zawiera utworów
Failed to send the play-all command	Nie udało się wysłać polecenia odtwarzania wszystkiego
Add failed, please check device connection	Nie udało się dodać, sprawdź połączenie z urządzeniem
Added to favorites	Dodano do ulubionych
Removed from favorites	Usunięto z ulubionych
Actions for songs of this source are not supported yet	Działania dla utworów z tego źródła nie są jeszcze obsługiwane
Failed to get the library overview	Nie udało się pobrać przeglądu biblioteki
The device returned no removal result	Urządzenie nie zwróciło wyniku usunięcia
The removal request failed	Żądanie usunięcia nie powiodło się
Operation failed, please check device connection	Operacja nie powiodła się, sprawdź połączenie z urządzeniem
The device's recently played protocol version does not match	Wersja protokołu ostatnio odtwarzanych na urządzeniu nie jest zgodna
Check for Updates	Sprawdź aktualizacje
Checking	Sprawdzanie
Save failed	Nie udało się zapisać
Saved	Zapisano
Wi-Fi	Wi-Fi
Excellent	Doskonały
Good	Dobry
Fair	Średni
Weak	Słaby
On	Włączony
Off	Wyłączony
Connecting	Łączenie
Discoverable	Wykrywalny
The DAC's network address is missing. Please set up its network again and retry	Brak adresu sieciowego DAC. Skonfiguruj ponownie jego sieć i spróbuj jeszcze raz
Device not connected. Please connect the device on the home page first	Urządzenie nie jest połączone. Najpierw połącz urządzenie na stronie głównej
Connection timed out. The device does not support remote control or the network is unstable	Przekroczono limit czasu połączenia. Urządzenie nie obsługuje zdalnego sterowania lub sieć jest niestabilna
Screen mirroring could not recover. Please exit and open screen mirroring again	Nie udało się przywrócić dublowania ekranu. Wyjdź i ponownie otwórz dublowanie ekranu
WebRTC start failed: the device did not respond or timed out	Nie udało się uruchomić WebRTC: urządzenie nie odpowiedziało na czas
WebRTC start failed: the start request could not be sent	Nie udało się uruchomić WebRTC: nie można wysłać żądania uruchomienia
WebRTC start failed: no offer from the device	Nie udało się uruchomić WebRTC: nie otrzymano oferty od urządzenia
The device rejected the answer	Urządzenie odrzuciło odpowiedź
Failed to send the answer	Nie udało się wysłać odpowiedzi
The screen mirroring service has been shut down	Usługa dublowania ekranu została zamknięta
The screen mirroring service was shut down or the session changed while WebRTC was starting	Usługa dublowania ekranu została zamknięta lub sesja zmieniła się podczas uruchamiania WebRTC
The screen mirroring service was shut down or the session changed while the connection was being set up	Usługa dublowania ekranu została zamknięta lub sesja zmieniła się podczas nawiązywania połączenia
The WebRTC session changed; the earlier offer was dropped	Sesja WebRTC zmieniła się; wcześniejsza oferta została odrzucona
The connection is not set up or the session has no ID	Połączenie nie jest nawiązane lub sesja nie ma identyfikatora
WebRTC returned an empty answer	WebRTC zwróciło pustą odpowiedź
Could not set up the WebRTC connection	Nie udało się nawiązać połączenia WebRTC
View the current audio path	Pokaż bieżącą ścieżkę audio
Spotify search results can't be played on the device yet	Wyników wyszukiwania Spotify nie można jeszcze odtwarzać na urządzeniu
Can't play: this song is not in the local search results	Nie można odtworzyć: tego utworu nie ma w lokalnych wynikach wyszukiwania
Couldn't add the local song to the play queue	Nie udało się dodać lokalnego utworu do kolejki odtwarzania
Couldn't replace the local play queue	Nie udało się zastąpić lokalnej kolejki odtwarzania
The local play queue was updated, but the song didn't start	Lokalna kolejka odtwarzania została zaktualizowana, ale utwór się nie uruchomił
Couldn't play the local song	Nie udało się odtworzyć lokalnego utworu
Local song search failed, please try again	Wyszukiwanie lokalnych utworów nie powiodło się, spróbuj ponownie
Can't play: the KUGOU HiFi song ID is missing	Nie można odtworzyć: brak identyfikatora utworu KUGOU HiFi
Can't play: this song is not in the KUGOU HiFi search results	Nie można odtworzyć: tego utworu nie ma w wynikach wyszukiwania KUGOU HiFi
Can't play: this song is not in the NetEase Cloud Music search results	Nie można odtworzyć: tego utworu nie ma w wynikach wyszukiwania NetEase Cloud Music
NetEase Cloud Music	NetEase Cloud Music
Mirroring quality: checking	Jakość dublowania: sprawdzanie
Mirroring quality: smooth	Jakość dublowania: płynna
Mirroring quality: fair	Jakość dublowania: średnia
Mirroring quality: poor	Jakość dublowania: słaba
Picture stalled	Obraz zatrzymany
Landscape layout not ready. Please open screen mirroring again	Układ poziomy nie jest gotowy. Otwórz ponownie dublowanie ekranu
There are no songs in this playlist	Ta playlista nie zawiera utworów
Play Duration	Czas odtwarzania
Audio Quality	Jakość dźwięku
File Size	Rozmiar pliku
File Path	Ścieżka pliku
Stopping	Zatrzymywanie
Playing all songs in the folder	Odtwarzanie wszystkich utworów z folderu
Kugou anonymous access is not configured	Anonimowy dostęp do Kugou nie jest skonfigurowany
The Kugou service address is invalid: only HTTPS is supported	Adres usługi Kugou jest nieprawidłowy: obsługiwany jest tylko HTTPS
The Kugou credentials from the player could not be read	Nie udało się odczytać danych logowania Kugou z odtwarzacza
Failed to load the recommendations	Nie udało się wczytać rekomendacji
Failed to load the categories	Nie udało się wczytać kategorii
Failed to load the category's songs	Nie udało się wczytać utworów kategorii
Failed to load the category's albums	Nie udało się wczytać albumów kategorii
Failed to load the curated album filters	Nie udało się wczytać filtrów wybranych albumów
Failed to load the curated albums	Nie udało się wczytać wybranych albumów
Failed to load the Mine page	Nie udało się wczytać strony Moje
Failed to load the playlist's songs	Nie udało się wczytać utworów playlisty
Failed to load the artist	Nie udało się wczytać wykonawcy
Failed to load the popular songs	Nie udało się wczytać popularnych utworów
Failed to load the artist's albums	Nie udało się wczytać albumów wykonawcy
Song search failed	Wyszukiwanie utworów nie powiodło się
Artist search failed	Wyszukiwanie wykonawców nie powiodło się
Album search failed	Wyszukiwanie albumów nie powiodło się
Playlist search failed	Wyszukiwanie playlist nie powiodło się
Kugou search failed	Wyszukiwanie w Kugou nie powiodło się
Failed to load search suggestions	Nie udało się wczytać podpowiedzi wyszukiwania
Loading recently played timed out	Przekroczono czas wczytywania ostatnio odtwarzanych
The add command was sent, please wait	Polecenie dodania zostało wysłane, poczekaj
Kugou settings are incomplete. Please set pid/pkey first	Ustawienia Kugou są niekompletne. Najpierw ustaw pid/pkey
Kugou membership settings are incomplete. Please set pid/pkey first	Ustawienia członkostwa Kugou są niekompletne. Najpierw ustaw pid/pkey
Failed to get the checkout address	Nie udało się pobrać adresu strony płatności
The checkout address is empty	Adres strony płatności jest pusty
The checkout request failed. Please check the network	Żądanie strony płatności nie powiodło się. Sprawdź sieć
Connect a player before signing in to Kugou	Połącz odtwarzacz przed zalogowaniem do Kugou
The player could not sign out	Odtwarzacz nie mógł się wylogować
Failed to pass the sign-in to the player	Nie udało się przekazać logowania do odtwarzacza
Apple Music is starting playback, please wait	Apple Music uruchamia odtwarzanie, proszę czekać
Can't play: the Apple Music song ID is missing	Nie można odtworzyć: brak identyfikatora utworu Apple Music
Can't play: this song is not in the Apple Music search results	Nie można odtworzyć: tego utworu nie ma w wynikach wyszukiwania Apple Music
Apple Music request failed: the base address must use https	Żądanie Apple Music nie powiodło się: adres bazowy musi używać https
Recommended Song	Polecany utwór
Recommended Album	Polecany album
Recommended Artist	Polecany wykonawca
KUGOU HiFi Picks	Polecane w KUGOU HiFi
Failed to load recommendations	Nie udało się wczytać polecanych
Official	Oficjalne
Top Picks	Najlepsze
Chinese	Chińskie
Rock	Rock
Folk	Folk
Electronic	Elektronika
Light Music	Muzyka lekka
Added to Now Playing	Dodano do bieżącego odtwarzania
Song info missing, unable to proceed	Brak informacji o utworze, nie można kontynuować
Music-User-Token is missing. Please sign in on the device first	Brak Music-User-Token. Najpierw zaloguj się na urządzeniu
Category	Kategoria
Hottest	Najpopularniejsze
Newest	Najnowsze
Album info missing, unable to favorite	Brak informacji o albumie, nie można dodać do ulubionych
Connecting...	Łączenie...
Pop	Pop
Classical	Muzyka klasyczna
Jazz	Jazz
Hip-Hop	Hip-hop
Country	Country
Blues	Blues
Chinese Classics	Chińskie klasyki
Official Picks	Oficjalne propozycje
# patterns
Invalid IP address ({arg1}). Please restart the router or reconnect Wi-Fi	Nieprawidłowy adres IP ({arg1}). Uruchom ponownie router lub połącz się ponownie z Wi-Fi
Network check failed: {arg1}	Sprawdzanie sieci nie powiodło się: {arg1}
IP connectivity check failed: {arg1}	Sprawdzanie łączności IP nie powiodło się: {arg1}
Port and protocol check failed: {arg1}	Sprawdzanie portu i protokołu nie powiodło się: {arg1}
Connecting to {arg1}...	Łączę z {arg1}...
Device Info - {arg1}	Informacje o urządzeniu — {arg1}
Return to the device list and reconnect to {arg1}	Wróć do listy urządzeń i połącz się ponownie z {arg1}
...and {arg1} more attributes	...i jeszcze {arg1} atrybutów
Now playing: {arg1}	Teraz odtwarzane: {arg1}
{arg1} app is not installed. Please install it	Aplikacja {arg1} nie jest zainstalowana. Zainstaluj ją
Failed to request required screen mirroring permissions: {arg1}	Nie udało się uzyskać uprawnień wymaganych do dublowania ekranu: {arg1}
Error loading streaming library: {arg1}	Błąd wczytywania biblioteki streamingowej: {arg1}
Starting {arg1}...	Uruchamianie {arg1}...
{arg1} launch timed out. Please check device status	Upłynął limit czasu uruchamiania {arg1}. Sprawdź stan urządzenia
Failed to launch {arg1}: {arg2}	Nie udało się uruchomić {arg1}: {arg2}
{arg1} launched successfully	Uruchomiono {arg1}
{arg1} launch failed. Please try again	Nie udało się uruchomić {arg1}. Spróbuj ponownie
Failed to start remote control: {arg1}	Nie udało się uruchomić zdalnego sterowania: {arg1}
{arg1} is not installed. Please install it and reopen	{arg1} nie jest zainstalowany. Zainstaluj i otwórz ponownie
{arg1} page is not connected yet	Strona {arg1} nie jest jeszcze dostępna
{arg1} is not connected yet	{arg1} nie jest jeszcze dostępny
Valid until {arg1}	Ważne do {arg1}
{arg1}  {arg2} songs	{arg1} {arg2} utworów
{arg1} songs	{arg1} utworów
{arg1} artists	{arg1} wykonawców
{arg1} albums	{arg1} albumów
Default quality set: {arg1}	Ustawiono domyślną jakość: {arg1}
Play Queue ({arg1} songs)	Kolejka odtwarzania ({arg1} utworów)
Favorite Artists ({arg1})	Ulubieni wykonawcy ({arg1})
Favorite Artists {arg1}	Ulubieni wykonawcy {arg1}
Favorite Albums {arg1}	Ulubione albumy {arg1}
Created Playlists {arg1}	Utworzone playlisty {arg1}
Saved Playlists {arg1}	Zapisane playlisty {arg1}
{arg1} Hot Songs	Najpopularniejsze utwory: {arg1}
{arg1} Featured Albums	Wybrane albumy: {arg1}
{arg1} Songs	Utwory: {arg1}
{arg1} Albums	Albumy: {arg1}
No results found for "{arg1}"	Nie znaleziono wyników dla „{arg1}”
No content found for "{arg1}"	Nie znaleziono treści dla „{arg1}”
No library content found for "{arg1}"	Nie znaleziono treści w bibliotece dla „{arg1}”
Artist · {arg1}	Wykonawca · {arg1}
Album · {arg1}	Album · {arg1}
Playlist · {arg1}	Playlista · {arg1}
Song · {arg1}	Utwór · {arg1}
Music Video · {arg1}	Teledysk · {arg1}
Station · {arg1}	Stacja · {arg1}
Content · {arg1}	Treść · {arg1}
Failed to favorite: {arg1}	Nie udało się dodać do ulubionych: {arg1}
Added to playlist: {arg1}	Dodano do playlisty: {arg1}
Failed to add to playlist: {arg1}	Nie udało się dodać do playlisty: {arg1}
Play failed: {arg1}	Odtwarzanie nie powiodło się: {arg1}
Operation failed: {arg1}	Operacja nie powiodła się: {arg1}
Load failed: {arg1}	Wczytywanie nie powiodło się: {arg1}
Search failed: {arg1}	Wyszukiwanie nie powiodło się: {arg1}
Failed to load music genres: {arg1}	Nie udało się wczytać gatunków muzycznych: {arg1}
Failed to load rankings: {arg1}	Nie udało się wczytać rankingów: {arg1}
Failed to load featured topics: {arg1}	Nie udało się wczytać polecanych tematów: {arg1}
Failed to load hot artists: {arg1}	Nie udało się wczytać popularnych wykonawców: {arg1}
Failed to load hot songs: {arg1}	Nie udało się wczytać popularnych utworów: {arg1}
Failed to load new releases: {arg1}	Nie udało się wczytać nowości: {arg1}
Failed to load categories: {arg1}	Nie udało się wczytać kategorii: {arg1}
Failed to load my playlists: {arg1}	Nie udało się wczytać moich playlist: {arg1}
Failed to load more: {arg1}	Nie udało się wczytać kolejnych elementów: {arg1}
Failed to load content: {arg1}	Nie udało się wczytać treści: {arg1}
Failed to load artist details: {arg1}	Nie udało się wczytać szczegółów wykonawcy: {arg1}
Failed to load album tracks: {arg1}	Nie udało się wczytać utworów albumu: {arg1}
Failed to load playlist tracks: {arg1}	Nie udało się wczytać utworów playlisty: {arg1}
Apple Music HTTP error: {arg1}	Błąd HTTP Apple Music: {arg1}
Apple Music connection error: {arg1}	Błąd połączenia z Apple Music: {arg1}
Apple Music request failed: {arg1}	Żądanie do Apple Music nie powiodło się: {arg1}
Configuration error: {arg1}	Błąd konfiguracji: {arg1}
Network error: {arg1}	Błąd sieci: {arg1}
Device discovery failed: {arg1}	Wykrywanie urządzeń nie powiodło się: {arg1}
{arg1} (unavailable)	{arg1} (niedostępne)
{arg1} is not installed	{arg1} nie jest zainstalowany
Too many requests. Please try again in {arg1} seconds	Zbyt wiele żądań. Spróbuj ponownie za {arg1} s
Network request failed: {arg1}	Żądanie sieciowe nie powiodło się: {arg1}
Failed to read the data: {arg1}	Nie udało się odczytać danych: {arg1}
The volume change for {arg1} did not take effect	Zmiana głośności dla {arg1} nie została zastosowana
WebSocket operation failed: {arg1}	Operacja WebSocket nie powiodła się: {arg1}
Initialization failed: {arg1}	Inicjalizacja nie powiodła się: {arg1}
TimeoutException: Device firmware check timed out (timeout: {arg1})	TimeoutException: przekroczono czas sprawdzania oprogramowania urządzenia (limit: {arg1})
WebRTC initialization failed: {arg1}	Inicjalizacja WebRTC nie powiodła się: {arg1}
WebRTC connection failed to start: {arg1}	Nie udało się uruchomić połączenia WebRTC: {arg1}
Jitter {arg1} ms	Jitter {arg1} ms
Dropped frames +{arg1}	Utracone klatki +{arg1}
Stutters +{arg1}	Przycięcia +{arg1}
Playing playlist: {arg1}	Odtwarzanie playlisty: {arg1}
Invalid Apple Music request path: {arg1}	Nieprawidłowa ścieżka żądania Apple Music: {arg1}
Failed to load recommendations: {arg1}	Nie udało się wczytać polecanych: {arg1}
Failed to load the categories: {arg1}	Nie udało się wczytać kategorii: {arg1}
Failed to load the curated albums: {arg1}	Nie udało się wczytać wybranych albumów: {arg1}
Failed to load the Mine page: {arg1}	Nie udało się wczytać strony Moje: {arg1}
Failed to unfavorite: {arg1}	Nie udało się usunąć z ulubionych: {arg1}
Connected to {arg1}	Połączono z {arg1}
Reconnecting... ({arg1}/{arg2})	Ponowne łączenie... ({arg1}/{arg2})
)~~";
}
