#!/usr/bin/env bash
# The real client against the real server on 127.0.0.1: a player who picks Hindi gets the login screen and the
# lobby with their fixed labels and input hints in Hindi, and so does the table (both kept as pictures); an English
# player's labels stay English.
# Usage: hindi_e2e.sh CLIENT SERVER WORK_DIR
set -u
. "$(dirname "$0")/client.sh"
setup_work "$@"
start_server

LABELS=("watch GuestButtonText" "watch TabLimitListText" "watch WatchVideoButtonText" "watch SlotsButtonText")
start_client hindi "$WORK/hindi" "${LABELS[@]}" "scene SelectLanguage" "tap HindiButton" "scene LoginScene" \
  "tap GuestButton" "scene MainMenuScene" "tap TabPrivateList" "watch PrivateCodeInputPlaceholder" \
  "tap SettingsButton" "watch SoundButtonText"
wait_line hindi "text GuestButtonText मेहमान बनकर खेलें" 40
wait_line hindi "text TabLimitListText लिमिट" 20
wait_line hindi "text WatchVideoButtonText मुफ़्त चिप्स" 5
wait_line hindi "text SlotsButtonText स्लॉट्स" 5
wait_line hindi "text PrivateCodeInputPlaceholder कोड डालें" 10
wait_line hindi "text SoundButtonText आवाज़" 10
# The slots' spin button keeps its language through an automatic series.
step hindi "tap SettingsPanelClose" "tap SlotsButton" "scene SlotsScene" "watch SpinButtonText" "tap AutoSpinButton"
wait_line hindi "text SpinButtonText स्पिन" 20
wait_line hindi "text SpinButtonText रोकें" 10
finish_client hindi

# Started again, the loading screen already speaks Hindi.
start_client again "$WORK/hindi" "watch Subtitle" "scene LoadingScene"
wait_line again "done scene LoadingScene" 20
wait_line again "text Subtitle तीन पत्ते। एक विजेता।" 5
finish_client again

start_client english "$WORK/english" "${LABELS[@]}" "${GUEST_SIGN_IN[@]}"
wait_line english "text TabLimitListText Limit" 40
wait_line english "text WatchVideoButtonText Free Chips" 5
grep -q 'Key not found' "$WORK/english.log" "$WORK/hindi.log" && fail "a label without its text"
finish_client english

# The Hindi lobby as the player sees it.
"$CLIENT" --config "$WORK/server/client.conf" --data-dir "$WORK/hindi" --scene MainMenuScene \
  --screenshot "$WORK/lobby-hindi.png" --at 5 > "$WORK/shot.log" 2> "$WORK/shot.err.log" || fail "screenshot run"
grep -qx "scene MainMenuScene" "$WORK/shot.log" || fail "no lobby in the screenshot run"

# At a table the captions are Hindi too; the table is kept as a picture once the player's cards are dealt.
printf "%s\n" "watch PotCaption" "watch TableInfoCaption0" "watch InvitePicture0" "watch InvitePicture1" \
  "watch InvitePicture3" "watch InvitePicture4" > "$WORK/table-steps"
"$CLIENT" --config "$WORK/server/client.conf" --data-dir "$WORK/hindi" --scene TableScene --script "$WORK/table-steps" \
  --screenshot "$WORK/table-hindi.png" --on start_game --at 3 > "$WORK/table.log" 2> "$WORK/table.err.log" \
  || fail "table screenshot run"
for line in "text PotCaption पॉट" "text TableInfoCaption0 बूट राशि"; do
  grep -qx "$line" "$WORK/table.log" || fail "no '$line' at the table"
done
grep -q 'Key not found' "$WORK/table.log" "$WORK/table.err.log" && fail "a table label without its text"
# The empty seats' invitation is the Hindi picture (swapped in from the seat's first frame on).
grep -q '^image InvitePicture[0-9] invite-hi$' "$WORK/table.log" || fail "no Hindi invitation on an empty seat"
for seat in 0 1 3 4; do
  last=$(grep "^image InvitePicture$seat " "$WORK/table.log" | tail -n 1)
  [ -z "$last" ] || [ "$last" = "image InvitePicture$seat invite-hi" ] || fail "seat $seat ends with '$last'"
done
echo "PASS"
