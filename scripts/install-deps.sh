#!/usr/bin/env bash
# Installs the Debian packages that a group of tasks needs, when they are
# missing:
#   build   a compiler, CMake and make; CLI11 for vardelm
#   test    build and r, plus the test framework, the terminal emulator library,
#           zlib, help2man, git, and the references the tests compare with:
#           R with ape and spdep, GNU parallel, rsvg-convert and Chromium
#   r       R's development files with the packages the R package builds
#           and is checked with (Rcpp, testthat, roxygen2, knitr, markdown,
#           ape, spdep)
#   fuzz    clang 14 and its fuzzer run-time
#   tidy    clang-tidy
# Usage: install-deps.sh [--missing | --list] GROUP...  (default group: test)
#   --missing  prints the missing packages of the groups and installs nothing
#   --list     prints every package of the groups, present or not
# Run as root, it installs what is missing. Run as another user, it prints the
# missing packages and the apt-get command that installs them, and exits with
# status 1 when any is missing.
set -euo pipefail

mode=install
case "${1:-}" in
  --missing) mode=missing; shift ;;
  --list) mode=list; shift ;;
esac
[ $# -eq 0 ] && set -- test

have_file() { [ -e "$1" ]; }
have_command() { command -v "$1" >/dev/null 2>&1; }
have_r_package() {
  [ -d "/usr/lib/R/site-library/$1" ] || [ -d "/usr/lib/R/library/$1" ] || [ -d "/usr/local/lib/R/site-library/$1" ]
}
have_any() {
  local pattern
  for pattern in "$@"; do compgen -G "$pattern" >/dev/null && return 0; done
  return 1
}

packages=()
missing=()
# Adds a package to the lists: its name, then the check that it is present.
need() {
  local package=$1
  shift
  case " ${packages[*]} " in *" $package "*) return ;; esac
  packages+=("$package")
  "$@" || missing+=("$package")
}

group_build() {
  need g++ have_command g++
  need cmake have_command cmake
  need make have_command make
  need libcli11-dev have_file /usr/include/CLI/CLI.hpp
}

group_test() {
  group_build
  need pkg-config have_command pkg-config
  need libgtest-dev have_file /usr/include/gtest/gtest.h
  need libvterm-dev have_file /usr/include/vterm.h
  need zlib1g-dev have_file /usr/include/zlib.h
  need help2man have_command help2man
  need git have_command git
  need r-base-core have_command Rscript
  need r-cran-ape have_r_package ape
  need r-cran-spdep have_r_package spdep
  need parallel have_command parallel
  need librsvg2-bin have_command rsvg-convert
  need chromium have_command chromium
  group_r
}

group_r() {
  need r-base-dev have_file /usr/share/R/include/R.h
  need r-cran-rcpp have_r_package Rcpp
  need r-cran-testthat have_r_package testthat
  need r-cran-roxygen2 have_r_package roxygen2
  need r-cran-knitr have_r_package knitr
  need r-cran-markdown have_r_package markdown
  need r-cran-ape have_r_package ape
  need r-cran-spdep have_r_package spdep
}

group_fuzz() {
  need clang-14 have_command clang++-14
  need libclang-rt-14-dev have_any '/usr/lib/llvm-14/lib/clang/14*/lib/linux/libclang_rt.fuzzer-x86_64.a'
}

group_tidy() {
  need clang-tidy have_command clang-tidy
}

for group in "$@"; do
  case "$group" in
    build) group_build ;;
    test) group_test ;;
    r) group_r ;;
    fuzz | clang | clang-rt) group_fuzz ;;
    tidy | clang-tidy) group_tidy ;;
    *) echo "install-deps.sh: unknown group '$group' (build, test, r, fuzz or tidy)" >&2; exit 2 ;;
  esac
done

case "$mode" in
  list) [ ${#packages[@]} -eq 0 ] || echo "${packages[*]}"; exit 0 ;;
  missing) [ ${#missing[@]} -eq 0 ] || echo "${missing[*]}"; exit 0 ;;
esac

[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" != 0 ]; then
  echo "missing Debian packages: ${missing[*]}" >&2
  echo "install them as root with: apt-get install ${missing[*]}" >&2
  exit 1
fi
echo "installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -q "${missing[@]}" >/dev/null 2>&1 ||
  { apt-get update -q >/dev/null && apt-get install -y -q "${missing[@]}" >/dev/null; }
