#!/usr/bin/env bash
# Whole-process cost of each release deliverable beside the least a C program needs for the same
# output. For every deliverable it records the write(2) calls and pauses the program makes, builds
# bench/baseline/replay.c around exactly those calls with gcc -O2 -static, and counts the
# instructions of both whole processes under callgrind: start-up, the program and exit. The goal is
# a ratio of at most 1.30. It reports and never gates: the exit status is always 0.
#
#   bench/cost.sh [deliverable...]     default: every deliverable that the release build has
#
# COST_BUILD_DIR picks another release tree (default build/release); COST_PROFILE=1 shows where
# the instructions go for every deliverable, not only for those over the goal; COST_KEEP_ENV=1
# measures under the caller's environment instead of an empty one.

set -u -o pipefail

readonly goal=1.30
readonly all_deliverables=(greeter salute roster tagbox newsdesk drillplan quotepick stepper)

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${COST_BUILD_DIR:-$repo/build/release}
baseline_dir=$repo/bench/baseline
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

note() { printf 'cost.sh: %s\n' "$*" >&2; }

# Installs the Debian packages whose tools are missing; the benchmark goes on without them and
# says so in its table.
ensure_tools() {
    local -A package_of=([valgrind]=valgrind [callgrind_annotate]=valgrind [strace]=strace
        [gcc]=gcc [cmake]=cmake [ninja]=ninja-build)
    local tool missing=()
    for tool in "${!package_of[@]}"; do
        command -v "$tool" >/dev/null || missing+=("${package_of[$tool]}")
    done
    ((${#missing[@]})) || return 0
    mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)
    note "installing ${missing[*]}"
    apt-get install -y "${missing[@]}" >"$work/apt.log" 2>&1 ||
        { apt-get update >>"$work/apt.log" 2>&1 && apt-get install -y "${missing[@]}" >>"$work/apt.log" 2>&1; } ||
        note "could not install ${missing[*]} (see apt-get install -y ${missing[*]})"
}

# Builds the release preset. When the whole tree does not build (a folder someone is still
# working on), the deliverables alone are built; when it does not even configure, they are built
# in a tree of their own without tests and benchmarks, with the same release flags.
build_release() {
    if [[ -n ${COST_BUILD_DIR:-} ]]; then
        cmake --build "$build_dir" >"$work/build.log" 2>&1 || note "build of $build_dir failed"
        return
    fi
    if (cd "$repo" && { [[ -f $build_dir/build.ninja ]] || cmake --preset release; } &&
        cmake --build --preset release) >"$work/build.log" 2>&1; then
        return
    fi
    if [[ -f $build_dir/build.ninja ]]; then
        note "the release tree did not build as a whole; building only the deliverables"
    else
        build_dir=$repo/build/cost-release
        note "the release preset did not configure; building the deliverables in $build_dir"
        cmake -S "$repo" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc -DPROJECT_STATIC_DELIVERABLES=ON \
            -DBUILD_TESTING=OFF -DPROJECT_BENCHMARKS=OFF >>"$work/build.log" 2>&1 ||
            { note "configure failed; see below"; tail -n 20 "$work/build.log" >&2; return; }
    fi
    local name
    for name in "${all_deliverables[@]}"; do
        cmake --build "$build_dir" --target "$name" >>"$work/build.log" 2>&1
    done
}

# Prints the path of a deliverable's executable in the build tree, or nothing.
find_deliverable() {
    local name=$1
    if [[ -x $build_dir/$name/$name ]]; then
        printf '%s\n' "$build_dir/$name/$name"
        return
    fi
    find "$build_dir" -path '*/CMakeFiles' -prune -o -type f -perm -u+x -name "$name" -print |
        head -n 1
}

# Runs a program with a fixed, small environment and standard output on /dev/null, so that the
# figures do not depend on the caller's shell: static start-up compares every variable with its
# tunables, which costs the same in both programs and so hides the difference being measured.
# COST_KEEP_ENV=1 keeps the caller's environment instead.
run_clean() {
    if [[ ${COST_KEEP_ENV:-0} == 1 ]]; then
        "$@" </dev/null >/dev/null 2>"$work/stderr"
    else
        env -i PATH=/usr/bin:/bin "$@" </dev/null >/dev/null 2>"$work/stderr"
    fi
}

# Traces the calls that the baseline replays; the trace goes to the file named first.
trace() {
    local out=$1
    shift
    run_clean strace -f -qq -xx -s 16777216 -e trace=write,nanosleep,clock_nanosleep -o "$out" "$@"
}

steps_of() { sed -n -f "$baseline_dir/steps.sed" "$1"; }
write_count() { grep -c -E '^([0-9]+ +)?write\(' "$1"; }

# Prints the instruction count of one whole run, or "?" when callgrind gives none.
instructions() {
    local profile=${1:-/dev/null}
    shift
    run_clean valgrind --tool=callgrind --dump-instr=no --callgrind-out-file="$profile" "$@"
    sed -n 's/^==[0-9]*== Collected : \([0-9]*\).*/\1/p' "$work/stderr" | grep . || echo '?'
}

# Prints own instructions per function of a callgrind profile: count, then function. The object
# file is dropped from the name so that the same function matches in two programs.
own_costs() {
    callgrind_annotate --inclusive=no --threshold=100 --auto=no "$1" 2>/dev/null |
        awk '$1 ~ /^[0-9,]+$/ && $2 ~ /^\(/ {
            count = $1; gsub(",", "", count)
            name = $0; sub(/^ *[0-9,]+ +\([^)]*\) +/, "", name); sub(/ \[[^]]*\]$/, "", name)
            if (name == "PROGRAM TOTALS") name = "(all functions)"
            total[name] += count
        }
        END { for (name in total) printf "%d\t%s\n", total[name], name }'
}

# Prints the functions that cost the deliverable the most instructions beyond what the same
# functions cost the baseline, with the difference.
top_extra_costs() {
    awk -F '\t' 'FNR == NR { base[$2] = $1; next }
        { extra = $1 - base[$2]; if (extra > 0) printf "%d\t%s\n", extra, $2 }' \
        <(own_costs "$2") <(own_costs "$1") |
        sort -t $'\t' -k1,1nr | head -n 15 |
        while IFS=$'\t' read -r extra function; do
            printf '%12s  %s\n' "$(group "$extra")" "$function"
        done
}

group() { sed ':again; s/\([0-9]\)\([0-9]\{3\}\)\($\|,\)/\1,\2\3/; t again' <<<"$1"; }

ensure_tools
build_release

if (($#)); then
    wanted=("$@")
else
    wanted=("${all_deliverables[@]}")
fi

printf '%-10s %14s %14s %7s %15s  %s\n' deliverable instructions baseline ratio \
    'writes (d/b)' 'same calls'
profiles=()
for name in "${wanted[@]}"; do
    program=$(find_deliverable "$name")
    if [[ -z $program ]]; then
        [[ $# -gt 0 ]] && printf '%-10s %s\n' "$name" 'not built'
        continue
    fi
    # Both programs run as a/<name> and b/<name> in one folder: static start-up works on the
    # program's own path, so paths of different lengths would cost different amounts.
    dir=$work/$name
    mkdir -p "$dir/a" "$dir/b"
    cp "$program" "$dir/a/$name"
    if ! trace "$dir/deliverable.trace" "$dir/a/$name"; then
        printf '%-10s %s\n' "$name" "trace failed: $(head -c 200 "$work/stderr")"
        continue
    fi
    steps_of "$dir/deliverable.trace" >"$dir/steps.inc"
    if ! gcc -O2 -static -I"$dir" "$baseline_dir/replay.c" -o "$dir/b/$name" 2>"$dir/gcc.log"; then
        printf '%-10s %s\n' "$name" "baseline did not compile: $(head -c 200 "$dir/gcc.log")"
        continue
    fi
    trace "$dir/baseline.trace" "$dir/b/$name"
    if cmp -s "$dir/steps.inc" <(steps_of "$dir/baseline.trace"); then same=yes; else same=NO; fi

    ours=$(instructions "$dir/deliverable.callgrind" "$dir/a/$name")
    theirs=$(instructions "$dir/baseline.callgrind" "$dir/b/$name")
    ratio='?'
    if [[ $ours != '?' && $theirs != '?' ]]; then
        ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", a / b }')
    fi
    flag=
    if [[ $ratio != '?' ]] && awk -v r="$ratio" -v g="$goal" 'BEGIN { exit !(r > g) }'; then
        flag='  over goal'
    fi
    if [[ -n $flag || ${COST_PROFILE:-0} == 1 ]]; then
        profiles+=("$name")
    fi
    printf '%-10s %14s %14s %6sx %15s  %s%s\n' "$name" "$(group "$ours")" "$(group "$theirs")" \
        "$ratio" "$(write_count "$dir/deliverable.trace")/$(write_count "$dir/baseline.trace")" \
        "$same" "$flag"
done
printf 'goal: at most %sx the baseline; instructions are callgrind Ir of the whole process\n' "$goal"

for name in "${profiles[@]}"; do
    printf '\nwhere %s spends instructions the baseline does not (own cost per function):\n' "$name"
    top_extra_costs "$work/$name/deliverable.callgrind" "$work/$name/baseline.callgrind"
done
exit 0
