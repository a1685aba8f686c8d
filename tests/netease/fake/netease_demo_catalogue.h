#pragma once

namespace vhtest {

class NetEaseOpenApiFake;

// The catalogue fixtures as the demo serves them, answering as the service would for the item
// asked for: a playlist's or chart's detail under its own name and cover, every playlist's
// track count and the recent plays' total the number of songs listed, and an artist's songs and
// albums those of that artist only.
void installNetEaseDemoCatalogue(NetEaseOpenApiFake &fake);

} // namespace vhtest
