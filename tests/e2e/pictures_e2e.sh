#!/usr/bin/env bash
# The real client against the real server on 127.0.0.1: a fresh server's asset folder holds the game's stock
# pictures, which a first run downloads as served; the login screen shows the login picture, the lobby the
# promotional picture, and the profile
# chooser shows the stock profile pictures (kept as a picture).
# Usage: pictures_e2e.sh CLIENT SERVER WORK_DIR
set -u
. "$(dirname "$0")/client.sh"
setup_work "$@"
PROMOTION=1 start_server
count=$(ls "$WORK/assets" | grep -c '^profile_image_[0-9]*\.png$')
[ "$count" = 23 ] || fail "stock profile pictures in the asset folder: $count"
[ -s "$WORK/assets/promotion.png" ] && [ -s "$WORK/assets/login_picture.png" ] || fail "no promotional or login picture"

# The profile chooser is a Google player's.
GOOGLE=("tap GoogleButton" "tap LocalAccountName" "type Asha" "tap LocalAccountEmail" "type asha@example.org"
        "tap LocalAccountContinue" "scene MainMenuScene")
start_client first "$WORK/first" "watch LoginPicture" "watch PromotionalImage" "scene SelectLanguage" "tap EnglishButton" \
  "scene LoginScene" "${GOOGLE[@]}"
wait_line first "image LoginPicture login_picture" 30
wait_line first "image PromotionalImage lobby_promotion" 40
for file in "$WORK"/assets/*.png; do
  cmp -s "$file" "$WORK/first/$(basename "$file")" || fail "$(basename "$file") not downloaded as served"
done
step first "tap PromotionalPopupClose" "tap NameChangeButton" "wait 1"
wait_line first "done wait 1" 20
finish_client first

# The chooser as the player sees it, from the pictures downloaded above.
# Signed in before, the player finds the account form filled in and goes on.
printf '%s\n' "scene LoginScene" "tap LocalAccountContinue" "scene MainMenuScene" "tap PromotionalPopupClose" \
  "tap NameChangeButton" > "$WORK/shot.steps"
"$CLIENT" --config "$WORK/server/client.conf" --data-dir "$WORK/first" --script "$WORK/shot.steps" \
  --screenshot "$WORK/profile-chooser.png" --at 14 > "$WORK/shot.log" 2> "$WORK/shot.err.log" || fail "screenshot run"
grep -qx "done tap NameChangeButton" "$WORK/shot.log" || fail "the chooser did not open in the screenshot run"
echo "PASS"
