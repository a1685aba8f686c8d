/*
 * Hands out the German table as one block of text: a view over a string literal with static
 * storage, so a call copies, allocates and parses nothing, and the view stays valid for the whole
 * run of the program. The block holds two sections, opened by the lines "# exact" and "#
 * patterns", with one row per line and a single tab between key and translation. Splitting the
 * rows and filling the markers is left to whoever receives the view. There is no state and no
 * required call order, so repeated calls give the same text.
 */
#include "core/localization/hardcoded_ui_text_data.h"

// German texts of the hard-coded UI texts: "English<TAB>German" for every fixed English
// text, then "English form<TAB>template" for every pattern row, {arg1} and {arg2} marking the groups.
std::string_view hardcodedTranslationData_de()
{
    // The raw literal keeps every character as typed, so tabs, line ends and double spaces are
    // data, and an editor that turns tabs into spaces would destroy the separators. A \n inside a
    // row stays a backslash plus the letter n, not a line break, which keeps multi-line messages
    // on one row. Quotes need no escaping; only a closing parenthesis followed by ~~ and a quote
    // ends the text. Keys differ by case: "{arg1} songs" gives "{arg1} Songs", but "{arg1} Songs"
    // gives "{arg1} Lieder". Markers may move within the German: "Starting {arg1}..." becomes
    // "{arg1} wird gestartet...". The text ends with a line break after the last row.
    return R"~~(# exact
Confirm	Bestätigen
Cancel	Abbrechen
Save	Speichern
Saving	Wird gespeichert
Done	Fertig
Retry	Versuchen Sie es noch einmal
Refresh	Aktualisieren
Name A-Z	Name A–Z
Name Z-A	Name Z–A
Reload	Neu laden
Streaming App Library	Streaming-App-Bibliothek
Loading streaming library...	Streaming-Bibliothek wird geladen...
No streaming library data	Keine Daten der Streaming-Bibliothek
Streaming Platforms	Streaming-Plattformen
Cloud Storage	Cloud-Speicher
Video Apps	Video-Apps
Failed to load streaming library	Streaming-Bibliothek konnte nicht geladen werden
Camera or microphone permission was not granted. Screen mirroring may be affected	Kamera- oder Mikrofonberechtigung wurde nicht erteilt. Die Bildschirmspiegelung kann beeinträchtigt sein
Device not connected. Please connect a device and try again	Gerät nicht verbunden. Bitte verbinden Sie ein Gerät und versuchen Sie es erneut
Failed to send launch command. Please check the network connection	Startbefehl konnte nicht gesendet werden. Bitte prüfen Sie die Netzwerkverbindung
Search Again	Erneut suchen
Clear	Leeren
More	Mehr
Collapse	Einklappen
Connect	Verbinden
Manual Connect	Manuell verbinden
Manual Device	Manuelles Gerät
Device Name (Optional)	Gerätename (optional)
e.g. My Device	z. B. Mein Gerät
IP Address	IP-Adresse
Port	Port
Please enter IP address	Bitte IP-Adresse eingeben
Please enter a valid port number (1-65535)	Bitte geben Sie eine gültige Portnummer ein (1-65535)
Remote Devices	Entfernte Geräte
Refresh devices	Geräte aktualisieren
Searching devices...	Geräte werden gesucht...
No controllable devices found	Keine steuerbaren Geräte gefunden
Make sure the remote control service is running on the device	Stellen Sie sicher, dass der Fernsteuerungsdienst auf dem Gerät läuft
Make sure the device is on the same Wi-Fi network and remote control service is running	Stellen Sie sicher, dass sich das Gerät im selben WLAN befindet und der Fernsteuerungsdienst läuft
Connection Failed	Verbindung fehlgeschlagen
Connection Error	Verbindungsfehler
Unable to connect to device	Verbindung zum Gerät nicht möglich
Back	Zurück
Volume	Lautstärke
Menu	Menü
Click to minimize/restore screen control	Klicken, um die Bildschirmsteuerung zu verkleinern/wiederherzustellen
Add to Play Queue	Zur Wiedergabeliste hinzufügen
Add to Playlist	Zur Playlist hinzufügen
Add to My Playlist	Zu meiner Playlist hinzufügen
Add to Library	Zur Mediathek hinzufügen
View Song Details	Songdetails anzeigen
View Artist	Künstler anzeigen
View Album	Album anzeigen
Favorite	Favorisieren
Unfavorite	Aus Favoriten entfernen
Follow	Folgen
Following	Gefolgt
Favorite Songs	Lieblingssongs
Favorite Artists	Lieblingskünstler
Favorite Albums	Lieblingsalben
Recently Played	Zuletzt gespielt
Artist	Künstler
Album	Album
Songs	Songs
Song Name	Songname
Format	Format
Path	Pfad
Playlist	Playlist
City Rankings	Städte-Charts
Artist Rankings	Künstler-Charts
Song Rankings	Song-Charts
Hot Songs Ranking	Charts der Top-Songs
Hot Chart	Top-Charts
Featured Albums	Ausgewählte Alben
Featured Songs	Ausgewählte Songs
Weekly Top 100	Wöchentliche Top 100
Top Playlist Rankings	Top-Playlist-Charts
Top Album Rankings	Top-Album-Charts
Global	Global
Mainland China	Festlandchina
Hong Kong	Hongkong
South Korea	Südkorea
Japan	Japan
United States	Vereinigte Staaten
United Kingdom	Vereinigtes Königreich
France	Frankreich
Germany	Deutschland
Australia	Australien
Singapore	Singapur
Canada	Kanada
Brazil	Brasilien
India	Indien
Mexico	Mexiko
Recently Added	Zuletzt hinzugefügt
Library	Mediathek
Subpage	Unterseite
Home	Startseite
Rankings	Charts
Genres	Genres
For You	Für Sie
Featured Topics	Themen-Highlights
New Releases	Neuerscheinungen
Hot Artists	Top-Künstler
Categories	Kategorien
Your Library	Ihre Mediathek
Top Results	Top-Treffer
Music Videos	Musikvideos
Stations	Sender
Content	Inhalte
Music	Musik
♪	♪
Unknown Title	Unbekannter Titel
Unknown Track	Unbekannter Track
Unknown Playlist	Unbekannte Playlist
No tracks in this playlist	Keine Titel in dieser Playlist
No search content	Kein Suchinhalt
Enter a keyword	Suchbegriff eingeben
No search suggestions	Keine Suchvorschläge
No search results	Keine Suchergebnisse
No artist info	Keine Künstlerinfos
No album info	Keine Albuminfos
Artist information is empty, unable to load details	Künstlerinformationen sind leer, Details können nicht geladen werden
Album ID is empty, unable to load tracks	Album-ID ist leer, Titel können nicht geladen werden
Playlist ID is empty, unable to load tracks	Playlist-ID ist leer, Titel können nicht geladen werden
Apple Music returned empty data	Apple Music hat leere Daten zurückgegeben
Apple Music request timed out	Zeitüberschreitung bei der Apple Music-Anfrage
Music-User-Token is missing	Music-User-Token fehlt
Developer Token is missing	Developer Token fehlt
No tracks available to add	Keine Titel zum Hinzufügen verfügbar
No playable tracks for this artist	Keine abspielbaren Titel für diesen Künstler
No tracks available to add for this artist	Keine Titel dieses Künstlers zum Hinzufügen verfügbar
No playable tracks for this album	Keine abspielbaren Titel für dieses Album
No tracks available to add for this album	Keine Titel dieses Albums zum Hinzufügen verfügbar
No playable tracks in this playlist	Keine abspielbaren Titel in dieser Playlist
No tracks available to add in this playlist	Keine Titel dieser Playlist zum Hinzufügen verfügbar
Added to My Playlist	Zu meiner Playlist hinzugefügt
Failed to add to My Playlist	Hinzufügen zu meiner Playlist fehlgeschlagen
Added to Library	Zur Mediathek hinzugefügt
Failed to add to Library	Hinzufügen zur Mediathek fehlgeschlagen
Added to play queue	Zur Wiedergabeliste hinzugefügt
Failed to add to play queue	Hinzufügen zur Wiedergabeliste fehlgeschlagen
Playlist ID is empty, unable to add to library	Playlist-ID ist leer, Hinzufügen zur Mediathek nicht möglich
Album ID is empty, unable to add to library	Album-ID ist leer, Hinzufügen zur Mediathek nicht möglich
Artist ID is empty, unable to add to library	Künstler-ID ist leer, Hinzufügen zur Mediathek nicht möglich
Please configure Music-User-Token first	Bitte zuerst das Music-User-Token konfigurieren
Configure the Developer Token in lib/applemusic/data/config/apple_music_local_config first	Konfigurieren Sie zuerst das Developer Token in lib/applemusic/data/config/apple_music_local_config
Library search requires Music-User-Token. Configure it in lib/applemusic/data/config/apple_music_local_config first	Die Mediathek-Suche benötigt das Music-User-Token. Konfigurieren Sie es zuerst in lib/applemusic/data/config/apple_music_local_config
Please configure WebDAV in the Files app first	Bitte konfigurieren Sie zuerst WebDAV in der Dateien-App
Unnamed Category	Unbenannte Kategorie
Search History	Suchverlauf
Recent Searches	Letzte Suchen
Search	Suchen
Log In	Anmelden
Verification Code	Bestätigungscode
Get Code	Code anfordern
Please enter phone number	Bitte Telefonnummer eingeben
Please enter a valid phone number	Bitte eine gültige Telefonnummer eingeben
Please enter verification code	Bitte Bestätigungscode eingeben
Verification code sent	Bestätigungscode gesendet
Failed to send verification code	Bestätigungscode konnte nicht gesendet werden
Login successful	Anmeldung erfolgreich
Login failed	Anmeldung fehlgeschlagen
Tap to retry after configuration	Nach der Konfiguration zum Wiederholen tippen
Enter keywords to start searching	Suchbegriffe eingeben, um die Suche zu starten
Artists, songs, albums, playlists	Künstler, Songs, Alben, Playlists
Artists, songs, playlists...	Künstler, Songs, Playlists...
View More Songs	Weitere Songs anzeigen
View More Albums	Weitere Alben anzeigen
View More Playlists	Weitere Playlists anzeigen
View More Artists	Weitere Künstler anzeigen
Unknown Artist	Unbekannter Künstler
Unknown Album	Unbekanntes Album
Unknown Song	Unbekannter Song
Editor Picks	Empfehlungen der Redaktion
Selected Albums	Ausgewählte Alben
Recommended Playlists	Empfohlene Playlists
Immersive Recommended Playlists	Immersive empfohlene Playlists
No songs	Keine Songs
No category content	Keine Inhalte in dieser Kategorie
No music genres	Keine Musikgenres
No recommendations	Keine Empfehlungen
Hot New Albums	Angesagte neue Alben
Hi-Res Exclusive	Hi-Res exklusiv
Master Quality	Master-Qualität
Ultra Master	Ultra Master
Master	Master
HD Surround	HD-Surround
High Quality	Hohe Qualität
Standard	Standard
Dolby Atmos	Dolby Atmos
Spatial Audio	Raumklang
Lossless Quality	Verlustfreie Qualität
Lossy Quality	Verlustbehaftete Qualität
Album Recommendations	Albumempfehlungen
Burn-in Test Discs	Einspiel-Testdiscs
Surround Immersive	Surround-Immersion
Hi-Fi Audio	Hi-Fi-Audio
Recommended	Empfohlen
No tracks in this album	Keine Titel in diesem Album
No songs in this album	Keine Songs in diesem Album
No songs for this artist	Keine Songs von diesem Künstler
No content	Keine Inhalte
No albums	Keine Alben
No created playlists	Keine eigenen Playlists
My playlists are empty	Meine Playlists sind leer
Created Playlist	Eigene Playlist
No playlists	Keine Playlists
No filters	Keine Filter
Loading filters...	Filter werden geladen...
Album Filters	Albumfilter
Filter >	Filter >
Reset	Zurücksetzen
Hot Songs	Top-Songs
No hot songs	Keine Top-Songs
Artist Bio	Künstlerbiografie
No artist introduction available	Keine Künstlerbiografie verfügbar
Artist Details	Künstlerdetails
Select Artist	Künstler auswählen
Already on artist details	Bereits auf den Künstlerdetails
Already on artist songs	Bereits bei den Songs des Künstlers
Already on album details	Bereits auf den Albumdetails
Album Details	Albumdetails
Category Details	Kategoriedetails
My Playlist	Meine Playlist
Failed to load favorite songs	Lieblingssongs konnten nicht geladen werden
Failed to load favorite artists	Lieblingskünstler konnten nicht geladen werden
Failed to load favorite albums	Lieblingsalben konnten nicht geladen werden
Artist info missing, unable to play	Künstlerinfos fehlen, Wiedergabe nicht möglich
Artist info missing, unable to open	Künstlerinfos fehlen, Öffnen nicht möglich
Artist info missing, unable to add	Künstlerinfos fehlen, Hinzufügen nicht möglich
Song info missing, unable to play	Songinfos fehlen, Wiedergabe nicht möglich
Song info missing, unable to favorite	Songinfos fehlen, Favorisieren nicht möglich
Song info missing, unable to add	Songinfos fehlen, Hinzufügen nicht möglich
Song info missing, unable to add to library	Songinfos fehlen, Hinzufügen zur Mediathek nicht möglich
Song info missing, unable to add to playlist	Songinfos fehlen, Hinzufügen zur Playlist nicht möglich
Artist info error	Fehler in den Künstlerinfos
Song info error	Fehler in den Songinfos
Album info error	Fehler in den Albuminfos
Playlist info error	Fehler in den Playlist-Infos
Artist info unavailable	Künstlerinfos nicht verfügbar
Artist info is loading, please try again later	Künstlerinfos werden geladen, bitte später erneut versuchen
Artist details are not connected yet	Künstlerdetails sind noch nicht angebunden
Album info unavailable	Albuminfos nicht verfügbar
Album details are not connected yet	Albumdetails sind noch nicht angebunden
Album info missing, unable to open	Albuminfos fehlen, Öffnen nicht möglich
Album info missing, unable to play	Albuminfos fehlen, Wiedergabe nicht möglich
Album info missing, unable to add	Albuminfos fehlen, Hinzufügen nicht möglich
Album playback failed	Albumwiedergabe fehlgeschlagen
Playlist info missing, unable to open	Playlist-Infos fehlen, Öffnen nicht möglich
Playlist info missing, unable to play	Playlist-Infos fehlen, Wiedergabe nicht möglich
Playlist info missing, unable to add	Playlist-Infos fehlen, Hinzufügen nicht möglich
Banner content info missing, unable to open	Banner-Infos fehlen, Öffnen nicht möglich
Content info missing, unable to open	Inhaltsinfos fehlen, Öffnen nicht möglich
Play command sent	Wiedergabebefehl gesendet
Playlist added to play queue	Playlist zur Wiedergabeliste hinzugefügt
Album added to play queue	Album zur Wiedergabeliste hinzugefügt
Added to playlist	Zur Playlist hinzugefügt
Failed to add to playlist	Hinzufügen zur Playlist fehlgeschlagen
Operation failed	Vorgang fehlgeschlagen
Song playback failed	Songwiedergabe fehlgeschlagen
Failed to favorite album	Album konnte nicht favorisiert werden
Failed to unfavorite album	Album konnte nicht aus den Favoriten entfernt werden
Failed to favorite playlist	Playlist konnte nicht favorisiert werden
Failed to unfavorite playlist	Playlist konnte nicht aus den Favoriten entfernt werden
Failed to favorite artist	Künstler konnte nicht favorisiert werden
Failed to unfavorite artist	Künstler konnte nicht aus den Favoriten entfernt werden
Favorited	Favorisiert
Adding folder	Ordner wird hinzugefügt
Folder added	Ordner hinzugefügt
Playing	Wiedergabe läuft
Failed to favorite	Favorisieren fehlgeschlagen
New Playlist	Neue Playlist
Enter playlist name	Playlist-Namen eingeben
Playlist created	Playlist erstellt
Playlist updated	Playlist aktualisiert
Playlist deleted	Playlist gelöscht
Unnamed Playlist	Unbenannte Playlist
Switch Account >	Konto wechseln >
Failed to log out of the current account	Abmelden vom aktuellen Konto fehlgeschlagen
Enter username	Benutzernamen eingeben
Username	Benutzername
Avatar	Avatar
Default Quality	Standardqualität
Edit Username	Benutzernamen bearbeiten
Nickname updated	Spitzname aktualisiert
Failed to update nickname	Spitzname konnte nicht aktualisiert werden
Nickname cannot be empty	Spitzname darf nicht leer sein
Avatar updated	Avatar aktualisiert
Failed to update avatar	Avatar konnte nicht aktualisiert werden
Please sign in first	Bitte melden Sie sich zuerst an
Avatar image is empty	Das Avatarbild ist leer
Failed to upload avatar	Avatar konnte nicht hochgeladen werden
Unexpected avatar upload result	Unerwartetes Ergebnis beim Hochladen des Avatars
Avatar must be at least 100x100	Der Avatar muss mindestens 100x100 groß sein
Unable to read avatar image	Avatarbild kann nicht gelesen werden
Unable to parse avatar image	Avatarbild kann nicht verarbeitet werden
Avatar image cannot exceed 500 KB	Das Avatarbild darf 500 KB nicht überschreiten
Failed to set default quality	Standardqualität konnte nicht festgelegt werden
Failed to load default quality	Standardqualität konnte nicht geladen werden
Native lossless DSD hardware decoding with more musical detail	Native verlustfreie DSD-Hardwaredekodierung mit mehr musikalischen Details
192 kHz Ultra Master	192 kHz Ultra Master
High-precision sampling with professional reference sound	Hochpräzise Abtastung mit professionellem Referenzklang
96 kHz Master	96 kHz Master
Precise decoding for authentic detail	Präzise Dekodierung für authentische Details
Lossless (FLAC)	Verlustfrei (FLAC)
Trial	Probehören
Massive high-quality music library	Riesige Musikbibliothek in hoher Qualität
Subscribe	Abonnieren
Renew	Verlängern
No favorite songs	Keine Lieblingssongs
No favorite artists	Keine Lieblingskünstler
No recent playback	Keine zuletzt gespielten Titel
Search failed. Please try again later	Suche fehlgeschlagen. Bitte später erneut versuchen
All	Alle
Lossless	Verlustfrei
Dolby	Dolby
Default Sort	Standardsortierung
Smart Sort	Intelligente Sortierung
Publish Time	Veröffentlichungsdatum
Album Quality	Albumqualität
Popularity	Beliebtheit
Sort By	Sortieren nach
Category info error	Fehler in den Kategorieinfos
Invalid playlist ID	Ungültige Playlist-ID
Checkout	Kasse
Invalid checkout address	Ungültige Kassen-URL
Failed to open checkout	Kasse konnte nicht geöffnet werden
Page load failed. Please try again later	Seite konnte nicht geladen werden. Bitte später erneut versuchen
No app found to handle this payment method	Keine App für diese Zahlungsart gefunden
Please insert a disc on the device	Bitte legen Sie am Gerät eine Disc ein
Device not connected	Gerät nicht verbunden
Unable to get drive status	Laufwerksstatus kann nicht abgerufen werden
Drive status abnormal	Laufwerksstatus fehlerhaft
Locate current playback	Aktuelle Wiedergabe anzeigen
Back to Device List	Zurück zur Geräteliste
Device Properties:	Geräteeigenschaften:
Device not connected, please connect first	Gerät nicht verbunden, bitte zuerst verbinden
Device is not connected correctly, please check it	Das Gerät ist nicht richtig verbunden, bitte prüfen
Play failed, please check device connection	Wiedergabe fehlgeschlagen, bitte Geräteverbindung prüfen
Play failed. Please use screen mirroring on the device	Wiedergabe fehlgeschlagen. Bitte nutzen Sie die Bildschirmspiegelung am Gerät
Direct playback on this computer is not supported. Please operate on the device	Direkte Wiedergabe auf diesem Computer wird nicht unterstützt. Bitte bedienen Sie das Gerät
Failed to get server list	Serverliste konnte nicht abgerufen werden
Failed to get folder list	Ordnerliste konnte nicht abgerufen werden
Kugou sign-in details are missing. Please set userid/token first	Kugou-Anmeldedaten fehlen. Bitte zuerst userid/token festlegen
Removed from play queue	Aus der Wiedergabeliste entfernt
Loading music list...	Musikliste wird geladen...
Loading album list...	Albumliste wird geladen...
Loading artist list...	Künstlerliste wird geladen...
Load failed	Laden fehlgeschlagen
Play All	Alle abspielen
Play queue is empty\nAdd songs from the Music page	Die Wiedergabewarteschlange ist leer\nFügen Sie Songs von der Musikseite hinzu
Device not connected, unable to favorite album	Gerät nicht verbunden, Album kann nicht favorisiert werden
Device not connected, unable to favorite genre	Gerät nicht verbunden, Genre kann nicht favorisiert werden
Favoriting album...	Album wird favorisiert...
Favoriting genre...	Genre wird favorisiert...
Unfavoriting...	Wird aus Favoriten entfernt...
Failed to send favorite album command	Befehl zum Favorisieren des Albums konnte nicht gesendet werden
Failed to send favorite genre command	Befehl zum Favorisieren des Genres konnte nicht gesendet werden
DAC volume control failed	DAC-Lautstärkeregelung fehlgeschlagen
DAC mute control failed	DAC-Stummschaltung fehlgeschlagen
DAC connection failed	DAC-Verbindung fehlgeschlagen
Please connect this computer to the network before connecting the DAC	Bitte verbinden Sie diesen Computer mit dem Netzwerk, bevor Sie den DAC verbinden
This computer and the DAC are not on the same network. Please configure the network again	Dieser Computer und der DAC sind nicht im selben Netzwerk. Bitte Netzwerk erneut einrichten
Set Up Network Again	Netzwerk neu einrichten
Not connected to Wi-Fi. Please turn on Wi-Fi and join the local network	Nicht mit WLAN verbunden. Bitte WLAN einschalten und mit dem lokalen Netzwerk verbinden
Could not get an IP address. Please check the Wi-Fi connection or restart the router	Keine IP-Adresse erhalten. Bitte die WLAN-Verbindung prüfen oder den Router neu starten
Local network OK	Lokales Netzwerk in Ordnung
IP connectivity OK	IP-Verbindung in Ordnung
Device IP unreachable (all attempts timed out). Please check:\n1. Whether the device is turned on\n2. Whether the device IP has changed\n3. The router's firewall settings	Geräte-IP nicht erreichbar (alle Versuche abgelaufen). Bitte prüfen:\n1. Ob das Gerät eingeschaltet ist\n2. Ob sich die Geräte-IP geändert hat\n3. Die Firewall-Einstellungen des Routers
Port and protocol OK	Port und Protokoll in Ordnung
TCP connection refused. Possible causes:\n1. The device service has not started\n2. The device service crashed\n3. The port number is incorrect	TCP-Verbindung abgelehnt. Mögliche Ursachen:\n1. Der Gerätedienst wurde nicht gestartet\n2. Der Gerätedienst ist abgestürzt\n3. Die Portnummer ist falsch
The DAC Bluetooth address is missing. Please set up the network again and reconnect	Die Bluetooth-Adresse des DAC fehlt. Bitte das Netzwerk erneut einrichten und neu verbinden
The DAC is unreachable right now. Please make sure the phone and the device are on the same Wi-Fi and try again	Der DAC ist gerade nicht erreichbar. Bitte sicherstellen, dass Telefon und Gerät im selben WLAN sind, und erneut versuchen
The Wi-Fi password contains characters the device cannot receive	Das WLAN-Passwort enthält Zeichen, die das Gerät nicht empfangen kann
The DAC certificate has changed. Please set up the network again and reconnect	Das Zertifikat des DAC hat sich geändert. Bitte das Netzwerk erneut einrichten und neu verbinden
No data	Keine Daten
Rename	Umbenennen
Network Status	Netzwerkstatus
Bluetooth	Bluetooth
Device Info	Geräteinfo
Host Name	Hostname
Connected	Verbunden
Reconnect	Neu verbinden
Bluetooth Name	Bluetooth Name
Connection Status	Verbindungsstatus
Network Connection	Netzwerkverbindung
Network Name	Netzwerkname
MAC Address	MAC-Adresse
Signal Strength	Signalstärke
Firmware Version	Firmwareversion
Device Model	Gerätemodell
Privacy Policy	Datenschutzerklärung
Scanned	Gescannt
Scanning	Wird gescannt
Scan interrupted	Scan unterbrochen
Scan failed	Scan fehlgeschlagen
Expired	Abgelaufen
The play queue is still loading, please locate again shortly	Die Wiedergabeliste wird noch geladen, bitte gleich erneut suchen
The current song is not in the play queue	Der aktuelle Titel ist nicht in der Wiedergabeliste
Could not locate the current song, please try again later	Der aktuelle Titel konnte nicht gefunden werden, bitte später erneut versuchen
Removing Apple Music favorites from here is not supported yet	Apple-Music-Favoriten können hier noch nicht entfernt werden
Static	Statisch
AI lyric timestamps may be imprecise.\nWhen enabled, auto-scroll is disabled\nfor easier reading.	KI-Zeitstempel für Songtexte können ungenau sein.\nWenn aktiviert, wird nicht automatisch gescrollt,\nsodass sich der Text leichter lesen lässt.
Please connect a device first	Bitte zuerst ein Gerät verbinden
Unable to get streaming app status right now	Status der Streaming-App derzeit nicht abrufbar
This favorites category is not supported	Diese Favoritenkategorie wird nicht unterstützt
Failed to load local favorites	Lokale Favoriten konnten nicht geladen werden
Failed to load playlists	Playlists konnten nicht geladen werden
Failed to load albums	Alben konnten nicht geladen werden
Failed to load artists	Künstler konnten nicht geladen werden
Invalid recently played pagination parameters	Ungültige Seitenparameter für „Zuletzt gespielt“
The recently played pagination cursor did not advance	Der Seitencursor für „Zuletzt gespielt“ ist nicht weitergerückt
Failed to load recently played items	Zuletzt gespielte Titel konnten nicht geladen werden
Sign in to Apple Music on the device first	Melden Sie sich zuerst am Gerät bei Apple Music an
Unable to verify Apple Music sign-in status right now	Apple Music-Anmeldestatus kann derzeit nicht geprüft werden
This Apple Music category is not supported	Diese Apple Music-Kategorie wird nicht unterstützt
NetEase Cloud Music is not supported in this version	NetEase Cloud Music wird in dieser Version nicht unterstützt
Unable to verify NetEase Cloud Music sign-in status right now	NetEase Cloud Music-Anmeldestatus kann derzeit nicht geprüft werden
Sign in to NetEase Cloud Music on the device first	Melden Sie sich zuerst am Gerät bei NetEase Cloud Music an
Failed to check NetEase Cloud Music sign-in status	Prüfung der NetEase Cloud Music-Anmeldung fehlgeschlagen
This NetEase Cloud Music category is not supported	Diese NetEase Cloud Music-Kategorie wird nicht unterstützt
Failed to load NetEase Cloud Music favorites	NetEase Cloud Music-Favoriten konnten nicht geladen werden
KUGOU HiFi is not supported in this version	KUGOU HiFi wird in dieser Version nicht unterstützt
Sign in to KUGOU HiFi first	Melden Sie sich zuerst bei KUGOU HiFi an
This KUGOU HiFi category is not supported	Diese KUGOU HiFi-Kategorie wird nicht unterstützt
Your sign-in session has expired	Ihre Anmeldesitzung ist abgelaufen
The current device does not support this feature	Das aktuelle Gerät unterstützt diese Funktion nicht
Failed to check favorites status	Favoritenstatus konnte nicht geprüft werden
Failed to load more items	Weitere Einträge konnten nicht geladen werden
Failed to load favorites	Favoriten konnten nicht geladen werden
Request timed out. Please try again	Zeitüberschreitung der Anfrage. Bitte erneut versuchen
Playback is currently unavailable	Wiedergabe ist derzeit nicht verfügbar
This item cannot be played right now	Dieser Eintrag kann gerade nicht abgespielt werden
Playback failed. Please try again later	Wiedergabe fehlgeschlagen. Bitte später erneut versuchen
Invalid song information	Ungültige Songinformationen
Invalid song path	Ungültiger Songpfad
This song source is not supported	Diese Songquelle wird nicht unterstützt
NetEase Cloud Music playback failed	NetEase Cloud Music-Wiedergabe fehlgeschlagen
Apple Music sign-in status check timed out	Zeitüberschreitung bei der Prüfung der Apple Music-Anmeldung
Failed to check Apple Music sign-in status	Prüfung der Apple Music-Anmeldung fehlgeschlagen
Failed to load Apple Music favorites	Apple Music-Favoriten konnten nicht geladen werden
Failed to check KUGOU HiFi sign-in status	Prüfung der KUGOU HiFi-Anmeldung fehlgeschlagen
Failed to load KUGOU HiFi favorites	KUGOU HiFi-Favoriten konnten nicht geladen werden
Apple Music playback failed	Apple Music-Wiedergabe fehlgeschlagen
KUGOU HiFi playback failed	KUGOU HiFi-Wiedergabe fehlgeschlagen
Remove from playlist	Aus Playlist entfernen
Confirm removal	Entfernen bestätigen
Are you sure you want to remove this song from the playlist?	Möchten Sie diesen Song wirklich aus der Playlist entfernen?
Remove	Entfernen
Removed from playlist	Aus Playlist entfernt
Failed to remove the song. Please check the device connection	Song konnte nicht entfernt werden. Bitte prüfen Sie die Geräteverbindung
An error occurred while removing the song	Beim Entfernen des Songs ist ein Fehler aufgetreten
Close	Schließen
Local Network Permission Required	Zugriff auf lokales Netzwerk erforderlich
This app needs local network access to discover and connect to devices.\n\nIf permission was denied, open Settings > Privacy & Security > Local Network and enable access for this app.\n\nThe app will scan for devices again when you return.	Diese App benötigt Zugriff auf das lokale Netzwerk, um Geräte zu finden und sich mit ihnen zu verbinden.\n\nWenn der Zugriff verweigert wurde, öffnen Sie Einstellungen > Datenschutz & Sicherheit > Lokales Netzwerk und erlauben Sie den Zugriff für diese App.\n\nDie App sucht erneut nach Geräten, wenn Sie zurückkehren.
Not Now	Nicht jetzt
Go to Settings	Zu den Einstellungen
Waiting for local network permission...	Warten auf Zugriff auf das lokale Netzwerk...
Permission granted. Scanning for devices again...	Zugriff erteilt. Geräte werden erneut gesucht...
Input Source	Eingangsquelle
Output Port	Ausgang
Select Input Source	Eingangsquelle wählen
Select Output Port	Ausgang wählen
No input sources are available	Keine Eingangsquellen verfügbar
Failed to switch input source	Eingangsquelle konnte nicht gewechselt werden
Failed to switch output port	Ausgang konnte nicht gewechselt werden
Not connected	Nicht verbunden
Important Firmware Update Available	Wichtiges Firmware-Update verfügbar
New Firmware Available	Neue Firmware verfügbar
Device firmware update is unavailable	Firmware-Update des Geräts ist nicht verfügbar
The device firmware is up to date	Die Firmware des Geräts ist auf dem neuesten Stand
Failed to check device firmware	Firmwareprüfung des Geräts fehlgeschlagen
The device did not return a valid firmware check result	Das Gerät hat kein gültiges Ergebnis der Firmwareprüfung geliefert
The firmware update has started and the device will restart shortly	Das Firmware-Update hat begonnen, das Gerät startet in Kürze neu
Failed to start the device firmware update	Firmware-Update des Geräts konnte nicht gestartet werden
The device will restart during the update. Keep it powered on and connected to the network.	Das Gerät startet während des Updates neu. Lassen Sie es eingeschaltet und mit dem Netzwerk verbunden.
Today's submission limit has been reached. Please try again tomorrow	Das heutige Limit für Einsendungen ist erreicht. Bitte versuchen Sie es morgen erneut
Diagnostic log storage for this device is full. Please wait for older logs to expire and try again	Der Speicher für Diagnoseprotokolle dieses Geräts ist voll. Bitte warten Sie, bis ältere Protokolle ablaufen, und versuchen Sie es erneut
The platform's diagnostic log storage is temporarily full. Please try again later	Der Speicher der Plattform für Diagnoseprotokolle ist vorübergehend voll. Bitte versuchen Sie es später erneut
Too many submissions from this network. Please try again later	Zu viele Einsendungen aus diesem Netzwerk. Bitte versuchen Sie es später erneut
This device's identity could not be verified. Please reconnect the device and try again	Die Identität dieses Geräts konnte nicht bestätigt werden. Bitte verbinden Sie das Gerät erneut und versuchen Sie es noch einmal
The server returned an invalid feedback result	Der Server hat ein ungültiges Feedback-Ergebnis zurückgegeben
Please connect a Velmora device that supports feedback first	Bitte verbinden Sie zuerst ein Velmora-Gerät, das Feedback unterstützt
Network request failed	Netzwerkanfrage fehlgeschlagen
Follow failed, please check the device connection	Folgen fehlgeschlagen, bitte Geräteverbindung prüfen
Failed to get the album list	Albumliste konnte nicht geladen werden
Failed to get the artist list	Künstlerliste konnte nicht geladen werden
Unknown source	Unbekannte Quelle
Network set up	Netzwerk eingerichtet
The device address is empty	Die Geräteadresse ist leer
The linked volume change did not take effect	Die Änderung der verknüpften Lautstärke wurde nicht übernommen
WebSocket not connected, cannot send the settings command	WebSocket nicht verbunden, der Einstellungsbefehl kann nicht gesendet werden
Unknown	Unbekannt
Unable to get the audio output information, please try again later	Die Informationen zum Audioausgang sind nicht verfügbar, bitte später erneut versuchen
The current DSD output mode does not support volume control on this device, please adjust the volume on the downstream device	Der aktuelle DSD-Ausgabemodus unterstützt keine Lautstärkeregelung an diesem Gerät, bitte die Lautstärke am nachgeschalteten Gerät einstellen
The current audio format does not support volume control on this device, please adjust the volume on the downstream device	Das aktuelle Audioformat unterstützt keine Lautstärkeregelung an diesem Gerät, bitte die Lautstärke am nachgeschalteten Gerät einstellen
Fixed digital volume is on, please adjust the volume on the downstream device	Feste digitale Lautstärke ist aktiv, bitte die Lautstärke am nachgeschalteten Gerät einstellen
Unable to get the audio pass-through state, please try again later	Der Durchleitungsstatus des Audios ist nicht verfügbar, bitte später erneut versuchen
The audio output is in pass-through mode, the volume cannot be adjusted	Der Audioausgang ist im Durchleitungsmodus, die Lautstärke kann nicht geändert werden
The device did not confirm the input switch	Das Gerät hat den Eingangswechsel nicht bestätigt
The device did not confirm the output switch	Das Gerät hat den Ausgangswechsel nicht bestätigt
The device did not confirm the output gain setting	Das Gerät hat die Ausgangsverstärkung nicht bestätigt
This genre has no songs	Dieses Genre enthält keine Titel
Failed to send the play-all command	Der Befehl „Alle abspielen“ konnte nicht gesendet werden
Add failed, please check device connection	Hinzufügen fehlgeschlagen, bitte Geräteverbindung prüfen
Added to favorites	Zu Favoriten hinzugefügt
Removed from favorites	Aus Favoriten entfernt
Actions for songs of this source are not supported yet	Aktionen für Titel dieser Quelle werden noch nicht unterstützt
Failed to get the library overview	Die Bibliotheksübersicht konnte nicht geladen werden
The device returned no removal result	Das Gerät hat kein Ergebnis zum Entfernen gemeldet
The removal request failed	Die Anfrage zum Entfernen ist fehlgeschlagen
Operation failed, please check device connection	Vorgang fehlgeschlagen, bitte Geräteverbindung prüfen
The device's recently played protocol version does not match	Die Protokollversion des Geräts für „Zuletzt gespielt“ passt nicht
Check for Updates	Nach Updates suchen
Checking	Wird geprüft
Save failed	Speichern fehlgeschlagen
Saved	Gespeichert
Wi-Fi	WLAN
Excellent	Ausgezeichnet
Good	Gut
Fair	Mittel
Weak	Schwach
On	Ein
Off	Aus
Connecting	Verbindung wird hergestellt
Discoverable	Sichtbar
The DAC's network address is missing. Please set up its network again and retry	Die Netzwerkadresse des DAC fehlt. Bitte richten Sie sein Netzwerk erneut ein und versuchen Sie es noch einmal
Device not connected. Please connect the device on the home page first	Gerät nicht verbunden. Bitte verbinden Sie das Gerät zuerst auf der Startseite
Connection timed out. The device does not support remote control or the network is unstable	Zeitüberschreitung der Verbindung. Das Gerät unterstützt keine Fernsteuerung oder das Netzwerk ist instabil
Screen mirroring could not recover. Please exit and open screen mirroring again	Die Bildschirmspiegelung konnte nicht wiederhergestellt werden. Bitte beenden und die Bildschirmspiegelung erneut öffnen
WebRTC start failed: the device did not respond or timed out	WebRTC-Start fehlgeschlagen: Das Gerät hat nicht oder zu spät geantwortet
WebRTC start failed: the start request could not be sent	WebRTC-Start fehlgeschlagen: Die Startanfrage konnte nicht gesendet werden
WebRTC start failed: no offer from the device	WebRTC-Start fehlgeschlagen: Kein Angebot vom Gerät erhalten
The device rejected the answer	Das Gerät hat die Antwort abgelehnt
Failed to send the answer	Die Antwort konnte nicht gesendet werden
The screen mirroring service has been shut down	Der Bildschirmspiegelungsdienst wurde beendet
The screen mirroring service was shut down or the session changed while WebRTC was starting	Der Bildschirmspiegelungsdienst wurde beendet oder die Sitzung hat gewechselt, während WebRTC startete
The screen mirroring service was shut down or the session changed while the connection was being set up	Der Bildschirmspiegelungsdienst wurde beendet oder die Sitzung hat gewechselt, während die Verbindung aufgebaut wurde
The WebRTC session changed; the earlier offer was dropped	Die WebRTC-Sitzung hat gewechselt; das frühere Angebot wurde verworfen
The connection is not set up or the session has no ID	Die Verbindung ist nicht eingerichtet oder die Sitzung hat keine ID
WebRTC returned an empty answer	WebRTC hat eine leere Antwort geliefert
Could not set up the WebRTC connection	Die WebRTC-Verbindung konnte nicht aufgebaut werden
View the current audio path	Aktuellen Audiopfad anzeigen
Spotify search results can't be played on the device yet	Spotify-Suchergebnisse können noch nicht auf dem Gerät abgespielt werden
Can't play: this song is not in the local search results	Wiedergabe nicht möglich: Dieser Titel ist nicht in den lokalen Suchergebnissen
Couldn't add the local song to the play queue	Der lokale Titel konnte nicht zur Wiedergabeliste hinzugefügt werden
Couldn't replace the local play queue	Die lokale Wiedergabeliste konnte nicht ersetzt werden
The local play queue was updated, but the song didn't start	Die lokale Wiedergabeliste wurde aktualisiert, aber der Titel ist nicht gestartet
Couldn't play the local song	Der lokale Titel konnte nicht abgespielt werden
Local song search failed, please try again	Suche nach lokalen Titeln fehlgeschlagen, bitte erneut versuchen
Can't play: the KUGOU HiFi song ID is missing	Wiedergabe nicht möglich: Die KUGOU HiFi-Titel-ID fehlt
Can't play: this song is not in the KUGOU HiFi search results	Wiedergabe nicht möglich: Dieser Titel ist nicht in den KUGOU HiFi-Suchergebnissen
Can't play: this song is not in the NetEase Cloud Music search results	Wiedergabe nicht möglich: Dieser Titel ist nicht in den NetEase Cloud Music-Suchergebnissen
NetEase Cloud Music	NetEase Cloud Music
Mirroring quality: checking	Spiegelungsqualität: wird geprüft
Mirroring quality: smooth	Spiegelungsqualität: flüssig
Mirroring quality: fair	Spiegelungsqualität: mittel
Mirroring quality: poor	Spiegelungsqualität: schlecht
Picture stalled	Bild steht still
Landscape layout not ready. Please open screen mirroring again	Querformat nicht bereit. Bitte die Bildschirmspiegelung erneut öffnen
There are no songs in this playlist	Diese Playlist enthält keine Titel
Play Duration	Wiedergabedauer
Audio Quality	Audioqualität
File Size	Dateigröße
File Path	Dateipfad
Stopping	Wird gestoppt
Playing all songs in the folder	Alle Songs des Ordners werden abgespielt
Kugou anonymous access is not configured	Anonymer Kugou-Zugang ist nicht eingerichtet
The Kugou service address is invalid: only HTTPS is supported	Die Kugou-Dienstadresse ist ungültig: nur HTTPS wird unterstützt
The Kugou credentials from the player could not be read	Die Kugou-Zugangsdaten vom Player konnten nicht gelesen werden
Failed to load the recommendations	Empfehlungen konnten nicht geladen werden
Failed to load the categories	Kategorien konnten nicht geladen werden
Failed to load the category's songs	Songs der Kategorie konnten nicht geladen werden
Failed to load the category's albums	Alben der Kategorie konnten nicht geladen werden
Failed to load the curated album filters	Filter der ausgewählten Alben konnten nicht geladen werden
Failed to load the curated albums	Ausgewählte Alben konnten nicht geladen werden
Failed to load the Mine page	Die Seite „Ich“ konnte nicht geladen werden
Failed to load the playlist's songs	Songs der Playlist konnten nicht geladen werden
Failed to load the artist	Künstler konnte nicht geladen werden
Failed to load the popular songs	Beliebte Songs konnten nicht geladen werden
Failed to load the artist's albums	Alben des Künstlers konnten nicht geladen werden
Song search failed	Songsuche fehlgeschlagen
Artist search failed	Künstlersuche fehlgeschlagen
Album search failed	Albumsuche fehlgeschlagen
Playlist search failed	Playlistsuche fehlgeschlagen
Kugou search failed	Kugou-Suche fehlgeschlagen
Failed to load search suggestions	Suchvorschläge konnten nicht geladen werden
Loading recently played timed out	Zeitüberschreitung beim Laden der zuletzt gespielten Titel
The add command was sent, please wait	Der Befehl zum Hinzufügen wurde gesendet, bitte warten
Kugou settings are incomplete. Please set pid/pkey first	Kugou-Einstellungen sind unvollständig. Bitte zuerst pid/pkey festlegen
Kugou membership settings are incomplete. Please set pid/pkey first	Kugou-Mitgliedschaftseinstellungen sind unvollständig. Bitte zuerst pid/pkey festlegen
Failed to get the checkout address	Adresse der Kassenseite konnte nicht abgerufen werden
The checkout address is empty	Die Adresse der Kassenseite ist leer
The checkout request failed. Please check the network	Anfrage der Kassenseite fehlgeschlagen. Bitte Netzwerk prüfen
Connect a player before signing in to Kugou	Bitte vor der Kugou-Anmeldung einen Player verbinden
The player could not sign out	Der Player konnte sich nicht abmelden
Failed to pass the sign-in to the player	Anmeldung konnte nicht an den Player übergeben werden
Apple Music is starting playback, please wait	Apple Music startet die Wiedergabe, bitte warten
Can't play: the Apple Music song ID is missing	Wiedergabe nicht möglich: Die Apple Music-Titel-ID fehlt
Can't play: this song is not in the Apple Music search results	Wiedergabe nicht möglich: Dieser Titel ist nicht in den Apple Music-Suchergebnissen
Apple Music request failed: the base address must use https	Apple Music-Anfrage fehlgeschlagen: Die Basisadresse muss https verwenden
Recommended Song	Empfohlener Song
Recommended Album	Empfohlenes Album
Recommended Artist	Empfohlener Künstler
KUGOU HiFi Picks	KUGOU HiFi Empfehlungen
Failed to load recommendations	Empfehlungen konnten nicht geladen werden
Official	Offiziell
Top Picks	Top-Auswahl
Chinese	Chinesisch
Rock	Rock
Folk	Folk
Electronic	Elektronisch
Light Music	Easy Listening
Added to Now Playing	Zur aktuellen Wiedergabe hinzugefügt
Song info missing, unable to proceed	Songinformationen fehlen, Vorgang nicht möglich
Music-User-Token is missing. Please sign in on the device first	Music-User-Token fehlt. Bitte zuerst am Gerät anmelden
Category	Kategorie
Hottest	Beliebteste
Newest	Neueste
Album info missing, unable to favorite	Albuminfo fehlt, Favorisieren nicht möglich
Connecting...	Verbindung wird hergestellt...
Pop	Pop
Classical	Klassik
Jazz	Jazz
Hip-Hop	Hip-Hop
Country	Country
Blues	Blues
Chinese Classics	Chinesische Klassiker
Official Picks	Offizielle Auswahl
# patterns
Invalid IP address ({arg1}). Please restart the router or reconnect Wi-Fi	Ungültige IP-Adresse ({arg1}). Bitte den Router neu starten oder das WLAN neu verbinden
Network check failed: {arg1}	Netzwerkprüfung fehlgeschlagen: {arg1}
IP connectivity check failed: {arg1}	Prüfung der IP-Verbindung fehlgeschlagen: {arg1}
Port and protocol check failed: {arg1}	Prüfung von Port und Protokoll fehlgeschlagen: {arg1}
Connecting to {arg1}...	Verbindung zu {arg1} wird hergestellt...
Device Info - {arg1}	Geräteinfo – {arg1}
Return to the device list and reconnect to {arg1}	Kehren Sie zur Geräteliste zurück und verbinden Sie sich erneut mit {arg1}
...and {arg1} more attributes	...und {arg1} weitere Attribute
Now playing: {arg1}	Aktuelle Wiedergabe: {arg1}
{arg1} app is not installed. Please install it	Die App {arg1} ist nicht installiert. Bitte installieren Sie sie
Failed to request required screen mirroring permissions: {arg1}	Erforderliche Berechtigungen für die Bildschirmspiegelung konnten nicht angefordert werden: {arg1}
Error loading streaming library: {arg1}	Fehler beim Laden der Streaming-Bibliothek: {arg1}
Starting {arg1}...	{arg1} wird gestartet...
{arg1} launch timed out. Please check device status	Zeitüberschreitung beim Starten von {arg1}. Bitte prüfen Sie den Gerätestatus
Failed to launch {arg1}: {arg2}	Fehler beim Starten von {arg1}: {arg2}
{arg1} launched successfully	{arg1} wurde erfolgreich gestartet
{arg1} launch failed. Please try again	{arg1} konnte nicht gestartet werden. Bitte erneut versuchen
Failed to start remote control: {arg1}	Fernsteuerung konnte nicht gestartet werden: {arg1}
{arg1} is not installed. Please install it and reopen	{arg1} ist nicht installiert. Bitte installieren und erneut öffnen
{arg1} page is not connected yet	Seite {arg1} ist noch nicht angebunden
{arg1} is not connected yet	{arg1} ist noch nicht angebunden
Valid until {arg1}	Gültig bis {arg1}
{arg1}  {arg2} songs	{arg1} {arg2} Lieder
{arg1} songs	{arg1} Songs
{arg1} artists	{arg1} Künstler
{arg1} albums	{arg1} Alben
Default quality set: {arg1}	Standardqualität festgelegt: {arg1}
Play Queue ({arg1} songs)	Wiedergabewarteschlange ({arg1} Songs)
Favorite Artists ({arg1})	Lieblingskünstler ({arg1})
Favorite Artists {arg1}	Lieblingskünstler {arg1}
Favorite Albums {arg1}	Lieblingsalben {arg1}
Created Playlists {arg1}	Eigene Playlists {arg1}
Saved Playlists {arg1}	Gespeicherte Playlists {arg1}
{arg1} Hot Songs	{arg1} Heiße Songs
{arg1} Featured Albums	{arg1} Ausgewählte Alben
{arg1} Songs	{arg1} Lieder
{arg1} Albums	{arg1} Alben
No results found for "{arg1}"	Keine Ergebnisse für „{arg1}“ gefunden
No content found for "{arg1}"	Keine Inhalte für „{arg1}“ gefunden
No library content found for "{arg1}"	Keine Mediathek-Inhalte für „{arg1}“ gefunden
Artist · {arg1}	Künstler · {arg1}
Album · {arg1}	Album · {arg1}
Playlist · {arg1}	Playlist · {arg1}
Song · {arg1}	Song · {arg1}
Music Video · {arg1}	Musikvideo · {arg1}
Station · {arg1}	Sender · {arg1}
Content · {arg1}	Inhalt · {arg1}
Failed to favorite: {arg1}	Favorisieren fehlgeschlagen: {arg1}
Added to playlist: {arg1}	Zur Playlist hinzugefügt: {arg1}
Failed to add to playlist: {arg1}	Hinzufügen zur Playlist fehlgeschlagen: {arg1}
Play failed: {arg1}	Wiedergabe fehlgeschlagen: {arg1}
Operation failed: {arg1}	Vorgang fehlgeschlagen: {arg1}
Load failed: {arg1}	Laden fehlgeschlagen: {arg1}
Search failed: {arg1}	Suche fehlgeschlagen: {arg1}
Failed to load music genres: {arg1}	Musikgenres konnten nicht geladen werden: {arg1}
Failed to load rankings: {arg1}	Charts konnten nicht geladen werden: {arg1}
Failed to load featured topics: {arg1}	Themen-Highlights konnten nicht geladen werden: {arg1}
Failed to load hot artists: {arg1}	Top-Künstler konnten nicht geladen werden: {arg1}
Failed to load hot songs: {arg1}	Top-Songs konnten nicht geladen werden: {arg1}
Failed to load new releases: {arg1}	Neuerscheinungen konnten nicht geladen werden: {arg1}
Failed to load categories: {arg1}	Kategorien konnten nicht geladen werden: {arg1}
Failed to load my playlists: {arg1}	Meine Playlists konnten nicht geladen werden: {arg1}
Failed to load more: {arg1}	Weitere Einträge konnten nicht geladen werden: {arg1}
Failed to load content: {arg1}	Inhalte konnten nicht geladen werden: {arg1}
Failed to load artist details: {arg1}	Künstlerdetails konnten nicht geladen werden: {arg1}
Failed to load album tracks: {arg1}	Albumtitel konnten nicht geladen werden: {arg1}
Failed to load playlist tracks: {arg1}	Playlist-Titel konnten nicht geladen werden: {arg1}
Apple Music HTTP error: {arg1}	Apple Music-HTTP-Fehler: {arg1}
Apple Music connection error: {arg1}	Apple Music-Verbindungsfehler: {arg1}
Apple Music request failed: {arg1}	Apple Music-Anfrage fehlgeschlagen: {arg1}
Configuration error: {arg1}	Konfigurationsfehler: {arg1}
Network error: {arg1}	Netzwerkfehler: {arg1}
Device discovery failed: {arg1}	Gerätesuche fehlgeschlagen: {arg1}
{arg1} (unavailable)	{arg1} (nicht verfügbar)
{arg1} is not installed	{arg1} ist nicht installiert
Too many requests. Please try again in {arg1} seconds	Zu viele Anfragen. Bitte versuchen Sie es in {arg1} Sekunden erneut
Network request failed: {arg1}	Netzwerkanfrage fehlgeschlagen: {arg1}
Failed to read the data: {arg1}	Die Daten konnten nicht gelesen werden: {arg1}
The volume change for {arg1} did not take effect	Die Lautstärkeänderung für {arg1} wurde nicht übernommen
WebSocket operation failed: {arg1}	WebSocket-Vorgang fehlgeschlagen: {arg1}
Initialization failed: {arg1}	Initialisierung fehlgeschlagen: {arg1}
TimeoutException: Device firmware check timed out (timeout: {arg1})	TimeoutException: Zeitüberschreitung bei der Firmware-Prüfung des Geräts (Zeitlimit: {arg1})
WebRTC initialization failed: {arg1}	WebRTC-Initialisierung fehlgeschlagen: {arg1}
WebRTC connection failed to start: {arg1}	WebRTC-Verbindung konnte nicht gestartet werden: {arg1}
Jitter {arg1} ms	Jitter {arg1} ms
Dropped frames +{arg1}	Verlorene Bilder +{arg1}
Stutters +{arg1}	Ruckler +{arg1}
Playing playlist: {arg1}	Playlist wird abgespielt: {arg1}
Invalid Apple Music request path: {arg1}	Ungültiger Apple Music-Anfragepfad: {arg1}
Failed to load recommendations: {arg1}	Empfehlungen konnten nicht geladen werden: {arg1}
Failed to load the categories: {arg1}	Kategorien konnten nicht geladen werden: {arg1}
Failed to load the curated albums: {arg1}	Ausgewählte Alben konnten nicht geladen werden: {arg1}
Failed to load the Mine page: {arg1}	Die Seite „Ich“ konnte nicht geladen werden: {arg1}
Failed to unfavorite: {arg1}	Favorit konnte nicht entfernt werden: {arg1}
Connected to {arg1}	Verbunden mit {arg1}
Reconnecting... ({arg1}/{arg2})	Verbindung wird wiederhergestellt... ({arg1}/{arg2})
)~~";
}
