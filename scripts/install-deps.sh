#!/usr/bin/env bash
# Installs the Debian packages pinprint builds with, skipping those already present.
# libclang-rt-14-dev holds clang's sanitizer runtimes and libFuzzer (.ci/run, make fuzz).
set -euo pipefail

packages=(cmake make g++ clang libclang-rt-14-dev libcli11-dev libtomlplusplus-dev libpng-dev
          libjpeg62-turbo-dev libpoppler-cpp-dev libcups2-dev
          # PDF pages render through poppler's core (its Splash device), whose headers come
          # with libpoppler-private-dev; bench/render_pdf_pages.cpp also times poppler-glib's
          # cairo renderer against it.
          libpoppler-private-dev libpoppler-glib-dev
          libgtest-dev libgmock-dev libbenchmark-dev clang-format python3 fonts-liberation2
          libfreetype-dev
          # The CUPS filters' tests run a private cupsd with the system's filters (PDF and
          # pictures to raster through Ghostscript); cups brings rastertoepson, which the
          # raster benchmark runs against; dpkg-dev finds the package's library dependencies.
          cups-daemon cups-client cups-filters ghostscript cups dpkg-dev
          # scripts/make_preview_fixtures.py and bench/compare_peers.py make the 9-pin and
          # 24-pin PPDs of CUPS's sample drivers with ppdc.
          cups-ppdc
          # The printer application is built on PAPPL; its tests send jobs with ipptool.
          libpappl-dev cups-ipp-utils
          # It checks logins over TCP through PAM, and whether avahi-daemon answers through
          # an avahi client.
          libpam0g-dev libavahi-client-dev
          # The benchmarks measure whole processes' memory with GNU time; the table against
          # the peers renders its pictures with pdftoppm.
          time poppler-utils
          # The package's test: the .deb checked by lintian, its man pages read with man
          # (man-db), its completion loaded by bash-completion.
          lintian man-db bash-completion)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq "${missing[@]}"
