#!/usr/bin/env bash
# Installs the Debian packages that Vorn's build and tests need, only those
# that are missing. Safe to run again; does nothing when all are present.
# With --fuzz, also what the VORN_FUZZ build needs.
set -euo pipefail

packages=(
  g++ cmake ninja-build make pkg-config python3
  libgtest-dev libgmock-dev libbenchmark-dev
  libyaml-cpp-dev libtomlplusplus-dev nlohmann-json3-dev
  libcmark-gfm-dev libcmark-gfm-extensions-dev
  libre2-dev libutf8proc-dev libssl-dev libcurl4-openssl-dev
  libboost-dev libfmt-dev libgoogle-perftools-dev
  man-db groff-base bash bash-completion
  chromium chromium-driver python3-selenium
)

# The fuzz targets need clang with libFuzzer; a clang new enough for the
# standard library's <source_location> (Debian 12's default clang 14 is not).
# Only with --fuzz, so the normal set-up stays as it is.
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang-16 libclang-rt-16-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
