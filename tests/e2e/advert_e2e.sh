#!/usr/bin/env bash
# The real client against the real server on 127.0.0.1: the lobby's Free Chips shows the desktop advert in the
# window; watched to its end it pays the video reward (on screen and in the server's database), closed early it
# pays nothing and says why; a claimed daily bonus brings an interstitial that ends by itself. The advert on screen
# is kept as a picture.
# Usage: advert_e2e.sh CLIENT SERVER WORK_DIR
set -u
. "$(dirname "$0")/client.sh"
setup_work "$@"
configure_server() {
  sed -i 's/^\[bonus\]$/[bonus]\nvideo_chips = 4000\nvideo_credits = 2/' "$WORK/server/server.conf"
}
start_server
db_balance() { sqlite3 "$WORK/server/teenpatti.db" "SELECT chips || ' ' || credits FROM accounts WHERE uid = '$1'"; }

WATCH=("watch ProfileChipsText" "watch AdvertCountdown" "watch AdvertUnit" "watch VideoChipsReward")
# The advert is loaded a moment after the lobby opens.
start_client player "$WORK/player" "${GUEST_SIGN_IN[@]}" "${WATCH[@]}" "wait 2.5" "tap WatchVideoButton" \
  "tap WatchVideoNowButton"
wait_line player "text ProfileChipsText 5,00,00,000" 40
PLAYER=$(sed -n 's/.*onUserLogin: new account //p' "$WORK/server.log")
[ "$(db_balance "$PLAYER")" = "50000000 5" ] || fail "start balance in the database: $(db_balance "$PLAYER")"

# Watched to the end: the advert ends by itself and the reward arrives.
wait_line player "done tap WatchVideoNowButton" 20
wait_line player "text AdvertUnit Rewarded_Android" 5
wait_line player "text AdvertCountdown Ends in 8 s" 5
wait_line player "text AdvertCountdown Ends in 1 s" 10
wait_line player "gone AdvertCountdown" 3
wait_line player "text VideoChipsReward 4,000" 10
wait_line player "text ProfileChipsText 5,00,04,000" 10
[ "$(db_balance "$PLAYER")" = "50004000 7" ] || fail "balance in the database after the video: $(db_balance "$PLAYER")"

# Closed early: the close button takes no tap during the first seconds, then ends the advert without a reward.
step player "tap VideoSeenPopupClose" "wait 2" "tap WatchVideoButton" "tap WatchVideoNowButton"
wait_line player "done tap WatchVideoNowButton" 20
WAIT_FROM=$(wc -l < "$WORK/player.log")
step player "tap AdvertClose"
wait_line player "text AdvertCountdown Ends in 5 s" 5
wait_line player "done tap AdvertClose" 5
wait_line player "gone AdvertCountdown" 3
wait_line player "toast You did not watch the entire video and should not be given a reward." 5
tail -n "+$WAIT_FROM" "$WORK/player.log" | grep -q '^text AdvertCountdown Ends in [1-4] s' \
  && fail "the advert was still on screen when the close button took the tap"
step player "wait 1"
wait_line player "done wait 1" 5
[ "$(db_balance "$PLAYER")" = "50004000 7" ] || fail "the skipped video paid: $(db_balance "$PLAYER")"
[ "$(grep -c '^text ProfileChipsText ' "$WORK/player.log")" = 2 ] || fail "the skipped video changed the balance label"

# A claimed daily bonus is followed by an interstitial, which ends by itself and leaves the bonus popup usable.
WAIT_FROM=$(wc -l < "$WORK/player.log")
step player "tap BonusButton"
wait_line player "text AdvertUnit Interstitial_Android" 10
wait_line player "gone AdvertUnit" 12
step player "tap CollectButton"
wait_line player "done tap CollectButton" 10
finish_client player

# The advert as it shows in the window.
printf '%s\n' "${GUEST_SIGN_IN[@]}" "wait 2.5" "tap WatchVideoButton" "tap WatchVideoNowButton" > "$WORK/shot.steps"
"$CLIENT" --config "$WORK/server/client.conf" --data-dir "$WORK/shot" --script "$WORK/shot.steps" \
  --screenshot "$WORK/advert.png" --at 10 > "$WORK/shot.log" 2> "$WORK/shot.err.log" || fail "screenshot run"
grep -qx "done tap WatchVideoNowButton" "$WORK/shot.log" || fail "no advert in the screenshot run"
[ "$(head -c 8 "$WORK/advert.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "no PNG written"
echo "PASS"
