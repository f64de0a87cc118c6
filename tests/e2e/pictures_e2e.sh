#!/usr/bin/env bash
# The real client against the real server on 127.0.0.1: a fresh server's asset folder holds the game's stock
# pictures, which a first run downloads as served; the loading screen fetches the five winning hands that init
# configured one after another and a later start reads them from the device; the login screen shows the login
# picture, the lobby the promotional picture, and the profile chooser shows the stock profile pictures (kept as a
# picture).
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
HANDS=("watch WinningHandsText" "watch WinningHandsPicture")
start_client first "$WORK/first" "watch LoginPicture" "watch PromotionalImage" "${HANDS[@]}" "scene SelectLanguage" \
  "tap EnglishButton" "scene LoginScene" "${GOOGLE[@]}"
wait_line first "text WinningHandsText Download Complete" 30
for n in 1 2 3 4 5; do
  [ "$(conf picture_url$n)" = "https://127.0.0.1:$PORT/brisk-images/hand_$n.png" ] || fail "init configured no picture $n"
  grep -qx "text WinningHandsText Downloading : url$n.png" "$WORK/first.log" || fail "url$n.png was not fetched"
  cmp -s "$WORK/assets/hand_$n.png" "$WORK/first/url$n.png" || fail "url$n.png not kept as served"
done
grep -qx "image WinningHandsPicture url5" "$WORK/first.log" || fail "the last hand was not shown"
wait_line first "image LoginPicture login_picture" 30
wait_line first "image PromotionalImage lobby_promotion" 40
for file in "$WORK"/assets/*.png; do
  cmp -s "$file" "$WORK/first/$(basename "$file")" || fail "$(basename "$file") not downloaded as served"
done
step first "tap PromotionalPopupClose" "tap NameChangeButton" "wait 1"
wait_line first "done wait 1" 20
finish_client first

# A later start reads the five hands from the device and fetches none of them again.
start_client again "$WORK/first" "${HANDS[@]}" "scene LoadingScene" "wait 2"
wait_line again "done wait 2" 20
finish_client again
grep -qx "text WinningHandsText Loaded from device url5.png" "$WORK/again.log" || fail "the hands were not read from the device"
grep -q "^text WinningHandsText \(Downloading\|Download Complete\)" "$WORK/again.log" && fail "a hand was fetched again"

# The chooser as the player sees it, from the pictures downloaded above.
# Signed in before, the player finds the account form filled in and goes on.
printf '%s\n' "scene LoginScene" "tap LocalAccountContinue" "scene MainMenuScene" "tap PromotionalPopupClose" \
  "tap NameChangeButton" > "$WORK/shot.steps"
"$CLIENT" --config "$WORK/server/client.conf" --data-dir "$WORK/first" --script "$WORK/shot.steps" \
  --screenshot "$WORK/profile-chooser.png" --at 14 > "$WORK/shot.log" 2> "$WORK/shot.err.log" || fail "screenshot run"
grep -qx "done tap NameChangeButton" "$WORK/shot.log" || fail "the chooser did not open in the screenshot run"
echo "PASS"
