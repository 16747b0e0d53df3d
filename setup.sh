# Shared by ./run and ./test: installs what is missing on Debian 12, then configures and builds build/.
# Sourced, not run. ./test names what only its tests use in TEST_PACKAGES before sourcing this.
set -euo pipefail

# What the program needs to build and run, and nothing more (the PostgreSQL driver serves its server
# mode; the help is compiled by chmcmd from fp-utils).
PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-translations-l10n libqt6sql6-sqlite libsqlite3-dev
          fonts-noto-cjk fonts-liberation2 libxlsxwriter-dev libzip-dev libpango1.0-dev libcairo2-dev libchm-dev fp-utils
          libqt6sql6-psql)
PACKAGES+=(${TEST_PACKAGES[@]+"${TEST_PACKAGES[@]}"})

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}" || {
    $SUDO apt-get update && $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
  }
fi

BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo}
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" -DPAYROLL_WERROR="${PAYROLL_WERROR:-OFF}"
elif [ -n "${PAYROLL_WERROR:-}" ]; then
  cmake -S . -B build -DPAYROLL_WERROR="$PAYROLL_WERROR" >/dev/null
fi
cmake --build build
