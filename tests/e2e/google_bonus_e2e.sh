#!/usr/bin/env bash
# The real client against the real server on 127.0.0.1: a Google sign-in through the desktop account form makes
# a new account that holds the sign-in bonus the login screen offers, on screen and in the server's database; the
# same account signing in again is not paid a second time.
# Usage: google_bonus_e2e.sh CLIENT SERVER WORK_DIR
set -u
. "$(dirname "$0")/client.sh"
setup_work "$@"
configure_server() {
  sed -i 's/^\[game\]$/[game]\nfb_chips = 25000/' "$WORK/server/server.conf"
}
start_server
db_chips() { sqlite3 "$WORK/server/teenpatti.db" "SELECT chips FROM accounts WHERE login_kind = 'google'"; }

GOOGLE=("tap GoogleButton" "tap LocalAccountName" "type Asha" "tap LocalAccountEmail" "type asha@example.org"
        "tap LocalAccountContinue" "scene MainMenuScene")
start_client first "$WORK/first" "watch FBChipsText" "scene SelectLanguage" "tap EnglishButton" "scene LoginScene" \
  "${GOOGLE[@]}" "watch ProfileChipsText"
wait_match first "text FBChipsText .*25,000.*" 30
wait_line first "text ProfileChipsText 5,00,25,000" 40
[ "$(db_chips)" = 50025000 ] || fail "chips of the Google account in the database: $(db_chips)"
finish_client first

# Signed in again (the same account on another phone): the bonus is not paid again.
start_client again "$WORK/again" "scene SelectLanguage" "tap EnglishButton" "scene LoginScene" "${GOOGLE[@]}" \
  "watch ProfileChipsText"
wait_line again "text ProfileChipsText 5,00,25,000" 40
[ "$(db_chips)" = 50025000 ] || fail "a second sign-in changed the chips: $(db_chips)"
finish_client again
echo "PASS"
