#!/usr/bin/env bash
# Makes the app's sounds for the page, at build time: OUT/*.wav and OUT/index.json.
#   hosts/web/sounds/build.sh SIM OUT
# SIM is the simulator; `SIM clips` prints one JSON object a line, {"kind", "name", "text",
# "length"} for every clip the app plays. A voice clip is its text spoken with espeak-ng, padded
# with silence to its stated length (a spoken text longer than that fails the build); a music
# track is made with sox to its length. index.json maps each clip's name to its file. The tick is
# made in the page itself.
set -euo pipefail
sim="$1"
out="$2"
rm -rf "$out"
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
clips=$("$sim" clips)  # fails the build when the simulator cannot list them
field() { node -e 'const c = JSON.parse(process.argv[1]); const v = c[process.argv[2]]; process.stdout.write(v === undefined ? "" : String(v))' "$1" "$2"; }
index="{"
tracks=0
while IFS= read -r line; do
  [ -z "$line" ] && continue
  kind=$(field "$line" kind)
  name=$(field "$line" name)
  text=$(field "$line" text)
  length=$(field "$line" length)
  file="$(printf '%s' "$name" | tr -c 'A-Za-z0-9_.-' '-').wav"
  if [ "$kind" = voice ]; then
    espeak-ng -v en-us -s 160 -w "$tmp/voice.wav" -- "$text"
    spoken=$(soxi -D "$tmp/voice.wav")
    if ! awk -v s="$spoken" -v l="$length" 'BEGIN { exit !(s <= l) }'; then
      echo "sounds: the spoken text of \"$name\" lasts ${spoken} s, longer than its stated ${length} s" >&2
      exit 1
    fi
    sox -V1 "$tmp/voice.wav" -r 22050 -b 16 -c 1 "$out/$file" pad 0 "$(awk -v s="$spoken" -v l="$length" 'BEGIN { printf "%.3f", l - s }')"
  elif [ "$kind" = music ]; then
    # A calm track: soft chords in turn, four to a phrase, a different progression per track.
    progressions=("261.63 220 174.61 196" "220 174.61 261.63 196" "174.61 233.08 261.63 174.61")
    read -r -a roots <<< "${progressions[$((tracks % ${#progressions[@]}))]}"
    chords=$(awk -v l="$length" 'BEGIN { n = int(l / 4); if (n < 1) n = 1; print n }')
    part=$(awk -v l="$length" -v n="$chords" 'BEGIN { printf "%.4f", l / n }')
    parts=()
    for ((i = 0; i < chords; ++i)); do
      r=${roots[$((i % 4))]}
      if [ $i -lt 4 ]; then
        sox -V1 -n -r 16000 -b 16 -c 1 "$tmp/chord$i.wav" synth "$part" sine "$r" sine "$(awk -v r="$r" 'BEGIN{print r*1.26}')" \
          sine "$(awk -v r="$r" 'BEGIN{print r*1.5}')" remix - gain -18 fade h 0.6 "$part" 0.8
      fi
      parts+=("$tmp/chord$((i % 4)).wav")
    done
    sox -V1 "${parts[@]}" "$out/$file"
    tracks=$((tracks + 1))
  else
    continue
  fi
  entry=$(node -e 'process.stdout.write(JSON.stringify(process.argv[1]) + ": " + JSON.stringify(process.argv[2]))' "$name" "$file")
  [ "$index" = "{" ] && index="$index$entry" || index="$index, $entry"
done <<< "$clips"
echo "$index}" > "$out/index.json"
echo "made $(ls "$out" | grep -c '\.wav$') sounds in $out"
