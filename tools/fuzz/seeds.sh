# What each fuzz target starts from, for tools/fuzz/check.sh and tools/fuzz/campaign.sh (sourced, with
# $build and the array targets set). seeds_of TARGET prints the target's seed folders and files.
# Each target's seeds: the arguments of its replay test ("<target>.replay", "<area>.fuzz.<name>",
# "<area>.fuzz_replay.<name>" or "<area>.<name>_fuzz_replay"), one "target path..." line each.
declare -A seeds
while read -r target paths; do
  seeds[$target]=$paths
done < <(ctest --test-dir "$build" -N -V 2>/dev/null | python3 -c '
import re, shlex, sys
commands, names = {}, {}
for line in sys.stdin:
    m = re.match(r"(\d+): Test command: ?(.*)", line)
    if m:
        commands[m.group(1)] = shlex.split(m.group(2))
    m = re.match(r"\s*Test\s+#(\d+): (\S+)", line)
    if m:
        names[m.group(1)] = m.group(2)
rules = [(r"(.+_fuzz)\.replay", r"\1"), (r"([^.]+)\.fuzz\.(.+)", r"\1_\2_fuzz"),
         (r"([^.]+)\.fuzz_replay\.(.+)", r"\1_\2_fuzz"), (r"([^.]+)\.(.+)_fuzz_replay", r"\1_\2_fuzz")]
for number, name in names.items():
    for pattern, target in rules:
        if re.fullmatch(pattern, name):
            command = commands.get(number, [])
            if command and command[0].endswith("_replay"):
                command = command[1:]
            paths = [a for a in command if a.startswith("/")]
            print(re.sub(pattern, target, name), " ".join(paths))
            break
')

# The seed folder the target's sources keep, when there is one; some lie under other names.
declare -A kept_seeds=([med_settingsreader_fuzz]="med/test/data/projects med/fuzz/seeds"
                       [med_creditsresult_fuzz]=med/fuzz/credits_seeds [med_kmfframe_fuzz]=med/fuzz/frame_seeds
                       [common_smarturi_fuzz]=common/fuzz/seeds [zuzeva_fuzz]=tvl_zuzeva/fuzz/seeds)
# The program's own themes, which the build writes.
kept_seeds[med_theme_fuzz]=$(realpath -m --relative-to="$PWD" "$build/bin/themes")
source_seeds() {
  if [ -n "${kept_seeds[$1]:-}" ]; then
    printf "$PWD/%s\n" ${kept_seeds[$1]}
    return
  fi
  local name=${1%_fuzz} area
  for area in $(printf '%s\n' */fuzz | sed 's,/fuzz$,,' | awk '{ print length, $0 }' | sort -rn | cut -d' ' -f2-); do
    case $name in "${area}_"*) ;; *) continue ;; esac
    local rest=${name#"${area}_"}
    for folder in "$area/fuzz/seeds/$rest" "$area/fuzz/corpus/$rest" "$area/fuzz/${rest}_seeds"; do
      [ -d "$folder" ] && { echo "$PWD/$folder"; return; }
    done
    if [ -d "$area/fuzz/seeds" ] && [ "$(printf '%s\n' "${targets[@]}" | grep -c "^${area}_")" = 1 ]; then
      echo "$PWD/$area/fuzz/seeds"
    fi
    return
  done
}


seeds_of() {
  local path
  for path in ${seeds[$1]:-} $(source_seeds "$1"); do echo "$path"; done
}
