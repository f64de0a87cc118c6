#!/usr/bin/env bash
# The real client against the real server on 127.0.0.1: a player signed in with Google on one device stays in the
# lobby; once the multi-login check has confirmed that device, signing in to the same account on another device
# kicks the first one out to the login scene with its toast.
# Usage: kickout_e2e.sh CLIENT SERVER WORK_DIR
set -u
. "$(dirname "$0")/client.sh"
setup_work "$@"
start_server

# The local account stand-in gives the same account id to the same e-mail address on every device.
GOOGLE_SIGN_IN=("scene SelectLanguage" "tap EnglishButton" "scene LoginScene" "tap GoogleButton"
                "tap LocalAccountName" "type Asha" "tap LocalAccountEmail" "type asha@example.com"
                "tap LocalAccountContinue" "scene MainMenuScene")
KICKED="toast Sorry! You've been kicked out.As you've logged in from another device"

start_client first "$WORK/first" "${GOOGLE_SIGN_IN[@]}"
wait_line first "done scene MainMenuScene" 40
wait_line first "session canDeviceCheck true" 20

start_client second "$WORK/second" "${GOOGLE_SIGN_IN[@]}"
wait_line second "done scene MainMenuScene" 40
cmp -s "$WORK/first/device-id" "$WORK/second/device-id" && fail "both clients have the same device id"

wait_line first "$KICKED" 20
wait_line first "session canDeviceCheck false" 5
WAIT_FROM=$(line_number first "$KICKED") wait_line first "scene LoginScene" 5
# Sent back to the login scene, the first device waits there: no automatic sign-in, no other scene.
[ "$(grep '^scene ' "$WORK/first.log" | tail -n 1)" = "scene LoginScene" ] || fail "the first client left the login scene"
[ "$(setting first Facebook)" = 0.0 ] || fail "the kick-out left automatic sign-in on: '$(setting first Facebook)'"
# The device that signed in last keeps playing.
grep -qF "$KICKED" "$WORK/second.log" && fail "the second client was kicked out too"
[ "$(setting second Facebook)" = 1.0 ] || fail "the second device did not keep its sign-in: '$(setting second Facebook)'"

# Signing in again on the first device (the form offers its last account) turns the tables, once the second
# device has been confirmed by a check of its own.
wait_line second "session canDeviceCheck true" 20
step first "tap GoogleButton" "tap LocalAccountContinue" "scene MainMenuScene"
wait_line first "done scene MainMenuScene" 20
wait_line second "$KICKED" 20
WAIT_FROM=$(line_number second "$KICKED") wait_line second "scene LoginScene" 5
[ "$(grep -cxF "$KICKED" "$WORK/first.log")" = 1 ] || fail "the first client was kicked out again"
finish_client second
finish_client first
echo "PASS"
