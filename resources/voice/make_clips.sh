#!/bin/bash
# Speaks the voice clips into 16-bit mono WAV files: M_NN.wav (male) and
# F_NN.wav (female) say the number NN in Mandarin, BS_*.wav the words of the
# time sentence. Usage: make_clips.sh OUTDIR
# The latin-pinyin voice is used with pinyin input because the plain Mandarin
# voice misreads Han characters; the level drops before resampling so the
# resampler cannot clip.
set -euo pipefail
out=${1:?usage: make_clips.sh OUTDIR}
mkdir -p "$out"
rate=16000

digits=(ling2 yi1 er4 san1 si4 wu3 liu4 qi1 ba1 jiu3)
pinyin_of() {
    local n=$1 tens=$(($1 / 10)) ones=$(($1 % 10)) text=""
    if ((n < 10)); then echo "${digits[n]}"; return; fi
    ((tens > 1)) && text="${digits[tens]} "
    text+="shi2"
    ((ones > 0)) && text+=" ${digits[ones]}"
    echo "$text"
}

speak() { # voice text outfile
    espeak-ng -v "$1" -s 150 --stdout "$2" 2>/dev/null |
        sox -t wav - -b 16 -c 1 -e signed-integer "$3.tmp.wav" gain -3 rate "$rate"
    mv "$3.tmp.wav" "$3"
}
export -f speak
export rate

{
    for n in $(seq 0 93); do
        nn=$(printf '%02d' "$n")
        text=$(pinyin_of "$n")
        printf 'cmn-latn-pinyin\t%s\t%s\n' "$text" "$out/M_$nn.wav"
        printf 'cmn-latn-pinyin+f3\t%s\t%s\n' "$text" "$out/F_$nn.wav"
    done
    while read -r name text; do
        printf 'cmn-latn-pinyin\t%s\t%s\n' "$text" "$out/BS_$name.wav"
    done <<'WORDS'
XZ xian4 zai4
SHANGWU shang4 wu3
XIAWU xia4 wu3
SHI shi2
LIANG liang3
DIAN dian3
ZHENG zheng3
FEN fen1
0 ling2
1 yi1
2 er4
3 san1
4 si4
5 wu3
6 liu4
7 qi1
8 ba1
9 jiu3
WORDS
} | while IFS=$'\t' read -r voice text file; do
    printf '%s\0%s\0%s\0' "$voice" "$text" "$file"
done | xargs -0 -n 3 -P 2 bash -c 'speak "$0" "$1" "$2"'
