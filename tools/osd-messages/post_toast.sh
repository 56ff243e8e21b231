#!/bin/sh
# Sample overlay message scripts of a device image, as keywatchd runs them:
#   show_volume_msg.sh LEVEL, show_backlight_msg.sh LEVEL,
#   show_charger_on_msg.sh PERCENT%, show_charger_off_msg.sh PERCENT%,
#   show_battery_low_msg.sh COUNT
# Each is a link to this script and posts one toast to orvani_osdd. The file
# is put in place by a rename, so the overlay never reads half of it.
set -eu
value="${1:-}"
# keywatchd passes a number, or a percentage: nothing else reaches the JSON.
case "$value" in
'' | *[!0-9%]*) echo "${0##*/}: not a level: $value" >&2; exit 64 ;;
esac
case "${0##*/}" in
show_volume_msg.sh) type=volume text="Volume $value" ;;
show_backlight_msg.sh) type=backlight text="Brightness $value" ;;
show_charger_on_msg.sh) type=chargeron text="Charging $value" ;;
show_charger_off_msg.sh) type=chargeroff text="Charger removed $value" ;;
show_battery_low_msg.sh) type=batterylow text="Battery low" ;;
*) echo "${0##*/}: unknown message" >&2; exit 64 ;;
esac
dir=/tmp/orvani_osd
mkdir -p "$dir"
part="$(mktemp "$dir/.toast.XXXXXX")"
printf '{"type":"%s","id":"com.orvani.osd.msg.%s","size":1,"duration":1500,"message":"%s","x":440,"y":80}\n' \
    "$type" "$type" "$text" > "$part"
chmod 644 "$part"
mv -f "$part" "$dir/osd_toast_msg"
