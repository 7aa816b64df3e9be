// Power state of the machine as the kernel reports it in /sys/class/power_supply (one folder
// per supply: "type" Mains/Battery/USB, "online", "status", "capacity"). The root can be
// redirected with PLATFORM_POWER_SUPPLY_DIR so that tests describe a machine of their own.
#pragma once

#include <QString>

namespace platform {

struct PowerState {
    bool isKnown = false; // at least one supply was found
    bool isOnLinePower = false; // a mains or USB supply reports online=1
    bool hasBattery = false;
    bool isCharging = false; // a battery reports status "Charging" or "Full"
    int batteryPercent = -1; // capacity of the first battery, -1 when unknown
};

// The power_supply root folder in use.
QString powerSupplyDir();

PowerState readPowerState();

} // namespace platform
