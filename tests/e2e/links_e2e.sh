#!/usr/bin/env bash
# The real client against the real server on 127.0.0.1: the settings' links and support mail go to the desktop's
# opener (xdg-open) as one argument each; where the opener fails (no browser or mail program), a dialog shows the
# address with a button that copies it. The addresses are the ones `teenpatti-server init` wrote.
# Usage: links_e2e.sh CLIENT SERVER WORK_DIR
set -u
. "$(dirname "$0")/client.sh"
setup_work "$@"
start_server
# The addresses are the ones init wrote: a local mailbox and the support page the server serves.
PAGE="https://127.0.0.1:$PORT/brisk-images/support.txt"
[ "$(conf support_mail)" = "support@localhost" ] && [ "$(conf privacy_url)" = "$PAGE" ] || fail "init wrote no support links"
curl -sS --cacert "$WORK/server/ca.crt" "$PAGE" | grep -q "write to support@localhost" || fail "the support page is not served"
# Two openers: one that takes the address, one that has nothing to open it with.
mkdir -p "$WORK/working" "$WORK/failing"
printf '#!/bin/sh\nprintf "%%s\\n" "$#" "$1" >> "%s"\n' "$WORK/opened.txt" > "$WORK/working/xdg-open"
printf '#!/bin/sh\necho "no method available for opening $1" >&2\nexit 3\n' > "$WORK/failing/xdg-open"
chmod +x "$WORK/working/xdg-open" "$WORK/failing/xdg-open"

SETTINGS=("tap SettingsButton" "tap AboutUsButton" "tap SupportButton")
PATH="$WORK/working:$PATH" start_client working "$WORK/working-data" "${GUEST_SIGN_IN[@]}" "${SETTINGS[@]}" "wait 1"
wait_line working "done wait 1" 40
PLAYER_ID=$(sed -n 's/.*onUserLogin: new account //p' "$WORK/server.log")
expected=$(printf '%s\n' 1 "$PAGE" 1 "mailto:support@localhost?subject=Game%20ID%20%3A%20$PLAYER_ID&body=")
[ "$(cat "$WORK/opened.txt")" = "$expected" ] || fail "the opener got: $(cat "$WORK/opened.txt")"
grep -q '^dialog ' "$WORK/working.log" && fail "a dialog although the opener took the address"
finish_client working

PATH="$WORK/failing:$PATH" start_client failing "$WORK/failing-data" "${GUEST_SIGN_IN[@]}" "tap SettingsButton" \
  "tap SupportButton"
wait_line failing "dialog Write to us | support@localhost | Copy | Close" 40
step failing "tap DialogButton0"
wait_match failing "toast (Copied: support@localhost|The clipboard cannot be used here)" 10
step failing "tap AboutUsButton"
wait_line failing "dialog Open this address | $PAGE | Copy | Close" 10
step failing "tap DialogButton1"
wait_line failing "done tap DialogButton1" 5
finish_client failing
echo "PASS"
