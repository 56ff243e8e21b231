#pragma once
// The full settings save the pages run when they close: the slots, the
// globals and the current theme into /mnt/UDISK/system.json. After a
// factory reset it writes nothing (stopSystemStateSaves).
void saveSettingsFile();
