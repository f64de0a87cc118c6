#!/usr/bin/env bash
# The real client against the real server on 127.0.0.1: the first run downloads every picture and asks for the
# language, the second downloads nothing and skips the question, maintenance keeps the client on the loading
# screen with the countdown.
# Usage: startup_e2e.sh CLIENT SERVER SPRITES_DIR WORK_DIR
set -u
CLIENT=$1 SERVER=$2 SPRITES=$3 WORK=$4
rm -rf "$WORK" && mkdir -p "$WORK/assets" || exit 1
fail() { echo "FAIL: $*"; for f in "$WORK"/*.log; do echo "--- $f"; tail -n 40 "$f"; done; exit 1; }

# Without a usable configuration the client says why and exits with code 2.
"$CLIENT" --headless --data-dir "$WORK/no-data" --quit-after 0 > /dev/null 2> "$WORK/noconf.log"
[ $? = 2 ] && grep -q "config" "$WORK/noconf.log" || fail "a missing --config is not exit code 2"
echo 'base_url = "https://127.0.0.1"' > "$WORK/bad.conf"  # no key or IV
"$CLIENT" --headless --config "$WORK/bad.conf" --data-dir "$WORK/no-data" --quit-after 0 > /dev/null 2> "$WORK/badconf.log"
[ $? = 2 ] && [ -s "$WORK/badconf.log" ] || fail "a bad config is not exit code 2"
"$CLIENT" --headless --config "$WORK/missing.conf" --data-dir "$WORK/no-data" --quit-after 0 > /dev/null 2>&1
[ $? = 2 ] || fail "an absent config file is not exit code 2"

# A small picture folder for the server to list.
cp "$SPRITES/avatar.png" "$WORK/assets/profile_image_1.png"
cp "$SPRITES/table-felt.png" "$WORK/assets/table_bg.png"
cp "$SPRITES/coin.png" "$WORK/assets/coin.png"

. "$(dirname "$0")/server.sh"
start_server

DATA="$WORK/client-data"
run_client() {  # name seconds [config]
  local conf=${3:-$WORK/server/client.conf}
  "$CLIENT" --headless --config "$conf" --data-dir "$DATA" --quit-after "$2" --autoplay 1 \
    > "$WORK/$1.log" 2> "$WORK/$1.err.log"
}
scenes() { grep '^scene ' "$WORK/$1.log" | tr '\n' ' '; }
setting() { sqlite3 "$DATA/settings.db" "SELECT value FROM settings WHERE key = '$1'"; }
# Whether the login scene is part of this build (it is its own developer's); without it the run ends at the
# language choice.
if "$CLIENT" --headless --config "$WORK/server/client.conf" --data-dir "$WORK/probe-data" --scene LoginScene \
     --quit-after 0 > /dev/null 2>&1; then HAS_LOGIN=1; else HAS_LOGIN=0; fi

# First run: every picture downloaded, then the language scene, English picked by a click, then the login.
run_client first 16 || fail "first run exit code"
case "$(scenes first)" in
  "scene LoadingScene scene SelectLanguage "*) ;;
  *) fail "first run scenes: $(scenes first)" ;;
esac
if [ "$HAS_LOGIN" = 1 ]; then
  case "$(scenes first)" in
    "scene LoadingScene scene SelectLanguage scene LoginScene"*) ;;
    *) fail "first run did not reach the login: $(scenes first)" ;;
  esac
fi
for key in profile_image_1 table_bg coin; do
  cmp -s "$WORK/assets/$key.png" "$DATA/$key.png" || fail "picture $key not downloaded as served"
  case "$(setting picture-source:$key)" in
    https://*/$key.png) ;;
    *) fail "no source address recorded for $key: '$(setting picture-source:$key)'" ;;
  esac
done
[ "$(setting Language)" = "0" ] || fail "English not stored: '$(setting Language)'"

# Second run: nothing downloaded (the cached files keep their inodes), no language question.
declare -A INODES
for key in profile_image_1 table_bg coin; do INODES[$key]=$(stat -c %i "$DATA/$key.png"); done
run_client second 10 || fail "second run exit code"
case "$(scenes second)" in
  *SelectLanguage*) fail "second run asked for the language again: $(scenes second)" ;;
esac
if [ "$HAS_LOGIN" = 1 ]; then
  case "$(scenes second)" in
    "scene LoadingScene scene LoginScene"*) ;;
    *) fail "second run scenes: $(scenes second)" ;;
  esac
fi
for key in profile_image_1 table_bg coin; do
  [ "${INODES[$key]}" = "$(stat -c %i "$DATA/$key.png")" ] || fail "picture $key downloaded again"
done

# Maintenance: the client stays on the loading screen and counts down.
"$SERVER" --config "$WORK/server/server.conf" maintenance on --seconds 3600 > "$WORK/maintenance.log" 2>&1 \
  || fail "maintenance on"
cp "$WORK/server/client.conf" "$WORK/debug-client.conf" && echo "debug = true" >> "$WORK/debug-client.conf"
run_client maintenance 5 "$WORK/debug-client.conf" || fail "maintenance run exit code"
[ "$(scenes maintenance)" = "scene LoadingScene " ] || fail "maintenance run left the loading scene: $(scenes maintenance)"
grep '^MAINTENANCE_CHECK ' "$WORK/maintenance.err.log" | grep '"status":"success"' | grep -q '"seconds"' \
  || fail "no maintenance answer with its seconds"
echo "PASS"
