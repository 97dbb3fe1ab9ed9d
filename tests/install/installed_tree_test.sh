#!/bin/sh
# The installed tree works on its own: staged with DESTDIR into a temporary folder, the
# command and a CUPS filter reached through a link find the module and the profiles
# relative to their own files, and the filters are linked into CUPS's server folder.
set -eu
build=$1
serverbin=$2
filters=$3  # the filters this build has, separated by ;
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR=$stage cmake --install "$build" --prefix /opt/pinprint >/dev/null
root=$stage/opt/pinprint
fail() { echo "installed tree: $*" >&2; exit 1; }

"$root/bin/pinprint" module | grep -qF "$root/bin/../lib/pinprint/libpinprint_driver.so" ||
    fail "bin/pinprint does not load lib/pinprint/libpinprint_driver.so"
"$root/bin/pinprint" profiles | grep -q '^lq-180 ' || fail "bin/pinprint lists no bundled profiles"
for ppd in pinprint-9pin pinprint-9pin-colour pinprint-9pin-wide pinprint-24pin pinprint-24pin-2pass \
           pinprint-24pin-colour pinprint-24pin-wide; do
    [ -f "$root/share/ppd/pinprint/$ppd.ppd" ] || fail "no share/ppd/pinprint/$ppd.ppd"
done
for filter in $(echo "$filters" | tr ';' ' '); do
    link=$stage$serverbin/filter/$filter
    [ -L "$link" ] && [ "$(readlink -f "$link")" = "$(readlink -f "$root/lib/pinprint/$filter")" ] ||
        fail "$serverbin/filter/$filter does not link to lib/pinprint/$filter"
done

# CUPS runs the filter through its link; here a link of our own stands in for it.
ln -s "$root/lib/pinprint/texttopinprint" "$stage/texttopinprint"
printf 'Hello\n' >"$stage/hello.txt"
PPD=$root/share/ppd/pinprint/pinprint-24pin.ppd "$stage/texttopinprint" 1 user title 1 '' \
    "$stage/hello.txt" >"$stage/hello.prn" 2>"$stage/filter.log" ||
    fail "texttopinprint failed: $(cat "$stage/filter.log")"
head -c 2 "$stage/hello.prn" | od -An -tx1 | grep -q '1b 40' || fail "texttopinprint wrote no ESC @"
grep -qF 'Hello' "$stage/hello.prn" || fail "texttopinprint lost the text"

# The filter reads the profiles of its own prefix, not the source tree's: a staged profile
# that is not TOML fails the job and names the staged file.
printf 'not = [toml\n' >"$root/share/pinprint/profiles/lq-180.toml"
if PPD=$root/share/ppd/pinprint/pinprint-24pin.ppd "$stage/texttopinprint" 1 user title 1 '' \
    "$stage/hello.txt" >/dev/null 2>"$stage/filter.log"; then
    fail "texttopinprint read a profile from outside its prefix"
fi
grep -qF "$root/share/pinprint/profiles/lq-180.toml" "$stage/filter.log" ||
    fail "texttopinprint did not read the installed profile: $(cat "$stage/filter.log")"
