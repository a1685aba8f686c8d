/*
 * Derives the configuration of an additional simulated player from the first one's, so that
 * several can run side by side with distinct addresses and serial numbers.
 */
#include "sim_players.h"

#include <QtCore/QRegularExpression>

namespace devicesim {

SimConfig extraPlayerConfig(const SimConfig &first, int index)
{
    SimConfig config = first;
    config.address = QHostAddress(first.address.toIPv4Address() + quint32(index));
    const ExtraPlayer &player = kExtraPlayers[(index - 1) % std::size(kExtraPlayers)];
    config.name = QString::fromLatin1(player.name);
    config.model = QString::fromLatin1(player.model);
    static const QRegularExpression trailingNumber(QStringLiteral("^(.*?)(\\d+)$"));
    const QRegularExpressionMatch m = trailingNumber.match(first.sn);
    if (m.hasMatch()) {
        const QString digits = m.captured(2);
        // The lazy prefix leaves all trailing digits to the second group, and padding keeps their
        // width: "A0099" with index 2 becomes "A0101".
        config.sn = m.captured(1) + QStringLiteral("%1").arg(digits.toULongLong() + quint64(index), int(digits.size()), 10, QLatin1Char('0'));
    } else {
        config.sn = first.sn + u'-' + QString::number(index + 1);
    }
    return config;
}

} // namespace devicesim
