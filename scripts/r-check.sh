#!/usr/bin/env bash
# Builds the R package of r/ into build-r/ and checks it as CRAN would
# (R CMD check --no-manual), its tests comparing with the command line that
# build/vardelm holds (VARDELM_CLI). Fails on any error or warning of the
# check, and when the package's version is not the project's.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
project_version=$(sed -n 's/^project(VARDELM VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
package_version=$(sed -n 's/^Version: //p' r/DESCRIPTION)
if [ "$project_version" != "$package_version" ]; then
  echo "r-check.sh: r/DESCRIPTION has version $package_version, the project $project_version" >&2
  exit 1
fi
rm -rf build-r
mkdir -p build-r
cd build-r
R CMD build "$root/r" >build.log 2>&1 || { cat build.log; exit 1; }
export VARDELM_CLI="$root/build/vardelm"
status=0
_R_CHECK_FORCE_SUGGESTS_=true R CMD check --no-manual "vardelm_$package_version.tar.gz" >check.log 2>&1 || status=$?
if [ "$status" -ne 0 ] || grep -q -E '^\* .*\.\.\. (ERROR|WARNING)' vardelm.Rcheck/00check.log; then
  cat check.log
  for log in vardelm.Rcheck/tests/*.Rout.fail; do [ -f "$log" ] && tail -60 "$log"; done
  exit 1
fi
grep -E '^Status' vardelm.Rcheck/00check.log
