#!/bin/sh
# The Debian package as a user gets it: built by cpack from the build tree, unpacked into a
# scratch root with dpkg -x, its programs run from there (they find the module and the
# profiles beside themselves), its manual pages read and indexed, its bash completion
# loaded, and the .deb checked by lintian where lintian is installed. Exit 77: skipped.
set -eu
build=$1
for tool in dpkg-deb cpack; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "package test: skipped, $tool is missing"
        exit 77
    fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package: $*" >&2; exit 1; }

timeout 240 cpack -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
    fail "cpack failed: $(tail -5 "$work/cpack.log")"
deb=$(ls "$work"/out/pinprint_*.deb)
dpkg-deb -x "$deb" "$work/root"
root=$work/root/usr
version=$(dpkg-deb -f "$deb" Version)

[ "$("$root/bin/pinprint" --version)" = "pinprint $version" ] ||
    fail "bin/pinprint --version does not say pinprint $version"
"$root/bin/pinprint" profiles | grep -q '^lq-180-wide ' || fail "bin/pinprint lists no bundled profiles"

# Each CUPS filter, started through its link in CUPS's folder with a PPD that is not there,
# says so in one ERROR: line and fails the job.
for filter in rastertopinprint texttopinprint; do
    status=0
    PPD=$work/none.ppd timeout 10 "$work/root/usr/lib/cups/filter/$filter" 1 user title 1 '' \
        </dev/null >"$work/out.prn" 2>"$work/filter.log" || status=$?
    [ "$status" -eq 1 ] || fail "$filter exited $status with a missing PPD"
    [ "$(cat "$work/filter.log")" = "ERROR: $work/none.ppd: cannot read the PPD: No such file or directory" ] ||
        fail "$filter said: $(cat "$work/filter.log")"
done

# A manual page for the command, every sub-command it lists, the printer application and
# the filters; each renders without a warning and names every option its --help shows.
man=$root/share/man
subcommands=$("$root/bin/pinprint" --help | sed -n '/^Subcommands:/,$p' | grep -oE '^  [a-z]+')
for page in man1/pinprint man1/pinprint-app man8/rastertopinprint man8/texttopinprint man8/pdftopinprint \
            $(for sub in $subcommands; do echo "man1/pinprint-$sub"; done); do
    section=${page%%/*}
    file=$man/$page.${section#man}.gz
    [ -f "$file" ] || fail "no ${file#"$work/root"}"
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page: $warnings"
    LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$file" | grep -q '^NAME' || fail "man -l $page shows no NAME"
done
options() { "$root/bin/pinprint" "$@" --help | grep -oE '^  (-[a-zA-Z],)?--[a-z0-9-]+' | grep -oE -- '--[a-z0-9-]+'; }
for sub in $subcommands "profiles show"; do
    source=$(zcat "$man/man1/pinprint-${sub%% *}.1.gz" | sed 's/\\-/-/g')
    # shellcheck disable=SC2086 # "profiles show" is two words
    for option in $(options $sub); do
        [ "$option" = --help ] && continue
        echo "$source" | grep -q -- "$option" || fail "pinprint-${sub%% *}.1 does not document $option"
    done
done
# pinprint(1) is where a reader starts: it names every other page the package installs.
overview=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$man/man1/pinprint.1.gz" 2>/dev/null)
for file in "$man"/man1/*.gz "$man"/man8/*.gz; do
    name=$(basename "$file" .gz)
    [ "$name" = pinprint.1 ] && continue
    reference="${name%.*}(${name##*.})"
    echo "$overview" | grep -qF -- "$reference" || fail "pinprint(1) does not name $reference"
done
mandb -q "$man" >/dev/null 2>&1 || fail "mandb cannot index the manual pages"
found=$(MANPATH=$man man -k pinprint 2>/dev/null)
for name in pinprint pinprint-app rastertopinprint texttopinprint pdftopinprint \
            $(for sub in $subcommands; do echo "pinprint-$sub"; done); do
    echo "$found" | grep -q "^$name (" || fail "man -k pinprint does not find $name"
done

doc=$root/share/doc/pinprint
for file in copyright changelog.gz README.md profiles/README.md examples/letter.txt examples/hello.draw; do
    [ -f "$doc/$file" ] || fail "no /usr/share/doc/pinprint/$file"
done
grep -q 'GPL-3+' "$doc/copyright" || fail "the copyright file names no licence"

# The completion: sub-commands, a sub-command's options, bundled profile names.
complete_words() {
    bash -c '. "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _pinprint; echo "${COMPREPLY[*]}"' \
        completion "$root/share/bash-completion/completions/pinprint" "$root/bin/pinprint" "$@"
}
[ "$(complete_words pr)" = "profiles preview print" ] || fail "pinprint pr<TAB> gives: $(complete_words pr)"
[ "$(complete_words text --fix)" = "--fixed-pitch" ] || fail "text --fix<TAB> gives: $(complete_words text --fix)"
[ "$(complete_words print --profile lq-360-2)" = "lq-360-2pass lq-360-2pass-wide" ] ||
    fail "--profile lq-360-2<TAB> gives: $(complete_words print --profile lq-360-2)"
[ "$(complete_words profiles show fx-24)" = "fx-240 fx-240-wide" ] ||
    fail "profiles show fx-24<TAB> gives: $(complete_words profiles show fx-24)"

if command -v lintian >/dev/null 2>&1; then
    timeout 120 lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 ||
        fail "lintian: $(grep '^E:' "$work/lintian.log" || tail -3 "$work/lintian.log")"
else
    echo "package test: lintian is missing, the .deb was not checked"
fi
echo "package test: $deb installs and runs from a scratch root"
