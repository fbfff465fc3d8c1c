#!/usr/bin/env bash
# Installs what building and testing need, when it is missing (Debian, as root).
set -euo pipefail
need=()
command -v g++ >/dev/null || need+=(g++)
command -v cmake >/dev/null || need+=(cmake)
command -v pkg-config >/dev/null || need+=(pkg-config)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -f /usr/include/vterm.h ] || need+=(libvterm-dev)
[ -f /usr/include/ncl/ncl.h ] || need+=(libncl-dev)
Rscript -e 'quit(status = !requireNamespace("ape", quietly = TRUE))' >/dev/null 2>&1 || need+=(r-cran-ape)
command -v parallel >/dev/null || need+=(parallel)
[ -f /usr/include/CLI/CLI.hpp ] || need+=(libcli11-dev)
[ -f /usr/include/zlib.h ] || need+=(zlib1g-dev)
# References for the tests of vardelm: R with spdep, and two SVG renderers.
command -v Rscript >/dev/null || need+=(r-base-core)
[ -d /usr/lib/R/site-library/spdep ] || [ -d /usr/lib/R/library/spdep ] || need+=(r-cran-spdep)
command -v rsvg-convert >/dev/null || need+=(librsvg2-bin)
command -v chromium >/dev/null || need+=(chromium)
for extra in "$@"; do
  case "$extra" in
    clang) command -v clang++-14 >/dev/null || need+=(clang-14) ;;
    clang-rt) ls /usr/lib/llvm-14/lib/clang/14*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || need+=(libclang-rt-14-dev) ;;
    clang-tidy) command -v clang-tidy >/dev/null || need+=(clang-tidy) ;;
  esac
done
[ ${#need[@]} -eq 0 ] && exit 0
if [ "$(id -u)" != 0 ]; then
  echo "missing packages: ${need[*]} (install them with apt-get as root)" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -q "${need[@]}" >/dev/null 2>&1 || { apt-get update -q >/dev/null && apt-get install -y -q "${need[@]}" >/dev/null; }
