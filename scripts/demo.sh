#!/usr/bin/env bash
# The demo: loads the driver module, lists the bundled printer profiles, prints the bundled
# test page with the default profile (out/demo.prn, and its picture out/demo.png), and the
# test chart for the default 24-pin profile and for the four-colour one into out/.
set -euo pipefail
build=${1:-build}
pinprint="$build/bin/pinprint"
mkdir -p out

"$pinprint" module
echo
"$pinprint" profiles
echo
"$pinprint" demo -o out/demo.prn
for profile in lq-180 lq-180-colour; do
    "$pinprint" draw examples/test-chart.draw --profile "$profile" -o "out/test-chart-$profile.prn"
    echo "out/test-chart-$profile.prn: $(wc -c < "out/test-chart-$profile.prn") bytes of ESC/P for $profile"
done
echo
echo "Send one to a printer: cat out/demo.prn > /dev/usb/lp0 (or lp -d QUEUE -o raw out/demo.prn),"
echo "or print straight to it: $pinprint demo --device /dev/usb/lp0"
