#!/usr/bin/env bash
# The real client against the real server on 127.0.0.1: the settings' links and support mail go to the desktop's
# opener (xdg-open) as one argument each; where the opener fails (no browser or mail program), a dialog shows the
# address with a button that copies it.
# Usage: links_e2e.sh CLIENT SERVER WORK_DIR
set -u
. "$(dirname "$0")/client.sh"
setup_work "$@"
configure_server() {
  printf '%s\n' "support_mail = 'help@teenpatti.test'" "privacy_url = 'https://teenpatti.test/privacy'" \
    >> "$WORK/server/client.conf"
}
start_server
# Two openers: one that takes the address, one that has nothing to open it with.
mkdir -p "$WORK/working" "$WORK/failing"
printf '#!/bin/sh\nprintf "%%s\\n" "$#" "$1" >> "%s"\n' "$WORK/opened.txt" > "$WORK/working/xdg-open"
printf '#!/bin/sh\necho "no method available for opening $1" >&2\nexit 3\n' > "$WORK/failing/xdg-open"
chmod +x "$WORK/working/xdg-open" "$WORK/failing/xdg-open"

SETTINGS=("tap SettingsButton" "tap AboutUsButton" "tap SupportButton")
PATH="$WORK/working:$PATH" start_client working "$WORK/working-data" "${GUEST_SIGN_IN[@]}" "${SETTINGS[@]}" "wait 1"
wait_line working "done wait 1" 40
PLAYER_ID=$(sed -n 's/.*onUserLogin: new account //p' "$WORK/server.log")
expected=$(printf '%s\n' 1 "https://teenpatti.test/privacy" 1 "mailto:help@teenpatti.test?subject=Game%20ID%20%3A%20$PLAYER_ID&body=")
[ "$(cat "$WORK/opened.txt")" = "$expected" ] || fail "the opener got: $(cat "$WORK/opened.txt")"
grep -q '^dialog ' "$WORK/working.log" && fail "a dialog although the opener took the address"
finish_client working

PATH="$WORK/failing:$PATH" start_client failing "$WORK/failing-data" "${GUEST_SIGN_IN[@]}" "tap SettingsButton" \
  "tap SupportButton"
wait_line failing "dialog Write to us | help@teenpatti.test | Copy | Close" 40
step failing "tap DialogButton0"
wait_match failing "toast (Copied: help@teenpatti.test|The clipboard cannot be used here)" 10
step failing "tap AboutUsButton"
wait_line failing "dialog Open this address | https://teenpatti.test/privacy | Copy | Close" 10
step failing "tap DialogButton1"
wait_line failing "done tap DialogButton1" 5
finish_client failing
echo "PASS"
