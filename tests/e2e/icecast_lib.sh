# Helpers of the stream recording tests: no sound server anywhere, and a
# private icecast2 on 127.0.0.1 whose mounts are fed by ffmpeg source
# clients, with titles set through icecast's admin interface. Sourced after
# lib.sh and showfile_lib.sh, before recording_lib.sh. Installs nothing:
# icecast2, ffmpeg and curl come from scripts/packages/icecast.txt.

# recording_lib.sh defaults every Show to tuner_lib.sh's sink; these tests
# have none and name each Show's source themselves.
TEST_SINK=${TEST_SINK:-none}

# No PulseAudio or PipeWire server can be reached or started: no server
# address, an empty runtime folder of the test's own (lib.sh), no X11 root
# window property, no D-Bus session to activate one, and no autospawn.
unset PULSE_SERVER PULSE_SINK PULSE_SOURCE DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
export HOME=$E2E_DIR/user
mkdir -p "$HOME"
printf 'autospawn = no\ndaemon-binary = /bin/false\n' >"$E2E_DIR/pulse-client.conf"
export PULSE_CLIENTCONFIG=$E2E_DIR/pulse-client.conf
pactl info >/dev/null 2>&1 && fail "a sound server answers (XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR): $(pactl info 2>&1 | head -n 3)"

# True while some PulseAudio or PipeWire process runs with this test's
# runtime folder (one the program or a library started).
sound_server_of_this_test() {
  local pid
  for pid in $(pgrep -x pulseaudio; pgrep -x pipewire; pgrep -x pipewire-pulse); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR" && return 0
  done
  return 1
}

ICECAST_DIR=$E2E_DIR/icecast
mkdir -p "$SKYWELL_HOME"
ICECAST_SOURCE_PASSWORD=source-$RANDOM$RANDOM
ICECAST_ADMIN_PASSWORD=admin-$RANDOM$RANDOM
ICECAST_PID=
# Process group of each mount's source client (setsid), by mount name, and
# of the title loop.
declare -A SOURCE_PGIDS=() SOURCE_STARTS=()
TITLE_LOOP_PGID=
mkdir -p "$ICECAST_DIR"

# icecast2 refuses to run as root: as root it runs as nobody, which needs
# to reach its folder inside the test's private one.
if [ "$(id -u)" -eq 0 ]; then
  chmod 711 "$E2E_DIR"
  chown nobody: "$ICECAST_DIR"
  ICECAST_RUN=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
else
  ICECAST_RUN=()
fi

# A port nobody listens on at the moment.
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

icecast_config() {
  cat <<XML
<icecast>
  <location>Skywell tests</location>
  <admin>tests@127.0.0.1</admin>
  <hostname>127.0.0.1</hostname>
  <limits>
    <clients>32</clients>
    <sources>8</sources>
    <queue-size>524288</queue-size>
    <client-timeout>30</client-timeout>
    <header-timeout>15</header-timeout>
    <source-timeout>5</source-timeout>
    <burst-on-connect>1</burst-on-connect>
    <burst-size>8192</burst-size>
  </limits>
  <authentication>
    <source-password>$ICECAST_SOURCE_PASSWORD</source-password>
    <relay-password>$ICECAST_SOURCE_PASSWORD</relay-password>
    <admin-user>admin</admin-user>
    <admin-password>$ICECAST_ADMIN_PASSWORD</admin-password>
  </authentication>
  <listen-socket>
    <port>$ICECAST_PORT</port>
    <bind-address>127.0.0.1</bind-address>
  </listen-socket>
  <fileserve>1</fileserve>
  <paths>
    <basedir>/usr/share/icecast2</basedir>
    <logdir>$ICECAST_DIR</logdir>
    <webroot>/usr/share/icecast2/web</webroot>
    <adminroot>/usr/share/icecast2/admin</adminroot>
    <pidfile>$ICECAST_DIR/icecast.pid</pidfile>
  </paths>
  <logging>
    <accesslog>access.log</accesslog>
    <errorlog>error.log</errorlog>
    <loglevel>3</loglevel>
  </logging>
  <security>
    <chroot>0</chroot>
  </security>
</icecast>
XML
}

# Starts icecast2 on a free port of 127.0.0.1; sets ICECAST_PORT and
# ICECAST_URL (http://127.0.0.1:PORT).
start_icecast() {
  command -v icecast2 >/dev/null || fail "icecast2 is not installed (scripts/packages/icecast.txt)"
  local i
  for _ in 1 2 3; do
    ICECAST_PORT=$(free_port)
    icecast_config >"$ICECAST_DIR/icecast.xml"
    chmod 644 "$ICECAST_DIR/icecast.xml"
    "${ICECAST_RUN[@]}" icecast2 -c "$ICECAST_DIR/icecast.xml" </dev/null >"$ICECAST_DIR/stdout.txt" 2>&1 &
    ICECAST_PID=$!
    E2E_PIDS+=("$ICECAST_PID")
    # Killed at the end without a word from the shell.
    disown "$ICECAST_PID"
    for ((i = 0; i < 100; i++)); do
      curl -sf --max-time 2 -o /dev/null "http://127.0.0.1:$ICECAST_PORT/status-json.xsl" && break
      process_gone "$ICECAST_PID" && break
      sleep 0.1
    done
    if ! process_gone "$ICECAST_PID" && curl -sf --max-time 2 -o /dev/null "http://127.0.0.1:$ICECAST_PORT/status-json.xsl"; then
      ICECAST_URL=http://127.0.0.1:$ICECAST_PORT
      return 0
    fi
    # Someone took the port in the meantime, or icecast failed: again.
    kill -9 "$ICECAST_PID" 2>/dev/null || true
  done
  cat "$ICECAST_DIR/stdout.txt" "$ICECAST_DIR/error.log" >&2 2>/dev/null
  fail "icecast2 did not start"
}

# The signal of every mount: a chord whose notes move every half second
# over a soft noise bed, always well above silence (RMS about 0.25).
SOURCE_SIGNAL="aevalsrc=exprs=0.28*sin(2*PI*t*(220+55*floor(mod(2*t\,4))))+0.18*sin(2*PI*330*t)*(0.7+0.3*sin(2*PI*0.5*t))+0.03*(random(0)-0.5)|0.28*sin(2*PI*t*(220+55*floor(mod(2*t\,4))))+0.18*sin(2*PI*440*t)*(0.7+0.3*sin(2*PI*0.5*t))+0.03*(random(1)-0.5):s=44100:c=stereo"

# start_source MOUNT [CODEC]: ffmpeg feeds MOUNT in real time; waits until
# icecast lists it. The codec is CODEC or MOUNT's extension: mp3 (MP3
# 128 kbit/s), ogg (Ogg Vorbis), opus (Ogg Opus, 48 kHz), flac (Ogg FLAC),
# aac (AAC in ADTS frames); /name-crc.aac has the same frames with a CRC
# each (icesource.py sends them; ffmpeg writes none). A source started
# again on the same mount plays on from 1000 s later in the signal, as a
# station back from an outage does: its frames are never the first ones
# again, so a check of frames kept cannot take them for doubles.
start_source() {
  local mount=$1 codec kind rate=44100
  local offset=$((1000 * ${SOURCE_STARTS[$1]:-0}))
  SOURCE_STARTS[$1]=$((${SOURCE_STARTS[$1]:-0} + 1))
  case ${2:-${mount##*.}} in
    mp3) codec=(-c:a libmp3lame -b:a 128k -id3v2_version 0 -write_xing 0 -f mp3) kind=audio/mpeg ;;
    ogg) codec=(-c:a libvorbis -q:a 4 -f ogg) kind=application/ogg ;;
    opus) codec=(-c:a libopus -b:a 96k -f ogg) kind=audio/ogg rate=48000 ;;
    flac) codec=(-c:a flac -f ogg) kind=application/ogg ;;
    aac) codec=(-c:a aac -b:a 128k -f adts) kind=audio/aac ;;
    *) fail "start_source: no codec for $mount" ;;
  esac
  local feed=(ffmpeg -nostdin -hide_banner -loglevel error -re -f lavfi -i "${SOURCE_SIGNAL//\*t/*(t+$offset)}" -ar "$rate" -ac 2 "${codec[@]}")
  if [[ $mount == *-crc.aac ]]; then
    setsid bash -c '"${@:5}" -flush_packets 1 - | python3 "$1" adts-crc 127.0.0.1 "$2" "$3" "$4"' -- \
      "$ICESOURCE" "$ICECAST_PORT" "$mount" "$ICECAST_SOURCE_PASSWORD" "${feed[@]}" \
      </dev/null >>"$ICECAST_DIR/source-${mount//\//}.log" 2>&1 &
  else
    setsid "${feed[@]}" -content_type "$kind" -ice_name "Skywell Test Radio" \
      "icecast://source:$ICECAST_SOURCE_PASSWORD@127.0.0.1:$ICECAST_PORT$mount" \
      </dev/null >>"$ICECAST_DIR/source-${mount//\//}.log" 2>&1 &
  fi
  SOURCE_PGIDS[$mount]=$!
  E2E_PIDS+=("$!")
  disown "$!"
  wait_for_mount "$mount" 15
}
ICESOURCE=$(dirname "${BASH_SOURCE[0]}")/icesource.py

# make_chain MOUNT FIRST SECONDS TITLE...: prepares a chained Ogg stream
# for start_chained_source MOUNT (/name.ogg Vorbis, /name.opus Opus) whose
# links carry each TITLE in turn as their title comment, the first FIRST
# seconds long, the others SECONDS (the last one 150 s). Made ahead, as
# encoding it takes a while.
make_chain() {
  local mount=$1 seconds=$2 rest=$3 codec i=0 title chain=$ICECAST_DIR/chain-${1//\//}
  shift 3
  case $mount in
    *.ogg) codec=(-ar 44100 -c:a libvorbis -q:a 4) ;;
    *.opus) codec=(-ar 48000 -c:a libopus -b:a 96k) ;;
    *) fail "make_chain: no codec for $mount" ;;
  esac
  : >"$chain"
  for title in "$@"; do
    i=$((i + 1))
    [ "$i" -eq 1 ] || seconds=$rest
    [ "$i" -lt $# ] || seconds=150
    ffmpeg -nostdin -v error -f lavfi -i "$SOURCE_SIGNAL" -t "$seconds" -ac 2 "${codec[@]}" \
      -metadata title="$title" -f ogg - >>"$chain" || fail "cannot make the chained stream"
  done
}

# start_chained_source MOUNT: MOUNT plays the chain make_chain prepared,
# at its real pace: the station's titles come in the stream itself. Each
# change is logged to TITLES_LOG as start_titles does.
start_chained_source() {
  local mount=$1
  : >"$TITLES_LOG"
  setsid python3 "$ICESOURCE" ogg 127.0.0.1 "$ICECAST_PORT" "$mount" "$ICECAST_SOURCE_PASSWORD" "$TITLES_LOG" \
    <"$ICECAST_DIR/chain-${mount//\//}" >>"$ICECAST_DIR/source-${mount//\//}.log" 2>&1 &
  SOURCE_PGIDS[$mount]=$!
  E2E_PIDS+=("$!")
  disown "$!"
  wait_for_mount "$mount" 15
}

# True while icecast serves MOUNT.
mount_up() {
  curl -sf --max-time 2 -u "admin:$ICECAST_ADMIN_PASSWORD" "$ICECAST_URL/admin/listmounts" 2>/dev/null |
    grep -qF "mount=\"$1\""
}

# Waits until icecast serves MOUNT (at most SECONDS).
wait_for_mount() {
  local mount=$1 seconds=$2 i
  for ((i = 0; i < seconds * 10; i++)); do
    mount_up "$mount" && return 0
    sleep 0.1
  done
  cat "$ICECAST_DIR/source-${mount//\//}.log" "$ICECAST_DIR/error.log" >&2 2>/dev/null
  fail "icecast does not serve $mount after $seconds s"
}

# kill_source MOUNT: the source client dies at once (SIGKILL); waits until
# icecast has dropped the mount and its listeners.
kill_source() {
  local mount=$1 i
  kill -KILL -- "-${SOURCE_PGIDS[$mount]}" 2>/dev/null || true
  for ((i = 0; i < 100; i++)); do
    mount_up "$mount" || return 0
    sleep 0.1
  done
  fail "icecast still serves $mount after its source was killed"
}

# set_title MOUNT TITLE: the station's title (ICY StreamTitle) of MOUNT.
set_title() {
  curl -sf --max-time 5 -G -u "admin:$ICECAST_ADMIN_PASSWORD" \
    --data-urlencode "mount=$1" --data-urlencode "mode=updinfo" --data-urlencode "song=$2" \
    "$ICECAST_URL/admin/metadata" | grep -q "successful"
}

# start_titles MOUNT SECONDS TITLE...: from now on MOUNT's title is each
# TITLE in turn for SECONDS, the last one to the end. Each change is
# logged to TITLES_LOG as "SECONDS-SINCE-1970<TAB>TITLE".
TITLES_LOG=$ICECAST_DIR/titles.txt
start_titles() {
  local mount=$1 seconds=$2
  shift 2
  : >"$TITLES_LOG"
  setsid bash -c '
    mount=$1 seconds=$2 url=$3 password=$4 log=$5
    shift 5
    first=1
    for title in "$@"; do
      [ "$first" = 1 ] || sleep "$seconds"
      first=0
      curl -sf --max-time 5 -G -u "admin:$password" --data-urlencode "mount=$mount" \
        --data-urlencode "mode=updinfo" --data-urlencode "song=$title" "$url/admin/metadata" |
        grep -q successful || echo "title not set: $title" >&2
      printf "%s\t%s\n" "$(date +%s)" "$title" >>"$log"
    done' -- "$mount" "$seconds" "$ICECAST_URL" "$ICECAST_ADMIN_PASSWORD" "$TITLES_LOG" "$@" \
    </dev/null >>"$ICECAST_DIR/titles-loop.log" 2>&1 &
  TITLE_LOOP_PGID=$!
  E2E_PIDS+=("$!")
  disown "$!"
  local i
  for ((i = 0; i < 50; i++)); do [ -s "$TITLES_LOG" ] && return 0; sleep 0.1; done
  fail "the first title was not set: $(cat "$ICECAST_DIR/titles-loop.log")"
}

# The ICY title a listener of MOUNT hears now: the first metadata block of
# a fresh connection (icecast sends one every 16000 bytes, about a second).
icy_title() {
  rm -f "$ICECAST_DIR/icy-headers.txt" "$ICECAST_DIR/icy-body.bin"
  # The body is endless: what comes in 3 s holds the first block.
  curl -s --max-time 3 -H 'Icy-MetaData: 1' -D "$ICECAST_DIR/icy-headers.txt" -o "$ICECAST_DIR/icy-body.bin" \
    "$ICECAST_URL$1" || true
  python3 - "$ICECAST_DIR/icy-headers.txt" "$ICECAST_DIR/icy-body.bin" <<'PY'
import re, sys
headers = open(sys.argv[1], encoding='latin-1').read()
m = re.search(r'(?im)^icy-metaint:\s*(\d+)', headers)
if not m:
    sys.exit('no icy-metaint header')
metaint = int(m.group(1))
data = open(sys.argv[2], 'rb').read()
if len(data) <= metaint:
    sys.exit('no metadata block within 3 s')
meta = data[metaint + 1:metaint + 1 + data[metaint] * 16].rstrip(b'\0').decode('utf-8', 'replace')
m = re.search(r"StreamTitle='(.*?)';", meta)
print(m.group(1) if m else '')
PY
}

# schedule_stream_show NAME URL FLAGS SOURCE SECONDS: the Show file holds
# one weekly Show recorded from SOURCE, due in 15 s and SECONDS long; the
# program starts 5 s ahead (Connection Time), records on for 30 s after the
# end and retunes after 60 s without audio. Sets SHOW_START and SHOW_END.
schedule_stream_show() {
  write_settings 5 60
  SHOW_START=$(($(date +%s) + 15))
  SHOW_END=$((SHOW_START + $5))
  SHOW_SOURCE=$4 show_record "$1" "$2" "$3" "$SHOW_START" "$SHOW_END" 0 0 1 0 >"$DAT"
}

# Waits until the Show has ended and the program has saved its status.
wait_for_show_end() {
  wait_for_log "End Recording" $((SHOW_END + 30 - $(date +%s) + 30))
  wait_for_new_status
}

# Fails when a player (skywell-tuner) or a sound server runs for this
# test's program: a stream is recorded without either.
no_player_no_server() {
  tuner_of_this_test && fail "a player runs while recording from the stream"
  sound_server_of_this_test && fail "a sound server was started"
  pactl info >/dev/null 2>&1 && fail "a sound server answers"
  return 0
}

# Seconds since 1970 of the Nth (1-based) log line containing TEXT.
log_time_nth() {
  local line
  line=$(grep -F -- "$1" "${SKYWELL_HOME}log.txt" | sed -n "${2}p")
  [ -n "$line" ] || return 1
  date -d "$(echo "$line" | awk '{print $1, $2, $3, $4, $5}')" +%s
}

# ID3 tag KEY (title, artist, album ...) of an MP3 as ffprobe reads it.
tag_of() { ffprobe -v error -show_entries "format_tags=$2" -of default=nw=1:nk=1 "$1"; }

# one_track_checked NAME: the Show NAME left exactly one track, with
# sound (RMS above 0.05), no shorter than the Show less 5 s and as long as
# the stream was recorded: no longer than from "Capture started" to "End
# Recording" (2 s to spare), no shorter than from the stream's opening to
# then (3 s to spare; what the decoder read while opening counts too). Sets
# TRACK (its path), TRACK_SECONDS and TRACK_LEVEL.
one_track_checked() {
  local files started opened stopped
  mapfile -t files < <(ls "$RECORDINGS" | grep -E "^$1 .*\.mp3\$")
  [ "${#files[@]}" -eq 1 ] || fail "expected one track of $1: $(ls "$RECORDINGS")"
  TRACK=$RECORDINGS${files[0]}
  grep -qF "Writing recording $TRACK" "${SKYWELL_HOME}log.txt" || fail "no 'Writing recording $TRACK' line"
  started=$(log_time "Capture started:") || fail "no 'Capture started:' line"
  opened=$(log_time "Stream opened:") || fail "no 'Stream opened:' line"
  stopped=$(log_time "End Recording")
  TRACK_SECONDS=$(mp3_seconds "$TRACK")
  awk "BEGIN{exit !($TRACK_SECONDS <= $stopped - $started + 2 && $TRACK_SECONDS >= $stopped - $opened - 3)}" ||
    fail "the track is $TRACK_SECONDS s long; capture ran $((stopped - started)) s, $((stopped - opened)) s of them with the stream open"
  awk "BEGIN{exit !($TRACK_SECONDS > $SHOW_END - $SHOW_START - 5)}" ||
    fail "the track is $TRACK_SECONDS s long, the Show $((SHOW_END - SHOW_START)) s"
  TRACK_LEVEL=$(rms_level "$TRACK")
  awk "BEGIN{exit !($TRACK_LEVEL > 0.05)}" || fail "the track is silent (RMS $TRACK_LEVEL)"
}

# record_one_mount MOUNT NAME WHAT: a scheduled "Internet Stream" Show
# NAME of 40 s from the icecast MOUNT is recorded without a player or a
# sound server into one MP3 FM track of the Show's length and sound, its
# status OK and the stream opened once; then the program is ended. WHAT
# names the stream in the PASS line.
record_one_mount() {
  local url=$ICECAST_URL$1 status
  start_source "$1"
  schedule_stream_show "$2" "$url" $((0x1000 | 0x7f | 0x400)) "Internet Stream" 40
  start_headless
  wait_for_log "Start Recording $2" 30
  wait_for_log "Stream opened: $url" 30
  sleep 5
  no_player_no_server
  wait_for_show_end
  one_track_checked "$2"
  [ "$(grep -cF "Stream opened:" "${SKYWELL_HOME}log.txt")" -eq 1 ] || fail "the stream was opened more than once"
  status=$(last_status)
  [[ $status == "Last Recording was OK: "* ]] || fail "last status: $status"
  no_player_no_server
  uninstall_and_wait
  pass "$3 recorded without a sound server: $TRACK_SECONDS s, RMS $TRACK_LEVEL, '$status'"
}

# Ends the program and any player it started against the rules, the title
# loop, the source clients and icecast, then what lib.sh cleans up.
icecast_cleanup() {
  [ -z "${SKYWELL_PID:-}" ] || kill -KILL "$SKYWELL_PID" 2>/dev/null || true
  ! declare -F kill_tuners_of_this_test >/dev/null || kill_tuners_of_this_test
  [ -z "$TITLE_LOOP_PGID" ] || kill -KILL -- "-$TITLE_LOOP_PGID" 2>/dev/null || true
  local mount
  for mount in "${!SOURCE_PGIDS[@]}"; do kill -KILL -- "-${SOURCE_PGIDS[$mount]}" 2>/dev/null || true; done
  [ -z "$ICECAST_PID" ] || kill -TERM "$ICECAST_PID" 2>/dev/null || true
  e2e_cleanup
}
trap icecast_cleanup EXIT
