#!/usr/bin/env bash
# Makes README's pictures with pinprint itself: the test chart as a four-colour 24-pin
# printer prints it, a page of text, and the invoice of examples/invoice.ps printed in the
# three renders, each drawn from its print stream by pinprint preview; then prints the
# --stats figures of the invoice and of the 20-page listing of examples/listing.ps in each
# render, text and mixed in both text qualities (Ghostscript makes the PDFs).
#   bash scripts/make_docs_pictures.sh [BUILD]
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

for document in invoice listing; do
    gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pdfwrite -o "$work/$document.pdf" \
        "examples/$document.ps"
    for render in graphics text mixed; do
        "$pinprint" print "$work/$document.pdf" --render "$render" --stats \
            -o "$work/$document-$render.prn" 2>"$work/$document-$render.stats"
        echo "$document, --render $render: $(tail -n 1 "$work/$document-$render.stats")"
        [ "$render" = graphics ] && continue
        "$pinprint" print "$work/$document.pdf" --render "$render" --text-quality draft --stats \
            -o "$work/$document-$render-draft.prn" 2>"$work/$document-$render-draft.stats"
        echo "$document, --render $render --text-quality draft:" \
            "$(tail -n 1 "$work/$document-$render-draft.stats")"
    done
done
for render in graphics text mixed; do
    "$pinprint" preview "$work/invoice-$render.prn" --page 1 --page-length 6in \
        -o "docs/invoice-$render.png"
done
ls -l docs/test-chart-colour.png docs/text-page.png docs/invoice-*.png
