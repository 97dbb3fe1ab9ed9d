#!/usr/bin/env bash
# The demo: loads the driver module from its shared library and shows what it installed.
set -euo pipefail
build=${1:-build}
"$build/bin/pinprint" module
