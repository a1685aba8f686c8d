/*
 * Supplies one ordered list of regular expressions for UI texts with a variable part, shared by
 * the lookups of all languages. hardcodedTranslationPatterns() splits the block into rows, and
 * _patternTranslations() compiles them once. At lookup time the first matching expression gives
 * the captured groups and an English form, and that form is the key for the language's own
 * template. The second column is therefore an identifier as well as a text: if it changes here but
 * not in a language's "# patterns" section, that language finds no template and the row yields no
 * translation.
 */
#include "core/localization/hardcoded_ui_text_data.h"

// The patterns that carry the English texts with a variable part into the other languages:
// "expression<TAB>English form", tried in this order; a narrower row stands before every broader
// one that would also match its texts. Each language's templates are keyed by the English form.
std::string_view hardcodedTranslationPatternData()
{
    // Order decides the result. "Jazz Hot Songs" meets the "Hot Songs" row first and captures
    // "Jazz"; the later "Songs" row would capture "Jazz Hot". Likewise "Favorite Artists (12)"
    // captures "12" only because the row with parentheses precedes the plain one. Groups are lazy,
    // so "Failed to launch Player: code: 5" splits at the first colon into "Player" and "code: 5".
    // Each group needs at least one character. Use no more than two groups, as the filler knows
    // only {arg1} and {arg2}. The ~~ delimiter is needed because some rows contain a parenthesis
    // followed by a quote, which would end a plain raw string.
    return R"~~(# patterns
^Invalid\\ IP\\ address\\ \\((.+?)\\)\\.\\ Please\\ restart\\ the\\ router\\ or\\ reconnect\\ Wi\\-Fi$	Invalid IP address ({arg1}). Please restart the router or reconnect Wi-Fi
^Network\\ check\\ failed:\\ (.+?)$	Network check failed: {arg1}
^IP\\ connectivity\\ check\\ failed:\\ (.+?)$	IP connectivity check failed: {arg1}
^Port\\ and\\ protocol\\ check\\ failed:\\ (.+?)$	Port and protocol check failed: {arg1}
^Connecting\\ to\\ (.+?)\\.\\.\\.$	Connecting to {arg1}...
^Device\\ Info\\ \\-\\ (.+?)$	Device Info - {arg1}
^Return\\ to\\ the\\ device\\ list\\ and\\ reconnect\\ to\\ (.+?)$	Return to the device list and reconnect to {arg1}
^\\.\\.\\.and\\ (.+?)\\ more\\ attributes$	...and {arg1} more attributes
^Now\\ playing:\\ (.+?)$	Now playing: {arg1}
^(.+?)\\ app\\ is\\ not\\ installed\\.\\ Please\\ install\\ it$	{arg1} app is not installed. Please install it
^Failed\\ to\\ request\\ required\\ screen\\ mirroring\\ permissions:\\ (.+?)$	Failed to request required screen mirroring permissions: {arg1}
^Error\\ loading\\ streaming\\ library:\\ (.+?)$	Error loading streaming library: {arg1}
^Starting\\ (.+?)\\.\\.\\.$	Starting {arg1}...
^(.+?)\\ launch\\ timed\\ out\\.\\ Please\\ check\\ device\\ status$	{arg1} launch timed out. Please check device status
^Failed\\ to\\ launch\\ (.+?):\\ (.+?)$	Failed to launch {arg1}: {arg2}
^(.+?)\\ launched\\ successfully$	{arg1} launched successfully
^(.+?)\\ launch\\ failed\\.\\ Please\\ try\\ again$	{arg1} launch failed. Please try again
^Failed\\ to\\ start\\ remote\\ control:\\ (.+?)$	Failed to start remote control: {arg1}
^(.+?)\\ is\\ not\\ installed\\.\\ Please\\ install\\ it\\ and\\ reopen$	{arg1} is not installed. Please install it and reopen
^(.+?)\\ page\\ is\\ not\\ connected\\ yet$	{arg1} page is not connected yet
^(.+?)\\ is\\ not\\ connected\\ yet$	{arg1} is not connected yet
^Valid\\ until\\ (.+?)$	Valid until {arg1}
^(.+?)\\ \\ (.+?)\\ songs$	{arg1}  {arg2} songs
^(.+?)\\ songs$	{arg1} songs
^(.+?)\\ artists$	{arg1} artists
^(.+?)\\ albums$	{arg1} albums
^Default\\ quality\\ set:\\ (.+?)$	Default quality set: {arg1}
^Play\\ Queue\\ \\((.+?)\\ songs\\)$	Play Queue ({arg1} songs)
^Favorite\\ Artists\\ \\((.+?)\\)$	Favorite Artists ({arg1})
^Favorite\\ Artists\\ (.+?)$	Favorite Artists {arg1}
^Favorite\\ Albums\\ (.+?)$	Favorite Albums {arg1}
^Created\\ Playlists\\ (.+?)$	Created Playlists {arg1}
^Saved\\ Playlists\\ (.+?)$	Saved Playlists {arg1}
^(.+?)\\ Hot\\ Songs$	{arg1} Hot Songs
^(.+?)\\ Featured\\ Albums$	{arg1} Featured Albums
^(.+?)\\ Songs$	{arg1} Songs
^(.+?)\\ Albums$	{arg1} Albums
^No\\ results\\ found\\ for\\ "(.+?)"$	No results found for "{arg1}"
^No\\ content\\ found\\ for\\ "(.+?)"$	No content found for "{arg1}"
^No\\ library\\ content\\ found\\ for\\ "(.+?)"$	No library content found for "{arg1}"
^Artist\\ ·\\ (.+?)$	Artist · {arg1}
^Album\\ ·\\ (.+?)$	Album · {arg1}
^Playlist\\ ·\\ (.+?)$	Playlist · {arg1}
^Song\\ ·\\ (.+?)$	Song · {arg1}
^Music\\ Video\\ ·\\ (.+?)$	Music Video · {arg1}
^Station\\ ·\\ (.+?)$	Station · {arg1}
^Content\\ ·\\ (.+?)$	Content · {arg1}
^Failed\\ to\\ favorite:\\ (.+?)$	Failed to favorite: {arg1}
^Added\\ to\\ playlist:\\ (.+?)$	Added to playlist: {arg1}
^Failed\\ to\\ add\\ to\\ playlist:\\ (.+?)$	Failed to add to playlist: {arg1}
^Play\\ failed:\\ (.+?)$	Play failed: {arg1}
^Operation\\ failed:\\ (.+?)$	Operation failed: {arg1}
^Load\\ failed:\\ (.+?)$	Load failed: {arg1}
^Search\\ failed:\\ (.+?)$	Search failed: {arg1}
^Failed\\ to\\ load\\ music\\ genres:\\ (.+?)$	Failed to load music genres: {arg1}
^Failed\\ to\\ load\\ rankings:\\ (.+?)$	Failed to load rankings: {arg1}
^Failed\\ to\\ load\\ featured\\ topics:\\ (.+?)$	Failed to load featured topics: {arg1}
^Failed\\ to\\ load\\ hot\\ artists:\\ (.+?)$	Failed to load hot artists: {arg1}
^Failed\\ to\\ load\\ hot\\ songs:\\ (.+?)$	Failed to load hot songs: {arg1}
^Failed\\ to\\ load\\ new\\ releases:\\ (.+?)$	Failed to load new releases: {arg1}
^Failed\\ to\\ load\\ categories:\\ (.+?)$	Failed to load categories: {arg1}
^Failed\\ to\\ load\\ my\\ playlists:\\ (.+?)$	Failed to load my playlists: {arg1}
^Failed\\ to\\ load\\ more:\\ (.+?)$	Failed to load more: {arg1}
^Failed\\ to\\ load\\ content:\\ (.+?)$	Failed to load content: {arg1}
^Failed\\ to\\ load\\ artist\\ details:\\ (.+?)$	Failed to load artist details: {arg1}
^Failed\\ to\\ load\\ album\\ tracks:\\ (.+?)$	Failed to load album tracks: {arg1}
^Failed\\ to\\ load\\ playlist\\ tracks:\\ (.+?)$	Failed to load playlist tracks: {arg1}
^Apple\\ Music\\ HTTP\\ error:\\ (.+?)$	Apple Music HTTP error: {arg1}
^Apple\\ Music\\ connection\\ error:\\ (.+?)$	Apple Music connection error: {arg1}
^Apple\\ Music\\ request\\ failed:\\ (.+?)$	Apple Music request failed: {arg1}
^Configuration\\ error:\\ (.+?)$	Configuration error: {arg1}
^Network\\ error:\\ (.+?)$	Network error: {arg1}
^Device\\ discovery\\ failed:\\ (.+?)$	Device discovery failed: {arg1}
^(.+?)\\ \\(unavailable\\)$	{arg1} (unavailable)
^(.+?)\\ is\\ not\\ installed$	{arg1} is not installed
^Too\\ many\\ requests\\.\\ Please\\ try\\ again\\ in\\ (.+?)\\ seconds$	Too many requests. Please try again in {arg1} seconds
^Network\\ request\\ failed:\\ (.+?)$	Network request failed: {arg1}
^Failed\\ to\\ read\\ the\\ data:\\ (.+?)$	Failed to read the data: {arg1}
^The\\ volume\\ change\\ for\\ (.+?)\\ did\\ not\\ take\\ effect$	The volume change for {arg1} did not take effect
^WebSocket\\ operation\\ failed:\\ (.+?)$	WebSocket operation failed: {arg1}
^Initialization\\ failed:\\ (.+?)$	Initialization failed: {arg1}
^TimeoutException:\\ Device\\ firmware\\ check\\ timed\\ out\\ \\(timeout:\\ (.+?)\\)$	TimeoutException: Device firmware check timed out (timeout: {arg1})
^WebRTC\\ initialization\\ failed:\\ (.+?)$	WebRTC initialization failed: {arg1}
^WebRTC\\ connection\\ failed\\ to\\ start:\\ (.+?)$	WebRTC connection failed to start: {arg1}
^Jitter\\ (.+?)\\ ms$	Jitter {arg1} ms
^Dropped\\ frames\\ \\+(.+?)$	Dropped frames +{arg1}
^Stutters\\ \\+(.+?)$	Stutters +{arg1}
^Playing\\ playlist:\\ (.+?)$	Playing playlist: {arg1}
^Invalid\\ Apple\\ Music\\ request\\ path:\\ (.+?)$	Invalid Apple Music request path: {arg1}
^Failed\\ to\\ load\\ recommendations:\\ (.+?)$	Failed to load recommendations: {arg1}
^Failed\\ to\\ load\\ the\\ categories:\\ (.+?)$	Failed to load the categories: {arg1}
^Failed\\ to\\ load\\ the\\ curated\\ albums:\\ (.+?)$	Failed to load the curated albums: {arg1}
^Failed\\ to\\ load\\ the\\ Mine\\ page:\\ (.+?)$	Failed to load the Mine page: {arg1}
^Failed\\ to\\ unfavorite:\\ (.+?)$	Failed to unfavorite: {arg1}
^Connected\\ to\\ (.+?)$	Connected to {arg1}
^Reconnecting\\.\\.\\.\\ \\((.+?)/(.+?)\\)$	Reconnecting... ({arg1}/{arg2})
)~~";
}
