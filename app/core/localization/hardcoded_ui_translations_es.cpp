/*
 * Hands out one fixed block of text as a view over a string literal, so a call allocates nothing,
 * copies no text and parses no rows. The data has two sections in a set order, opened by the lines
 * "# exact" and "# patterns", and a row's meaning depends on which of them it sits under.
 * Splitting lines, separating the columns at the tab and filling in placeholders are all left to
 * whoever receives the view. The function keeps no state and takes no input, so repeated calls
 * return the same content and need no setup beforehand.
 */
#include "core/localization/hardcoded_ui_text_data.h"

// Spanish texts of the hard-coded UI texts: "English<TAB>Spanish" for every fixed English
// text, then "English form<TAB>template" for every pattern row, {arg1} and {arg2} marking the groups.
std::string_view hardcodedTranslationData_es()
{
    // The literal has static storage, so the returned view stays valid for the whole run. It is
    // raw: quotes need no escaping, and "\n" inside a row stays a backslash plus the letter n,
    // which keeps a multi-line message such as "Play queue is empty\nAdd songs from the Music
    // page" on one physical row; turning it into a line break is up to the reader. Text starts
    // right after the opening parenthesis, so "# exact" is the first line with no blank one before
    // it, and the last row ends with a newline. No row may contain the closing sequence of
    // parenthesis, two tildes and quote.
    return R"~~(# exact
Confirm	Confirmar
Cancel	Cancelar
Save	Guardar
Saving	Guardando
Done	Listo
Retry	Reintentar
Refresh	Actualizar
Name A-Z	Nombre A-Z
Name Z-A	Nombre Z-A
Reload	Volver a cargar
Streaming App Library	Biblioteca de apps de streaming
Loading streaming library...	Cargando biblioteca de streaming...
No streaming library data	No hay datos de la biblioteca de streaming
Streaming Platforms	Plataformas de streaming
Cloud Storage	Almacenamiento en la nube
Video Apps	Apps de vídeo
Failed to load streaming library	No se pudo cargar la biblioteca de streaming
Camera or microphone permission was not granted. Screen mirroring may be affected	No se concedió permiso de cámara o micrófono. La duplicación de pantalla puede verse afectada
Device not connected. Please connect a device and try again	Dispositivo no conectado. Conecta un dispositivo e inténtalo de nuevo
Failed to send launch command. Please check the network connection	No se pudo enviar el comando de inicio. Comprueba la conexión de red
Search Again	Buscar de nuevo
Clear	Borrar
More	Más
Collapse	Contraer
Connect	Conectar
Manual Connect	Conexión manual
Manual Device	Dispositivo manual
Device Name (Optional)	Nombre del dispositivo (opcional)
e.g. My Device	p. ej., Mi dispositivo
IP Address	Dirección IP
Port	Puerto
Please enter IP address	Introduce la dirección IP
Please enter a valid port number (1-65535)	Ingrese un número de puerto válido (1-65535)
Remote Devices	Dispositivos remotos
Refresh devices	Actualizar dispositivos
Searching devices...	Buscando dispositivos...
No controllable devices found	No se encontraron dispositivos controlables
Make sure the remote control service is running on the device	Asegúrate de que el servicio de control remoto esté activo en el dispositivo
Make sure the device is on the same Wi-Fi network and remote control service is running	Asegúrate de que el dispositivo esté en la misma red Wi-Fi y de que el servicio de control remoto esté activo
Connection Failed	Error de conexión
Connection Error	Error de conexión
Unable to connect to device	No se puede conectar al dispositivo
Back	Atrás
Volume	Volumen
Menu	Menú
Click to minimize/restore screen control	Haz clic para minimizar/restaurar el control de pantalla
Add to Play Queue	Agregar a la cola de reproducción
Add to Playlist	Agregar a la playlist
Add to My Playlist	Agregar a mi playlist
Add to Library	Agregar a la biblioteca
View Song Details	Ver detalles de la canción
View Artist	Ver artista
View Album	Ver álbum
Favorite	Favorito
Unfavorite	Quitar de favoritos
Follow	Seguir
Following	Siguiendo
Favorite Songs	Canciones favoritas
Favorite Artists	Artistas favoritos
Favorite Albums	Álbumes favoritos
Recently Played	Reproducido recientemente
Artist	Artista
Album	Álbum
Songs	Canciones
Song Name	Nombre de la canción
Format	Formato
Path	Ruta
Playlist	Playlist
City Rankings	Rankings por ciudad
Artist Rankings	Ranking de artistas
Song Rankings	Ranking de canciones
Hot Songs Ranking	Ranking de canciones populares
Hot Chart	Lista de éxitos
Featured Albums	Álbumes destacados
Featured Songs	Canciones destacadas
Weekly Top 100	Top 100 semanal
Top Playlist Rankings	Ranking de playlists populares
Top Album Rankings	Ranking de álbumes populares
Global	Global
Mainland China	China continental
Hong Kong	Hong Kong
South Korea	Corea del Sur
Japan	Japón
United States	Estados Unidos
United Kingdom	Reino Unido
France	Francia
Germany	Alemania
Australia	Australia
Singapore	Singapur
Canada	Canadá
Brazil	Brasil
India	India
Mexico	México
Recently Added	Agregado recientemente
Library	Biblioteca
Subpage	Subpágina
Home	Inicio
Rankings	Rankings
Genres	Géneros
For You	Para ti
Featured Topics	Temas destacados
New Releases	Novedades
Hot Artists	Artistas populares
Categories	Categorías
Your Library	Tu biblioteca
Top Results	Mejores resultados
Music Videos	Vídeos musicales
Stations	Emisoras
Content	Contenido
Music	Música
♪	♪
Unknown Title	Título desconocido
Unknown Track	Pista desconocida
Unknown Playlist	Playlist desconocida
No tracks in this playlist	No hay pistas en esta playlist
No search content	No hay contenido de búsqueda
Enter a keyword	Introduce una palabra clave
No search suggestions	No hay sugerencias de búsqueda
No search results	No hay resultados de búsqueda
No artist info	No hay información del artista
No album info	No hay información del álbum
Artist information is empty, unable to load details	La información del artista está vacía; no se pueden cargar los detalles
Album ID is empty, unable to load tracks	El ID del álbum está vacío; no se pueden cargar las pistas
Playlist ID is empty, unable to load tracks	El ID de la playlist está vacío; no se pueden cargar las pistas
Apple Music returned empty data	Apple Music devolvió datos vacíos
Apple Music request timed out	Se agotó el tiempo de espera de la solicitud a Apple Music
Music-User-Token is missing	Falta el Music-User-Token
Developer Token is missing	Falta el Developer Token
No tracks available to add	No hay pistas disponibles para agregar
No playable tracks for this artist	No hay pistas reproducibles de este artista
No tracks available to add for this artist	No hay pistas de este artista disponibles para agregar
No playable tracks for this album	No hay pistas reproducibles en este álbum
No tracks available to add for this album	No hay pistas de este álbum disponibles para agregar
No playable tracks in this playlist	No hay pistas reproducibles en esta playlist
No tracks available to add in this playlist	No hay pistas de esta playlist disponibles para agregar
Added to My Playlist	Agregado a mi playlist
Failed to add to My Playlist	No se pudo agregar a mi playlist
Added to Library	Agregado a la biblioteca
Failed to add to Library	No se pudo agregar a la biblioteca
Added to play queue	Agregado a la cola de reproducción
Failed to add to play queue	No se pudo agregar a la cola de reproducción
Playlist ID is empty, unable to add to library	El ID de la playlist está vacío; no se puede agregar a la biblioteca
Album ID is empty, unable to add to library	El ID del álbum está vacío; no se puede agregar a la biblioteca
Artist ID is empty, unable to add to library	El ID del artista está vacío; no se puede agregar a la biblioteca
Please configure Music-User-Token first	Configura primero el Music-User-Token
Configure the Developer Token in lib/applemusic/data/config/apple_music_local_config first	Configura primero el Developer Token en lib/applemusic/data/config/apple_music_local_config
Library search requires Music-User-Token. Configure it in lib/applemusic/data/config/apple_music_local_config first	La búsqueda en la biblioteca requiere el Music-User-Token. Configúralo primero en lib/applemusic/data/config/apple_music_local_config
Please configure WebDAV in the Files app first	Configura primero WebDAV en la app Archivos
Unnamed Category	Categoría sin nombre
Search History	Historial de búsqueda
Recent Searches	Búsquedas recientes
Search	Buscar
Log In	Iniciar sesión
Verification Code	Código de verificación
Get Code	Obtener código
Please enter phone number	Introduce el número de teléfono
Please enter a valid phone number	Introduce un número de teléfono válido
Please enter verification code	Introduce el código de verificación
Verification code sent	Código de verificación enviado
Failed to send verification code	No se pudo enviar el código de verificación
Login successful	Sesión iniciada
Login failed	Error al iniciar sesión
Tap to retry after configuration	Toca para reintentar tras la configuración
Enter keywords to start searching	Introduce palabras clave para empezar a buscar
Artists, songs, albums, playlists	Artistas, canciones, álbumes, playlists
Artists, songs, playlists...	Artistas, canciones, playlists...
View More Songs	Ver más canciones
View More Albums	Ver más álbumes
View More Playlists	Ver más playlists
View More Artists	Ver más artistas
Unknown Artist	Artista desconocido
Unknown Album	Álbum desconocido
Unknown Song	Canción desconocida
Editor Picks	Selección del editor
Selected Albums	Álbumes seleccionados
Recommended Playlists	Playlists recomendadas
Immersive Recommended Playlists	Playlists inmersivas recomendadas
No songs	No hay canciones
No category content	No hay contenido en esta categoría
No music genres	No hay géneros musicales
No recommendations	No hay recomendaciones
Hot New Albums	Nuevos álbumes populares
Hi-Res Exclusive	Exclusivo Hi-Res
Master Quality	Calidad máster
Ultra Master	Ultra máster
Master	Máster
HD Surround	Envolvente HD
High Quality	Alta calidad
Standard	Estándar
Dolby Atmos	Dolby Atmos
Spatial Audio	Audio espacial
Lossless Quality	Calidad sin pérdida
Lossy Quality	Calidad con pérdida
Album Recommendations	Álbumes recomendados
Burn-in Test Discs	Discos de prueba para rodaje
Surround Immersive	Envolvente inmersivo
Hi-Fi Audio	Audio Hi-Fi
Recommended	Recomendado
No tracks in this album	No hay pistas en este álbum
No songs in this album	No hay canciones en este álbum
No songs for this artist	No hay canciones de este artista
No content	No hay contenido
No albums	No hay álbumes
No created playlists	No hay playlists creadas
My playlists are empty	Mis playlists están vacías
Created Playlist	Playlist creada por mí
No playlists	No hay playlists
No filters	No hay filtros
Loading filters...	Cargando filtros...
Album Filters	Filtros de álbum
Filter >	Filtrar >
Reset	Restablecer
Hot Songs	Canciones populares
No hot songs	No hay canciones populares
Artist Bio	Biografía del artista
No artist introduction available	No hay biografía del artista disponible
Artist Details	Detalles del artista
Select Artist	Seleccionar artista
Already on artist details	Ya estás en los detalles del artista
Already on artist songs	Ya estás en las canciones del artista
Already on album details	Ya estás en los detalles del álbum
Album Details	Detalles del álbum
Category Details	Detalles de la categoría
My Playlist	Mi playlist
Failed to load favorite songs	No se pudieron cargar las canciones favoritas
Failed to load favorite artists	No se pudieron cargar los artistas favoritos
Failed to load favorite albums	No se pudieron cargar los álbumes favoritos
Artist info missing, unable to play	Falta información del artista; no se puede reproducir
Artist info missing, unable to open	Falta información del artista; no se puede abrir
Artist info missing, unable to add	Falta información del artista; no se puede agregar
Song info missing, unable to play	Falta información de la canción; no se puede reproducir
Song info missing, unable to favorite	Falta información de la canción; no se puede marcar como favorita
Song info missing, unable to add	Falta información de la canción; no se puede agregar
Song info missing, unable to add to library	Falta información de la canción; no se puede añadir a la biblioteca
Song info missing, unable to add to playlist	Falta información de la canción; no se puede añadir a la lista
Artist info error	Error en la información del artista
Song info error	Error en la información de la canción
Album info error	Error en la información del álbum
Playlist info error	Error en la información de la lista
Artist info unavailable	Información del artista no disponible
Artist info is loading, please try again later	Cargando información del artista; inténtalo de nuevo más tarde
Artist details are not connected yet	Los detalles del artista aún no están conectados
Album info unavailable	Información del álbum no disponible
Album details are not connected yet	Los detalles del álbum aún no están conectados
Album info missing, unable to open	Falta información del álbum; no se puede abrir
Album info missing, unable to play	Falta información del álbum; no se puede reproducir
Album info missing, unable to add	Falta información del álbum; no se puede agregar
Album playback failed	Error al reproducir el álbum
Playlist info missing, unable to open	Falta información de la playlist; no se puede abrir
Playlist info missing, unable to play	Falta información de la playlist; no se puede reproducir
Playlist info missing, unable to add	Falta información de la playlist; no se puede agregar
Banner content info missing, unable to open	Falta información del banner; no se puede abrir
Content info missing, unable to open	Falta información del contenido; no se puede abrir
Play command sent	Comando de reproducción enviado
Playlist added to play queue	Playlist agregada a la cola de reproducción
Album added to play queue	Álbum agregado a la cola de reproducción
Added to playlist	Agregado a la playlist
Failed to add to playlist	No se pudo agregar a la playlist
Operation failed	Error en la operación
Song playback failed	Error al reproducir la canción
Failed to favorite album	No se pudo marcar el álbum como favorito
Failed to unfavorite album	No se pudo quitar el álbum de favoritos
Failed to favorite playlist	No se pudo marcar la playlist como favorita
Failed to unfavorite playlist	No se pudo quitar la playlist de favoritos
Failed to favorite artist	No se pudo marcar el artista como favorito
Failed to unfavorite artist	No se pudo quitar el artista de favoritos
Favorited	En favoritos
Adding folder	Agregando carpeta
Folder added	Carpeta agregada
Playing	Reproduciendo
Failed to favorite	No se pudo agregar a favoritos
New Playlist	Nueva playlist
Enter playlist name	Introduce el nombre de la playlist
Playlist created	Playlist creada
Playlist updated	Playlist actualizada
Playlist deleted	Playlist eliminada
Unnamed Playlist	Playlist sin nombre
Switch Account >	Cambiar de cuenta >
Failed to log out of the current account	No se pudo cerrar la sesión de la cuenta actual
Enter username	Introduce el nombre de usuario
Username	Nombre de usuario
Avatar	Avatar
Default Quality	Calidad predeterminada
Edit Username	Editar nombre de usuario
Nickname updated	Apodo actualizado
Failed to update nickname	No se pudo actualizar el apodo
Nickname cannot be empty	El apodo no puede estar vacío
Avatar updated	Avatar actualizado
Failed to update avatar	No se pudo actualizar el avatar
Please sign in first	Inicia sesión primero
Avatar image is empty	La imagen del avatar está vacía
Failed to upload avatar	No se pudo subir el avatar
Unexpected avatar upload result	Resultado inesperado al subir el avatar
Avatar must be at least 100x100	El avatar debe medir al menos 100x100
Unable to read avatar image	No se puede leer la imagen del avatar
Unable to parse avatar image	No se puede procesar la imagen del avatar
Avatar image cannot exceed 500 KB	La imagen del avatar no puede superar 500 KB
Failed to set default quality	No se pudo establecer la calidad predeterminada
Failed to load default quality	No se pudo cargar la calidad predeterminada
Native lossless DSD hardware decoding with more musical detail	Decodificación DSD nativa sin pérdida por hardware, con más detalle musical
192 kHz Ultra Master	Ultra máster de 192 kHz
High-precision sampling with professional reference sound	Muestreo de alta precisión con sonido de referencia profesional
96 kHz Master	Máster de 96 kHz
Precise decoding for authentic detail	Decodificación precisa para un detalle auténtico
Lossless (FLAC)	Sin pérdida (FLAC)
Trial	Prueba
Massive high-quality music library	Enorme catálogo musical de alta calidad
Subscribe	Suscribirse
Renew	Renovar
No favorite songs	No hay canciones favoritas
No favorite artists	No hay artistas favoritos
No recent playback	No hay reproducciones recientes
Search failed. Please try again later	Error en la búsqueda. Inténtalo de nuevo más tarde
All	Todo
Lossless	Sin pérdida
Dolby	Dolby
Default Sort	Orden predeterminado
Smart Sort	Orden inteligente
Publish Time	Fecha de publicación
Album Quality	Calidad del álbum
Popularity	Popularidad
Sort By	Ordenar por
Category info error	Error en la información de la categoría
Invalid playlist ID	ID de playlist no válido
Checkout	Caja
Invalid checkout address	URL de caja no válida
Failed to open checkout	No se pudo abrir la caja
Page load failed. Please try again later	No se pudo cargar la página. Inténtalo de nuevo más tarde
No app found to handle this payment method	No se encontró ninguna app para este método de pago
Please insert a disc on the device	Inserta un disco en el dispositivo
Device not connected	Dispositivo no conectado
Unable to get drive status	No se puede obtener el estado de la unidad
Drive status abnormal	Estado anómalo de la unidad
Locate current playback	Ir a la reproducción actual
Back to Device List	Volver a la lista de dispositivos
Device Properties:	Propiedades del dispositivo:
Device not connected, please connect first	Dispositivo no conectado; conéctalo primero
Device is not connected correctly, please check it	El dispositivo no está bien conectado; compruébalo
Play failed, please check device connection	Error de reproducción; comprueba la conexión del dispositivo
Play failed. Please use screen mirroring on the device	Error de reproducción. Usa la duplicación de pantalla en el dispositivo
Direct playback on this computer is not supported. Please operate on the device	No se admite la reproducción directa en este ordenador. Usa el dispositivo
Failed to get server list	No se pudo obtener la lista de servidores
Failed to get folder list	No se pudo obtener la lista de carpetas
Kugou sign-in details are missing. Please set userid/token first	Faltan los datos de inicio de sesión de Kugou. Configura primero userid/token
Removed from play queue	Quitado de la cola de reproducción
Loading music list...	Cargando lista de música...
Loading album list...	Cargando lista de álbumes...
Loading artist list...	Cargando lista de artistas...
Load failed	Error al cargar
Play All	Reproducir todo
Play queue is empty\nAdd songs from the Music page	La cola de reproducción está vacía\nAgregar canciones desde la página Música
Device not connected, unable to favorite album	Dispositivo no conectado; no se puede marcar el álbum como favorito
Device not connected, unable to favorite genre	Dispositivo no conectado; no se puede marcar el género como favorito
Favoriting album...	Marcando álbum como favorito...
Favoriting genre...	Marcando género como favorito...
Unfavoriting...	Quitando de favoritos...
Failed to send favorite album command	No se pudo enviar el comando para marcar el álbum como favorito
Failed to send favorite genre command	No se pudo enviar el comando para marcar el género como favorito
DAC volume control failed	Error en el control de volumen del DAC
DAC mute control failed	Error al silenciar el DAC
DAC connection failed	Error de conexión del DAC
Please connect this computer to the network before connecting the DAC	Conecta este ordenador a la red antes de conectar el DAC
This computer and the DAC are not on the same network. Please configure the network again	Este ordenador y el DAC no están en la misma red. Vuelve a configurar la red
Set Up Network Again	Volver a configurar la red
Not connected to Wi-Fi. Please turn on Wi-Fi and join the local network	Sin conexión Wi-Fi. Activa el Wi-Fi y conéctate a la red local
Could not get an IP address. Please check the Wi-Fi connection or restart the router	No se pudo obtener una dirección IP. Comprueba la conexión Wi-Fi o reinicia el router
Local network OK	Red local correcta
IP connectivity OK	Conectividad IP correcta
Device IP unreachable (all attempts timed out). Please check:\n1. Whether the device is turned on\n2. Whether the device IP has changed\n3. The router's firewall settings	No se puede llegar a la IP del dispositivo (se agotó el tiempo en todos los intentos). Comprueba:\n1. Si el dispositivo está encendido\n2. Si la IP del dispositivo ha cambiado\n3. La configuración del cortafuegos del router
Port and protocol OK	Puerto y protocolo correctos
TCP connection refused. Possible causes:\n1. The device service has not started\n2. The device service crashed\n3. The port number is incorrect	Conexión TCP rechazada. Posibles causas:\n1. El servicio del dispositivo no se ha iniciado\n2. El servicio del dispositivo se ha bloqueado\n3. El número de puerto es incorrecto
The DAC Bluetooth address is missing. Please set up the network again and reconnect	Falta la dirección Bluetooth del DAC. Vuelve a configurar la red y conéctate de nuevo
The DAC is unreachable right now. Please make sure the phone and the device are on the same Wi-Fi and try again	El DAC no está accesible en este momento. Comprueba que el teléfono y el dispositivo estén en la misma red Wi-Fi e inténtalo de nuevo
The Wi-Fi password contains characters the device cannot receive	La contraseña de la red Wi-Fi contiene caracteres que el dispositivo no puede recibir
The DAC certificate has changed. Please set up the network again and reconnect	El certificado del DAC ha cambiado. Vuelve a configurar la red y conéctate de nuevo
No data	No hay datos
Rename	Cambiar nombre
Network Status	Estado de la red
Bluetooth	Bluetooth
Device Info	Información del dispositivo
Host Name	Nombre de host
Connected	Conectado
Reconnect	Reconectar
Bluetooth Name	Nombre Bluetooth
Connection Status	Estado de conexión
Network Connection	Conexión de red
Network Name	Nombre de la red
MAC Address	Dirección MAC
Signal Strength	Intensidad de la señal
Firmware Version	Versión de firmware
Device Model	Modelo del dispositivo
Privacy Policy	Política de privacidad
Scanned	Escaneado
Scanning	Escaneando
Scan interrupted	Escaneo interrumpido
Scan failed	Error de escaneo
Expired	Caducado
The play queue is still loading, please locate again shortly	La cola de reproducción aún se está cargando, vuelve a localizar en un momento
The current song is not in the play queue	La canción actual no está en la cola de reproducción
Could not locate the current song, please try again later	No se pudo localizar la canción actual, inténtalo más tarde
Removing Apple Music favorites from here is not supported yet	Aún no se pueden quitar favoritos de Apple Music desde aquí
Static	Estática
AI lyric timestamps may be imprecise.\nWhen enabled, auto-scroll is disabled\nfor easier reading.	Las marcas de tiempo de letras generadas por IA pueden ser imprecisas.\nAl activarlo, el desplazamiento automático se desactiva\npara facilitar la lectura.
Please connect a device first	Conecta primero un dispositivo
Unable to get streaming app status right now	No se puede obtener ahora el estado de la app de streaming
This favorites category is not supported	Esta categoría de favoritos no es compatible
Failed to load local favorites	No se pudieron cargar los favoritos locales
Failed to load playlists	No se pudieron cargar las playlists
Failed to load albums	No se pudieron cargar los álbumes
Failed to load artists	No se pudieron cargar los artistas
Invalid recently played pagination parameters	Parámetros de paginación de reproducidos recientemente no válidos
The recently played pagination cursor did not advance	El cursor de paginación de reproducidos recientemente no avanzó
Failed to load recently played items	No se pudieron cargar los elementos reproducidos recientemente
Sign in to Apple Music on the device first	Inicia sesión primero en Apple Music en el dispositivo
Unable to verify Apple Music sign-in status right now	No se puede verificar ahora el estado de sesión de Apple Music
This Apple Music category is not supported	Esta categoría de Apple Music no es compatible
NetEase Cloud Music is not supported in this version	NetEase Cloud Music no es compatible con esta versión
Unable to verify NetEase Cloud Music sign-in status right now	No se puede verificar ahora el estado de sesión de NetEase Cloud Music
Sign in to NetEase Cloud Music on the device first	Inicia sesión primero en NetEase Cloud Music en el dispositivo
Failed to check NetEase Cloud Music sign-in status	No se pudo comprobar el estado de sesión de NetEase Cloud Music
This NetEase Cloud Music category is not supported	Esta categoría de NetEase Cloud Music no es compatible
Failed to load NetEase Cloud Music favorites	No se pudieron cargar los favoritos de NetEase Cloud Music
KUGOU HiFi is not supported in this version	KUGOU HiFi no es compatible con esta versión
Sign in to KUGOU HiFi first	Inicia sesión primero en KUGOU HiFi
This KUGOU HiFi category is not supported	Esta categoría de KUGOU HiFi no es compatible
Your sign-in session has expired	Tu sesión ha caducado
The current device does not support this feature	El dispositivo actual no admite esta función
Failed to check favorites status	No se pudo comprobar el estado de favoritos
Failed to load more items	No se pudieron cargar más elementos
Failed to load favorites	No se pudieron cargar los favoritos
Request timed out. Please try again	Se agotó el tiempo de espera. Inténtalo de nuevo
Playback is currently unavailable	La reproducción no está disponible en este momento
This item cannot be played right now	Este elemento no se puede reproducir ahora
Playback failed. Please try again later	Error de reproducción. Inténtalo de nuevo más tarde
Invalid song information	Información de la canción no válida
Invalid song path	Ruta de la canción no válida
This song source is not supported	Este origen de canciones no es compatible
NetEase Cloud Music playback failed	Error de reproducción en NetEase Cloud Music
Apple Music sign-in status check timed out	Se agotó el tiempo de comprobación de la sesión de Apple Music
Failed to check Apple Music sign-in status	No se pudo comprobar el estado de sesión de Apple Music
Failed to load Apple Music favorites	No se pudieron cargar los favoritos de Apple Music
Failed to check KUGOU HiFi sign-in status	No se pudo comprobar el estado de sesión de KUGOU HiFi
Failed to load KUGOU HiFi favorites	No se pudieron cargar los favoritos de KUGOU HiFi
Apple Music playback failed	Error de reproducción en Apple Music
KUGOU HiFi playback failed	Error de reproducción en KUGOU HiFi
Remove from playlist	Quitar de la playlist
Confirm removal	Confirmar eliminación
Are you sure you want to remove this song from the playlist?	¿Seguro que quieres quitar esta canción de la playlist?
Remove	Quitar
Removed from playlist	Quitado de la playlist
Failed to remove the song. Please check the device connection	No se pudo quitar la canción. Comprueba la conexión del dispositivo
An error occurred while removing the song	Se produjo un error al quitar la canción
Close	Cerrar
Local Network Permission Required	Se requiere permiso de red local
This app needs local network access to discover and connect to devices.\n\nIf permission was denied, open Settings > Privacy & Security > Local Network and enable access for this app.\n\nThe app will scan for devices again when you return.	Esta app necesita acceso a la red local para descubrir dispositivos y conectarse a ellos.\n\nSi se denegó el permiso, abre Ajustes > Privacidad y seguridad > Red local y habilita el acceso para esta app.\n\nLa app volverá a buscar dispositivos cuando regreses.
Not Now	Ahora no
Go to Settings	Ir a Ajustes
Waiting for local network permission...	Esperando el permiso de red local...
Permission granted. Scanning for devices again...	Permiso concedido. Buscando dispositivos de nuevo...
Input Source	Fuente de entrada
Output Port	Puerto de salida
Select Input Source	Seleccionar fuente de entrada
Select Output Port	Seleccionar puerto de salida
No input sources are available	No hay fuentes de entrada disponibles
Failed to switch input source	No se pudo cambiar la fuente de entrada
Failed to switch output port	No se pudo cambiar el puerto de salida
Not connected	No conectado
Important Firmware Update Available	Actualización de firmware importante disponible
New Firmware Available	Nuevo firmware disponible
Device firmware update is unavailable	La actualización de firmware del dispositivo no está disponible
The device firmware is up to date	El firmware del dispositivo está actualizado
Failed to check device firmware	No se pudo comprobar el firmware del dispositivo
The device did not return a valid firmware check result	El dispositivo no devolvió un resultado válido de la comprobación de firmware
The firmware update has started and the device will restart shortly	La actualización de firmware ha comenzado y el dispositivo se reiniciará en breve
Failed to start the device firmware update	No se pudo iniciar la actualización de firmware del dispositivo
The device will restart during the update. Keep it powered on and connected to the network.	El dispositivo se reiniciará durante la actualización. Mantenlo encendido y conectado a la red.
Today's submission limit has been reached. Please try again tomorrow	Se ha alcanzado el límite de envíos de hoy. Vuelve a intentarlo mañana
Diagnostic log storage for this device is full. Please wait for older logs to expire and try again	El almacenamiento de registros de diagnóstico de este dispositivo está lleno. Espera a que caduquen los registros antiguos y vuelve a intentarlo
The platform's diagnostic log storage is temporarily full. Please try again later	El almacenamiento de registros de diagnóstico de la plataforma está lleno temporalmente. Vuelve a intentarlo más tarde
Too many submissions from this network. Please try again later	Demasiados envíos desde esta red. Vuelve a intentarlo más tarde
This device's identity could not be verified. Please reconnect the device and try again	No se pudo verificar la identidad de este dispositivo. Vuelve a conectarlo e inténtalo de nuevo
The server returned an invalid feedback result	El servidor devolvió un resultado de comentarios no válido
Please connect a Velmora device that supports feedback first	Conecta primero un dispositivo Velmora que admita comentarios
Network request failed	La solicitud de red ha fallado
Follow failed, please check the device connection	No se pudo seguir; comprueba la conexión del dispositivo
Failed to get the album list	No se pudo obtener la lista de álbumes
Failed to get the artist list	No se pudo obtener la lista de artistas
Unknown source	Fuente desconocida
Network set up	Red configurada
The device address is empty	La dirección del dispositivo está vacía
The linked volume change did not take effect	El cambio de volumen vinculado no se aplicó
WebSocket not connected, cannot send the settings command	WebSocket no conectado, no se puede enviar el comando de ajustes
Unknown	Desconocido
Unable to get the audio output information, please try again later	No se pudo obtener la información de la salida de audio, inténtalo más tarde
The current DSD output mode does not support volume control on this device, please adjust the volume on the downstream device	El modo de salida DSD actual no admite el control de volumen en este dispositivo, ajusta el volumen en el equipo conectado
The current audio format does not support volume control on this device, please adjust the volume on the downstream device	El formato de audio actual no admite el control de volumen en este dispositivo, ajusta el volumen en el equipo conectado
Fixed digital volume is on, please adjust the volume on the downstream device	El volumen digital fijo está activado, ajusta el volumen en el equipo conectado
Unable to get the audio pass-through state, please try again later	No se pudo obtener el estado de paso directo del audio, inténtalo más tarde
The audio output is in pass-through mode, the volume cannot be adjusted	La salida de audio está en modo de paso directo, no se puede ajustar el volumen
The device did not confirm the input switch	El dispositivo no confirmó el cambio de entrada
The device did not confirm the output switch	El dispositivo no confirmó el cambio de salida
The device did not confirm the output gain setting	El dispositivo no confirmó la ganancia de salida
This genre has no songs	Este género no tiene canciones
Failed to send the play-all command	No se pudo enviar la orden de reproducir todo
Add failed, please check device connection	Error al añadir, compruebe la conexión del dispositivo
Added to favorites	Añadido a favoritos
Removed from favorites	Eliminado de favoritos
Actions for songs of this source are not supported yet	Las acciones para canciones de esta fuente aún no están disponibles
Failed to get the library overview	No se pudo obtener el resumen de la biblioteca
The device returned no removal result	El dispositivo no devolvió ningún resultado de eliminación
The removal request failed	La solicitud de eliminación falló
Operation failed, please check device connection	Error en la operación, compruebe la conexión del dispositivo
The device's recently played protocol version does not match	La versión del protocolo de reproducciones recientes del dispositivo no coincide
Check for Updates	Buscar actualizaciones
Checking	Comprobando
Save failed	Error al guardar
Saved	Guardado
Wi-Fi	Wi-Fi
Excellent	Excelente
Good	Bueno
Fair	Regular
Weak	Débil
On	Activado
Off	Desactivado
Connecting	Conectando
Discoverable	Visible
The DAC's network address is missing. Please set up its network again and retry	Falta la dirección de red del DAC. Vuelva a configurar su red e inténtelo de nuevo
Device not connected. Please connect the device on the home page first	Dispositivo no conectado. Conecta primero el dispositivo en la página de inicio
Connection timed out. The device does not support remote control or the network is unstable	Tiempo de conexión agotado. El dispositivo no admite el control remoto o la red es inestable
Screen mirroring could not recover. Please exit and open screen mirroring again	No se pudo recuperar la duplicación de pantalla. Sal y vuelve a abrir la duplicación de pantalla
WebRTC start failed: the device did not respond or timed out	Error al iniciar WebRTC: el dispositivo no respondió o se agotó el tiempo
WebRTC start failed: the start request could not be sent	Error al iniciar WebRTC: no se pudo enviar la solicitud de inicio
WebRTC start failed: no offer from the device	Error al iniciar WebRTC: no se recibió ninguna oferta del dispositivo
The device rejected the answer	El dispositivo rechazó la respuesta
Failed to send the answer	No se pudo enviar la respuesta
The screen mirroring service has been shut down	El servicio de duplicación de pantalla se ha cerrado
The screen mirroring service was shut down or the session changed while WebRTC was starting	El servicio de duplicación de pantalla se cerró o la sesión cambió mientras se iniciaba WebRTC
The screen mirroring service was shut down or the session changed while the connection was being set up	El servicio de duplicación de pantalla se cerró o la sesión cambió mientras se establecía la conexión
The WebRTC session changed; the earlier offer was dropped	La sesión de WebRTC cambió; se descartó la oferta anterior
The connection is not set up or the session has no ID	La conexión no está establecida o la sesión no tiene ID
WebRTC returned an empty answer	WebRTC devolvió una respuesta vacía
Could not set up the WebRTC connection	No se pudo establecer la conexión WebRTC
View the current audio path	Ver la ruta de audio actual
Spotify search results can't be played on the device yet	Los resultados de búsqueda de Spotify aún no se pueden reproducir en el dispositivo
Can't play: this song is not in the local search results	No se puede reproducir: esta canción no está en los resultados de búsqueda locales
Couldn't add the local song to the play queue	No se pudo añadir la canción local a la cola de reproducción
Couldn't replace the local play queue	No se pudo reemplazar la cola de reproducción local
The local play queue was updated, but the song didn't start	La cola de reproducción local se actualizó, pero la canción no se inició
Couldn't play the local song	No se pudo reproducir la canción local
Local song search failed, please try again	La búsqueda de canciones locales falló, inténtalo de nuevo
Can't play: the KUGOU HiFi song ID is missing	No se puede reproducir: falta el ID de la canción de KUGOU HiFi
Can't play: this song is not in the KUGOU HiFi search results	No se puede reproducir: esta canción no está en los resultados de búsqueda de KUGOU HiFi
Can't play: this song is not in the NetEase Cloud Music search results	No se puede reproducir: esta canción no está en los resultados de búsqueda de NetEase Cloud Music
NetEase Cloud Music	NetEase Cloud Music
Mirroring quality: checking	Calidad de duplicación: comprobando
Mirroring quality: smooth	Calidad de duplicación: fluida
Mirroring quality: fair	Calidad de duplicación: regular
Mirroring quality: poor	Calidad de duplicación: mala
Picture stalled	Imagen detenida
Landscape layout not ready. Please open screen mirroring again	El diseño horizontal no está listo. Vuelve a abrir la duplicación de pantalla
There are no songs in this playlist	Esta lista de reproducción no tiene canciones
Play Duration	Duración de reproducción
Audio Quality	Calidad de audio
File Size	Tamaño del archivo
File Path	Ruta del archivo
Stopping	Deteniendo
Playing all songs in the folder	Reproduciendo todas las canciones de la carpeta
Kugou anonymous access is not configured	El acceso anónimo a Kugou no está configurado
The Kugou service address is invalid: only HTTPS is supported	La dirección del servicio Kugou no es válida: solo se admite HTTPS
The Kugou credentials from the player could not be read	No se pudieron leer las credenciales de Kugou del reproductor
Failed to load the recommendations	No se pudieron cargar las recomendaciones
Failed to load the categories	No se pudieron cargar las categorías
Failed to load the category's songs	No se pudieron cargar las canciones de la categoría
Failed to load the category's albums	No se pudieron cargar los álbumes de la categoría
Failed to load the curated album filters	No se pudieron cargar los filtros de álbumes seleccionados
Failed to load the curated albums	No se pudieron cargar los álbumes seleccionados
Failed to load the Mine page	No se pudo cargar la página Mi cuenta
Failed to load the playlist's songs	No se pudieron cargar las canciones de la lista
Failed to load the artist	No se pudo cargar el artista
Failed to load the popular songs	No se pudieron cargar las canciones populares
Failed to load the artist's albums	No se pudieron cargar los álbumes del artista
Song search failed	Error al buscar canciones
Artist search failed	Error al buscar artistas
Album search failed	Error al buscar álbumes
Playlist search failed	Error al buscar listas de reproducción
Kugou search failed	Error en la búsqueda de Kugou
Failed to load search suggestions	No se pudieron cargar las sugerencias de búsqueda
Loading recently played timed out	Se agotó el tiempo al cargar lo reproducido recientemente
The add command was sent, please wait	Se envió la orden de añadir, espera un momento
Kugou settings are incomplete. Please set pid/pkey first	La configuración de Kugou está incompleta. Configura primero pid/pkey
Kugou membership settings are incomplete. Please set pid/pkey first	La configuración de la membresía de Kugou está incompleta. Configura primero pid/pkey
Failed to get the checkout address	No se pudo obtener la dirección de pago
The checkout address is empty	La dirección de pago está vacía
The checkout request failed. Please check the network	Error en la solicitud de pago. Comprueba la red
Connect a player before signing in to Kugou	Conecta un reproductor antes de iniciar sesión en Kugou
The player could not sign out	El reproductor no pudo cerrar la sesión
Failed to pass the sign-in to the player	No se pudo pasar el inicio de sesión al reproductor
Apple Music is starting playback, please wait	Apple Music está iniciando la reproducción, espera
Can't play: the Apple Music song ID is missing	No se puede reproducir: falta el ID de la canción de Apple Music
Can't play: this song is not in the Apple Music search results	No se puede reproducir: esta canción no está en los resultados de búsqueda de Apple Music
Apple Music request failed: the base address must use https	Error en la solicitud de Apple Music: la dirección base debe usar https
Recommended Song	Canción recomendada
Recommended Album	Álbum recomendado
Recommended Artist	Artista recomendado
KUGOU HiFi Picks	Selección de KUGOU HiFi
Failed to load recommendations	No se pudieron cargar las recomendaciones
Official	Oficial
Top Picks	Selección destacada
Chinese	Chino
Rock	Rock
Folk	Folk
Electronic	Electrónica
Light Music	Música ligera
Added to Now Playing	Añadido a la reproducción actual
Song info missing, unable to proceed	Falta información de la canción, no se puede continuar
Music-User-Token is missing. Please sign in on the device first	Falta el Music-User-Token. Inicia sesión primero en el dispositivo
Category	Categoría
Hottest	Más populares
Newest	Más recientes
Album info missing, unable to favorite	Falta la información del álbum, no se puede añadir a favoritos
Connecting...	Conectando...
Pop	Pop
Classical	Clásica
Jazz	Jazz
Hip-Hop	Hip-hop
Country	Country
Blues	Blues
Chinese Classics	Clásicos chinos
Official Picks	Selección oficial
# patterns
Invalid IP address ({arg1}). Please restart the router or reconnect Wi-Fi	Dirección IP no válida ({arg1}). Reinicia el router o vuelve a conectarte al Wi-Fi
Network check failed: {arg1}	Error en la comprobación de red: {arg1}
IP connectivity check failed: {arg1}	Error en la comprobación de conectividad IP: {arg1}
Port and protocol check failed: {arg1}	Error en la comprobación de puerto y protocolo: {arg1}
Connecting to {arg1}...	Conectándose a {arg1}...
Device Info - {arg1}	Información del dispositivo - {arg1}
Return to the device list and reconnect to {arg1}	Vuelve a la lista de dispositivos y reconéctate a {arg1}
...and {arg1} more attributes	...y {arg1} atributos más
Now playing: {arg1}	Reproduciendo: {arg1}
{arg1} app is not installed. Please install it	La app {arg1} no está instalada. Instálala
Failed to request required screen mirroring permissions: {arg1}	No se pudieron solicitar los permisos necesarios para la duplicación de pantalla: {arg1}
Error loading streaming library: {arg1}	Error al cargar la biblioteca de streaming: {arg1}
Starting {arg1}...	Iniciando {arg1}...
{arg1} launch timed out. Please check device status	Se agotó el tiempo de inicio de {arg1}. Comprueba el estado del dispositivo
Failed to launch {arg1}: {arg2}	No se pudo iniciar {arg1}: {arg2}
{arg1} launched successfully	{arg1} se inició correctamente
{arg1} launch failed. Please try again	No se pudo iniciar {arg1}. Inténtalo de nuevo
Failed to start remote control: {arg1}	No se pudo iniciar el control remoto: {arg1}
{arg1} is not installed. Please install it and reopen	{arg1} no está instalado. Instálalo y vuelve a abrirlo
{arg1} page is not connected yet	La página de {arg1} aún no está conectada
{arg1} is not connected yet	{arg1} aún no está conectado
Valid until {arg1}	Válido hasta {arg1}
{arg1}  {arg2} songs	{arg1} {arg2} canciones
{arg1} songs	{arg1} canciones
{arg1} artists	{arg1} artistas
{arg1} albums	{arg1} álbumes
Default quality set: {arg1}	Calidad predeterminada establecida: {arg1}
Play Queue ({arg1} songs)	Cola de reproducción ({arg1} canciones)
Favorite Artists ({arg1})	Artistas favoritos ({arg1})
Favorite Artists {arg1}	Artistas favoritos {arg1}
Favorite Albums {arg1}	Álbumes favoritos {arg1}
Created Playlists {arg1}	Playlists creadas {arg1}
Saved Playlists {arg1}	Playlists guardadas {arg1}
{arg1} Hot Songs	Canciones populares de {arg1}
{arg1} Featured Albums	Álbumes destacados de {arg1}
{arg1} Songs	Canciones de {arg1}
{arg1} Albums	Álbumes de {arg1}
No results found for "{arg1}"	No se encontraron resultados para «{arg1}»
No content found for "{arg1}"	No se encontró contenido para «{arg1}»
No library content found for "{arg1}"	No se encontró contenido de la biblioteca para «{arg1}»
Artist · {arg1}	Artista · {arg1}
Album · {arg1}	Álbum · {arg1}
Playlist · {arg1}	Playlist · {arg1}
Song · {arg1}	Canción · {arg1}
Music Video · {arg1}	Videoclip · {arg1}
Station · {arg1}	Emisora · {arg1}
Content · {arg1}	Contenido · {arg1}
Failed to favorite: {arg1}	No se pudo agregar a favoritos: {arg1}
Added to playlist: {arg1}	Agregado a la playlist: {arg1}
Failed to add to playlist: {arg1}	No se pudo agregar a la playlist: {arg1}
Play failed: {arg1}	Error de reproducción: {arg1}
Operation failed: {arg1}	Error en la operación: {arg1}
Load failed: {arg1}	Error al cargar: {arg1}
Search failed: {arg1}	Error en la búsqueda: {arg1}
Failed to load music genres: {arg1}	No se pudieron cargar los géneros musicales: {arg1}
Failed to load rankings: {arg1}	No se pudieron cargar los rankings: {arg1}
Failed to load featured topics: {arg1}	No se pudieron cargar los temas destacados: {arg1}
Failed to load hot artists: {arg1}	No se pudieron cargar los artistas populares: {arg1}
Failed to load hot songs: {arg1}	No se pudieron cargar las canciones populares: {arg1}
Failed to load new releases: {arg1}	No se pudieron cargar las novedades: {arg1}
Failed to load categories: {arg1}	No se pudieron cargar las categorías: {arg1}
Failed to load my playlists: {arg1}	No se pudieron cargar mis playlists: {arg1}
Failed to load more: {arg1}	No se pudieron cargar más elementos: {arg1}
Failed to load content: {arg1}	No se pudo cargar el contenido: {arg1}
Failed to load artist details: {arg1}	No se pudieron cargar los detalles del artista: {arg1}
Failed to load album tracks: {arg1}	No se pudieron cargar las pistas del álbum: {arg1}
Failed to load playlist tracks: {arg1}	No se pudieron cargar las pistas de la playlist: {arg1}
Apple Music HTTP error: {arg1}	Error HTTP de Apple Music: {arg1}
Apple Music connection error: {arg1}	Error de conexión de Apple Music: {arg1}
Apple Music request failed: {arg1}	Error en la solicitud a Apple Music: {arg1}
Configuration error: {arg1}	Error de configuración: {arg1}
Network error: {arg1}	Error de red: {arg1}
Device discovery failed: {arg1}	Error al descubrir dispositivos: {arg1}
{arg1} (unavailable)	{arg1} (no disponible)
{arg1} is not installed	{arg1} no está instalado
Too many requests. Please try again in {arg1} seconds	Demasiadas solicitudes. Vuelve a intentarlo en {arg1} segundos
Network request failed: {arg1}	La solicitud de red ha fallado: {arg1}
Failed to read the data: {arg1}	No se pudieron leer los datos: {arg1}
The volume change for {arg1} did not take effect	El cambio de volumen de {arg1} no se aplicó
WebSocket operation failed: {arg1}	Error de operación WebSocket: {arg1}
Initialization failed: {arg1}	Error de inicialización: {arg1}
TimeoutException: Device firmware check timed out (timeout: {arg1})	TimeoutException: Se agotó el tiempo de la comprobación del firmware del dispositivo (límite: {arg1})
WebRTC initialization failed: {arg1}	Error al inicializar WebRTC: {arg1}
WebRTC connection failed to start: {arg1}	No se pudo iniciar la conexión WebRTC: {arg1}
Jitter {arg1} ms	Fluctuación {arg1} ms
Dropped frames +{arg1}	Fotogramas perdidos +{arg1}
Stutters +{arg1}	Tirones +{arg1}
Playing playlist: {arg1}	Reproduciendo la lista: {arg1}
Invalid Apple Music request path: {arg1}	Ruta de solicitud de Apple Music no válida: {arg1}
Failed to load recommendations: {arg1}	No se pudieron cargar las recomendaciones: {arg1}
Failed to load the categories: {arg1}	No se pudieron cargar las categorías: {arg1}
Failed to load the curated albums: {arg1}	No se pudieron cargar los álbumes seleccionados: {arg1}
Failed to load the Mine page: {arg1}	No se pudo cargar la página Mi cuenta: {arg1}
Failed to unfavorite: {arg1}	No se pudo quitar de favoritos: {arg1}
Connected to {arg1}	Conectado a {arg1}
Reconnecting... ({arg1}/{arg2})	Reconectando... ({arg1}/{arg2})
)~~";
}
