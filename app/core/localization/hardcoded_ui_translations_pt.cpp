/*
 * Supplies the Portuguese half of the UI text lookup as one block of tab-separated rows compiled
 * into the program, so no file is read and nothing is allocated when it is asked for. The block
 * has two sections, opened by the marker rows "# exact" and "# patterns": whole texts come first,
 * then texts with variable parts. The function only hands out a view of this block and keeps no
 * state; splitting the rows, matching them and filling in the placeholders is left to whoever
 * receives the view.
 */
#include "core/localization/hardcoded_ui_text_data.h"

// Portuguese texts of the hard-coded UI texts: "English<TAB>Portuguese" for every fixed English
// text, then "English form<TAB>template" for every pattern row, {arg1} and {arg2} marking the groups.
std::string_view hardcodedTranslationData_pt()
{
    // The view points at a string literal, which lives as long as the program, so callers may keep
    // slices of it. Being a raw literal, it holds quotes unescaped, and \n inside a row is a
    // backslash plus the letter n, not a line break, so one row stays one line. The text starts
    // right after the parenthesis, so "# exact" is the first row with no blank line before it.
    // Placeholders may move: "{arg1} launch failed. Please try again" with Spotify gives "Falha ao
    // iniciar Spotify. Tente novamente". Spaces in the English column count: "{arg1}  {arg2}
    // songs" has two.
    return R"~~(# exact
Confirm	Confirmar
Cancel	Cancelar
Save	Salvar
Saving	Salvando
Done	Concluído
Retry	Tentar novamente
Refresh	Atualizar
Name A-Z	Nome A-Z
Name Z-A	Nome Z-A
Reload	Recarregar
Streaming App Library	Biblioteca de apps de streaming
Loading streaming library...	Carregando biblioteca de streaming...
No streaming library data	Sem dados da biblioteca de streaming
Streaming Platforms	Plataformas de streaming
Cloud Storage	Armazenamento em nuvem
Video Apps	Apps de vídeo
Failed to load streaming library	Falha ao carregar a biblioteca de streaming
Camera or microphone permission was not granted. Screen mirroring may be affected	A permissão de câmera ou microfone não foi concedida. O espelhamento de tela pode ser afetado
Device not connected. Please connect a device and try again	Dispositivo não conectado. Conecte um dispositivo e tente novamente
Failed to send launch command. Please check the network connection	Falha ao enviar o comando de inicialização. Verifique a conexão de rede
Search Again	Pesquisar novamente
Clear	Limpar
More	Mais
Collapse	Recolher
Connect	Conectar
Manual Connect	Conexão manual
Manual Device	Dispositivo manual
Device Name (Optional)	Nome do dispositivo (opcional)
e.g. My Device	Ex.: Meu dispositivo
IP Address	Endereço IP
Port	Porta
Please enter IP address	Insira o endereço IP
Please enter a valid port number (1-65535)	Insira um número de porta válido (1-65535)
Remote Devices	Dispositivos remotos
Refresh devices	Atualizar dispositivos
Searching devices...	Procurando dispositivos...
No controllable devices found	Nenhum dispositivo controlável encontrado
Make sure the remote control service is running on the device	Verifique se o serviço de controle remoto está em execução no dispositivo
Make sure the device is on the same Wi-Fi network and remote control service is running	Verifique se o dispositivo está na mesma rede Wi-Fi e se o serviço de controle remoto está em execução
Connection Failed	Falha na conexão
Connection Error	Erro de conexão
Unable to connect to device	Não foi possível conectar ao dispositivo
Back	Voltar
Volume	Volume
Menu	Menu
Click to minimize/restore screen control	Clique para minimizar/restaurar o controle de tela
Add to Play Queue	Adicionar à fila de reprodução
Add to Playlist	Adicionar à playlist
Add to My Playlist	Adicionar à minha playlist
Add to Library	Adicionar à biblioteca
View Song Details	Ver detalhes da música
View Artist	Ver artista
View Album	Ver álbum
Favorite	Favoritar
Unfavorite	Desfavoritar
Follow	Seguir
Following	Seguindo
Favorite Songs	Músicas favoritas
Favorite Artists	Artistas favoritos
Favorite Albums	Álbuns favoritos
Recently Played	Tocadas recentemente
Artist	Artista
Album	Álbum
Songs	Músicas
Song Name	Nome da música
Format	Formato
Path	Caminho
Playlist	Playlist
City Rankings	Rankings por cidade
Artist Rankings	Ranking de artistas
Song Rankings	Ranking de músicas
Hot Songs Ranking	Ranking de músicas populares
Hot Chart	Parada de sucessos
Featured Albums	Álbuns em destaque
Featured Songs	Músicas em destaque
Weekly Top 100	Top 100 da semana
Top Playlist Rankings	Ranking de playlists populares
Top Album Rankings	Ranking de álbuns populares
Global	Global
Mainland China	China continental
Hong Kong	Hong Kong
South Korea	Coreia do Sul
Japan	Japão
United States	Estados Unidos
United Kingdom	Reino Unido
France	França
Germany	Alemanha
Australia	Austrália
Singapore	Singapura
Canada	Canadá
Brazil	Brasil
India	Índia
Mexico	México
Recently Added	Adicionadas recentemente
Library	Biblioteca
Subpage	Subpágina
Home	Início
Rankings	Rankings
Genres	Gêneros
For You	Para você
Featured Topics	Temas em destaque
New Releases	Lançamentos
Hot Artists	Artistas populares
Categories	Categorias
Your Library	Sua biblioteca
Top Results	Principais resultados
Music Videos	Videoclipes
Stations	Estações
Content	Conteúdo
Music	Música
♪	♪
Unknown Title	Título desconhecido
Unknown Track	Faixa desconhecida
Unknown Playlist	Playlist desconhecida
No tracks in this playlist	Nenhuma faixa nesta playlist
No search content	Nenhum conteúdo de pesquisa
Enter a keyword	Digite uma palavra-chave
No search suggestions	Nenhuma sugestão de pesquisa
No search results	Nenhum resultado de pesquisa
No artist info	Sem informações do artista
No album info	Sem informações do álbum
Artist information is empty, unable to load details	As informações do artista estão vazias, não é possível carregar os detalhes
Album ID is empty, unable to load tracks	O ID do álbum está vazio, não é possível carregar as faixas
Playlist ID is empty, unable to load tracks	O ID da playlist está vazio, não é possível carregar as faixas
Apple Music returned empty data	O Apple Music retornou dados vazios
Apple Music request timed out	A solicitação ao Apple Music expirou
Music-User-Token is missing	Music-User-Token ausente
Developer Token is missing	Developer Token ausente
No tracks available to add	Nenhuma faixa disponível para adicionar
No playable tracks for this artist	Nenhuma faixa reproduzível deste artista
No tracks available to add for this artist	Nenhuma faixa deste artista disponível para adicionar
No playable tracks for this album	Nenhuma faixa reproduzível neste álbum
No tracks available to add for this album	Nenhuma faixa deste álbum disponível para adicionar
No playable tracks in this playlist	Nenhuma faixa reproduzível nesta playlist
No tracks available to add in this playlist	Nenhuma faixa desta playlist disponível para adicionar
Added to My Playlist	Adicionado à minha playlist
Failed to add to My Playlist	Falha ao adicionar à minha playlist
Added to Library	Adicionado à biblioteca
Failed to add to Library	Falha ao adicionar à biblioteca
Added to play queue	Adicionado à fila de reprodução
Failed to add to play queue	Falha ao adicionar à fila de reprodução
Playlist ID is empty, unable to add to library	O ID da playlist está vazio, não é possível adicionar à biblioteca
Album ID is empty, unable to add to library	O ID do álbum está vazio, não é possível adicionar à biblioteca
Artist ID is empty, unable to add to library	O ID do artista está vazio, não é possível adicionar à biblioteca
Please configure Music-User-Token first	Configure primeiro o Music-User-Token
Configure the Developer Token in lib/applemusic/data/config/apple_music_local_config first	Configure primeiro o Developer Token em lib/applemusic/data/config/apple_music_local_config
Library search requires Music-User-Token. Configure it in lib/applemusic/data/config/apple_music_local_config first	A pesquisa na biblioteca requer o Music-User-Token. Configure-o primeiro em lib/applemusic/data/config/apple_music_local_config
Please configure WebDAV in the Files app first	Configure primeiro o WebDAV no app Arquivos
Unnamed Category	Categoria sem nome
Search History	Histórico de pesquisa
Recent Searches	Pesquisas recentes
Search	Pesquisar
Log In	Entrar
Verification Code	Código de verificação
Get Code	Obter código
Please enter phone number	Insira o número de telefone
Please enter a valid phone number	Insira um número de telefone válido
Please enter verification code	Insira o código de verificação
Verification code sent	Código de verificação enviado
Failed to send verification code	Falha ao enviar o código de verificação
Login successful	Login realizado
Login failed	Falha no login
Tap to retry after configuration	Toque para tentar novamente após configurar
Enter keywords to start searching	Digite palavras-chave para começar a pesquisar
Artists, songs, albums, playlists	Artistas, músicas, álbuns, playlists
Artists, songs, playlists...	Artistas, músicas, playlists...
View More Songs	Ver mais músicas
View More Albums	Ver mais álbuns
View More Playlists	Ver mais playlists
View More Artists	Ver mais artistas
Unknown Artist	Artista desconhecido
Unknown Album	Álbum desconhecido
Unknown Song	Música desconhecida
Editor Picks	Escolhas do editor
Selected Albums	Álbuns selecionados
Recommended Playlists	Playlists recomendadas
Immersive Recommended Playlists	Playlists imersivas recomendadas
No songs	Nenhuma música
No category content	Nenhum conteúdo nesta categoria
No music genres	Nenhum gênero musical
No recommendations	Nenhuma recomendação
Hot New Albums	Novos álbuns em alta
Hi-Res Exclusive	Exclusivo Hi-Res
Master Quality	Qualidade master
Ultra Master	Ultra master
Master	Master
HD Surround	Surround HD
High Quality	Alta qualidade
Standard	Padrão
Dolby Atmos	Dolby Atmos
Spatial Audio	Áudio espacial
Lossless Quality	Qualidade sem perdas
Lossy Quality	Qualidade com perdas
Album Recommendations	Álbuns recomendados
Burn-in Test Discs	Discos de amaciamento
Surround Immersive	Surround imersivo
Hi-Fi Audio	Áudio Hi-Fi
Recommended	Recomendado
No tracks in this album	Nenhuma faixa neste álbum
No songs in this album	Nenhuma música neste álbum
No songs for this artist	Nenhuma música deste artista
No content	Nenhum conteúdo
No albums	Nenhum álbum
No created playlists	Nenhuma playlist criada
My playlists are empty	Minhas playlists estão vazias
Created Playlist	Playlist criada
No playlists	Nenhuma playlist
No filters	Nenhum filtro
Loading filters...	Carregando filtros...
Album Filters	Filtros de álbum
Filter >	Filtrar >
Reset	Redefinir
Hot Songs	Músicas populares
No hot songs	Nenhuma música popular
Artist Bio	Biografia do artista
No artist introduction available	Nenhuma biografia do artista disponível
Artist Details	Detalhes do artista
Select Artist	Selecionar artista
Already on artist details	Já está nos detalhes do artista
Already on artist songs	Já está nas músicas do artista
Already on album details	Já está nos detalhes do álbum
Album Details	Detalhes do álbum
Category Details	Detalhes da categoria
My Playlist	Minha playlist
Failed to load favorite songs	Falha ao carregar as músicas favoritas
Failed to load favorite artists	Falha ao carregar os artistas favoritos
Failed to load favorite albums	Falha ao carregar os álbuns favoritos
Artist info missing, unable to play	Informações do artista ausentes, não é possível reproduzir
Artist info missing, unable to open	Informações do artista ausentes, não é possível abrir
Artist info missing, unable to add	Informações do artista ausentes, não é possível adicionar
Song info missing, unable to play	Informações da música ausentes, não é possível reproduzir
Song info missing, unable to favorite	Informações da música ausentes, não é possível favoritar
Song info missing, unable to add	Informações da música ausentes, não é possível adicionar
Song info missing, unable to add to library	Informações da música ausentes, não é possível adicionar à biblioteca
Song info missing, unable to add to playlist	Informações da música ausentes, não é possível adicionar à playlist
Artist info error	Erro nas informações do artista
Song info error	Erro nas informações da música
Album info error	Erro nas informações do álbum
Playlist info error	Erro nas informações da playlist
Artist info unavailable	Informações do artista indisponíveis
Artist info is loading, please try again later	Carregando informações do artista, tente novamente mais tarde
Artist details are not connected yet	Os detalhes do artista ainda não estão disponíveis
Album info unavailable	Informações do álbum indisponíveis
Album details are not connected yet	Os detalhes do álbum ainda não estão disponíveis
Album info missing, unable to open	Informações do álbum ausentes, não é possível abrir
Album info missing, unable to play	Informações do álbum ausentes, não é possível reproduzir
Album info missing, unable to add	Informações do álbum ausentes, não é possível adicionar
Album playback failed	Falha ao reproduzir o álbum
Playlist info missing, unable to open	Informações da playlist ausentes, não é possível abrir
Playlist info missing, unable to play	Informações da playlist ausentes, não é possível reproduzir
Playlist info missing, unable to add	Informações da playlist ausentes, não é possível adicionar
Banner content info missing, unable to open	Informações do banner ausentes, não é possível abrir
Content info missing, unable to open	Informações do conteúdo ausentes, não é possível abrir
Play command sent	Comando de reprodução enviado
Playlist added to play queue	Playlist adicionada à fila de reprodução
Album added to play queue	Álbum adicionado à fila de reprodução
Added to playlist	Adicionado à playlist
Failed to add to playlist	Falha ao adicionar à playlist
Operation failed	Falha na operação
Song playback failed	Falha ao reproduzir a música
Failed to favorite album	Falha ao favoritar o álbum
Failed to unfavorite album	Falha ao desfavoritar o álbum
Failed to favorite playlist	Falha ao favoritar a playlist
Failed to unfavorite playlist	Falha ao desfavoritar a playlist
Failed to favorite artist	Falha ao favoritar o artista
Failed to unfavorite artist	Falha ao desfavoritar o artista
Favorited	Favoritado
Adding folder	Adicionando pasta
Folder added	Pasta adicionada
Playing	Reproduzindo
Failed to favorite	Falha ao favoritar
New Playlist	Nova playlist
Enter playlist name	Insira o nome da playlist
Playlist created	Playlist criada
Playlist updated	Playlist atualizada
Playlist deleted	Playlist excluída
Unnamed Playlist	Playlist sem nome
Switch Account >	Trocar de conta >
Failed to log out of the current account	Falha ao sair da conta atual
Enter username	Insira o nome de usuário
Username	Nome de usuário
Avatar	Avatar
Default Quality	Qualidade padrão
Edit Username	Editar nome de usuário
Nickname updated	Apelido atualizado
Failed to update nickname	Falha ao atualizar o apelido
Nickname cannot be empty	O apelido não pode ficar vazio
Avatar updated	Avatar atualizado
Failed to update avatar	Falha ao atualizar o avatar
Please sign in first	Inicie sessão primeiro
Avatar image is empty	A imagem do avatar está vazia
Failed to upload avatar	Falha ao enviar o avatar
Unexpected avatar upload result	Resultado inesperado do envio do avatar
Avatar must be at least 100x100	O avatar deve ter pelo menos 100x100
Unable to read avatar image	Não foi possível ler a imagem do avatar
Unable to parse avatar image	Não foi possível processar a imagem do avatar
Avatar image cannot exceed 500 KB	A imagem do avatar não pode exceder 500 KB
Failed to set default quality	Falha ao definir a qualidade padrão
Failed to load default quality	Falha ao carregar a qualidade padrão
Native lossless DSD hardware decoding with more musical detail	Decodificação DSD nativa sem perdas por hardware, com mais detalhes musicais
192 kHz Ultra Master	Ultra master de 192 kHz
High-precision sampling with professional reference sound	Amostragem de alta precisão com som de referência profissional
96 kHz Master	Master de 96 kHz
Precise decoding for authentic detail	Decodificação precisa para detalhes autênticos
Lossless (FLAC)	Sem perdas (FLAC)
Trial	Avaliação
Massive high-quality music library	Enorme catálogo musical de alta qualidade
Subscribe	Assinar
Renew	Renovar
No favorite songs	Nenhuma música favorita
No favorite artists	Nenhum artista favorito
No recent playback	Nenhuma reprodução recente
Search failed. Please try again later	Falha na pesquisa. Tente novamente mais tarde
All	Tudo
Lossless	Sem perdas
Dolby	Dolby
Default Sort	Ordem padrão
Smart Sort	Ordem inteligente
Publish Time	Data de lançamento
Album Quality	Qualidade do álbum
Popularity	Popularidade
Sort By	Ordenar por
Category info error	Erro nas informações da categoria
Invalid playlist ID	ID de playlist inválido
Checkout	Caixa
Invalid checkout address	URL do caixa inválido
Failed to open checkout	Falha ao abrir o caixa
Page load failed. Please try again later	Falha ao carregar a página. Tente novamente mais tarde
No app found to handle this payment method	Nenhum app encontrado para esta forma de pagamento
Please insert a disc on the device	Insira um disco no dispositivo
Device not connected	Dispositivo não conectado
Unable to get drive status	Não foi possível obter o status da unidade
Drive status abnormal	Status anormal da unidade
Locate current playback	Ir para a reprodução atual
Back to Device List	Voltar à lista de dispositivos
Device Properties:	Propriedades do dispositivo:
Device not connected, please connect first	Dispositivo não conectado, conecte-o primeiro
Device is not connected correctly, please check it	O dispositivo não está conectado corretamente, verifique-o
Play failed, please check device connection	Falha na reprodução, verifique a conexão do dispositivo
Play failed. Please use screen mirroring on the device	Falha na reprodução. Use o espelhamento de tela no dispositivo
Direct playback on this computer is not supported. Please operate on the device	A reprodução direta neste computador não é compatível. Use o dispositivo
Failed to get server list	Não foi possível obter a lista de servidores
Failed to get folder list	Não foi possível obter a lista de pastas
Kugou sign-in details are missing. Please set userid/token first	Faltam os dados de login do Kugou. Defina userid/token primeiro
Removed from play queue	Removido da fila de reprodução
Loading music list...	Carregando lista de músicas...
Loading album list...	Carregando lista de álbuns...
Loading artist list...	Carregando lista de artistas...
Load failed	Falha ao carregar
Play All	Reproduzir tudo
Play queue is empty\nAdd songs from the Music page	A fila de reprodução está vazia\nAdicione músicas da página Música
Device not connected, unable to favorite album	Dispositivo não conectado, não é possível favoritar o álbum
Device not connected, unable to favorite genre	Dispositivo não conectado, não é possível favoritar o gênero
Favoriting album...	Favoritando álbum...
Favoriting genre...	Favoritando gênero...
Unfavoriting...	Desfavoritando...
Failed to send favorite album command	Falha ao enviar o comando para favoritar o álbum
Failed to send favorite genre command	Falha ao enviar o comando para favoritar o gênero
DAC volume control failed	Falha no controle de volume do DAC
DAC mute control failed	Falha ao silenciar o DAC
DAC connection failed	Falha na conexão do DAC
Please connect this computer to the network before connecting the DAC	Conecte este computador à rede antes de conectar o DAC
This computer and the DAC are not on the same network. Please configure the network again	Este computador e o DAC não estão na mesma rede. Configure a rede novamente
Set Up Network Again	Configurar a rede novamente
Not connected to Wi-Fi. Please turn on Wi-Fi and join the local network	Sem ligação Wi-Fi. Ative o Wi-Fi e ligue-se à rede local
Could not get an IP address. Please check the Wi-Fi connection or restart the router	Não foi possível obter um endereço IP. Verifique a ligação Wi-Fi ou reinicie o router
Local network OK	Rede local OK
IP connectivity OK	Conectividade IP OK
Device IP unreachable (all attempts timed out). Please check:\n1. Whether the device is turned on\n2. Whether the device IP has changed\n3. The router's firewall settings	IP do dispositivo inacessível (todas as tentativas expiraram). Verifique:\n1. Se o dispositivo está ligado\n2. Se o IP do dispositivo mudou\n3. As definições da firewall do router
Port and protocol OK	Porta e protocolo OK
TCP connection refused. Possible causes:\n1. The device service has not started\n2. The device service crashed\n3. The port number is incorrect	Ligação TCP recusada. Causas possíveis:\n1. O serviço do dispositivo não foi iniciado\n2. O serviço do dispositivo falhou\n3. O número da porta está incorreto
The DAC Bluetooth address is missing. Please set up the network again and reconnect	O endereço Bluetooth do DAC está em falta. Configure a rede novamente e volte a ligar
The DAC is unreachable right now. Please make sure the phone and the device are on the same Wi-Fi and try again	O DAC está inacessível de momento. Confirme que o telefone e o dispositivo estão na mesma rede Wi-Fi e tente novamente
The Wi-Fi password contains characters the device cannot receive	A senha do Wi-Fi contém caracteres que o dispositivo não consegue receber
The DAC certificate has changed. Please set up the network again and reconnect	O certificado do DAC mudou. Configure a rede novamente e volte a ligar
No data	Sem dados
Rename	Renomear
Network Status	Status da rede
Bluetooth	Bluetooth
Device Info	Informações do dispositivo
Host Name	Nome do host
Connected	Conectado
Reconnect	Reconectar
Bluetooth Name	Nome Bluetooth
Connection Status	Status da conexão
Network Connection	Conexão de rede
Network Name	Nome da rede
MAC Address	Endereço MAC
Signal Strength	Intensidade do sinal
Firmware Version	Versão do firmware
Device Model	Modelo do dispositivo
Privacy Policy	Política de privacidade
Scanned	Verificado
Scanning	Verificando
Scan interrupted	Verificação interrompida
Scan failed	Falha na verificação
Expired	Expirado
The play queue is still loading, please locate again shortly	A fila de reprodução ainda está a carregar, tente localizar daqui a pouco
The current song is not in the play queue	A música atual não está na fila de reprodução
Could not locate the current song, please try again later	Não foi possível localizar a música atual, tente novamente mais tarde
Removing Apple Music favorites from here is not supported yet	Ainda não é possível remover favoritos do Apple Music a partir daqui
Static	Estática
AI lyric timestamps may be imprecise.\nWhen enabled, auto-scroll is disabled\nfor easier reading.	Os carimbos de tempo das letras geradas por IA podem ser imprecisos.\nAo ativar, a rolagem automática é desativada\npara facilitar a leitura.
Please connect a device first	Conecte um dispositivo primeiro
Unable to get streaming app status right now	Não é possível obter o status do app de streaming agora
This favorites category is not supported	Esta categoria de favoritos não é compatível
Failed to load local favorites	Falha ao carregar os favoritos locais
Failed to load playlists	Falha ao carregar as playlists
Failed to load albums	Falha ao carregar os álbuns
Failed to load artists	Falha ao carregar os artistas
Invalid recently played pagination parameters	Parâmetros de paginação de tocadas recentemente inválidos
The recently played pagination cursor did not advance	O cursor de paginação de tocadas recentemente não avançou
Failed to load recently played items	Falha ao carregar os itens tocados recentemente
Sign in to Apple Music on the device first	Entre no Apple Music no dispositivo primeiro
Unable to verify Apple Music sign-in status right now	Não é possível verificar o status de login do Apple Music agora
This Apple Music category is not supported	Esta categoria do Apple Music não é compatível
NetEase Cloud Music is not supported in this version	O NetEase Cloud Music não é compatível com esta versão
Unable to verify NetEase Cloud Music sign-in status right now	Não é possível verificar o status de login do NetEase Cloud Music agora
Sign in to NetEase Cloud Music on the device first	Entre no NetEase Cloud Music no dispositivo primeiro
Failed to check NetEase Cloud Music sign-in status	Falha ao verificar o status de login do NetEase Cloud Music
This NetEase Cloud Music category is not supported	Esta categoria do NetEase Cloud Music não é compatível
Failed to load NetEase Cloud Music favorites	Falha ao carregar os favoritos do NetEase Cloud Music
KUGOU HiFi is not supported in this version	O KUGOU HiFi não é compatível com esta versão
Sign in to KUGOU HiFi first	Entre no KUGOU HiFi primeiro
This KUGOU HiFi category is not supported	Esta categoria do KUGOU HiFi não é compatível
Your sign-in session has expired	Sua sessão expirou
The current device does not support this feature	O dispositivo atual não é compatível com este recurso
Failed to check favorites status	Falha ao verificar o status dos favoritos
Failed to load more items	Falha ao carregar mais itens
Failed to load favorites	Falha ao carregar os favoritos
Request timed out. Please try again	A solicitação expirou. Tente novamente
Playback is currently unavailable	A reprodução está indisponível no momento
This item cannot be played right now	Este item não pode ser reproduzido agora
Playback failed. Please try again later	Falha na reprodução. Tente novamente mais tarde
Invalid song information	Informações da música inválidas
Invalid song path	Caminho da música inválido
This song source is not supported	Esta origem de músicas não é compatível
NetEase Cloud Music playback failed	Falha na reprodução do NetEase Cloud Music
Apple Music sign-in status check timed out	A verificação de login do Apple Music expirou
Failed to check Apple Music sign-in status	Falha ao verificar o status de login do Apple Music
Failed to load Apple Music favorites	Falha ao carregar os favoritos do Apple Music
Failed to check KUGOU HiFi sign-in status	Falha ao verificar o status de login do KUGOU HiFi
Failed to load KUGOU HiFi favorites	Falha ao carregar os favoritos do KUGOU HiFi
Apple Music playback failed	Falha na reprodução do Apple Music
KUGOU HiFi playback failed	Falha na reprodução do KUGOU HiFi
Remove from playlist	Remover da playlist
Confirm removal	Confirmar remoção
Are you sure you want to remove this song from the playlist?	Tem certeza de que deseja remover esta música da playlist?
Remove	Remover
Removed from playlist	Removido da playlist
Failed to remove the song. Please check the device connection	Falha ao remover a música. Verifique a conexão do dispositivo
An error occurred while removing the song	Ocorreu um erro ao remover a música
Close	Fechar
Local Network Permission Required	Permissão de rede local necessária
This app needs local network access to discover and connect to devices.\n\nIf permission was denied, open Settings > Privacy & Security > Local Network and enable access for this app.\n\nThe app will scan for devices again when you return.	Este app precisa de acesso à rede local para descobrir dispositivos e se conectar a eles.\n\nSe a permissão foi negada, abra Ajustes > Privacidade e Segurança > Rede Local e ative o acesso para este app.\n\nO app procurará dispositivos novamente quando você voltar.
Not Now	Agora não
Go to Settings	Ir para Ajustes
Waiting for local network permission...	Aguardando a permissão de rede local...
Permission granted. Scanning for devices again...	Permissão concedida. Procurando dispositivos novamente...
Input Source	Fonte de entrada
Output Port	Porta de saída
Select Input Source	Selecionar fonte de entrada
Select Output Port	Selecionar porta de saída
No input sources are available	Nenhuma fonte de entrada disponível
Failed to switch input source	Falha ao trocar a fonte de entrada
Failed to switch output port	Falha ao trocar a porta de saída
Not connected	Não conectado
Important Firmware Update Available	Atualização de firmware importante disponível
New Firmware Available	Novo firmware disponível
Device firmware update is unavailable	A atualização de firmware do dispositivo não está disponível
The device firmware is up to date	O firmware do dispositivo está atualizado
Failed to check device firmware	Falha ao verificar o firmware do dispositivo
The device did not return a valid firmware check result	O dispositivo não retornou um resultado válido da verificação de firmware
The firmware update has started and the device will restart shortly	A atualização de firmware começou e o dispositivo será reiniciado em breve
Failed to start the device firmware update	Falha ao iniciar a atualização de firmware do dispositivo
The device will restart during the update. Keep it powered on and connected to the network.	O dispositivo será reiniciado durante a atualização. Mantenha-o ligado e conectado à rede.
Today's submission limit has been reached. Please try again tomorrow	O limite de envios de hoje foi atingido. Tente novamente amanhã
Diagnostic log storage for this device is full. Please wait for older logs to expire and try again	O armazenamento de registros de diagnóstico deste dispositivo está cheio. Aguarde a expiração dos registros antigos e tente novamente
The platform's diagnostic log storage is temporarily full. Please try again later	O armazenamento de registros de diagnóstico da plataforma está temporariamente cheio. Tente novamente mais tarde
Too many submissions from this network. Please try again later	Envios demais a partir desta rede. Tente novamente mais tarde
This device's identity could not be verified. Please reconnect the device and try again	Não foi possível verificar a identidade deste dispositivo. Reconecte o dispositivo e tente novamente
The server returned an invalid feedback result	O servidor retornou um resultado de feedback inválido
Please connect a Velmora device that supports feedback first	Conecte primeiro um dispositivo Velmora compatível com feedback
Network request failed	A solicitação de rede falhou
Follow failed, please check the device connection	Não foi possível seguir; verifique a ligação do dispositivo
Failed to get the album list	Não foi possível obter a lista de álbuns
Failed to get the artist list	Não foi possível obter a lista de artistas
Unknown source	Fonte desconhecida
Network set up	Rede configurada
The device address is empty	O endereço do dispositivo está vazio
The linked volume change did not take effect	A alteração do volume vinculado não foi aplicada
WebSocket not connected, cannot send the settings command	WebSocket não conectado, não é possível enviar o comando de configuração
Unknown	Desconhecido
Unable to get the audio output information, please try again later	Não foi possível obter as informações da saída de áudio, tente novamente mais tarde
The current DSD output mode does not support volume control on this device, please adjust the volume on the downstream device	O modo de saída DSD atual não permite ajustar o volume neste dispositivo, ajuste o volume no equipamento seguinte
The current audio format does not support volume control on this device, please adjust the volume on the downstream device	O formato de áudio atual não permite ajustar o volume neste dispositivo, ajuste o volume no equipamento seguinte
Fixed digital volume is on, please adjust the volume on the downstream device	O volume digital fixo está ativado, ajuste o volume no equipamento seguinte
Unable to get the audio pass-through state, please try again later	Não foi possível obter o estado de passagem direta do áudio, tente novamente mais tarde
The audio output is in pass-through mode, the volume cannot be adjusted	A saída de áudio está no modo de passagem direta, não é possível ajustar o volume
The device did not confirm the input switch	O dispositivo não confirmou a troca de entrada
The device did not confirm the output switch	O dispositivo não confirmou a troca de saída
The device did not confirm the output gain setting	O dispositivo não confirmou o ganho de saída
This genre has no songs	Este género não tem músicas
Failed to send the play-all command	Não foi possível enviar o comando para reproduzir tudo
Add failed, please check device connection	Falha ao adicionar, verifique a ligação do dispositivo
Added to favorites	Adicionado aos favoritos
Removed from favorites	Removido dos favoritos
Actions for songs of this source are not supported yet	As ações para músicas desta fonte ainda não são suportadas
Failed to get the library overview	Não foi possível obter o resumo da biblioteca
The device returned no removal result	O dispositivo não devolveu nenhum resultado de remoção
The removal request failed	O pedido de remoção falhou
Operation failed, please check device connection	Falha na operação, verifique a ligação do dispositivo
The device's recently played protocol version does not match	A versão do protocolo de reproduções recentes do dispositivo não corresponde
Check for Updates	Verificar atualizações
Checking	Verificando
Save failed	Falha ao salvar
Saved	Salvo
Wi-Fi	Wi-Fi
Excellent	Excelente
Good	Bom
Fair	Razoável
Weak	Fraco
On	Ligado
Off	Desligado
Connecting	Conectando
Discoverable	Visível
The DAC's network address is missing. Please set up its network again and retry	O endereço de rede do DAC está ausente. Configure a rede novamente e tente de novo
Device not connected. Please connect the device on the home page first	Dispositivo não conectado. Conecte primeiro o dispositivo na página inicial
Connection timed out. The device does not support remote control or the network is unstable	A conexão expirou. O dispositivo não suporta controle remoto ou a rede está instável
Screen mirroring could not recover. Please exit and open screen mirroring again	Não foi possível recuperar o espelhamento de tela. Saia e abra o espelhamento de tela novamente
WebRTC start failed: the device did not respond or timed out	Falha ao iniciar o WebRTC: o dispositivo não respondeu a tempo
WebRTC start failed: the start request could not be sent	Falha ao iniciar o WebRTC: não foi possível enviar o pedido de início
WebRTC start failed: no offer from the device	Falha ao iniciar o WebRTC: nenhuma oferta recebida do dispositivo
The device rejected the answer	O dispositivo recusou a resposta
Failed to send the answer	Não foi possível enviar a resposta
The screen mirroring service has been shut down	O serviço de espelhamento de tela foi encerrado
The screen mirroring service was shut down or the session changed while WebRTC was starting	O serviço de espelhamento de tela foi encerrado ou a sessão mudou enquanto o WebRTC era iniciado
The screen mirroring service was shut down or the session changed while the connection was being set up	O serviço de espelhamento de tela foi encerrado ou a sessão mudou enquanto a conexão era estabelecida
The WebRTC session changed; the earlier offer was dropped	A sessão WebRTC mudou; a oferta anterior foi descartada
The connection is not set up or the session has no ID	A conexão não está estabelecida ou a sessão não tem ID
WebRTC returned an empty answer	O WebRTC retornou uma resposta vazia
Could not set up the WebRTC connection	Não foi possível estabelecer a conexão WebRTC
View the current audio path	Ver o caminho de áudio atual
Spotify search results can't be played on the device yet	Os resultados de pesquisa do Spotify ainda não podem ser reproduzidos no dispositivo
Can't play: this song is not in the local search results	Não é possível reproduzir: esta música não está nos resultados de pesquisa locais
Couldn't add the local song to the play queue	Não foi possível adicionar a música local à fila de reprodução
Couldn't replace the local play queue	Não foi possível substituir a fila de reprodução local
The local play queue was updated, but the song didn't start	A fila de reprodução local foi atualizada, mas a música não começou
Couldn't play the local song	Não foi possível reproduzir a música local
Local song search failed, please try again	A pesquisa de músicas locais falhou, tente novamente
Can't play: the KUGOU HiFi song ID is missing	Não é possível reproduzir: falta o ID da música do KUGOU HiFi
Can't play: this song is not in the KUGOU HiFi search results	Não é possível reproduzir: esta música não está nos resultados de pesquisa do KUGOU HiFi
Can't play: this song is not in the NetEase Cloud Music search results	Não é possível reproduzir: esta música não está nos resultados de pesquisa do NetEase Cloud Music
NetEase Cloud Music	NetEase Cloud Music
Mirroring quality: checking	Qualidade do espelhamento: verificando
Mirroring quality: smooth	Qualidade do espelhamento: fluida
Mirroring quality: fair	Qualidade do espelhamento: razoável
Mirroring quality: poor	Qualidade do espelhamento: ruim
Picture stalled	Imagem parada
Landscape layout not ready. Please open screen mirroring again	O layout horizontal não está pronto. Abra o espelhamento de tela novamente
There are no songs in this playlist	Esta playlist não tem músicas
Play Duration	Duração da reprodução
Audio Quality	Qualidade de áudio
File Size	Tamanho do arquivo
File Path	Caminho do arquivo
Stopping	Parando
Playing all songs in the folder	Reproduzindo todas as músicas da pasta
Kugou anonymous access is not configured	O acesso anónimo ao Kugou não está configurado
The Kugou service address is invalid: only HTTPS is supported	O endereço do serviço Kugou é inválido: só é suportado HTTPS
The Kugou credentials from the player could not be read	Não foi possível ler as credenciais do Kugou enviadas pelo leitor
Failed to load the recommendations	Não foi possível carregar as recomendações
Failed to load the categories	Não foi possível carregar as categorias
Failed to load the category's songs	Não foi possível carregar as músicas da categoria
Failed to load the category's albums	Não foi possível carregar os álbuns da categoria
Failed to load the curated album filters	Não foi possível carregar os filtros dos álbuns selecionados
Failed to load the curated albums	Não foi possível carregar os álbuns selecionados
Failed to load the Mine page	Não foi possível carregar a página Eu
Failed to load the playlist's songs	Não foi possível carregar as músicas da playlist
Failed to load the artist	Não foi possível carregar o artista
Failed to load the popular songs	Não foi possível carregar as músicas populares
Failed to load the artist's albums	Não foi possível carregar os álbuns do artista
Song search failed	Falha na pesquisa de músicas
Artist search failed	Falha na pesquisa de artistas
Album search failed	Falha na pesquisa de álbuns
Playlist search failed	Falha na pesquisa de playlists
Kugou search failed	Falha na pesquisa do Kugou
Failed to load search suggestions	Não foi possível carregar as sugestões de pesquisa
Loading recently played timed out	Tempo esgotado ao carregar as reproduções recentes
The add command was sent, please wait	O comando de adicionar foi enviado, aguarde
Kugou settings are incomplete. Please set pid/pkey first	As configurações do Kugou estão incompletas. Defina pid/pkey primeiro
Kugou membership settings are incomplete. Please set pid/pkey first	As configurações da assinatura Kugou estão incompletas. Defina pid/pkey primeiro
Failed to get the checkout address	Não foi possível obter o endereço de pagamento
The checkout address is empty	O endereço de pagamento está vazio
The checkout request failed. Please check the network	A solicitação de pagamento falhou. Verifique a rede
Connect a player before signing in to Kugou	Conecte um player antes de entrar no Kugou
The player could not sign out	O player não conseguiu sair
Failed to pass the sign-in to the player	Não foi possível passar o login para o player
Apple Music is starting playback, please wait	O Apple Music está a iniciar a reprodução, aguarde
Can't play: the Apple Music song ID is missing	Não é possível reproduzir: falta o ID da música do Apple Music
Can't play: this song is not in the Apple Music search results	Não é possível reproduzir: esta música não está nos resultados de pesquisa do Apple Music
Apple Music request failed: the base address must use https	O pedido ao Apple Music falhou: o endereço base tem de usar https
Recommended Song	Música recomendada
Recommended Album	Álbum recomendado
Recommended Artist	Artista recomendado
KUGOU HiFi Picks	Seleção KUGOU HiFi
Failed to load recommendations	Falha ao carregar as recomendações
Official	Oficial
Top Picks	Seleção premium
Chinese	Chinês
Rock	Rock
Folk	Folk
Electronic	Eletrônica
Light Music	Música leve
Added to Now Playing	Adicionado à reprodução atual
Song info missing, unable to proceed	Faltam informações da música, não é possível continuar
Music-User-Token is missing. Please sign in on the device first	Music-User-Token ausente. Inicie sessão no dispositivo primeiro
Category	Categoria
Hottest	Mais populares
Newest	Mais recentes
Album info missing, unable to favorite	Informações do álbum ausentes, não é possível favoritar
Connecting...	Conectando...
Pop	Pop
Classical	Clássica
Jazz	Jazz
Hip-Hop	Hip-hop
Country	Country
Blues	Blues
Chinese Classics	Clássicos chineses
Official Picks	Escolhas oficiais
# patterns
Invalid IP address ({arg1}). Please restart the router or reconnect Wi-Fi	Endereço IP inválido ({arg1}). Reinicie o router ou volte a ligar-se ao Wi-Fi
Network check failed: {arg1}	Falha na verificação da rede: {arg1}
IP connectivity check failed: {arg1}	Falha na verificação da conectividade IP: {arg1}
Port and protocol check failed: {arg1}	Falha na verificação da porta e do protocolo: {arg1}
Connecting to {arg1}...	Conectando-se a {arg1}...
Device Info - {arg1}	Informações do dispositivo - {arg1}
Return to the device list and reconnect to {arg1}	Volte à lista de dispositivos e reconecte-se a {arg1}
...and {arg1} more attributes	...e mais {arg1} atributos
Now playing: {arg1}	Reproduzindo: {arg1}
{arg1} app is not installed. Please install it	O app {arg1} não está instalado. Instale-o
Failed to request required screen mirroring permissions: {arg1}	Falha ao solicitar as permissões necessárias para o espelhamento de tela: {arg1}
Error loading streaming library: {arg1}	Erro ao carregar a biblioteca de streaming: {arg1}
Starting {arg1}...	Iniciando {arg1}...
{arg1} launch timed out. Please check device status	O início de {arg1} expirou. Verifique o status do dispositivo
Failed to launch {arg1}: {arg2}	Falha ao iniciar {arg1}: {arg2}
{arg1} launched successfully	{arg1} iniciado com sucesso
{arg1} launch failed. Please try again	Falha ao iniciar {arg1}. Tente novamente
Failed to start remote control: {arg1}	Falha ao iniciar o controle remoto: {arg1}
{arg1} is not installed. Please install it and reopen	{arg1} não está instalado. Instale-o e abra novamente
{arg1} page is not connected yet	A página de {arg1} ainda não está disponível
{arg1} is not connected yet	{arg1} ainda não está disponível
Valid until {arg1}	Válido até {arg1}
{arg1}  {arg2} songs	{arg1} {arg2} músicas
{arg1} songs	{arg1} músicas
{arg1} artists	{arg1} artistas
{arg1} albums	{arg1} álbuns
Default quality set: {arg1}	Qualidade padrão definida: {arg1}
Play Queue ({arg1} songs)	Fila de reprodução ({arg1} músicas)
Favorite Artists ({arg1})	Artistas favoritos ({arg1})
Favorite Artists {arg1}	Artistas favoritos {arg1}
Favorite Albums {arg1}	Álbuns favoritos {arg1}
Created Playlists {arg1}	Playlists criadas {arg1}
Saved Playlists {arg1}	Playlists salvas {arg1}
{arg1} Hot Songs	Músicas populares de {arg1}
{arg1} Featured Albums	Álbuns em destaque de {arg1}
{arg1} Songs	Músicas de {arg1}
{arg1} Albums	Álbuns de {arg1}
No results found for "{arg1}"	Nenhum resultado encontrado para "{arg1}"
No content found for "{arg1}"	Nenhum conteúdo encontrado para "{arg1}"
No library content found for "{arg1}"	Nenhum conteúdo da biblioteca encontrado para "{arg1}"
Artist · {arg1}	Artista · {arg1}
Album · {arg1}	Álbum · {arg1}
Playlist · {arg1}	Playlist · {arg1}
Song · {arg1}	Música · {arg1}
Music Video · {arg1}	Videoclipe · {arg1}
Station · {arg1}	Estação · {arg1}
Content · {arg1}	Conteúdo · {arg1}
Failed to favorite: {arg1}	Falha ao favoritar: {arg1}
Added to playlist: {arg1}	Adicionado à playlist: {arg1}
Failed to add to playlist: {arg1}	Falha ao adicionar à playlist: {arg1}
Play failed: {arg1}	Falha na reprodução: {arg1}
Operation failed: {arg1}	Falha na operação: {arg1}
Load failed: {arg1}	Falha ao carregar: {arg1}
Search failed: {arg1}	Falha na pesquisa: {arg1}
Failed to load music genres: {arg1}	Falha ao carregar os gêneros musicais: {arg1}
Failed to load rankings: {arg1}	Falha ao carregar os rankings: {arg1}
Failed to load featured topics: {arg1}	Falha ao carregar os temas em destaque: {arg1}
Failed to load hot artists: {arg1}	Falha ao carregar os artistas populares: {arg1}
Failed to load hot songs: {arg1}	Falha ao carregar as músicas populares: {arg1}
Failed to load new releases: {arg1}	Falha ao carregar os lançamentos: {arg1}
Failed to load categories: {arg1}	Falha ao carregar as categorias: {arg1}
Failed to load my playlists: {arg1}	Falha ao carregar minhas playlists: {arg1}
Failed to load more: {arg1}	Falha ao carregar mais itens: {arg1}
Failed to load content: {arg1}	Falha ao carregar o conteúdo: {arg1}
Failed to load artist details: {arg1}	Falha ao carregar os detalhes do artista: {arg1}
Failed to load album tracks: {arg1}	Falha ao carregar as faixas do álbum: {arg1}
Failed to load playlist tracks: {arg1}	Falha ao carregar as faixas da playlist: {arg1}
Apple Music HTTP error: {arg1}	Erro HTTP do Apple Music: {arg1}
Apple Music connection error: {arg1}	Erro de conexão do Apple Music: {arg1}
Apple Music request failed: {arg1}	Falha na solicitação ao Apple Music: {arg1}
Configuration error: {arg1}	Erro de configuração: {arg1}
Network error: {arg1}	Erro de rede: {arg1}
Device discovery failed: {arg1}	Falha na descoberta de dispositivos: {arg1}
{arg1} (unavailable)	{arg1} (indisponível)
{arg1} is not installed	{arg1} não está instalado
Too many requests. Please try again in {arg1} seconds	Solicitações demais. Tente novamente em {arg1} segundos
Network request failed: {arg1}	A solicitação de rede falhou: {arg1}
Failed to read the data: {arg1}	Não foi possível ler os dados: {arg1}
The volume change for {arg1} did not take effect	A alteração do volume de {arg1} não foi aplicada
WebSocket operation failed: {arg1}	Falha na operação WebSocket: {arg1}
Initialization failed: {arg1}	Falha na inicialização: {arg1}
TimeoutException: Device firmware check timed out (timeout: {arg1})	TimeoutException: a verificação do firmware do dispositivo expirou (limite: {arg1})
WebRTC initialization failed: {arg1}	Falha ao inicializar o WebRTC: {arg1}
WebRTC connection failed to start: {arg1}	Não foi possível iniciar a conexão WebRTC: {arg1}
Jitter {arg1} ms	Jitter {arg1} ms
Dropped frames +{arg1}	Quadros perdidos +{arg1}
Stutters +{arg1}	Travamentos +{arg1}
Playing playlist: {arg1}	A reproduzir a playlist: {arg1}
Invalid Apple Music request path: {arg1}	Caminho de pedido do Apple Music inválido: {arg1}
Failed to load recommendations: {arg1}	Falha ao carregar as recomendações: {arg1}
Failed to load the categories: {arg1}	Não foi possível carregar as categorias: {arg1}
Failed to load the curated albums: {arg1}	Não foi possível carregar os álbuns selecionados: {arg1}
Failed to load the Mine page: {arg1}	Não foi possível carregar a página Eu: {arg1}
Failed to unfavorite: {arg1}	Não foi possível remover dos favoritos: {arg1}
Connected to {arg1}	Conectado a {arg1}
Reconnecting... ({arg1}/{arg2})	Reconectando... ({arg1}/{arg2})
)~~";
}
