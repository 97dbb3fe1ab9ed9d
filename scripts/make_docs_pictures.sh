#!/usr/bin/env bash
# Makes README's pictures with pinprint itself: the test chart as a four-colour 24-pin
# printer prints it, and a page of text, each drawn from its print stream by pinprint
# preview.   bash scripts/make_docs_pictures.sh [BUILD]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
pinprint="$build/bin/pinprint"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$pinprint" draw examples/test-chart.draw --profile lq-180-colour --no-form-feed \
    -o "$work/chart.prn"
"$pinprint" preview "$work/chart.prn" --profile lq-180-colour -o docs/test-chart-colour.png

# The letter's characters that no printer set holds are reported; the page shows them as '?'.
"$pinprint" text examples/letter.txt --fixed-pitch -o "$work/letter.prn" 2>/dev/null
"$pinprint" preview "$work/letter.prn" --page 1 --page-length 5in -o docs/text-page.png

ls -l docs/test-chart-colour.png docs/text-page.png
