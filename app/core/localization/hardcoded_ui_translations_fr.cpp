/*
 * Supplies the French column of the interface's text table as one block of read-only data; no
 * parsing, lookup or substitution happens here. The function takes no arguments, keeps no state
 * and hands back a view over a string literal, so it can be called at any time and in any order,
 * and the view stays valid for the whole run of the program. Inside the block, the row "# exact"
 * opens the fixed texts and "# patterns" opens the rows with placeholders, so a row's position
 * decides which kind it is. Splitting the rows and filling in the placeholders is left to whoever
 * receives the view.
 */
#include "core/localization/hardcoded_ui_text_data.h"

// French texts of the hard-coded UI texts: "English<TAB>French" for every fixed English
// text, then "English form<TAB>template" for every pattern row, {arg1} and {arg2} marking the groups.
std::string_view hardcodedTranslationData_fr()
{
    // The raw literal keeps each tab and line break as typed, and \n inside a row stays a
    // backslash plus the letter n, so a multi-line message still fits on one row; a real break
    // there would split it. Text starts right after the opening parenthesis, so "# exact" is the
    // first row with no blank one before it. No row may contain )~~" since that ends the literal.
    // Narrower patterns precede wider ones: "Radio page is not connected yet" fits "{arg1} page is
    // not connected yet" with Radio, but also the later "{arg1} is not connected yet" with "Radio
    // page".
    return R"~~(# exact
Confirm	Confirmer
Cancel	Annuler
Save	Enregistrer
Saving	Enregistrement
Done	Terminé
Retry	Réessayer
Refresh	Actualiser
Name A-Z	Nom A-Z
Name Z-A	Nom Z-A
Reload	Recharger
Streaming App Library	Bibliothèque d'apps de streaming
Loading streaming library...	Chargement de la bibliothèque de streaming...
No streaming library data	Aucune donnée de bibliothèque de streaming
Streaming Platforms	Plateformes de streaming
Cloud Storage	Stockage cloud
Video Apps	Apps vidéo
Failed to load streaming library	Impossible de charger la bibliothèque de streaming
Camera or microphone permission was not granted. Screen mirroring may be affected	L'autorisation de la caméra ou du micro n'a pas été accordée. La recopie d'écran peut être affectée
Device not connected. Please connect a device and try again	Appareil non connecté. Connectez un appareil et réessayez
Failed to send launch command. Please check the network connection	Impossible d'envoyer la commande de lancement. Vérifiez la connexion réseau
Search Again	Rechercher à nouveau
Clear	Effacer
More	Plus
Collapse	Réduire
Connect	Connecter
Manual Connect	Connexion manuelle
Manual Device	Appareil manuel
Device Name (Optional)	Nom de l'appareil (facultatif)
e.g. My Device	p. ex. Mon appareil
IP Address	Adresse IP
Port	Port
Please enter IP address	Veuillez saisir l'adresse IP
Please enter a valid port number (1-65535)	Veuillez entrer un numéro de port valide (1-65535)
Remote Devices	Appareils distants
Refresh devices	Actualiser les appareils
Searching devices...	Recherche d'appareils...
No controllable devices found	Aucun appareil contrôlable trouvé
Make sure the remote control service is running on the device	Vérifiez que le service de contrôle à distance est actif sur l'appareil
Make sure the device is on the same Wi-Fi network and remote control service is running	Vérifiez que l'appareil est sur le même réseau Wi-Fi et que le service de contrôle à distance est actif
Connection Failed	Échec de la connexion
Connection Error	Erreur de connexion
Unable to connect to device	Impossible de se connecter à l'appareil
Back	Retour
Volume	Volume
Menu	Menu
Click to minimize/restore screen control	Cliquez pour réduire/restaurer le contrôle de l'écran
Add to Play Queue	Ajouter à la file de lecture
Add to Playlist	Ajouter à une playlist
Add to My Playlist	Ajouter à ma playlist
Add to Library	Ajouter à la bibliothèque
View Song Details	Voir les détails du titre
View Artist	Voir l'artiste
View Album	Voir l'album
Favorite	Ajouter aux favoris
Unfavorite	Retirer des favoris
Follow	Suivre
Following	Abonné
Favorite Songs	Titres favoris
Favorite Artists	Artistes favoris
Favorite Albums	Albums favoris
Recently Played	Écoutés récemment
Artist	Artiste
Album	Album
Songs	Titres
Song Name	Nom du titre
Format	Format
Path	Chemin
Playlist	Playlist
City Rankings	Classements par ville
Artist Rankings	Classement des artistes
Song Rankings	Classement des titres
Hot Songs Ranking	Classement des titres populaires
Hot Chart	Palmarès
Featured Albums	Albums phares
Featured Songs	Titres phares
Weekly Top 100	Top 100 de la semaine
Top Playlist Rankings	Classement des playlists populaires
Top Album Rankings	Classement des albums populaires
Global	Monde
Mainland China	Chine continentale
Hong Kong	Hong Kong
South Korea	Corée du Sud
Japan	Japon
United States	États-Unis
United Kingdom	Royaume-Uni
France	France
Germany	Allemagne
Australia	Australie
Singapore	Singapour
Canada	Canada
Brazil	Brésil
India	Inde
Mexico	Mexique
Recently Added	Ajoutés récemment
Library	Bibliothèque
Subpage	Sous-page
Home	Accueil
Rankings	Classements
Genres	Genres musicaux
For You	Pour vous
Featured Topics	Thèmes à la une
New Releases	Nouveautés
Hot Artists	Artistes populaires
Categories	Catégories
Your Library	Votre bibliothèque
Top Results	Meilleurs résultats
Music Videos	Clips vidéo
Stations	Stations
Content	Contenu
Music	Musique
♪	♪
Unknown Title	Titre inconnu
Unknown Track	Piste inconnue
Unknown Playlist	Playlist inconnue
No tracks in this playlist	Aucune piste dans cette playlist
No search content	Aucun contenu de recherche
Enter a keyword	Saisissez un mot-clé
No search suggestions	Aucune suggestion de recherche
No search results	Aucun résultat de recherche
No artist info	Aucune info sur l'artiste
No album info	Aucune info sur l'album
Artist information is empty, unable to load details	Les informations de l'artiste sont vides, impossible de charger les détails
Album ID is empty, unable to load tracks	L'ID de l'album est vide, impossible de charger les pistes
Playlist ID is empty, unable to load tracks	L'ID de la playlist est vide, impossible de charger les pistes
Apple Music returned empty data	Apple Music a renvoyé des données vides
Apple Music request timed out	La requête Apple Music a expiré
Music-User-Token is missing	Music-User-Token manquant
Developer Token is missing	Developer Token manquant
No tracks available to add	Aucune piste à ajouter
No playable tracks for this artist	Aucune piste lisible pour cet artiste
No tracks available to add for this artist	Aucune piste de cet artiste à ajouter
No playable tracks for this album	Aucune piste lisible pour cet album
No tracks available to add for this album	Aucune piste de cet album à ajouter
No playable tracks in this playlist	Aucune piste lisible dans cette playlist
No tracks available to add in this playlist	Aucune piste de cette playlist à ajouter
Added to My Playlist	Ajouté à ma playlist
Failed to add to My Playlist	Impossible d'ajouter à ma playlist
Added to Library	Ajouté à la bibliothèque
Failed to add to Library	Impossible d'ajouter à la bibliothèque
Added to play queue	Ajouté à la file de lecture
Failed to add to play queue	Impossible d'ajouter à la file de lecture
Playlist ID is empty, unable to add to library	L'ID de la playlist est vide, impossible de l'ajouter à la bibliothèque
Album ID is empty, unable to add to library	L'ID de l'album est vide, impossible de l'ajouter à la bibliothèque
Artist ID is empty, unable to add to library	L'ID de l'artiste est vide, impossible de l'ajouter à la bibliothèque
Please configure Music-User-Token first	Configurez d'abord le Music-User-Token
Configure the Developer Token in lib/applemusic/data/config/apple_music_local_config first	Configurez d'abord le Developer Token dans lib/applemusic/data/config/apple_music_local_config
Library search requires Music-User-Token. Configure it in lib/applemusic/data/config/apple_music_local_config first	La recherche dans la bibliothèque nécessite le Music-User-Token. Configurez-le d'abord dans lib/applemusic/data/config/apple_music_local_config
Please configure WebDAV in the Files app first	Configurez d'abord WebDAV dans l'app Fichiers
Unnamed Category	Catégorie sans nom
Search History	Historique de recherche
Recent Searches	Recherches récentes
Search	Rechercher
Log In	Se connecter
Verification Code	Code de vérification
Get Code	Obtenir le code
Please enter phone number	Veuillez saisir le numéro de téléphone
Please enter a valid phone number	Veuillez saisir un numéro de téléphone valide
Please enter verification code	Veuillez saisir le code de vérification
Verification code sent	Code de vérification envoyé
Failed to send verification code	Impossible d'envoyer le code de vérification
Login successful	Connexion réussie
Login failed	Échec de la connexion
Tap to retry after configuration	Touchez pour réessayer après la configuration
Enter keywords to start searching	Saisissez des mots-clés pour lancer la recherche
Artists, songs, albums, playlists	Artistes, titres, albums, playlists
Artists, songs, playlists...	Artistes, titres, playlists...
View More Songs	Voir plus de titres
View More Albums	Voir plus d'albums
View More Playlists	Voir plus de playlists
View More Artists	Voir plus d'artistes
Unknown Artist	Artiste inconnu
Unknown Album	Album inconnu
Unknown Song	Titre inconnu
Editor Picks	Choix de la rédaction
Selected Albums	Albums sélectionnés
Recommended Playlists	Playlists recommandées
Immersive Recommended Playlists	Playlists immersives recommandées
No songs	Aucun titre
No category content	Aucun contenu dans cette catégorie
No music genres	Aucun genre musical
No recommendations	Aucune recommandation
Hot New Albums	Nouveaux albums populaires
Hi-Res Exclusive	Exclusivité Hi-Res
Master Quality	Qualité master
Ultra Master	Ultra master
Master	Master
HD Surround	Surround HD
High Quality	Haute qualité
Standard	Standard
Dolby Atmos	Dolby Atmos
Spatial Audio	Audio spatial
Lossless Quality	Qualité sans perte
Lossy Quality	Qualité avec perte
Album Recommendations	Albums recommandés
Burn-in Test Discs	Disques de rodage
Surround Immersive	Surround immersif
Hi-Fi Audio	Audio Hi-Fi
Recommended	Recommandé
No tracks in this album	Aucune piste dans cet album
No songs in this album	Aucun titre dans cet album
No songs for this artist	Aucun titre pour cet artiste
No content	Aucun contenu
No albums	Aucun album
No created playlists	Aucune playlist créée
My playlists are empty	Mes playlists sont vides
Created Playlist	Playlist créée
No playlists	Aucune playlist
No filters	Aucun filtre
Loading filters...	Chargement des filtres...
Album Filters	Filtres d'album
Filter >	Filtrer >
Reset	Réinitialiser
Hot Songs	Titres populaires
No hot songs	Aucun titre populaire
Artist Bio	Biographie de l'artiste
No artist introduction available	Aucune biographie de l'artiste disponible
Artist Details	Détails de l'artiste
Select Artist	Choisir un artiste
Already on artist details	Déjà sur les détails de l'artiste
Already on artist songs	Déjà sur les titres de l'artiste
Already on album details	Déjà sur les détails de l'album
Album Details	Détails de l'album
Category Details	Détails de la catégorie
My Playlist	Ma playlist
Failed to load favorite songs	Impossible de charger les titres favoris
Failed to load favorite artists	Impossible de charger les artistes favoris
Failed to load favorite albums	Impossible de charger les albums favoris
Artist info missing, unable to play	Infos de l'artiste manquantes, lecture impossible
Artist info missing, unable to open	Infos de l'artiste manquantes, ouverture impossible
Artist info missing, unable to add	Infos de l'artiste manquantes, ajout impossible
Song info missing, unable to play	Infos du titre manquantes, lecture impossible
Song info missing, unable to favorite	Infos du titre manquantes, ajout aux favoris impossible
Song info missing, unable to add	Infos du titre manquantes, ajout impossible
Song info missing, unable to add to library	Infos du titre manquantes, ajout à la bibliothèque impossible
Song info missing, unable to add to playlist	Infos du titre manquantes, ajout à la playlist impossible
Artist info error	Erreur dans les infos de l'artiste
Song info error	Erreur dans les infos du titre
Album info error	Erreur dans les infos de l'album
Playlist info error	Erreur dans les infos de la playlist
Artist info unavailable	Infos de l'artiste indisponibles
Artist info is loading, please try again later	Chargement des infos de l'artiste, veuillez réessayer plus tard
Artist details are not connected yet	Les détails de l'artiste ne sont pas encore disponibles
Album info unavailable	Infos de l'album indisponibles
Album details are not connected yet	Les détails de l'album ne sont pas encore disponibles
Album info missing, unable to open	Infos de l'album manquantes, ouverture impossible
Album info missing, unable to play	Infos de l'album manquantes, lecture impossible
Album info missing, unable to add	Infos de l'album manquantes, ajout impossible
Album playback failed	Échec de la lecture de l'album
Playlist info missing, unable to open	Infos de la playlist manquantes, ouverture impossible
Playlist info missing, unable to play	Infos de la playlist manquantes, lecture impossible
Playlist info missing, unable to add	Infos de la playlist manquantes, ajout impossible
Banner content info missing, unable to open	Infos de la bannière manquantes, ouverture impossible
Content info missing, unable to open	Infos du contenu manquantes, ouverture impossible
Play command sent	Commande de lecture envoyée
Playlist added to play queue	Playlist ajoutée à la file de lecture
Album added to play queue	Album ajouté à la file de lecture
Added to playlist	Ajouté à la playlist
Failed to add to playlist	Impossible d'ajouter à la playlist
Operation failed	Échec de l'opération
Song playback failed	Échec de la lecture du titre
Failed to favorite album	Impossible d'ajouter l'album aux favoris
Failed to unfavorite album	Impossible de retirer l'album des favoris
Failed to favorite playlist	Impossible d'ajouter la playlist aux favoris
Failed to unfavorite playlist	Impossible de retirer la playlist des favoris
Failed to favorite artist	Impossible d'ajouter l'artiste aux favoris
Failed to unfavorite artist	Impossible de retirer l'artiste des favoris
Favorited	Ajouté aux favoris
Adding folder	Ajout du dossier
Folder added	Dossier ajouté
Playing	Lecture en cours
Failed to favorite	Impossible d'ajouter aux favoris
New Playlist	Nouvelle playlist
Enter playlist name	Saisissez le nom de la playlist
Playlist created	Playlist créée
Playlist updated	Playlist mise à jour
Playlist deleted	Playlist supprimée
Unnamed Playlist	Playlist sans nom
Switch Account >	Changer de compte >
Failed to log out of the current account	Impossible de se déconnecter du compte actuel
Enter username	Saisissez le nom d'utilisateur
Username	Nom d'utilisateur
Avatar	Avatar
Default Quality	Qualité par défaut
Edit Username	Modifier le nom d'utilisateur
Nickname updated	Pseudo mis à jour
Failed to update nickname	Impossible de mettre à jour le pseudo
Nickname cannot be empty	Le pseudo ne peut pas être vide
Avatar updated	Avatar mis à jour
Failed to update avatar	Impossible de mettre à jour l'avatar
Please sign in first	Veuillez d'abord vous connecter
Avatar image is empty	L'image de l'avatar est vide
Failed to upload avatar	Impossible d'envoyer l'avatar
Unexpected avatar upload result	Résultat inattendu de l'envoi de l'avatar
Avatar must be at least 100x100	L'avatar doit faire au moins 100x100
Unable to read avatar image	Impossible de lire l'image de l'avatar
Unable to parse avatar image	Impossible d'analyser l'image de l'avatar
Avatar image cannot exceed 500 KB	L'image de l'avatar ne peut pas dépasser 500 Ko
Failed to set default quality	Impossible de définir la qualité par défaut
Failed to load default quality	Impossible de charger la qualité par défaut
Native lossless DSD hardware decoding with more musical detail	Décodage matériel DSD natif sans perte, pour plus de détails musicaux
192 kHz Ultra Master	Ultra master 192 kHz
High-precision sampling with professional reference sound	Échantillonnage haute précision, son de référence professionnel
96 kHz Master	Master 96 kHz
Precise decoding for authentic detail	Décodage précis pour des détails authentiques
Lossless (FLAC)	Sans perte (FLAC)
Trial	Essai
Massive high-quality music library	Immense catalogue musical de haute qualité
Subscribe	S'abonner
Renew	Renouveler
No favorite songs	Aucun titre favori
No favorite artists	Aucun artiste favori
No recent playback	Aucune lecture récente
Search failed. Please try again later	Échec de la recherche. Veuillez réessayer plus tard
All	Tout
Lossless	Sans perte
Dolby	Dolby
Default Sort	Tri par défaut
Smart Sort	Tri intelligent
Publish Time	Date de publication
Album Quality	Qualité de l'album
Popularity	Popularité
Sort By	Trier par
Category info error	Erreur dans les infos de la catégorie
Invalid playlist ID	ID de playlist non valide
Checkout	Caisse
Invalid checkout address	URL de caisse non valide
Failed to open checkout	Impossible d'ouvrir la caisse
Page load failed. Please try again later	Échec du chargement de la page. Veuillez réessayer plus tard
No app found to handle this payment method	Aucune app trouvée pour ce mode de paiement
Please insert a disc on the device	Veuillez insérer un disque dans l'appareil
Device not connected	Appareil non connecté
Unable to get drive status	Impossible d'obtenir l'état du lecteur
Drive status abnormal	État du lecteur anormal
Locate current playback	Aller à la lecture en cours
Back to Device List	Retour à la liste des appareils
Device Properties:	Propriétés de l'appareil :
Device not connected, please connect first	Appareil non connecté, veuillez d'abord le connecter
Device is not connected correctly, please check it	L'appareil n'est pas correctement connecté, veuillez le vérifier
Play failed, please check device connection	Échec de la lecture, vérifiez la connexion de l'appareil
Play failed. Please use screen mirroring on the device	Échec de la lecture. Utilisez la recopie d'écran sur l'appareil
Direct playback on this computer is not supported. Please operate on the device	La lecture directe sur cet ordinateur n'est pas prise en charge. Utilisez l'appareil
Failed to get server list	Impossible d'obtenir la liste des serveurs
Failed to get folder list	Impossible d'obtenir la liste des dossiers
Kugou sign-in details are missing. Please set userid/token first	Identifiants de connexion Kugou manquants. Définissez d'abord userid/token
Removed from play queue	Retiré de la file de lecture
Loading music list...	Chargement de la liste de musique...
Loading album list...	Chargement de la liste des albums...
Loading artist list...	Chargement de la liste des artistes...
Load failed	Échec du chargement
Play All	Tout lire
Play queue is empty\nAdd songs from the Music page	La file d'attente de lecture est vide\nAjouter des chansons à partir de la page Musique
Device not connected, unable to favorite album	Appareil non connecté, impossible d'ajouter l'album aux favoris
Device not connected, unable to favorite genre	Appareil non connecté, impossible d'ajouter le genre aux favoris
Favoriting album...	Ajout de l'album aux favoris...
Favoriting genre...	Ajout du genre aux favoris...
Unfavoriting...	Retrait des favoris...
Failed to send favorite album command	Impossible d'envoyer la commande d'ajout de l'album aux favoris
Failed to send favorite genre command	Impossible d'envoyer la commande d'ajout du genre aux favoris
DAC volume control failed	Échec du réglage du volume du DAC
DAC mute control failed	Échec de la mise en sourdine du DAC
DAC connection failed	Échec de la connexion au DAC
Please connect this computer to the network before connecting the DAC	Connectez cet ordinateur au réseau avant de connecter le DAC
This computer and the DAC are not on the same network. Please configure the network again	Cet ordinateur et le DAC ne sont pas sur le même réseau. Veuillez reconfigurer le réseau
Set Up Network Again	Reconfigurer le réseau
Not connected to Wi-Fi. Please turn on Wi-Fi and join the local network	Non connecté au Wi-Fi. Activez le Wi-Fi et rejoignez le réseau local
Could not get an IP address. Please check the Wi-Fi connection or restart the router	Impossible d'obtenir une adresse IP. Vérifiez la connexion Wi-Fi ou redémarrez le routeur
Local network OK	Réseau local OK
IP connectivity OK	Connectivité IP OK
Device IP unreachable (all attempts timed out). Please check:\n1. Whether the device is turned on\n2. Whether the device IP has changed\n3. The router's firewall settings	IP de l'appareil injoignable (toutes les tentatives ont expiré). Vérifiez :\n1. Que l'appareil est allumé\n2. Que l'IP de l'appareil n'a pas changé\n3. Les réglages du pare-feu du routeur
Port and protocol OK	Port et protocole OK
TCP connection refused. Possible causes:\n1. The device service has not started\n2. The device service crashed\n3. The port number is incorrect	Connexion TCP refusée. Causes possibles :\n1. Le service de l'appareil n'a pas démarré\n2. Le service de l'appareil a planté\n3. Le numéro de port est incorrect
The DAC Bluetooth address is missing. Please set up the network again and reconnect	L'adresse Bluetooth du DAC est manquante. Veuillez reconfigurer le réseau puis vous reconnecter
The DAC is unreachable right now. Please make sure the phone and the device are on the same Wi-Fi and try again	Le DAC est momentanément injoignable. Vérifiez que le téléphone et l'appareil sont sur le même Wi-Fi, puis réessayez
The Wi-Fi password contains characters the device cannot receive	Le mot de passe Wi-Fi contient des caractères que l'appareil ne peut pas recevoir
The DAC certificate has changed. Please set up the network again and reconnect	Le certificat du DAC a changé. Veuillez reconfigurer le réseau puis vous reconnecter
No data	Aucune donnée
Rename	Renommer
Network Status	État du réseau
Bluetooth	Bluetooth
Device Info	Infos sur l'appareil
Host Name	Nom d'hôte
Connected	Connecté
Reconnect	Reconnecter
Bluetooth Name	Nom Bluetooth
Connection Status	État de la connexion
Network Connection	Connexion réseau
Network Name	Nom du réseau
MAC Address	Adresse MAC
Signal Strength	Puissance du signal
Firmware Version	Version du firmware
Device Model	Modèle de l'appareil
Privacy Policy	Politique de confidentialité
Scanned	Analysé
Scanning	Analyse en cours
Scan interrupted	Analyse interrompue
Scan failed	Échec de l'analyse
Expired	Expiré
The play queue is still loading, please locate again shortly	La file de lecture est encore en cours de chargement, réessayez de localiser dans un instant
The current song is not in the play queue	Le morceau en cours n’est pas dans la file de lecture
Could not locate the current song, please try again later	Impossible de localiser le morceau en cours, réessayez plus tard
Removing Apple Music favorites from here is not supported yet	Le retrait des favoris Apple Music n’est pas encore possible depuis ici
Static	Statique
AI lyric timestamps may be imprecise.\nWhen enabled, auto-scroll is disabled\nfor easier reading.	Les horodatages des paroles générés par IA peuvent être imprécis.\nUne fois activé, le défilement automatique est désactivé\npour faciliter la lecture.
Please connect a device first	Veuillez d'abord connecter un appareil
Unable to get streaming app status right now	Impossible d'obtenir l'état de l'app de streaming pour le moment
This favorites category is not supported	Cette catégorie de favoris n'est pas prise en charge
Failed to load local favorites	Impossible de charger les favoris locaux
Failed to load playlists	Impossible de charger les playlists
Failed to load albums	Impossible de charger les albums
Failed to load artists	Impossible de charger les artistes
Invalid recently played pagination parameters	Paramètres de pagination des écoutes récentes non valides
The recently played pagination cursor did not advance	Le curseur de pagination des écoutes récentes n'a pas avancé
Failed to load recently played items	Impossible de charger les écoutes récentes
Sign in to Apple Music on the device first	Connectez-vous d'abord à Apple Music sur l'appareil
Unable to verify Apple Music sign-in status right now	Impossible de vérifier l'état de connexion à Apple Music pour le moment
This Apple Music category is not supported	Cette catégorie Apple Music n'est pas prise en charge
NetEase Cloud Music is not supported in this version	NetEase Cloud Music n'est pas pris en charge dans cette version
Unable to verify NetEase Cloud Music sign-in status right now	Impossible de vérifier l'état de connexion à NetEase Cloud Music pour le moment
Sign in to NetEase Cloud Music on the device first	Connectez-vous d'abord à NetEase Cloud Music sur l'appareil
Failed to check NetEase Cloud Music sign-in status	Impossible de vérifier l'état de connexion à NetEase Cloud Music
This NetEase Cloud Music category is not supported	Cette catégorie NetEase Cloud Music n'est pas prise en charge
Failed to load NetEase Cloud Music favorites	Impossible de charger les favoris NetEase Cloud Music
KUGOU HiFi is not supported in this version	KUGOU HiFi n'est pas pris en charge dans cette version
Sign in to KUGOU HiFi first	Connectez-vous d'abord à KUGOU HiFi
This KUGOU HiFi category is not supported	Cette catégorie KUGOU HiFi n'est pas prise en charge
Your sign-in session has expired	Votre session a expiré
The current device does not support this feature	L'appareil actuel ne prend pas en charge cette fonction
Failed to check favorites status	Impossible de vérifier l'état des favoris
Failed to load more items	Impossible de charger plus d'éléments
Failed to load favorites	Impossible de charger les favoris
Request timed out. Please try again	La requête a expiré. Veuillez réessayer
Playback is currently unavailable	La lecture est actuellement indisponible
This item cannot be played right now	Cet élément ne peut pas être lu pour le moment
Playback failed. Please try again later	Échec de la lecture. Veuillez réessayer plus tard
Invalid song information	Informations du titre non valides
Invalid song path	Chemin du titre non valide
This song source is not supported	Cette source de titres n'est pas prise en charge
NetEase Cloud Music playback failed	Échec de la lecture NetEase Cloud Music
Apple Music sign-in status check timed out	La vérification de la connexion à Apple Music a expiré
Failed to check Apple Music sign-in status	Impossible de vérifier l'état de connexion à Apple Music
Failed to load Apple Music favorites	Impossible de charger les favoris Apple Music
Failed to check KUGOU HiFi sign-in status	Impossible de vérifier l'état de connexion à KUGOU HiFi
Failed to load KUGOU HiFi favorites	Impossible de charger les favoris KUGOU HiFi
Apple Music playback failed	Échec de la lecture Apple Music
KUGOU HiFi playback failed	Échec de la lecture KUGOU HiFi
Remove from playlist	Retirer de la playlist
Confirm removal	Confirmer le retrait
Are you sure you want to remove this song from the playlist?	Voulez-vous vraiment retirer ce titre de la playlist ?
Remove	Retirer
Removed from playlist	Retiré de la playlist
Failed to remove the song. Please check the device connection	Impossible de retirer le titre. Vérifiez la connexion de l'appareil
An error occurred while removing the song	Une erreur s'est produite lors du retrait du titre
Close	Fermer
Local Network Permission Required	Autorisation du réseau local requise
This app needs local network access to discover and connect to devices.\n\nIf permission was denied, open Settings > Privacy & Security > Local Network and enable access for this app.\n\nThe app will scan for devices again when you return.	Cette app a besoin d'accéder au réseau local pour détecter les appareils et s'y connecter.\n\nSi l'autorisation a été refusée, ouvrez Réglages > Confidentialité et sécurité > Réseau local et autorisez l'accès pour cette app.\n\nL'app recherchera à nouveau les appareils à votre retour.
Not Now	Plus tard
Go to Settings	Ouvrir les réglages
Waiting for local network permission...	En attente de l'autorisation du réseau local...
Permission granted. Scanning for devices again...	Autorisation accordée. Nouvelle recherche d'appareils...
Input Source	Source d'entrée
Output Port	Port de sortie
Select Input Source	Choisir la source d'entrée
Select Output Port	Choisir le port de sortie
No input sources are available	Aucune source d'entrée disponible
Failed to switch input source	Impossible de changer de source d'entrée
Failed to switch output port	Impossible de changer de port de sortie
Not connected	Non connecté
Important Firmware Update Available	Mise à jour importante du firmware disponible
New Firmware Available	Nouveau firmware disponible
Device firmware update is unavailable	La mise à jour du firmware de l'appareil n'est pas disponible
The device firmware is up to date	Le firmware de l'appareil est à jour
Failed to check device firmware	Impossible de vérifier le firmware de l'appareil
The device did not return a valid firmware check result	L'appareil n'a pas renvoyé de résultat valide pour la vérification du firmware
The firmware update has started and the device will restart shortly	La mise à jour du firmware a commencé et l'appareil va bientôt redémarrer
Failed to start the device firmware update	Impossible de lancer la mise à jour du firmware de l'appareil
The device will restart during the update. Keep it powered on and connected to the network.	L'appareil redémarrera pendant la mise à jour. Laissez-le allumé et connecté au réseau.
Today's submission limit has been reached. Please try again tomorrow	La limite d'envois du jour est atteinte. Veuillez réessayer demain
Diagnostic log storage for this device is full. Please wait for older logs to expire and try again	Le stockage des journaux de diagnostic de cet appareil est plein. Attendez l'expiration des anciens journaux, puis réessayez
The platform's diagnostic log storage is temporarily full. Please try again later	Le stockage des journaux de diagnostic de la plateforme est temporairement plein. Veuillez réessayer plus tard
Too many submissions from this network. Please try again later	Trop d'envois depuis ce réseau. Veuillez réessayer plus tard
This device's identity could not be verified. Please reconnect the device and try again	L'identité de cet appareil n'a pas pu être vérifiée. Reconnectez l'appareil et réessayez
The server returned an invalid feedback result	Le serveur a renvoyé un résultat de retour non valide
Please connect a Velmora device that supports feedback first	Connectez d'abord un appareil Velmora qui prend en charge les retours
Network request failed	La requête réseau a échoué
Follow failed, please check the device connection	Échec du suivi, vérifiez la connexion de l’appareil
Failed to get the album list	Impossible d’obtenir la liste des albums
Failed to get the artist list	Impossible d’obtenir la liste des artistes
Unknown source	Source inconnue
Network set up	Réseau configuré
The device address is empty	L'adresse de l'appareil est vide
The linked volume change did not take effect	Le changement du volume lié n’a pas été appliqué
WebSocket not connected, cannot send the settings command	WebSocket non connecté, impossible d'envoyer la commande de réglage
Unknown	Inconnu
Unable to get the audio output information, please try again later	Impossible d’obtenir les informations de la sortie audio, veuillez réessayer plus tard
The current DSD output mode does not support volume control on this device, please adjust the volume on the downstream device	Le mode de sortie DSD actuel ne permet pas de régler le volume sur cet appareil, veuillez régler le volume sur l’appareil en aval
The current audio format does not support volume control on this device, please adjust the volume on the downstream device	Le format audio actuel ne permet pas de régler le volume sur cet appareil, veuillez régler le volume sur l’appareil en aval
Fixed digital volume is on, please adjust the volume on the downstream device	Le volume numérique fixe est activé, veuillez régler le volume sur l’appareil en aval
Unable to get the audio pass-through state, please try again later	Impossible d’obtenir l’état du mode direct audio, veuillez réessayer plus tard
The audio output is in pass-through mode, the volume cannot be adjusted	La sortie audio est en mode direct, le volume ne peut pas être réglé
The device did not confirm the input switch	L’appareil n’a pas confirmé le changement d’entrée
The device did not confirm the output switch	L’appareil n’a pas confirmé le changement de sortie
The device did not confirm the output gain setting	L’appareil n’a pas confirmé le gain de sortie
This genre has no songs	Ce genre ne contient aucun titre
Failed to send the play-all command	Impossible d’envoyer la commande « Tout lire »
Add failed, please check device connection	Échec de l’ajout, vérifiez la connexion de l’appareil
Added to favorites	Ajouté aux favoris
Removed from favorites	Retiré des favoris
Actions for songs of this source are not supported yet	Les actions pour les titres de cette source ne sont pas encore prises en charge
Failed to get the library overview	Impossible d’obtenir l’aperçu de la bibliothèque
The device returned no removal result	L’appareil n’a renvoyé aucun résultat de suppression
The removal request failed	La demande de suppression a échoué
Operation failed, please check device connection	Échec de l’opération, vérifiez la connexion de l’appareil
The device's recently played protocol version does not match	La version du protocole des écoutes récentes de l’appareil ne correspond pas
Check for Updates	Rechercher des mises à jour
Checking	Vérification
Save failed	Échec de l'enregistrement
Saved	Enregistré
Wi-Fi	Wi-Fi
Excellent	Excellent
Good	Bon
Fair	Moyen
Weak	Faible
On	Activé
Off	Désactivé
Connecting	Connexion en cours
Discoverable	Visible
The DAC's network address is missing. Please set up its network again and retry	L'adresse réseau du DAC est manquante. Reconfigurez son réseau et réessayez
Device not connected. Please connect the device on the home page first	Appareil non connecté. Veuillez d'abord connecter l'appareil depuis la page d'accueil
Connection timed out. The device does not support remote control or the network is unstable	Délai de connexion dépassé. L'appareil ne prend pas en charge le contrôle à distance ou le réseau est instable
Screen mirroring could not recover. Please exit and open screen mirroring again	Impossible de rétablir la recopie d'écran. Veuillez quitter puis rouvrir la recopie d'écran
WebRTC start failed: the device did not respond or timed out	Échec du démarrage WebRTC : l'appareil n'a pas répondu à temps
WebRTC start failed: the start request could not be sent	Échec du démarrage WebRTC : la demande de démarrage n'a pas pu être envoyée
WebRTC start failed: no offer from the device	Échec du démarrage WebRTC : aucune offre reçue de l'appareil
The device rejected the answer	L'appareil a refusé la réponse
Failed to send the answer	Impossible d'envoyer la réponse
The screen mirroring service has been shut down	Le service de recopie d'écran a été arrêté
The screen mirroring service was shut down or the session changed while WebRTC was starting	Le service de recopie d'écran a été arrêté ou la session a changé pendant le démarrage de WebRTC
The screen mirroring service was shut down or the session changed while the connection was being set up	Le service de recopie d'écran a été arrêté ou la session a changé pendant l'établissement de la connexion
The WebRTC session changed; the earlier offer was dropped	La session WebRTC a changé ; l'offre précédente a été abandonnée
The connection is not set up or the session has no ID	La connexion n'est pas établie ou la session n'a pas d'identifiant
WebRTC returned an empty answer	WebRTC a renvoyé une réponse vide
Could not set up the WebRTC connection	Impossible d'établir la connexion WebRTC
View the current audio path	Afficher le chemin audio actuel
Spotify search results can't be played on the device yet	Les résultats de recherche Spotify ne peuvent pas encore être lus sur l'appareil
Can't play: this song is not in the local search results	Lecture impossible : ce titre ne figure pas dans les résultats de recherche locaux
Couldn't add the local song to the play queue	Impossible d'ajouter le titre local à la file de lecture
Couldn't replace the local play queue	Impossible de remplacer la file de lecture locale
The local play queue was updated, but the song didn't start	La file de lecture locale a été mise à jour, mais le titre n'a pas démarré
Couldn't play the local song	Impossible de lire le titre local
Local song search failed, please try again	La recherche de titres locaux a échoué, veuillez réessayer
Can't play: the KUGOU HiFi song ID is missing	Lecture impossible : l'identifiant du titre KUGOU HiFi est manquant
Can't play: this song is not in the KUGOU HiFi search results	Lecture impossible : ce titre ne figure pas dans les résultats de recherche KUGOU HiFi
Can't play: this song is not in the NetEase Cloud Music search results	Lecture impossible : ce titre ne figure pas dans les résultats de recherche NetEase Cloud Music
NetEase Cloud Music	NetEase Cloud Music
Mirroring quality: checking	Qualité de la recopie : vérification
Mirroring quality: smooth	Qualité de la recopie : fluide
Mirroring quality: fair	Qualité de la recopie : moyenne
Mirroring quality: poor	Qualité de la recopie : mauvaise
Picture stalled	Image figée
Landscape layout not ready. Please open screen mirroring again	L'affichage paysage n'est pas prêt. Veuillez rouvrir la recopie d'écran
There are no songs in this playlist	Cette playlist ne contient aucun titre
Play Duration	Durée de lecture
Audio Quality	Qualité audio
File Size	Taille du fichier
File Path	Chemin du fichier
Stopping	Arrêt en cours
Playing all songs in the folder	Lecture de tous les titres du dossier
Kugou anonymous access is not configured	L'accès anonyme à Kugou n'est pas configuré
The Kugou service address is invalid: only HTTPS is supported	L'adresse du service Kugou n'est pas valide : seul HTTPS est pris en charge
The Kugou credentials from the player could not be read	Impossible de lire les identifiants Kugou fournis par le lecteur
Failed to load the recommendations	Impossible de charger les recommandations
Failed to load the categories	Impossible de charger les catégories
Failed to load the category's songs	Impossible de charger les titres de la catégorie
Failed to load the category's albums	Impossible de charger les albums de la catégorie
Failed to load the curated album filters	Impossible de charger les filtres des albums sélectionnés
Failed to load the curated albums	Impossible de charger les albums sélectionnés
Failed to load the Mine page	Impossible de charger la page Moi
Failed to load the playlist's songs	Impossible de charger les titres de la playlist
Failed to load the artist	Impossible de charger l'artiste
Failed to load the popular songs	Impossible de charger les titres populaires
Failed to load the artist's albums	Impossible de charger les albums de l'artiste
Song search failed	La recherche de titres a échoué
Artist search failed	La recherche d'artistes a échoué
Album search failed	La recherche d'albums a échoué
Playlist search failed	La recherche de playlists a échoué
Kugou search failed	La recherche Kugou a échoué
Failed to load search suggestions	Impossible de charger les suggestions de recherche
Loading recently played timed out	Délai dépassé lors du chargement des écoutes récentes
The add command was sent, please wait	La commande d'ajout a été envoyée, veuillez patienter
Kugou settings are incomplete. Please set pid/pkey first	Les réglages Kugou sont incomplets. Définissez d'abord pid/pkey
Kugou membership settings are incomplete. Please set pid/pkey first	Les réglages de l'abonnement Kugou sont incomplets. Définissez d'abord pid/pkey
Failed to get the checkout address	Impossible d'obtenir l'adresse de paiement
The checkout address is empty	L'adresse de paiement est vide
The checkout request failed. Please check the network	La demande de paiement a échoué. Vérifiez le réseau
Connect a player before signing in to Kugou	Connectez un lecteur avant de vous connecter à Kugou
The player could not sign out	Le lecteur n'a pas pu se déconnecter
Failed to pass the sign-in to the player	Impossible de transmettre la connexion au lecteur
Apple Music is starting playback, please wait	Apple Music lance la lecture, veuillez patienter
Can't play: the Apple Music song ID is missing	Lecture impossible : l'identifiant du morceau Apple Music manque
Can't play: this song is not in the Apple Music search results	Lecture impossible : ce morceau n'est pas dans les résultats de recherche Apple Music
Apple Music request failed: the base address must use https	Échec de la requête Apple Music : l'adresse de base doit utiliser https
Recommended Song	Titre recommandé
Recommended Album	Album recommandé
Recommended Artist	Artiste recommandé
KUGOU HiFi Picks	Sélection KUGOU HiFi
Failed to load recommendations	Impossible de charger les recommandations
Official	Officiel
Top Picks	Sélection premium
Chinese	Chinois
Rock	Rock
Folk	Folk
Electronic	Électro
Light Music	Musique légère
Added to Now Playing	Ajouté à la lecture en cours
Song info missing, unable to proceed	Informations du titre manquantes, impossible de continuer
Music-User-Token is missing. Please sign in on the device first	Music-User-Token manquant. Connectez-vous d'abord sur l'appareil
Category	Catégorie
Hottest	Les plus populaires
Newest	Les plus récents
Album info missing, unable to favorite	Infos de l'album manquantes, impossible d'ajouter aux favoris
Connecting...	Connexion en cours...
Pop	Pop
Classical	Classique
Jazz	Jazz
Hip-Hop	Hip-hop
Country	Country
Blues	Blues
Chinese Classics	Classiques chinois
Official Picks	Sélection officielle
# patterns
Invalid IP address ({arg1}). Please restart the router or reconnect Wi-Fi	Adresse IP non valide ({arg1}). Redémarrez le routeur ou reconnectez-vous au Wi-Fi
Network check failed: {arg1}	Échec de la vérification du réseau : {arg1}
IP connectivity check failed: {arg1}	Échec de la vérification de la connectivité IP : {arg1}
Port and protocol check failed: {arg1}	Échec de la vérification du port et du protocole : {arg1}
Connecting to {arg1}...	Connexion à {arg1}...
Device Info - {arg1}	Infos sur l'appareil - {arg1}
Return to the device list and reconnect to {arg1}	Revenez à la liste des appareils et reconnectez-vous à {arg1}
...and {arg1} more attributes	...et {arg1} attributs de plus
Now playing: {arg1}	Lecture en cours : {arg1}
{arg1} app is not installed. Please install it	L'app {arg1} n'est pas installée. Veuillez l'installer
Failed to request required screen mirroring permissions: {arg1}	Impossible de demander les autorisations nécessaires à la recopie d'écran : {arg1}
Error loading streaming library: {arg1}	Erreur de chargement de la bibliothèque de streaming : {arg1}
Starting {arg1}...	Lancement de {arg1}...
{arg1} launch timed out. Please check device status	Le lancement de {arg1} a expiré. Vérifiez l'état de l'appareil
Failed to launch {arg1}: {arg2}	Échec du lancement de {arg1} : {arg2}
{arg1} launched successfully	{arg1} lancé avec succès
{arg1} launch failed. Please try again	Échec du lancement de {arg1}. Veuillez réessayer
Failed to start remote control: {arg1}	Impossible de démarrer le contrôle à distance : {arg1}
{arg1} is not installed. Please install it and reopen	{arg1} n'est pas installé. Installez-le puis rouvrez
{arg1} page is not connected yet	La page {arg1} n'est pas encore disponible
{arg1} is not connected yet	{arg1} n'est pas encore disponible
Valid until {arg1}	Valable jusqu'au {arg1}
{arg1}  {arg2} songs	{arg1} {arg2} chansons
{arg1} songs	{arg1} chansons
{arg1} artists	{arg1} artistes
{arg1} albums	{arg1} albums
Default quality set: {arg1}	Qualité par défaut définie : {arg1}
Play Queue ({arg1} songs)	File d'attente de lecture ({arg1} chansons)
Favorite Artists ({arg1})	Artistes favoris ({arg1})
Favorite Artists {arg1}	Artistes favoris {arg1}
Favorite Albums {arg1}	Albums favoris {arg1}
Created Playlists {arg1}	Playlists créées {arg1}
Saved Playlists {arg1}	Playlists enregistrées {arg1}
{arg1} Hot Songs	Titres populaires de {arg1}
{arg1} Featured Albums	Albums phares de {arg1}
{arg1} Songs	Titres de {arg1}
{arg1} Albums	Albums de {arg1}
No results found for "{arg1}"	Aucun résultat pour « {arg1} »
No content found for "{arg1}"	Aucun contenu pour « {arg1} »
No library content found for "{arg1}"	Aucun contenu de la bibliothèque pour « {arg1} »
Artist · {arg1}	Artiste · {arg1}
Album · {arg1}	Album · {arg1}
Playlist · {arg1}	Playlist · {arg1}
Song · {arg1}	Titre · {arg1}
Music Video · {arg1}	Clip · {arg1}
Station · {arg1}	Station · {arg1}
Content · {arg1}	Contenu · {arg1}
Failed to favorite: {arg1}	Impossible d'ajouter aux favoris : {arg1}
Added to playlist: {arg1}	Ajouté à la playlist : {arg1}
Failed to add to playlist: {arg1}	Impossible d'ajouter à la playlist : {arg1}
Play failed: {arg1}	Échec de la lecture : {arg1}
Operation failed: {arg1}	Échec de l'opération : {arg1}
Load failed: {arg1}	Échec du chargement : {arg1}
Search failed: {arg1}	Échec de la recherche : {arg1}
Failed to load music genres: {arg1}	Impossible de charger les genres musicaux : {arg1}
Failed to load rankings: {arg1}	Impossible de charger les classements : {arg1}
Failed to load featured topics: {arg1}	Impossible de charger les thèmes à la une : {arg1}
Failed to load hot artists: {arg1}	Impossible de charger les artistes populaires : {arg1}
Failed to load hot songs: {arg1}	Impossible de charger les titres populaires : {arg1}
Failed to load new releases: {arg1}	Impossible de charger les nouveautés : {arg1}
Failed to load categories: {arg1}	Impossible de charger les catégories : {arg1}
Failed to load my playlists: {arg1}	Impossible de charger mes playlists : {arg1}
Failed to load more: {arg1}	Impossible de charger plus d'éléments : {arg1}
Failed to load content: {arg1}	Impossible de charger le contenu : {arg1}
Failed to load artist details: {arg1}	Impossible de charger les détails de l'artiste : {arg1}
Failed to load album tracks: {arg1}	Impossible de charger les pistes de l'album : {arg1}
Failed to load playlist tracks: {arg1}	Impossible de charger les pistes de la playlist : {arg1}
Apple Music HTTP error: {arg1}	Erreur HTTP Apple Music : {arg1}
Apple Music connection error: {arg1}	Erreur de connexion Apple Music : {arg1}
Apple Music request failed: {arg1}	Échec de la requête Apple Music : {arg1}
Configuration error: {arg1}	Erreur de configuration : {arg1}
Network error: {arg1}	Erreur réseau : {arg1}
Device discovery failed: {arg1}	Échec de la détection des appareils : {arg1}
{arg1} (unavailable)	{arg1} (indisponible)
{arg1} is not installed	{arg1} n'est pas installé
Too many requests. Please try again in {arg1} seconds	Trop de requêtes. Veuillez réessayer dans {arg1} secondes
Network request failed: {arg1}	La requête réseau a échoué : {arg1}
Failed to read the data: {arg1}	Impossible de lire les données : {arg1}
The volume change for {arg1} did not take effect	Le changement de volume de {arg1} n’a pas été appliqué
WebSocket operation failed: {arg1}	Échec de l’opération WebSocket : {arg1}
Initialization failed: {arg1}	Échec de l’initialisation : {arg1}
TimeoutException: Device firmware check timed out (timeout: {arg1})	TimeoutException : délai dépassé pour la vérification du firmware de l'appareil (délai : {arg1})
WebRTC initialization failed: {arg1}	Échec de l'initialisation WebRTC : {arg1}
WebRTC connection failed to start: {arg1}	Impossible de démarrer la connexion WebRTC : {arg1}
Jitter {arg1} ms	Gigue {arg1} ms
Dropped frames +{arg1}	Images perdues +{arg1}
Stutters +{arg1}	Saccades +{arg1}
Playing playlist: {arg1}	Lecture de la playlist : {arg1}
Invalid Apple Music request path: {arg1}	Chemin de requête Apple Music non valide : {arg1}
Failed to load recommendations: {arg1}	Impossible de charger les recommandations: {arg1}
Failed to load the categories: {arg1}	Impossible de charger les catégories: {arg1}
Failed to load the curated albums: {arg1}	Impossible de charger les albums sélectionnés: {arg1}
Failed to load the Mine page: {arg1}	Impossible de charger la page Moi: {arg1}
Failed to unfavorite: {arg1}	Impossible de retirer des favoris : {arg1}
Connected to {arg1}	Connecté à {arg1}
Reconnecting... ({arg1}/{arg2})	Reconnexion en cours... ({arg1}/{arg2})
)~~";
}
