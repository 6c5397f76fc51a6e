#!/usr/bin/env bash
# Static analysis of our own code: clang-tidy (the checks listed in .clang-tidy) and clazy (levels 0
# and 1) over game/, ui/, tests/ and bench/, with the compile commands of a finished build (clazy
# reads the moc and uic output, so build first). Generated files and system headers are left out.
# Prints every finding and fails on any; a finding that is not a fault is suppressed where it stands,
# with its reason: `// NOLINT(check) reason` or `// clazy:exclude=check reason`.
# usage: scripts/analyse.sh [BUILD_DIR [PATH...]]
#   BUILD_DIR defaults to build; PATHs (files or folders) narrow the run to the units under them;
#   ANALYSE_JOBS=n runs n analyses at once (default 2).
set -euo pipefail

# One job, run by the loop below: analyse.sh --one TOOL CHECKS FILE DATABASE_DIR HEADER_FILTER LOG CACHED
if [ "${1:-}" = "--one" ]; then
    tool="$2" checks="$3" file="$4" db="$5" filter="$6" log="$7" cached="$8"
    if [ "$cached" != - ] && [ -f "$cached" ]; then
        cp "$cached" "$log"
        touch "$cached"
        exit 0
    fi
    # The compile commands are the build's (g++): clang is told to ignore g++-only warning options.
    case "$tool" in
        tidy) cmd=(clang-tidy-14 -p "$db" --quiet --header-filter="$filter"
                   --extra-arg=-Wno-unknown-warning-option "$file") ;;
        clazy) cmd=(clazy-standalone -p "$db" --checks="$checks" --header-filter="$filter"
                    --ignore-dirs='^/usr/' --extra-arg=-Wno-unknown-warning-option "$file") ;;
    esac
    rc=0
    "${cmd[@]}" >"$log.raw" 2>&1 || rc=$?
    # Keep the findings; drop the tools' tallies of what they were told to leave out.
    grep -Ev '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter=|^$' \
        "$log.raw" >"$log" || true
    rm -f "$log.raw"
    if [ "$rc" -ne 0 ]; then
        echo "$file: $tool stopped with exit status $rc" >>"$log"
    elif [ "$cached" != - ]; then
        cp "$log" "$cached.$$" && mv "$cached.$$" "$cached"
    fi
    exit 0
fi

start=$SECONDS
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
shift $(($# > 0 ? 1 : 0))
only=()
for path in "$@"; do only+=("$(realpath -m "$path")"); done
jobs="${ANALYSE_JOBS:-2}"
folders=(game ui tests bench)

if [ ! -f "$build/compile_commands.json" ]; then
    echo "analyse: no $build/compile_commands.json: configure and build first (make build)" >&2
    exit 2
fi
for tool in clang-tidy-14 clazy-standalone jq; do
    command -v "$tool" >/dev/null || { echo "analyse: $tool is missing: run scripts/install-deps.sh" >&2; exit 2; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Our own translation units, each once (the build compiles a few of them for two targets). A source
# the build does not compile (the fuzzer's entry point, built only with clang) borrows the command
# of a neighbour in its folder.
prefixes="$(printf '%s\n' "${folders[@]}" | jq -R --arg root "$root/" '$root + . + "/"' | jq -s .)"
jq --argjson prefixes "$prefixes" \
    '[.[] | select(.file as $f | $prefixes | any(. as $p | $f | startswith($p)))] | unique_by(.file)' \
    "$build/compile_commands.json" >"$work/ours.json"
mapfile -t known < <(jq -r '.[].file' "$work/ours.json")
mapfile -t sources < <(cd "$root" && git ls-files -- "${folders[@]}" | grep -E '\.(cpp|cc|cxx)$' | sed "s|^|$root/|")
extra='[]'
for src in "${sources[@]}"; do
    printf '%s\n' "${known[@]}" | grep -qxF "$src" && continue
    entry="$(jq --arg dir "$(dirname "$src")/" --arg src "$src" 'first(.[] | select(.file | startswith($dir))
        | select(.file | ltrimstr($dir) | contains("/") | not)
        | .file as $old | {directory, file: $src, command: (.command | split($old) | join($src))}) // empty' "$work/ours.json")"
    if [ -n "$entry" ]; then
        extra="$(jq --argjson e "$entry" '. + [$e]' <<<"$extra")"
    else
        echo "analyse: note: $src has no compile command and no compiled neighbour; not analysed" >&2
    fi
done
jq --argjson extra "$extra" '. + $extra' "$work/ours.json" >"$work/compile_commands.json"

# Headers are analysed from every unit that includes them; only ours are reported.
escaped_root="$(sed 's/[][\.*^$()+?{}|]/\\&/g' <<<"$root")"
filter="^$escaped_root/($(IFS='|'; echo "${folders[*]}"))/"

# clazy's levels 0 and 1 everywhere; in the test and benchmark programs without non-pod-global-static,
# because GoogleTest's TEST and INSTANTIATE_TEST_SUITE_P and Google Benchmark's BENCHMARK register
# each case through a static object of a class type: that is how those frameworks work, not a fault
# of ours, and it would be a finding at every test.
clazy_checks() {
    case "$1" in
        "$root"/tests/* | "$root"/bench/*) echo level0,level1,no-non-pod-global-static ;;
        *) echo level0,level1 ;;
    esac
}

# A unit's result is kept, under the build, against everything it was computed from: the unit's
# compile command, every file it includes (as the build's dependency records list them, system
# headers too), this script, .clang-tidy and the tools' versions. Running again after a small change
# analyses only the units that change reaches. A unit the build has no record of is always analysed.
cache="$build/analyse-cache"
mkdir -p "$cache"
find "$cache" -type f -mtime +14 -delete
settings="$(cat "$0" "$root/.clang-tidy" <(clang-tidy-14 --version) <(clazy-standalone --version) | sha1sum | cut -d' ' -f1)"
: >"$work/deps"
if [ -f "$build/build.ninja" ] && command -v ninja >/dev/null; then
    ninja -C "$build" -t deps 2>/dev/null | awk '
        /^[^ ].*: #deps / { out = ($0 ~ /\(VALID\)$/) ? substr($0, 1, index($0, ": #deps") - 1) : ""; next }
        /^    / && out != "" { sub(/^ +/, ""); print out "\t" $0 }' >"$work/deps"
fi
cut -f2 "$work/deps" | sort -u | (cd "$build" && xargs -r -d '\n' sha1sum 2>/dev/null || true) >"$work/hashes"
key_of() {  # unit, tool, checks -> the path its result is kept at, or - when it cannot be kept
    local unit="$1" command output
    command="$(jq -r --arg f "$unit" '.[] | select(.file == $f) | .command' "$work/compile_commands.json")"
    output="$(sed -n 's/.* -o \([^ ]*\) .*/\1/p' <<<"$command")"
    # Kept only when the build's record of that object lists the unit itself (a borrowed command does not).
    grep -qxF "$output	$unit" "$work/deps" || { echo -; return; }
    {
        printf '%s\n' "$settings" "$2" "$3" "$command"
        awk -F'\t' -v out="$output" 'NR == FNR { h = $0; sub(/ .*/, "", h); p = $0; sub(/^[^ ]+  /, "", p); hash[p] = h; next }
            $1 == out { print (($2 in hash) ? hash[$2] : "missing") "  " $2 }' "$work/hashes" "$work/deps"
    } | sha1sum | sed "s|^\([0-9a-f]*\).*|$cache/$2-\1.log|"
}

# Both tools for every unit, the Qt-heavy ones first, so the two cores finish together.
jq -r '.[].file' "$work/compile_commands.json" \
    | awk -v root="$root/" '{ w = ($0 ~ "^" root "(ui|tests/(ui|e2e|monkey)|bench/(figures|floor))/") ? 0 : 1; print w "\t" $0 }' \
    | sort -k1,1n -k2 | cut -f2- >"$work/all-units"
if [ ${#only[@]} -gt 0 ]; then
    printf '%s\n' "${only[@]}" | awk 'NR == FNR { want[++n] = $0; next }
        { for (i = 1; i <= n; ++i) if ($0 == want[i] || index($0, want[i] "/") == 1) { print; next } }' \
        - "$work/all-units" >"$work/units"
else
    cp "$work/all-units" "$work/units"
fi
units=$(wc -l <"$work/units")
n=0
while read -r unit; do
    checks="$(clazy_checks "$unit")"
    n=$((n + 1))
    printf '%s\0' clazy "$checks" "$unit" "$work" "$filter" "$work/$n.log" "$(key_of "$unit" clazy "$checks")"
    n=$((n + 1))
    printf '%s\0' tidy - "$unit" "$work" "$filter" "$work/$n.log" "$(key_of "$unit" tidy -)"
done <"$work/units" >"$work/jobs"

echo "analyse: clang-tidy and clazy over $units units of ${folders[*]}, $jobs at a time"
xargs -0 -n 7 -P "$jobs" sh -c '"$0" --one "$1" "$2" "$3" "$4" "$5" "$6" "$7"' "$0" <"$work/jobs"

# The same header finding reached from several units is printed once.
cat "$work"/*.log 2>/dev/null | awk '
    /: (warning|error): / { key = $0; dup = (key in seen); seen[key] = 1 }
    !dup { print }' >"$work/report"
findings=$(grep -cE ': (warning|error): |stopped with exit status' "$work/report" || true)
if [ "$findings" -gt 0 ]; then
    cat "$work/report"
    echo "analyse: $findings finding(s) in $((SECONDS - start)) s; fix each, or suppress it where it stands with its reason" >&2
    exit 1
fi
echo "analyse: clean ($((SECONDS - start)) s)"
