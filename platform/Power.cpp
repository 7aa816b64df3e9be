// Power state from the kernel's power_supply folders.
#include "platform/Power.h"

#include <QDir>
#include <QFile>

namespace platform {

QString powerSupplyDir()
{
    const QString forced = qEnvironmentVariable("PLATFORM_POWER_SUPPLY_DIR");
    return forced.isEmpty() ? QStringLiteral("/sys/class/power_supply") : forced;
}

// One attribute file's first line, trimmed; empty when unreadable.
static QString attribute(const QString& supply, const char* name)
{
    QFile file(supply + QLatin1Char('/') + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // The attribute text ends in a newline, which would make the comparisons in readPowerState()
    // fail if it were kept.
    return QString::fromLatin1(file.readLine(256)).trimmed();
}

PowerState readPowerState()
{
    PowerState state;
    const QDir root(powerSupplyDir());
    if (!root.exists())
        return state;
    // Sorting by name fixes which battery comes first: BAT0 is read before BAT1.
    const QStringList supplies = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString& name : supplies) {
        const QString supply = root.filePath(name);
        const QString type = attribute(supply, "type");
        if (type.isEmpty())
            continue;
        // Set before the battery's presence is checked, so a supply folder for an empty battery
        // bay still makes the state known.
        state.isKnown = true;
        if (type == QLatin1String("Battery")) {
            // Only an explicit "0" skips the battery; one without a "present" file counts as
            // there.
            if (attribute(supply, "present") == QLatin1String("0"))
                continue;
            const QString status = attribute(supply, "status");
            // Only the first present battery gives the percentage, which stays -1 if its capacity
            // is not a number; a reading of 104 becomes 100.
            if (!state.hasBattery) {
                bool ok = false;
                const int percent = attribute(supply, "capacity").toInt(&ok);
                if (ok)
                    state.batteryPercent = qBound(0, percent, 100);
            }
            state.hasBattery = true;
            // One charging battery is enough; a later one that is discharging does not clear the
            // flag.
            if (status == QLatin1String("Charging") || status == QLatin1String("Full"))
                state.isCharging = true;
        } else if (attribute(supply, "online") == QLatin1String("1")) {
            state.isOnLinePower = true;
        }
    }
    return state;
}

} // namespace platform
