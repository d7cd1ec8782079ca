#!/usr/bin/env bash
# Makes the app's sounds for the page, at build time: OUT/*.ogg (Ogg Opus) and OUT/index.json.
#   hosts/web/sounds/build.sh SIM OUT
# SIM is the simulator; `SIM clips` prints one JSON object a line, {"kind", "name", "text",
# "length"} for every clip the app plays. index.json maps each clip's name to its file. The tick is
# made in the page itself.
#
# A voice clip is its text spoken with espeak-ng, then silence to its stated length: the length in
# the clip table is the speech plus a short pause, so that the step waits for the user as soon as
# the voice has asked. The build fails when the speech is longer than the stated length, or ends
# more than PAUSE_MAX seconds before it, and says which length to write in the table.
# A music track is made with sox from the recipe of its name, to what its description says.
# Every file is made at 48 kHz, the rate Opus codes at, to exactly its stated length in samples,
# and is checked to decode to exactly that.
set -euo pipefail
sim="$1"
out="$2"
rate=48000
pause_max=0.4
voice_kbps=24
music_kbps=32
rm -rf "$out"
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
clips=$("$sim" clips)  # fails the build when the simulator cannot list them
field() { node -e 'const c = JSON.parse(process.argv[1]); const v = c[process.argv[2]]; process.stdout.write(v === undefined ? "" : String(v))' "$1" "$2"; }
calc() { awk "BEGIN { $1 }"; }
samples() { calc "printf \"%d\", $1 * $rate + 0.5"; }
fail() { echo "sounds: $*" >&2; exit 1; }

# fit IN OUT LENGTH [FADE]: IN at the page's rate, mono, cut or padded with silence to exactly
# LENGTH seconds, ending with a fade of FADE seconds when given.
fit() {
  local fade=()
  [ -n "${4:-}" ] && fade=(fade 0 "$3" "$4")
  sox -V1 "$1" -b 16 -c 1 "$2" rate -v "$rate" pad 0 "$3" trim 0 "$(samples "$3")s" "${fade[@]}"
}

# encode WAV FILE KBPS LENGTH: FILE in OUT, Ogg Opus, which must decode to exactly LENGTH seconds.
encode() {
  opusenc --quiet --bitrate "$3" "$1" "$out/$2"
  opusdec --quiet "$out/$2" "$tmp/decoded.wav" 2>/dev/null
  local got want
  got=$(soxi -s "$tmp/decoded.wav")
  want=$(samples "$4")
  [ "$got" = "$want" ] || fail "$2 decodes to $got samples, not the $want of its stated $4 s"
}

# The notes of the tracks: a MIDI note number's frequency.
hz() { calc "printf \"%.3f\", 440 * 2 ^ (($1 - 69) / 12)"; }
# tone OUT SECONDS GAIN ATTACK RELEASE NOTE...: the notes held together, faded in and out.
tone() {
  local o=$1 d=$2 g=$3 a=$4 r=$5 voices=()
  shift 5
  for n in "$@"; do voices+=(sine "$(hz "$n")"); done
  sox -V1 -n -r "$rate" "$o" synth "$d" "${voices[@]}" remix - gain "$g" fade h "$a" "$d" "$r"
}
# loop IN OUT LENGTH: IN repeated until it lasts at least LENGTH seconds.
loop() {
  local times
  times=$(calc "l = $(soxi -D "$1"); n = int($3 / l); if (n * l < $3) n++; print n - 1")
  sox -V1 "$1" "$2" repeat "$times"
}

# Slow chords in C major (C, A minor, F, G, a bar each), with a soft beat at 80 beats a minute.
track_measured_steps() {
  local beat=0.75 bar=3 i=0 chords=()
  for c in "60 64 67" "57 60 64" "53 57 60" "55 59 62"; do
    # shellcheck disable=SC2086
    tone "$tmp/c$i.wav" "$bar" -22 0.3 0.9 $c
    chords+=("$tmp/c$i.wav")
    i=$((i + 1))
  done
  sox -V1 "${chords[@]}" "$tmp/phrase.wav"
  loop "$tmp/phrase.wav" "$tmp/chords.wav" "$1"
  # The beat: a low thump falling from 90 to 45 Hz on every beat, the first of a bar stronger.
  sox -V1 -n -r "$rate" "$tmp/kick.wav" synth 0.16 sine 90:45 fade q 0.004 0.16 0.14 gain -9 pad 0 "$(calc "print $beat - 0.16")"
  sox -V1 "$tmp/kick.wav" "$tmp/soft.wav" gain -5
  sox -V1 "$tmp/kick.wav" "$tmp/soft.wav" "$tmp/soft.wav" "$tmp/soft.wav" "$tmp/beats.wav"
  loop "$tmp/beats.wav" "$tmp/beat.wav" "$1"
  sox -V1 -m "$tmp/chords.wav" "$tmp/beat.wav" "$2"
}

# A plucked line in A minor, four phrases of sixteen notes, over a low drone on A and E.
track_chalk_lines() {
  local step=0.4 phrase=()
  sox -V1 -n -r "$rate" "$tmp/rest.wav" trim 0 "$step"
  for n in 64 67 69 71 72 74 76 79; do
    sox -V1 -n -r "$rate" "$tmp/p$n.wav" synth "$step" pluck "$(hz "$n")" gain -12 fade 0 "$step" 0.3
  done
  for n in 69 72 76 72 74 72 71 67  69 72 76 79 76 74 72 r \
           72 76 79 76 74 72 71 72  69 67 64 67 69 r 69 r \
           76 74 72 74 76 79 76 72  74 72 71 69 71 72 74 r \
           69 71 72 76 74 72 71 67  64 67 69 72 71 67 69 r; do
    if [ "$n" = r ]; then phrase+=("$tmp/rest.wav"); else phrase+=("$tmp/p$n.wav"); fi
  done
  sox -V1 "${phrase[@]}" "$tmp/line.wav"
  loop "$tmp/line.wav" "$tmp/lines.wav" "$1"
  sox -V1 -n -r "$rate" "$tmp/drone.wav" synth "$1" sine "$(hz 33)" sine "$(hz 40)" sine "$(hz 45)" remix - gain -21 fade h 3 "$1" 3
  sox -V1 -m "$tmp/lines.wav" "$tmp/drone.wav" "$2"
}

# Soft pads in F major (F, B flat, D minor, C, six seconds each, slowly in and out), no beat.
track_quiet_room() {
  local i=0 pads=()
  for c in "53 57 60 65" "58 62 65 70" "50 57 62 65" "48 55 60 64"; do
    # shellcheck disable=SC2086
    tone "$tmp/pad$i.wav" 6 -21 2 2.5 $c
    pads+=("$tmp/pad$i.wav")
    i=$((i + 1))
  done
  sox -V1 "${pads[@]}" "$tmp/phrase.wav"
  loop "$tmp/phrase.wav" "$2" "$1"
}

index="{"
while IFS= read -r line; do
  [ -z "$line" ] && continue
  kind=$(field "$line" kind)
  name=$(field "$line" name)
  text=$(field "$line" text)
  length=$(field "$line" length)
  file="$(printf '%s' "$name" | tr -c 'A-Za-z0-9_.-' '-').ogg"
  if [ "$kind" = voice ]; then
    espeak-ng -v en-us -s 160 -w "$tmp/spoken.wav" -- "$text"
    # The speech itself: what espeak-ng wrote, less the silence it leaves at the end.
    sox -V1 "$tmp/spoken.wav" "$tmp/speech.wav" reverse silence 1 0.01 -50d reverse
    speech=$(soxi -D "$tmp/speech.wav")
    pause=$(calc "printf \"%.3f\", $length - $speech")
    suggest=$(calc "x = int(($speech + 0.2) * 10); if (x < ($speech + 0.2) * 10) x++; printf \"%.1f\", x / 10")
    if calc "exit !($speech > $length)"; then
      fail "the speech of \"$name\" lasts $speech s, longer than its stated $length s: make its length $suggest in src/app/clips.cpp"
    fi
    if calc "exit !($pause > $pause_max)"; then
      fail "\"$name\" pauses $pause s after its speech ($speech s), more than $pause_max s: make its length $suggest in src/app/clips.cpp"
    fi
    fit "$tmp/speech.wav" "$tmp/clip.wav" "$length"
    encode "$tmp/clip.wav" "$file" "$voice_kbps" "$length"
  elif [ "$kind" = music ]; then
    recipe="track_$(printf '%s' "$name" | tr 'A-Z ' 'a-z_')"
    declare -F "$recipe" >/dev/null || fail "no recipe for the track \"$name\" ($text): add $recipe to $0"
    "$recipe" "$length" "$tmp/track.wav"
    fit "$tmp/track.wav" "$tmp/clip.wav" "$length" 2
    encode "$tmp/clip.wav" "$file" "$music_kbps" "$length"
  else
    continue
  fi
  entry=$(node -e 'process.stdout.write(JSON.stringify(process.argv[1]) + ": " + JSON.stringify(process.argv[2]))' "$name" "$file")
  [ "$index" = "{" ] && index="$index$entry" || index="$index, $entry"
done <<< "$clips"
echo "$index}" > "$out/index.json"
echo "made $(ls "$out" | grep -c '\.ogg$') sounds in $out"
